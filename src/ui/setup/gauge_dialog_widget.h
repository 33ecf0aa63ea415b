#pragma once

#include "ui/common/dialog_frame_widget.h"
#include "ui/common/window_services.h"
#include "ui/setup/gauge_widget.h"

#include <QUuid>

namespace quorvel {

class GaugeSlotWidget;

// The gauge of entries in a dialog, with Close and a refresh that rebuilds the gauge with a new key so that
// it counts again. Its content is as wide as the dialog may be and min(62 % of the window's height, 450)
// high. Opened by the navigation bars' gauge item, closable by a tap outside.
class GaugeDialogWidget : public DialogFrameWidget {
    Q_OBJECT
public:
    explicit GaugeDialogWidget(GaugeWidget::Services services, QWidget* parent = nullptr);
    // The gauge of the window's chosen zone and gate, as the frame's bars open it.
    static GaugeWidget::Services windowGauge(const WindowServices& window);

    QUuid refreshKey() const { return _refreshKey; }
    GaugeSlotWidget* gauge() const { return _gauge; }

    static int contentHeightFor(int windowHeight);

protected:
    void windowSizeChanged(const QSize& windowSize) override;

private:
    void _refresh();

    QUuid _refreshKey;
    GaugeWidget::Services _services;
    GaugeSlotWidget* _gauge = nullptr;
};

} // namespace quorvel
