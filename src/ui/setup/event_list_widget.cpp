/*
 * Lets the user choose events or shows of the stored zone and stores the choice for the download.
 * A load fills _lists page by page from the server; the widgets are then drawn from _lists, which
 * also holds the selection, search text and order. rebuildList makes the tiles anew, while
 * refreshSelection only updates marks, counter and band. Loads and writes run as coroutines that
 * nobody waits for, so after a wait they check that the widget still exists, and loads also that
 * no newer load has begun.
 */
#include "ui/setup/event_list_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"
#include "ui/common/bottom_sheet.h"
#include "ui/common/choice_error_dialog.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/custom_toggle_switch.h"
#include "ui/common/own_container_closer.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/search_list_header.h"
#include "ui/common/svg_icon.h"
#include "ui/common/tab_stops.h"
#include "ui/l10n/localization.h"
#include "ui/setup/choice_list_parts.h"
#include "ui/setup/event_choice_confirmation.h"
#include "ui/setup/event_choice_criteria.h"
#include "ui/setup/event_choice_download_band.h"
#include "ui/setup/event_choice_gates.h"
#include "ui/setup/event_choice_widget.h"
#include "ui/setup/event_global_filter_widget.h"
#include "ui/setup/event_period_filter_choice_widget.h"
#include "ui/setup/event_period_filter_widget.h"
#include "ui/setup/event_select_all_widget.h"
#include "ui/setup/event_sort_filter_choice_widget.h"
#include "ui/setup/event_sort_filter_widget.h"
#include "ui/setup/server_list_pages.h"
#include "ui/setup/show_choice_widget.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace quorvel {

namespace {

// Used for the events and for the shows alike.
constexpr std::int64_t kEventPageSize = 100;
constexpr std::size_t kTilesPerBatch = 16;
constexpr int kEventHeaderHeight = 60;

// The values are indexes into the stack that listBody returns, so they must follow the order of
// its pages.
enum EventListPage { eventLoadingPage = 0, eventTilesPage = 1, eventNoResultPage = 2 };

} // namespace

