// The scan screen: its life, its layouts, and what its scan session asks of it.
#include "ui/scan/scan_tickets_screen.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/persistence/settings_scan_session_settings.h"
#include "core/application/service/config_resume.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_session.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/choice_dialog_widget.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/screen_burst_route.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/text_entry_dialog_widget.h"
#include "ui/common/typed_keys.h"
#include "ui/common/warning_toast.h"
#include "ui/l10n/s.h"
#include "ui/scan/manual_counter_widget.h"
#include "ui/scan/manual_search_dialog.h"
#include "ui/scan/scan_gate_confirmation.h"
#include "ui/scan/scan_result_signal.h"
#include "ui/scan/scan_resume_overlay.h"
#include "ui/scan/scan_search_row.h"
#include "ui/scan/scan_survey_column.h"
#include "ui/scan/scan_survey_dialogs.h"
#include "ui/scan/scan_tickets_widget.h"
#include "ui/scan/search_ticket_widget.h"
#include "ui/shell/global_screen.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

QCoro::Task<std::optional<Ticket>> noTicketToRead() {
    co_return std::nullopt;
}

QCoro::Task<std::vector<DetailsGate>> noGatesToRead() {
    co_return std::vector<DetailsGate>{};
}

// The desktop page: the breadcrumb, the closed résumé under it, then the panels.
constexpr int kScanSideMargin = 20;
constexpr int kScanBreadcrumbHeight = 26;
constexpr int kScanClosedResumeHeight = 64;
constexpr int kScanMobileTopBand = 60;

} // namespace

ScanTicketsWidget::Services
ScanTicketsScreen::Services::ticketArea(ScanTicketAllDetailsWidget::Services details) const {
    return {std::move(details), photoLoader};
}

