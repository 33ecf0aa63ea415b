#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class EventRepositoryInterface;
class GateRepositoryInterface;
class SettingsManager;
class ZoneRepositoryInterface;

// The entrance setup the device kept from an earlier session. It is complete when scanning can start from
// it as it stands: a zone is stored, the tickets are downloaded for stored events over a stored period, and
// a gate is chosen unless the venue has none to choose.
class KeptConfiguration {
public:
    struct Services {
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;   // key-value layer
        std::shared_ptr<GateRepositoryInterface> chosenGate;   // key-value layer
        std::shared_ptr<GateRepositoryInterface> localGates;   // database layer
        std::shared_ptr<EventRepositoryInterface> localEvents; // database layer
        std::shared_ptr<SettingsManager> settings;
    };

    explicit KeptConfiguration(Services services);

    // False as well when a part of it cannot be read.
    QCoro::Task<bool> isComplete();

private:
    QCoro::Task<bool> readComplete();

    Services _services;
};

} // namespace quorvel
