// The scan screen: its life, its layouts, and what it shows of its scan session.
#include "ui/scan/scan_tickets_screen.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/persistence/settings_scan_session_settings.h"
#include "core/application/scan/scan_request.h"
#include "core/application/scan/scan_session.h"
#include "core/application/service/config_resume.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/choice_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/text_entry_dialog_widget.h"
#include "ui/l10n/s.h"
#include "ui/scan/manual_counter_widget.h"
#include "ui/scan/manual_search_dialog.h"
#include "ui/scan/scan_field_keys.h"
#include "ui/scan/scan_resume_overlay.h"
#include "ui/scan/scan_search_row.h"
#include "ui/scan/scan_session_dialogs.h"
#include "ui/scan/scan_session_host.h"
#include "ui/scan/scan_survey_column.h"
#include "ui/scan/scan_survey_dialogs.h"
#include "ui/scan/scan_tickets_widget.h"
#include "ui/scan/search_ticket_widget.h"
#include "ui/shell/global_screen.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

// The desktop page: the breadcrumb, the closed résumé under it, then the panels.
constexpr int kScanSideMargin = 20;
// A floor, not a fixed height: _buildDesktop takes the larger of this and the breadcrumb's size
// hint, so a hint of 20 gives 26 and a hint of 34 gives 34.
constexpr int kScanBreadcrumbHeight = 26;
// Held free in the desktop column between breadcrumb and panels. With a breadcrumb of 26 the
// résumé is placed at y = 26 and the panels begin at 26 + 64 = 90; with one of 34 they begin at
// 98.
constexpr int kScanClosedResumeHeight = 64;
// Kept on the mobile page whatever the app bar type, so the ticket area starts at the same height
// with a résumé, a counter or a title above it.
constexpr int kScanMobileTopBand = 60;

// Sorts the screen's services into what the session needs and what its host needs. The settings go
// in twice: wrapped in an adapter for the session, as they are for the host. The clock is shared
// by both.
ScanSessionHost::Services hostServices(const ScanTicketsScreen::Services& services) {
    ScanSessionHost::Services host;
    // A reference into `host`, so filling it fills the object that is returned; a copy here would
    // leave the host with an empty session setup.
    ScanSession::Services& session = host.session;
    session.settings = std::make_shared<SettingsScanSessionSettings>(services.settings);
    session.scanTicketManager = services.scanTicketManager;
    session.surveyManager = services.surveyManager;
    session.stamps = services.localStamps;
    session.zones = services.chosenZone;
    session.gates = services.chosenGate;
    session.events = services.localEvents;
    session.users = services.signedInUser;
    session.devices = services.devices;
    session.localGates = services.localGates;
    session.connection = services.network;
    session.clock = services.clock;
    host.settings = services.settings;
    host.timers = services.timers;
    host.clock = services.clock;
    host.vibration = services.vibration;
    host.alertSound = services.alertSound;
    return host;
}

} // namespace

// Joins the details' services, which change with the caller, to the photo loader, which is the
// same for each ticket area. The method is const, so the loader is copied and can be handed out
// again when another layout is built.
ScanTicketsWidget::Services
ScanTicketsScreen::Services::ticketArea(ScanTicketAllDetailsWidget::Services details) const {
    return {std::move(details), photoLoader};
}

