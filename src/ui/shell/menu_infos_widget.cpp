/*
 * Builds a tabbed page of facts about the signed-in user, the program, its server environment and
 * the device. The constructor lays out the fixed parts, then rebuild() puts in a header, restyles
 * the tab buttons and replaces the sections of the current tab. The first show queues load(),
 * which stores what it read in the members, calls rebuild() again and emits loaded(). A tab press
 * or a change of layout kind goes through the same rebuild(), so the sections are drawn from those
 * members without waiting.
 */
#include "ui/shell/menu_infos_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/current_device_manager.h"
#include "core/config/deployment_config.h"
#include "core/domain/value_object/resource_id.h"
#include "core/platform/log.h"
#include "core/platform/package_info.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/control_scroll_area.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/shell/menu_info_sections_widget.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace {

const QColor kInfoRoleGiven(0x4C, 0xAF, 0x50);
const QColor kInfoRoleRefused(0xF4, 0x43, 0x36);
constexpr int kInfoRoleIconSize = 18;
constexpr int kInfoRoleLabelSize = 15;
// Applied at the left, top and right of the page; at the bottom it goes inside the scrolled list
// instead.
constexpr int kInfoPageMargin = 16;
// Cards wider than this read badly on a wide window; the column stays centred.
constexpr int kInfoColumnMaxWidth = 900;

const QList<InfoTab> kInfoTabs{InfoTab::user, InfoTab::application, InfoTab::device, InfoTab::legals};

// Shared by the tab buttons and the breadcrumb, so both show the same words for a tab.
QString infoTabLabel(const S& s, InfoTab tab) {
    switch (tab) {
    case InfoTab::user:
        return s.pageInfosUser();
    case InfoTab::application:
        return s.pageInfosApp();
    case InfoTab::device:
        return s.pageInfosDevice();
    case InfoTab::legals:
        return s.pageLegalsTitle();
    }
    return {};
}

// Returns the whole style sheet for one state, as styleTabButton() replaces the old one outright.
// Border width and padding are the same in both states, so a switch changes only colours and
// weight.
QString infoTabStyleSheet(bool current, int fontSize) {
    // Teal and bold for the current tab, white and regular for the others; the focus deepens the fill.
    return current ? QStringLiteral("QPushButton { background: #0F999A; color: white; font-weight: 700;"
                                    " border: 1.5px solid #0F999A; border-radius: 18px; padding: 8px 18px;"
                                    " font-size: %1px; }"
                                    "QPushButton:focus, QPushButton:hover { background: #0C8283; }")
                         .arg(fontSize)
                   : QStringLiteral("QPushButton { background: white; color: #3C3C3C; font-weight: 400;"
                                    " border: 1.5px solid #D8D8D8; border-radius: 18px; padding: 8px 18px;"
                                    " font-size: %1px; }"
                                    "QPushButton:focus, QPushButton:hover { background: #EEEEEE; }")
                         .arg(fontSize);
}

} // namespace

// The order matters: rebuild() at the end uses _column, _sectionsArea and the buttons in
// _tabButtons, so all three must exist by then.
MenuInfosWidget::MenuInfosWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("menuInfos"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The page is a centred column, no wider than what reads well.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(kInfoPageMargin, kInfoPageMargin, kInfoPageMargin, 0);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("infosColumn"));
    // In a page 1400 pixels wide the margins leave 1368; the column takes 900 and the other 468
    // are split, 234 on each side.
    page->setMaximumWidth(kInfoColumnMaxWidth);
    outer->addWidget(page);
    _column = new QVBoxLayout(page);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(16);

    // The tab buttons in one centred row that scrolls sideways when the window is narrow.
    auto* tabsArea = newControlScrollArea(page);
    tabsArea->setObjectName(QStringLiteral("infosTabs"));
    tabsArea->setFrameShape(QFrame::NoFrame);
    tabsArea->setWidgetResizable(true);
    tabsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabsArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* tabsRow = new QWidget(tabsArea);
    auto* tabsLayout = new QHBoxLayout(tabsRow);
    tabsLayout->setContentsMargins(2, 2, 2, 2);
    tabsLayout->setSpacing(10);
    // This stretch and its twin after the buttons share the spare width, which centres the row; in
    // a narrow window they shrink to nothing and the area scrolls.
    tabsLayout->addStretch(1);
    const S s = S::of(this);
    for (InfoTab tab : kInfoTabs)
        tabsLayout->addWidget(_buildTabButton(tab, infoTabLabel(s, tab)));
    tabsLayout->addStretch(1);
    tabsArea->setWidget(tabsRow);
    tabsRow->setAutoFillBackground(false); // the area turned it on
    // The screen's background shows through the row.
    tabsArea->viewport()->setAutoFillBackground(false);

    _sectionsArea = newControlScrollArea(page);
    _sectionsArea->setObjectName(QStringLiteral("infosSectionsArea"));
    _sectionsArea->setFrameShape(QFrame::NoFrame);
    _sectionsArea->setWidgetResizable(true);
    _sectionsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _sectionsArea->viewport()->setAutoFillBackground(false);

    _column->addWidget(tabsArea);
    _column->addWidget(_sectionsArea, 1);
    rebuild();
}

