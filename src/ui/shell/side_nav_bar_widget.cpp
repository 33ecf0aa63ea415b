/*
 * Draws a vertical navigation bar and keeps its items in step with three facts: whether the server
 * answers, whether a user is stored, and whether the waiting stamps are uploaded. Each fact
 * arrives on its own, from _state, checkStoredUser() and _logout, and each arrival ends in
 * redraw(), which derives the whole look again. Taps either replace the page through showRoute(),
 * open the gauge dialog or start the log-out. The foot item does nothing until the stored user has
 * been asked for.
 */
#include "ui/shell/side_nav_bar_widget.h"

#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "ui/common/window_services.h"
#include "ui/setup/gauge_dialog_widget.h"
#include "ui/shell/logout_flow.h"
#include "ui/shell/nav_bar_action_button_widget.h"
#include "ui/shell/nav_bar_colors.h"
#include "ui/shell/nav_bar_connection_state.h"
#include "ui/shell/navigator.h"
#include "ui/shell/offline_tag_widget.h"
#include "ui/shell/route_names.h"
#include "ui/shell/stored_user_check.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace {
const QString kSideBarLogoutIcon = QStringLiteral("assets/icones/exit.svg");
const QString kSideBarLoginIcon = QStringLiteral("assets/icones/connect.svg");
} // namespace

// Calls the synchronization factory anew for each bundle, or leaves that service null when the
// window has no factory; the other services are taken over as the window holds them.
LogoutFlow::Services SideNavBarWidget::logoutServices(const WindowServices& window) {
    return {.synchronization = window.newSynchronization ? window.newSynchronization() : nullptr,
            .settings = window.settings,
            .signedInUser = window.signedInUser,
            .sessionToken = window.sessionToken,
            .chosenGate = window.chosenGate,
            .server = window.server};
}

