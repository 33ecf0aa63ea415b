/*
 * Counts tickets through the local repository and shows the valid and scanned numbers for the zone
 * or the gate, one tab at a time. A timer starts _getTicketsCount, which launches a _count
 * coroutine per number; each stores its result in _counts and calls _redraw, which builds a new
 * body and drops the old one. The body is a waiting text until a count that ends the loading
 * arrives. The zone and gate come from _readChoices, which does not redraw itself, so they appear
 * with the next redraw.
 */
#include "ui/setup/gauge_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "core/platform/type_name.h"
#include "ui/common/plain_label.h"
#include "ui/common/tab_stops.h"
#include "ui/l10n/s.h"
#include "ui/setup/all_counters_widget.h"
#include "ui/theme/custom_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace quorvel {

namespace {

constexpr std::chrono::milliseconds kGaugeFirstCount{500};
constexpr std::chrono::milliseconds kGaugeRecount{300};

S gaugeMessages(const QObject* position) {
    return S::maybeOf(position).value_or(S{});
}

QString gaugeTabStyle(bool current) {
    const QColor fill = current ? QColor(Qt::black) : CustomTheme::white;
    const QColor text = current ? CustomTheme::white : CustomTheme::textDark;
    const QColor border = current ? QColor(Qt::black) : CustomTheme::border;
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " padding: 6px 18px; font-size: 16px; }"
                          "QPushButton:focus { border: 2px solid %4; }")
        .arg(fill.name(), text.name(), border.name(), CustomTheme::teal.name());
}

// Gives nothing for a missing or blank name, so that _redraw leaves the heading out; "  North "
// becomes "North".
std::optional<QString> gaugeTitleOf(const std::optional<std::string>& name) {
    if (!name)
        return std::nullopt;
    const QString trimmed = QString::fromStdString(*name).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

// The timer is made through the _services member because the parameter has been moved from;
// _services must therefore be declared before _countTimer.
GaugeWidget::GaugeWidget(Services services, QUuid refreshKey, QWidget* parent)
    : QFrame(parent), _refreshKey(refreshKey), _services(std::move(services)),
      _countTimer(_services.timers->createTimer()), _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("gauge"));
    setProperty("refreshKey", _refreshKey.toString());
    // The selector names this frame because QLabel is a QFrame too: a plain QFrame rule would also
    // style labels inside the gauge.
    setStyleSheet(QStringLiteral("QFrame#gauge { background: %1; border-radius: 10px; }")
                      .arg(CustomTheme::white.name()));
    _layout->setContentsMargins(12, 12, 12, 12);
    _layout->setSpacing(8);
    connect(_countTimer.get(), &Timer::timeout, this, [this] { _getTicketsCount(); });
    _redraw();
    _armCount(kGaugeFirstCount);
    // The chosen zone and gate are read once the first frame is drawn; the first count redraws with them.
    QMetaObject::invokeMethod(
        this, [this] { auto read = _readChoices(); }, Qt::QueuedConnection);
}

GaugeWidget::~GaugeWidget() = default;

// Goes back to the waiting text and counts again. The chosen tab, the zone and gate, and the
// refunded setting stay as already read.
void GaugeWidget::rebuild(QUuid refreshKey) {
    _refreshKey = refreshKey;
    setProperty("refreshKey", _refreshKey.toString());
    _loading = true;
    _redraw();
    _armCount(kGaugeRecount);
}

void GaugeWidget::_armCount(std::chrono::milliseconds delay) {
    // Stopping first drops a count still pending, so a rebuild during the first 500 ms waits its
    // own 300 ms instead.
    _countTimer->stop();
    _countTimer->start(delay, true);
}

