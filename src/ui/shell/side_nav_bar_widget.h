#pragma once

#include "core/domain/enum/nav_item.h"
#include "ui/shell/logout_flow.h"
#include "ui/shell/nav_bar_connection_state.h"

#include <QColor>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class NavBarActionButtonWidget;
class OfflineTagWidget;
class UserRepositoryInterface;

// The navigation bar of the tablet and desktop layouts, at the left of the screen: home, the gauge when
// offered, and at the foot log-out while a user is stored, else log-in. It follows the online state as the
// bottom bar does, and each side bar uploads the waiting stamps when it is set up; its foot item turns
// orange while online with stamps still waiting.
class SideNavBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 60;

    // `logout`: the foot item's log-out; its signed-in agent tells whether the item logs out or in.
    SideNavBarWidget(NavBarConnectionState::Services connection, LogoutFlow::Services logout, NavItem navItem,
                     bool actionsEnabled, bool gaugeAsDialog, QWidget* parent = nullptr);
    ~SideNavBarWidget() override;

    // The foot item's log-out as the window holds it.
    static LogoutFlow::Services logoutServices(const WindowServices& window);

    // Offers the gauge item or not (the frame learns late whether a user is stored).
    void setActionsEnabled(bool actionsEnabled);

    bool isConnected() const;
    QColor backgroundColor() const;
    bool isUserStored() const { return _userStored; }
    bool isSynchronizedFlag() const { return _synchronized; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> checkStoredUser();
    void redraw();
    void showRoute(const QString& name);
    void onFootTap();

    NavItem _navItem;
    bool _gaugeAsDialog;
    std::shared_ptr<UserRepositoryInterface> _users;
    NavBarConnectionState* _state;
    LogoutFlow* _logout;
    OfflineTagWidget* _tag;
    NavBarActionButtonWidget* _home;
    NavBarActionButtonWidget* _gauge;
    NavBarActionButtonWidget* _foot;
    bool _userAnswered = false;
    bool _userStored = false;
    bool _synchronized = false;
};

} // namespace quorvel
