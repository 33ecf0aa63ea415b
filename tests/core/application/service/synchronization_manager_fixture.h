/*
 * Builds synchronization managers for tests against one fake server and one simulated clock. Each
 * manager gets six new downloaders, but they share the fixture's key-value file and, by default,
 * its stamp table, so two managers see the same cursors and waiting stamps. A test stores cursors
 * and seeds stamps first, then runs a manager and reads the outcome from the captured log and the
 * server's requests.
 */
#pragma once

#include "core/application/service/synchronization_manager.h"
#include "infrastructure/http_client/repository/list_repositories.h"
#include "tests/core/application/stamp_upload_fixture.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/download_stand_ins.h"

#include <QTest>

#include <algorithm>

namespace quorvel::test {

// Managers built as the service locator builds them: new downloaders for each, on the fake server, the
// key-value cursors and the local stamps of the fixture.
class SynchronizationManagerTest : public StampUploadTest {
protected:
    static constexpr const char* ticketPath = "/api/ticket_optim/tickets";

    // The base constructor has already logged in and cleared the recorded requests. The stamp path
    // is left to the base's FakeStampEndpoints.
    SynchronizationManagerTest() {
        for (const char* path :
             {ticketPath, "/api/partners", "/api/catalog_optim/prices", "/api/zone_prices", "/api/gates"}) {
            server.setCollection(path, {});
        }
    }

    std::shared_ptr<SynchronizationManager>
    makeManager(std::shared_ptr<BarcodeAuditRepositoryInterface> local) {
        return std::make_shared<SynchronizationManager>(
            downloader<TicketDownloader, api::TicketRepository, key_value::SynchronizationTicketRepository>(),
            makeDownloader(std::move(local)),
            downloader<PartnerDownloader, api::PartnerRepository,
                       key_value::SynchronizationPartnerRepository>(),
            downloader<PriceDownloader, api::PriceRepository, key_value::SynchronizationPriceRepository>(),
            downloader<ZonePriceDownloader, api::ZonePriceRepository,
                       key_value::SynchronizationZonePriceRepository>(),
            downloader<GateDownloader, api::GateRepository, key_value::SynchronizationGateRepository>(),
            time);
    }
    std::shared_ptr<SynchronizationManager> makeManager() { return makeManager(localStamps); }

    // Stores the cursor a download of that kind would have left.
    template <class CursorStore> void storeCursor(Json criteria) {
        // Writes through the same keyValues the downloaders read, so call it before the
        // synchronization that needs the cursor.
        run(CursorStore(keyValues).insert(Synchronization(std::move(criteria), std::nullopt)));
    }

    bool logged(const std::string& message) {
        return std::any_of(log.records().begin(), log.records().end(),
                           [&](const LogRecord& record) { return record.message == message; });
    }
    int loggedStartingWith(const std::string& start) {
        return static_cast<int>(
            std::count_if(log.records().begin(), log.records().end(),
                          [&](const LogRecord& r) { return r.message.starts_with(start); }));
    }
    bool waitForLog(const std::string& message) {
        // Runs the event loop for up to 5 real seconds. A message logged earlier satisfies it at
        // once, so wait for a repeat by counting with loggedStartingWith.
        return QTest::qWaitFor([&] { return logged(message); }, 5000);
    }

    std::shared_ptr<MyDatabase> localDatabase = makeLocalDatabase();
    // Must stay declared after localDatabase, which its initializer reads.
    std::shared_ptr<BarcodeAuditRepositoryInterface> localStamps = makeLocalStamps(localDatabase);
    CapturedLog log;

private:
    template <class Downloader, class ServerRepository, class CursorStore>
    std::shared_ptr<Downloader> downloader() {
        auto serverRepository = std::make_shared<ServerRepository>(client);
        // Has to come before serverRepository is moved from below.
        auto localTable = localTableFor(*serverRepository);
        return std::make_shared<Downloader>(std::move(serverRepository), std::move(localTable),
                                            std::make_shared<CursorStore>(keyValues), downloaderServices());
    }
    // The argument serves for type deduction alone: T and Interface come from the ListRepository
    // base of the server repository, so callers need not name them.
    template <class T, class Interface>
    static std::shared_ptr<Interface> localTableFor(const api::ListRepository<T, Interface>&) {
        return std::make_shared<TableStore<T, Interface>>();
    }
};

} // namespace quorvel::test
