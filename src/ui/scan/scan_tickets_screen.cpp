// The scan screen's life, layout and the road of one scan.
#include "ui/scan/scan_tickets_screen.h"

#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_stamp.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/domain/enum/ticket_status.h"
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
#include "ui/common/snack_bar.h"
#include "ui/config/settings_manager.h"
#include "ui/l10n/s.h"
#include "ui/scan/manual_counter_widget.h"
#include "ui/scan/scan_result_signal.h"
#include "ui/scan/survey_history_loader.h"
#include "ui/scan/scan_ticket_choice_widget.h"
#include "ui/shell/desktop_vibration.h"
#include "ui/shell/navigator.h"
#include "ui/shell/qt_alert_sound_player.h"
#include "ui/theme/custom_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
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
    _scanTicketManager = locator.get<ScanTicketManager>();
    _synchronization = locator.get<SynchronizationManager>();
    _stamps = locator.get<BarcodeAuditRepositoryInterface>(scanDatabaseLayer);
    _gates = locator.get<GateRepositoryInterface>(scanKeyValueLayer);
    _zones = locator.get<ZoneRepositoryInterface>(scanKeyValueLayer);
    _eventStore = locator.get<EventRepositoryInterface>(scanDatabaseLayer);
    _users = locator.get<UserRepositoryInterface>(scanKeyValueLayer);
    _devices = locator.get<CurrentDeviceManager>();
    _connection = locator.get<NetworkConnectionManager>();
    _reader = locator.get<ScanReaderManager>();
    _timers = locator.get<TimerSource>();
    _clock = locator.get<Clock>();
    _surveyManager = locator.get<SurveyManager>();
    _surveyHistory = std::make_shared<SurveyHistoryLoader>(_stamps, _clock);
    _signal = std::make_unique<ScanResultSignal>(
        scanScreenServiceOr<Vibration>([] { return std::make_shared<DesktopVibration>(); }),
        scanScreenServiceOr<AlertSoundPlayer>([] { return std::make_shared<QtAlertSoundPlayer>(); }),
        _timers);

    _zone.id = "0";
    _zone.name = "";
    _zone.active = true;
    _zone.image = "image";
    _lastScanAt = DateTime::now(*_clock);

    // Start, in order.
    _connection->startMonitoring();
    _scanAppBarType = _settings->getScanAppBarType();
    _manualCounter = _settings->getScanManualCounter();
    _externalCheckLevel = _settings->getExternalCheckLevel();
    _settings->setManualBarcodeOverride("");
    _initSynchro();
    log::i("ScanTicketsScreen - Init Barcode Reader");
    _readerConnection = connect(_reader.get(), &ScanReaderManager::barcodeRead, this,
                                [this](const QString& text) { _onBarcodeRead(text); });
    connect(_reader.get(), &ScanReaderManager::streamError, this,
            [] { log::e("ScanTicketsScreen - ScanReaderManager stream error"); });
    connect(_reader.get(), &ScanReaderManager::streamDone, this,
            [] { log::i("ScanTicketsScreen - ScanReaderManager stream done"); });
    log::i("ScanTicketScreen - _initMobileCardReader : NFC Manager not supported on this platform (only "
           "Android and "
           "iOS are managed)");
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
    // The focus moves while the widgets below are destroyed, after this part of the screen is gone.
    disconnect(_focusConnection);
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
    auto devices = _devices;
    auto zones = _zones;
    auto eventStore = _eventStore;
    auto gates = _gates;
    auto users = _users;
    auto sync = _synchronization;
    // The local reads first: a stamp needs the device, the zone and the gate.
    try {
        auto readingDevice = devices->getCurrentDevice();
        const Device device = co_await readingDevice;
        if (!self) {
            co_return;
        }
        _device = std::make_shared<Device>(device);
        auto readingZone = zones->findOne("");
        const auto zone = co_await readingZone;
        if (!self) {
            co_return;
        }
        if (zone) {
            _zone = *zone;
        }
        FindArgs everyEvent;
        everyEvent.limit = FindArgs::everyRow;
        auto readingEvents = eventStore->find(std::move(everyEvent));
        auto events = co_await readingEvents;
        if (!self) {
            co_return;
        }
        _events = std::move(events);
        auto readingGate = gates->findOne("");
        const auto gate = co_await readingGate;
        if (!self) {
            co_return;
        }
        _gate = gate ? std::make_shared<Gate>(*gate) : nullptr;
        auto readingUser = users->findOne("");
        const auto user = co_await readingUser;
        if (!self) {
            co_return;
        }
        _isMarkDownAllowed = user && user->isMarkDownRoleAllowed();
    } catch (const std::exception& error) {
        log::e("ScanTicketsScreen - the device, zone, events or gate could not be read", error.what());
        if (!self) {
            co_return;
        }
    }
    _ready = true;
    _getSurveyZoneList();
    _getGatesInfos();
    auto history = _loadSurveyHistoryFromDatabase();
    co_await history;
    if (!self) {
        co_return;
    }
    try {
        auto once = sync->synchronizeOnce();
        co_await once;
    } catch (const std::exception& error) {
        log::e("ScanTicketsScreen - synchronizeOnce failed", error.what());
    }
}

