#pragma once

#include "core/application/service/synchronization_manager.h"
#include "tests/core/application/stamp_upload_fixture.h"
#include "tests/support/capturing_log_printer.h"

#include <QTest>

#include <algorithm>

namespace quorvel::test {

// The rows a page download hands to the local database.
template <class T, class Interface> class InMemoryTable final : public Interface {
public:
    QCoro::Task<void> insertOrUpdateAll(std::vector<T> entities) override {
        rows.insert(rows.end(), entities.begin(), entities.end());
        co_return;
    }
    std::vector<T> rows;
};

// Managers built as the service locator builds them: new downloaders for each, on the fake server, the
// key-value cursors and the local stamps of the fixture.
class SynchronizationManagerTest : public StampUploadTest {
protected:
    static constexpr const char* ticketPath = "/api/ticket_optim/tickets";

    SynchronizationManagerTest() {
        for (const char* path :
             {ticketPath, "/api/partners", "/api/catalog_optim/prices", "/api/zone_prices", "/api/gates"}) {
            server.setCollection(path, {});
        }
    }

    std::shared_ptr<SynchronizationManager>
    makeManager(std::shared_ptr<BarcodeAuditRepositoryInterface> local) {
        return std::make_shared<SynchronizationManager>(
            downloader<TicketDownloader, Ticket, TicketRepositoryInterface,
                       key_value::SynchronizationTicketRepository>(ticketPath, &Ticket::fromJson),
            makeDownloader(std::move(local)),
            downloader<PartnerDownloader, Partner, PartnerRepositoryInterface,
                       key_value::SynchronizationPartnerRepository>("/api/partners", &Partner::fromJson),
            downloader<PriceDownloader, Price, PriceRepositoryInterface,
                       key_value::SynchronizationPriceRepository>("/api/catalog_optim/prices",
                                                                  &Price::fromJson),
            downloader<ZonePriceDownloader, ZonePrice, ZonePriceRepositoryInterface,
                       key_value::SynchronizationZonePriceRepository>("/api/zone_prices",
                                                                      &ZonePrice::fromJson),
            downloader<GateDownloader, Gate, GateRepositoryInterface,
                       key_value::SynchronizationGateRepository>("/api/gates", &Gate::fromJson),
            time);
    }
    std::shared_ptr<SynchronizationManager> makeManager() { return makeManager(localStamps); }

    // Stores the cursor a download of that kind would have left.
    template <class CursorStore> void storeCursor(Json criteria) {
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
        return QTest::qWaitFor([&] { return logged(message); }, 5000);
    }

    std::shared_ptr<BarcodeAuditRepositoryInterface> localStamps = makeLocalStamps();
    CapturedLog log;

private:
    template <class Downloader, class T, class Interface, class CursorStore>
    std::shared_ptr<Downloader> downloader(const char* endpoint, T (*reader)(Json)) {
        return std::make_shared<Downloader>(
            std::make_shared<api::ListRepository<T, Interface>>(client, endpoint, reader),
            std::make_shared<InMemoryTable<T, Interface>>(), std::make_shared<CursorStore>(keyValues),
            downloaderServices());
    }
};

} // namespace quorvel::test