ScanTicketsScreen::ScanTicketsScreen(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("scanTicketsScreen"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _signal = std::make_unique<ScanResultSignal>(_services.vibration, _services.alertSound, _services.timers);

    // Start, in order.
    _services.network->startMonitoring();
    _scanAppBarType = _services.settings->getScanAppBarType();
    ScanSession::Services session;
    session.settings = std::make_shared<SettingsScanSessionSettings>(_services.settings);
    session.scanTicketManager = _services.scanTicketManager;
    session.surveyManager = _services.surveyManager;
    session.stamps = _services.localStamps;
    session.zones = _services.chosenZone;
    session.gates = _services.chosenGate;
    session.events = _services.localEvents;
    session.users = _services.signedInUser;
    session.devices = _services.devices;
    session.localGates = _services.localGates;
    session.connection = _services.network;
    session.clock = _services.clock;
    ScanSessionDisplay& display = *this;
    _session = std::make_unique<ScanSession>(std::move(session), display);
    // Every scan taken, whatever route brought it, has its verdict seen. The session's own questions gave
    // way already; what the window opened over the screen (the lost-connection alert, the gauge, a log-out
    // confirmation, ...) follows, and what the scan itself opens after stays.
    connect(_session.get(), &ScanSession::scanTaken, this,
            [this] { _giveWayToTheVerdict(_whatCoversTheResult()); });
    _dialogs = std::make_unique<ScanSessionDialogs>(
        *this, *_session, *_services.clock, _ticketCards(),
        [this](QWidget* dialog, ScanDialogHold hold, bool closeOnOutsideTap, std::function<void()> onClosed) {
            return _openDialog(dialog, hold, closeOnOutsideTap, std::move(onClosed));
        });
    _gate = std::make_unique<ScanGateConfirmation>(*this, *_session, *_dialogs, _services.settings,
                                                   _services.timers);
    _surveyDialogs = std::make_unique<ScanSurveyDialogs>(
        *this, *_session,
        [this](QWidget* dialog, ScanDialogHold hold, bool closeOnOutsideTap, std::function<void()> onClosed) {
            return _openDialog(dialog, hold, closeOnOutsideTap, std::move(onClosed));
        });
    _initSynchro();
    log::i("ScanTicketsScreen - Init Barcode Reader");
    const std::shared_ptr<ScanReaderManager>& reader = _services.scanReader;
    _readerConnection =
        connect(reader.get(), &ScanReaderManager::barcodeRead, this, [this](const QString& text) {
            // A lock or text dialog over the screen reads the reader itself: what is read then is its text (a
            // password, say), never a scan and never in a log line.
            if (auto* navigator = Navigator::of(this);
                navigator && qobject_cast<TextEntryDialogWidget*>(navigator->topDialog())) {
                return;
            }
            _scan(ScanRequest::read(text.toStdString()));
        });
    connect(reader.get(), &ScanReaderManager::keyboardBarcodeRead, this, [this](const QString& text) {
        // A scan closes the open search list, as one typed into its field with Enter does: the list's
        // text is no longer what the agent looks at.
        if (_searchBar && _searchBar->isResultLayoutShown()) {
            _searchBar->controller().readBarcode(text);
            return;
        }
        _scan(ScanRequest::read(text.toStdString()));
    });
    // The window's keyboard reader asks here where a burst typed over this screen goes.
    _burstRoute = new ScreenBurstRoute([this](QWidget* target) { return _burstRouteOf(target); }, this);
    connect(reader.get(), &ScanReaderManager::streamError, this,
            [] { log::e("ScanTicketsScreen - ScanReaderManager stream error"); });
    connect(reader.get(), &ScanReaderManager::streamDone, this,
            [] { log::i("ScanTicketsScreen - ScanReaderManager stream done"); });
    // Contactless cards are read by the phones and tablets only.
    log::i(
        "ScanTicketScreen - _initMobileCardReader : NFC Manager not supported on this platform (only Android "
        "and iOS are managed)");
    _focusConnection = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { _guardScanFieldFocus(old, now); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _layout = new ResponsiveLayout([this](QWidget* p) { return _buildMobile(p); },
                                   [this](QWidget* p) { return _buildDesktop(p); },
                                   [this](QWidget* p) { return _buildDesktop(p); }, this);
    layout->addWidget(_layout);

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
    disconnect(_readerConnection);
    delete _burstRoute;
    // The focus moves while the widgets below are destroyed, after this part of the screen is gone.
    disconnect(_focusConnection);
}

KeyboardWedgeReader::KeyRoute ScanTicketsScreen::_burstRouteOf(QWidget* widget) const {
    // A secret typed anywhere is never a scan.
    if (auto* field = qobject_cast<QLineEdit*>(widget); field && field->echoMode() != QLineEdit::Normal) {
        return {};
    }
    KeyboardWedgeReader::KeyRoute route([reader = _services.scanReader](const QString& barcode) {
        log::i("KeyboardWedgeReader - a scanner's burst read outside the scan field : " +
               barcode.toStdString());
        reader->emitKeyboardBarcode(barcode);
    });
    route.readsBarcodes = true;
    QLineEdit* scanField = _scanField ? _scanField->field() : nullptr;
    if (scanField && widget == scanField) {
        route.typingField = scanField;
        // The scan field takes a scanner's keys itself while it can; while the search list is open, its text
        // is a search, and a burst there is a scan all the same.
        if (scanField->isEnabled() && !_session->state().scan.isManualSearching) {
            route.burst = {};
        }
        return route;
    }
    // The field's box holds back what is typed while a lookup waits (see eventFilter).
    if ((widget == _scanField && _scanFieldHoldsBackKeys()) || takesTypedText(*widget)) {
        return route;
    }
    // A control that takes no text: what is typed there is a barcode, read whole whatever its pace, as a
    // scanner or a busy system gives it. On the screen, in the scan field when it may take the focus (as
    // type-to-search does); in a dialog or sheet over it, or with no field to take it, up to its Enter.
    const QWidget* frame =
        GlobalScreen::of(this) ? static_cast<const QWidget*>(GlobalScreen::of(this)) : this;
    if (frame->isAncestorOf(widget) && _scanFieldMayTakeFocus()) {
        route.typingField = scanField;
    } else {
        route.holdsToEnter = true;
    }
    return route;
}

bool ScanTicketsScreen::_scanFieldHoldsBackKeys() const {
    // Keys typed while a lookup waits, or before the screen is ready, are held back from the field up to
    // their Enter, so that no fragment is looked up; with the Enter the whole barcode is read, and the
    // session decides it or refuses it with a sign.
    return _session->state().isSearchTicket() || !_session->isReady() || _heldBackBarcode.has_value();
}

bool ScanTicketsScreen::_scanFieldMayTakeFocus() const {
    // Never keys meant for another window, a dialog or a popup (a password, say).
    return _scanField && _scanField->field()->isEnabled() && _scanField->isVisible() &&
           window()->isActiveWindow() && !QApplication::activeModalWidget() &&
           !QApplication::activePopupWidget() &&
           !(Navigator::of(this) && Navigator::of(this)->openDialogCount() > 0);
}

void ScanTicketsScreen::_focusScanFieldAfterAnswer() {
    // The answer's panel is gone: the next barcode goes to the scan field, not to whatever control the
    // toolkit would hand the focus on to. A field that cannot take it yet does at its next refocus.
    if (_scanFieldMayTakeFocus()) {
        _scanField->field()->setFocus(Qt::OtherFocusReason);
    }
}

void ScanTicketsScreen::_scan(ScanRequest request) {
    _session->scan(std::move(request));
}

QList<QPointer<QWidget>> ScanTicketsScreen::_whatCoversTheResult() const {
    QList<QPointer<QWidget>> covering;
    if (auto* navigator = Navigator::of(this)) {
        for (const QPointer<QWidget>& dialog : navigator->openDialogs()) {
            if (!qobject_cast<TextEntryDialogWidget*>(dialog.data())) {
                covering.append(dialog);
            }
        }
    }
    return covering;
}

void ScanTicketsScreen::_giveWayToTheVerdict(const QList<QPointer<QWidget>>& covering) {
    if (_isResumeExpanded) {
        _isResumeExpanded = false;
        _refreshControls();
    }
    if (auto* navigator = Navigator::of(this)) {
        navigator->giveWay(covering, verdictBeforeNotice);
    }
}

bool ScanTicketsScreen::isReady() const {
    return _session->isReady();
}

bool ScanTicketsScreen::isSearchTicket() const {
    return _session->state().isSearchTicket();
}

const std::optional<Ticket>& ScanTicketsScreen::currentTicket() const {
    return _session->state().scan.currentTicket;
}

std::int64_t ScanTicketsScreen::manualCounter() const {
    return _session->state().manualCounter;
}

void ScanTicketsScreen::_initSynchro() {
    if (_synchroTimer && _synchroTimer->isActive()) {
        return;
    }
    _synchroTimer = _services.timers->createTimer();
    connect(_synchroTimer.get(), &Timer::timeout, this, [sync = _services.synchronization] {
        auto run = [](std::shared_ptr<SynchronizationManager> manager) -> QCoro::Task<> {
            try {
                auto synchronizing = manager->synchronize();
                co_await synchronizing;
            } catch (const std::exception& error) {
                log::e("ScanTicketsScreen - synchronisation failed", error.what());
            }
        };
        auto running = run(sync);
    });
    _synchroTimer->start(synchroEvery, false);
}

QCoro::Task<> ScanTicketsScreen::_loadAfterFirstFrame() {
    QPointer<ScanTicketsScreen> self(this);
    auto sync = _services.synchronization;
    auto starting = _session->start();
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
    const GatePtr& gate = _session->gate();
    const ConfigResumeLoader loader(
        {_services.chosenZone,
         _services.chosenGate,
         {_services.localEvents, _services.localZoneEvents, _services.localShows}});
    auto reading = loader.loadWith(_session->storedZone(), gate ? std::optional<Gate>(*gate) : std::nullopt,
                                   _services.settings->getDownloadByShowAsked());
    ConfigResume resume = co_await reading;
    if (!self) {
        co_return;
    }
    _configResume = resume;
    if (_resumeOverlay) {
        _resumeOverlay->setResume(std::move(resume));
    }
}

QWidget* ScanTicketsScreen::_openDialog(QWidget* dialog, ScanDialogHold holds, bool closeOnOutsideTap,
                                        std::function<void()> onClosed) {
    // A dialog of the screen's own holds the scan field while it is open, however it closes.
    auto hold = [session = _session.get(), holds](bool open) {
        if (holds == ScanDialogHold::scanField) {
            session->setDialogShowing(open);
        }
    };
    auto* navigator = Navigator::of(this);
    if (!navigator) {
        delete dialog;
        if (onClosed) {
            onClosed();
        }
        return nullptr;
    }
    hold(true);
    QPointer<ScanTicketsScreen> self(this);
    auto closed = [self, hold, onClosed = std::move(onClosed)] {
        if (self) {
            hold(false);
        }
        if (onClosed) {
            onClosed();
        }
    };
    if (!navigator->openDialogFor(this, dialog, closeOnOutsideTap, closed)) {
        // Covered by a pushed screen: what the dialog would have asked is over, and it holds nothing.
        closed();
        return nullptr;
    }
    return dialog;
}

void ScanTicketsScreen::closeTopDialog() {
    if (auto* navigator = Navigator::of(this); navigator && navigator->topDialog()) {
        navigator->closeDialog(navigator->topDialog());
    }
}

void ScanTicketsScreen::_showWarningToast(const QString& text) {
    if (auto* toast = WarningToast::showOn(window(), text, _services.clock, _services.timers)) {
        toast->setObjectName(QStringLiteral("scanWarningToast"));
    }
}

void ScanTicketsScreen::showWarning(ScanWarning warning, const std::string& barcode) {
    const S s = S::of(this);
    switch (warning) {
    case ScanWarning::searchPending:
        _showWarningToast(s.ticketSearchPendingWarningMessageStart() + "\n" +
                          QString::fromStdString(barcode) + "\n\n" +
                          s.ticketSearchPendingWarningMessageEnd());
        break;
    case ScanWarning::lookupFailed:
        _showWarningToast(s.scanLookupFailed());
        break;
    case ScanWarning::stampWriteFailed:
        _showWarningToast(s.scanStampWriteFailed());
        break;
    case ScanWarning::heldEntryDropped:
        _showWarningToast(s.scanHeldEntryDropped(QString::fromStdString(barcode)));
        break;
    }
}

void ScanTicketsScreen::playSignal(ResultDisplayStatus verdict, ResultDisplayStampStatus stamp) {
    auto signalling = _signal->animate(verdict, stamp);
}

void ScanTicketsScreen::showState() {
    _refreshControls();
    // A scan's steps (looking up, decided, stamped) follow each other within one turn of the event loop: the
    // ticket area is redrawn once, for where they end, before the next paint. The controls above follow at
    // once, so that no key reaches a field the session no longer takes.
    if (_panelRefreshQueued) {
        return;
    }
    _panelRefreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _panelRefreshQueued = false;
            _refreshPanel();
            for (auto& shown : std::exchange(_afterPanelRefresh, {})) {
                shown();
            }
        },
        Qt::QueuedConnection);
}

