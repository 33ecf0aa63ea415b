#pragma once

#include "core/domain/model/user.h"
#include "ui/common/responsive_layout.h"
#include "ui/shell/logout_flow.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/menu_tab.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class BackupTriggerInterface;
class GateRepositoryInterface;
class MenuAgentWidget;
class MenuDisconnectWidget;
class MenuGateWidget;
class MenuScanAreaWidget;
class MenuZoneWidget;
class SettingsManager;
class SynchronizationManager;
class UserRepositoryInterface;
class ZoneRepositoryInterface;

// The agent's home page: breadcrumb (tablet and desktop), agent card, tab buttons, the entries of the current
// tab and, once the device is ready, the scan area floating over the bottom. Reads the stored user once after
// its first frame, then asks for an automatic backup. The cards keep their state across rebuilds.
class MenuWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<UserRepositoryInterface> signedInUser;
        std::shared_ptr<BackupTriggerInterface> backups;
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;
        std::shared_ptr<GateRepositoryInterface> chosenGate;
        std::shared_ptr<GateRepositoryInterface> localGates;
        // The zone card's upload before a change.
        std::shared_ptr<SynchronizationManager> synchronization;
        MenuEventsWidget::Services chosenEvents;
        LogoutFlow::Services logout;
    };

    explicit MenuWidget(Services services, QWidget* parent = nullptr);

    void changeTab(MenuTab tab);

    MenuTab currentTab() const { return _currentTab; }
    bool isUserStored() const { return _userStored; }
    bool isScanAreaShown() const;
    // Whether the first read (user, then backup request) has completed.
    bool isOpened() const { return _opened; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _checkUserConnection();
    void _rebuild();
    void _rebuildTabs();
    void _rebuildEntries();
    void _rebuildScanArea();
    void _placeScanArea();
    QList<QWidget*> _getMenuForCurrentTab();
    QList<QWidget*> _getAccessConfigurationList();
    QList<QWidget*> _getSetupList();
    QString _getLabelForCurrentTab() const;
    QPushButton* _buildTabButton(MenuTab tab, const QString& label, bool autofocus = false);
    void _onZoneFound(bool zoneFound);
    void _onGateFound(bool gatesAvailable);
    QCoro::Task<> _onTapScanButton();

    Services _services;
    bool _userStored = false;
    bool _ticketsDownloaded = false;
    std::optional<User> _user;
    MenuTab _currentTab = MenuTab::accessConfiguration;
    bool _zoneFound = false;
    bool _gateCardShown = true;

    bool _askedUser = false;
    bool _opened = false;
    bool _scanRunning = false;
    ResponsiveLayout::Kind _kind = ResponsiveLayout::Kind::mobile;

    QScrollArea* _scroll = nullptr;
    QVBoxLayout* _breadcrumbSlot = nullptr;
    MenuAgentWidget* _agent = nullptr;
    QScrollArea* _tabsScroll = nullptr;
    QWidget* _entries = nullptr;
    QVBoxLayout* _entriesLayout = nullptr;
    QWidget* _scanSpace = nullptr;
    // Built once, when first shown; the rebuilds move them in and out of the list.
    QPointer<MenuZoneWidget> _zoneCard;
    QPointer<MenuGateWidget> _gateCard;
    QPointer<MenuEventsWidget> _eventsCard;
    QPointer<MenuDisconnectWidget> _disconnectCard;
    QPointer<MenuScanAreaWidget> _scanArea;
    // Built anew at each rebuild.
    QList<QPointer<QWidget>> _transient;
};

} // namespace quorvel
