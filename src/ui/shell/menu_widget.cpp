/*
 * Puts together the main menu: the user's card, one or two tabs, the cards or entries of the
 * current tab and the floating scan buttons. _rebuild() derives all of that except the user's card
 * from a few members, so whatever changes the stored user, the tab, a zone or gate report or the
 * layout kind ends in _rebuild(). The first show queues _checkUserConnection(), which reads the
 * user and picks the starting tab. Long-lived cards are kept and hidden between rebuilds, while
 * plain entries are made anew.
 */
#include "ui/shell/menu_widget.h"

#include "core/application/persistence/backup_trigger_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/control_scroll_area.h"
#include "ui/common/scan_destination.h"
#include "ui/common/tab_stops.h"
#include "ui/common/window_size_watch.h"
#include "ui/l10n/s.h"
#include "ui/shell/menu_agent_widget.h"
#include "ui/shell/menu_disconnect_widget.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/menu_gate_widget.h"
#include "ui/shell/menu_navigation_widget.h"
#include "ui/shell/menu_scan_area_widget.h"
#include "ui/shell/menu_zone_widget.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/shell/scan_area_page.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace {

constexpr int kMenuPageMargin = 16;
constexpr int kMenuSpacing = 12;

// The first arg() call fills %1 to %3; each later one fills the lowest marker still left, so the
// font size must come before the focus colour.
QString menuTabStyle(bool current, int fontPixelSize) {
    const QColor fill = current ? CustomTheme::teal : CustomTheme::white;
    const QColor text = current ? CustomTheme::white : CustomTheme::textDark;
    const QColor border = current ? CustomTheme::teal : CustomTheme::border;
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
               " padding: 8px 20px; font-size: %4px; }"
               "QPushButton:focus { border: 2px solid %5; }")
        .arg(fill.name(), text.name(), border.name())
        .arg(fontPixelSize)
        .arg(CustomTheme::textDark.name());
}

} // namespace

MenuWidget::MenuWidget(Services services, QWidget* parent) : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("menuWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    const ScanAreaPage scrollPage = ScanAreaPage::build(
        this, QStringLiteral("menuScroll"), QStringLiteral("menuPage"), kMenuPageMargin, kMenuSpacing);
    _scroll = scrollPage.scroll;
    QWidget* page = scrollPage.page;
    QVBoxLayout* pageLayout = scrollPage.layout;

    // A slot that keeps the breadcrumb's place at the top; on mobile it stays empty.
    _breadcrumbSlot = new QVBoxLayout;
    _breadcrumbSlot->setContentsMargins(0, 0, 0, 0);
    pageLayout->addLayout(_breadcrumbSlot);

    _agent = new MenuAgentWidget(_services.settings, _services.signedInUser, page);
    pageLayout->addWidget(_agent);

    _tabsScroll = newControlScrollArea(page);
    _tabsScroll->setObjectName(QStringLiteral("menuTabs"));
    _tabsScroll->setFrameShape(QFrame::NoFrame);
    _tabsScroll->setWidgetResizable(true);
    _tabsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tabsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _tabsScroll->viewport()->setAutoFillBackground(false);
    _tabsScroll->setFocusPolicy(Qt::NoFocus);
    _tabsScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pageLayout->addWidget(_tabsScroll);

    _entries = new QWidget(page);
    _entries->setObjectName(QStringLiteral("menuEntries"));
    _entriesLayout = new QVBoxLayout(_entries);
    _entriesLayout->setContentsMargins(0, 0, 0, 0);
    _entriesLayout->setSpacing(kMenuSpacing);
    pageLayout->addWidget(_entries);

    // Free space under the last entry, as high as the scan area, so the area never hides an entry.
    _scanSpace = new QWidget(page);
    _scanSpace->setObjectName(QStringLiteral("menuScanSpace"));
    _scanSpace->setFixedHeight(0);
    pageLayout->addWidget(_scanSpace);
    pageLayout->addStretch(1);

    // Needs every slot made above. Later resizes rebuild only when they change the layout kind;
    // within one kind the widgets are kept.
    _rebuild();
    // The layout follows the window, which the frame may change under the page.
    new WindowSizeWatch(this, [this] {
        if (ResponsiveLayout::kindOf(this) != _kind)
            _rebuild();
    });
}

