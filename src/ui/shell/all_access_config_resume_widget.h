#pragma once

#include "core/application/service/config_resume.h"
#include "core/domain/model/catalogue.h"
#include "ui/shell/menu_events_widget.h"

#include <QFrame>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class GateRepositoryInterface;
class ZoneRepositoryInterface;

// The collapsible summary of the device's configuration over the scan screen: a header ("My configuration"
// and an arrow), and when expanded the stored zone, the stored gate and the chosen events. It shows a
// loading ring until it has the configuration: given, or read once after its first frame from the stores it
// was given. The parent keeps the expanded flag and gives it back at each rebuild through setExpanded.
class AllAccessConfigResumeWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int collapsedHeight = 60;
    static constexpr int expandedHeight = 700;

    // The configuration the device scans with.
    struct Services {
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;
        std::shared_ptr<GateRepositoryInterface> chosenGate;
        // The events of the chosen zone, as the menu lists them.
        MenuEventsWidget::Services chosenEvents;
    };

    AllAccessConfigResumeWidget(Services services, std::function<void(bool expanded)> onExpandedChanged,
                                bool expanded, QWidget* parent = nullptr);
    // Paints the configuration given, here or later through setResume; reads nothing.
    AllAccessConfigResumeWidget(std::optional<ConfigResume> resume,
                                std::function<void(bool expanded)> onExpandedChanged, bool expanded,
                                QWidget* parent = nullptr);

    void setResume(ConfigResume resume);

    void setExpanded(bool expanded);
    // Open, it is never higher than this: the room its parent has for it.
    void setHeightLimit(int limit);
    bool isExpanded() const { return _expanded; }
    bool isLoading() const { return _loading; }
    void setIsLoading(bool loading);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> _getSelectedEvents();
    void _onTap();
    void _rebuild();
    void _applyHeight();
    QWidget* _buildHeader();
    QWidget* _buildList();

    // None when it is given its configuration.
    std::optional<Services> _services;
    std::function<void(bool)> _onExpandedChanged;
    bool _expanded;
    int _heightLimit = expandedHeight;
    bool _loading = true;
    bool _asked = false;
    std::optional<ConfigResume> _resume;
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
};

} // namespace quorvel
