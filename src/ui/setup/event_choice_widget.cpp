/*
 * Turns an event into the lines of a choice card and sends mouse and keyboard taps to the same
 * action.
 */
#include "ui/setup/event_choice_widget.h"

#include "ui/common/keyboard_activation.h"

#include <QMouseEvent>

namespace quorvel {

namespace {

// A missing name becomes an empty text. Only the first venue is used, and an event without
// statistics gets neither venue nor date.
EventChoiceCard::Lines eventChoiceLines(const Event& event) {
    EventChoiceCard::Lines lines{QString::fromStdString(event.name.value_or("")), {}, std::nullopt};
    if (event.stats) {
        if (event.stats->venueNames && !event.stats->venueNames->empty())
            lines.venue = QString::fromStdString(event.stats->venueNames->front());
        lines.date = event.stats->showFirstStartAt;
    }
    return lines;
}

} // namespace

// The base card is built first, so the lines are read from the event before it is moved into the
// member.
EventChoiceWidget::EventChoiceWidget(Event event, bool selected, bool externallyChecked,
                                     std::function<void(const Event&)> onTap, QWidget* parent)
    : EventChoiceCard({95, 40, 20}, eventChoiceLines(event), selected, externallyChecked, parent),
      _event(std::move(event)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("eventChoice"));
    keyboard_activation::enable(*this, [this] {
        if (_onTap)
            _onTap(_event);
    });
}

void EventChoiceWidget::mouseReleaseEvent(QMouseEvent* event) {
    EventChoiceCard::mouseReleaseEvent(event);
    // A release outside the card does nothing, so dragging away cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap(_event);
}

} // namespace quorvel
