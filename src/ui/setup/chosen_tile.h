#pragma once

#include "core/domain/value_object/date_time.h"

#include <QFrame>
#include <QString>

#include <optional>

class QColor;
class QHBoxLayout;
class QLabel;
class QPixmap;
class QWidget;

namespace quorvel {

// What a chosen event or show tile shows: the name, the venue (none: the icon alone) and the date.
struct ChosenTileLines {
    QString name;
    QString venue;
    std::optional<DateTime> date;
};

// The look of a chosen event or show: a white card with a thin grey border, the name in bold, then the venue
// and the date each behind its icon; the whole card at 60 % opacity when `dimmed`.
// objectNames: chosenName, chosenVenue, chosenDate.
void buildChosenTile(QFrame& tile, const ChosenTileLines& lines, bool dimmed);

// The tiles draw their own card: a style sheet per tile costs too much in lists of hundreds.
// A white card with rounded corners, a thin grey border when `bordered`, and a strip of `stripColour`
// `stripWidth` wide at its right end (none when 0).
void paintTileCard(QWidget& tile, bool bordered, int stripWidth = 0, const QColor& stripColour = {});
void setTileText(QLabel* label, int pixelSize, bool bold, const QColor& colour);
// An asset icon drawn once per look and kept.
QPixmap tileIcon(const QString& asset, int height, const QColor& colour, qreal devicePixelRatio);

// A grey icon followed by its text, as the tiles' venue and date lines.
QHBoxLayout* chosenTileIconRow(QWidget* parent, const QString& icon, QLabel* text);

// A date as the tiles show it: local time in the pattern of the message `datetime`.
QString chosenTileDateText(const QObject* position, const DateTime& date);

} // namespace quorvel