QWidget* ScanTicketsScreen::_openDialog(QWidget* dialog, bool closeOnOutsideTap,
                                        std::function<void()> onClosed) {
    auto* navigator = Navigator::of(this);
    if (!navigator) {
        delete dialog;
        if (onClosed) {
            onClosed();
        }
        return nullptr;
    }
    _refresh();
    navigator->openDialog(dialog, closeOnOutsideTap, std::move(onClosed));
    return dialog;
}

void ScanTicketsScreen::_closeTopDialog() {
    if (auto* navigator = Navigator::of(this); navigator && navigator->topDialog()) {
        navigator->closeDialog(navigator->topDialog());
    }
}

QString ScanTicketsScreen::_cut(const QString& text) const {
    return QString::fromStdString(CurrentDeviceManager::shortened(text.toStdString()));
}

void ScanTicketsScreen::showWarningToast(const QString& text) {
    if (auto* bar = SnackBar::showOn(window(), text, CustomTheme::orange, std::chrono::seconds(5))) {
        bar->setObjectName(QStringLiteral("scanWarningToast"));
    }
}

void ScanTicketsScreen::_warnSearchPending(const std::string& from) {
    log::i("ScanTicketsScreen - " + from + " : Last scanned barcode ( " + _barcodeScanned +
           " ) always in search -> Ignored !!!");
    const S s = S::of(this);
    showWarningToast(s.ticketSearchPendingWarningMessageStart() + "\n" +
                     QString::fromStdString(_barcodeScanned) + "\n\n" +
                     s.ticketSearchPendingWarningMessageEnd());
}

void ScanTicketsScreen::_onBarcodeRead(const QString& given) {
    QString text = given;
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (text.isEmpty()) {
        return;
    }
    const DateTime now = DateTime::now(*_clock);
    const std::string manual = _settings->getManualBarcodeOverride();
    log::i("ScanTicketsScreen - On Barcode Read : " + text.toStdString() + ", lastScan : " +
           _lastScanAt.toIso8601String() + ", now : " + now.toIso8601String() + ", manualBarcode=" + manual);
    if (_isSearchTicket || !_ready) {
        _warnSearchPending();
        return;
    }
    // Compared as it was kept: a long text is kept cut.
    const std::string cut = _cut(text).toStdString();
    const bool withinWindow = !_lastScanAt.add(repeatWindow).isBefore(now);
    if (withinWindow && (_isPasswordDialogShowing || (manual.empty() && cut == _lastScanText))) {
        log::w("ScanTicketScreen - Barcode read on last 5s : " + cut + " - Ignored");
        return;
    }
    if (_isDialogShowing || _isConfirmDialogShowing) {
        _isDialogShowing = false;
        _isConfirmDialogShowing = false;
        _closeTopDialog();
    }
    _lastScanText = cut;
    _lastScanAt = now;
    _surveyOptionChosen = nullptr;
    _isOlderSubscription = false;
    log::i("_onBarcodeRead scan SCREEN : " + _lastScanText);
    auto lookup = _onSearchBarcodeRead(_lastScanText);
}

