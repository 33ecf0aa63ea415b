#pragma once

#include "ui/settings/advanced_settings_tab.h"
#include "ui/settings/server_configuration_choice.h"
#include "ui/settings/server_domain_change.h"

#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvel {

class BackupManagerInterface;
class BackupTriggerInterface;
class SettingsManager;
class SettingsPageFrame;
struct DeploymentConfig;

// The advanced settings: the server environment and domain (stored only on a confirmed "Validate", which
// logs the device out and leaves only the login page), the log settings (stored at once), the backups and
// the reset of every preference. Leaving the page asks for an automatic backup.
class AdvancedSettingsWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // The settings and the records a change of server domain rewrites; its settings are the page's.
        ServerDomainChange::Services domainChange;
        // The server environments offered.
        std::shared_ptr<DeploymentConfig> deployment;
        std::shared_ptr<BackupManagerInterface> backupManager;
        // Asked for a backup when the page goes; none, none asked.
        std::shared_ptr<BackupTriggerInterface> backupTrigger;
    };

    explicit AdvancedSettingsWidget(Services services, QWidget* parent = nullptr);
    ~AdvancedSettingsWidget() override;

    AdvancedSettingsTab currentTab() const { return _currentTab; }
    void changeTab(AdvancedSettingsTab tab);
    const ServerConfigurationChoice& configuration() const { return _configuration; }

private:
    bool _hasConfigurationChanged() const { return _configuration.hasConfigurationChanged(); }
    static ServerConfigurationChoice _initializeEnvironmentAndDomain(const DeploymentConfig& deployment,
                                                                     const SettingsManager& settings);
    void _rebuild();
    void _rebuildSoon();
    QList<QWidget*> _getSettingsForCurrentTab();
    QList<QWidget*> _getConnectionAdvancedSettings();
    QList<QWidget*> _getBackupAdvancedSettings();
    void _onEnvironmentChanged(int index);
    void _onDomainChanged(int index);
    QCoro::Task<> _onValidateConfiguration();
    QCoro::Task<std::optional<bool>> _showConfirmationDialog();
    void _showResetSettingsConfirmationDialog();
    void _resetAllSettings();

    AdvancedSettingsTab _currentTab = AdvancedSettingsTab::connectionSection;
    Services _services;
    std::shared_ptr<SettingsManager> _settings;
    ServerConfigurationChoice _configuration;
    SettingsPageFrame* _frame;
    bool _validating = false;
};

} // namespace quorvel