// The order matters here. The app bar type is read before a mobile page can be built from it, the
// host is made before the first use of session(), and the loading is queued last, so that it
// begins once the event loop runs and not inside the constructor.
ScanTicketsScreen::ScanTicketsScreen(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("scanTicketsScreen"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Start, in order.
    _services.network->startMonitoring();
    _scanAppBarType = _services.settings->getScanAppBarType();
    // What the host may ask of the screen. The lambdas hold a bare `this`, which is enough because
    // the screen owns the host. They test _panel because a call can come before a layout has made
    // one.
    ScanSessionHost::Screen shown;
    shown.refreshControls = [this] { _refreshControls(); };
    shown.refreshPanel = [this] { _refreshPanel(); };
    shown.closeDetails = [this] {
        if (_panel) {
            _panel->closeDetails();
        }
    };
    shown.bringBackDetails = [this](ScanId scan) {
        // The details come back only if the panel still shows the scan they belonged to. If scan B
        // has replaced scan A meanwhile, a request for A does nothing, so B's details are not
        // opened in its place.
        if (_panel && _panel->shownScan() == scan) {
            _panel->onOpenTicketDetails();
        }
    };
    // Every scan taken, whatever route brought it, has its verdict seen. The session's own questions gave
    // way already; what the window opened over the screen (the lost-connection alert, the gauge, a log-out
    // confirmation, ...) follows, and what the scan itself opens after stays.
    shown.giveWayToScan = [this] { _giveWayToTheVerdict(_whatCoversTheResult()); };
    _host = std::make_unique<ScanSessionHost>(*this, hostServices(_services), std::move(shown));
    _initSynchro();
    log::i("ScanTicketsScreen - Init Barcode Reader");
    const std::shared_ptr<ScanReaderManager>& reader = _services.scanReader;
    // Kept so that the destructor can cut this connection by hand, before the members its lambda
    // uses are gone.
    _readerConnection =
        connect(reader.get(), &ScanReaderManager::barcodeRead, this, [this](const QString& text) {
            // A lock or text dialog over the screen reads the reader itself: what is read then is its text (a
            // password, say), never a scan and never in a log line.
            if (auto* navigator = Navigator::of(this);
                navigator && qobject_cast<TextEntryDialogWidget*>(navigator->topDialog())) {
                // Only the topmost dialog is looked at: a text dialog lying under another one does
                // not hold the reading back.
                return;
            }
            session().scan(ScanRequest::read(text.toStdString()));
        });
    connect(reader.get(), &ScanReaderManager::keyboardBarcodeRead, this, [this](const QString& text) {
        // A scan closes the open search list, as one typed into its field with Enter does: the list's
        // text is no longer what the agent looks at.
        if (_searchBar && _searchBar->isResultLayoutShown()) {
            // The reading goes through the search bar's controller instead of straight to the
            // session, and the return below keeps the same barcode from being scanned twice.
            _searchBar->controller().readBarcode(text);
            return;
        }
        session().scan(ScanRequest::read(text.toStdString()));
    });
    _keys = std::make_unique<ScanFieldKeys>(*this, session(), reader);
    connect(reader.get(), &ScanReaderManager::streamError, this,
            [] { log::e("ScanTicketsScreen - ScanReaderManager stream error"); });
    connect(reader.get(), &ScanReaderManager::streamDone, this,
            [] { log::i("ScanTicketsScreen - ScanReaderManager stream done"); });
    // Contactless cards are read by the phones and tablets only.
    log::i(
        "ScanTicketScreen - _initMobileCardReader : NFC Manager not supported on this platform (only Android "
        "and iOS are managed)");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builders are, in order, the mobile page and then the desktop page for both of the larger
    // forms. They use _host and _keys, so both must exist before this line.
    _layout = new ResponsiveLayout([this](QWidget* p) { return _buildMobile(p); },
                                   [this](QWidget* p) { return _buildDesktop(p); },
                                   [this](QWidget* p) { return _buildDesktop(p); }, this);
    layout->addWidget(_layout);

    // The task is dropped as soon as the lambda ends, which does not cancel it: a QCoro coroutine
    // runs on by itself. That is why _loadAfterFirstFrame checks after its waits that the screen
    // is still there.
    QMetaObject::invokeMethod(
        this, [this] { auto loading = _loadAfterFirstFrame(); }, Qt::QueuedConnection);
}

ScanTicketsScreen::~ScanTicketsScreen() {
    // Nothing of the screen runs on: no synchronisation, no reader, no pending pause (the gate confirmation
    // stops its own).
    if (_synchroTimer) {
        _synchroTimer->stop();
    }
    _services.synchronization->stop();
    // Qt drops a receiver's connections in the QObject destructor, which runs after this class's
    // members are destroyed. Cutting this one here leaves no moment when a barcode could reach a
    // half-destroyed screen.
    disconnect(_readerConnection);
}

// Takes a snapshot of the dialogs open at the moment of the call, as guarded pointers, since a
// dialog may be deleted before the list is used. A dialog opened later is not in it, which is how
// the scan's own dialogs stay.
QList<QPointer<QWidget>> ScanTicketsScreen::_whatCoversTheResult() const {
    QList<QPointer<QWidget>> covering;
    if (auto* navigator = Navigator::of(this)) {
        for (const QPointer<QWidget>& dialog : navigator->openDialogs()) {
            // Text dialogs are left out, so a new verdict does not push aside a password or other
            // text being entered.
            if (!qobject_cast<TextEntryDialogWidget*>(dialog.data())) {
                covering.append(dialog);
            }
        }
    }
    return covering;
}

void ScanTicketsScreen::_giveWayToTheVerdict(const QList<QPointer<QWidget>>& covering) {
    // An open résumé lies over the ticket area and would hide the verdict, so it is folded first.
    // Folding also lifts its block on the search row, hence the refresh of the controls; the
    // panel's content has not changed and is left alone.
    if (_isResumeExpanded) {
        _isResumeExpanded = false;
        _refreshControls();
    }
    if (auto* navigator = Navigator::of(this)) {
        navigator->giveWay(covering, verdictBeforeNotice);
    }
}

void ScanTicketsScreen::_initSynchro() {
    // A second call while the timer is active keeps that timer; otherwise a new one replaces it.
    if (_synchroTimer && _synchroTimer->isActive()) {
        return;
    }
    _synchroTimer = _services.timers->createTimer();
    // Captures the manager and not the screen, so a synchronisation already under way holds what
    // it needs even if the screen goes.
    connect(_synchroTimer.get(), &Timer::timeout, this, [sync = _services.synchronization] {
        // The manager is a by-value parameter, not a capture, on purpose. A coroutine's frame
        // keeps its parameters across a co_await, but a lambda's captures live in the lambda
        // object, which here is gone when the timeout handler returns.
        auto run = [](std::shared_ptr<SynchronizationManager> manager) -> QCoro::Task<> {
            try {
                auto synchronizing = manager->synchronize();
                co_await synchronizing;
            } catch (const std::exception& error) {
                // A failure ends this run with a log line and does not touch the timer.
                log::e("ScanTicketsScreen - synchronisation failed", error.what());
            }
        };
        auto running = run(sync);
    });
    _synchroTimer->start(synchroEvery, false);
}

// Each step feeds the next: the session's start comes first because the résumé uses its zone and
// gate and the bar items use its survey zones. Synchronising comes last, so the screen is filled
// in without waiting for it.
QCoro::Task<> ScanTicketsScreen::_loadAfterFirstFrame() {
    QPointer<ScanTicketsScreen> self(this);
    // Copied into the coroutine before the first wait, so the last step does not go through the
    // screen, which may be deleted while it runs.
    auto sync = _services.synchronization;
    auto starting = session().start();
    co_await starting;
    if (!self) {
        co_return;
    }
    auto resume = _loadConfigResume();
    co_await resume;
    if (!self) {
        co_return;
    }
    _offerMobileBarItems();
    try {
        auto once = sync->synchronizeOnce();
        co_await once;
    } catch (const std::exception& error) {
        log::e("ScanTicketsScreen - synchronizeOnce failed", error.what());
    }
}

QCoro::Task<> ScanTicketsScreen::_loadConfigResume() {
    QPointer<ScanTicketsScreen> self(this);
    // The zone and gate as the session read them; only the chosen events are read here.
    const GatePtr& gate = session().gate();
    const ConfigResumeLoader loader(
        {_services.chosenZone,
         _services.chosenGate,
         {_services.localEvents, _services.localZoneEvents, _services.localShows}});
    // The gate is copied into an optional before the wait, so the loader does not depend on the
    // session's pointer while it reads; no chosen gate becomes nullopt. The loader itself lives in
    // this coroutine's frame and so outlasts the reading.
    auto reading = loader.loadWith(session().storedZone(), gate ? std::optional<Gate>(*gate) : std::nullopt,
                                   _services.settings->getDownloadByShowAsked());
    ConfigResume resume = co_await reading;
    if (!self) {
        co_return;
    }
    // Stored as well as shown: _buildResume starts from this copy each time a layout is built. The
    // overlay may be null, as on the mobile layout with an app bar type other than 0, and then the
    // copy is all that is kept.
    _configResume = resume;
    if (_resumeOverlay) {
        _resumeOverlay->setResume(std::move(resume));
    }
}

// Needs both a survey zone known to the session and the setting. The zones come from the session,
// so the answer is asked for after its start.
bool ScanTicketsScreen::isFreeOnMobileNeededToBeDisplayed() const {
    return !session().surveyZoneList().empty() && _services.settings->getFreeOnMobileEnable();
}

void ScanTicketsScreen::_offerMobileBarItems() {
    auto* frame = GlobalScreen::of(this);
    if (!frame) {
        return;
    }
    GlobalScreen::BottomBarItems items;
    // The items are handed to the frame, which may outlive this screen, so each one checks a
    // guarded pointer before it acts.
    QPointer<ScanTicketsScreen> self(this);
    items.onTapSearch = [self] {
        if (self) {
            self->_onTapSearchTickets();
        }
    };
    // When this is false the two survey callbacks stay empty and only the search is offered.
    if (isFreeOnMobileNeededToBeDisplayed()) {
        items.onTapSurvey = [self] {
            if (self) {
                self->_host->surveyDialogs().openSurveys();
            }
        };
        items.onTapSurveyLog = [self] {
            if (self) {
                self->_host->surveyDialogs().openLog();
            }
        };
    }
    frame->setBottomBarItems(std::move(items));
}

void ScanTicketsScreen::_onTapSearchTickets() {
    QPointer<ScanTicketsScreen> self(this);
    auto* dialog =
        new ManualSearchDialog(QString::fromStdString(session().previousSearch()), _services.search, [self] {
            if (self) {
                self->session().onSearchDroppedHandChoice();
            }
        });
    // Read once the dialog has closed, however it closed.
    const auto result = dialog->result();
    // The result is captured apart from the dialog. A barcode or search text that was not given
    // reaches the session as an empty string.
    _host->openDialog(dialog, ScanDialogHold::scanField, false, [self, result] {
        if (self) {
            self->session().onSearchDialogClosed(result->ticket,
                                                 result->barcode.value_or(QString()).toStdString(),
                                                 result->currentSearch.value_or(QString()).toStdString());
        }
    });
}

ScanResumeOverlay* ScanTicketsScreen::_buildResume(QWidget* screen) {
    return new ScanResumeOverlay(
        _configResume,
        // Closed, the résumé no longer blocks the field, which takes the focus back at once.
        [this](bool open) {
            // The flag is set before the refresh because _refreshControls reads it twice: to block
            // the search row and to give the overlay its state, which is then the one it has just
            // reported.
            _isResumeExpanded = open;
            _refresh();
        },
        _isResumeExpanded, screen);
}

// Builds a whole new page and points the members at its widgets. What must survive a change of
// layout is kept outside them: in the session, _configResume and _isResumeExpanded.
QWidget* ScanTicketsScreen::_buildDesktop(QWidget* parent) {
    session().setMobileLayout(false);
    log::i("ScanTicketsScreen - layout desktop");
    auto* screen = new QWidget(parent);
    screen->setObjectName(QStringLiteral("scanDesktopPage"));
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(kScanSideMargin, 0, kScanSideMargin, kScanSideMargin);
    column->setSpacing(0);
    auto* breadcrumb = new BreadcrumbWidget({S::of(this).pageScanTitle()}, screen);
    // As high as its line at this layout's scale (larger on a desktop): the résumé lies under it, not over
    // it.
    const int breadcrumbHeight = std::max(kScanBreadcrumbHeight, breadcrumb->sizeHint().height());
    breadcrumb->setFixedHeight(breadcrumbHeight);
    column->addWidget(breadcrumb);
    // The closed résumé's place; open, it lies over the panels.
    column->addSpacing(kScanClosedResumeHeight);
    // The ticket's side at the left, the surveys' at the right.
    auto* sides = new QWidget(screen);
    column->addWidget(sides, 1);
    auto* row = new QHBoxLayout(sides);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kScanSideMargin);
    auto* page = new QWidget(sides);
    page->setObjectName(QStringLiteral("scanDesktopTicketPanel"));
    page->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the white to this panel; a bare background rule would also apply to
    // the widgets inside it.
    page->setStyleSheet(QStringLiteral("#scanDesktopTicketPanel { background: white; }"));
    row->addWidget(page, 3);
    _surveyColumn = new ScanSurveyColumn(
        session(),
        [this](const SurveyOption& option) {
            _host->surveyDialogs().answer(option, false);
            _keys->focusScanFieldAfterAnswer();
        },
        sides);
    // Stretch 3 to 2. On a page 1040 wide, the two margins and the gap take 60, and the remaining
    // 980 splits into 588 for the ticket and 392 for the surveys, if their minimum sizes allow it.
    row->addWidget(_surveyColumn, 2);
    auto* panel = new QVBoxLayout(page);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* title = new PlainLabel(S::of(this).pageScanDesktopTitle(), page);
    title->setObjectName(QStringLiteral("scanDesktopTitle"));
    // The left border is drawn only under a border of its own kind set first.
    title->setStyleSheet(
        QStringLiteral("#scanDesktopTitle { font-size: 22px; font-weight: bold; color: %1; "
                       "border: 0px solid %2; border-left: 4px solid %2; padding-left: 8px; }")
            .arg(CustomTheme::textDark.name(), CustomTheme::teal.name()));
    panel->addWidget(title);
    _searchRow =
        new ScanSearchRow(session(), _services.search, session().isBlocked() || _isResumeExpanded, page);
    _searchBar = _searchRow->searchBar();
    _keys->watch(_searchRow->scanField());
    panel->addWidget(_searchRow);
    _panel = new ScanTicketsWidget(_services.ticketArea(_host->ticketDetails()), page);
    panel->addWidget(_panel, 1);
    // The counter belongs to the mobile page. Without this, _refreshControls could use a pointer
    // left from an earlier layout.
    _counter = nullptr;
    // Over the panels, so built after them.
    _resumeOverlay = _buildResume(screen);
    _resumeOverlay->setPlace(QPoint(kScanSideMargin, breadcrumbHeight), kScanSideMargin, kScanSideMargin);
    // Queued, so the first refresh runs after this builder has returned its page. With the screen
    // as context object, Qt drops the call if the screen is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { _refresh(); }, Qt::QueuedConnection);
    return screen;
}

