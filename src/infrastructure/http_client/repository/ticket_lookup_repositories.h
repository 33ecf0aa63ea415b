#pragma once

// The two ticket requests of the scan for barcodes the local database cannot settle.

#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/http_client/repository/abstract_repository.h"

namespace quorvel::api {

// The tickets of a barcode in a zone, looked up online.
class TicketByBarcodeRepository final
    : public api::AbstractRepository<Ticket, TicketByBarcodeRepositoryInterface> {
public:
    explicit TicketByBarcodeRepository(std::shared_ptr<AccessControlApiClientInterface> client);

    // A 404 answer is read like a 200 one: it may hold tickets. An answer without a list under
    // "hydra:member" fails with the reading error.
    QCoro::Task<std::vector<Ticket>> findByZoneAndBarcode(std::string zone, std::string barcode,
                                                          std::string group) override;

private:
    // The endpoint with the zone's bare id and the barcode, each one percent-encoded path segment, so no
    // barcode can lead the request elsewhere on the server.
    std::string lookupPath(const std::string& zone, const std::string& barcode) const;
};

// The server's own verification of a barcode.
class ExternalScanRepository final : public api::AbstractRepository<Ticket, ExternalScanRepositoryInterface> {
public:
    explicit ExternalScanRepository(std::shared_ptr<AccessControlApiClientInterface> client);

    // Posts {"barcode", "zone", "device", "agent", "mode"} without the empty entries; on 409 and 599 the
    // one ticket is Ticket::empty(). A 599 leaves a warning: the server gave no answer.
    QCoro::Task<std::vector<Ticket>> verifyExternalByBarcode(ExternalCheckRequest request) override;

protected:
    bool answersWithFallback(int status) const override;

private:
    // The status that last gave the fallback; read right after the post that set it.
    mutable int _fallbackStatus = 0;
};

} // namespace quorvel::api
