#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class SettingsManager;

// The rows of the advanced settings' Logs tab, each writing its setting at once, then the button that
// opens the logs viewer.
QList<QWidget*> advancedLogsRows(const std::shared_ptr<SettingsManager>& settings,
                                 std::function<void()> viewLogs);

} // namespace quorvel
