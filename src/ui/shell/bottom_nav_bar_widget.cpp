/*
 * Lays out the items of a bar in equal columns and restyles them when the connection state
 * changes. The constructor builds the items, connects the state's signal to redraw, sets the state
 * up and then draws once. redraw asks the state whether it is connected and from that sets the
 * button colours, the tag and the height. Home and gauge taps go through the navigator found from
 * this widget, while the survey, search and log taps run the callbacks given to the constructor.
 */
#include "ui/shell/bottom_nav_bar_widget.h"

#include "ui/setup/gauge_dialog_widget.h"
#include "ui/shell/nav_bar_action_button_widget.h"
#include "ui/shell/nav_bar_colors.h"
#include "ui/shell/nav_bar_connection_state.h"
#include "ui/shell/navigator.h"
#include "ui/shell/offline_tag_widget.h"
#include "ui/shell/route_names.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

BottomNavBarWidget::BottomNavBarWidget(NavBarConnectionState::Services connection, NavItem navItem,
                                       bool actionsEnabled, bool gaugeAsDialog, bool searchEnabled,
                                       std::function<void()> onTapSearch, bool surveyEnabled,
                                       std::function<void()> onTapSurvey,
                                       std::function<void()> onTapSurveyLog, QWidget* parent)
    : QWidget(parent), _navItem(navItem), _gaugeAsDialog(gaugeAsDialog),
      _state(new NavBarConnectionState(this, std::move(connection))) {
    setObjectName(QStringLiteral("bottomNavBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _tag = new OfflineTagWidget(this);
    addItem(
        "navHome", QStringLiteral("assets/icones/home.svg"), NavItem::home, [this] { onMenuTap(); }, _tag);
    addItem("navGauge", QStringLiteral("assets/icones/gauge.svg"), NavItem::gauge, [this] { onGaugeTap(); });
    // The gauge is built even when it is not offered, so that setActionsEnabled can show it later.
    // This must directly follow the gauge's addItem, as last() is the newest item.
    _gaugeColumn = _items.last().button->parentWidget();
    _gaugeColumn->setVisible(actionsEnabled);
    if (surveyEnabled)
        addItem("navSurvey", QStringLiteral("assets/icones/add.svg"), NavItem::survey, onTapSurvey);
    if (searchEnabled)
        addItem("navSearch", QStringLiteral("assets/icones/search.svg"), NavItem::search, onTapSearch);
    // Tested a second time because the items appear in the order they are added, and search sits
    // between the two survey items.
    if (surveyEnabled)
        addItem("navSurveyLog", QStringLiteral("assets/icones/refresh.svg"), NavItem::surveyLog,
                onTapSurveyLog);

    connect(_state, &NavBarConnectionState::changed, this, &BottomNavBarWidget::redraw);
    // Connected first, so a change signalled during setUp reaches redraw; the call after it draws
    // the bar even when nothing was signalled.
    _state->setUp();
    redraw();
}

BottomNavBarWidget::~BottomNavBarWidget() = default;

NavBarActionButtonWidget* BottomNavBarWidget::addItem(const char* objectName, const QString& iconAsset,
                                                      NavItem item, std::function<void()> onTap,
                                                      QWidget* tagUnder) {
    // Each item in a column of equal share, so the items spread over the width and a hidden one leaves
    // no gap.
    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);
    auto* button = new NavBarActionButtonWidget(iconAsset, std::move(onTap), Qt::transparent, Qt::black,
                                                std::nullopt, column);
    button->setObjectName(QString::fromLatin1(objectName));
    columnLayout->addStretch(1);
    columnLayout->addWidget(button, 0, Qt::AlignHCenter);
    if (tagUnder) {
        // Changing the parent hides a widget; the redraw that ends the constructor decides whether
        // the tag shows.
        tagUnder->setParent(column);
        columnLayout->addWidget(tagUnder, 0, Qt::AlignHCenter);
    }
    columnLayout->addStretch(1);
    // The cast holds because the constructor installs a QHBoxLayout before it adds items. With
    // equal stretch, three visible columns in 360 pixels get 120 each.
    static_cast<QHBoxLayout*>(layout())->addWidget(column, 1);
    _items.append({button, item});
    return button;
}

void BottomNavBarWidget::setActionsEnabled(bool actionsEnabled) {
    _gaugeColumn->setVisible(actionsEnabled);
}

bool BottomNavBarWidget::isConnected() const {
    return _state->isConnected();
}

QColor BottomNavBarWidget::backgroundColor() const {
    return _state->barBackground();
}

// Safe to repeat, as it derives everything from the current state. Offline, the bar grows from 60
// to 70 while the tag is shown under the home button.
void BottomNavBarWidget::redraw() {
    const bool online = _state->isConnected();
    for (const Item& item : _items)
        nav_bar_colors::applyTo(*item.button, item.item == _navItem, online);
    _tag->setVisible(!online);
    setFixedHeight(online ? kOnlineHeight : kOfflineHeight);
    update();
}

void BottomNavBarWidget::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), backgroundColor());
}

void BottomNavBarWidget::onMenuTap() {
    if (Navigator* navigator = Navigator::of(this))
        navigator->replaceWith(QString(RouteName::menu));
}

void BottomNavBarWidget::onGaugeTap() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The dialog opens over the current screen, while the route replaces it; the constructor's
    // flag settles which for the life of the bar.
    if (_gaugeAsDialog)
        navigator->openDialog(new GaugeDialogWidget(GaugeDialogWidget::windowGauge(navigator->services())),
                              true);
    else
        navigator->replaceWith(QString(RouteName::downloadedTicketsResume));
}

} // namespace quorvel
