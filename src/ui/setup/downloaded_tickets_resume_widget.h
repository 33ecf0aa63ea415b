#pragma once

#include "ui/common/responsive_layout.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class GateRepositoryInterface;
class GaugeWidget;
class MenuScanAreaWidget;
class SettingsManager;

// The résumé after a download: the gauge of entries, the chosen events or shows, and at the bottom the
// reload-for-today and Scan buttons. Scan leads to the scan screen, or first to the gate choice (behind the
// classic password while the security pop-up is on) when gates are stored and none is chosen.
class DownloadedTicketsResumeWidget : public QWidget {
    Q_OBJECT
public:
    explicit DownloadedTicketsResumeWidget(QWidget* parent = nullptr);

    GaugeWidget* gauge() const { return _gauge; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _onTapScanButton();
    void _openGateChoice();
    void _rebuild();
    void _placeScanArea();

    std::shared_ptr<SettingsManager> _settings;
    std::shared_ptr<GateRepositoryInterface> _chosenGate;
    std::shared_ptr<GateRepositoryInterface> _localGates;
    ResponsiveLayout::Kind _kind = ResponsiveLayout::Kind::mobile;
    bool _built = false;
    bool _scanRunning = false;
    QScrollArea* _scroll;
    QVBoxLayout* _breadcrumbSlot;
    GaugeWidget* _gauge;
    QWidget* _endSpace;
    QPointer<MenuScanAreaWidget> _scanArea;
};

} // namespace quorvel
