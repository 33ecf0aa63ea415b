#pragma once

#include "core/application/service/config_resume.h"
#include "core/application/service/manual_search_controller.h"
#include "core/application/service/scan_request.h"
#include "core/application/service/scan_session_display.h"
#include "ui/common/keyboard_wedge_reader.h"
#include "ui/scan/scan_session_dialogs.h"
#include "ui/scan/scan_tickets_widget.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class AlertSoundPlayer;
class BarcodeAuditRepositoryInterface;
class Clock;
class CommonSearchFilterWidget;
class CurrentDeviceManager;
class EventRepositoryInterface;
class GateRepositoryInterface;
class ImageLoaderInterface;
class ManualCounterWidget;
class NetworkConnectionManager;
class ResponsiveLayout;
class ScanReaderManager;
class ScanResultSignal;
class ScanResumeOverlay;
class ScanGateConfirmation;
class ScanSearchRow;
class ScanSession;
class ScanSurveyColumn;
class ScanSurveyDialogs;
class ScanTicketManager;
class ScreenBurstRoute;
class SearchTicketWidget;
struct ManualSearchDialogResult;
class SettingsManager;
class SurveyManager;
class SynchronizationManager;
class Timer;
class TimerSource;
class UserRepositoryInterface;
class ShowRepositoryInterface;
class Vibration;
class ZoneEventRepositoryInterface;
class ZoneRepositoryInterface;

// The screen the agent scans at: it shows what its scan session decides and asks the agent what the session
// needs to know. The flow itself, and its state, are the session's.
class ScanTicketsScreen : public QWidget, private ScanSessionDisplay {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds synchroEvery{5};
    // A notice that must stay (the session ended) comes back once a scan's verdict was this long in sight.
    static constexpr std::chrono::seconds verdictBeforeNotice{5};

    struct Services {
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<SynchronizationManager> synchronization;
        std::shared_ptr<NetworkConnectionManager> network;
        std::shared_ptr<ScanReaderManager> scanReader;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<Clock> clock;
        // The verdict's signal.
        std::shared_ptr<Vibration> vibration;
        std::shared_ptr<AlertSoundPlayer> alertSound;
        // The screen's own: it keeps the entries the server's verification admitted.
        std::shared_ptr<ScanTicketManager> scanTicketManager;
        std::shared_ptr<SurveyManager> surveyManager;
        std::shared_ptr<CurrentDeviceManager> devices;
        // The configuration the device scans with, and the agent signed in on it.
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;
        std::shared_ptr<GateRepositoryInterface> chosenGate;
        std::shared_ptr<UserRepositoryInterface> signedInUser;
        // As downloaded, and the stamps made here.
        std::shared_ptr<EventRepositoryInterface> localEvents;
        std::shared_ptr<ZoneEventRepositoryInterface> localZoneEvents;
        std::shared_ptr<ShowRepositoryInterface> localShows;
        std::shared_ptr<GateRepositoryInterface> localGates;
        std::shared_ptr<BarcodeAuditRepositoryInterface> localStamps;
        // None: the subscriber's photos are never fetched.
        std::shared_ptr<ImageLoaderInterface> photoLoader;
        // The manual search of the search bar and of the mobile bar's dialog.
        ManualSearchController::Services search;

        // What the ticket area under the search reads; `details`: how the details read what they show.
        ScanTicketsWidget::Services ticketArea(ScanTicketAllDetailsWidget::Services details) const;
    };

    explicit ScanTicketsScreen(Services services, QWidget* parent = nullptr);
    ~ScanTicketsScreen() override;

