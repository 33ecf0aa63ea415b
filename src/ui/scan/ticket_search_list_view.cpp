#include "ui/scan/ticket_search_list_view.h"

#include <QEvent>
#include <QScrollBar>

namespace quorvel {

QVariant TicketSearchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::SizeHintRole) {
        return QSize(100, rowHeight);
    }
    if (role == Qt::DisplayRole) {
        // The card draws the row; the id names it for accessibility tools.
        return QString::fromStdString(ticket(index.row()).id);
    }
    return {};
}

TicketSearchListView::TicketSearchListView(TicketSearchListModel* model, CardFactory makeCard,
                                           QWidget* parent)
    : QListView(parent), _model(model), _makeCard(std::move(makeCard)) {
    setObjectName(QStringLiteral("ticketSearchList"));
    setModel(_model);
    setUniformItemSizes(true);
    // Two letters can list a good part of a venue: the rows are placed a batch per turn of the event loop,
    // not all at once at the expense of a frame.
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    setSpacing(4);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar keeps its room: as the header scrolls away with the list, the bar would go and come back, and
    // the cards change width under the keyboard's focus.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(
        QStringLiteral("QListView { background: transparent; } QListView::item { color: transparent; }"));
    connect(_model, &QAbstractItemModel::modelReset, this, [this] { _scheduleCards(); });
}

void TicketSearchListView::updateGeometries() {
    QListView::updateGeometries();
    _scheduleCards();
}

void TicketSearchListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    _scheduleCards();
}

void TicketSearchListView::_scheduleCards() {
    if (_scheduled) {
        return;
    }
    _scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _scheduled = false;
            _makeVisibleCards();
        },
        Qt::QueuedConnection);
}

void TicketSearchListView::_makeVisibleCards() {
    if (!isVisible() || _model->rowCount() == 0) {
        return;
    }
    const int bottom = viewport()->height();
    // The first row in view; the spacing between rows belongs to none.
    QModelIndex index;
    for (int y = 0; y < TicketSearchListModel::rowHeight + 4 * spacing() && !index.isValid(); y += 2) {
        index = indexAt(QPoint(viewport()->width() / 2, y));
    }
    int guard = 0;
    while (index.isValid() && guard++ < 64) {
        if (visualRect(index).top() > bottom) {
            break;
        }
        _ensureCard(index.row());
        index = _model->index(index.row() + 1);
    }
}

void TicketSearchListView::_ensureCard(int row) {
    const QModelIndex index = _model->index(row);
    if (!index.isValid() || indexWidget(index)) {
        return;
    }
    QWidget* card = _makeCard(_model->ticket(row));
    setIndexWidget(index, card);
    card->setProperty("searchRow", row);
    // A card joins the window's Tab chain at its end: it goes back after the card above it, or after the
    // control before the list.
    QWidget* before = nullptr;
    for (int above = row - 1; above >= 0 && !before; --above) {
        before = indexWidget(_model->index(above));
    }
    for (QWidget* previous = previousInFocusChain(); !before && previous && previous != this;
         previous = previous->previousInFocusChain()) {
        if (previous->focusPolicy() != Qt::NoFocus && !isAncestorOf(previous)) {
            before = previous;
        }
    }
    if (before) {
        QWidget::setTabOrder(before, card);
    }
}

bool TicketSearchListView::eventFilter(QObject* watched, QEvent* event) {
    // The view watches its cards itself: the one the keyboard reached becomes current and so comes into view.
    const bool handled = QListView::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn && watched->property("searchRow").isValid()) {
        // The next card is made at once, so that Tab goes on to it.
        _ensureCard(watched->property("searchRow").toInt() + 1);
    }
    return handled;
}

} // namespace quorvel
