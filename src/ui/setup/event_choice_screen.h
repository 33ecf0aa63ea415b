#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class EventListWidget;

// Route "/event_choice": the event list in the frame, with the bottom bar and the bar actions.
class EventChoiceScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit EventChoiceScreen(QWidget* parent = nullptr);

    EventListWidget* list() const;
};

} // namespace quorvel