    // Set once the device, zone, events and gate are read: scans are refused before.
    bool isReady() const;
    bool isSearchTicket() const;
    const std::optional<Ticket>& currentTicket() const;
    std::int64_t manualCounter() const;
    // The configuration résumé is open over the screen: the scan field waits for it.
    bool isResumeExpanded() const { return _isResumeExpanded; }
    ScanSession& session() { return *_session; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the session asks of the screen.
    void showState() override;
    void afterShown(std::function<void()> shown) override;
    void showWarning(ScanWarning warning, const std::string& barcode) override;
    void playSignal(ResultDisplayStatus verdict, ResultDisplayStampStatus stamp) override;
    void closeTopDialog() override;
    void askTicketChoice(ScanId scan, std::vector<Ticket> tickets, const std::string& barcode,
                         bool online) override;
    void askZoneRule(ScanId scan, const Ticket& ticket, std::vector<std::int64_t> offered) override;
    void confirmZoneRule(ScanId scan, const Ticket& ticket, std::int64_t index) override;
    void askMarkDown(ScanId scan, const Ticket& ticket, BarcodeAuditList candidates) override;
    void confirmMarkDown(ScanId scan, BarcodeAuditPtr stamp) override;
    void tellOlderSubscriptionStamped() override;
    QCoro::Task<> tellOlderSubscriptionStillValid(std::optional<DateTime> validityEnd) override;
    void confirmGate(ScanId scan, const Gate& gate) override;
    void askGatePassword(ScanId scan) override;
    void holdForBlockingSurvey() override;
    void dropBlockingSurvey() override;

    // Life and layout.
    QCoro::Task<> _loadAfterFirstFrame();
    QCoro::Task<> _loadConfigResume();
    void _initSynchro();
    QWidget* _buildDesktop(QWidget* parent);
    QWidget* _buildMobile(QWidget* parent);
    ScanTicketsWidget::Services _ticketArea() const;
    // What the ticket cards read, through the session.
    ScanTicketChoiceWidget::Services _ticketCards() const;
    ScanResumeOverlay* _buildResume(QWidget* screen);
    void _refresh();
    void _refreshControls();
    void _refreshPanel();
    QWidget* _openDialog(QWidget* dialog, ScanDialogHold hold, bool closeOnOutsideTap,
                         std::function<void()> onClosed);
    void _guardScanFieldFocus(QWidget* old, QWidget* now);
    // How the keys typed into this control, or a dialog over the screen, are read: a scanner's burst is a
    // scan; a barcode typed at any pace on a control that takes no text is read whole; a secret is not read.
    KeyboardWedgeReader::KeyRoute _burstRouteOf(QWidget* target) const;
    bool _scanFieldHoldsBackKeys() const;
    // The scan field may take the focus: shown, enabled, and nothing over the screen holds the keys.
    bool _scanFieldMayTakeFocus() const;
    void _focusScanFieldAfterAnswer();
    // The one door of the screen's barcodes and picks to its session; a scan it takes is seen (scanTaken).
    void _scan(ScanRequest request);
    // The open résumé and the dialogs over the screen that a scan makes give way (those reading the reader
    // themselves stay: a scan never answers them).
    QList<QPointer<QWidget>> _whatCoversTheResult() const;
    void _giveWayToTheVerdict(const QList<QPointer<QWidget>>& covering);
    void _showWarningToast(const QString& text);

    // A phone's bar offers the search, and the surveys and their log when a phone may answer them.
    bool isFreeOnMobileNeededToBeDisplayed() const;
    void _offerMobileBarItems();

    // The mobile bar's search dialog.
    void _onTapSearchTickets();

    Services _services;
    std::unique_ptr<ScanSession> _session;
    std::unique_ptr<ScanSessionDialogs> _dialogs;
    std::unique_ptr<ScanSurveyDialogs> _surveyDialogs;
    std::unique_ptr<ScanGateConfirmation> _gate;
    std::unique_ptr<ScanResultSignal> _signal;
    std::unique_ptr<Timer> _synchroTimer;
    QPointer<ScreenBurstRoute> _burstRoute;
    QMetaObject::Connection _readerConnection;
    QMetaObject::Connection _focusConnection;

    // What only the screen knows of itself.
    std::int64_t _scanAppBarType = 0;
    // The keys typed into the scan field while it could not take them, up to their Enter.
    std::optional<QString> _heldBackBarcode;

    // Widgets.
    ResponsiveLayout* _layout = nullptr;
    QPointer<CommonSearchFilterWidget> _scanField;
    QPointer<SearchTicketWidget> _searchBar;
    QPointer<ScanSearchRow> _searchRow;
    QPointer<ScanTicketsWidget> _panel;
    QPointer<ManualCounterWidget> _counter;
    QPointer<ScanResumeOverlay> _resumeOverlay;
    // The configuration the résumé shows, read once after the session's own reads; kept across rebuilds.
    std::optional<ConfigResume> _configResume;
    bool _isResumeExpanded = false;
    bool _panelRefreshQueued = false;
    // What waits for the queued redraw of the ticket area.
    std::vector<std::function<void()>> _afterPanelRefresh;
    QPointer<ScanSurveyColumn> _surveyColumn;
};

} // namespace quorvel
