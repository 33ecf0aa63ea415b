#pragma once

#include "ui/maintenance/logs_viewer_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// The screen of "/logs_viewer": the logs viewer in the screen frame, with the bottom bar and no current item.
class LogsViewerScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit LogsViewerScreen(LogsViewerWidget::Services services, QWidget* parent = nullptr);

    LogsViewerWidget* viewer() const { return _viewer; }

private:
    LogsViewerWidget* _viewer;
};

} // namespace quorvel
