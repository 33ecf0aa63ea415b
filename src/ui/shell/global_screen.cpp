/*
 * Surrounds a screen's content with the navigation bars and keeps the bars in step with whether
 * their actions may be used. The first show event fetches the window's services and creates the
 * responsive layout, whose builders make a mobile or a wide page and move the one content widget
 * into it. A queued coroutine then asks whether a user is stored and pushes the answer to the bars
 * that exist. Bars built later read the same state through barActions(), so a change of layout
 * needs no second query.
 */
#include "ui/shell/global_screen.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "ui/common/responsive_layout.h"
#include "ui/shell/app_bar_desktop_widget.h"
#include "ui/shell/bottom_nav_bar_widget.h"
#include "ui/shell/navigator.h"
#include "ui/shell/side_nav_bar_widget.h"
#include "ui/shell/stored_user_check.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Centred as a widget of its own size; stretched in the directions where it asks for more room.
Qt::Alignment frameContentCentring(const QWidget* content) {
    // Without an alignment flag, a layout lets the widget fill its cell in that direction.
    // Expanding across and Preferred down, for instance, gives AlignVCenter alone: full width,
    // centred in height.
    const QSizePolicy policy = content->sizePolicy();
    Qt::Alignment alignment;
    if (!(policy.horizontalPolicy() & QSizePolicy::ExpandFlag))
        alignment |= Qt::AlignHCenter;
    if (!(policy.verticalPolicy() & QSizePolicy::ExpandFlag))
        alignment |= Qt::AlignVCenter;
    return alignment;
}

} // namespace

GlobalScreen::GlobalScreen(QWidget* content, bool showBottomBar, bool actionsEnabled, NavItem navItem,
                           QWidget* parent)
    : QWidget(parent), _content(content), _showBottomBar(showBottomBar), _actionsEnabled(actionsEnabled),
      _navItem(navItem) {
    setObjectName(QStringLiteral("globalScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Kept by the frame until the layout places it.
    if (_content) {
        _content->setParent(this);
        // The explicit hide keeps the content from appearing with the frame before it has a place;
        // the page builders show it again.
        _content->hide();
    }
}

GlobalScreen::~GlobalScreen() = default;

bool GlobalScreen::event(QEvent* event) {
    // Built once the frame stands in its window, so the first build already has the right layout: a
    // side bar built for nothing would start an upload of its own.
    if (event->type() == QEvent::Show && !_layout) {
        build();
        if (!_userAsked) {
            _userAsked = true;
            // Queued, so the query starts after this show event is handled and is dropped if the
            // frame dies first. The coroutine runs on after its task object goes out of scope.
            QMetaObject::invokeMethod(
                this, [this] { auto read = checkUserConnection(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::event(event);
}

void GlobalScreen::build() {
    // Must come before the layout: the builders read _window when they create the bars.
    _window = Navigator::servicesOf(this);
    _layout = new ResponsiveLayout([this](QWidget* parent) { return buildMobile(parent); },
                                   [this](QWidget* parent) { return buildWide(parent); },
                                   [this](QWidget* parent) { return buildWide(parent); }, this);
    _layout->setObjectName(QStringLiteral("globalScreenLayout"));
    static_cast<QVBoxLayout*>(layout())->addWidget(_layout);
}

// _userStored turns true only in checkUserConnection(), which is queued after build() has filled
// _window. The short circuit therefore also keeps the settings from being reached before they are
// there.
bool GlobalScreen::barActions() const {
    if (_scanScreenBars)
        return true;
    // The settings are read in this order, and only while what comes before holds.
    return _actionsEnabled && _userStored && !_window.settings->getIsUserNewConnection() &&
           _window.settings->getIsTicketsDownloaded();
}

QWidget* GlobalScreen::buildMobile(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("mobileFrame"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (_content) {
        // Changing the parent takes the content out of the page that held it and hides it, hence
        // the show() below.
        _content->setParent(page);
        layout->addWidget(_content, 1, frameContentCentring(_content));
        _content->show();
    }
    if (_showBottomBar) {
        _bottomBar = newBottomBar(page);
        layout->addWidget(_bottomBar);
    }
    return page;
}

BottomNavBarWidget* GlobalScreen::newBottomBar(QWidget* parent) {
    // One flag covers both survey callbacks: it is true as soon as either is set.
    const bool survey = _barItems.onTapSurvey || _barItems.onTapSurveyLog;
    return new BottomNavBarWidget(NavBarConnectionState::Services::fromWindow(_window), _navItem,
                                  barActions(), _scanScreenBars, bool(_barItems.onTapSearch),
                                  _barItems.onTapSearch, survey, _barItems.onTapSurvey,
                                  _barItems.onTapSurveyLog, parent);
}

void GlobalScreen::setBottomBarItems(BottomBarItems items) {
    // Stored before the early return, so that a bar built later still gets the items.
    _barItems = std::move(items);
    if (!_bottomBar || !_bottomBar->parentWidget() || !_bottomBar->parentWidget()->layout()) {
        return;
    }
    QWidget* page = _bottomBar->parentWidget();
    BottomNavBarWidget* next = newBottomBar(page);
    // replaceWidget() hands back the old layout item, which the caller must delete; the old bar
    // itself stays alive.
    delete page->layout()->replaceWidget(_bottomBar, next);
    _bottomBar->hide();
    // Deferred, so that a call coming from one of the old bar's own callbacks still returns into a
    // living object.
    _bottomBar->deleteLater();
    _bottomBar = next;
    next->show();
}

// The search starts at the parent, so a frame passed in yields the frame around it, not itself.
// Subclasses of the frame match too.
GlobalScreen* GlobalScreen::of(const QWidget* widget) {
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<GlobalScreen*>(up)) {
            return frame;
        }
    }
    return nullptr;
}

QWidget* GlobalScreen::buildWide(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("wideFrame"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBarDesktopWidget(_window.clock, _window.timers, page));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _sideBar = new SideNavBarWidget(NavBarConnectionState::Services::fromWindow(_window),
                                    SideNavBarWidget::logoutServices(_window), _navItem, barActions(),
                                    _scanScreenBars, page);
    row->addWidget(_sideBar);
    if (_content) {
        _content->setParent(page);
        row->addWidget(_content, 1, frameContentCentring(_content));
        _content->show();
    } else {
        // With no content, the stretch takes the spare width and keeps the side bar at the left.
        row->addStretch(1);
    }
    layout->addLayout(row, 1);
    return page;
}

QCoro::Task<> GlobalScreen::checkUserConnection() {
    // The frame can be destroyed during the wait, so self must be checked before any member is
    // touched.
    QPointer<GlobalScreen> self(this);
    auto read = readIsUserStored(_window.signedInUser, "GlobalScreen");
    const std::optional<bool> stored = co_await read;
    // An unreadable user is not handled further: the gauge item stays hidden on this screen.
    if (!self || !stored)
        co_return;
    _userStored = *stored;
    redraw();
}

// The pointers clear themselves when a bar is destroyed, so only living bars are updated.
void GlobalScreen::redraw() {
    const bool actions = barActions();
    if (_bottomBar)
        _bottomBar->setActionsEnabled(actions);
    if (_sideBar)
        _sideBar->setActionsEnabled(actions);
}

void GlobalScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CustomTheme::background);
}

} // namespace quorvel
