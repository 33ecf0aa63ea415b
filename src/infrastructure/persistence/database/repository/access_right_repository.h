#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

// Looked up when the scan service is built, and not used: access rights are not kept locally.
class AccessRightRepository final
    : public db::AbstractRepository<AccessRight, AccessRightRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    // Fails through its result.
    QCoro::Task<std::vector<AccessRight>> find(FindArgs args = {}) override {
        (void)args;
        co_return myDatabase().findAccessRights();
    }
};

} // namespace quorvel::db
