#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QLayout;
class QScrollBar;

namespace quorvel {

// How a list's header behaves while the list scrolls.
enum class HeaderScroll {
    pinned,          // always shown whole
    floatsBack,      // leaves as the list scrolls down, comes back on any scroll up
    scrollsWithList, // leaves as the list scrolls down, back only at the list's top
};

// The row of search controls over a list, in a header of fixed height that the row fills. Placed above the
// list it follows; while part of it has scrolled away, the list takes its place.
class SearchListHeader : public QWidget {
    Q_OBJECT
public:
    SearchListHeader(QLayout* row, int height, HeaderScroll scroll, QWidget* parent = nullptr);

    // The list whose scrolling moves the header; a later list replaces an earlier one.
    void follow(QAbstractScrollArea* list);
    int fullHeight() const { return _fullHeight; }
    // How much of the header is in view, from 0 to its full height.
    int shownHeight() const { return height(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _onScrolled(int value);
    void _show(int height);

    QWidget* _row;
    int _fullHeight;
    HeaderScroll _scroll;
    QPointer<QScrollBar> _bar;
    QMetaObject::Connection _followed;
    int _lastValue = 0;
};

} // namespace quorvel
