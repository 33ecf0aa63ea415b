#include "ui/setup/event_chosen_widget.h"

#include "ui/setup/chosen_tile.h"

namespace quorvel {

EventChosenWidget::EventChosenWidget(Event event, QWidget* parent)
    : QFrame(parent), _event(std::move(event)) {
    setObjectName(QStringLiteral("eventChosen"));
    buildChosenTile(*this, QString::fromStdString(_event.name.value_or("")), isExternallyChecked(_event));
}

bool EventChosenWidget::isExternallyChecked(const Event& event) {
    return event.zoneEvents && !event.zoneEvents->empty() && event.zoneEvents->back() &&
           event.zoneEvents->back()->isExternalCheck;
}

} // namespace quorvel
