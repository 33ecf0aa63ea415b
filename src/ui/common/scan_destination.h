#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class GateRepositoryInterface;

// Where a Scan button leads: the scan screen, or first the gate choice when no gate is chosen and the local
// database holds gates.
enum class ScanDestination { scanTickets, gateChoice };

// Reads the chosen gate, then counts the local gates. A store that cannot be read leads to the scan screen;
// `caller` starts the warning logged then.
QCoro::Task<ScanDestination> findScanDestination(std::shared_ptr<GateRepositoryInterface> chosenGate,
                                                 std::shared_ptr<GateRepositoryInterface> localGates,
                                                 const char* caller);

} // namespace quorvel
