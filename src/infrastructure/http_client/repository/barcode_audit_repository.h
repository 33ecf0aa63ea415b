#pragma once

#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/http_client/repository/abstract_repository.h"

namespace quorvel::api {

// The stamps of the server: paged by the stamp download, posted by the upload to the stamp endpoint or,
// once blocked, to the raw endpoint.
class BarcodeAuditRepository final : public ListRepository<BarcodeAudit, BarcodeAuditRepositoryInterface> {
public:
    static constexpr const char* stampEndpoint = "/api/scan/barcode_audits";
    static constexpr const char* rawStampEndpoint = "/api/scan/barcode_audit_raws";

    explicit BarcodeAuditRepository(std::shared_ptr<AccessControlApiClientInterface> client)
        : ListRepository(std::move(client), stampEndpoint, &BarcodeAudit::fromJson, rawStampEndpoint) {}

    // The stamp as the server recorded it; the stamp given on 409 (the server holds it already).
    QCoro::Task<BarcodeAudit> insert(BarcodeAudit stamp) override { return post(std::move(stamp), false); }
    QCoro::Task<BarcodeAudit> insertRaw(BarcodeAudit stamp) override { return post(std::move(stamp), true); }

    // The body of a stamp post: its relations as the servers' identifiers, absent when there is none.
    static Json postBody(const BarcodeAudit& stamp);

protected:
    // A 599 does not say whether the server kept the stamp: it fails, so the stamp waits for the next
    // upload, where a stamp already held gets its 409.
    bool answersWithFallback(int status) const override { return status == 409; }

private:
    QCoro::Task<BarcodeAudit> post(BarcodeAudit stamp, bool raw) {
        const Json body = postBody(stamp);
        return postWithReconnect(body, std::move(stamp), {{"groups[]", "barcode_audit:gate"}}, raw);
    }
};

} // namespace quorvel::api
