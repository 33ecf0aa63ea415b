#pragma once

#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "ui/scan/scan_ticket_all_details_widget.h"

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

class BottomSheet;

// How the ticket details are shown: a sheet at the bottom of the window on the mobile layout, else the
// details alone for the caller's own dialog.
class TicketDetailsDialogWidget {
public:
    static BottomSheet* showTicketDetails(const ScanTicketAllDetailsWidget::Services& services,
                                          bool authorizeMarkDown, QWidget* from, std::optional<Device> device,
                                          std::function<void()> onMarkDown,
                                          ScanTicketChoiceWidget::OnSelect onSelectTicket,
                                          const Ticket& ticket, std::function<void()> onClosed = {});
    static ScanTicketAllDetailsWidget*
    buildDetailsWidget(const ScanTicketAllDetailsWidget::Services& services, bool authorizeMarkDown,
                       std::optional<Device> device, std::function<void()> onMarkDown,
                       ScanTicketChoiceWidget::OnSelect onSelectTicket, const Ticket& ticket,
                       bool mobile = false);
};

} // namespace quorvel