// The order of the steps matters. Show mode and period are set before the filter cards and the
// counter row, which read them when built. The counter row must exist before rebuildList, because
// that ends in refreshSelection, which writes to the counter and the select-all control.
EventListWidget::EventListWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)),
      _gates(std::make_shared<EventChoiceGates>(_services.gateDownloader, _services.gateCursor,
                                                _services.localGates)),
      _showModeAvailable(false), _filtersHolder(new QWidget(this)),
      _filtersLayout(new QVBoxLayout(_filtersHolder)), _tilesHolder(new QWidget),
      _tilesLayout(new QVBoxLayout(_tilesHolder)), _noResult(new PlainLabel(this)),
      _band(new EventChoiceDownloadBand([this] { _onTapDownloadButton(); }, this)) {
    setObjectName(QStringLiteral("eventList"));
    // The whole place the frame gives, not the middle of it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::ClickFocus);
    _services.settings->setUseCacheForInitialDownload();
    _showModeAvailable = _services.settings->getDownloadByShowEnable();
    // Where download by show is enabled, the screen opens in show mode; the switch in the counter
    // row can turn it off.
    _lists.setShowMode(_showModeAvailable);
    _manageDatesFilter();
    const S s = S::of(this);

    CommonSearchFilterOptions options;
    options.initialText = _lists.searchText();
    options.label = s.pageEventTitle();
    options.onSearch = [this](const QString& text) { _updateEventsList(text); };
    _filtersLayout->setContentsMargins(0, 0, 0, 0);
    _filtersLayout->setSpacing(8);

    _tilesHolder->setObjectName(QStringLiteral("eventTiles"));
    // The bottom margin is as high as the band, so the last tile can be scrolled clear of it.
    _tilesLayout->setContentsMargins(0, 0, 6, EventChoiceDownloadBand::kHeight);
    _tilesLayout->setSpacing(10);
    // This stretch stays the last item for good: rebuildList stops before it and addTileBatch
    // inserts above it.
    _tilesLayout->addStretch(1);
    _noResult->setObjectName(QStringLiteral("eventNoResult"));
    _noResult->setText(s.noResult() + QStringLiteral("\n\n") + s.checkFilters());
    _body = choice_list_parts::listBody(this, _tilesHolder, _noResult, QStringLiteral("event"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);
    auto* header = new SearchListHeader(choice_list_parts::searchRow(this, std::move(options),
                                                                     QStringLiteral("eventRefresh"),
                                                                     [this] { _onTapReloadButton(); }),
                                        kEventHeaderHeight, HeaderScroll::floatsBack, this);
    header->setObjectName(QStringLiteral("eventSearchHeader"));
    header->follow(_body->findChild<QScrollArea*>(QStringLiteral("eventScroll")));
    column->addWidget(header);
    column->addWidget(_filtersHolder);
    // The filter cards before the counter row, in the Tab chain as on the screen.
    rebuildFilters();
    column->addWidget(buildCounterRow());
    column->addWidget(_body, 1);

    rebuildList();
    _band->raise();
    // After the first frame.
    QTimer::singleShot(0, this, [this] { auto starting = start(); });
}

EventListWidget::~EventListWidget() = default;

std::int64_t EventListWidget::gatesCount() const {
    return _gates->gatesCount();
}

// Reads the stored zone, then sets off the gates and the events. A failed read leaves the zone
// empty and so takes the same way out as a zone that was never stored. The widget may be destroyed
// during the read, hence the check before any member is touched.
QCoro::Task<> EventListWidget::start() {
    QPointer<EventListWidget> self(this);
    auto storedZones = _services.chosenZone;
    std::optional<Zone> zone;
    try {
        auto reading = storedZones->findOne(std::string());
        zone = co_await reading;
    } catch (...) {
        log::e("Event choice - the stored zone could not be read", errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    _started = true;
    if (!zone) {
        // Nothing to list without a zone: back to the zone choice.
        log::e("Event choice - no zone is stored");
        if (Navigator* navigator = Navigator::of(this))
            navigator->replaceWith(QString(RouteName::accessConfigChoice));
        co_return;
    }
    _selectedZone = zone;
    _lists.setZoneId(zone->id);
    // Not awaited: dropping the task does not stop it, so the gates come in while the events load.
    auto gates = _gates->downloadGates(zone->id);
    auto loading = _loadEvents();
    co_await loading;
}

// Loads the lists for the present zone, period and mode. Each call takes a new generation, which
// makes any load still running stale. If load 5 begins while load 4 waits for a page, load 4 finds
// the numbers different when it resumes and returns without ending the loading state, which by
// then belongs to load 5.
QCoro::Task<> EventListWidget::_loadEvents() {
    if (!_selectedZone)
        co_return;
    QPointer<EventListWidget> self(this);
    const std::uint64_t generation = ++_loadGeneration;
    setIsLoading(true);
    _lists.clear();
    // setIsLoading refreshed the counter and band before the lists were emptied, so they are
    // brought up to date once more.
    refreshSelection();
    // The widget is tested before its generation is read, so the check can also be made after the
    // widget is gone.
    auto current = [self, generation] { return self && self->_loadGeneration == generation; };
    // Zone, days, mode and repositories are taken into locals, so that both queries use the same
    // values and nothing is read from the widget across a wait.
    const std::string zoneId = _selectedZone->id;
    const QDate first = _startPeriodDate.date();
    const QDate last = _endPeriodDate.date();
    const bool showMode = _lists.showMode();
    auto serverEvents = _services.serverEvents;
    auto serverShows = _services.serverShows;

    std::exception_ptr failure;
    try {
        const Json eventCriteria = event_choice_criteria::events(zoneId, first, last);
        ServerListPagesListener<Event> events{
            current, [self](std::int64_t count) { self->_eventsCount = count; },
            [self](std::vector<Event> page) { self->_lists.addEventsPage(std::move(page)); }};
        auto readingEvents = readServerPages<Event>(serverEvents, eventCriteria, eventCriteria,
                                                    kEventPageSize, std::move(events));
        if (!co_await readingEvents)
            co_return;
        // The shows are read only after the events, and only in show mode.
        if (showMode) {
            const Json showCriteria = event_choice_criteria::shows(zoneId, first, last);
            ServerListPagesListener<Show> shows{
                current, [self](std::int64_t count) { self->_showsCount = count; },
                [self](std::vector<Show> page) { self->_lists.addShowsPage(std::move(page)); }};
            auto readingShows = readServerPages<Show>(serverShows, showCriteria, showCriteria, kEventPageSize,
                                                      std::move(shows));
            if (!co_await readingShows)
                co_return;
        }
    } catch (...) {
        // The failure is kept rather than shown here, so that a stale load ends without a dialog.
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    if (failure)
        showChoiceLoadError(this, failure, true);
    // Runs after a failure too, so the pages received before it are still listed. The list must be
    // filtered before the loading state ends, because ending it builds the tiles from the filtered
    // result.
    _lists.updateEventsList(_lists.searchText());
    setIsLoading(false);
}

// The search works on what is already loaded; no request is sent.
void EventListWidget::_updateEventsList(const QString& text) {
    _lists.updateEventsList(text);
    rebuildList();
}

// A tap changes marks only, so the tiles are kept and updated in place instead of being built
// again.
void EventListWidget::_onSelectEvent(const Event& event) {
    _lists.onSelectEvent(event);
    refreshSelection();
}

void EventListWidget::_onSelectShow(const Show& show) {
    _lists.onSelectShow(show);
    refreshSelection();
}

void EventListWidget::_onSelectAllEvent(bool selectAll) {
    _lists.onSelectAllEvent(selectAll);
    refreshSelection();
}

void EventListWidget::_onOpenGlobalFilters() {
    _filtersOpen = true;
    rebuildFilters();
}

void EventListWidget::_onCloseGlobalFilters() {
    _filtersOpen = false;
    rebuildFilters();
}

void EventListWidget::_onOpenSortChoice() {
    QPointer<EventListWidget> self(this);
    // The callback needs the closer before the choice exists, so it is made first with this widget
    // as parent and then moved into the choice. Both pointers are guarded because either object
    // may be gone when the callback runs.
    QPointer<OwnContainerCloser> closer = new OwnContainerCloser(this);
    auto* choice = new EventSortFilterChoiceWidget(_lists.sort(), [self, closer](SortEventBy sort) {
        if (self)
            self->_onSortEventChoiceFilters(sort);
        if (closer)
            closer->close();
    });
    closer->moveInto(choice);
    BottomSheet::open(choice, this);
}

// The order appears on the filter card and in the tiles, so both are rebuilt; the loaded data
// stays.
void EventListWidget::_onSortEventChoiceFilters(SortEventBy sort) {
    _lists.setSort(sort);
    rebuildFilters();
    rebuildList();
}

void EventListWidget::_onOpenDateFilters() {
    QPointer<EventListWidget> self(this);
    QPointer<OwnContainerCloser> closer = new OwnContainerCloser(this);
    auto* choice = new EventPeriodFilterChoiceWidget(*_services.clock, {_startPeriodDate, _endPeriodDate},
                                                     [self, closer](const QList<QDateTime>& dates) {
                                                         if (self)
                                                             self->_onPeriodEventChoiceFilters(dates);
                                                         if (closer)
                                                             closer->close();
                                                     });
    closer->moveInto(choice);
    BottomSheet::open(choice, this);
}

// Takes exactly two dates, first and last, and ignores a list of any other size.
void EventListWidget::_onPeriodEventChoiceFilters(const QList<QDateTime>& dates) {
    if (dates.size() != 2)
        return;
    // Compared before the fields are overwritten. The queries use days only, so moving from 09:00
    // to 18:00 on the same day rebuilds the cards but loads nothing.
    const bool changed = !(isSameDay(dates[0], _startPeriodDate) && isSameDay(dates[1], _endPeriodDate));
    _startPeriodDate = dates[0];
    _endPeriodDate = dates[1];
    _today = false;
    rebuildFilters();
    if (changed) {
        auto loading = _loadEvents();
        restartGatesIfNeeded();
    }
}

// Compares local days: with local time two hours ahead of UTC, 21:00 and 23:00 UTC of one date
// fall on different days.
bool EventListWidget::isSameDay(const QDateTime& a, const QDateTime& b) {
    return a.toLocalTime().date() == b.toLocalTime().date();
}

void EventListWidget::_onSelectTodayFilter(bool today) {
    // A repeated value would otherwise discard the loaded list and fetch it again.
    if (today == _today)
        return;
    _today = today;
    _manageDatesFilter();
    rebuildFilters();
    auto loading = _loadEvents();
    restartGatesIfNeeded();
}

void EventListWidget::_onTapReloadButton() {
    auto loading = _loadEvents();
    restartGatesIfNeeded();
}

// Shows are fetched only in show mode, so a change of mode needs a new load, not just other tiles.
// The switch is tested because it exists only where download by show is enabled.
void EventListWidget::_onShowModeChanged(bool showMode) {
    _lists.setShowMode(showMode);
    if (_showSwitch)
        _showSwitch->setValue(showMode);
    auto loading = _loadEvents();
}

// With nothing chosen, a dialog is shown and nothing is stored. Otherwise the storing runs on its
// own, and its failures are handled inside it.
void EventListWidget::_onTapDownloadButton() {
    if (_lists.selectedCount() == 0) {
        const S s = S::of(this);
        _showErrorDialog(s.pageEventNoEvent(), s.pageEventNoEventDetails());
        return;
    }
    auto confirming = _onTapConfirmDownloadButton();
}

// Stores the choice, then goes on to the ticket download. The flag is cleared only after a
// failure, so that the user can try again; after a success it stays set while the route is
// replaced.
QCoro::Task<> EventListWidget::_onTapConfirmDownloadButton() {
    // A second tap while the choice is being stored would store it twice.
    if (_confirming)
        co_return;
    _confirming = true;
    QPointer<EventListWidget> self(this);
    // Copied so that the stored period and the one handed to the next route agree even if the
    // filter is changed during the writes.
    const QDateTime start = _startPeriodDate;
    const QDateTime end = _endPeriodDate;
    try {
        EventChoiceStores stores{.settings = _services.settings,
                                 .localEvents = _services.localEvents,
                                 .localShows = _services.localShows,
                                 .localZoneEvents = _services.localZoneEvents};
        // The lists are passed by reference, which holds because storeEventChoice copies what it
        // needs before its first wait.
        auto storing = storeEventChoice(std::move(stores), _lists, _eventsCount, start, end);
        co_await storing;
    } catch (...) {
        // Not stored whole: the download would run on a partial choice.
        log::e("Event choice - the choice could not be stored", errorText(std::current_exception()));
        if (self)
            _confirming = false;
        co_return;
    }
    if (!self)
        co_return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->replaceWith(QString(RouteName::downloadTickets),
                               QVariantMap{{QStringLiteral("start"), start}, {QStringLiteral("end"), end}});
}

void EventListWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The band lies outside the layout, so each change of size has to place it by hand.
    placeBand();
}

void EventListWidget::mousePressEvent(QMouseEvent* event) {
    // A tap outside the controls takes the focus from the search field.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// Sets both ends to the present moment. As the queries use only the days, this covers today from
// 00:00:00 to 23:59:59. The clock counts microseconds, so it is divided by 1000 for the date.
void EventListWidget::_manageDatesFilter() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_services.clock->nowMicros() / 1000, Qt::LocalTime);
    _startPeriodDate = now;
    _endPeriodDate = now;
}

void EventListWidget::restartGatesIfNeeded() {
    // A negative count means that no count has succeeded yet. Zero is a valid result, so a zone
    // without gates is not downloaded again.
    if (_selectedZone && _gates->gatesCount() < 0) {
        auto gates = _gates->downloadGates(_selectedZone->id);
    }
}

void EventListWidget::setIsLoading(bool loading) {
    _loading = loading;
    rebuildList();
}

void EventListWidget::_showErrorDialog(const QString& title, const QString& text) {
    showChoiceErrorDialog(this, title, text, true);
}

// Creates the counter and the select-all control that rebuildCounter writes to, so it must run
// before the first refresh.
QWidget* EventListWidget::buildCounterRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("eventCounterRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    if (_showModeAvailable) {
        _showSwitch = new CustomToggleSwitch(
            _lists.showMode(), [this](bool value) { _onShowModeChanged(value); }, row);
        _showSwitch->setObjectName(QStringLiteral("eventShowModeSwitch"));
        auto* label = new PlainLabel(QStringLiteral("Rep."), row);
        label->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(CustomTheme::textDark.name()));
        line->addWidget(_showSwitch, 0, Qt::AlignVCenter);
        line->addWidget(label, 0, Qt::AlignVCenter);
    }
    _counter = new PlainLabel(row);
    _counter->setObjectName(QStringLiteral("eventCounter"));
    // Rich text is needed for the coloured bar that rebuildCounter puts between the two numbers.
    _counter->setTextFormat(Qt::RichText);
    _counter->setStyleSheet(
        QStringLiteral("QLabel { background: white; border: 1px solid %1; border-radius: 12px;"
                       " padding: 4px 12px; font-size: 15px; color: %2; }")
            .arg(CustomTheme::border.name(), CustomTheme::textDark.name()));
    line->addWidget(_counter, 0, Qt::AlignVCenter);
    line->addStretch(1);
    _selectAll = new EventSelectAllWidget(
        _lists.selectAll(), [this](bool value) { _onSelectAllEvent(value); }, _loading, row);
    line->addWidget(_selectAll, 0, Qt::AlignVCenter);
    return row;
}

