#include "ui/setup/event_choice_screen.h"

#include "ui/setup/event_list_widget.h"

namespace quorvel {

EventChoiceScreen::EventChoiceScreen(QWidget* parent)
    : GlobalScreen(new EventListWidget, true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("eventChoiceScreen"));
}

EventListWidget* EventChoiceScreen::list() const {
    return qobject_cast<EventListWidget*>(content());
}

} // namespace quorvel
