/*
 * Wraps a new gate list in the global screen's frame and gives it back, through a checked cast, as
 * the screen's content.
 */
#include "ui/setup/gate_choice_screen.h"

namespace quorvel {

GateChoiceScreen::GateChoiceScreen(GateListWidget::Services services, QWidget* parent)
    : GlobalScreen(new GateListWidget(std::move(services)), true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("gateChoiceScreen"));
}

GateListWidget* GateChoiceScreen::list() const {
    return qobject_cast<GateListWidget*>(content());
}

} // namespace quorvel
