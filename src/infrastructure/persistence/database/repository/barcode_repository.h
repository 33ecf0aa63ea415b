#pragma once

#include "core/domain/model/ticket.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/criteria.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"
#include "infrastructure/persistence/database/ticket_search_reader.h"

namespace quorvel::db {

class BarcodeRepository final : public db::AbstractRepository<Barcode, BarcodeRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    // The offset is not used. A search by part of a barcode reads off the logic thread.
    QCoro::Task<std::vector<Barcode>> find(FindArgs args = {}) override {
        const auto part = db::criterionText(args.criteria, "barcodeLike");
        if (part && !db::criterionText(args.criteria, "barcode")) {
            co_return co_await myDatabase().searchReader().findBarcodesLike(*part, args.limit.value_or(50));
        }
        co_return myDatabase().findBarcodes(args.criteria, args.limit);
    }
};

} // namespace quorvel::db
