/*
 * Builds the widgets for the log settings: a section title before each control, then the button
 * that calls viewLogs. Each control takes its value from the settings when it is built and writes
 * through its own callback when it changes. A value changed elsewhere therefore shows only once
 * the rows are built again.
 */
#include "ui/settings/advanced_logs_rows.h"

#include "core/application/persistence/settings_manager.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/l10n/localization.h"
#include "ui/settings/setting_bool_widget.h"
#include "ui/settings/setting_enum_widget.h"
#include "ui/settings/setting_section_widget.h"
#include "ui/settings/setting_slider_widget.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

// Fixed texts, the same in every language: they name the levels of the log lines.
const QStringList& logLevelLabels() {
    // The position of a label is the number stored for the level: a stored 2 selects "Warning",
    // and picking "Error" stores 3. Reordering the labels would change the meaning of levels
    // already saved.
    static const QStringList labels{QStringLiteral("Debug"), QStringLiteral("Info"),
                                    QStringLiteral("Warning"), QStringLiteral("Error")};
    return labels;
}

// Returns the row with its own type, so that it can be created, named and added to the list in one
// expression.
template <class Row> Row* namedLogsRow(Row* row, const char* name) {
    row->setObjectName(QString::fromLatin1(name));
    return row;
}

} // namespace

// The rows are created without a parent, so whoever receives the list has to place them in a
// widget or delete them. The settings must not be null, as they are read straight away.
QList<QWidget*> advancedLogsRows(const std::shared_ptr<SettingsManager>& settings,
                                 std::function<void()> viewLogs) {
    // There is no widget here to take the texts from, so they come from the application object.
    const S s = S::of(QCoreApplication::instance());
    QList<QWidget*> rows;
    rows << new SettingSectionWidget(s.settingsLogOnFile());
    // The callback captures the shared pointer by value, which keeps the settings alive for as
    // long as the row can report a change.
    rows << namedLogsRow(new SettingBoolWidget(settings->getLogFileEnable(), s.settingsLogOnFile(),
                                               std::nullopt,
                                               [settings](bool on) { settings->setLogFileEnable(on); }),
                         "logOnFileRow");
    rows << new SettingSectionWidget(s.settingsLogOnFileLevel());
    rows << namedLogsRow(new SettingEnumWidget(logLevelLabels(), int(settings->getLogFileLevel()),
                                               s.settingsLogOnFileLevel(), s.settingsLogOnFileLevel(),
                                               std::nullopt,
                                               [settings](int level) { settings->setLogFileLevel(level); }),
                         "logOnFileLevelRow");
    rows << new SettingSectionWidget(s.settingsLogFileRetentionDays());
    rows << namedLogsRow(
        new SettingSliderWidget({1, 3, 7, 14, 30}, int(settings->getLogFileRetentionDays()),
                                s.settingsLogFileRetentionDays(), s.settingsLogFileRetentionDaysDescription(),
                                [settings](int days) { settings->setLogFileRetentionDays(days); }),
        "logFileRetentionDaysRow");
    rows << new SettingSectionWidget(s.settingsLogOnSentry());
    rows << namedLogsRow(new SettingBoolWidget(settings->getLogSentryEnable(), s.settingsLogOnSentry(),
                                               std::nullopt,
                                               [settings](bool on) { settings->setLogSentryEnable(on); }),
                         "logOnSentryRow");
    rows << new SettingSectionWidget(s.settingsLogOnSentryLevel());
    rows << namedLogsRow(new SettingEnumWidget(logLevelLabels(), int(settings->getLogSentryLevel()),
                                               s.settingsLogOnSentryLevel(), s.settingsLogOnSentryLevel(),
                                               std::nullopt,
                                               [settings](int level) { settings->setLogSentryLevel(level); }),
                         "logOnSentryLevelRow");
    // viewLogs is moved since this is its last use; the parameter is empty afterwards.
    auto* view = new MainActionButtonWidget(s.logsViewLogs(), std::move(viewLogs), true, false);
    view->setObjectName(QStringLiteral("viewLogsButton"));
    rows << view;
    return rows;
}

} // namespace quorvel
