#pragma once

#include "core/domain/repository/synchronization_repository_interface.h"
#include "infrastructure/persistence/key_value/abstract_repository.h"

namespace quorvel::key_value {

// When an update keeps the stored cursor.
enum class CursorRule {
    // Tickets, stamps, zone events: kept when the new time is not later and the last ids are equal.
    sameIdAndNotLater,
    // The others: kept when the new time is not later and the new last id is absent or equal.
    noNewIdAndNotLater,
};

// The download cursor of one kind of resource under its key.
template <class Interface, CursorRule rule>
class SynchronizationStore : public key_value::AbstractRepository<Synchronization, Interface> {
public:
    using AbstractRepository<Synchronization, Interface>::AbstractRepository;

    QCoro::Task<std::optional<Synchronization>> findOne(std::string id) override {
        (void)id;
        co_return this->storedRecord();
    }

    // Replaces the stored cursor without waiting for the document write.
    QCoro::Task<Synchronization> insert(Synchronization cursor) override {
        this->storeRecord(cursor);
        co_return cursor;
    }

    QCoro::Task<Synchronization> update(Synchronization cursor) override {
        const std::optional<Synchronization> stored = co_await findOne("");
        if (!stored || !keepsStored(*stored, cursor))
            this->storeRecord(cursor);
        co_return cursor;
    }

    static bool keepsStored(const Synchronization& stored, const Synchronization& incoming) {
        const bool later = incoming.synchronizedAt.isAfter(stored.synchronizedAt);
        if (rule == CursorRule::sameIdAndNotLater)
            return !later && incoming.lastId == stored.lastId;
        return !later && (!incoming.lastId || incoming.lastId == stored.lastId);
    }
};

#define QUORVEL_CURSOR_STORE(Name, Interface, storeKey, storeRule)                                           \
    class Name final : public SynchronizationStore<Interface, CursorRule::storeRule> {                       \
    public:                                                                                                  \
        explicit Name(std::shared_ptr<KeyValueStore> store)                                                  \
            : SynchronizationStore(std::move(store), storeKey) {}                                            \
    };

QUORVEL_CURSOR_STORE(SynchronizationTicketRepository, SynchronizationTicketInterface, "ticketLastSync",
                     sameIdAndNotLater)
QUORVEL_CURSOR_STORE(SynchronizationBarcodeAuditRepository, SynchronizationBarcodeAuditInterface,
                     "barcodeAuditLastSync", sameIdAndNotLater)
QUORVEL_CURSOR_STORE(SynchronizationZoneEventRepository, SynchronizationZoneEventInterface,
                     "zoneEventLastSync", sameIdAndNotLater)
QUORVEL_CURSOR_STORE(SynchronizationShowRepository, SynchronizationShowInterface, "showLastSync",
                     noNewIdAndNotLater)
QUORVEL_CURSOR_STORE(SynchronizationPriceRepository, SynchronizationPriceInterface, "priceLastSync",
                     noNewIdAndNotLater)
QUORVEL_CURSOR_STORE(SynchronizationGateRepository, SynchronizationGateInterface, "gateLastSync",
                     noNewIdAndNotLater)
QUORVEL_CURSOR_STORE(SynchronizationGatePriceRepository, SynchronizationGatePriceInterface,
                     "gatePriceLastSync", noNewIdAndNotLater)
QUORVEL_CURSOR_STORE(SynchronizationZonePriceRepository, SynchronizationZonePriceInterface,
                     "zonePriceLastSync", noNewIdAndNotLater)
QUORVEL_CURSOR_STORE(SynchronizationZoneRuleRepository, SynchronizationZoneRuleInterface, "zoneRuleLastSync",
                     noNewIdAndNotLater)
QUORVEL_CURSOR_STORE(SynchronizationPartnerRepository, SynchronizationPartnerInterface, "partnerLastSync",
                     noNewIdAndNotLater)
// Spelled "survyeLastSync": documents written earlier hold the survey cursor under this key.
QUORVEL_CURSOR_STORE(SynchronizationSurveyRepository, SynchronizationSurveyInterface, "survyeLastSync",
                     noNewIdAndNotLater)

#undef QUORVEL_CURSOR_STORE

} // namespace quorvel::key_value
