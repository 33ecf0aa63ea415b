#include "ui/common/search_list_header.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QScrollBar>

#include <algorithm>

namespace quorvel {

SearchListHeader::SearchListHeader(QLayout* row, int height, HeaderScroll scroll, QWidget* parent)
    : QWidget(parent), _row(new QWidget(this)), _fullHeight(height), _scroll(scroll) {
    row->setContentsMargins(0, 0, 0, 0);
    _row->setLayout(row);
    setFixedHeight(_fullHeight);
}

void SearchListHeader::follow(QAbstractScrollArea* list) {
    disconnect(_followed);
    _bar = list ? list->verticalScrollBar() : nullptr;
    _show(_fullHeight);
    if (!_bar || _scroll == HeaderScroll::pinned)
        return;
    _lastValue = _bar->value();
    _followed = connect(_bar, &QScrollBar::valueChanged, this, &SearchListHeader::_onScrolled);
}

void SearchListHeader::_onScrolled(int value) {
    const int delta = value - _lastValue;
    _lastValue = value;
    if (_scroll == HeaderScroll::scrollsWithList) {
        _show(_fullHeight - value);
        return;
    }
    // A list that grew into the header's place pulls its end back: that is no scroll of the agent's.
    if (delta < 0 && _bar && value == _bar->maximum() && value > 0)
        return;
    _show(value == 0 ? _fullHeight : height() - delta);
}

void SearchListHeader::_show(int height) {
    setFixedHeight(std::clamp(height, 0, _fullHeight));
}

void SearchListHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The row keeps its full height and slides up as the header closes.
    _row->setGeometry(0, height() - _fullHeight, width(), _fullHeight);
}

} // namespace quorvel