QCoro::Task<> ScanTicketsScreen::_onSearchBarcodeRead(std::string text) {
    QPointer<ScanTicketsScreen> self(this);
    log::i("ScanTicketsScreen - On Search Barcode Read : " + text +
           ", isManualBarcode=" + (isManualBarcode ? "true" : "false"));
    _resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    if (_isSearchTicket) {
        _warnSearchPending();
        co_return;
    }
    isManualBarcode = !_settings->getManualBarcodeOverride().empty();
    _currentTicket.reset();
    _isOfflineEntryValidationShown = false;
    _isOfflineEntryValidated = false;
    _barcodeScanned = CurrentDeviceManager::shortened(text);
    _lastScanAt = DateTime::now(*_clock);
    _isSearchTicket = true;
    _isStartingScreen = false;
    _isBlockingSurveyCompleted = false;
    _idxZoneRuleChosen = -1;
    _refresh();
    bool decided = true;
    try {
        auto lookingUp = _lookUp(text);
        co_await lookingUp;
    } catch (const std::exception& error) {
        decided = false;
        // Nothing is written for a lookup that failed; the next scan must not be refused for it.
        log::e("ScanTicketsScreen - lookup of " + text + " failed", error.what());
        if (self) {
            showWarningToast(S::of(this).scanLookupFailed());
        }
    }
    if (!self) {
        co_return;
    }
    // A survey analysis of the ticket shown may still run: scans wait for it too.
    _isSearchTicket = _surveyChecksPending > 0;
    _refresh();
    // Written once the decision is on screen and any stamp it makes is on disk: what a watcher outside the
    // process (the end-to-end tests) waits for. A ticket still to be chosen is no decision yet.
    if (decided && _currentTicket) {
        log::i("ScanTicketsScreen - decision shown for " + text);
    }
}

QCoro::Task<> ScanTicketsScreen::_lookUp(std::string text) {
    QPointer<ScanTicketsScreen> self(this);
    auto manager = _scanTicketManager;
    if (manager->isBarcodeNeedToVerifyExternally(text)) {
        auto external = _stampExternal(text, _settings->getAutomaticStamp());
        co_await external;
        co_return;
    }
    auto local = manager->getTicketsFromBarcode(text);
    auto tickets = co_await local;
    if (!self) {
        co_return;
    }
    const S s = S::of(this);
    const QString subtitle = "\n" + s.scanDetailsBarcode(1) + " " + QString::fromStdString(text);
    if (tickets.size() == 1) {
        auto resolving = manager->resolveLocalSubscriptionForControl(tickets.front());
        Ticket resolved = co_await resolving;
        if (!self) {
            co_return;
        }
        _isOlderSubscription = resolved.id != tickets.front().id;
        _currentTicket = std::move(resolved);
        _displayCurrentTicket();
        co_return;
    }
    if (tickets.size() > 1) {
        _setManualBarcodeOverride(text);
        _isStartingScreen = true;
        _showTicketChoiceDialog(s.chooseOneTicket(), subtitle, std::move(tickets));
        co_return;
    }
    std::vector<Ticket> candidates;
    if (_externalCheckLevel >= 1 && !_connection->isDegradedMode()) {
        auto online = manager->getTicketWithApiFromBarcode(text, _events, _zone);
        candidates = co_await online;
        if (!self) {
            co_return;
        }
    }
    if (candidates.empty()) {
        _currentTicket = ScanStamp::placeholderTicket(text);
        _displayCurrentTicket();
        co_return;
    }
    if (candidates.size() == 1) {
        _currentTicket = std::move(candidates.front());
        _displayCurrentTicket();
        _recordExternalScanSessionIfNeeded(text);
        co_return;
    }
    const Ticket* reference = &candidates.front();
    for (const auto& candidate : candidates) {
        const bool read = candidate.barcodeRead && candidate.barcodeRead->value == text;
        const bool holds =
            candidate.barcodes && std::any_of(candidate.barcodes->begin(), candidate.barcodes->end(),
                                              [&](const auto& b) { return b && b->value == text; });
        if (read || holds) {
            reference = &candidate;
            break;
        }
    }
    const std::string number = reference->subNumber.value_or("");
    const bool oneSubscription =
        !number.empty() && std::all_of(candidates.begin(), candidates.end(),
                                       [&](const Ticket& t) { return t.subNumber.value_or("") == number; });
    if (oneSubscription) {
        Ticket winner = manager->selectSoonestValidSubscription(*reference, candidates);
        _isOlderSubscription = winner.id != reference->id;
        _currentTicket = std::move(winner);
        _displayCurrentTicket();
        _recordExternalScanSessionIfNeeded(text);
        co_return;
    }
    _setManualBarcodeOverride(text);
    _isStartingScreen = true;
    _showTicketChoiceDialog(s.chooseOneTicket(), subtitle, std::move(candidates));
}