QWidget* ScanTicketsScreen::_buildMobile(QWidget* parent) {
    session().setMobileLayout(true);
    log::i("ScanTicketsScreen - layout mobile");
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(0);
    // The ticket area leaves the top band to the résumé, the counter or the title.
    auto* band = new QWidget(page);
    band->setObjectName(QStringLiteral("scanMobileTopBand"));
    band->setFixedHeight(kScanMobileTopBand);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(band);
    _counter = nullptr;
    _resumeOverlay = nullptr;
    // Three cases for the band: 2 puts the manual counter in it, 0 leaves it empty for the résumé
    // laid over it further down, and any other value shows the title.
    if (_scanAppBarType == 2) {
        _counter = new ManualCounterWidget(
            session().state().manualCounter, [this] { _host->dialogs().confirmManualCounterReset(); }, band);
        bandRow->addWidget(_counter, 0, Qt::AlignCenter);
    } else if (_scanAppBarType != 0) {
        auto* title = new PlainLabel(S::of(this).pageScanTitle(), band);
        title->setObjectName(QStringLiteral("scanMobileTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #333333;"));
        bandRow->addWidget(title, 0, Qt::AlignCenter);
    }
    _keys->watch(nullptr); // barcodes come from the reader on this layout
    _searchBar = nullptr;
    // The null row is also a signal: _refreshControls then keeps the panel visible even if the
    // session is in a manual search, since this layout has no search list to take its place.
    _searchRow = nullptr;
    _panel = new ScanTicketsWidget(_services.ticketArea(_host->ticketDetails()), page);
    column->addWidget(_panel, 1);
    // Made after the panel because a later sibling is stacked above an earlier one; made before
    // it, the open résumé would lie behind the ticket area.
    if (_scanAppBarType == 0) {
        // A white band across the top, over the ticket area when open.
        _resumeOverlay = _buildResume(page);
        _resumeOverlay->setPlace(QPoint(0, 0), 0, 0);
    }
    QMetaObject::invokeMethod(
        this, [this] { _refresh(); }, Qt::QueuedConnection);
    return page;
}

