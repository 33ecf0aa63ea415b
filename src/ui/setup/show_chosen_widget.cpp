/*
 * Builds a read-only tile for a chosen show once, in the constructor, and afterwards just paints
 * the card behind it.
 */
#include "ui/setup/show_chosen_widget.h"

#include "ui/setup/chosen_tile.h"
#include "ui/setup/event_chosen_widget.h"

#include <cstdio>

namespace quorvel {

ShowChosenWidget::ShowChosenWidget(Show show, QWidget* parent)
    : QFrame(parent), _show(std::move(show)), _dimmed(false) {
    setObjectName(QStringLiteral("showChosen"));
    std::printf("Chosen show %s\n", _show.name.value_or("").c_str());
    // Reads the member, not the parameter, which has been moved from by now. The flag must be
    // settled before the tile is built with it.
    _dimmed = _show.event && EventChosenWidget::hasEventExternalCheck(*_show.event);
    ChosenTileLines lines{QString::fromStdString(_show.name.value_or("")), {}, _show.startAt};
    if (_show.venue && _show.venue->name && !_show.venue->name->empty())
        lines.venue = QString::fromStdString(*_show.venue->name);
    buildChosenTile(*this, lines, _dimmed);
}

void ShowChosenWidget::paintEvent(QPaintEvent*) {
    paintTileCard(*this, true);
}

} // namespace quorvel
