#include "infrastructure/persistence/database/repository/database_repositories.h"

#include "infrastructure/persistence/database/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/database/repository/barcode_repository.h"
#include "infrastructure/persistence/database/repository/partner_repository.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"

namespace quorvel::database {

namespace {
template <class Interface, class Repository>
void registerRepository(ServiceLocator& locator, const std::shared_ptr<MyDatabase>& database) {
    locator.registerFactory<Interface>([database] { return std::make_shared<Repository>(database); },
                                       instanceName);
}
} // namespace

void registerDatabaseRepositories(ServiceLocator& locator, std::shared_ptr<MyDatabase> database) {
    registerRepository<TicketRepositoryInterface, TicketRepository>(locator, database);
    registerRepository<BarcodeRepositoryInterface, BarcodeRepository>(locator, database);
    registerRepository<BarcodeAuditRepositoryInterface, BarcodeAuditRepository>(locator, database);
    registerRepository<PartnerRepositoryInterface, PartnerRepository>(locator, database);
}

} // namespace quorvel::database
