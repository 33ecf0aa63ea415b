#pragma once

#include "core/domain/model/ticket.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class BarcodeRepository final : public db::AbstractRepository<Barcode, BarcodeRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    // The offset is not used.
    QCoro::Task<std::vector<Barcode>> find(FindArgs args = {}) override {
        co_return myDatabase().findBarcodes(args.criteria, args.limit);
    }
};

} // namespace quorvel::db