void ScanTicketsScreen::afterShown(std::function<void()> shown) {
    if (_panelRefreshQueued) {
        _afterPanelRefresh.push_back(std::move(shown));
    } else {
        shown();
    }
}

void ScanTicketsScreen::askTicketChoice(ScanId scan, std::vector<Ticket> tickets, const std::string& barcode,
                                        bool online) {
    _dialogs->askTicketChoice(scan, std::move(tickets), barcode, online);
}

void ScanTicketsScreen::askZoneRule(ScanId scan, const Ticket& ticket, std::vector<std::int64_t> offered) {
    _dialogs->askZoneRule(scan, ticket, offered);
}

void ScanTicketsScreen::confirmZoneRule(ScanId scan, const Ticket& ticket, std::int64_t index) {
    _dialogs->confirmZoneRule(scan, ticket, index);
}

void ScanTicketsScreen::askMarkDown(ScanId scan, const Ticket&, BarcodeAuditList candidates) {
    // The mark-down comes from the details: they give way to the question.
    if (_panel) {
        _panel->closeDetails();
    }
    _dialogs->askMarkDown(scan, candidates);
}

void ScanTicketsScreen::confirmMarkDown(ScanId scan, BarcodeAuditPtr stamp) {
    if (_panel) {
        _panel->closeDetails();
    }
    _dialogs->confirmMarkDown(scan, std::move(stamp));
}