// Replaces the filter cards by the folded card or the open set, according to _filtersOpen. The new
// cards take their values at construction, so this must be called after each change of period,
// order or today.
void EventListWidget::rebuildFilters() {
    // Enter on a filter card replaces the cards: the focus goes on in the new ones, not to the side bar.
    const FocusAcrossRebuild focus(_filters);
    QPointer<QWidget> old = _filters;
    if (old) {
        _filtersLayout->removeWidget(old);
        old->hide();
        // Deleted later because the call often comes from a handler of one of these cards, and
        // because the old widget is still needed below for its place in the Tab chain.
        old->deleteLater();
    }
    auto* filters = new QWidget(_filtersHolder);
    filters->setObjectName(QStringLiteral("eventFilters"));
    auto* column = new QVBoxLayout(filters);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!_filtersOpen) {
        column->addWidget(new EventGlobalFilterWidget(
            _startPeriodDate, _endPeriodDate, _lists.sort(), [this] { _onOpenGlobalFilters(); }, filters));
    } else {
        column->addWidget(new EventPeriodFilterWidget(
            _startPeriodDate, _endPeriodDate, _today, [this] { _onOpenDateFilters(); },
            [this](bool today) { _onSelectTodayFilter(today); }, filters));
        column->addWidget(new EventSortFilterWidget(
            _lists.sort(), [this] { _onOpenSortChoice(); }, filters));
        auto* close = new QPushButton(S::of(this).closeFilters(), filters);
        close->setObjectName(QStringLiteral("eventFiltersClose"));
        close->setFlat(true);
        close->setCursor(Qt::PointingHandCursor);
        // Room around the words for the focus ring, which is drawn inside the link's edges.
        close->setStyleSheet(QStringLiteral("QPushButton { border: none; text-decoration: underline;"
                                            " font-size: 15px; color: %1; padding: 7px 10px; }")
                                 .arg(CustomTheme::textDark.name()));
        connect(close, &QPushButton::clicked, this, [this] { _onCloseGlobalFilters(); });
        column->addWidget(close, 0, Qt::AlignRight);
    }
    _filtersLayout->addWidget(filters);
    // Made after the tiles and the side bar: without its old place, Tab would reach it last.
    if (old)
        takeTabPlace(*old, *filters);
    _filters = filters;
    // The focus is handed over last, once the new cards are in the layout and the Tab chain.
    focus.giveTo(*filters);
}

