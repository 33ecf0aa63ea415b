#pragma once

#include "core/domain/model/barcode_audit.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class BarcodeAuditRepository final
    : public db::AbstractRepository<BarcodeAudit, BarcodeAuditRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    QCoro::Task<std::vector<BarcodeAudit>> find(FindArgs args = {}) override {
        co_return myDatabase().findBarcodeAudits(args.criteria, args.limit, args.offset);
    }
    // A stamp made here is saved at its commit: the checkpoint worker keeps the log short on its own, and a
    // stamp never waits for it. A page of server copies waits, as a download's pages do.
    QCoro::Task<void> insertOrUpdateAll(std::vector<BarcodeAudit> stamps) override {
        if (myDatabase().insertOrUpdateAllBarcodeAudits(stamps) == MyDatabase::StampBatch::serverCopies) {
            co_await keepWriteAheadLogShort();
        }
    }
    // Keeps the stamps waiting for upload.
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllBarcodeAudits();
        co_return;
    }
    QCoro::Task<std::vector<BarcodeAudit>> findNotSynchronized() override {
        co_return myDatabase().findNotSynchronizedBarcodeAudits();
    }
    QCoro::Task<void> saveUploadState(BarcodeAudit stamp) override {
        myDatabase().updateBarcodeAuditUploadState(stamp);
        co_return;
    }
    // Always the last 50 answers: the limit is not used.
    QCoro::Task<std::vector<BarcodeAudit>> findWithSurveys(std::optional<std::int64_t> limit = 50) override {
        (void)limit;
        co_return myDatabase().findBarcodeAuditsWithSurveys();
    }
};

} // namespace quorvel::db
