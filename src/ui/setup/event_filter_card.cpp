/*
 * Builds the common parts of the filter cards. A card calls setUp for its style and row, adds its
 * own content, then calls addSquare to close the row with the icon. The icon can be changed later
 * through setSquareIcon.
 */
#include "ui/setup/event_filter_card.h"

#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel::event_filter_card {

// The object name goes into the style selector, so it must be set before this call; it also keeps
// the border and white background off child frames. Labels are frames too and are given their own
// rule without border.
QHBoxLayout* setUp(QFrame& card) {
    card.setCursor(Qt::PointingHandCursor);
    card.setAttribute(Qt::WA_StyledBackground, true);
    card.setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2;"
                                      " border-radius: 10px; }"
                                      "QLabel { border: none; background: transparent; color: %3; }")
                           .arg(card.objectName(), CustomTheme::border.name(), CustomTheme::textDark.name()));
    auto* row = new QHBoxLayout(&card);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(10);
    return row;
}

QLabel* addSquare(QHBoxLayout* row, QFrame& card, const QString& icon, const QString& objectName) {
    auto* square = new PlainLabel(&card);
    square->setObjectName(objectName);
    square->setFixedSize(40, 40);
    square->setAlignment(Qt::AlignCenter);
    // The square's own style sheet wins over the card's rule that makes labels transparent.
    square->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(CustomTheme::teal.name()));
    setSquareIcon(square, icon);
    row->addWidget(square, 0, Qt::AlignVCenter);
    return square;
}

void setSquareIcon(QLabel* square, const QString& icon) {
    square->setProperty("iconAsset", icon);
    // The icon is drawn for the pixel ratio the square has at this moment, 22 wide in a square of
    // 40.
    square->setPixmap(svg_icon::pixmap(icon, 22, CustomTheme::white, square->devicePixelRatioF()));
}

QString periodText(const QObject* position, const QDateTime& first, const QDateTime& last) {
    const S s = S::of(position);
    const DateFormat day(s.date());
    return s.dateFrom() + QLatin1Char(' ') + day.format(first.toLocalTime()) + QLatin1Char(' ') + s.dateTo() +
           QLatin1Char(' ') + day.format(last.toLocalTime());
}

} // namespace quorvel::event_filter_card