// The first number is the server's count from the load, not the number of tiles, so a search does
// not change it. With 120 events and 3 chosen the text reads 120 Evts. | 3 Sélec.
void EventListWidget::rebuildCounter() {
    const std::int64_t count = _lists.showMode() ? _showsCount : _eventsCount;
    _counter->setText(QStringLiteral("%1 Evts. <span style=\"color:%2\">|</span> %3 Sélec.")
                          .arg(count)
                          .arg(CustomTheme::hintGrey.name())
                          .arg(_lists.selectedCount()));
    _selectAll->setValues(_lists.selectAll(), _loading);
}

// Throws away the tiles and starts building new ones from the shown list, or shows the loading
// page. Raising the generation cancels a batch still waiting in the event loop, and _tiles is
// emptied first because it holds plain pointers to the tiles removed below.
void EventListWidget::rebuildList() {
    ++_tilesGeneration;
    _tiles.clear();
    // Stops at one item, the stretch at the end.
    while (_tilesLayout->count() > 1) {
        QLayoutItem* item = _tilesLayout->takeAt(0);
        if (QWidget* tile = item->widget()) {
            // Hidden at once, since deletion waits for the event loop and the tile would stay
            // visible until then.
            tile->hide();
            tile->deleteLater();
        }
        delete item;
    }
    _tilesBuilt = 0;
    _tilesWanted = 0;
    if (_loading) {
        _body->setCurrentIndex(eventLoadingPage);
    } else {
        // The first batch is built before the page is shown, so the list does not open empty when
        // there are results.
        _tilesWanted = _lists.showMode() ? _lists.shownShows().size() : _lists.shownEvents().size();
        addTileBatch();
        _body->setCurrentIndex(_tilesWanted == 0 ? eventNoResultPage : eventTilesPage);
    }
    refreshSelection();
}

