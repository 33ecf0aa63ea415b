// The scan screen's life and what its scan session asks of it.
#include "ui/scan/scan_tickets_screen.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/persistence/settings_scan_session_settings.h"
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
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/choice_dialog_widget.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/l10n/s.h"
#include "ui/scan/keyboard_wedge_reader.h"
#include "ui/scan/manual_search_widget.h"
#include "ui/scan/scan_result_signal.h"
#include "ui/scan/scan_tickets_widget.h"
#include "ui/scan/warning_toast.h"
#include "ui/shell/desktop_vibration.h"
#include "ui/shell/navigator.h"
#include "ui/shell/qt_alert_sound_player.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace {

template <class T> std::shared_ptr<T> scanScreenServiceOr(std::function<std::shared_ptr<T>()> fallback) {
    auto& locator = ServiceLocator::instance();
    return locator.isRegistered<T>() ? locator.get<T>() : fallback();
}

constexpr const char* scanDatabaseLayer = "database";
constexpr const char* scanKeyValueLayer = "keyValue";

} // namespace

ScanTicketsScreen::ScanTicketsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scanTicketsScreen"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto& locator = ServiceLocator::instance();
    _settings = locator.get<SettingsManager>();
    _synchronization = locator.get<SynchronizationManager>();
    _connection = locator.get<NetworkConnectionManager>();
    _reader = locator.get<ScanReaderManager>();
    _timers = locator.get<TimerSource>();
    _clock = locator.get<Clock>();
    _signal = std::make_unique<ScanResultSignal>(
        scanScreenServiceOr<Vibration>([] { return std::make_shared<DesktopVibration>(); }),
        scanScreenServiceOr<AlertSoundPlayer>([] { return std::make_shared<QtAlertSoundPlayer>(); }),
        _timers);

    // Start, in order.
    _connection->startMonitoring();
    _scanAppBarType = _settings->getScanAppBarType();
    ScanSession::Services services;
    services.settings = std::make_shared<SettingsScanSessionSettings>(_settings);
    services.scanTicketManager = locator.get<ScanTicketManager>();
    services.surveyManager = locator.get<SurveyManager>();
    services.stamps = locator.get<BarcodeAuditRepositoryInterface>(scanDatabaseLayer);
    services.zones = locator.get<ZoneRepositoryInterface>(scanKeyValueLayer);
    services.gates = locator.get<GateRepositoryInterface>(scanKeyValueLayer);
    services.events = locator.get<EventRepositoryInterface>(scanDatabaseLayer);
    services.users = locator.get<UserRepositoryInterface>(scanKeyValueLayer);
    services.devices = locator.get<CurrentDeviceManager>();
    services.connection = _connection;
    services.clock = _clock;
    ScanSessionDisplay& display = *this;
    _session = std::make_unique<ScanSession>(std::move(services), display);
    _dialogs = std::make_unique<ScanSessionDialogs>(
        *this, *_session, *_clock,
        [this](QWidget* dialog, ScanDialogKind kind, bool closeOnOutsideTap, std::function<void()> onClosed) {
            return _openDialog(dialog, kind, closeOnOutsideTap, std::move(onClosed));
        });
    _initSynchro();
    log::i("ScanTicketsScreen - Init Barcode Reader");
    _readerConnection =
        connect(_reader.get(), &ScanReaderManager::barcodeRead, this,
                [this](const QString& text) { _session->_onBarcodeRead(text.toStdString()); });
    connect(_reader.get(), &ScanReaderManager::keyboardBarcodeRead, this, [this](const QString& text) {
        // A scan closes the open search list, as one typed into its field with Enter does: the list's
        // text is no longer what the agent looks at.
        if (_searchBar && _searchBar->isResultLayoutShown()) {
            _searchBar->controller().readBarcode(text);
            return;
        }
        _session->_onBarcodeRead(text.toStdString());
    });
    _wedge = std::make_unique<KeyboardWedgeReader>(
        _clock, _timers, [this](QObject* target) { return _watchesKeysOf(target); },
        [reader = _reader](const QString& barcode) { reader->emitKeyboardBarcode(barcode); });
    connect(_reader.get(), &ScanReaderManager::streamError, this,
            [] { log::e("ScanTicketsScreen - ScanReaderManager stream error"); });
    connect(_reader.get(), &ScanReaderManager::streamDone, this,
            [] { log::i("ScanTicketsScreen - ScanReaderManager stream done"); });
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
    // Nothing of the screen runs on: no synchronisation, no reader, no pending pause.
    if (_synchroTimer) {
        _synchroTimer->stop();
    }
    if (_pauseTimer) {
        _pauseTimer->stop();
    }
    _synchronization->stop();
    disconnect(_readerConnection);
    _wedge.reset();
    // The focus moves while the widgets below are destroyed, after this part of the screen is gone.
    disconnect(_focusConnection);
}

