#pragma once

#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/key_value/abstract_repository.h"
#include "infrastructure/persistence/key_value/token_protection.h"

namespace quorvel::key_value {

// The logged-in user under "current_user".
class UserRepository final : public SingleRecordRepository<User, UserRepositoryInterface> {
public:
    explicit UserRepository(std::shared_ptr<KeyValueStore> store, std::string key = "current_user")
        : SingleRecordRepository(std::move(store), std::move(key)) {}
};

// The registered device under "current_device".
class DeviceRepository final : public SingleRecordRepository<Device, DeviceRepositoryInterface> {
public:
    explicit DeviceRepository(std::shared_ptr<KeyValueStore> store, std::string key = "current_device")
        : SingleRecordRepository(std::move(store), std::move(key)) {}
};

// The token pair under "current_token", never stored in clear text. A clear value of an earlier version is
// still read and is protected at the next insert; a value that cannot be unprotected (a backup restored under
// another account, a lost key) reads as no token, so the agent logs in again.
class TokenRepository final : public key_value::AbstractRepository<Token, TokenRepositoryInterface> {
public:
    explicit TokenRepository(std::shared_ptr<KeyValueStore> store, std::string key = "current_token",
                             TokenProtection protection = TokenProtection())
        : AbstractRepository(std::move(store), std::move(key)), _protection(std::move(protection)) {}

    QCoro::Task<std::optional<Token>> findOne(std::string id) override;
    QCoro::Task<Token> insert(Token entity) override;

private:
    TokenProtection _protection;
};

// The chosen gate under "selected_gate".
class GateRepository final : public SingleRecordRepository<Gate, GateRepositoryInterface> {
public:
    explicit GateRepository(std::shared_ptr<KeyValueStore> store, std::string key = "selected_gate")
        : SingleRecordRepository(std::move(store), std::move(key)) {}
};

// The chosen zone under "selected_zone". Its insert waits for the document write: the zone choice goes on
// only once the zone is on disk. When that write fails, the insert throws StoreWriteError and the previous
// zone is back in its place.
class ZoneRepository final : public SingleRecordRepository<Zone, ZoneRepositoryInterface> {
public:
    explicit ZoneRepository(std::shared_ptr<KeyValueStore> store, std::string key = "selected_zone")
        : SingleRecordRepository(std::move(store), std::move(key)) {}

    QCoro::Task<Zone> insert(Zone entity) override;
};

// A list an earlier version kept under one key: read in stored order (criteria, limit and offset ignored)
// and removed; nothing writes it any more.
template <class T, class Interface>
class StoredListRepository : public key_value::AbstractRepository<T, Interface> {
public:
    using AbstractRepository<T, Interface>::AbstractRepository;

    QCoro::Task<std::vector<T>> find(FindArgs args = {}) override {
        (void)args;
        co_return this->storedRecords();
    }
};

// The events chosen by an earlier version, under "selected_events".
class EventRepository final : public StoredListRepository<Event, EventRepositoryInterface> {
public:
    explicit EventRepository(std::shared_ptr<KeyValueStore> store, std::string key = "selected_events")
        : StoredListRepository(std::move(store), std::move(key)) {}
};

// The shows chosen by an earlier version, under "selected_shows".
class ShowRepository final : public StoredListRepository<Show, ShowRepositoryInterface> {
public:
    explicit ShowRepository(std::shared_ptr<KeyValueStore> store, std::string key = "selected_shows")
        : StoredListRepository(std::move(store), std::move(key)) {}
};

// The zone events an earlier version kept under "selected_zone_events": read, filtered and removed only.
class ZoneEventRepository final
    : public key_value::AbstractRepository<ZoneEvent, ZoneEventRepositoryInterface> {
public:
    explicit ZoneEventRepository(std::shared_ptr<KeyValueStore> store,
                                 std::string key = "selected_zone_events")
        : AbstractRepository(std::move(store), std::move(key)) {}

    // Criteria "zone_id" (other keys ignored); then offset and limit.
    QCoro::Task<std::vector<ZoneEvent>> find(FindArgs args = {}) override;
};

// The zone rules an earlier version kept under "selected_zone_rules": read, filtered and removed only.
class ZoneRuleRepository final : public key_value::AbstractRepository<ZoneRule, ZoneRuleRepositoryInterface> {
public:
    explicit ZoneRuleRepository(std::shared_ptr<KeyValueStore> store, std::string key = "selected_zone_rules")
        : AbstractRepository(std::move(store), std::move(key)) {}

    // Criteria "show_id", "event_id", "zone_event_id", "type" and "active"; then offset and limit.
    QCoro::Task<std::vector<ZoneRule>> find(FindArgs args = {}) override;
    // Removes the key without waiting for the document write.
    QCoro::Task<void> deleteAll() override;
};

} // namespace quorvel::key_value
