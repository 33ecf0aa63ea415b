/*
 * Wraps items into lines, with arrange() doing both the measuring for heightForWidth() and the
 * placing for setGeometry(). Sharing one pass keeps the promised height equal to the height used.
 * Hidden items take neither space nor spacing.
 */
#include "ui/common/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace quorvel {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), _horizontalSpacing(horizontalSpacing), _verticalSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items, and takeAt() removes each before it is deleted, returning null
    // once the list is empty.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    _items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < _items.size() ? _items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const {
    // The height of 0 does no harm: arrange() reads only the position and the width.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest item: everything else can go on to another line.
    QSize size;
    for (const QLayoutItem* item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        if (width > 0)
            width += _horizontalSpacing;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    int index = 0;
    const int itemCount = static_cast<int>(_items.size());
    while (index < itemCount) {
        // The items of one line, then the line's height, then their places.
        int lineWidth = 0;
        int lineHeight = 0;
        int end = index;
        for (; end < itemCount; ++end) {
            const QLayoutItem* item = _items.at(end);
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            const int extra = (lineWidth > 0 ? _horizontalSpacing : 0) + hint.width();
            // The first visible item is taken even when too wide, so each line makes progress.
            // With an area of 100, spacing 10 and widths 40, 40 and 30, the line grows to 40, then
            // 90; the third would make 130 and starts the next line.
            if (lineWidth > 0 && lineWidth + extra > area.width())
                break;
            lineWidth += extra;
            lineHeight = std::max(lineHeight, hint.height());
        }
        if (lineWidth == 0)
            break; // only hidden items are left
        if (index > 0 && y > area.y())
            y += _verticalSpacing;
        if (apply) {
            int x = area.x();
            for (int i = index; i < end; ++i) {
                QLayoutItem* item = _items.at(i);
                if (item->isEmpty())
                    continue;
                const QSize hint = item->sizeHint();
                // An item wider than the area is cut to its width but keeps its hinted height.
                const int width = std::min(hint.width(), area.width());
                item->setGeometry(QRect(x, y + (lineHeight - hint.height()) / 2, width, hint.height()));
                x += width + _horizontalSpacing;
            }
        }
        y += lineHeight;
        index = end;
    }
    // Subtracting the start makes the result a height, wherever the rectangle lies; the margins
    // removed at the top are added back.
    return y - area.y() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace quorvel
