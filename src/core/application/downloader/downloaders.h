#pragma once

#include "core/application/downloader/abstract_downloader.h"
#include "core/domain/repository/repository_interfaces.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// One downloader per kind of resource: its repositories, its cursor store and how it pages.
template <class T, class Repository, class CursorStore> class KindDownloader : public AbstractDownloader<T> {
public:
    KindDownloader(DownloadKind kind, std::shared_ptr<Repository> serverRepository,
                   std::shared_ptr<Repository> databaseRepository, std::shared_ptr<CursorStore> cursorStore,
                   DownloaderServices services)
        : AbstractDownloader<T>(std::move(kind), std::move(serverRepository), std::move(databaseRepository),
                                std::move(cursorStore), std::move(services)) {}
};

// Downloaders that restrict themselves to tickets still valid today when the setting asks for it.
namespace valid_tickets {
// Sets `key` to today's date at midnight (UTC form) when the filter is on, removes it otherwise.
Json applyFilter(std::optional<Json> criteria, const char* key, const DownloaderServices& services);
} // namespace valid_tickets

class TicketDownloader final
    : public KindDownloader<Ticket, TicketRepositoryInterface, SynchronizationTicketInterface> {
public:
    TicketDownloader(std::shared_ptr<TicketRepositoryInterface> serverRepository,
                     std::shared_ptr<TicketRepositoryInterface> databaseRepository,
                     std::shared_ptr<SynchronizationTicketInterface> cursorStore, DownloaderServices services)
        : KindDownloader({"Ticket", true, true}, std::move(serverRepository), std::move(databaseRepository),
                         std::move(cursorStore), std::move(services)) {}

    // Absent criteria count as empty.
    QCoro::Task<void> download(std::optional<Json> criteria, bool retry, bool withCache,
                               bool withSecurisedSynchro = false) {
        std::optional<Json> filtered =
            valid_tickets::applyFilter(std::move(criteria), "validityEndAt[after]", services());
        co_await AbstractDownloader::download(std::move(filtered), retry, withCache, withSecurisedSynchro);
    }
};

// Downloads the stamps of the server, and uploads the stamps made on this device.
class BarcodeAuditDownloader final : public KindDownloader<BarcodeAudit, BarcodeAuditRepositoryInterface,
                                                           SynchronizationBarcodeAuditInterface> {
public:
    // More refusals than this block a stamp: it goes to the raw endpoint from then on.
    static constexpr std::int64_t maxRefusals = 5;

    BarcodeAuditDownloader(std::shared_ptr<BarcodeAuditRepositoryInterface> serverRepository,
                           std::shared_ptr<BarcodeAuditRepositoryInterface> databaseRepository,
                           std::shared_ptr<SynchronizationBarcodeAuditInterface> cursorStore,
                           DownloaderServices services)
        : KindDownloader({"BarcodeAudit", true, true}, serverRepository, databaseRepository,
                         std::move(cursorStore), std::move(services)),
          _serverStamps(std::move(serverRepository)), _localStamps(std::move(databaseRepository)) {}

    // Absent criteria count as empty; never a secured synchronisation.
    QCoro::Task<void> download(std::optional<Json> criteria, bool retry, bool withCache) {
        std::optional<Json> filtered =
            valid_tickets::applyFilter(std::move(criteria), "ticket.validityEndAt[after]", services());
        co_await AbstractDownloader::download(std::move(filtered), retry, withCache, false);
    }

    // Posts every waiting stamp, one at a time, each one's new state saved before the next is posted.
    // Completes with the number of those stamps the server did not accept; fails only when the waiting
    // stamps cannot be read. A stamp stays waiting unless the server accepted or refused it.
    QCoro::Task<std::int64_t> upload();

    // The stamps of the current or last upload not accepted yet; -1 before the first upload.
    std::int64_t status() const { return _status; }

    // Called after every stamp the server did not accept.
    void addListener(std::function<void()> listener) { _listeners.push_back(std::move(listener)); }

private:
    QCoro::Task<> uploadOne(BarcodeAudit stamp);
    QCoro::Task<> onAccepted(BarcodeAudit stamp, const BarcodeAudit& recorded, bool raw);
    QCoro::Task<> onNotAccepted(BarcodeAudit stamp, std::exception_ptr failure, bool raw);
    // Saves the stamp's new upload state; false, logged, when the local database refuses it.
    QCoro::Task<bool> saveState(BarcodeAudit stamp);
    void notifyListeners() const;

    std::shared_ptr<BarcodeAuditRepositoryInterface> _serverStamps;
    std::shared_ptr<BarcodeAuditRepositoryInterface> _localStamps;
    std::int64_t _status = -1;
    std::vector<std::function<void()>> _listeners;
};

#define QUORVEL_PAGED_DOWNLOADER(Name, Entity, Repository, CursorStore, type, idCursor)                      \
    class Name final : public KindDownloader<Entity, Repository, CursorStore> {                              \
    public:                                                                                                  \
        Name(std::shared_ptr<Repository> serverRepository, std::shared_ptr<Repository> databaseRepository,   \
             std::shared_ptr<CursorStore> cursorStore, DownloaderServices services)                          \
            : KindDownloader({type, idCursor, idCursor}, std::move(serverRepository),                        \
                             std::move(databaseRepository), std::move(cursorStore), std::move(services)) {}  \
    }

QUORVEL_PAGED_DOWNLOADER(ZoneEventDownloader, ZoneEvent, ZoneEventRepositoryInterface,
                         SynchronizationZoneEventInterface, "ZoneEvent", true);
QUORVEL_PAGED_DOWNLOADER(ShowDownloader, Show, ShowRepositoryInterface, SynchronizationShowInterface, "Show",
                         false);
QUORVEL_PAGED_DOWNLOADER(ZoneRuleDownloader, ZoneRule, ZoneRuleRepositoryInterface,
                         SynchronizationZoneRuleInterface, "ZoneRule", false);
QUORVEL_PAGED_DOWNLOADER(PriceDownloader, Price, PriceRepositoryInterface, SynchronizationPriceInterface,
                         "Price", false);
QUORVEL_PAGED_DOWNLOADER(ZonePriceDownloader, ZonePrice, ZonePriceRepositoryInterface,
                         SynchronizationZonePriceInterface, "ZonePrice", false);
QUORVEL_PAGED_DOWNLOADER(GatePriceDownloader, GatePrice, GatePriceRepositoryInterface,
                         SynchronizationGatePriceInterface, "GatePrice", false);
QUORVEL_PAGED_DOWNLOADER(GateDownloader, Gate, GateRepositoryInterface, SynchronizationGateInterface, "Gate",
                         false);
QUORVEL_PAGED_DOWNLOADER(PartnerDownloader, Partner, PartnerRepositoryInterface,
                         SynchronizationPartnerInterface, "Partner", false);
QUORVEL_PAGED_DOWNLOADER(SurveyDownloader, Survey, SurveyRepositoryInterface, SynchronizationSurveyInterface,
                         "Survey", false);

#undef QUORVEL_PAGED_DOWNLOADER

} // namespace quorvel
