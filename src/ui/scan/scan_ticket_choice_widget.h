#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"

#include <QPushButton>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace quorvel {

class ScanTicketManager;
class SettingsManager;

// A ticket in a few lines, to be chosen: in the dialog of several tickets for one barcode and for the old
// or new ticket in the details. It loads its ticket in full and decides its status after it is first drawn;
// a tap hands the whole ticket on, its read barcode kept as the manual barcode.
class ScanTicketChoiceWidget : public QPushButton {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<ScanTicketManager> scanTicketManager;
        std::shared_ptr<SettingsManager> settings;
    };
    struct Config {
        Ticket ticket;
        std::function<void(const Ticket&)> onSelect;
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
    std::shared_ptr<ScanTicketManager> _scanTicketManager;
    std::shared_ptr<SettingsManager> _settings;
    QLabel* _name;
    QLabel* _mail;
    QLabel* _barcode;
    QLabel* _event;
    QLabel* _publisher;
    QLabel* _chip;
};

} // namespace quorvel
