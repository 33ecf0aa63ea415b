#pragma once

#include "ui/setup/event_list_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// Route "/event_choice": the event list in the frame, with the bottom bar and the bar actions.
class EventChoiceScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit EventChoiceScreen(EventListWidget::Services services, QWidget* parent = nullptr);

    EventListWidget* list() const;
};

} // namespace quorvel
