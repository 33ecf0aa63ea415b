/*
 * Draws one row of the log list from its model roles: the background colour, the numbered badge,
 * then the text cut to the room left. The two fonts are set up once in the constructor and reused
 * by each paint. sizeHint() gives the fixed height that paint() divides up, so the layout
 * constants have to fit together.
 */
#include "ui/maintenance/log_row_delegate.h"

#include "ui/maintenance/log_list_model.h"
#include "ui/theme/custom_theme.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace quorvel {

namespace {

constexpr int kLogRowHeight = 30;
constexpr int kLogRowPadding = 8;
constexpr int kLogBadgeWidth = 64;

} // namespace

LogRowDelegate::LogRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), _lineFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)),
      _badgeFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont)) {
    _lineFont.setStyleHint(QFont::Monospace);
    _lineFont.setPixelSize(13);
    _badgeFont.setPixelSize(12);
    _badgeFont.setBold(true);
}

QString LogRowDelegate::shownText(const QString& line, const QFont& font, int width) {
    // Only the start of a very long line can show: eliding works on that, not on 100 KB of text.
    const QFontMetrics metrics(font);
    // Eight characters beyond the average fit allow for narrow glyphs: 312 pixels at 8 a character
    // give 39 + 8 = 47. The outer max matters when a narrow row makes the width negative, since
    // left() with a negative count returns the whole line.
    const int room = std::max(1, width / std::max(1, metrics.averageCharWidth()) + 8);
    QString start = line.left(room);
    start.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (start.size() < line.size())
        start.append(QStringLiteral("…"));
    return metrics.elidedText(start, Qt::ElideRight, width);
}

void LogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    painter->save();
    // One pixel off top and bottom leaves a gap of 2 between rows: 30 becomes 28, and the badge
    // gets 28 - 8 = 20.
    const QRect row = option.rect.adjusted(0, 1, 0, -1);
    painter->fillRect(row, index.data(LogListModel::colorRole).value<QColor>());

    const QRect badge(row.left() + kLogRowPadding, row.top() + 4, kLogBadgeWidth, row.height() - 8);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(CustomTheme::teal);
    painter->drawRoundedRect(badge, 4, 4);
    painter->setPen(Qt::white);
    painter->setFont(_badgeFont);
    painter->drawText(badge, Qt::AlignCenter,
                      QStringLiteral("#") + QString::number(index.data(LogListModel::numberRole).toInt()));

    // right() is the last pixel inside, so in a 400 pixel row starting at 0 the badge ends at 71
    // and the text takes 312 pixels from 79.
    const QRect text(badge.right() + kLogRowPadding, row.top(),
                     row.right() - badge.right() - 2 * kLogRowPadding, row.height());
    painter->setPen(CustomTheme::textDark);
    painter->setFont(_lineFont);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      shownText(index.data(Qt::DisplayRole).toString(), _lineFont, text.width()));
    painter->restore();
}

QSize LogRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kLogRowHeight};
}

} // namespace quorvel
