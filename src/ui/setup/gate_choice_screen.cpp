#include "ui/setup/gate_choice_screen.h"

#include "ui/setup/gate_list_widget.h"

namespace quorvel {

GateChoiceScreen::GateChoiceScreen(QWidget* parent)
    : GlobalScreen(new GateListWidget, true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("gateChoiceScreen"));
}

GateListWidget* GateChoiceScreen::list() const {
    return qobject_cast<GateListWidget*>(content());
}

} // namespace quorvel
