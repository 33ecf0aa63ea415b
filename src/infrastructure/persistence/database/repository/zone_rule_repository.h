/*
 * Keeps zone rules in the process's database, and leaves filtering and paging to the query.
 */
#pragma once

#include "core/domain/model/zone_rule.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class ZoneRuleRepository final : public db::AbstractRepository<ZoneRule, ZoneRuleRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    QCoro::Task<std::vector<ZoneRule>> find(FindArgs args = {}) override {
        co_return myDatabase().findZoneRules(args.criteria, args.limit, args.offset);
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<ZoneRule> rules) override {
        // Opened for one list at a time: it closes when this call ends, so a later write has to
        // open its own.
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllZoneRules(rules);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllZoneRules();
        co_return;
    }
};

} // namespace quorvel::db
