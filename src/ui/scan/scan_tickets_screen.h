#pragma once

#include "core/application/service/config_resume.h"
#include "core/application/service/manual_search_controller.h"
#include "ui/scan/scan_session_host.h"
#include "ui/scan/scan_ticket_all_details_widget.h"
#include "ui/scan/scan_tickets_widget.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel {

class AlertSoundPlayer;
class BarcodeAuditRepositoryInterface;
class Clock;
class CurrentDeviceManager;
class EventRepositoryInterface;
class GateRepositoryInterface;
class ImageLoaderInterface;
class ManualCounterWidget;
class NetworkConnectionManager;
class ResponsiveLayout;
class ScanReaderManager;
class ScanFieldKeys;
class ScanResumeOverlay;
class ScanSearchRow;
class ScanSurveyColumn;
class ScanTicketManager;
class SearchTicketWidget;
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

// The screen the agent scans at: it shows what its scan session decides, and wires the parts that answer the
// session (its host) and read the keys typed over it. The flow itself, and its state, are the session's.
class ScanTicketsScreen : public QWidget {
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

    // The configuration résumé is open over the screen: the scan field waits for it.
    bool isResumeExpanded() const { return _isResumeExpanded; }
    ScanSession& session() { return _host->session(); }
    const ScanSession& session() const { return _host->session(); }

private:
    // Life and layout.
    QCoro::Task<> _loadAfterFirstFrame();
    QCoro::Task<> _loadConfigResume();
    void _initSynchro();
    QWidget* _buildDesktop(QWidget* parent);
    QWidget* _buildMobile(QWidget* parent);
    ScanResumeOverlay* _buildResume(QWidget* screen);
    void _refresh();
    void _refreshControls();
    void _refreshPanel();
    // The open résumé and the dialogs over the screen that a scan makes give way (those reading the reader
    // themselves stay: a scan never answers them).
    QList<QPointer<QWidget>> _whatCoversTheResult() const;
    void _giveWayToTheVerdict(const QList<QPointer<QWidget>>& covering);

    // A phone's bar offers the search, and the surveys and their log when a phone may answer them.
    bool isFreeOnMobileNeededToBeDisplayed() const;
    void _offerMobileBarItems();

    // The mobile bar's search dialog.
    void _onTapSearchTickets();

    Services _services;
    std::unique_ptr<ScanSessionHost> _host;
    // After the session it reads: gone first.
    std::unique_ptr<ScanFieldKeys> _keys;
    std::unique_ptr<Timer> _synchroTimer;
    QMetaObject::Connection _readerConnection;

    // What only the screen knows of itself.
    std::int64_t _scanAppBarType = 0;

    // Widgets.
    ResponsiveLayout* _layout = nullptr;
    QPointer<SearchTicketWidget> _searchBar;
    QPointer<ScanSearchRow> _searchRow;
    QPointer<ScanTicketsWidget> _panel;
    QPointer<ManualCounterWidget> _counter;
    QPointer<ScanResumeOverlay> _resumeOverlay;
    // The configuration the résumé shows, read once after the session's own reads; kept across rebuilds.
    std::optional<ConfigResume> _configResume;
    bool _isResumeExpanded = false;
    QPointer<ScanSurveyColumn> _surveyColumn;
};

} // namespace quorvel
