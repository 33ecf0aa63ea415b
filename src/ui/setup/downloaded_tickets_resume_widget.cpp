/*
 * Shows the result of a download and leads on to scanning. The constructor makes the parts that
 * last, such as the gauge and the event list, and _rebuild() fits those that depend on the window
 * kind: breadcrumb, scan area and the height of the end space. A watch on the window's size calls
 * it again when the kind changes, and has the gauge count anew. A tap on Scan runs a coroutine
 * that finds the destination and then navigates, if need be after a password; _scanRunning keeps a
 * second tap from starting another.
 */
#include "ui/setup/downloaded_tickets_resume_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/main_action_button_with_icon_widget.h"
#include "ui/common/password_level.h"
#include "ui/common/scan_destination.h"
#include "ui/common/window_size_watch.h"
#include "ui/l10n/s.h"
#include "ui/setup/gauge_widget.h"
#include "ui/setup/initial_focus.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/menu_scan_area_widget.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/shell/scan_area_page.h"
#include "ui/theme/custom_theme.h"

#include <QFrame>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QUuid>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kResumeMargin = 16;
constexpr int kResumeSpacing = 12;
constexpr int kResumeMobileEndSpace = 170;
constexpr int kResumeWideEndSpace = 110;

QFrame* resumeDivider(QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setObjectName(QStringLiteral("resumeDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(CustomTheme::border.name()));
    return divider;
}

GaugeWidget::Services gaugeServicesOf(const DownloadedTicketsResumeWidget::Services& services) {
    return {.chosenZone = services.chosenZone,
            .chosenGate = services.chosenGate,
            .localTickets = services.localTickets,
            .settings = services.settings,
            .timers = services.timers};
}

} // namespace

DownloadedTicketsResumeWidget::DownloadedTicketsResumeWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("downloadedTicketsResume"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    const ScanAreaPage scrollPage = ScanAreaPage::build(
        this, QStringLiteral("resumeScroll"), QStringLiteral("resumePage"), kResumeMargin, kResumeSpacing);
    _scroll = scrollPage.scroll;
    QWidget* page = scrollPage.page;
    QVBoxLayout* pageLayout = scrollPage.layout;
    // An empty slot at the top, so that _rebuild() can put in or take out the breadcrumb without
    // touching what stands below it.
    _breadcrumbSlot = new QVBoxLayout;
    _breadcrumbSlot->setContentsMargins(0, 0, 0, 0);
    pageLayout->addLayout(_breadcrumbSlot);
    _gauge = new GaugeWidget(gaugeServicesOf(_services), QUuid::createUuid(), page);
    // Scan asked for the focus first, and keeps it when the tabs appear.
    _gauge->setTabsTakeFocus(false);
    pageLayout->addWidget(_gauge);
    pageLayout->addWidget(resumeDivider(page));
    pageLayout->addWidget(
        new MenuEventsWidget(MenuEventsWidget::Services{_services.localEvents, _services.localZoneEvents,
                                                        _services.localShows, _services.settings},
                             true, page));
    // Free space at the end, so that the buttons never cover the last entry.
    _endSpace = new QWidget(page);
    _endSpace->setObjectName(QStringLiteral("resumeEndSpace"));
    pageLayout->addWidget(_endSpace);
    pageLayout->addStretch(1);
    // Has to come after the slot, the scroll area and the end space are made, since _rebuild()
    // uses all three.
    _rebuild();
    // The layout follows the window, which the frame may change under the page.
    new WindowSizeWatch(
        this,
        [this] {
            if (ResponsiveLayout::kindOf(this) != _kind || !_built)
                _rebuild();
        },
        [this](const QResizeEvent& resize) {
            // The size a window takes when it is first shown is no change.
            if (!resize.oldSize().isValid() || resize.oldSize() == resize.size() || !isVisible())
                return;
            // The parts are refitted only when the kind changes, while the gauge below is rebuilt
            // for each real change of size.
            if (ResponsiveLayout::kindOf(this) != _kind)
                _rebuild();
            // A new size rebuilds the résumé: the gauge counts again.
            _gauge->rebuild(QUuid::createUuid());
        });
}

// The scan area is not in the page's layout, so each resize has to place it again.
void DownloadedTicketsResumeWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeScanArea();
}

void DownloadedTicketsResumeWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Scan is the way on, from the login as from the download.
    if (!_initialFocusGiven && _scanArea && _scanArea->isVisible()) {
        // Set once, so that showing the page again does not pull the focus back to Scan. While the
        // scan area is not visible it stays false, and a later show can still give the focus.
        _initialFocusGiven = true;
        giveInitialFocus(_scanArea->scanButton());
    }
}

// Brings the parts that depend on the kind in line with the window, and may be called repeatedly:
// the old breadcrumb is removed each time and a new one made unless on mobile, while the scan area
// is kept as long as its arrangement fits.
void DownloadedTicketsResumeWidget::_rebuild() {
    _built = true;
    _kind = ResponsiveLayout::kindOf(this);
    const bool mobile = _kind == ResponsiveLayout::Kind::mobile;
    // takeAt() hands over the layout item but not the widget in it, so both are let go here: the
    // item at once, the widget when control is back in the event loop.
    while (QLayoutItem* item = _breadcrumbSlot->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    if (!mobile)
        _breadcrumbSlot->addWidget(
            new BreadcrumbWidget({S::maybeOf(this).value_or(S{}).settingsScanAppBarTypeGauge()}));
    if (_scanArea && _scanArea->isMobileArrangement() != mobile) {
        // deleteLater() does not act at once, so the old area is hidden now, or both could show
        // for a moment. Clearing the pointer makes the next test create the new one.
        _scanArea->hide();
        _scanArea->deleteLater();
        _scanArea = nullptr;
    }
    if (!_scanArea) {
        _scanArea = new MenuScanAreaWidget(
            _services.settings, mobile, [this] { auto tap = _onTapScanButton(); }, this);
        // A child added to a parent already on screen stays hidden until it is shown.
        _scanArea->show();
    }
    _endSpace->setFixedHeight(mobile ? kResumeMobileEndSpace : kResumeWideEndSpace);
    _placeScanArea();
}

void DownloadedTicketsResumeWidget::_placeScanArea() {
    ScanAreaPage{_scroll, nullptr, nullptr}.placeScanArea(_scanArea, this);
}

QCoro::Task<> DownloadedTicketsResumeWidget::_onTapScanButton() {
    if (_scanRunning)
        co_return;
    _scanRunning = true;
    // The widget may be destroyed while the search is awaited, so self is tested before any member
    // is touched again.
    QPointer<DownloadedTicketsResumeWidget> self(this);
    const ScanDestination destination = co_await findScanDestination(
        _services.chosenGate, _services.localGates, "DownloadedTicketsResumeWidget");
    if (!self)
        co_return;
    _scanRunning = false;
    Navigator* navigator = Navigator::of(this);
    if (navigator == nullptr)
        co_return;
    if (destination == ScanDestination::scanTickets) {
        navigator->replaceWith(QString(RouteName::scanTickets));
        co_return;
    }
    // Choosing a gate changes the gate this device controls: the same lock as the menu's gate card.
    if (!_services.settings->getSecurityPopUpEnable()) {
        _openGateChoice();
        co_return;
    }
    // Raised again while the password dialog is open, so that Scan cannot open a second one. The
    // second callback lowers it; the first goes on to the gate choice with the flag still up.
    _scanRunning = true;
    openPasswordDialog(
        this, PasswordLevel::classic,
        [self] {
            if (self)
                self->_openGateChoice();
        },
        [self] {
            if (self)
                self->_scanRunning = false;
        });
}

// The route is stored before navigating, so that it is already in the settings when the gate
// choice opens.
void DownloadedTicketsResumeWidget::_openGateChoice() {
    // The gate choice then goes on to the scan screen.
    _services.settings->setPreviousScreen(RouteName::downloadedTicketsResume);
    if (Navigator* navigator = Navigator::of(this))
        navigator->replaceWith(QString(RouteName::gateChoice));
}

} // namespace quorvel
