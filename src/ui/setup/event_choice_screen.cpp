/*
 * Puts a new EventListWidget into the global frame as its content, from which list() gets it back
 * by a checked cast.
 */
#include "ui/setup/event_choice_screen.h"

namespace quorvel {

EventChoiceScreen::EventChoiceScreen(EventListWidget::Services services, QWidget* parent)
    : GlobalScreen(new EventListWidget(std::move(services)), true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("eventChoiceScreen"));
}

EventListWidget* EventChoiceScreen::list() const {
    return qobject_cast<EventListWidget*>(content());
}

} // namespace quorvel
