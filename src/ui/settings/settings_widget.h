#pragma once

#include "ui/settings/settings_tab.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace quorvel {

class BackupTriggerInterface;
class SettingEditWidget;
class SettingsManager;
class SettingsPageFrame;

// The settings page: four tabs of rows, each row writing its setting at once through the settings manager
// so that the rest of the program follows without a restart. The choice rows wait for their labels, filled
// once per process after the first frame. Leaving the page asks for an automatic backup.
class SettingsWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<SettingsManager> settings;
        // Asked for a backup when the page goes; none, none asked.
        std::shared_ptr<BackupTriggerInterface> backupTrigger;
    };

    explicit SettingsWidget(Services services, QWidget* parent = nullptr);
    ~SettingsWidget() override;

    SettingsTab currentTab() const { return _currentTab; }
    void changeTab(SettingsTab tab);
    SettingsPageFrame* frame() const { return _frame; }

protected:
    bool event(QEvent* event) override;

private:
    void _rebuild();
    QList<QWidget*> _scanRows();
    QList<QWidget*> _displayRows();
    QList<QWidget*> _alertsRows();
    QList<QWidget*> _performanceRows();
    void _onAgentNameChanged(const QString& text);
    void _onAlertSoundChanged(int soundType);
    void _playAlertSound(int soundType);

    SettingsTab _currentTab = SettingsTab::scan;
    std::shared_ptr<SettingsManager> _settings;
    std::shared_ptr<BackupTriggerInterface> _backupTrigger;
    SettingsPageFrame* _frame;
    QPointer<SettingEditWidget> _agentRow;
    bool _labelsAsked = false;
};

} // namespace quorvel