// Builds the next tiles and plans the following batch if some are missing: 40 tiles come as 16, 16
// and 8. The tiles are looked up by index in the shown list, so whoever changes that list must
// call rebuildList before returning to the event loop.
void EventListWidget::addTileBatch() {
    // A few tiles per turn of the event loop, so that a long list never holds the screen still.
    const std::size_t end = std::min(_tilesBuilt + kTilesPerBatch, _tilesWanted);
    for (; _tilesBuilt < end; ++_tilesBuilt) {
        EventChoiceCard* tile = nullptr;
        if (_lists.showMode()) {
            const Show& show = _lists.shownShows()[_tilesBuilt];
            tile = new ShowChoiceWidget(
                show, _lists.isSelected(show), _lists.isShowExternallyChecked(show),
                [this](const Show& tapped) { _onSelectShow(tapped); }, _tilesHolder);
        } else {
            const Event& event = _lists.shownEvents()[_tilesBuilt];
            tile = new EventChoiceWidget(
                event, _lists.isSelected(event), _lists.hasEventExternalCheck(event),
                [this](const Event& tapped) { _onSelectEvent(tapped); }, _tilesHolder);
        }
        // The index equals the number of tiles already there, which keeps the order and leaves the
        // stretch last.
        _tilesLayout->insertWidget(static_cast<int>(_tilesBuilt), tile);
        _tiles.push_back(tile);
    }
    if (_tilesBuilt < _tilesWanted) {
        // The batch carries the generation it was planned in. Without the comparison, a batch
        // planned before a rebuild would go on beside the new one and start a second chain of
        // timers.
        QTimer::singleShot(0, this, [this, generation = _tilesGeneration] {
            if (generation == _tilesGeneration)
                addTileBatch();
        });
    }
}