QCoro::Task<> GaugeWidget::_readChoices() {
    // The widget can be deleted while a read is awaited. The guard and the repositories are
    // therefore held in locals, which live in the coroutine's frame, and no member is touched
    // after an await until the guard is checked.
    QPointer<GaugeWidget> self(this);
    std::shared_ptr<ZoneRepositoryInterface> zones = _services.chosenZone;
    std::shared_ptr<GateRepositoryInterface> gates = _services.chosenGate;
    std::optional<Zone> zone;
    std::optional<Gate> gate;
    try {
        auto readZone = zones->findOne(std::string());
        zone = co_await readZone;
        auto readGate = gates->findOne(std::string());
        gate = co_await readGate;
    } catch (...) {
        // The reads run in order, so a failing gate read still keeps the zone, while a failing
        // zone read skips the gate and leaves both empty.
        log::w("GaugeWidget - the chosen zone or gate could not be read",
               errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    _zone = std::move(zone);
    _gate = std::move(gate);
}

// The setting is read at the first count and then kept, so a later change shows only in a newly
// built gauge.
bool GaugeWidget::_countTicketRefundedOnGaugeEnable() {
    if (!_countWithRefunded)
        _countWithRefunded = _services.settings->getCountTicketRefundedOnGaugeEnable();
    return *_countWithRefunded;
}

void GaugeWidget::_getTicketsCount() {
    const bool withRefunded = _countTicketRefundedOnGaugeEnable();
    // Issued one after the other without waiting; each result shows as it arrives.
    auto valid =
        _count({{"type", "valid"}, {"countWithRefunded", withRefunded}}, &Counts::validInZone, false);
    // Without a gate only the two zone counts run. A gate stored by _readChoices after this point
    // is counted the next time the timer fires.
    if (_gate) {
        auto validOnGate =
            _count({{"type", "validOnGate"}, {"gate", _gate->id}, {"countWithRefunded", withRefunded}},
                   &Counts::validAtGate, true);
        auto scannedOnGate =
            _count({{"type", "scannedOnGate"}, {"gate", _gate->id}, {"countWithRefunded", withRefunded}},
                   &Counts::scannedAtGate, true);
    }
    // The zone's valid count alone does not end the loading. Any of the others does, and with no
    // gate this is the only one that can.
    auto scanned =
        _count({{"type", "scanned"}, {"countWithRefunded", withRefunded}}, &Counts::scannedInZone, true);
}

// One coroutine serves the different numbers through a pointer to member: with
// &Counts::scannedAtGate, a result of 12 goes into _counts.scannedAtGate and the other counters
// keep their values.
QCoro::Task<> GaugeWidget::_count(Json criteria, std::int64_t Counts::*target, bool endsLoading) {
    QPointer<GaugeWidget> self(this);
    std::shared_ptr<TicketRepositoryInterface> tickets = _services.localTickets;
    std::int64_t value = 0;
    try {
        auto count = tickets->totalItems(std::move(criteria));
        value = co_await count;
    } catch (...) {
        // The value stays as it was; the gauge reports nothing.
        log::w("GaugeWidget - a count failed", errorText(std::current_exception()));
        co_return;
    }
    // The widget may have gone during the query, so this check has to come before _counts,
    // _loading or _redraw is used.
    if (!self)
        co_return;
    _counts.*target = value;
    if (endsLoading)
        _loading = false;
    _redraw();
}

void GaugeWidget::_selectTab(GaugeTab tab) {
    _tab = tab;
    // Redrawn once the press has returned: the pressed button belongs to the body the redraw replaces.
    QMetaObject::invokeMethod(
        this, [this] { _redraw(); }, Qt::QueuedConnection);
}

QWidget* GaugeWidget::_buildTabs(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("gaugeTabs"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    const S messages = gaugeMessages(this);
    const struct {
        GaugeTab tab;
        QString label;
        QString name;
    } tabs[] = {{GaugeTab::zone, messages.zone(), QStringLiteral("gaugeZoneTab")},
                {GaugeTab::gate, messages.gate(), QStringLiteral("gaugeGateTab")}};
    QPushButton* current = nullptr;
    for (const auto& tab : tabs) {
        if (tab.tab == GaugeTab::gate && !_gate)
            continue;
        auto* button = new QPushButton(tab.label, row);
        button->setObjectName(tab.name);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("current", tab.tab == _tab);
        button->setStyleSheet(gaugeTabStyle(tab.tab == _tab));
        const GaugeTab chosen = tab.tab;
        connect(button, &QPushButton::clicked, this, [this, chosen] { _selectTab(chosen); });
        layout->addWidget(button);
        // The zone button is taken first as a fallback; the gate button replaces it when the gate
        // is the tab shown.
        if (tab.tab == _tab || !current)
            current = button;
    }
    layout->addStretch(1);
    // The tabs take the keyboard focus when they first appear, unless a control of the window holds it: a
    // count lands whenever its query ends, and the agent's focus is never taken from under a key.
    const QWidget* focused = QApplication::focusWidget();
    const bool focusFree = !focused || focused->window() != window();
    // Focus is taken once per gauge. A hidden gauge does not use up that one chance, as the flag
    // is set only when the focus is really requested.
    if (current && isVisible() && _tabsTakeFocus && !_tabsTookFocus && focusFree) {
        _tabsTookFocus = true;
        // Queued because the new body is not in the layout yet. With the button as context, the
        // call is dropped if another redraw deletes the button first.
        QMetaObject::invokeMethod(
            current, [current] { current->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    return row;
}

void GaugeWidget::_redraw() {
    // A count redraws the tab that holds the agent's focus: the rebuilt one takes it over.
    const FocusAcrossRebuild focus(_body);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("gaugeBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const S messages = gaugeMessages(this);
    if (_loading) {
        auto* waiting = new PlainLabel(messages.calculationPleaseWait(), body);
        waiting->setObjectName(QStringLiteral("gaugeWaiting"));
        waiting->setAlignment(Qt::AlignCenter);
        waiting->setWordWrap(true);
        waiting->setStyleSheet(
            QStringLiteral("color: %1; font-size: 16px;").arg(CustomTheme::textDark.name()));
        layout->addStretch(1);
        layout->addWidget(waiting);
        layout->addStretch(1);
    } else {
        // A gate forgotten since the tab was chosen leaves the zone's counts.
        if (_tab == GaugeTab::gate && !_gate)
            _tab = GaugeTab::zone;
        layout->addWidget(_buildTabs(body));
        // A zone or gate not read yet gives no title, just like one without a name.
        const std::optional<QString> title = _tab == GaugeTab::zone
                                                 ? gaugeTitleOf(_zone ? _zone->name : std::nullopt)
                                                 : gaugeTitleOf(_gate ? _gate->name : std::nullopt);
        if (title) {
            auto* heading = new PlainLabel(*title, body);
            heading->setObjectName(QStringLiteral("gaugeTitle"));
            heading->setAlignment(Qt::AlignCenter);
            heading->setWordWrap(true);
            heading->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;")
                                       .arg(CustomTheme::textDark.name()));
            layout->addWidget(heading);
        }
        const bool zone = _tab == GaugeTab::zone;
        layout->addWidget(new AllCountersWidget(zone ? _counts.validInZone : _counts.validAtGate,
                                                zone ? _counts.scannedInZone : _counts.scannedAtGate, body));
        layout->addStretch(1);
    }
    if (_body) {
        delete _layout->replaceWidget(_body, body); // the old body's layout item
        // This deletes at once, so a signal handler of a widget inside the body must not call
        // _redraw directly; _selectTab queues it for that reason.
        delete _body;
    } else {
        _layout->addWidget(body);
    }
    _body = body;
    focus.giveTo(*body);
}

} // namespace quorvel