bool MenuWidget::event(QEvent* event) {
    if (event->type() == QEvent::Show && !_askedUser) {
        _askedUser = true;
        // Read once per page, after its first frame.
        QMetaObject::invokeMethod(
            this, [this] { auto read = _checkUserConnection(); }, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

// The scan area floats over the page outside any layout, so it is placed again by hand at each new
// size.
void MenuWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeScanArea();
}

// A failed read counts as no user and the page still opens, on the setup tab. The user, the tab
// and the tickets flag are set together before _rebuild(), so the page is not drawn from a mix of
// old and new values.
QCoro::Task<> MenuWidget::_checkUserConnection() {
    QPointer<MenuWidget> self(this);
    std::optional<User> user;
    try {
        // Kept by this read, should the page go while it waits.
        const std::shared_ptr<UserRepositoryInterface> users = _services.signedInUser;
        auto read = users->findOne(std::string());
        user = co_await read;
    } catch (const std::exception& error) {
        // Shown as without a user: the setup tab still offers the log-in.
        log::w("MenuWidget - the stored user could not be read", error.what());
    }
    if (!self)
        co_return;
    _user = std::move(user);
    _userStored = _user.has_value();
    _currentTab = _userStored ? MenuTab::accessConfiguration : MenuTab::setup;
    _ticketsDownloaded = _services.settings->getIsTicketsDownloaded();
    _rebuild();
    // Asked for last, once the page stands; a failure is logged and does not keep the page from
    // opening.
    try {
        _services.backups->triggerBackup();
    } catch (const std::exception& error) {
        log::w("MenuWidget - no automatic backup could be asked for", error.what());
    }
    _opened = true;
}

void MenuWidget::changeTab(MenuTab tab) {
    _currentTab = tab;
    _rebuild();
}

void MenuWidget::_rebuild() {
    // Stored first because _getSetupList() and _rebuildScanArea() decide by it.
    _kind = ResponsiveLayout::kindOf(this);
    const bool mobile = _kind == ResponsiveLayout::Kind::mobile;

    while (QLayoutItem* item = _breadcrumbSlot->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    if (!mobile) {
        auto* breadcrumb = new BreadcrumbWidget({_getLabelForCurrentTab()});
        _breadcrumbSlot->addWidget(breadcrumb);
    }
    _rebuildTabs();
    _rebuildEntries();
    _rebuildScanArea();
}

QString MenuWidget::_getLabelForCurrentTab() const {
    const S s = S::of(this);
    return _currentTab == MenuTab::accessConfiguration ? s.accessConfig() : s.setup();
}

void MenuWidget::_rebuildTabs() {
    const S s = S::of(this);
    // Made while the old row is still in the area, as the focus cannot be looked up in it once it
    // is gone.
    const FocusAcrossRebuild focus(_tabsScroll->widget());
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("menuTabRow"));
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(kMenuSpacing);
    if (_userStored)
        layout->addWidget(_buildTabButton(MenuTab::accessConfiguration, s.accessConfig()));
    layout->addWidget(_buildTabButton(MenuTab::setup, s.setup()));
    layout->addStretch(1);
    // The old row goes once the press that may have called this has returned.
    if (QWidget* old = _tabsScroll->takeWidget())
        old->deleteLater();
    // The area must be empty by now: setWidget() would at once delete a row it still held,
    // together with the button being clicked.
    _tabsScroll->setWidget(row);
    // Room for the scroll bar is kept even when it is not shown: a 40 pixel row with a 14 pixel
    // bar gives 54, so the bar does not cover the buttons.
    _tabsScroll->setFixedHeight(row->sizeHint().height() +
                                _tabsScroll->horizontalScrollBar()->sizeHint().height());
    // A tab pressed by keyboard is rebuilt: the focus goes on from it, not from the page's first control.
    focus.giveTo(*row);
}

QPushButton* MenuWidget::_buildTabButton(MenuTab tab, const QString& label, bool autofocus) {
    auto* button = new QPushButton(label);
    button->setObjectName(tab == MenuTab::accessConfiguration ? QStringLiteral("menuTabAccessConfiguration")
                                                              : QStringLiteral("menuTabSetup"));
    button->setCheckable(false);
    button->setCursor(Qt::PointingHandCursor);
    // A press leaves the keyboard focus where it is (the scan button holds it for the reader).
    button->setFocusPolicy(autofocus ? Qt::StrongFocus : Qt::TabFocus);
    button->setProperty("current", tab == _currentTab);
    button->setStyleSheet(
        menuTabStyle(tab == _currentTab, qRound(ResponsiveLayout::getResponsiveFontSize(this, 16))));
    connect(button, &QPushButton::clicked, this, [this, tab] { changeTab(tab); });
    // The button has no parent yet and cannot take the focus; the queued call runs once it stands
    // in the row, or is dropped with the button.
    if (autofocus)
        QMetaObject::invokeMethod(
            button, [button] { button->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    return button;
}

// Empties the layout without deleting the kept cards: they are hidden and stay children of
// _entries, ready to be added again with their state. Only the widgets in _transient are deleted.
void MenuWidget::_rebuildEntries() {
    while (QLayoutItem* item = _entriesLayout->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->hide();
        delete item;
    }
    for (const QPointer<QWidget>& old : std::as_const(_transient)) {
        if (old)
            old->deleteLater();
    }
    // Cleared before the next list is made, because _getSetupList() adds its new entries to
    // _transient; the other way round they would be deleted too.
    _transient.clear();
    for (QWidget* entry : _getMenuForCurrentTab()) {
        _entriesLayout->addWidget(entry);
        // A kept card was hidden above and would stay so without this.
        entry->show();
    }
}

QList<QWidget*> MenuWidget::_getMenuForCurrentTab() {
    return _currentTab == MenuTab::accessConfiguration ? _getAccessConfigurationList() : _getSetupList();
}

// Cards come in the order zone, gate, events, each made on first need and reused afterwards. The
// events card joins once a zone is found; if the zone is lost it is left out but not deleted.
QList<QWidget*> MenuWidget::_getAccessConfigurationList() {
    QList<QWidget*> list;
    if (!_userStored)
        return list;
    if (!_zoneCard)
        _zoneCard = new MenuZoneWidget(
            _services.chosenZone, _services.synchronization, _services.settings,
            [this](bool found) { _onZoneFound(found); }, _entries);
    list << _zoneCard;
    if (_gateCardShown) {
        if (!_gateCard)
            _gateCard = new MenuGateWidget(
                _services.chosenGate, _services.localGates, _services.settings,
                [this](bool available) { _onGateFound(available); }, _entries);
        list << _gateCard;
    }
    if (_zoneFound) {
        // _ticketsDownloaded is handed over at creation only, so it has to be read before this;
        // _checkUserConnection() does that ahead of its rebuild.
        if (!_eventsCard)
            _eventsCard = new MenuEventsWidget(_services.chosenEvents, _ticketsDownloaded, _entries);
        list << _eventsCard;
    }
    return list;
}

QList<QWidget*> MenuWidget::_getSetupList() {
    const S s = S::of(this);
    QList<QWidget*> list;
    auto entry = [this, &list](const char* icon, const QString& label, const char* route, bool password) {
        auto* widget = new MenuNavigationWidget(QString::fromLatin1(icon), label, QString::fromLatin1(route),
                                                password, _entries);
        _transient << widget;
        list << widget;
    };
    // _user may be dereferenced here because _userStored was set from has_value(). The two rights
    // are tested apart, so the advanced one alone does not bring the plain settings entry.
    if (_userStored) {
        entry("assets/icones/menu_tutorial.svg", s.pageTutorialTitle(), RouteName::tutorial, false);
        if (_user->isAccessSettingsRoleAllowed())
            entry("assets/icones/settings.svg", s.pageSettingsTitle(), RouteName::settings, true);
        if (_user->isAccessAdvancedSettingsRoleAllowed())
            entry("assets/icones/advanced_settings.svg", s.userAccessRoleAdvancedSettings(),
                  RouteName::advancedSettings, true);
    }
    entry("assets/icones/menu_information.svg", s.pageInfosTitle(), RouteName::infos, false);
    // On tablet and desktop the side bar logs out.
    if (_userStored && _kind == ResponsiveLayout::Kind::mobile) {
        if (!_disconnectCard)
            _disconnectCard = new MenuDisconnectWidget(_services.logout, _entries);
        list << _disconnectCard;
    }
    if (!_userStored)
        entry("assets/icones/connect.svg", s.connect(), RouteName::login, false);
    return list;
}

void MenuWidget::_onZoneFound(bool zoneFound) {
    _zoneFound = zoneFound;
    _rebuild();
}

void MenuWidget::_onGateFound(bool gatesAvailable) {
    _gateCardShown = gatesAvailable;
    if (!_gateCardShown && _gateCard) {
        // It is still running the report that brought us here.
        _gateCard->hide();
        _gateCard->deleteLater();
        // Set to null so that a later need makes a new card instead of showing the one being
        // deleted.
        _gateCard = nullptr;
    }
    _rebuild();
}

// isHidden() looks only at the area's own hidden state, so the answer does not depend on whether
// the menu itself is on screen.
bool MenuWidget::isScanAreaShown() const {
    return _scanArea && !_scanArea->isHidden();
}

void MenuWidget::_rebuildScanArea() {
    // All three must hold: a stored user, downloaded tickets and the new-connection flag off in
    // the settings.
    const bool shown = _userStored && _ticketsDownloaded && !_services.settings->getIsUserNewConnection();
    const bool mobile = _kind == ResponsiveLayout::Kind::mobile;
    if (_scanArea && (!shown || _scanArea->isMobileArrangement() != mobile)) {
        _scanArea->hide();
        _scanArea->deleteLater();
        _scanArea = nullptr;
    }
    if (shown && !_scanArea) {
        _scanArea = new MenuScanAreaWidget(
            _services.settings, mobile, [this] { auto tap = _onTapScanButton(); }, this);
        _scanArea->show();
    }
    // Set after the area is made or dropped: no area means no free space.
    _scanSpace->setFixedHeight(_scanArea ? _scanArea->buttonsHeight() : 0);
    _placeScanArea();
}

void MenuWidget::_placeScanArea() {
    ScanAreaPage{_scroll, nullptr, nullptr}.placeScanArea(_scanArea, this);
}

// _scanRunning turns away a second tap while the destination is still being looked up. After the
// wait self is tested first, since the flag belongs to a page that may be gone.
QCoro::Task<> MenuWidget::_onTapScanButton() {
    if (_scanRunning)
        co_return;
    _scanRunning = true;
    QPointer<MenuWidget> self(this);
    const ScanDestination destination =
        co_await findScanDestination(_services.chosenGate, _services.localGates, "MenuWidget");
    if (!self)
        co_return;
    _scanRunning = false;
    QString route = QString(RouteName::scanTickets);
    if (destination == ScanDestination::gateChoice) {
        // The gate choice then goes on to the scan screen.
        _services.settings->setPreviousScreen(RouteName::downloadedTicketsResume);
        route = QString(RouteName::gateChoice);
    }
    if (Navigator* navigator = Navigator::of(this))
        navigator->replaceWith(route);
}

} // namespace quorvel