void ScanTicketsScreen::tellOlderSubscriptionStamped() {
    _dialogs->tellOlderSubscriptionStamped();
}

QCoro::Task<> ScanTicketsScreen::tellOlderSubscriptionStillValid(std::optional<DateTime> validityEnd) {
    return _dialogs->tellOlderSubscriptionStillValid(std::move(validityEnd));
}

void ScanTicketsScreen::holdForBlockingSurvey() {
    _surveyDialogs->holdForBlockingSurvey();
}

void ScanTicketsScreen::dropBlockingSurvey() {
    _surveyDialogs->dropBlockingSurvey();
}

bool ScanTicketsScreen::isFreeOnMobileNeededToBeDisplayed() const {
    return !_session->surveyZoneList().empty() && _services.settings->getFreeOnMobileEnable();
}

void ScanTicketsScreen::_offerMobileBarItems() {
    auto* frame = GlobalScreen::of(this);
    if (!frame) {
        return;
    }
    GlobalScreen::BottomBarItems items;
    QPointer<ScanTicketsScreen> self(this);
    items.onTapSearch = [self] {
        if (self) {
            self->_onTapSearchTickets();
        }
    };
    if (isFreeOnMobileNeededToBeDisplayed()) {
        items.onTapSurvey = [self] {
            if (self) {
                self->_surveyDialogs->openSurveys();
            }
        };
        items.onTapSurveyLog = [self] {
            if (self) {
                self->_surveyDialogs->openLog();
            }
        };
    }
    frame->setBottomBarItems(std::move(items));
}

