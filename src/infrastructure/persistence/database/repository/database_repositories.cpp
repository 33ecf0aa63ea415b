/*
 * Binds repository interfaces to their database implementations in the service locator. One
 * template does the wiring, and the public function calls it once per pair of interface and class.
 * Registration only stores factories: a repository is made at lookup, and all of them share the
 * one database handed in.
 */
#include "infrastructure/persistence/database/repository/database_repositories.h"

#include "infrastructure/persistence/database/repository/access_right_repository.h"
#include "infrastructure/persistence/database/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/database/repository/barcode_repository.h"
#include "infrastructure/persistence/database/repository/event_repository.h"
#include "infrastructure/persistence/database/repository/gate_price_repository.h"
#include "infrastructure/persistence/database/repository/gate_repository.h"
#include "infrastructure/persistence/database/repository/partner_repository.h"
#include "infrastructure/persistence/database/repository/price_repository.h"
#include "infrastructure/persistence/database/repository/show_repository.h"
#include "infrastructure/persistence/database/repository/survey_repository.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"
#include "infrastructure/persistence/database/repository/zone_event_repository.h"
#include "infrastructure/persistence/database/repository/zone_price_repository.h"
#include "infrastructure/persistence/database/repository/zone_rule_repository.h"

namespace quorvel::db {

namespace {
// Both types are named at the call, since neither can be deduced from the arguments. Repository
// needs a constructor that takes the shared database, and its pointer must convert to one of
// Interface.
template <class Interface, class Repository>
void registerRepository(ServiceLocator& locator, const std::shared_ptr<MyDatabase>& database) {
    // The lambda copies the shared pointer: a captured reference would dangle once registration
    // has returned. Each stored copy also keeps the database alive for as long as its factory
    // exists.
    locator.registerFactory<Interface>([database] { return std::make_shared<Repository>(database); },
                                       instanceName);
}
} // namespace

// A new repository class needs its include above and one line here. The lines do not build on each
// other, as each factory captures nothing but the database.
void registerDatabaseRepositories(ServiceLocator& locator, std::shared_ptr<MyDatabase> database) {
    registerRepository<TicketRepositoryInterface, TicketRepository>(locator, database);
    registerRepository<BarcodeRepositoryInterface, BarcodeRepository>(locator, database);
    registerRepository<BarcodeAuditRepositoryInterface, BarcodeAuditRepository>(locator, database);
    registerRepository<ZoneRuleRepositoryInterface, ZoneRuleRepository>(locator, database);
    registerRepository<ZoneEventRepositoryInterface, ZoneEventRepository>(locator, database);
    registerRepository<ShowRepositoryInterface, ShowRepository>(locator, database);
    registerRepository<EventRepositoryInterface, EventRepository>(locator, database);
    registerRepository<SurveyRepositoryInterface, SurveyRepository>(locator, database);
    registerRepository<PriceRepositoryInterface, PriceRepository>(locator, database);
    registerRepository<ZonePriceRepositoryInterface, ZonePriceRepository>(locator, database);
    registerRepository<GatePriceRepositoryInterface, GatePriceRepository>(locator, database);
    registerRepository<GateRepositoryInterface, GateRepository>(locator, database);
    registerRepository<PartnerRepositoryInterface, PartnerRepository>(locator, database);
    registerRepository<AccessRightRepositoryInterface, AccessRightRepository>(locator, database);
}

} // namespace quorvel::db