// Brings everything that depends on the selection in line with _lists, without building tiles.
// Tiles still to come need nothing here, because addTileBatch reads their state when it makes
// them.
void EventListWidget::refreshSelection() {
    for (EventChoiceCard* tile : _tiles) {
        if (auto* event = qobject_cast<EventChoiceWidget*>(tile))
            tile->setSelected(_lists.isSelected(event->eventRecord()));
        else if (auto* show = qobject_cast<ShowChoiceWidget*>(tile))
            tile->setSelected(_lists.isSelected(show->show()));
    }
    rebuildCounter();
    const bool anyChosen = !_lists.selectedShows().empty() || !_lists.selectedEvents().empty();
    // The band appears as soon as a show or an event is chosen; whether its button can be pressed
    // is decided separately, by loaded events or select-all.
    _band->setVisible(anyChosen);
    _band->setButtonEnabled(!_lists.events().empty() || _lists.selectAll());
    placeBand();
}

// Lays the band over the bottom 120 pixels, so at a height of 800 it starts at 680. It is raised
// each time to stay above the list it covers.
void EventListWidget::placeBand() {
    _band->setCentred(ResponsiveLayout::isMobile(this));
    _band->setGeometry(0, height() - EventChoiceDownloadBand::kHeight, width(),
                       EventChoiceDownloadBand::kHeight);
    _band->raise();
}

} // namespace quorvel