// _users is copied from `logout` before _logout moves the bundle away. Members are initialised in
// the order the header declares them, so _users has to stay declared above _logout.
SideNavBarWidget::SideNavBarWidget(NavBarConnectionState::Services connection, LogoutFlow::Services logout,
                                   NavItem navItem, bool actionsEnabled, bool gaugeAsDialog, QWidget* parent)
    : QWidget(parent), _navItem(navItem), _gaugeAsDialog(gaugeAsDialog), _users(logout.signedInUser),
      _state(new NavBarConnectionState(this, std::move(connection))),
      _logout(new LogoutFlow(this, std::move(logout), LogoutFlow::Moves::builtOnTheSpot)) {
    setObjectName(QStringLiteral("sideNavBar"));
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Gives the flow an owner when its constructor left it without a parent, so that it is deleted
    // with the bar.
    if (!_logout->parent())
        _logout->setParent(this);

    auto makeItem = [this](const char* name, const QString& icon, std::function<void()> onTap) {
        auto* item = new NavBarActionButtonWidget(icon, std::move(onTap), Qt::transparent, Qt::black,
                                                  std::nullopt, this);
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    _tag = new OfflineTagWidget(this);
    _home =
        makeItem("navHome", QStringLiteral("assets/icones/home.svg"), [this] { showRoute(RouteName::menu); });
    _gauge = makeItem("navGauge", QStringLiteral("assets/icones/gauge.svg"), [this] {
        // As a dialog the gauge opens over the current page; otherwise its route replaces that
        // page.
        if (!_gaugeAsDialog) {
            showRoute(QString(RouteName::downloadedTicketsResume));
            return;
        }
        if (Navigator* navigator = Navigator::of(this))
            navigator->openDialog(
                new GaugeDialogWidget(GaugeDialogWidget::windowGauge(navigator->services())), true);
    });
    _gauge->setVisible(actionsEnabled);
    _foot = makeItem("navLogin", kSideBarLoginIcon, [this] { onFootTap(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(10);
    layout->addWidget(_tag);
    layout->addWidget(_home, 0, Qt::AlignHCenter);
    layout->addWidget(_gauge, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(_foot, 0, Qt::AlignHCenter);

    // Set-up: the upload that colours the foot item, then the online state, then the stored user once the
    // first frame is drawn.
    connect(_logout, &LogoutFlow::synchronizationChanged, this, [this](bool synchronised) {
        _synchronized = synchronised;
        redraw();
    });
    // Started after the connection above, so an answer given at once is heard too, and after the
    // items exist, because redraw() uses them all.
    auto upload = _logout->isSynchronized();
    connect(_state, &NavBarConnectionState::changed, this, &SideNavBarWidget::redraw);
    _state->setUp();
    // Draws the first state even if setUp() reported no change.
    redraw();
    // Runs from the event loop, and not at all if the bar is deleted before. Letting go of the
    // task does not stop it: a QCoro task starts at once and finishes on its own.
    QMetaObject::invokeMethod(
        this, [this] { auto read = checkStoredUser(); }, Qt::QueuedConnection);
}

SideNavBarWidget::~SideNavBarWidget() = default;

QCoro::Task<> SideNavBarWidget::checkStoredUser() {
    // The bar can be deleted while the read is suspended, so no member may be touched after the
    // co_await until this pointer has been tested.
    QPointer<SideNavBarWidget> self(this);
    auto read = readIsUserStored(_users, "SideNavBarWidget");
    const std::optional<bool> stored = co_await read;
    if (!self)
        co_return;
    // An unreadable user is an answer too: the log-in item stays and works.
    _userAnswered = true;
    _userStored = stored.value_or(false);
    redraw();
}

void SideNavBarWidget::setActionsEnabled(bool actionsEnabled) {
    _gauge->setVisible(actionsEnabled);
}

bool SideNavBarWidget::isConnected() const {
    return _state->isConnected();
}

QColor SideNavBarWidget::backgroundColor() const {
    return _state->barBackground();
}

// Safe to repeat at any time once the items are built, since it reads the current flags and keeps
// nothing from the previous call.
void SideNavBarWidget::redraw() {
    const bool online = _state->isConnected();
    nav_bar_colors::applyTo(*_home, _navItem == NavItem::home, online);
    nav_bar_colors::applyTo(*_gauge, _navItem == NavItem::gauge, online);

    _foot->setIconAsset(_userStored ? kSideBarLogoutIcon : kSideBarLoginIcon);
    // The object name follows the action, so a lookup must use the name that fits the current user
    // state.
    _foot->setObjectName(_userStored ? QStringLiteral("navLogout") : QStringLiteral("navLogin"));
    const bool footCurrent = _navItem == NavItem::connect;
    // The usual colours go on first because the orange below replaces them. Online with
    // _synchronized false gives orange; offline keeps the usual colours even with stamps waiting.
    nav_bar_colors::applyTo(*_foot, footCurrent, online);
    // Stamps still waiting (or no upload answer yet) while the server answers: the agent should not leave.
    if (online && !_synchronized)
        _foot->setColors(CustomTheme::orange, nav_bar_colors::itemIcon(footCurrent, online),
                         nav_bar_colors::itemBorder(online));

    _tag->setVisible(!online);
    // The background comes from the connection state and is painted in paintEvent(), so a change
    // of state needs a repaint of the bar itself.
    update();
}

void SideNavBarWidget::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), backgroundColor());
}

void SideNavBarWidget::showRoute(const QString& name) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The page is built on the spot and shown without a transition.
    QWidget* screen = navigator->buildScreen(name);
    // A route without a screen leaves the current page in place and only logs the error.
    if (!screen) {
        log::e("SideNavBarWidget - no screen for " + name.toStdString());
        return;
    }
    navigator->replaceWithScreen(screen, name);
}

void SideNavBarWidget::onFootTap() {
    // Before the stored user is known the item could be the wrong one: a log-in tap would leave a user
    // stored behind the login screen.
    if (!_userAnswered)
        return;
    // The log-out goes through the flow, which deals with the waiting stamps; the log-in has
    // nothing to upload and changes page directly.
    if (_userStored)
        _logout->onTapWithSynchronizing();
    else
        showRoute(QString(RouteName::login));
}

} // namespace quorvel
