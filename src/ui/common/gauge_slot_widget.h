#pragma once

#include <QUuid>
#include <QWidget>

namespace quorvel {

class GaugeWidget;

// Where the gauge of entries stands in the dialogs that show it, built with a refresh key (a unique value):
// a new key makes a new gauge that counts again. It fills the box it is given.
class GaugeSlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit GaugeSlotWidget(const QUuid& refreshKey, QWidget* parent = nullptr);

    QUuid refreshKey() const { return _refreshKey; }
    GaugeWidget* gauge() const { return _gauge; }

private:
    QUuid _refreshKey;
    GaugeWidget* _gauge;
};

} // namespace quorvel
