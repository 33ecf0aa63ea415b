/*
 * Hosts one GaugeWidget as its child, in a layout without margins so that the gauge fills the
 * slot; both receive the refresh key given at construction.
 */
#include "ui/setup/gauge_slot_widget.h"

#include <QVBoxLayout>

namespace quorvel {

GaugeSlotWidget::GaugeSlotWidget(GaugeWidget::Services services, const QUuid& refreshKey, QWidget* parent)
    : QWidget(parent), _refreshKey(refreshKey) {
    setObjectName(QStringLiteral("gaugeSlot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _gauge = new GaugeWidget(std::move(services), refreshKey, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_gauge);
}

} // namespace quorvel