void ScanTicketsScreen::_onTapSearchTickets() {
    auto* dialog =
        new ManualSearchDialog(QString::fromStdString(_session->previousSearch()), _services.search);
    // Read once the dialog has closed, however it closed.
    const auto result = dialog->result();
    QPointer<ScanTicketsScreen> self(this);
    _openDialog(dialog, ScanDialogHold::scanField, false, [self, result] {
        if (self) {
            self->_session->onSearchDialogClosed(result->ticket,
                                                 result->barcode.value_or(QString()).toStdString(),
                                                 result->currentSearch.value_or(QString()).toStdString());
        }
    });
}

void ScanTicketsScreen::confirmGate(ScanId scan, const Gate& gate) {
    _gate->confirm(scan, gate);
}

void ScanTicketsScreen::askGatePassword(ScanId scan) {
    _gate->askPassword(scan);
}

void ScanTicketsScreen::_guardScanFieldFocus(QWidget* old, QWidget* now) {
    if (!_scanField || now != _scanField->field()) {
        return;
    }
    // The refocus must never take keys meant for another window, a dialog or a popup (a password, say).
    if (!_scanFieldMayTakeFocus()) {
        if (old) {
            old->setFocus(Qt::OtherFocusReason);
        } else {
            now->clearFocus();
        }
    }
}

ScanTicketsWidget::Services ScanTicketsScreen::_ticketArea() const {
    // The details read through the session; details left open by a screen that went read nothing.
    QPointer<ScanSession> session(_session.get());
    ScanTicketAllDetailsWidget::Services details;
    details.readTicket = [session](Ticket given) {
        return session ? session->ticketForDetails(std::move(given)) : noTicketToRead();
    };
    details.readGates = [session](Ticket ticket) {
        return session ? session->gatesForDetails(std::move(ticket)) : noGatesToRead();
    };
    details.linkedTickets = _ticketCards();
    return _services.ticketArea(std::move(details));
}

ScanTicketChoiceWidget::Services ScanTicketsScreen::_ticketCards() const {
    QPointer<ScanSession> session(_session.get());
    ScanTicketChoiceWidget::Services cards;
    cards.readTicket = [session](Ticket given, bool isFullTicket, GatePtr gate) {
        return session ? session->ticketForCard(std::move(given), isFullTicket, std::move(gate))
                       : noTicketToRead();
    };
    cards.isZoneRuleChoiceEnabled = [session] { return session && session->isZoneRuleChoiceEnabled(); };
    return cards;
}

ScanResumeOverlay* ScanTicketsScreen::_buildResume(QWidget* screen) {
    return new ScanResumeOverlay(
        _configResume,
        // Closed, the résumé no longer blocks the field, which takes the focus back at once.
        [this](bool open) {
            _isResumeExpanded = open;
            _refresh();
        },
        _isResumeExpanded, screen);
}

