/*
 * Shows one page at a time in a stack, chosen again from the latest configuration at each redraw:
 * instructions, message, progress or ticket panel. The panel's buttons return through the
 * callbacks of that configuration, carrying the id of the scan they act on. The ticket details
 * open above the area, as a sheet on mobile and as a dialog elsewhere, and are tied to the scan
 * that was on display at that moment. A configuration for another scan closes them before the page
 * is redrawn, so an action from the details cannot reach a different scan.
 */
#include "ui/scan/scan_tickets_widget.h"

#include "core/platform/log.h"
#include "ui/common/bottom_sheet.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_display_ticket_widget.h"
#include "ui/scan/scan_instructions_widget.h"
#include "ui/scan/scan_message_widget.h"
#include "ui/scan/scan_ticket_all_details_widget.h"
#include "ui/scan/ticket_card_rules.h"
#include "ui/scan/ticket_details_dialog_widget.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>

#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvel {

// All the pages are built once and kept, and later redraws just switch between them. The final
// redraw picks the first page from the default configuration, before the screen has supplied one.
ScanTicketsWidget::ScanTicketsWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("scanTicketsArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _pages = new QStackedWidget(this);
    layout->addWidget(_pages);
    _instructions = new ScanInstructionsWidget(_pages);
    _message = new ScanMessageWidget(_pages);
    _progress = new QWidget(_pages);
    auto* centred = new QHBoxLayout(_progress);
    centred->addWidget(new CircularProgressIndicator(CustomTheme::teal, CustomTheme::border, 4, _progress), 0,
                       Qt::AlignCenter);
    // The panel's actions read the configuration of the moment, not the one it was built with.
    ScanDisplayTicketWidget::Actions actions{[this] {
                                                 if (_config.onStamp) {
                                                     _config.onStamp(_config.display.scanId);
                                                 }
                                             },
                                             [this] { onOpenTicketDetails(); },
                                             [this] {
                                                 if (_config.onValidateOfflineEntry) {
                                                     _config.onValidateOfflineEntry(_config.display.scanId);
                                                 }
                                             }};
    _panel = new ScanDisplayTicketWidget(_services.photoLoader, std::move(actions), _pages);
    for (QWidget* page : {static_cast<QWidget*>(_instructions), static_cast<QWidget*>(_message), _progress,
                          static_cast<QWidget*>(_panel)}) {
        _pages->addWidget(page);
    }
    _redraw();
}

ScanTicketsWidget::~ScanTicketsWidget() {
    // The details never outlive the area: their actions call into it. The screen is told nothing any more.
    _config = Config{};
    // The configuration was emptied first because the dialog's closing callback can still reach
    // this object here; it then finds no onShowingDialog to call.
    closeDetails();
}

// The height comes from the window and not from the content, with a floor of 200: an available
// height of 150 gives 200, and 480 stays 480.
QSize ScanTicketsWidget::sizeHint() const {
    const QWidget* window = this->window();
    const int height =
        ticketAreaAvailableHeight(window ? window->height() : 0, ResponsiveLayout::isMobile(this));
    return {QWidget::sizeHint().width(), std::max(height, 200)};
}

// The new configuration is stored before the details are closed, so their closing is reported to
// the new callbacks. Comparing scan ids leaves the details open when the same scan is merely
// redrawn.
void ScanTicketsWidget::setConfig(Config config) {
    _config = std::move(config);
    // Details left open over another scan's verdict would hide it, and their actions would act on a ticket
    // other than the one shown.
    if (_details && _detailsScan != _config.display.scanId) {
        closeDetails();
    }
    _redraw();
}

// The order of the tests is the priority: the starting screen hides everything else, a running
// search hides an earlier failure, and a failed lookup is shown even before the device and agent
// are loaded. The panel is reached when none of these applies.
void ScanTicketsWidget::_redraw() {
    if (_config.display.isStartingScreen) {
        _pages->setCurrentWidget(_instructions);
        return;
    }
    if (_config.display.isSearchTicket) {
        _message->setMessage(S::of(this).scanSearchTicketMessage());
        _pages->setCurrentWidget(_message);
        return;
    }
    if (_config.display.lookupFailedBarcode) {
        _message->setMessage(S::of(this).scanLookupFailed() + "\n" +
                                 QString::fromStdString(*_config.display.lookupFailedBarcode),
                             false);
        _pages->setCurrentWidget(_message);
        return;
    }
    if (!isLoaded()) {
        _pages->setCurrentWidget(_progress);
        return;
    }
    // The panel is filled before it becomes the current page, so the previous ticket does not
    // appear in between.
    _panel->setDisplay(_config.display);
    _pages->setCurrentWidget(_panel);
}

ScanTicketAllDetailsWidget::Services ScanTicketsWidget::detailsServices() const {
    return _services.details;
}

