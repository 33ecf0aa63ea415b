#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <string>

namespace quorvel {

class GateDownloader;
class GateRepositoryInterface;
class SynchronizationGateInterface;

// The zone's gates, downloaded while the event choice is shown for the gate choice later: the local gates
// and the gate cursor are emptied, then one downloader pages them in; once it is done the local gates are
// counted (-1 until then, and after a failed count or download).
class EventChoiceGates : public std::enable_shared_from_this<EventChoiceGates> {
public:
    EventChoiceGates(std::shared_ptr<GateDownloader> downloader,
                     std::shared_ptr<SynchronizationGateInterface> cursor,
                     std::shared_ptr<GateRepositoryInterface> localGates);

    QCoro::Task<> downloadGates(std::string zoneId);
    std::int64_t gatesCount() const { return _gatesCount; }

private:
    QCoro::Task<> _getGatesCount();
    void subscribe();

    std::shared_ptr<GateDownloader> _downloader;
    std::shared_ptr<SynchronizationGateInterface> _cursor;
    std::shared_ptr<GateRepositoryInterface> _gates;
    std::int64_t _gatesCount = -1;
    bool _subscribed = false;
};

} // namespace quorvel