// A widget can be shown many times, so _loadStarted lets just the first show start the read. Qt
// drops the queued call if the page is destroyed before it runs.
bool MenuInfosWidget::event(QEvent* event) {
    // Read once, after the first frame.
    if (event->type() == QEvent::Show && !_loadStarted) {
        _loadStarted = true;
        QMetaObject::invokeMethod(
            this, [this] { auto loading = load(); }, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

// Reads the user, then the device, then the environment of the configured host, and only
// afterwards writes the facts to the members. The page may be destroyed during either co_await, so
// self is tested after each one before the page is used again.
QCoro::Task<> MenuInfosWidget::load() {
    QPointer<MenuInfosWidget> self(this);
    try {
        const PackageInfo package = PackageInfo::fromApplication();
        const std::shared_ptr<UserRepositoryInterface> users = _services.signedInUser;
        auto findUser = users->findOne(std::string());
        const std::optional<User> user = co_await findUser;
        if (!self)
            co_return;
        std::optional<Device> device;
        // Without a user the device is not asked for and its texts stay as they were; version and
        // environment are still filled in.
        if (user) {
            // Kept by this read, should the page go while it waits.
            const std::shared_ptr<CurrentDeviceManager> devices = _services.currentDevice;
            auto findDevice = devices->getCurrentDevice();
            device = co_await findDevice;
            if (!self)
                co_return;
        }
        // From here on nothing waits, so self needs no further test. The look-ups come before the
        // first assignment: if one throws, the members keep their earlier values.
        const EnvironmentConfig environments = _services.deployment->environmentConfig();
        const std::string host = _services.settings->getAccessControlApiHost();
        const auto environment = environments.getEnvironmentByHost(host);
        const auto domain = environments.getDomainByHost(host);

        _version = QString::fromStdString(package.version);
        _buildNumber = QString::fromStdString(package.buildNumber);
        _device = device;
        if (device) {
            // A missing serial number and an empty one are treated alike: both become "unknown".
            const std::string serial = device->serialNumber.value_or("");
            _serialNumber = QString::fromStdString(serial.empty() ? "unknown" : serial);
            _deviceId = QString::fromStdString(resource_id::lastSegment(device->id));
        }
        if (user) {
            _login = QString::fromStdString(user->login.value_or(""));
            _username = QString::fromStdString(user->username.value_or(""));
            _roleRows = getRolesList(*user);
        }
        // Two labels joined by a dash: Test and North give "Test - North". A host without a match
        // in one of the look-ups leaves that side of the dash empty.
        _environment = QString::fromStdString((environment ? environment->label : std::string()) + " - " +
                                              (domain ? domain->label : std::string()));
    } catch (const std::exception& error) {
        // The page keeps its empty texts.
        log::w("MenuInfosWidget - the information could not be read", error.what());
        // Leaves without rebuild() and without loaded(). The handler uses nothing of the page,
        // since a failed wait may end after the page is gone.
        co_return;
    }
    rebuild();
    emit loaded();
}

// Returns four rows for every user, refused rights included, with given telling them apart. The
// advanced settings right also gives the plain settings one: a user with the advanced right alone
// gets false, true, true, false.
QList<MenuInfosWidget::RoleRow> MenuInfosWidget::getRolesList(const User& user) const {
    const S s = S::of(this);
    return {
        {user.isScanRoleAllowed(), s.userAccessRoleScan()},
        {user.isAccessSettingsRoleAllowed() || user.isAccessAdvancedSettingsRoleAllowed(),
         s.userAccessRoleSettings()},
        {user.isAccessAdvancedSettingsRoleAllowed(), s.userAccessRoleAdvancedSettings()},
        {user.isMarkDownRoleAllowed(), s.userAccessRoleMarkDown()},
    };
}

void MenuInfosWidget::changeTab(InfoTab tab) {
    _currentTab = tab;
    rebuild();
}

QString MenuInfosWidget::_getLabelForCurrentTab() const {
    return infoTabLabel(S::of(this), _currentTab);
}

// Brings up to date what depends on the tab, the facts or the layout kind. The tab buttons live on
// and are only restyled; the header and the sections are made anew, so no pointer to them may be
// kept across this call.
void MenuInfosWidget::rebuild() {
    QWidget* header = buildHeader();
    if (_header) {
        delete _column->replaceWidget(_header, header); // the old layout item is ours
        // Hidden at once because deleteLater() leaves it alive until the event loop runs, and it
        // would still be seen beside the new header.
        _header->hide();
        _header->deleteLater();
    } else {
        _column->insertWidget(0, header);
    }
    _header = header;

    for (InfoTab tab : kInfoTabs)
        styleTabButton(tab);

    auto* sections = new QWidget;
    sections->setObjectName(QStringLiteral("infosSections"));
    auto* list = new QVBoxLayout(sections);
    list->setContentsMargins(0, 0, 0, kInfoPageMargin);
    list->setSpacing(12);
    // The cards are created with this page as parent; addWidget() moves them under sections, so
    // they are deleted together with it at the next rebuild.
    for (QWidget* section : _getInfoForCurrentTab())
        list->addWidget(section);
    list->addStretch(1);
    // The old list goes with the area's own widget.
    _sectionsArea->setWidget(sections);
    // Has to come after setWidget(), which would switch the fill back on.
    sections->setAutoFillBackground(false);
}

QWidget* MenuInfosWidget::buildHeader() {
    // Mobile: the page's title; tablet and desktop: where the agent is. The whole page is built again when
    // the layout changes, so that its font sizes follow.
    auto* header = new ResponsiveLayout(
        [this](QWidget* parent) -> QWidget* {
            auto* title = new PlainLabel(S::of(this).pageInfosTitle(), parent);
            title->setObjectName(QStringLiteral("infosTitle"));
            title->setAlignment(Qt::AlignCenter);
            QFont titleFont = title->font();
            titleFont.setPixelSize(24);
            titleFont.setBold(true);
            title->setFont(titleFont);
            QPalette colours = title->palette();
            colours.setColor(QPalette::WindowText, CustomTheme::textDark);
            title->setPalette(colours);
            return title;
        },
        [this](QWidget* parent) -> QWidget* {
            return new BreadcrumbWidget({S::of(this).pageInfosTitle(), _getLabelForCurrentTab()}, parent);
        },
        [this](QWidget* parent) -> QWidget* {
            return new BreadcrumbWidget({S::of(this).pageInfosTitle(), _getLabelForCurrentTab()}, parent);
        },
        this);
    header->setObjectName(QStringLiteral("infosHeader"));
    // The signal comes from the header that rebuild() is about to replace, so the rebuild is
    // queued until the header has finished sending it.
    connect(header, &ResponsiveLayout::kindChanged, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    return header;
}

// The button is returned without a parent; the row's layout takes it over. _tabButtons only points
// to it so that styleTabButton() can find it.
QPushButton* MenuInfosWidget::_buildTabButton(InfoTab tab, const QString& label) {
    auto* button = new QPushButton(label);
    button->setObjectName(QStringLiteral("infosTab_%1").arg(static_cast<int>(tab)));
    // Reached with the keyboard; a click leaves the focus where it was, so the tabs keep their colours.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, tab] { changeTab(tab); });
    _tabButtons.insert(tab, button);
    return button;
}

// A tab without a button yields a null pointer from value() and is skipped.
void MenuInfosWidget::styleTabButton(InfoTab tab) {
    QPushButton* button = _tabButtons.value(tab);
    if (!button)
        return;
    const bool current = tab == _currentTab;
    button->setProperty("current", current);
    button->setStyleSheet(
        infoTabStyleSheet(current, qRound(ResponsiveLayout::getResponsiveFontSize(this, 16))));
}

QList<QWidget*> MenuInfosWidget::_getInfoForCurrentTab() {
    switch (_currentTab) {
    case InfoTab::user:
        return _getInfoUser();
    case InfoTab::application:
        return _getInfoApp();
    case InfoTab::device:
        return _getInfoDevice();
    case InfoTab::legals:
        return _getInfoLegal();
    }
    return {};
}

// Makes the text of a card, in a font size that is read once, here. The label does not follow a
// later change of layout kind by itself, which is why that change rebuilds the page.
QWidget* MenuInfosWidget::infoText(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setObjectName(QStringLiteral("menuInfoSectionText"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont textFont = label->font();
    textFont.setPixelSize(qRound(ResponsiveLayout::getResponsiveFontSize(this, 15)));
    label->setFont(textFont);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, CustomTheme::textDark);
    label->setPalette(colours);
    return label;
}

QList<QWidget*> MenuInfosWidget::_getInfoUser() {
    const S s = S::of(this);
    QWidget* roles;
    if (_roleRows.isEmpty()) {
        // No rows means that no user has been read; an empty text keeps the card in place.
        roles = infoText(QString());
    } else {
        roles = new QWidget;
        roles->setObjectName(QStringLiteral("roleRows"));
        auto* rows = new QVBoxLayout(roles);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        for (qsizetype i = 0; i < _roleRows.size(); ++i) {
            // A divider goes before each row but the first, so four rows get three dividers and
            // none hangs at the end.
            if (i > 0) {
                auto* divider = new QFrame(roles);
                divider->setObjectName(QStringLiteral("roleDivider"));
                divider->setFixedHeight(1);
                divider->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
                rows->addWidget(divider);
            }
            rows->addWidget(getRolesWidget(_roleRows.at(i).given, _roleRows.at(i).label));
        }
    }
    return {new MenuInfoSectionsWidget(s.login(), infoText(_username), this),
            new MenuInfoSectionsWidget(s.email(), infoText(_login), this),
            new MenuInfoSectionsWidget(s.userAccess(), roles, this)};
}

// Shows one right as an icon and a label. The label is grey either way: whether the right is given
// is told by the icon's shape and colour, and by the property on the row.
QWidget* MenuInfosWidget::getRolesWidget(bool given, const QString& label) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("roleRow"));
    row->setProperty("given", given);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* icon = new PlainLabel(row);
    icon->setObjectName(QStringLiteral("roleRowIcon"));
    icon->setPixmap(svg_icon::pixmap(
        given ? QStringLiteral("assets/icones/check.svg") : QStringLiteral("assets/icones/close.svg"),
        kInfoRoleIconSize, given ? kInfoRoleGiven : kInfoRoleRefused, devicePixelRatioF()));
    icon->setFixedSize(kInfoRoleIconSize, kInfoRoleIconSize);
    auto* text = new PlainLabel(label, row);
    text->setObjectName(QStringLiteral("roleRowLabel"));
    QFont textFont = text->font();
    textFont.setPixelSize(kInfoRoleLabelSize);
    text->setFont(textFont);
    QPalette colours = text->palette();
    colours.setColor(QPalette::WindowText, CustomTheme::hintGrey);
    text->setPalette(colours);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    return row;
}

QList<QWidget*> MenuInfosWidget::_getInfoApp() {
    const S s = S::of(this);
    return {new MenuInfoSectionsWidget(
                s.appVersion(),
                infoText(_version + QStringLiteral(" (") + _buildNumber + QStringLiteral(")")), this),
            new MenuInfoSectionsWidget(s.environment(), infoText(_environment), this)};
}

QList<QWidget*> MenuInfosWidget::_getInfoDevice() {
    // These titles read the same in every language.
    return {new MenuInfoSectionsWidget(QStringLiteral("OS"), infoText(_serialNumber), this),
            new MenuInfoSectionsWidget(QStringLiteral("ID"), infoText(_deviceId), this)};
}

QList<QWidget*> MenuInfosWidget::_getInfoLegal() {
    return {new MenuInfoSectionsWidget(QStringLiteral("TODO"), nullptr, this)};
}

} // namespace quorvel