void ScanTicketsScreen::_refresh() {
    _refreshControls();
    _refreshPanel();
}

// Brings the widgets around the ticket in line with the session, without giving the panel a new
// configuration. Each pointer is tested because the layouts do not have the same widgets and a
// refresh may come before a layout is built.
void ScanTicketsScreen::_refreshControls() {
    const ScanState& state = session().state();
    if (_searchRow) {
        _searchRow->refresh(state, session().isBlocked() || _isResumeExpanded);
    }
    if (_counter) {
        _counter->setValue(state.manualCounter);
    }
    if (_resumeOverlay) {
        _resumeOverlay->setExpanded(_isResumeExpanded);
    }
    if (_panel) {
        // Hidden only when a search row exists and a manual search is open; with either one
        // missing, the panel shows.
        _panel->setVisible(!(_searchRow && state.scan.isManualSearching));
    }
    if (_surveyColumn) {
        _surveyColumn->refresh();
    }
}

void ScanTicketsScreen::_refreshPanel() {
    if (_panel) {
        // Built afresh on each refresh, display and callbacks together. The stamp, mark-down and
        // offline entry callbacks pass on the id they are given, so the session can tell which
        // scan a tap was meant for.
        ScanTicketsWidget::Config config;
        config.display = session().scanDisplay();
        config.onStamp = [this](ScanId scan) { session().onTapStampButton(scan); };
        config.onMarkDown = [this](ScanId scan) { auto marking = session().onTapMarkDown(scan); };
        config.onShowingDialog = [this](bool showing) { session().setDialogShowing(showing); };
        config.onValidateOfflineEntry = [this](ScanId scan) { session().onTapValidateOfflineEntry(scan); };
        config.onSelectTicket = [this](const Ticket& ticket, const std::string& barcode) {
            // A ticket picked in the panel goes through the same scan() entry as a reader's
            // barcode, but as a card request that carries the ticket as well as its barcode.
            session().scan(ScanRequest::card(ticket, barcode));
        };
        _panel->setConfig(std::move(config));
    }
    // Once the toolkit has handed on the focus of what the new ticket replaced.
    QMetaObject::invokeMethod(
        this, [this] { _keys->focusFirstStopWhenNoneHeld(); }, Qt::QueuedConnection);
}

} // namespace quorvel
