#pragma once

#include "core/domain/model/ticket.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class PartnerRepository final : public db::AbstractRepository<Partner, PartnerRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    QCoro::Task<void> insertOrUpdateAll(std::vector<Partner> partners) override {
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllPartners(partners);
        co_return;
    }
    // The wipe before a download calls it with the others; partners stay and the next download updates them
    // by their key.
    QCoro::Task<void> deleteAll() override { co_return; }
};

} // namespace quorvel::db
