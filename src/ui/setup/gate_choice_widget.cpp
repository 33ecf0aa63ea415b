#include "ui/setup/gate_choice_widget.h"

#include "ui/setup/choice_tile.h"

#include <QMouseEvent>

namespace quorvel {

GateChoiceWidget::GateChoiceWidget(Gate gate, bool placeholder, QString trailingIcon,
                                   std::function<void(const Gate&)> onTap, QWidget* parent)
    : QFrame(parent), _gate(std::move(gate)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("gateChoice"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const QString name = placeholder ? QString() : QString::fromStdString(_gate.name.value_or(""));
    buildChoiceTile(*this, QStringLiteral("assets/icones/gate.svg"), name, trailingIcon);
}

void GateChoiceWidget::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (_onTap && rect().contains(event->position().toPoint()))
        _onTap(_gate);
}

} // namespace quorvel
