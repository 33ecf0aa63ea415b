#include "ui/setup/chosen_tile.h"

#include "ui/common/svg_icon.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"
#include "ui/setup/elided_label.h"
#include "ui/setup/fitted_name_label.h"
#include "ui/theme/custom_theme.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr qreal kDimmedOpacity = 0.6;

} // namespace

QHBoxLayout* chosenTileIconRow(QWidget* parent, const QString& icon, QLabel* text) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* picture = new QLabel(parent);
    picture->setPixmap(svg_icon::pixmap(icon, 16, CustomTheme::hintGrey, parent->devicePixelRatioF()));
    row->addWidget(picture, 0, Qt::AlignVCenter);
    row->addWidget(text, 1);
    return row;
}

QString chosenTileDateText(const QObject* position, const DateTime& date) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(date.millisecondsSinceEpoch(), Qt::LocalTime);
    return DateFormat(S::of(position).datetime()).format(local);
}

void buildChosenTile(QFrame& tile, const ChosenTileLines& lines, bool dimmed) {
    tile.setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 8px; }"
                       "QLabel { border: none; background: transparent; color: %3; }"
                       "QLabel#chosenVenue, QLabel#chosenDate { font-size: 14px; }")
            .arg(tile.objectName(), CustomTheme::border.name(), CustomTheme::textDark.name()));
    auto* column = new QVBoxLayout(&tile);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);

    auto* name = new FittedNameLabel(lines.name, 18, 1, &tile);
    name->setObjectName(QStringLiteral("chosenName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);

    auto* venue = new ElidedLabel(lines.venue, &tile);
    venue->setObjectName(QStringLiteral("chosenVenue"));
    column->addLayout(chosenTileIconRow(&tile, QStringLiteral("assets/icones/location.svg"), venue));

    auto* date = new QLabel(lines.date ? chosenTileDateText(&tile, *lines.date) : QString(), &tile);
    date->setObjectName(QStringLiteral("chosenDate"));
    column->addLayout(chosenTileIconRow(&tile, QStringLiteral("assets/icones/calendar.svg"), date));

    if (dimmed) {
        auto* effect = new QGraphicsOpacityEffect(&tile);
        effect->setOpacity(kDimmedOpacity);
        tile.setGraphicsEffect(effect);
    }
    tile.setProperty("dimmed", dimmed);
}

} // namespace quorvel
