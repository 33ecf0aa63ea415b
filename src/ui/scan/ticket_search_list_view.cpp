#include "ui/scan/ticket_search_list_view.h"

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
        if (!indexWidget(index)) {
            setIndexWidget(index, _makeCard(_model->ticket(index.row())));
        }
        index = _model->index(index.row() + 1);
    }
}

} // namespace quorvel
