/*
 * Loads the server's zones page by page, shows them filtered and sorted, and turns a tap into a
 * wipe, a store and a change of screen, or into a question about the setup already stored. A load
 * fills _allZones, the search derives _shownZones from it, and rebuildList draws the result
 * according to _loading. After a load the stored setup is checked too, because a new connection
 * may have left a complete one. The coroutines can outlast the widget, so they test a QPointer
 * before touching it after a wait.
 */
#include "ui/setup/access_config_list_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/choice_error_dialog.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/own_container_closer.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/search_list_header.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/setup/access_config_choice_setup.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/choice_list_parts.h"
#include "ui/setup/existing_configuration_dialog_widget.h"
#include "ui/setup/server_list_pages.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace quorvel {

namespace {

constexpr std::int64_t kZonePageSize = 30;
constexpr int kZoneHeaderHeight = 80;

std::string zoneNameForLog(const std::optional<std::string>& name) {
    return name.value_or("");
}

// Serves both the search and the sort, which makes both ignore case. A zone without a name has an
// empty key: it sorts first and is found only by an empty search.
QString zoneSortKey(const Zone& zone) {
    return QString::fromStdString(zone.name.value_or("")).toLower();
}

QWidget* zoneChoiceTitle(QWidget* parent, bool mobile) {
    const QString title = S::of(parent).pageAccessConfigTitle();
    if (!mobile)
        return new BreadcrumbWidget({title}, parent);
    auto* label = new PlainLabel(title, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: bold; color: %1;").arg(CustomTheme::textDark.name()));
    return label;
}

// The key-value store could not write the choice: the agent stays on the zone list, where the same tap
// tries again.
void showZoneNotSaved(QWidget* screen) {
    const S s = S::of(screen);
    showChoiceErrorDialog(screen, s.warningTitle(), s.accessConfigStoreFailed(), false);
}

// Stores the chosen zone; when it cannot be written, tells the agent on `screen` (if still shown) and gives
// false.
QCoro::Task<bool> storeZoneOrSayWhy(std::shared_ptr<AccessConfigChoiceSetup> setup, QPointer<QWidget> screen,
                                    Zone zone) {
    // Only a StoreWriteError becomes false. Another exception passes through to the coroutine that
    // began the choice, which logs it.
    try {
        auto storing = setup->storeZone(std::move(zone));
        co_await storing;
        co_return true;
    } catch (const StoreWriteError& error) {
        log::e("Storing the chosen zone failed", error.what());
    }
    if (screen)
        showZoneNotSaved(screen);
    co_return false;
}

// Moves each record into a shared pointer of its own and keeps the order. The vector is taken by
// value, so callers that move theirs in pay for no copy.
template <class T> std::vector<std::shared_ptr<T>> sharedRecords(std::vector<T> records) {
    std::vector<std::shared_ptr<T>> shared;
    for (T& record : records)
        shared.push_back(std::make_shared<T>(std::move(record)));
    return shared;
}

} // namespace

// _list is declared before _listLayout in the class and so is initialized first; the layout is
// built on it and needs it to exist.
AccessConfigListWidget::AccessConfigListWidget(Services services, QWidget* parent)
    : QWidget(parent), _serverZones(std::move(services.serverZones)),
      _setup(std::make_shared<AccessConfigChoiceSetup>(std::move(services.storedSetup))), _list(new QWidget),
      _listLayout(new QVBoxLayout(_list)), _noResult(new PlainLabel(this)) {
    setObjectName(QStringLiteral("accessConfigList"));
    // The whole place the frame gives, not the middle of it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::ClickFocus);
    const S s = S::of(this);

    auto* title = new ResponsiveLayout([](QWidget* p) { return zoneChoiceTitle(p, true); },
                                       [](QWidget* p) { return zoneChoiceTitle(p, false); },
                                       [](QWidget* p) { return zoneChoiceTitle(p, false); }, this);

    CommonSearchFilterOptions options;
    options.initialText = _searchText;
    options.label = s.searchAccessConfig();
    options.onSearch = [this](const QString& text) { _updateAccessConfigList(text); };
    _noResult->setObjectName(QStringLiteral("accessConfigNoResult"));
    _noResult->setText(s.noResult());
    _list->setObjectName(QStringLiteral("accessConfigTiles"));
    _listLayout->setContentsMargins(0, 0, 6, 0);
    _listLayout->setSpacing(10);
    // This stretch stays the last item for the widget's whole life. It holds a short list at the
    // top, and rebuildList counts on it when it removes and inserts tiles.
    _listLayout->addStretch(1);
    _body = choice_list_parts::listBody(this, _list, _noResult, QStringLiteral("accessConfig"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    column->addWidget(title);
    auto* header = new SearchListHeader(choice_list_parts::searchRow(this, std::move(options),
                                                                     QStringLiteral("accessConfigRefresh"),
                                                                     [this] { _onReloadPressed(); }),
                                        kZoneHeaderHeight, HeaderScroll::pinned, this);
    header->setObjectName(QStringLiteral("accessConfigSearchHeader"));
    column->addWidget(header);
    column->addWidget(_body, 1);
    // Has to come after _body is set, since rebuildList turns its page.
    rebuildList();

    // After the first frame.
    QTimer::singleShot(0, this, [this] { auto load = _loadAccessConfigs(); });
}

AccessConfigListWidget::~AccessConfigListWidget() = default;

// Runs one whole load: clear, read the pages, filter, show, then check the stored setup. A failed
// read is told to the agent, but the zones already received are still listed.
QCoro::Task<> AccessConfigListWidget::_loadAccessConfigs() {
    QPointer<AccessConfigListWidget> self(this);
    // Marks this load as the newest. If load 1 is waiting when a reload starts load 2, load 1
    // finds 2 in _loadGeneration and stops without ending the loading state, which by then belongs
    // to load 2.
    const std::uint64_t generation = ++_loadGeneration;
    setIsLoading(true);
    _allZones.clear();
    // The pointer is tested first, so the generation is never read from a destroyed widget.
    auto current = [self, generation] { return self && self->_loadGeneration == generation; };
    ServerListPagesListener<Zone> listener{current, [](std::int64_t) {},
                                           [self](std::vector<Zone> zones) {
                                               for (Zone& zone : zones)
                                                   self->_allZones.push_back(std::move(zone));
                                           }};
    std::exception_ptr failure;
    try {
        // The count has no criteria, so it counts the inactive zones too.
        auto reading = readServerPages<Zone>(_serverZones, std::nullopt, Json{{"active", true}},
                                             kZonePageSize, std::move(listener));
        if (!co_await reading)
            co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    if (failure)
        showChoiceLoadError(this, failure, false);
    log::i("Loading zones finished");
    // Filtering comes before the loading state ends: _shownZones is then up to date when
    // setIsLoading(false) draws the tiles. The other way round, tiles of the former list would be
    // built first.
    _updateAccessConfigList(_searchText);
    setIsLoading(false);
    // Needs the finished list, since the check looks the stored zone up in _allZones.
    auto checking = _checkAndShowExistingConfiguration(false);
    co_await checking;
}

void AccessConfigListWidget::_onReloadPressed() {
    // Dropping the task does not stop it: a QCoro coroutine runs on without its task object.
    // Pressing again during a load is allowed, as the newer generation makes the older load give
    // up.
    auto load = _loadAccessConfigs();
}

// Keeps the text without line breaks and in its own case, and compares in lower case: "NOR" finds
// "North". An empty text keeps all zones. A load calls this again with the kept text, so a search
// outlives a reload.
void AccessConfigListWidget::_updateAccessConfigList(const QString& text) {
    log::d("Filter by access config name : " + text.toStdString());
    _searchText = text;
    _searchText.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QString wanted = _searchText.toLower();
    _shownZones.clear();
    for (const Zone& zone : _allZones) {
        if (wanted.isEmpty() || zoneSortKey(zone).contains(wanted))
            _shownZones.push_back(zone);
    }
    // Names equal but for case keep the order in which the server gave them. The comparison goes
    // character by character, so "zone 10" comes before "zone 2".
    std::stable_sort(_shownZones.begin(), _shownZones.end(), [](const Zone& a, const Zone& b) {
        return QStringView(zoneSortKey(a)).compare(QStringView(zoneSortKey(b)), Qt::CaseSensitive) < 0;
    });
    rebuildList();
}

// The zone is taken by value: the caller passes a reference into a tile, and rebuildList may
// delete that tile while this coroutine waits.
QCoro::Task<> AccessConfigListWidget::_onSelectZone(Zone zone) {
    // One choice at a time: a second tap during the wipe would mix two setups.
    if (_selecting)
        co_return;
    _selecting = true;
    QPointer<AccessConfigListWidget> self(this);
    auto setup = _setup;
    log::d("Zone selection: " + zoneNameForLog(zone.name) + " (id: " + zone.id + ")");
    try {
        auto readStored = setup->storedZone();
        std::optional<Zone> stored = co_await readStored;
        log::d("Current zone: " + (stored ? zoneNameForLog(stored->name) : std::string("null")) +
               " (id: " + (stored ? stored->id : std::string("null")) + ")");
        // What gets stored is made of these five fields alone; any other field of the record keeps
        // its default.
        Zone chosen;
        chosen.id = zone.id;
        chosen.name = zone.name;
        chosen.active = zone.active;
        chosen.image = zone.image;
        chosen.surveyZones = zone.surveyZones;
        auto readEvents = setup->storedEvents();
        const std::vector<Event> events = co_await readEvents;
        // Tapping the stored zone while events are kept for it goes to the check, which may offer
        // to keep the setup. Another zone, no stored zone, or a stored zone without events goes
        // straight to the wipe.
        if (stored && stored->id == chosen.id && !events.empty()) {
            if (!self)
                co_return;
            auto checking = _checkAndShowExistingConfiguration(true);
            co_await checking;
        } else {
            auto choosing = _wipeAndChooseAgain(std::move(chosen), std::move(stored));
            co_await choosing;
        }
    } catch (...) {
        log::e("Zone selection failed", errorText(std::current_exception()));
    }
    // Reached after an exception too, so a failed choice does not block the next tap. The early
    // return above happens only when the widget is gone and the flag with it.
    if (self)
        _selecting = false;
}

// The wipe has to finish before the zone is stored: it removes the previous zone, which can be the
// very one chosen again, and would otherwise take away what was just written. A failed wipe ends
// the choice, so no new zone is stored over leftovers.
QCoro::Task<> AccessConfigListWidget::_wipeAndChooseAgain(Zone zone, std::optional<Zone> previous) {
    QPointer<AccessConfigListWidget> self(this);
    auto setup = _setup;
    auto wiping = _wipeOrSayWhy(std::move(previous));
    if (!co_await wiping)
        co_return;
    // The zone is stored even if the widget has gone meanwhile; only the error dialog and the
    // change of screen need it.
    auto storing = storeZoneOrSayWhy(setup, self.data(), std::move(zone));
    if (co_await storing && self)
        replaceScreen(QString(RouteName::eventChoice));
}

// Decides what becomes of a stored setup. After a load (fromSelection false) it acts only while
// the new-connection flag is set; after a tap it acts regardless of that flag.
QCoro::Task<> AccessConfigListWidget::_checkAndShowExistingConfiguration(bool fromSelection) {
    QPointer<AccessConfigListWidget> self(this);
    auto setup = _setup;
    try {
        auto readStored = setup->storedZone();
        const std::optional<Zone> stored = co_await readStored;
        if (!self || !stored)
            co_return;
        // A stored zone that the server did not list is left as it is, without a question.
        const bool listed = std::any_of(_allZones.begin(), _allZones.end(),
                                        [&](const Zone& zone) { return zone.id == stored->id; });
        if (!listed)
            co_return;
        // The reference stays valid across the waits below because the local setup pointer keeps
        // the settings' owner alive.
        SettingsManager& settings = setup->settings();
        if (!settings.getIsUserNewConnection() && !fromSelection)
            co_return;
        auto readEvents = setup->storedEvents();
        std::vector<Event> events = co_await readEvents;
        auto readShows = setup->storedShows();
        std::vector<Show> shows = co_await readShows;
        // Downloaded tickets, at least one event and both ends of the period are required. With
        // the end date missing, for example, a tap leads to the wipe below, while a finished load
        // leaves everything unchanged.
        const bool complete = settings.getIsTicketsDownloaded() && !events.empty() &&
                              settings.getSelectedPeriodStartDate() && settings.getSelectedPeriodEndDate();
        if (complete) {
            log::i("Existing configuration detected after tutorial, showing dialog...");
            if (self)
                _showExistingConfigurationDialog(*stored, fromSelection, std::move(events), std::move(shows));
            co_return;
        }
        if (fromSelection) {
            // The same zone is given twice: as the previous one to remove, then as the one to
            // store again, so the agent reaches the event choice with that zone and an empty
            // setup.
            auto choosing = _wipeAndChooseAgain(*stored, *stored);
            co_await choosing;
        }
    } catch (...) {
        log::w("Error checking existing configuration: " + errorText(std::current_exception()));
    }
}

void AccessConfigListWidget::_showExistingConfigurationDialog(const Zone& stored, bool fromSelection,
                                                              std::vector<Event> events,
                                                              std::vector<Show> shows) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    SettingsManager& settings = _setup->settings();
    QPointer<AccessConfigListWidget> self(this);
    // Made before the dialog because both callbacks capture it, then moved into the dialog it has
    // to close.
    QPointer<OwnContainerCloser> closer = new OwnContainerCloser(this);
    auto setup = _setup;
    auto onKeep = [self, closer, setup] {
        // Clearing the flag keeps the next load from asking the same question again. It goes
        // through the captured setup, so it works without the widget.
        setup->settings().setIsUserNewConnection(false);
        if (closer)
            closer->close();
        if (self)
            self->replaceScreen(QString(RouteName::downloadedTicketsResume));
    };
    // The zone is captured as a copy: the parameter refers to a local of the calling coroutine,
    // which may have ended by the time the agent answers.
    auto onDelete = [self, closer, stored, fromSelection] {
        if (closer)
            closer->close();
        if (self) {
            auto deleting = self->_deleteExistingConfiguration(stored, fromSelection);
        }
    };
    auto* dialog = new ExistingConfigurationDialogWidget(
        settings.getSelectedPeriodStartDate().value_or(DateTime()),
        settings.getSelectedPeriodEndDate().value_or(DateTime()), sharedRecords(std::move(events)),
        sharedRecords(std::move(shows)), settings.getDownloadByShowAsked(), settings.getAllEventsSelected(),
        onKeep, onDelete, fromSelection,
        GaugeWidget::Services{.chosenZone = _setup->stores().chosenZone,
                              .chosenGate = _setup->stores().chosenGate,
                              .localTickets = _setup->stores().localTickets,
                              .settings = _setup->stores().settings,
                              .timers = navigator->services().timers});
    closer->moveInto(dialog);
    navigator->openDialogFor(this, dialog, false);
}

QCoro::Task<> AccessConfigListWidget::_deleteExistingConfiguration(Zone stored, bool fromSelection) {
    QPointer<AccessConfigListWidget> self(this);
    auto setup = _setup;
    try {
        // The wipe gets a copy, as the zone is still needed below to be stored again.
        auto wiping = _wipeOrSayWhy(stored);
        if (!co_await wiping)
            co_return;
        // After a new connection the agent stays on the list, with no zone stored.
        if (!fromSelection || !self)
            co_return;
        auto storing = storeZoneOrSayWhy(setup, self.data(), std::move(stored));
        if (co_await storing && self)
            replaceScreen(QString(RouteName::eventChoice));
    } catch (...) {
        log::e("Deleting the existing configuration failed", errorText(std::current_exception()));
    }
}

// Turns the two expected failures into a message and false; other exceptions go on to the callers.
// The result does not depend on the widget, so callers test for it themselves before changing the
// screen.
QCoro::Task<bool> AccessConfigListWidget::_wipeOrSayWhy(std::optional<Zone> previous) {
    QPointer<AccessConfigListWidget> self(this);
    auto setup = _setup;
    try {
        auto wiping = setup->wipeConfiguration(std::move(previous));
        co_await wiping;
        co_return true;
    } catch (const ConfigurationWipeError& error) {
        // The agent stays on the zone list: going on would leave the previous tickets scannable.
        log::e("Wipe configuration failed", error.what());
        if (self) {
            const S s = S::of(this);
            showChoiceErrorDialog(this, s.warningTitle(), s.accessConfigWipeFailed(), false);
        }
    } catch (const StoreWriteError& error) {
        log::e("Wipe configuration failed", error.what());
        if (self)
            showZoneNotSaved(this);
    }
    co_return false;
}

void AccessConfigListWidget::setIsLoading(bool loading) {
    _loading = loading;
    rebuildList();
}

void AccessConfigListWidget::rebuildList() {
    // Empties the layout down to its closing stretch. Taking an item out does not delete it or its
    // widget, so both are released here; deleteLater lets a tile that is still handling an event
    // finish first.
    while (_listLayout->count() > 1) {
        QLayoutItem* item = _listLayout->takeAt(0);
        if (QWidget* tile = item->widget())
            tile->deleteLater();
        delete item;
    }
    // While loading, the old tiles are gone and no new ones are made, so no zone can be tapped
    // until the load ends.
    if (_loading) {
        _body->setCurrentIndex(0);
        return;
    }
    if (_allZones.empty()) {
        _body->setCurrentIndex(2);
        return;
    }
    int position = 0;
    for (const Zone& zone : _shownZones) {
        auto* tile = new AccessConfigChoiceWidget(
            zone, false, QString(), [this](const Zone& tapped) { auto choosing = _onSelectZone(tapped); },
            _list);
        tile->setProperty("zoneId", QString::fromStdString(zone.id));
        tile->setFocusWhenShown(true);
        tile->setMinimumHeight(56);
        // Inserting at 0, 1, 2 and so on keeps the sorted order and leaves the stretch behind the
        // last tile.
        _listLayout->insertWidget(position++, tile);
    }
    _body->setCurrentIndex(1);
}

// Without a navigator around the widget the route is left unchanged.
void AccessConfigListWidget::replaceScreen(const QString& route) {
    if (Navigator* navigator = Navigator::of(this))
        navigator->replaceWith(route);
}

void AccessConfigListWidget::mousePressEvent(QMouseEvent* event) {
    // A tap outside the controls takes the focus from the search field.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

} // namespace quorvel
