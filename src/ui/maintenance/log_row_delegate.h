#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace quorvel {

// Paints one log row: its colour, a badge "#" + number, then the line on one line in a monospaced font, cut
// with "…" when longer than the row. Rows have one height, so the view lays out only those in sight.
class LogRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LogRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text a row shows of `line` in `width` pixels of `font`.
    static QString shownText(const QString& line, const QFont& font, int width);
    // The font of the lines.
    const QFont& lineFont() const { return _lineFont; }

private:
    QFont _lineFont;
    QFont _badgeFont;
};

} // namespace quorvel
