#pragma once

#include "core/application/service/survey_analysis_result.h"
#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/value_object/date_time.h"
#include "ui/scan/survey_log_entry.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace quorvel {

class BarcodeAuditRepositoryInterface;
class Clock;
class CommonSearchFilterWidget;
class CurrentDeviceManager;
class EventRepositoryInterface;
class GateRepositoryInterface;
class ManualCounterWidget;
class NetworkConnectionManager;
class ResponsiveLayout;
class ScanReaderManager;
class ScanResultSignal;
class ScanTicketsWidget;
class ScanTicketManager;
class SearchTicketWidget;
struct ManualSearchDialogResult;
class SettingsManager;
class SurveyHistoryLoader;
class SurveyManager;
class SynchronizationManager;
class Timer;
class TimerSource;
class UserRepositoryInterface;
class ZoneRepositoryInterface;

// The screen the agent scans at: each barcode to a decision on display and, where the decision or the agent
// says so, a stamp committed to the local database for the synchronisation to send.
class ScanTicketsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds repeatWindow{5};
    static constexpr std::chrono::seconds synchroEvery{5};

    explicit ScanTicketsScreen(QWidget* parent = nullptr);
    ~ScanTicketsScreen() override;

    // Set once the device, zone, events and gate are read: scans are refused before.
    bool isReady() const { return _ready; }
    bool isSearchTicket() const { return _isSearchTicket; }
    const std::optional<Ticket>& currentTicket() const { return _currentTicket; }
    std::int64_t manualCounter() const { return _manualCounter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The road of one scan.
    void _onBarcodeRead(const QString& text);
    QCoro::Task<> _onSearchBarcodeRead(std::string text);
    QCoro::Task<> _lookUp(std::string text);
    QCoro::Task<> _stampExternal(std::string text, bool record);
    void _recordExternalScanSessionIfNeeded(const std::string& text);
    void _displayCurrentTicket(bool forceStamp = false);
    void _showTicketChoiceDialog(const QString& title, const QString& subtitle, std::vector<Ticket> tickets);
    void _onSelectTicketChoiceButton(const Ticket& ticket);
    void _setManualBarcodeOverride(const std::string& text);
    void showWarningToast(const QString& text);
    void _warnSearchPending(const std::string& from = "_onBarcodeRead");

    // Stamps and their signals.
    QCoro::Task<bool> _stampTicket(std::int64_t type, BarcodeAuditPtr linked = nullptr);
    void _stampTicketWithSurveyAnalysis(std::int64_t type);
    void _animateStamp(ResultDisplayStatus verdict);

    // The agent's actions.
    void _onTapStampButton();
    void _showZoneRuleChoiceDialog();
    void _onSelectZoneRule(std::int64_t index, bool fromPopup);
    void _showConfirmZoneRuleChoiceDialog(std::int64_t index);
    void _onAcceptZoneRuleChoiceButton(QWidget* dialog);
    void _onCancelZoneRuleChoiceButton(QWidget* dialog);
    QCoro::Task<> _onTapMarkDown();
    void _showConfirmCancelBarcodeAuditChoiceDialog(BarcodeAuditPtr stamp);
    void _onTapValidateOfflineEntry();
    void _onResetManualCounter();

    // Life and layout.
    QCoro::Task<> _loadAfterFirstFrame();
    void _initSynchro();
    void _getGatesInfos();
    void _showGateConfirmationDialog();
    void _onChangeGateChoiceButton();
    QWidget* _buildDesktop(QWidget* parent);
    QWidget* _buildMobile(QWidget* parent);
    bool _isBlocked() const;
    void _refresh();
    QString _cut(const QString& text) const;
    QWidget* _openDialog(QWidget* dialog, bool closeOnOutsideTap, std::function<void()> onClosed);
    void _closeTopDialog();
    void _guardScanFieldFocus(QWidget* old, QWidget* now);

    // Services of the screen's life.
    std::shared_ptr<SettingsManager> _settings;
    std::shared_ptr<ScanTicketManager> _scanTicketManager;
    std::shared_ptr<SynchronizationManager> _synchronization;
    std::shared_ptr<BarcodeAuditRepositoryInterface> _stamps;
    std::shared_ptr<GateRepositoryInterface> _gates;
    std::shared_ptr<ZoneRepositoryInterface> _zones;
    std::shared_ptr<EventRepositoryInterface> _eventStore;
    std::shared_ptr<UserRepositoryInterface> _users;
    std::shared_ptr<CurrentDeviceManager> _devices;
    std::shared_ptr<NetworkConnectionManager> _connection;
    std::shared_ptr<ScanReaderManager> _reader;
    std::shared_ptr<TimerSource> _timers;
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<ScanResultSignal> _signal;
    std::unique_ptr<Timer> _synchroTimer;
    std::unique_ptr<Timer> _pauseTimer;
    QMetaObject::Connection _readerConnection;
    QMetaObject::Connection _focusConnection;

    // The screen's state.
    std::optional<Ticket> _currentTicket;
    std::string _barcodeScanned;
    std::string _lastScanText;
    DateTime _lastScanAt;
    std::int64_t _idxZoneRuleChosen = -1;
    SurveyOptionPtr _surveyOptionChosen;
    bool _isSearchTicket = false;
    bool _isStartingScreen = true;
    bool _isAutoStamped = false;
    bool _isOlderSubscription = false;
    bool isManualBarcode = false;
    bool _isDialogShowing = false;
    bool _isConfirmDialogShowing = false;
    bool _isPasswordDialogShowing = false;
    bool _isOfflineEntryValidationShown = false;
    bool _isOfflineEntryValidated = false;
    bool _isMarkDownAllowed = false;
    bool _ready = false;
    bool _droppingUntilEnter = false;
    ResultDisplayStampStatus _resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    ResultDisplayStatus _verdict = ResultDisplayStatus::notValid;
    std::int64_t _externalCheckLevel = 1;
    std::int64_t _scanAppBarType = 0;
    std::int64_t _manualCounter = 0;
    Zone _zone;
    GatePtr _gate;
    DevicePtr _device;
    std::vector<Event> _events;

    // The manual search's side of the screen.
    bool _isManualSearching = false;
    QString _previousSearch;
    QString _currentSearchText;

    // A blocking survey waiting for its answer, and the ticket it was raised for.
    bool _isBlockingSurveyActive = false;
    bool _isBlockingSurveyDisplayed = false;
    bool _isBlockingSurveyCompleted = false;
    std::optional<SurveyAnalysisResult> _surveyAnalysisResult;

    friend struct ScanSurveyFlowsTestAccess; // reaches the manual search's hand-over and the dialog flag
    // The survey flows: the zone's surveys, an entry held until its blocking survey is answered, answers
    // recorded alone, the mobile survey dialogs, the survey log and a ticket picked in the manual search.
    QCoro::Task<> _onTicketSelectedWithSurveyAnalysis(Ticket ticket, std::string barcode, QString searchText);
    void _getSurveyZoneList();
    void _displaySurveys(const SurveyZoneList& list);
    QCoro::Task<> _stampWithSurveyCheck(std::int64_t type);
    QCoro::Task<bool> _checkAndHandleBlockingSurvey(Ticket ticket, std::string barcode);
    void _dropSurveyOfReplacedTicket();
    void _forceSurveyZone();
    void _onSurveyOptionTouch();
    void _onSurveyOptionSelected(const SurveyOption& option, QWidget* fromDialog = nullptr);
    QCoro::Task<> _handleBlockingSurveyResponse(SurveyOption option);
    void _handleCancelActionWithFlow(const SurveyOption& option);
    QCoro::Task<> _handleCreateActionWithFlow(SurveyOption option);
    void _clearBlockingSurveyState();
    bool isFreeOnMobileNeededToBeDisplayed() const;
    void _offerMobileBarItems();
    void _onTapSurveyZone();
    void _onTapSurveyLog();
    QWidget* _openSurveyDialog(QWidget* content, int topGap, bool highlighted, bool forced);
    QWidget* _openSurveyPanelDialog(bool forced, const QString& name);
    QCoro::Task<> _loadSurveyHistoryFromDatabase();
    QCoro::Task<> _addSurveyLogEntry();
    std::optional<SurveyLogEntry> _pendingSurveyLogEntry() const;
    bool _isSurveyHighlighted() const;
    QWidget* _newSurveyPanel(QWidget* parent, std::function<QWidget*()> dialog);
    QWidget* _buildSurveyColumn(QWidget* parent);
    void _refreshSurveys();
    QCoro::Task<bool> _writeStamps(std::vector<BarcodeAudit> batch);

    std::shared_ptr<SurveyManager> _surveyManager;
    std::shared_ptr<SurveyHistoryLoader> _surveyHistory;
    SurveyZoneList _surveyZoneList;
    SurveyZoneList _displayedSurveyZoneList;
    std::vector<SurveyLogEntry> _surveyLogEntries;
    bool _isSurveyPhysicalReturnEnabled = false;
    int _surveyChecksPending = 0;          // analyses under way: scans wait as for a lookup
    std::uint64_t _surveyViewsVersion = 0; // bumped when the panel's surveys or the log's lines change
    std::optional<std::tuple<std::uint64_t, bool, bool>> _surveyViewsBuilt;
    QPointer<QWidget> _surveyColumn;
    QPointer<QWidget> _forcedSurveyDialog;
    QPointer<QWidget> _surveyDialog;
    QPointer<QWidget> _surveyLogDialog;
    // The ticket area's side of the screen: its details dialog, and a linked ticket chosen in it.
    void _onShowingDialog(bool showing);
    void _onLinkedTicketChosen(const Ticket& ticket);
    // The desktop search bar (the idle field is the scan field) and the screen's side of the manual search.
    QPointer<SearchTicketWidget> _searchBar;
    QPointer<QWidget> _searchRow;
    QPointer<QWidget> _restoreSearchButton;
    QWidget* _buildSearchRow(QWidget* parent);
    void _onManualSearching(bool open);
    void _onClearSearch();
    void _onRestoreSearch();
    // A barcode typed or checked online, not a ticket chosen by hand.
    void _onTypedBarcodeRead(const QString& barcode);
    // The mobile bar's search, as a dialog over the window, and what it closed with.
    void _onTapSearchTickets();
    void _onSearchDialogClosed(const ManualSearchDialogResult& result);

    // Widgets.
    ResponsiveLayout* _layout = nullptr;
    QPointer<CommonSearchFilterWidget> _scanField;
    QPointer<ScanTicketsWidget> _panel;
    QPointer<ManualCounterWidget> _counter;
};

} // namespace quorvel