QWidget* ScanTicketsScreen::_buildDesktop(QWidget* parent) {
    _session->setMobileLayout(false);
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
    page->setStyleSheet(QStringLiteral("#scanDesktopTicketPanel { background: white; }"));
    row->addWidget(page, 3);
    _surveyColumn = new ScanSurveyColumn(
        *_session,
        [this](const SurveyOption& option) {
            _surveyDialogs->answer(option, false);
            _focusScanFieldAfterAnswer();
        },
        sides);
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
    _searchRow = new ScanSearchRow(
        *_session, [this](ScanRequest request) { _scan(std::move(request)); }, _services.search,
        _session->isBlocked() || _isResumeExpanded, page);
    _searchBar = _searchRow->searchBar();
    _scanField = _searchRow->scanField();
    _scanField->field()->installEventFilter(this);
    _scanField->installEventFilter(this);
    panel->addWidget(_searchRow);
    _panel = new ScanTicketsWidget(_ticketArea(), page);
    panel->addWidget(_panel, 1);
    _counter = nullptr;
    // Over the panels, so built after them.
    _resumeOverlay = _buildResume(screen);
    _resumeOverlay->setPlace(QPoint(kScanSideMargin, breadcrumbHeight), kScanSideMargin, kScanSideMargin);
    QMetaObject::invokeMethod(
        this, [this] { _refresh(); }, Qt::QueuedConnection);
    return screen;
}

QWidget* ScanTicketsScreen::_buildMobile(QWidget* parent) {
    _session->setMobileLayout(true);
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
    if (_scanAppBarType == 2) {
        _counter = new ManualCounterWidget(
            _session->state().manualCounter, [this] { _dialogs->confirmManualCounterReset(); }, band);
        bandRow->addWidget(_counter, 0, Qt::AlignCenter);
    } else if (_scanAppBarType != 0) {
        auto* title = new PlainLabel(S::of(this).pageScanTitle(), band);
        title->setObjectName(QStringLiteral("scanMobileTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #333333;"));
        bandRow->addWidget(title, 0, Qt::AlignCenter);
    }
    _scanField = nullptr; // barcodes come from the reader on this layout
    _searchBar = nullptr;
    _searchRow = nullptr;
    _panel = new ScanTicketsWidget(_ticketArea(), page);
    column->addWidget(_panel, 1);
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

void ScanTicketsScreen::_refreshControls() {
    const ScanState& state = _session->state();
    if (_searchRow) {
        _searchRow->refresh(state, _session->isBlocked() || _isResumeExpanded);
    }
    if (_counter) {
        _counter->setValue(state.manualCounter);
    }
    if (_resumeOverlay) {
        _resumeOverlay->setExpanded(_isResumeExpanded);
    }
    if (_panel) {
        _panel->setVisible(!(_searchRow && state.scan.isManualSearching));
    }
    if (_surveyColumn) {
        _surveyColumn->refresh();
    }
}

void ScanTicketsScreen::_refreshPanel() {
    if (_panel) {
        ScanTicketsWidget::Config config;
        config.display = _session->scanDisplay();
        config.onStamp = [this](ScanId scan) { _session->onTapStampButton(scan); };
        config.onMarkDown = [this](ScanId scan) { auto marking = _session->onTapMarkDown(scan); };
        config.onShowingDialog = [this](bool showing) { _session->setDialogShowing(showing); };
        config.onValidateOfflineEntry = [this](ScanId scan) { _session->onTapValidateOfflineEntry(scan); };
        config.onSelectTicket = [this](const Ticket& ticket, const std::string& barcode) {
            _scan(ScanRequest::card(ticket, barcode));
        };
        _panel->setConfig(std::move(config));
    }
}

bool ScanTicketsScreen::eventFilter(QObject* watched, QEvent* event) {
    // While a lookup waits the field is disabled and its box holds the focus: keys reach either.
    const bool scanFieldKey = _scanField && (watched == _scanField->field() || watched == _scanField);
    if (scanFieldKey && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (_scanFieldHoldsBackKeys()) {
            if (enter) {
                const QString barcode = _heldBackBarcode.value_or(QString());
                _heldBackBarcode.reset();
                _scanField->field()->clear();
                if (barcode.isEmpty()) {
                    _session->warnSearchPending();
                } else {
                    _scan(ScanRequest::typed(barcode.toStdString()));
                }
            } else {
                const QString typed = key->text();
                const bool character = typed.size() == 1 && typed.front().isPrint();
                _heldBackBarcode = _heldBackBarcode.value_or(QString()) + (character ? typed : QString());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
