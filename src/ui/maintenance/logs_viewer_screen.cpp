#include "ui/maintenance/logs_viewer_screen.h"

#include "ui/maintenance/logs_viewer_widget.h"

namespace quorvel {

LogsViewerScreen::LogsViewerScreen(QWidget* parent)
    : GlobalScreen(new LogsViewerWidget, true, true, NavItem::none, parent),
      _viewer(qobject_cast<LogsViewerWidget*>(content())) {
    setObjectName(QStringLiteral("logsViewerScreen"));
}

} // namespace quorvel
