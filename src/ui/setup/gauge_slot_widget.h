#pragma once

#include "ui/setup/gauge_widget.h"

#include <QUuid>
#include <QWidget>

namespace quorvel {

// Where the gauge of entries stands in the dialogs that show it, built with a refresh key (a unique value):
// a new key makes a new gauge that counts again. It fills the box it is given.
class GaugeSlotWidget : public QWidget {
    Q_OBJECT
public:
    GaugeSlotWidget(GaugeWidget::Services services, const QUuid& refreshKey, QWidget* parent = nullptr);

    QUuid refreshKey() const { return _refreshKey; }
    GaugeWidget* gauge() const { return _gauge; }

private:
    QUuid _refreshKey;
    GaugeWidget* _gauge;
};

} // namespace quorvel
