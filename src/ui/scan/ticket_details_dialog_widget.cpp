/*
 * Gathers the ticket, device, callbacks and flags into one configuration and creates the details
 * widget from it. The sheet variant goes through the same builder with the mobile flag set, then
 * hands the widget to a bottom sheet.
 */
#include "ui/scan/ticket_details_dialog_widget.h"

#include "ui/common/bottom_sheet.h"
#include "ui/scan/scan_ticket_all_details_widget.h"

namespace quorvel {

ScanTicketAllDetailsWidget* TicketDetailsDialogWidget::buildDetailsWidget(
    const ScanTicketAllDetailsWidget::Services& services, bool authorizeMarkDown,
    std::optional<Device> device, std::function<void()> onMarkDown,
    ScanTicketChoiceWidget::OnSelect onSelectTicket, const Ticket& ticket, bool mobile) {
    ScanTicketAllDetailsWidget::Config config;
    config.ticket = ticket;
    config.device = std::move(device);
    config.onMarkDown = std::move(onMarkDown);
    config.onSelectTicket = std::move(onSelectTicket);
    config.authorizeMarkDown = authorizeMarkDown;
    config.mobile = mobile;
    // No parent is passed here, so whoever calls this directly has to place the widget in a layout
    // or dialog, or delete it.
    return new ScanTicketAllDetailsWidget(services, std::move(config));
}

BottomSheet* TicketDetailsDialogWidget::showTicketDetails(
    const ScanTicketAllDetailsWidget::Services& services, bool authorizeMarkDown, QWidget* from,
    std::optional<Device> device, std::function<void()> onMarkDown,
    ScanTicketChoiceWidget::OnSelect onSelectTicket, const Ticket& ticket, std::function<void()> onClosed) {
    auto* details = buildDetailsWidget(services, authorizeMarkDown, std::move(device), std::move(onMarkDown),
                                       std::move(onSelectTicket), ticket, true);
    // The close callback goes to the sheet, while the mark-down and selection callbacks went into
    // the details.
    return BottomSheet::open(details, from, std::move(onClosed));
}

} // namespace quorvel
