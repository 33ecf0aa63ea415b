#pragma once

#include "ui/common/responsive_layout.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class EventRepositoryInterface;
class GateRepositoryInterface;
class GaugeWidget;
class MenuScanAreaWidget;
class SettingsManager;
class ShowRepositoryInterface;
class TicketRepositoryInterface;
class TimerSource;
class ZoneEventRepositoryInterface;
class ZoneRepositoryInterface;

// The résumé after a download: the gauge of entries, the chosen events or shows, and at the bottom the
// reload-for-today and Scan buttons. Scan leads to the scan screen, or first to the gate choice (behind the
// classic password while the security pop-up is on) when gates are stored and none is chosen.
class DownloadedTicketsResumeWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;
        std::shared_ptr<GateRepositoryInterface> chosenGate; // the gate this device scans at
        std::shared_ptr<GateRepositoryInterface> localGates; // the gates the download stored
        std::shared_ptr<TicketRepositoryInterface> localTickets;
        std::shared_ptr<TimerSource> timers; // the gauge's delayed counts
        // The chosen events or shows as the download stored them.
        std::shared_ptr<EventRepositoryInterface> localEvents;
        std::shared_ptr<ZoneEventRepositoryInterface> localZoneEvents;
        std::shared_ptr<ShowRepositoryInterface> localShows;
    };

    explicit DownloadedTicketsResumeWidget(Services services, QWidget* parent = nullptr);

    GaugeWidget* gauge() const { return _gauge; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _onTapScanButton();
    void _openGateChoice();
    void _rebuild();
    void _placeScanArea();

    Services _services;
    ResponsiveLayout::Kind _kind = ResponsiveLayout::Kind::mobile;
    bool _built = false;
    bool _scanRunning = false;
    bool _initialFocusGiven = false;
    QScrollArea* _scroll;
    QVBoxLayout* _breadcrumbSlot;
    GaugeWidget* _gauge;
    QWidget* _endSpace;
    QPointer<MenuScanAreaWidget> _scanArea;
};

} // namespace quorvel
