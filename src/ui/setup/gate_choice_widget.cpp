/*
 * Turns a gate into a tile and binds the tap to it.
 */
#include "ui/setup/gate_choice_widget.h"

#include "ui/setup/choice_tile.h"

namespace quorvel {

// An empty onTap stays an empty function for the base class. Otherwise the lambda reads _gate at
// the tap, not now, when that member is still unset.
GateChoiceWidget::GateChoiceWidget(Gate gate, bool placeholder, QString trailingIcon,
                                   std::function<void(const Gate&)> onTap, QWidget* parent)
    : ChoosableTile(onTap ? std::function<void()>([this, onTap] { onTap(_gate); }) : std::function<void()>(),
                    parent),
      _gate(std::move(gate)) {
    setObjectName(QStringLiteral("gateChoice"));
    setFocusWhenShown(true);
    const QString name = placeholder ? QString() : QString::fromStdString(_gate.name.value_or(""));
    buildChoiceTile(*this, QStringLiteral("assets/icones/gate.svg"), name, trailingIcon);
}

} // namespace quorvel