QCoro::Task<> ScanTicketsScreen::_stampExternal(std::string text, bool record) {
    QPointer<ScanTicketsScreen> self(this);
    _isSearchTicket = true;
    _isStartingScreen = false;
    _refresh();
    auto manager = _scanTicketManager;
    auto checking =
        manager->verifyExternally(_settings->getAgent(), text, _device ? _device->id : std::string(),
                                  record ? "scan_live" : "check", _zone.id);
    auto tickets = co_await checking;
    if (!self) {
        co_return;
    }
    if (!tickets.empty()) {
        Ticket ticket = std::move(tickets.front());
        ticket.passRemaining = ticket.passRemaining.value_or(0);
        ticket.passCount = ticket.passCount.value_or(0);
        _currentTicket = std::move(ticket);
        _displayCurrentTicket(record);
        _recordExternalScanSessionIfNeeded(text);
    } else {
        _currentTicket = ScanStamp::placeholderTicket(text);
        _displayCurrentTicket();
    }
    _isSearchTicket = false;
    _refresh();
}

void ScanTicketsScreen::_recordExternalScanSessionIfNeeded(const std::string& text) {
    if (_currentTicket && _currentTicket->isScanExternal == true) {
        _scanTicketManager->recordExternalScanSession(text, *_currentTicket, _zone.id, _idxZoneRuleChosen);
    }
}

void ScanTicketsScreen::_displayCurrentTicket(bool forceStamp) {
    _resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    _dropSurveyOfReplacedTicket();
    bool needToStamp = false;
    std::int64_t type = BarcodeAuditType::unknown;
    if (_surveyOptionChosen) {
        needToStamp = true;
        type = _currentTicket ? BarcodeAuditType::markedManual : BarcodeAuditType::surveyAnswer;
        if (_currentTicket) {
            _verdict = SurveyManager::getTicketDisplayStatus(&*_currentTicket, _surveyOptionChosen.get(),
                                                             *_scanTicketManager);
        }
    } else if (!_currentTicket) {
        log::e("ScanTicketsScreen - _displayCurrentTicket error : _currentTicket and surveyOption are null");
    } else if (_currentTicket->status == TicketStatus::unknown) {
        needToStamp = true;
        _verdict = ResultDisplayStatus::notValid;
        if (_connection->isDegradedMode()) {
            type = BarcodeAuditType::unknownOffline;
            _isOfflineEntryValidationShown = _settings->getOfflineEntryValidationEnable();
            _isOfflineEntryValidated = false;
        } else {
            type = BarcodeAuditType::unknown;
            _isOfflineEntryValidationShown = false;
        }
    } else {
        const auto decision =
            _scanTicketManager->statusChecker(*_currentTicket, _gate.get(), 0, _idxZoneRuleChosen, false);
        _idxZoneRuleChosen = decision.idxZoneRule.value_or(-1);
        needToStamp = decision.needToStamp;
        type = decision.auditType.value_or(0);
        _verdict = _scanTicketManager->getResultDisplay(*_currentTicket);
        const bool automatic = _settings->getAutomaticStamp();
        _isAutoStamped = automatic && _verdict == ResultDisplayStatus::valid && !isManualBarcode;
        if (_isAutoStamped) {
            needToStamp = true;
        }
        if (isManualBarcode) {
            needToStamp = false;
        } else if (_verdict == ResultDisplayStatus::warning) {
            _animateStamp(ResultDisplayStatus::warning);
        }
        if (_currentTicket->isScanExternal == true) {
            // The server recorded it, or was asked only to check it.
            needToStamp = false;
            if (automatic || forceStamp) {
                _animateStamp(_verdict);
                _isAutoStamped = true;
            } else {
                if (_currentTicket->status != TicketStatus::valid) {
                    _animateStamp(_verdict);
                }
                _isAutoStamped = false;
            }
        }
    }
    _refresh();
    if (!needToStamp || (_currentTicket && _surveyOptionChosen)) {
        return;
    }
    if (_isBlockingSurveyActive) {
        log::i("ScanTicketsScreen - Stamp blocked due to active blocking survey");
        return;
    }
    // A refusal never waits for a survey.
    if (!_currentTicket || _currentTicket->status != TicketStatus::valid ||
        !BarcodeAuditType::isEntry(type)) {
        auto writing = _stampTicket(type);
    } else {
        _stampTicketWithSurveyAnalysis(type);
    }
}

