#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/model/catalogue.h"

#include <QFrame>
#include <QUuid>

#include <chrono>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class GateRepositoryInterface;
class SettingsManager;
class Timer;
class TicketRepositoryInterface;
class TimerSource;
class ZoneRepositoryInterface;

enum class GaugeTab { zone, gate };

// The gauge of entries: counts in the local database the tickets that may enter and those already admitted,
// for the zone and for the chosen gate, and draws them as a half ring with its legend. It counts 500 ms after
// it is made, and again 300 ms after each rebuild by its parent; meanwhile it says it is calculating.
class GaugeWidget : public QFrame {
    Q_OBJECT
public:
    struct Counts {
        std::int64_t validInZone = 0;
        std::int64_t scannedInZone = 0;
        std::int64_t validAtGate = 0;
        std::int64_t scannedAtGate = 0;
    };

    struct Services {
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;
        std::shared_ptr<GateRepositoryInterface> chosenGate;     // the gate this device scans at
        std::shared_ptr<TicketRepositoryInterface> localTickets; // the database's counts
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<TimerSource> timers;
    };

    GaugeWidget(Services services, QUuid refreshKey, QWidget* parent = nullptr);
    ~GaugeWidget() override;

    // A rebuild by the parent with a new key: the gauge shows it is calculating and counts again.
    void rebuild(QUuid refreshKey);
    // The tabs take the keyboard focus when they appear, unless the parent holds it for a control of its
    // own that asked first.
    void setTabsTakeFocus(bool take) { _tabsTakeFocus = take; }

    QUuid refreshKey() const { return _refreshKey; }
    bool isLoading() const { return _loading; }
    GaugeTab tab() const { return _tab; }
    const Counts& counts() const { return _counts; }

private:
    QCoro::Task<> _readChoices();
    void _getTicketsCount();
    QCoro::Task<> _count(Json criteria, std::int64_t Counts::*target, bool endsLoading);
    void _armCount(std::chrono::milliseconds delay);
    bool _countTicketRefundedOnGaugeEnable();
    void _selectTab(GaugeTab tab);
    void _redraw();
    QWidget* _buildTabs(QWidget* parent);

    QUuid _refreshKey;
    Services _services;
    std::unique_ptr<Timer> _countTimer;
    std::optional<bool> _countWithRefunded; // read at the first count, then kept
    Counts _counts;
    bool _loading = true;
    bool _tabsTakeFocus = true;
    bool _tabsTookFocus = false;
    GaugeTab _tab = GaugeTab::zone;
    std::optional<Zone> _zone;
    std::optional<Gate> _gate;
    QVBoxLayout* _layout;
    QWidget* _body = nullptr;
};

} // namespace quorvel
