/*
 * Builds and paints the tiles of chosen events and shows. buildChosenTile adds the texts and icons
 * as children, while the card behind them comes from paintTileCard, which a tile calls when it
 * paints. Icons and date formatters are cached and shared between tiles, which keeps long lists
 * cheap.
 */
#include "ui/setup/chosen_tile.h"

#include "ui/common/plain_label.h"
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
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace quorvel {

namespace {

constexpr qreal kDimmedOpacity = 0.6;
constexpr qreal kTileRadius = 8;

} // namespace

// Opens a painter on the tile, so it belongs inside the tile's paint event. The order matters:
// white card, then strip, then border, so that the border stays visible over the strip.
void paintTileCard(QWidget& tile, bool bordered, int stripWidth, const QColor& stripColour) {
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side centres the 1-pixel border on whole pixels: a tile 100 wide
    // gets a card from 0.5 to 99.5.
    const QRectF card = QRectF(tile.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(card, kTileRadius, kTileRadius);
    painter.fillPath(outline, Qt::white);
    if (stripWidth > 0) {
        painter.save();
        painter.setClipPath(outline);
        // The clip gives the strip the card's rounded corners. It is drawn 1 wider than asked to
        // cover the card's edge: 10 wide on that card, it runs from 89.5 to 100.5.
        painter.fillRect(QRectF(card.right() - stripWidth, card.top(), stripWidth + 1, card.height()),
                         stripColour);
        // Drops the clip before the border, whose outer half would otherwise be cut away.
        painter.restore();
    }
    if (bordered) {
        painter.setPen(QPen(CustomTheme::border, 1));
        painter.drawPath(outline);
    }
}

// Changes size, weight and text colour on copies of the label's own font and palette, so the
// family and the other colours stay.
void setTileText(QLabel* label, int pixelSize, bool bold, const QColor& colour) {
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QPixmap tileIcon(const QString& asset, int height, const QColor& colour, qreal devicePixelRatio) {
    // The key holds everything that alters the pixels. Leaving out the pixel ratio, for one, would
    // let a screen at ratio 2 receive the picture drawn for ratio 1.
    const QString key = QStringLiteral("tileIcon|%1|%2|%3|%4")
                            .arg(asset)
                            .arg(height)
                            .arg(colour.rgba())
                            .arg(devicePixelRatio);
    QPixmap icon;
    // The cache may drop entries when it is full, so a miss can happen again later and the icon is
    // then redrawn.
    if (!QPixmapCache::find(key, &icon)) {
        icon = svg_icon::pixmap(asset, height, colour, devicePixelRatio);
        QPixmapCache::insert(key, icon);
    }
    return icon;
}

// The returned row has no parent; the caller adds it to the layout of `parent`. The text takes the
// spare width, the icon its own.
QHBoxLayout* chosenTileIconRow(QWidget* parent, const QString& icon, QLabel* text) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* picture = new PlainLabel(parent);
    picture->setPixmap(tileIcon(icon, 16, CustomTheme::hintGrey, parent->devicePixelRatioF()));
    row->addWidget(picture, 0, Qt::AlignVCenter);
    row->addWidget(text, 1);
    return row;
}

QString chosenTileDateText(const QObject* position, const DateTime& date) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(date.millisecondsSinceEpoch(), Qt::LocalTime);
    // A formatter costs more than a tile: one per pattern and language.
    static std::map<QString, std::unique_ptr<DateFormat>> formats;
    const QString pattern = S::of(position).datetime();
    // Looking up a new key inserts an empty pointer, which is filled just below. Entries stay
    // until the program ends, and the map has no lock, so calls belong on the interface thread.
    std::unique_ptr<DateFormat>& format = formats[pattern + QLatin1Char('|') + messages::currentLocale()];
    if (!format)
        format = std::make_unique<DateFormat>(pattern);
    return format->format(local);
}

// Expects a tile without a layout. The three lines are always created, so tiles keep the same
// structure when the venue or the date is missing.
void buildChosenTile(QFrame& tile, const ChosenTileLines& lines, bool dimmed) {
    auto* column = new QVBoxLayout(&tile);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);

    auto* name = new FittedNameLabel(lines.name, 18, 1, &tile);
    name->setObjectName(QStringLiteral("chosenName"));
    setTileText(name, 18, true, CustomTheme::textDark);
    column->addWidget(name);

    auto* venue = new ElidedLabel(lines.venue, &tile);
    venue->setObjectName(QStringLiteral("chosenVenue"));
    setTileText(venue, 14, false, CustomTheme::textDark);
    column->addLayout(chosenTileIconRow(&tile, QStringLiteral("assets/icones/location.svg"), venue));

    // Without a date the text is empty and the calendar icon stands alone.
    auto* date = new PlainLabel(lines.date ? chosenTileDateText(&tile, *lines.date) : QString(), &tile);
    date->setObjectName(QStringLiteral("chosenDate"));
    setTileText(date, 14, false, CustomTheme::textDark);
    column->addLayout(chosenTileIconRow(&tile, QStringLiteral("assets/icones/calendar.svg"), date));

    if (dimmed) {
        // The effect acts on the tile together with its children, and the tile owns it.
        auto* effect = new QGraphicsOpacityEffect(&tile);
        effect->setOpacity(kDimmedOpacity);
        tile.setGraphicsEffect(effect);
    }
    // Set in both cases, so that the state can be read back from the tile.
    tile.setProperty("dimmed", dimmed);
}

} // namespace quorvel
