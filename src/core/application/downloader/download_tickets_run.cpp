/*
 * Runs a whole ticket download for one zone. start() reads the zone and the selection, wipes the
 * previous download and starts the downloaders; from then on their streams drive the run through
 * _onProgress() and _onError(). Once each entry of _done is set, _onCheckAllDoneAndGoToNext()
 * fetches the latest stamps, gives the zone rules their events and reports the end. A failure
 * cancels the main downloads but keeps _done, so a retry goes on with what is left. The coroutines
 * can outlast the object, which is why they hold a QPointer to it.
 */
#include "core/application/downloader/download_tickets_run.h"

#include "core/application/downloader/abstract_downloader.h"
#include "core/application/persistence/backup_trigger_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/platform/log.h"
#include "core/platform/service_locator.h"
#include "core/platform/type_name.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace quorvel {

namespace {

constexpr const char* kDatabaseLayer = "database";
constexpr const char* kKeyValueLayer = "keyValue";
constexpr const char* kServerLayer = "accessControlApi";
// The server's event list is read in pages of this size.
constexpr std::int64_t kEventPageSize = 100;
// More chosen events than this download as if every event were chosen.
constexpr std::size_t kMaxFilteredEvents = 90;

// Starts one download and keeps its downloader alive until the start is through; a start that fails before
// anything reaches the stream is that download's failure.
template <class Downloader, class... Flags>
QCoro::Task<> launchRunDownload(std::shared_ptr<Downloader> downloader,
                                std::function<void(std::string)> onFailure, Json criteria, bool retry,
                                bool withCache, Flags... flags) {
    // The arguments are taken by value because the callers drop the task and return: the coroutine
    // goes on with the copies in its own frame, where references to the caller's variables would
    // dangle.
    try {
        co_await downloader->download(std::move(criteria), retry, withCache, flags...);
    } catch (...) {
        onFailure(errorText(std::current_exception()));
    }
}

const char* errorLabelOfPart(DownloadTicketsRun::Part part) {
    using Part = DownloadTicketsRun::Part;
    switch (part) {
    case Part::zoneEvents:
        return "Download Events error";
    case Part::shows:
        return "Download Shows error";
    case Part::zoneRules:
        return "Download ZoneRules error";
    case Part::tickets:
        return "Download Tickets error";
    case Part::stamps:
        return "Download Barcode Audits error";
    case Part::zonePrices:
        return "Download Zone Prices error";
    case Part::prices:
        return "Download Prices error";
    case Part::surveys:
        return "Download Surveys error";
    case Part::partners:
        return "Download Partners error";
    case Part::gatePrices:
        return "Download Gate Prices error";
    }
    // Reached only by a value outside the cases above. Without a default label the compiler can
    // still warn about a part that has no text.
    return "Download error";
}

std::string boolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

DownloadTicketsRun::DownloadTicketsRun(std::optional<QDate> firstDay, std::optional<QDate> lastDay,
                                       QObject* parent)
    : QObject(parent), _firstDay(firstDay), _lastDay(lastDay) {
    ServiceLocator& locator = ServiceLocator::instance();
    _settings = locator.get<SettingsManager>();
    _backupTrigger = locator.get<BackupTriggerInterface>();
    // The same interface is fetched twice under different keys: this one asks the server for the
    // events, the next one keeps them in the database.
    _serverEvents = locator.get<EventRepositoryInterface>(kServerLayer);
    _events = locator.get<EventRepositoryInterface>(kDatabaseLayer);
    _shows = locator.get<ShowRepositoryInterface>(kDatabaseLayer);
    _zoneEvents = locator.get<ZoneEventRepositoryInterface>(kDatabaseLayer);
    _tickets = locator.get<TicketRepositoryInterface>(kDatabaseLayer);
    _barcodeAudits = locator.get<BarcodeAuditRepositoryInterface>(kDatabaseLayer);
    _zonePrices = locator.get<ZonePriceRepositoryInterface>(kDatabaseLayer);
    _prices = locator.get<PriceRepositoryInterface>(kDatabaseLayer);
    _surveys = locator.get<SurveyRepositoryInterface>(kDatabaseLayer);
    _zoneRules = locator.get<ZoneRuleRepositoryInterface>(kDatabaseLayer);
    _gatePrices = locator.get<GatePriceRepositoryInterface>(kDatabaseLayer);
    _zone = locator.get<ZoneRepositoryInterface>(kKeyValueLayer);
    _gate = locator.get<GateRepositoryInterface>(kKeyValueLayer);
    _cursors = {
        locator.get<SynchronizationTicketInterface>(),    locator.get<SynchronizationBarcodeAuditInterface>(),
        locator.get<SynchronizationZonePriceInterface>(), locator.get<SynchronizationPriceInterface>(),
        locator.get<SynchronizationPartnerInterface>(),   locator.get<SynchronizationSurveyInterface>(),
        locator.get<SynchronizationShowInterface>(),      locator.get<SynchronizationZoneEventInterface>(),
        locator.get<SynchronizationZoneRuleInterface>(),  locator.get<SynchronizationGatePriceInterface>()};
    // New downloaders: their streams and cancel flags belong to this run alone.
    _ticketDownloader = locator.get<TicketDownloader>();
    _barcodeAuditDownloader = locator.get<BarcodeAuditDownloader>();
    _zonePriceDownloader = locator.get<ZonePriceDownloader>();
    _priceDownloader = locator.get<PriceDownloader>();
    _surveyDownloader = locator.get<SurveyDownloader>();
    _partnerDownloader = locator.get<PartnerDownloader>();
    _showDownloader = locator.get<ShowDownloader>();
    _zoneRuleDownloader = locator.get<ZoneRuleDownloader>();
    _zoneEventDownloader = locator.get<ZoneEventDownloader>();
    _gatePriceDownloader = locator.get<GatePriceDownloader>();
    // A second downloader of the same type, because a progress stream takes one listener and
    // throws on another. This one's end means something else than the end of the stamps part.
    _latestStampsDownloader = locator.get<BarcodeAuditDownloader>();

    _useCache = _settings->getUseCacheForInitialDownload();
    // Read once, so a change of the settings does not reach a run under way. _allEvents can still
    // become true later, for this run alone.
    _allEvents = _settings->getAllEventsSelected();
    _byShow = _settings->getDownloadByShowAsked();
}

DownloadTicketsRun::~DownloadTicketsRun() {
    // Left before its end: nothing of this run may go on writing under a later run's tables and cursors.
    if (!_ended) {
        _cancelDownload();
        // Named separately because _cancelDownload() leaves the surveys running.
        _surveyDownloader->cancelDownload();
    }
}

bool DownloadTicketsRun::anyTotalKnown() const {
    return std::any_of(_counters.begin(), _counters.end(), [](const Counter& c) { return c.total > 0; });
}

DownloadScope DownloadTicketsRun::scope() const {
    // Built anew from the members at each call, so the result depends on when it is asked for:
    // _getSelectedEvents() changes the events and may turn _allEvents on.
    DownloadScope scope;
    scope.zoneId = _selectedZone ? _selectedZone->id : std::string();
    for (const Event& event : _selectedEvents) {
        scope.eventIds.push_back(event.id);
    }
    for (const Show& show : _selectedShows) {
        scope.showIds.push_back(show.id);
    }
    scope.allEvents = _allEvents;
    scope.byShow = _byShow;
    scope.firstDay = _firstDay;
    scope.lastDay = _lastDay;
    return scope;
}

void DownloadTicketsRun::setIsLoading(bool loading) {
    _loading = loading;
    emit changed();
}

QCoro::Task<> DownloadTicketsRun::start() {
    QPointer<DownloadTicketsRun> self(this);
    std::optional<Zone> zone;
    try {
        zone = co_await _zone->findOne("");
    } catch (...) {
        // A failed read leaves zone empty and ends the run as if none were chosen. This path only
        // logs and emits neither failed() nor finished().
        log::e("The chosen zone could not be read", errorText(std::current_exception()));
    }
    if (!self) {
        co_return;
    }
    if (!zone) {
        log::w("No zone chosen: the download does not start");
        co_return;
    }
    _selectedZone = std::move(zone);
    co_await _getSelectedEvents();
    if (!self) {
        co_return;
    }
    co_await _downloadDatas(false);
}

QCoro::Task<> DownloadTicketsRun::_getSelectedEvents() {
    QPointer<DownloadTicketsRun> self(this);
    setIsLoading(true);
    _selectedEvents.clear();
    // With every event wanted, the stored selection is not read; _selectedEvents stays empty here
    // and is filled from the server's list below.
    if (!_allEvents) {
        try {
            const std::vector<Event> stored =
                co_await _events->find(FindArgs{std::nullopt, FindArgs::everyRow, std::nullopt});
            if (!self) {
                co_return;
            }
            for (const Event& event : stored) {
                // Drops repeated ids, which would otherwise count towards the limit and appear
                // twice in the filter.
                const bool known = std::any_of(_selectedEvents.begin(), _selectedEvents.end(),
                                               [&](const Event& e) { return e.id == event.id; });
                if (!known) {
                    _selectedEvents.push_back(event);
                }
            }
            // 90 events still go out as a filter. With 91 the list is cleared and _allEvents makes
            // scope() produce criteria without an event filter.
            if (_selectedEvents.size() > kMaxFilteredEvents) {
                // Too many for a filter: this run takes every event (the setting stays as it is).
                _selectedEvents.clear();
                _allEvents = true;
            }
        } catch (...) {
            if (!self) {
                co_return;
            }
            log::e("The chosen events could not be read", errorText(std::current_exception()));
            _showDownloadErrorDialog();
        }
    }
    // The scope is taken before the call, so the criteria name just the chosen events even though
    // _readServerEvents() adds to _selectedEvents while it reads its pages.
    co_await _readServerEvents(scope());
    if (!self) {
        co_return;
    }
    try {
        std::vector<Show> shows =
            co_await _shows->find(FindArgs{std::nullopt, FindArgs::everyRow, std::nullopt});
        if (!self) {
            co_return;
        }
        // These are the shows that the criteria name when the download goes by show.
        _selectedShows = std::move(shows);
    } catch (...) {
        if (!self) {
            co_return;
        }
        log::e("The chosen shows could not be read", errorText(std::current_exception()));
        _showDownloadErrorDialog();
    }
    setIsLoading(false);
}

QCoro::Task<> DownloadTicketsRun::_readServerEvents(DownloadScope scope) {
    QPointer<DownloadTicketsRun> self(this);
    // The repository outlives the run while a request of it is under way: the run may be gone when it
    // answers.
    const std::shared_ptr<EventRepositoryInterface> serverEvents = _serverEvents;
    try {
        const Json criteria = download_criteria::events(scope);
        const std::int64_t total = co_await serverEvents->totalItems(criteria);
        if (!self) {
            co_return;
        }
        // Rounds up so that a partly filled last page is read too: 250 events give (250 + 99) /
        // 100 = 3 pages, and 0 events give 0, which skips the loop.
        const std::int64_t pages = (total + kEventPageSize - 1) / kEventPageSize;
        std::vector<ZoneEvent> kept;
        for (std::int64_t page = 1; page <= pages; ++page) {
            FindArgs args{criteria, kEventPageSize, page};
            const std::vector<Event> events = co_await serverEvents->find(std::move(args));
            if (!self) {
                co_return;
            }
            for (const Event& event : events) {
                const bool known = std::any_of(_selectedEvents.begin(), _selectedEvents.end(),
                                               [&](const Event& e) { return e.id == event.id; });
                if (known) {
                    continue;
                }
                _selectedEvents.push_back(event);
                if (!event.zoneEvents || event.zoneEvents->empty()) {
                    continue;
                }
                log::i("Get zones events for event: " + event.name.value_or(""));
                for (const ZoneEventPtr& zoneEvent : *event.zoneEvents) {
                    if (!zoneEvent) {
                        continue;
                    }
                    log::i("  ZoneEvent: zone=" + zoneEvent->zone + ", isExternalCheck=" +
                           boolText(zoneEvent->isExternalCheck) + ", selectedZone=" + scope.zoneId);
                    // Both sides are full identifiers; a bare id on either side would never match.
                    if (zoneEvent->zone == scope.zoneId) {
                        ZoneEvent copy = *zoneEvent;
                        // The nested record may come without a link back to its event, so one is
                        // made from the event that contains it. The owner's own list of zone
                        // events is removed first, otherwise the record would carry that list
                        // again beneath itself.
                        if (!copy.event) {
                            Event owner = event;
                            owner.zoneEvents.reset();
                            copy.event = std::make_shared<Event>(std::move(owner));
                        }
                        kept.push_back(std::move(copy));
                    }
                }
            }
        }
        // The tables are emptied only after the last page has arrived, so a request that fails on
        // the way leaves the stored events and zone events as they were.
        co_await _events->deleteAll();
        co_await _events->insertOrUpdateAll(_selectedEvents);
        co_await _zoneEvents->deleteAll();
        co_await _zoneEvents->insertOrUpdateAll(std::move(kept));
    } catch (...) {
        if (!self) {
            co_return;
        }
        log::e("The events of the zone could not be read", errorText(std::current_exception()));
        _showDownloadErrorDialog();
    }
}

QCoro::Task<> DownloadTicketsRun::_downloadDatas(bool retry) {
    QPointer<DownloadTicketsRun> self(this);
    if (!retry) {
        // Cleared before the wipe and set again only after it has gone through. retry() passes
        // this flag on, so a wipe that failed halfway is repeated in full and no download starts
        // on top of half-emptied tables.
        _wiped = false;
        try {
            co_await _wipePreviousDownload();
        } catch (...) {
            if (!self) {
                co_return;
            }
            log::e("The previous download could not be wiped", errorText(std::current_exception()));
            _showDownloadErrorDialog();
            co_return;
        }
        if (!self) {
            co_return;
        }
        _wiped = true;
        // Forgotten only after a fresh wipe, since the records behind these flags are gone. A
        // retry skips this block and keeps the parts that were completed.
        _done.fill(false);
        _latestStampsSynced = false;
    }
    // Kept for the survey download, which starts later, when the prices are in.
    _retry = retry;
    _startDownloads(retry);
}

QCoro::Task<> DownloadTicketsRun::_wipePreviousDownload() {
    QPointer<DownloadTicketsRun> self(this);
    const std::optional<Gate> gate = co_await _gate->findOne("");
    if (!self) {
        co_return;
    }
    if (gate) {
        co_await _gate->remove(*gate);
        if (!self) {
            co_return;
        }
    }
    // Withdrawn before the first deletion, so a wipe that is interrupted does not leave the
    // setting claiming a complete download.
    _settings->setIsTicketsDownloaded(false);
    // The stamps' deletion keeps every stamp that waits for upload; partners are written over, not deleted.
    co_await _tickets->deleteAll();
    co_await _barcodeAudits->deleteAll();
    co_await _zonePrices->deleteAll();
    co_await _prices->deleteAll();
    co_await _surveys->deleteAll();
    // By show, this table holds the selection itself, which _getSelectedEvents() reads. Deleting
    // it would lose the user's choice for a later run.
    if (!_byShow) {
        co_await _shows->deleteAll();
    }
    co_await _zoneEvents->deleteAll();
    co_await _zoneRules->deleteAll();
    co_await _gatePrices->deleteAll();
    if (!self) {
        co_return;
    }
    for (const auto& cursor : _cursors) {
        // An empty position replaces the stored one. A cursor left from the previous download
        // would let the next one go on from there and pass over records that have just been
        // deleted.
        co_await cursor->insert(Synchronization(std::nullopt, std::nullopt));
        if (!self) {
            co_return;
        }
    }
}

template <class Downloader, class... Flags>
void DownloadTicketsRun::_startPart(Part part, const std::shared_ptr<Downloader>& downloader, Json criteria,
                                    bool retry, Flags... flags) {
    QPointer<DownloadTicketsRun> self(this);
    // A retry uses the same downloader, and its stream throws std::logic_error when given a second
    // listener. The flag therefore lasts as long as the run and is not reset with _done.
    if (!_listening[index(part)]) {
        _listening[index(part)] = true;
        downloader->stream().listen(
            [self, part](const DownloadProgress& progress) {
                // The launched coroutine keeps the downloader, and with it the stream and this
                // callback, alive by itself, so a report can arrive after the run is gone.
                if (self) {
                    self->_onProgress(part, progress);
                }
            },
            [self, part](const DownloadFailure& failure) {
                if (self) {
                    self->_onError(part, failure.message(),
                                   failure.is<IdCursorNotMovingError>() ? Failure::repeatedBatch
                                                                        : Failure::other);
                }
            });
    }
    // A start that fails before its stream reports anything takes the same way as a reported
    // failure, so both cancel the other downloads.
    auto onFailure = [self, part](std::string message) {
        if (self) {
            self->_onError(part, message);
        }
    };
    // The task is dropped, but the coroutine goes on. It also runs at once up to its first real
    // wait, so _onProgress() or _onError() may be called before this function returns.
    auto launch =
        launchRunDownload(downloader, std::move(onFailure), std::move(criteria), retry, _useCache, flags...);
    (void)launch;
}

void DownloadTicketsRun::_startDownloads(bool retry) {
    QPointer<DownloadTicketsRun> self(this);
    // One scope for the whole round, so that the parts started together all ask for the same
    // selection.
    const DownloadScope run = scope();
    if (!_done[index(Part::zoneEvents)]) {
        // Still empty after the server's list was read: there is no event whose zone events could
        // be asked for, so the part counts as done without a request.
        if (_selectedEvents.empty()) {
            _done[index(Part::zoneEvents)] = true;
        } else {
            _startPart(Part::zoneEvents, _zoneEventDownloader, download_criteria::zoneEvents(run), retry);
        }
    }
    // A start may report at once; stop as soon as the run is gone or one of these starts has failed.
    const std::uint64_t failuresAtStart = _failures;
    // The count is compared with its earlier value and not with zero, because failures before a
    // retry have already raised it.
    auto stillGoing = [&] { return self && _failures == failuresAtStart; };
    if (stillGoing() && !_done[index(Part::shows)]) {
        _startPart(Part::shows, _showDownloader, download_criteria::shows(run), retry);
    }
    if (stillGoing() && !_done[index(Part::zoneRules)]) {
        _startPart(Part::zoneRules, _zoneRuleDownloader, download_criteria::zoneRules(run), retry);
    }
    if (stillGoing() && !_done[index(Part::tickets)]) {
        _startPart(Part::tickets, _ticketDownloader, download_criteria::tickets(run), retry, true);
    }
    if (stillGoing() && !_done[index(Part::stamps)]) {
        _startPart(Part::stamps, _barcodeAuditDownloader, download_criteria::barcodeAudits(run), retry);
    }
    if (stillGoing() && !_done[index(Part::zonePrices)]) {
        _startPart(Part::zonePrices, _zonePriceDownloader, download_criteria::zonePrices(run), retry);
    }
    // The surveys have no start of their own here: they are prepared in _onPricesDone(). If that
    // step is the one left open, the prices have to run again to reach it.
    if (stillGoing() && (!_done[index(Part::prices)] || !_done[index(Part::surveys)])) {
        _startPart(Part::prices, _priceDownloader, download_criteria::prices(run), retry);
    }
    if (stillGoing() && !_done[index(Part::partners)]) {
        _startPart(Part::partners, _partnerDownloader, download_criteria::partners(), retry);
    }
    if (stillGoing() && !_done[index(Part::gatePrices)]) {
        _startPart(Part::gatePrices, _gatePriceDownloader, download_criteria::gatePrices(run), retry);
    }
    if (self) {
        emit changed();
        // Needed when nothing was started. If only the latest stamps failed, a retry finds all
        // parts done, no stream will report, and this call is what asks for the stamps again.
        auto check = _onCheckAllDoneAndGoToNext();
    }
}

void DownloadTicketsRun::_onProgress(Part part, const DownloadProgress& progress) {
    Counter& counter = _counters[index(part)];
    counter.total = progress.total;
    counter.current = progress.current;
    // Only the value 1 marks the end; any other report just moves the counters.
    if (progress.done != 1) {
        emit changed();
        return;
    }
    _done[index(part)] = true;
    emit changed();
    // The prices do not run the check themselves, since the surveys part is still open at this
    // point. _onPricesDone() closes it and then checks.
    if (part == Part::prices) {
        auto surveys = _onPricesDone();
    } else {
        auto check = _onCheckAllDoneAndGoToNext();
    }
}

void DownloadTicketsRun::_onError(Part part, const std::string& message, Failure failure) {
    // One failed part stops the whole round, because the dialog step also cancels the other
    // downloads; the parts already done keep their flags.
    log::e(errorLabelOfPart(part), message);
    _showDownloadErrorDialog(failure);
}

QCoro::Task<> DownloadTicketsRun::_onPricesDone() {
    QPointer<DownloadTicketsRun> self(this);
    try {
        const std::vector<Price> prices = co_await _prices->find();
        if (!self) {
            co_return;
        }
        log::i("allPrices count = " + std::to_string(prices.size()));
        std::vector<std::string> surveyIds;
        std::set<std::string> seen;
        for (const Price& price : prices) {
            // insert() reports whether the id was new, so each survey is asked for once and in the
            // order of the prices: 7, 7, 9 becomes 7, 9. Without this test a survey shared by many
            // prices would be repeated in the request.
            if (price.survey && !price.survey->id.empty() && seen.insert(price.survey->id).second) {
                surveyIds.push_back(price.survey->id);
            }
        }
        // Skipped without ids, as there is nothing to ask for. The download is started but not
        // awaited.
        if (!surveyIds.empty()) {
            _downloadSurveysLinkedToPrices(surveyIds);
        }
        // The surveys attached to the zone itself came along with the chosen zone, so they are
        // stored directly without a request.
        if (_selectedZone && _selectedZone->surveyZones && !_selectedZone->surveyZones->empty()) {
            std::vector<Survey> zoneSurveys;
            for (const SurveyZonePtr& surveyZone : *_selectedZone->surveyZones) {
                if (surveyZone && surveyZone->survey) {
                    zoneSurveys.push_back(*surveyZone->survey);
                }
            }
            co_await _surveys->insertOrUpdateAll(std::move(zoneSurveys));
        }
    } catch (...) {
        // The surveys are not this screen's to fail: the scan reads what is there.
        log::e("The surveys of the prices could not be prepared", errorText(std::current_exception()));
    }
    if (!self) {
        co_return;
    }
    // Set after an error as well, and while the survey download may still be running: the flag
    // means that the surveys were dealt with, not that they have arrived. Otherwise a survey
    // failure would keep the run from ending.
    _done[index(Part::surveys)] = true;
    co_await _onCheckAllDoneAndGoToNext();
}

void DownloadTicketsRun::_downloadSurveysLinkedToPrices(const std::vector<std::string>& surveyIds) {
    if (!_listening[index(Part::surveys)]) {
        _listening[index(Part::surveys)] = true;
        // These callbacks only log and capture nothing of the run, so they need no check that it
        // still exists. Failures here do not reach _onError() and raise no dialog.
        _surveyDownloader->stream().listen(
            [](const DownloadProgress& progress) {
                if (progress.done == 1) {
                    log::i("Download Surveys done");
                }
            },
            [](const DownloadFailure& failure) { log::e("Download Surveys error", failure.message()); });
    }
    auto launch = launchRunDownload(
        _surveyDownloader, [](std::string message) { log::e("Download Surveys error", message); },
        download_criteria::surveys(surveyIds), _retry, _useCache);
    (void)launch;
}

void DownloadTicketsRun::_syncLatestStamps() {
    // The check can run again while this download is under way; without the guard each pass would
    // start it once more.
    if (_syncingLatestStamps) {
        return;
    }
    _syncingLatestStamps = true;
    QPointer<DownloadTicketsRun> self(this);
    // Whether the download reports it or fails to start.
    auto onFailure = [self](const std::string& message) {
        if (self) {
            // Released so that the check after a retry can start the download again; left set, the
            // guard above would block it and the run would never end.
            self->_syncingLatestStamps = false;
            self->_onError(Part::stamps, message);
        }
    };
    if (!_listeningLatestStamps) {
        _listeningLatestStamps = true;
        _latestStampsDownloader->stream().listen(
            [self](const DownloadProgress& progress) {
                if (self && progress.done == 1) {
                    self->_syncingLatestStamps = false;
                    // Must be set before the check is called. The check would otherwise find the
                    // stamps still missing and start the same download again.
                    self->_latestStampsSynced = true;
                    auto check = self->_onCheckAllDoneAndGoToNext();
                }
            },
            [onFailure](const DownloadFailure& failure) { onFailure(failure.message()); });
    }
    log::i("Download latest stamps - from the stamps' window to the server's time");
    // Without the cache, as the scan screen's synchronisation asks: up to the server's time itself. It goes
    // on from the cursor the stamps' download stored, so the scan screen's synchronisation goes on from here.
    auto launch = launchRunDownload(_latestStampsDownloader, onFailure,
                                    download_criteria::barcodeAudits(scope()), false, false);
    (void)launch;
}

QCoro::Task<> DownloadTicketsRun::_onCheckAllDoneAndGoToNext() {
    const bool allDone = std::all_of(_done.begin(), _done.end(), [](bool done) { return done; });
    // Several paths end here, and _ending lets only the first complete one through to the closing
    // steps.
    if (!allDone || _ending) {
        co_return;
    }
    // Comes after all the parts, because this download goes on from the cursor that the stamps
    // part has stored by then.
    if (!_latestStampsSynced) {
        // Its end runs this check again.
        _syncLatestStamps();
        co_return;
    }
    // Set before the wait below. A check arriving while the rules are being updated returns at
    // once, and finished() is not emitted twice.
    _ending = true;
    QPointer<DownloadTicketsRun> self(this);
    co_await _enrichZoneRulesWithEventIri();
    if (!self) {
        co_return;
    }
    _onDownloadingDone();
}

QCoro::Task<> DownloadTicketsRun::_enrichZoneRulesWithEventIri() {
    QPointer<DownloadTicketsRun> self(this);
    try {
        // Every stored rule: a rule left without its event is never matched at the scan.
        std::vector<ZoneRule> rules =
            co_await _zoneRules->find(FindArgs{std::nullopt, FindArgs::everyRow, std::nullopt});
        if (!self) {
            co_return;
        }
        std::vector<ZoneRule> enriched;
        for (ZoneRule& rule : rules) {
            // Skips rules without a zone event to look up and rules that already have their event,
            // so running this again leaves those untouched.
            if (rule.zoneEvent.empty() || !rule.eventIri.empty()) {
                continue;
            }
            const std::optional<ZoneEvent> zoneEvent = co_await _zoneEvents->findOne(rule.zoneEvent);
            if (!self) {
                co_return;
            }
            // A rule whose zone event is not stored, or has no event id, stays as it is.
            if (zoneEvent && zoneEvent->event && !zoneEvent->event->id.empty()) {
                rule.eventIri = zoneEvent->event->id;
                enriched.push_back(std::move(rule));
            }
        }
        // Only the rules changed above are written back. An error on the way is logged and does
        // not stop the run from ending.
        if (!enriched.empty()) {
            co_await _zoneRules->insertOrUpdateAll(std::move(enriched));
        }
    } catch (...) {
        log::w("The zone rules could not be given their event", errorText(std::current_exception()));
    }
}

void DownloadTicketsRun::_onDownloadingDone() {
    // Set before anything is announced: a receiver of finished() may delete the run, and its
    // destructor must then find it ended and cancel nothing. The signal comes last for the same
    // reason.
    _ended = true;
    _settings->setIsTicketsDownloaded(true);
    _backupTrigger->triggerBackup();
    emit finished();
}

void DownloadTicketsRun::_showDownloadErrorDialog(Failure failure) {
    // Raised for each failure, even when no new dialog appears, because _startDownloads() watches
    // this count to stop starting further parts.
    ++_failures;
    _cancelDownload();
    // When several parts fail one after another, only the first emits failed() and sets _failure.
    // The dialog stays single until retry() or cancel() clears the flag.
    if (_dialogShown) {
        return;
    }
    _dialogShown = true;
    _failure = failure;
    emit failed();
}

void DownloadTicketsRun::_cancelDownload() {
    // The survey downloader is not in this list, so a failed part leaves the surveys going; the
    // destructor cancels them when the run is left early.
    _showDownloader->cancelDownload();
    _zoneEventDownloader->cancelDownload();
    _zoneRuleDownloader->cancelDownload();
    _ticketDownloader->cancelDownload();
    _barcodeAuditDownloader->cancelDownload();
    _zonePriceDownloader->cancelDownload();
    _priceDownloader->cancelDownload();
    _partnerDownloader->cancelDownload();
    _gatePriceDownloader->cancelDownload();
    _latestStampsDownloader->cancelDownload();
    // A cancelled download reports nothing more: a retry starts it again.
    _syncingLatestStamps = false;
}

void DownloadTicketsRun::retry() {
    // Cleared before the new attempt, which may fail at once and must be able to show its dialog.
    _dialogShown = false;
    // After a complete wipe this passes true, and just the open parts start again; after a failed
    // one it passes false and begins with the wipe. The zone and the selection are not read again
    // either way.
    auto run = _downloadDatas(_wiped);
}

void DownloadTicketsRun::cancel() {
    // _done and _wiped are kept, so a later retry() can go on from the parts that were completed.
    _dialogShown = false;
    _cancelDownload();
}

} // namespace quorvel
