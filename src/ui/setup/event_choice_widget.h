#pragma once

#include "core/domain/model/catalogue.h"
#include "ui/setup/event_choice_card.h"

#include <functional>

namespace quorvel {

// An event of the choice list (95 high): a tap calls the action with the event. objectName: eventChoice.
class EventChoiceWidget : public EventChoiceCard {
    Q_OBJECT
public:
    EventChoiceWidget(Event event, bool selected, bool externallyChecked,
                      std::function<void(const Event&)> onTap, QWidget* parent = nullptr);

    const Event& eventRecord() const { return _event; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Event _event;
    std::function<void(const Event&)> _onTap;
};

} // namespace quorvel
