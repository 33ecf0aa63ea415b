/*
 * Fills a plain widget with a single gauge, whose stores, settings and timers are looked up in the
 * service locator while the slot is being built. The gauge therefore works with whatever the
 * locator hands out at that moment.
 */
#include "ui/common/gauge_slot_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"
#include "ui/setup/gauge_widget.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {

// The dialogs that hold the slot are not handed the gauge's stores yet.
GaugeWidget::Services gaugeServicesFromLocator() {
    const ServiceLocator& locator = ServiceLocator::instance();
    // These designated initialisers must keep the order in which Services declares its members.
    return {.chosenZone = locator.get<ZoneRepositoryInterface>("keyValue"),
            .chosenGate = locator.get<GateRepositoryInterface>("keyValue"),
            .localTickets = locator.get<TicketRepositoryInterface>("database"),
            .settings = locator.get<SettingsManager>(),
            .timers = locator.get<TimerSource>()};
}

} // namespace

GaugeSlotWidget::GaugeSlotWidget(const QUuid& refreshKey, QWidget* parent)
    : QWidget(parent), _refreshKey(refreshKey) {
    setObjectName(QStringLiteral("gaugeSlot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _gauge = new GaugeWidget(gaugeServicesFromLocator(), refreshKey, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the gauge a child of the slot, so it is deleted with it.
    layout->addWidget(_gauge);
}

} // namespace quorvel
