#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"

#include <QPushButton>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;

namespace quorvel {

// A ticket in a few lines, to be chosen: in the dialog of several tickets for one barcode and for the old
// or new ticket in the details. It asks for its ticket in full with its status decided after it is first
// drawn; a tap hands the whole ticket on with the barcode it was read by.
class ScanTicketChoiceWidget : public QPushButton {
    Q_OBJECT
public:
    // The ticket whole (unless given whole) and decided for `gate`; none when no longer stored.
    using TicketReader =
        std::function<QCoro::Task<std::optional<Ticket>>(Ticket given, bool isFullTicket, GatePtr gate)>;
    struct Services {
        TicketReader readTicket;
        // A ticket whose rule may be chosen shows as a warning, not a refusal.
        std::function<bool()> isZoneRuleChoiceEnabled;
    };
    // The whole ticket, and the barcode it was read by (empty for none).
    using OnSelect = std::function<void(const Ticket& ticket, const std::string& barcode)>;
    struct Config {
        Ticket ticket;
        OnSelect onSelect;
        GatePtr gate;
        bool isFullTicket = false;
    };

    ScanTicketChoiceWidget(Services services, Config config, QWidget* parent = nullptr);

    const Ticket& fullTicket() const { return _fullTicket; }
    std::int64_t ticketStatus() const;
    QColor statusColor() const;
    bool isLoaded() const { return _loaded; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> _load();
    void _onTap();
    void _redraw();

    Config _config;
    Ticket _fullTicket;
    std::optional<std::int64_t> _decidedStatus;
    bool _loaded = false;
    Services _services;
    QLabel* _name;
    QLabel* _mail;
    QLabel* _barcode;
    QLabel* _event;
    QLabel* _publisher;
    QLabel* _chip;
};

} // namespace quorvel
