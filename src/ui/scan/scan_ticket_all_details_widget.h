#pragma once

#include "core/application/service/ticket_details_reader.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "ui/scan/scan_ticket_choice_widget.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class StyledActionButton;
class TicketDetailWidget;

// Everything the device knows of one ticket, section by section, with the history of its stamps. It asks for
// the ticket as the details show it and reads the gates once, after its first frame, and does not follow
// later changes.
class ScanTicketAllDetailsWidget : public QWidget {
    Q_OBJECT
public:
    // The ticket as the details show it; none when no longer stored.
    using TicketReader = std::function<QCoro::Task<std::optional<Ticket>>(Ticket given)>;
    // The gates the ticket may pass, as downloaded, each with whether it is refused there.
    using GateReader = std::function<QCoro::Task<std::vector<DetailsGate>>(Ticket ticket)>;
    struct Services {
        TicketReader readTicket;
        GateReader readGates;
        // The cards of the linked tickets ask for their own tickets.
        ScanTicketChoiceWidget::Services linkedTickets;
    };
    struct Config {
        Ticket ticket;
        std::optional<Device> device;
        std::function<void()> onMarkDown;
        ScanTicketChoiceWidget::OnSelect onSelectTicket;
        bool authorizeMarkDown = false;
        // The sheet's own header (a grab bar and the title) on the mobile layout.
        bool mobile = false;
    };

    ScanTicketAllDetailsWidget(Services services, Config config, QWidget* parent = nullptr);

    bool isLoaded() const { return _loaded; }
    bool isMarkDownDisplayed() const { return _isMarkDownDisplayed; }
    const Ticket& ticket() const { return _ticket; }

signals:
    void loaded();

private:
    QCoro::Task<> _load();
    void _rebuild();
    void _addTextSection(const QString& title, const QString& text, bool html = false);
    QList<QWidget*> getGateList() const;
    QList<QWidget*> getBarcodeAuditList();

    Config _config;
    Ticket _ticket;
    bool _loaded = false;
    bool _found = true;
    bool _isMarkDownDisplayed = false;
    std::vector<DetailsGate> _gates;
    Services _services;
    QWidget* _list;
    QVBoxLayout* _sections;
    TicketDetailWidget* _history;
    StyledActionButton* _markDown;
};

} // namespace quorvel
