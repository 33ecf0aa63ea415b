#pragma once

#include "core/application/downloader/download_criteria.h"
#include "core/application/downloader/downloaders.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"

#include <QDate>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class BackupTriggerInterface;
class SettingsManager;

// One fresh download of everything the scan needs for the stored zone and the chosen events (or shows) of a
// period: reads the chosen events, wipes what an earlier download left (never a stamp waiting for upload),
// starts one downloader per resource, follows their progress, brings the stamps down to the server's time,
// and on the end marks the tickets downloaded and asks for a backup. A failure stops every download and asks
// once for the agent's choice (retry or cancel). Destroyed before its end (the screen left), it stops every
// download it started.
class DownloadTicketsRun : public QObject {
    Q_OBJECT
public:
    // The downloads of a run, in the order they start.
    enum class Part {
        zoneEvents,
        shows,
        zoneRules,
        tickets,
        stamps,
        zonePrices,
        prices,
        surveys,
        partners,
        gatePrices
    };
    static constexpr std::size_t kParts = 10;

    // What stopped the run, for the agent's message: a server that sends what it already sent, never moving
    // a download past its ids, is named; any other failure is told as one.
    enum class Failure { other, repeatedBatch };

    struct Counter {
        std::int64_t current = 0;
        std::int64_t total = 0;
    };

    DownloadTicketsRun(std::optional<QDate> firstDay, std::optional<QDate> lastDay,
                       QObject* parent = nullptr);
    ~DownloadTicketsRun() override;

    // Reads the zone and the chosen events, then starts the run.
    QCoro::Task<> start();
    // After a failure: starts again, keeping their progress, the downloads not done yet.
    void retry();
    // Stops every download of the screen but the surveys'; what was wiped stays wiped.
    void cancel();

    bool isLoading() const { return _loading; }
    bool isDone(Part part) const { return _done[index(part)]; }
    bool hasEnded() const { return _ended; }
    Counter counter(Part part) const { return _counters[index(part)]; }
    // The failure that asked the agent's choice last.
    Failure failure() const { return _failure; }
    // Whether a server count arrived for any download (zone events and zone prices included).
    bool anyTotalKnown() const;
    const std::vector<Event>& selectedEvents() const { return _selectedEvents; }
    const std::vector<Show>& selectedShows() const { return _selectedShows; }
    bool allEvents() const { return _allEvents; }
    std::optional<QDate> firstDay() const { return _firstDay; }
    std::optional<QDate> lastDay() const { return _lastDay; }

signals:
    void changed();
    // A download failed: the agent chooses between retry() and cancel(). Once until one of them is called.
    void failed();
    // Every download is done and stored; the résumé comes next.
    void finished();

private:
    static std::size_t index(Part part) { return static_cast<std::size_t>(part); }

    QCoro::Task<> _getSelectedEvents();
    QCoro::Task<> _readServerEvents(DownloadScope scope);
    QCoro::Task<> _downloadDatas(bool retry);
    QCoro::Task<> _wipePreviousDownload();
    void _startDownloads(bool retry);
    template <class Downloader, class... Flags>
    void _startPart(Part part, const std::shared_ptr<Downloader>& downloader, Json criteria, bool retry,
                    Flags... flags);
    void _downloadSurveysLinkedToPrices(const std::vector<std::string>& surveyIds);
    QCoro::Task<> _onPricesDone();
    void _onProgress(Part part, const DownloadProgress& progress);
    void _onError(Part part, const std::string& message, Failure failure = Failure::other);
    void _syncLatestStamps();
    QCoro::Task<> _onCheckAllDoneAndGoToNext();
    QCoro::Task<> _enrichZoneRulesWithEventIri();
    void _onDownloadingDone();
    void _showDownloadErrorDialog(Failure failure = Failure::other);
    void _cancelDownload();
    void setIsLoading(bool loading);
    DownloadScope scope() const;

    std::optional<QDate> _firstDay;
    std::optional<QDate> _lastDay;
    std::shared_ptr<SettingsManager> _settings;
    std::shared_ptr<BackupTriggerInterface> _backupTrigger;

    std::shared_ptr<EventRepositoryInterface> _serverEvents;
    std::shared_ptr<EventRepositoryInterface> _events;
    std::shared_ptr<ShowRepositoryInterface> _shows;
    std::shared_ptr<ZoneEventRepositoryInterface> _zoneEvents;
    std::shared_ptr<TicketRepositoryInterface> _tickets;
    std::shared_ptr<BarcodeAuditRepositoryInterface> _barcodeAudits;
    std::shared_ptr<ZonePriceRepositoryInterface> _zonePrices;
    std::shared_ptr<PriceRepositoryInterface> _prices;
    std::shared_ptr<SurveyRepositoryInterface> _surveys;
    std::shared_ptr<ZoneRuleRepositoryInterface> _zoneRules;
    std::shared_ptr<GatePriceRepositoryInterface> _gatePrices;
    std::shared_ptr<ZoneRepositoryInterface> _zone;
    std::shared_ptr<GateRepositoryInterface> _gate;
    // In the order a fresh run empties them.
    std::vector<std::shared_ptr<SynchronizationRepositoryInterface>> _cursors;

    std::shared_ptr<TicketDownloader> _ticketDownloader;
    std::shared_ptr<BarcodeAuditDownloader> _barcodeAuditDownloader;
    std::shared_ptr<ZonePriceDownloader> _zonePriceDownloader;
    std::shared_ptr<PriceDownloader> _priceDownloader;
    std::shared_ptr<SurveyDownloader> _surveyDownloader;
    std::shared_ptr<PartnerDownloader> _partnerDownloader;
    std::shared_ptr<ShowDownloader> _showDownloader;
    std::shared_ptr<ZoneRuleDownloader> _zoneRuleDownloader;
    std::shared_ptr<ZoneEventDownloader> _zoneEventDownloader;
    std::shared_ptr<GatePriceDownloader> _gatePriceDownloader;
    // The stamps' window ends on a ten-minute slot of the server's time: the entries of that slot, this
    // device's own among them, come with a second stamp download once every download is done.
    std::shared_ptr<BarcodeAuditDownloader> _latestStampsDownloader;

    std::optional<Zone> _selectedZone;
    std::vector<Event> _selectedEvents;
    std::vector<Show> _selectedShows;
    bool _useCache;
    bool _allEvents;
    bool _byShow;
    bool _loading = false;
    bool _dialogShown = false;
    Failure _failure = Failure::other;
    // Counts the failures, so that starting the downloads stops at the first one.
    std::uint64_t _failures = 0;
    bool _retry = false;
    // A fresh run retried after a failed wipe wipes again.
    bool _wiped = false;
    bool _ending = false;
    bool _ended = false;
    bool _listeningLatestStamps = false;
    bool _syncingLatestStamps = false;
    bool _latestStampsSynced = false;
    std::array<bool, kParts> _done{};
    std::array<bool, kParts> _listening{};
    std::array<Counter, kParts> _counters{};
};

} // namespace quorvel
