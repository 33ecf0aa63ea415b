/*
 * Creates the viewer as the content of the screen frame, then gets it back from content() for
 * viewer().
 */
#include "ui/maintenance/logs_viewer_screen.h"

namespace quorvel {

LogsViewerScreen::LogsViewerScreen(LogsViewerWidget::Services services, QWidget* parent)
    : GlobalScreen(new LogsViewerWidget(std::move(services)), true, true, NavItem::none, parent),
      _viewer(qobject_cast<LogsViewerWidget*>(content())) {
    setObjectName(QStringLiteral("logsViewerScreen"));
}

} // namespace quorvel
