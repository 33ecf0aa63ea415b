#pragma once

#include "core/domain/model/user.h"
#include "ui/shell/info_tab.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class CurrentDeviceManager;
class SettingsManager;
class UserRepositoryInterface;
struct DeploymentConfig;

// The information page: the user and the rights of the user's roles, the program's version and the server
// environment, the device as registered, and the legal tab. Everything is read once, after the first frame;
// until then (and when a read fails) every text is empty. objectNames: infosTitle or breadcrumb, infosTab_<n>
// (n = the tab's position), infosSections, menuInfoSection (one per section), menuInfoSectionText, roleRow
// (property "given").
class MenuInfosWidget : public QWidget {
    Q_OBJECT
public:
    // One row of the rights: whether the user's roles give it, and its label.
    struct RoleRow {
        bool given = false;
        QString label;
    };

    // What the page reads: the agent, the device as registered, and the server the settings point at among
    // the deployment's environments.
    struct Services {
        std::shared_ptr<UserRepositoryInterface> signedInUser;
        std::shared_ptr<CurrentDeviceManager> currentDevice;
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<DeploymentConfig> deployment;
    };

    explicit MenuInfosWidget(Services services, QWidget* parent = nullptr);

    InfoTab currentTab() const { return _currentTab; }
    void changeTab(InfoTab tab);

    // The rows of the rights that the user's roles give, in the page's order.
    QList<RoleRow> getRolesList(const User& user) const;

signals:
    // After the facts read after the first frame are shown (not after a failed read).
    void loaded();

protected:
    bool event(QEvent* event) override;

private:
    QCoro::Task<> load();
    void rebuild();
    QString _getLabelForCurrentTab() const;
    QList<QWidget*> _getInfoForCurrentTab();
    QList<QWidget*> _getInfoUser();
    QList<QWidget*> _getInfoApp();
    QList<QWidget*> _getInfoDevice();
    QList<QWidget*> _getInfoLegal();
    QPushButton* _buildTabButton(InfoTab tab, const QString& label);
    QWidget* getRolesWidget(bool given, const QString& label);
    QWidget* infoText(const QString& text);
    QWidget* buildHeader();
    void styleTabButton(InfoTab tab);

    Services _services;

    QString _version;
    QString _buildNumber;
    QString _serialNumber;
    QString _deviceId;
    QString _login;
    QString _username;
    QString _environment;
    std::optional<Device> _device;
    QList<RoleRow> _roleRows;
    InfoTab _currentTab = InfoTab::user;
    bool _loadStarted = false;

    QVBoxLayout* _column = nullptr;
    QPointer<QWidget> _header;
    QMap<InfoTab, QPushButton*> _tabButtons;
    QScrollArea* _sectionsArea = nullptr;
};

} // namespace quorvel
