#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class LogsViewerWidget;

// The screen of "/logs_viewer": the logs viewer in the screen frame, with the bottom bar and no current item.
class LogsViewerScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit LogsViewerScreen(QWidget* parent = nullptr);

    LogsViewerWidget* viewer() const { return _viewer; }

private:
    LogsViewerWidget* _viewer;
};

} // namespace quorvel
