/*
 * Holds the state of an event choice in one widget: load flags, period, counts, chosen zone and
 * lists. Outside code reads this state through const accessors, while the handlers that deal with
 * a selection, a filter, a sort or a reload are private. Starting, loading and confirming the
 * download are coroutines, so each can suspend and let other handlers run on the same members
 * before it resumes. The counts of built and wanted tiles tell a caller whether the shown list is
 * complete.
 */
#pragma once

#include "core/application/service/event_choice_lists.h"
#include "core/domain/model/catalogue.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class Clock;
class CustomToggleSwitch;
class EventChoiceCard;
class EventChoiceDownloadBand;
class EventChoiceGates;
class EventRepositoryInterface;
class EventSelectAllWidget;
class GateDownloader;
class GateRepositoryInterface;
class SettingsManager;
class ShowRepositoryInterface;
class SynchronizationGateInterface;
class ZoneEventRepositoryInterface;
class ZoneRepositoryInterface;

// The event choice: the server's events (or shows) of the stored zone over a period, searched, sorted and
// chosen, then stored for the download. The zone's gates are downloaded meanwhile. A load started while one
// runs replaces it: the older load's pages are dropped.
// objectNames: eventRefresh, eventFiltersClose, eventShowModeSwitch, eventCounter, eventLoading,
// eventTiles, eventNoResult; tiles are EventChoiceWidget / ShowChoiceWidget.
class EventListWidget : public QWidget {
    Q_OBJECT
public:
    // Server and local repositories share the same interface types, so the compiler cannot catch a
    // swap: with positional initialisation, giving localEvents in the place of serverEvents still
    // builds. Keep the member order in step with the code that fills it. The shared pointers keep
    // each service alive as long as the widget's copy of this struct.
    struct Services {
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;
        std::shared_ptr<EventRepositoryInterface> serverEvents;
        std::shared_ptr<ShowRepositoryInterface> serverShows;
        // The zone's gates, downloaded meanwhile for the gate choice.
        std::shared_ptr<GateDownloader> gateDownloader;
        std::shared_ptr<SynchronizationGateInterface> gateCursor;
        std::shared_ptr<GateRepositoryInterface> localGates;
        // Where the choice is kept for the download.
        std::shared_ptr<EventRepositoryInterface> localEvents;
        std::shared_ptr<ShowRepositoryInterface> localShows;
        std::shared_ptr<ZoneEventRepositoryInterface> localZoneEvents;
    };

    explicit EventListWidget(Services services, QWidget* parent = nullptr);
    ~EventListWidget() override;

    bool isLoading() const { return _loading; }
    bool isStarted() const { return _started; }
    // Returns the widget's own member, not a copy. A caller that keeps the reference sees later
    // changes and must not use it once the widget is gone.
    const EventChoiceLists& lists() const { return _lists; }
    std::int64_t eventsCount() const { return _eventsCount; }
    std::int64_t showsCount() const { return _showsCount; }
    std::int64_t gatesCount() const;
    const QDateTime& startPeriodDate() const { return _startPeriodDate; }
    const QDateTime& endPeriodDate() const { return _endPeriodDate; }
    bool isToday() const { return _today; }
    bool filtersOpen() const { return _filtersOpen; }
    bool showModeAvailable() const { return _showModeAvailable; }
    // Empty when no zone is held, so test it before reading the value.
    const std::optional<Zone>& selectedZone() const { return _selectedZone; }
    // Every tile of the shown list is built (they come a few at a time).
    bool tilesComplete() const { return _tilesBuilt >= _tilesWanted; }

    static bool isSameDay(const QDateTime& a, const QDateTime& b);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // After any suspension the period, the lists or the zone may differ from what they were before
    // it, so values read earlier should not be taken as current on resuming.
    QCoro::Task<> _loadEvents();
    void _updateEventsList(const QString& text);
    void _onSelectEvent(const Event& event);
    void _onSelectShow(const Show& show);
    void _onSelectAllEvent(bool selectAll);
    void _onOpenGlobalFilters();
    void _onCloseGlobalFilters();
    void _onOpenSortChoice();
    void _onSortEventChoiceFilters(SortEventBy sort);
    void _onOpenDateFilters();
    void _onPeriodEventChoiceFilters(const QList<QDateTime>& dates);
    void _onSelectTodayFilter(bool today);
    void _onTapReloadButton();
    void _onShowModeChanged(bool showMode);
    void _onTapDownloadButton();
    QCoro::Task<> _onTapConfirmDownloadButton();

    QCoro::Task<> start();
    void _manageDatesFilter();
    void restartGatesIfNeeded();
    void setIsLoading(bool loading);
    void _showErrorDialog(const QString& title, const QString& text);
    QWidget* buildCounterRow();
    void rebuildFilters();
    void rebuildCounter();
    void rebuildList();
    void addTileBatch();
    void refreshSelection();
    void placeBand();

    Services _services;
    // The type is only forward declared here. A shared pointer accepts that, because it takes its
    // deleter when the object is handed over, where the type must be complete.
    std::shared_ptr<EventChoiceGates> _gates;

    bool _started = false;
    bool _loading = false;
    bool _confirming = false;
    std::uint64_t _loadGeneration = 0;
    std::optional<Zone> _selectedZone;
    // Has no default, unlike the flags around it, so the constructor has to set it before
    // showModeAvailable() can be read.
    bool _showModeAvailable;
    bool _today = true;
    bool _filtersOpen = false;
    QDateTime _startPeriodDate;
    QDateTime _endPeriodDate;
    std::int64_t _eventsCount = 0;
    std::int64_t _showsCount = 0;
    EventChoiceLists _lists;

    QWidget* _filtersHolder;
    QVBoxLayout* _filtersLayout;
    // Turns null by itself when the filter widget is destroyed, which the raw pointers around it
    // do not, so check it before use.
    QPointer<QWidget> _filters;
    CustomToggleSwitch* _showSwitch = nullptr;
    QLabel* _counter = nullptr;
    EventSelectAllWidget* _selectAll = nullptr;
    QStackedWidget* _body = nullptr;
    QWidget* _tilesHolder;
    QVBoxLayout* _tilesLayout;
    // Plain pointers: clearing the vector deletes no card, and deleting a card leaves its entry
    // dangling, so both have to be done together.
    std::vector<EventChoiceCard*> _tiles;
    std::uint64_t _tilesGeneration = 0;
    // tilesComplete() compares this with _tilesWanted: 10 built of 30 wanted is incomplete, 30 of
    // 30 is complete, and 0 of 0 counts as complete too, so an empty list never looks pending.
    std::size_t _tilesBuilt = 0;
    std::size_t _tilesWanted = 0;
    QLabel* _noResult;
    EventChoiceDownloadBand* _band;
};

} // namespace quorvel