void ScanTicketsScreen::_setManualBarcodeOverride(const std::string& text) {
    _settings->setManualBarcodeOverride(text);
    isManualBarcode = !text.empty();
}

void ScanTicketsScreen::_showTicketChoiceDialog(const QString& title, const QString& subtitle,
                                                std::vector<Ticket> tickets) {
    _isDialogShowing = true;
    _animateStamp(ResultDisplayStatus::warning);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    QPointer<QWidget> dialogHolder;
    auto* cancel = new SecondaryActionButtonWidget(
        S::of(this).cancel(), [] {}, true);
    cancel->setObjectName(QStringLiteral("ticketChoiceCancelButton"));
    auto* dialog = new ChoiceDialogWidget({cancel}, title, subtitle, list);
    dialog->setObjectName(QStringLiteral("ticketChoiceDialog"));
    QPointer<QWidget> opened(dialog);
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        ScanTicketChoiceWidget::Config card;
        card.ticket = tickets[i];
        card.gate = _gate;
        card.isFullTicket = true;
        card.onSelect = [this](const Ticket& ticket) { _onSelectTicketChoiceButton(ticket); };
        auto* row = new ScanTicketChoiceWidget(std::move(card));
        row->setObjectName(QStringLiteral("ticketChoiceRow%1").arg(i));
        rows->addWidget(row);
    }
    connect(cancel, &QPushButton::clicked, this, [this, opened] {
        if (opened) {
            Navigator::of(this)->closeDialog(opened);
        }
    });
    _openDialog(dialog, true, [this] {
        _isDialogShowing = false;
        _refresh();
    });
}

void ScanTicketsScreen::_onSelectTicketChoiceButton(const Ticket& chosen) {
    QPointer<ScanTicketsScreen> self(this);
    auto manager = _scanTicketManager;
    auto resolve = [](std::shared_ptr<ScanTicketManager> m, Ticket ticket, QPointer<ScanTicketsScreen> screen,
                      std::string chosenId) -> QCoro::Task<> {
        auto resolving = m->resolveLocalSubscriptionForControl(std::move(ticket));
        Ticket resolved = co_await resolving;
        if (!screen) {
            co_return;
        }
        screen->_isOlderSubscription = resolved.id != chosenId;
        screen->_isStartingScreen = false;
        screen->_currentTicket = std::move(resolved);
        screen->_isSearchTicket = false;
        screen->_surveyOptionChosen = nullptr;
        screen->_idxZoneRuleChosen = -1;
        screen->_closeTopDialog();
        screen->_displayCurrentTicket();
        const std::string read =
            screen->_currentTicket->barcodeRead && screen->_currentTicket->barcodeRead->value
                ? *screen->_currentTicket->barcodeRead->value
                : screen->_barcodeScanned;
        screen->_recordExternalScanSessionIfNeeded(read);
    };
    auto running = resolve(manager, chosen, self, chosen.id);
}

bool ScanTicketsScreen::_isBlocked() const {
    return _isDialogShowing || _isConfirmDialogShowing || _isPasswordDialogShowing ||
           _isBlockingSurveyDisplayed;
}

} // namespace quorvel