// Refuses to open while a blocking survey waits or without a ticket, and keeps details that are
// already open. What the details need is taken from the display at this moment, with an empty
// Device standing in when there is none.
void ScanTicketsWidget::onOpenTicketDetails() {
    const ScanDisplay& display = _config.display;
    if (display.isBlockingSurveyActive) {
        log::e("ScanTicketsWidget - _onOpenTicketDetails error : Blocking by waiting survey reponse");
        return;
    }
    if (!display.ticket) {
        log::e("ScanTicketsWidget - _onOpenTicketDetails error : _currentTicket are null");
        return;
    }
    if (_details) {
        return; // already open
    }
    const bool authorizeMarkDown = display.markDownAllowed;
    const std::optional<Device> device =
        display.device ? std::optional<Device>(*display.device) : std::optional<Device>(Device{});
    // The id is captured by value, so a mark down is reported for the scan whose details were
    // opened. The callback itself is looked up at the time of the click, since the configuration
    // may have been renewed by then.
    const ScanId scan = display.scanId;
    auto onMarkDown = [this, scan] {
        if (_config.onMarkDown) {
            _config.onMarkDown(scan);
        }
    };
    auto onSelect = [this](const Ticket& ticket, const std::string& barcode) {
        _onSelectTicketChoiceButton(ticket, barcode);
    };
    _detailsScan = scan;
    if (ResponsiveLayout::isMobile(this)) {
        _details = TicketDetailsDialogWidget::showTicketDetails(
            detailsServices(), authorizeMarkDown, this, device, onMarkDown, onSelect, *display.ticket);
        return;
    }
    auto* navigator = Navigator::of(this);
    if (!navigator) {
        return;
    }
    const QSize window = navigator->window()->size();
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("ticketDetailsDialog"));
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setStyleSheet(
        QStringLiteral("QWidget#ticketDetailsDialog { background: %1; border-radius: 10px; }")
            .arg(CustomTheme::background.name()));
    // Between 300 and 80 % of the window each way, wide enough for the history's 600 px texts; the details
    // take at most 70 % of the window's height, the footer the rest. The overlay sizes the dialog by its
    // hint.
    const int width = std::clamp(800, 300, std::max(300, int(window.width() * 0.8)));
    // The limit of 80 % less 80 px applies below a window height of 800, the 70 % one above it. In
    // a window of 1000 by 600 the width is 800 and the height min(420, 400) = 400; at a height of
    // 300 the floor of 220 wins over 160.
    const int detailsHeight =
        std::max(220, std::min(int(window.height() * 0.7), int(window.height() * 0.8) - 80));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 10);
    auto* details = TicketDetailsDialogWidget::buildDetailsWidget(
        detailsServices(), authorizeMarkDown, device, onMarkDown, onSelect, *display.ticket);
    details->setFixedSize(width, detailsHeight);
    column->addWidget(details, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    // The dialog can also be closed by other means than this button. The guarded pointers make a
    // late click do nothing instead of closing a dialog or using a navigator that no longer
    // exists.
    QPointer<QWidget> opened(dialog);
    auto* close = new SecondaryActionButtonWidget(
        S::of(this).close(),
        [navigator = QPointer<Navigator>(navigator), opened] {
            if (navigator && opened) {
                navigator->closeDialog(opened);
            }
        },
        true, false, dialog);
    close->setObjectName(QStringLiteral("ticketDetailsCloseButton"));
    footer->addWidget(close);
    footer->addSpacing(10);
    column->addLayout(footer);
    // The screen hears true before the dialog opens and false from the closing callback, whichever
    // way it closes. The pair has to stay balanced, or the screen would go on believing that a
    // dialog is open.
    if (_config.onShowingDialog) {
        _config.onShowingDialog(true);
    }
    _details = dialog;
    QPointer<ScanTicketsWidget> self(this);
    navigator->openDialog(dialog, true, [self] {
        if (self && self->_config.onShowingDialog) {
            self->_config.onShowingDialog(false);
        }
    });
}

void ScanTicketsWidget::closeDetails() {
    if (!_details) {
        return;
    }
    QWidget* details = _details;
    // Forgotten before the closing starts: a call that comes back here while the sheet or dialog
    // is closing finds nothing left to close.
    _details = nullptr;
    if (auto* sheet = qobject_cast<BottomSheet*>(details)) {
        sheet->accept();
    } else if (auto* navigator = Navigator::of(details)) {
        navigator->closeDialog(details);
    }
}

// The chosen ticket is written into the local display first, the details are closed, and the
// screen is told last, so whatever it shows in reply does not come up under them. Nothing is
// redrawn here: the page changes with the next configuration.
void ScanTicketsWidget::_onSelectTicketChoiceButton(const Ticket& ticket, const std::string& barcode) {
    _config.display.ticket = ticket;
    _config.display.isStartingScreen = false;
    closeDetails();
    if (_config.onSelectTicket) {
        _config.onSelectTicket(ticket, barcode);
    }
}

} // namespace quorvel
