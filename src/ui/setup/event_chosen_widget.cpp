/*
 * Shows one chosen event as a tile without any action. The dimming is decided once, from the
 * event's zone events, and the tile's content is then built from the stored copy of the event.
 */
#include "ui/setup/event_chosen_widget.h"

#include "ui/setup/chosen_tile.h"

#include <cstdio>

namespace quorvel {

// The dimming reads the stored event, so that member has to stay declared before the flag.
EventChosenWidget::EventChosenWidget(Event event, QWidget* parent)
    : QFrame(parent), _event(std::move(event)), _dimmed(hasEventExternalCheck(_event)) {
    setObjectName(QStringLiteral("eventChosen"));
    ChosenTileLines lines{QString::fromStdString(_event.name.value_or("")), {}, std::nullopt};
    if (_event.stats) {
        if (_event.stats->venueNames && !_event.stats->venueNames->empty())
            lines.venue = QString::fromStdString(_event.stats->venueNames->front());
        lines.date = _event.stats->showFirstStartAt;
    }
    buildChosenTile(*this, lines, _dimmed);
}

// Stops at the first externally checked entry. With entries null, unchecked, checked, unchecked it
// prints a count of 4, then two zone lines, and returns true; a missing list prints 0 and returns
// false.
bool EventChosenWidget::hasEventExternalCheck(const Event& event) {
    const std::size_t count = event.zoneEvents ? event.zoneEvents->size() : 0;
    std::printf("Chosen event %s: %zu zone events\n", event.name.value_or("").c_str(), count);
    if (!event.zoneEvents)
        return false;
    for (const auto& zoneEvent : *event.zoneEvents) {
        if (!zoneEvent)
            continue;
        std::printf("  zone %s, external check %s\n", zoneEvent->zone.c_str(),
                    zoneEvent->isExternalCheck ? "true" : "false");
        if (zoneEvent->isExternalCheck) {
            std::printf("  checked by the server\n");
            return true;
        }
    }
    return false;
}

void EventChosenWidget::paintEvent(QPaintEvent*) {
    paintTileCard(*this, true);
}

} // namespace quorvel