bool ScanTicketsScreen::_watchesKeysOf(QObject* target) const {
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget || !isVisible() || widget->window() != window() || !window()->isActiveWindow()) {
        return false;
    }
    // The scan field takes a scanner's keys itself while it can; while the search list is open, its text is
    // a search, and a burst there is a scan all the same.
    const bool scanFieldTakesThem = _scanField && widget == _scanField->field() &&
                                    _scanField->field()->isEnabled() && !_session->state().isManualSearching;
    return !scanFieldTakesThem;
}

bool ScanTicketsScreen::isReady() const {
    return _session->isReady();
}

bool ScanTicketsScreen::isSearchTicket() const {
    return _session->state().isSearchTicket;
}

const std::optional<Ticket>& ScanTicketsScreen::currentTicket() const {
    return _session->state().currentTicket;
}

std::int64_t ScanTicketsScreen::manualCounter() const {
    return _session->state().manualCounter;
}

void ScanTicketsScreen::_initSynchro() {
    if (_synchroTimer && _synchroTimer->isActive()) {
        return;
    }
    _synchroTimer = _timers->createTimer();
    connect(_synchroTimer.get(), &Timer::timeout, this, [sync = _synchronization] {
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
    auto sync = _synchronization;
    auto starting = _session->start();
    co_await starting;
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

QWidget* ScanTicketsScreen::_openDialog(QWidget* dialog, ScanDialogKind kind, bool closeOnOutsideTap,
                                        std::function<void()> onClosed) {
    // The flag of the dialog's kind is held while it is open, however it closes.
    auto hold = [session = _session.get(), kind](bool open) {
        switch (kind) {
        case ScanDialogKind::choice:
            session->setDialogShowing(open);
            break;
        case ScanDialogKind::confirmation:
            session->setConfirmDialogShowing(open);
            break;
        case ScanDialogKind::password:
            session->setPasswordDialogShowing(open);
            break;
        case ScanDialogKind::none:
            break;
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
    navigator->openDialog(dialog, closeOnOutsideTap, [self, hold, onClosed = std::move(onClosed)] {
        if (self) {
            hold(false);
        }
        if (onClosed) {
            onClosed();
        }
    });
    return dialog;
}

void ScanTicketsScreen::closeTopDialog() {
    if (auto* navigator = Navigator::of(this); navigator && navigator->topDialog()) {
        navigator->closeDialog(navigator->topDialog());
    }
}

void ScanTicketsScreen::_showWarningToast(const QString& text) {
    if (auto* toast = WarningToast::showOn(window(), text, _clock, _timers)) {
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
    }
}

void ScanTicketsScreen::playSignal(ResultDisplayStatus verdict, ResultDisplayStampStatus stamp) {
    auto signalling = _signal->animate(verdict, stamp);
}

void ScanTicketsScreen::showState() {
    _refresh();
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
        _panel->_closeDetails();
    }
    _dialogs->askMarkDown(scan, candidates);
}

void ScanTicketsScreen::confirmMarkDown(ScanId scan, BarcodeAuditPtr stamp) {
    if (_panel) {
        _panel->_closeDetails();
    }
    _dialogs->confirmMarkDown(scan, std::move(stamp));
}

void ScanTicketsScreen::tellOlderSubscriptionStamped() {
    _dialogs->tellOlderSubscriptionStamped();
}

QCoro::Task<> ScanTicketsScreen::tellOlderSubscriptionStillValid(std::optional<DateTime> validityEnd) {
    return _dialogs->tellOlderSubscriptionStillValid(std::move(validityEnd));
}

} // namespace quorvel
