#pragma once

#include "core/application/service/ticket_search_card.h"
#include "core/domain/model/ticket.h"

#include <QFrame>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;

namespace quorvel {

// One result card of the manual search: the person, the mail and the barcodes of a ticket, its status as a
// stripe along its left edge, as the search decided them. It asks for its ticket again once it is first
// shown; a tap chooses the ticket.
class TicketSearchDetailWidget : public QFrame {
    Q_OBJECT
public:
    using OnTicketSelected =
        std::function<void(const Ticket& ticket, const std::string& barcode, const QString& searchText)>;

    // The card once its ticket is read again (`withStatus`: whole and decided); none when not found.
    using Loader =
        std::function<QCoro::Task<std::optional<TicketSearchCard>>(std::string id, bool withStatus)>;

    // The search text to hand on with the card's choice.
    using SearchTextOfChoice = std::function<QString(const QString& searchText)>;

    struct Config {
        TicketSearchCard card;
        QString currentSearch;
        // Load the whole ticket and decide its status (off for the "without status" filter).
        bool withStatus = true;
        // The search is the mobile dialog: a tap closes it with the choice.
        bool isDialogMode = false;
        // Absent in dialog mode.
        OnTicketSelected onTicketSelected;
    };

    TicketSearchDetailWidget(Config config, Loader load, SearchTextOfChoice searchTextOfChoice,
                             QWidget* parent = nullptr);
    ~TicketSearchDetailWidget() override;

    const Ticket& ticket() const { return _card.ticket; }
    bool isLoaded() const { return _loaded; }

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> _loadCard();
    void _redraw();
    void _onTap();

    Config _config;
    Loader _load;
    SearchTextOfChoice _searchTextOfChoice;
    TicketSearchCard _card;
    QString _currentSearch;
    bool _loadStarted = false;
    bool _loaded = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    QLabel* _name;
    QLabel* _mail;
    QLabel* _barcodes;
};

} // namespace quorvel
