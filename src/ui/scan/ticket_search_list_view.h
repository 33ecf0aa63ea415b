#pragma once

#include "core/domain/model/ticket.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>
#include <vector>

namespace quorvel {

// The found tickets as rows, read in place from the list that the search keeps.
class TicketSearchListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int rowHeight = 84;

    explicit TicketSearchListModel(const std::vector<Ticket>& tickets, QObject* parent = nullptr)
        : QAbstractListModel(parent), _tickets(tickets) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(_tickets.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    const Ticket& ticket(int row) const { return _tickets[std::size_t(row)]; }
    // The search's list changed: every row is read again.
    void reload() {
        beginResetModel();
        endResetModel();
    }

private:
    const std::vector<Ticket>& _tickets;
};

// The list of result cards: a card is made for a row only when the row scrolls into view, so a search that
// finds thousands of tickets builds a handful of cards. The cards are Tab stops in their order; the one the
// keyboard reaches scrolls into view.
class TicketSearchListView : public QListView {
    Q_OBJECT
public:
    using CardFactory = std::function<QWidget*(const Ticket& ticket)>;

    TicketSearchListView(TicketSearchListModel* model, CardFactory makeCard, QWidget* parent = nullptr);

protected:
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void _scheduleCards();
    void _makeVisibleCards();
    void _ensureCard(int row);

    TicketSearchListModel* _model;
    CardFactory _makeCard;
    bool _scheduled = false;
};

} // namespace quorvel
