/*
 * Gathers the repositories a ScanTicketManager is built with, so that tests sharing a locator need
 * not list them. Nothing is registered here; the caller does that beforehand.
 */
#pragma once

#include "core/application/service/scan_ticket_manager.h"
#include "core/platform/service_locator.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/http_client/repository/ticket_lookup_repositories.h"

#include <memory>

namespace quorvel::test {

// What the scan decision reads: the database's repositories registered in `locator`, and the server's
// lookups through `client` (none without one).
inline ScanTicketManager::Repositories
scanTestRepositories(ServiceLocator& locator, std::shared_ptr<AccessControlApiClient> client = nullptr) {
    // The values are positional and must follow the member order of Repositories: seven from the
    // database, then two from the server. The two server repositories share the one client, and
    // both are null without it.
    return {locator.get<TicketRepositoryInterface>("database"),
            locator.get<ZoneRuleRepositoryInterface>("database"),
            locator.get<ShowRepositoryInterface>("database"),
            locator.get<BarcodeAuditRepositoryInterface>("database"),
            locator.get<BarcodeRepositoryInterface>("database"),
            locator.get<ZonePriceRepositoryInterface>("database"),
            locator.get<GatePriceRepositoryInterface>("database"),
            client ? std::make_shared<api::TicketByBarcodeRepository>(client) : nullptr,
            client ? std::make_shared<api::ExternalScanRepository>(client) : nullptr};
}

} // namespace quorvel::test
