#pragma once

#include "core/domain/enum/nav_item.h"
#include "ui/shell/nav_bar_connection_state.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace quorvel {

class NavBarActionButtonWidget;
class OfflineTagWidget;

// The navigation bar of the mobile layout, under the screen: home, the gauge when offered, and the scan
// screen's survey, search and survey-log items. White while the server answers, orange with the offline tag
// while it does not; a fall of the connection raises the lost-connection alert.
class BottomNavBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOnlineHeight = 60;
    static constexpr int kOfflineHeight = 70;

    BottomNavBarWidget(NavBarConnectionState::Services connection, NavItem navItem, bool actionsEnabled,
                       bool gaugeAsDialog, bool searchEnabled = false, std::function<void()> onTapSearch = {},
                       bool surveyEnabled = false, std::function<void()> onTapSurvey = {},
                       std::function<void()> onTapSurveyLog = {}, QWidget* parent = nullptr);
    ~BottomNavBarWidget() override;

    // Offers the gauge item or not (the frame learns late whether a user is stored).
    void setActionsEnabled(bool actionsEnabled);

    bool isConnected() const;
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NavBarActionButtonWidget* addItem(const char* objectName, const QString& iconAsset, NavItem item,
                                      std::function<void()> onTap, QWidget* tagUnder = nullptr);
    void redraw();
    void onMenuTap();
    void onGaugeTap();

    NavItem _navItem;
    bool _gaugeAsDialog;
    NavBarConnectionState* _state;
    OfflineTagWidget* _tag = nullptr;
    QWidget* _gaugeColumn = nullptr;
    struct Item {
        NavBarActionButtonWidget* button;
        NavItem item;
    };
    QList<Item> _items;
};

} // namespace quorvel
