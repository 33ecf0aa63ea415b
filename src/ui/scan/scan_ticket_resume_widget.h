#pragma once

#include "core/domain/model/ticket.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace quorvel {

// The summary line at the top of the result panel: who, which barcode, and the pill to the ticket details.
class ScanTicketResumeWidget : public QWidget {
    Q_OBJECT
public:
    explicit ScanTicketResumeWidget(std::function<void()> onOpenDetails, QWidget* parent = nullptr);

    void setTicket(const Ticket* ticket);

private:
    std::function<void()> _onOpenDetails;
    QLabel* _name;
    QLabel* _barcode;
    QPushButton* _details;
    qreal _detailsIconRatio = 0;
};

} // namespace quorvel
