#pragma once

#include "core/domain/enum/nav_item.h"
#include "ui/common/window_services.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quorvel {

class BottomNavBarWidget;
class ResponsiveLayout;
class SideNavBarWidget;

// The frame of every screen but the waiting and the scan screens, by the layout in force: on mobile the
// content above the bottom bar (when asked for); on tablet and desktop the top bar across, the side bar at
// the left and the content beside it. The content outlives a change of layout. The frame and its bars read
// what they share with the whole window from the window, once the frame stands in it.
class GlobalScreen : public QWidget {
    Q_OBJECT
public:
    // The items a screen adds to the bottom bar of the mobile layout; an item without action is not offered.
    struct BottomBarItems {
        std::function<void()> onTapSearch;
        std::function<void()> onTapSurvey;
        std::function<void()> onTapSurveyLog;
    };

    GlobalScreen(QWidget* content, bool showBottomBar, bool actionsEnabled, NavItem navItem,
                 QWidget* parent = nullptr);
    ~GlobalScreen() override;

    QWidget* content() const { return _content; }
    bool isUserStored() const { return _userStored; }
    // Whether the bars offer their gauge item now.
    bool barActions() const;
    // Offers these items from now on, rebuilding the bottom bar when it is shown.
    void setBottomBarItems(BottomBarItems items);
    // The bars of the scan screen: the gauge item offered from the first frame, whatever the stored user
    // and the settings, and opening the gauge over the screen instead of leaving it. Set before the frame
    // is shown.
    void placeScanScreenBars() { _scanScreenBars = true; }
    // The frame around `widget`, or null.
    static GlobalScreen* of(const QWidget* widget);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* buildMobile(QWidget* parent);
    QWidget* buildWide(QWidget* parent);
    BottomNavBarWidget* newBottomBar(QWidget* parent);
    QCoro::Task<> checkUserConnection();
    void redraw();

    QPointer<QWidget> _content;
    bool _showBottomBar;
    bool _actionsEnabled;
    bool _scanScreenBars = false;
    NavItem _navItem;
    WindowServices _window;
    ResponsiveLayout* _layout = nullptr;
    QPointer<BottomNavBarWidget> _bottomBar;
    BottomBarItems _barItems;
    QPointer<SideNavBarWidget> _sideBar;
    bool _userStored = false;
    bool _userAsked = false;
};

} // namespace quorvel
