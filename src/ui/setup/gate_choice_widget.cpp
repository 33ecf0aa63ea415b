#include "ui/setup/gate_choice_widget.h"

#include "ui/setup/choice_tile.h"

#include <QKeyEvent>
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

void GateChoiceWidget::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // The first tile shown takes the keyboard focus, unless something else holds it.
    if (!_focusTaken) {
        _focusTaken = true;
        if (QWidget* top = window(); top && top->focusWidget() == nullptr)
            setFocus(Qt::OtherFocusReason);
    }
}

void GateChoiceWidget::keyPressEvent(QKeyEvent* event) {
    if (_onTap &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        _onTap(_gate);
        return;
    }
    QFrame::keyPressEvent(event);
}

void GateChoiceWidget::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (_onTap && rect().contains(event->position().toPoint()))
        _onTap(_gate);
}

} // namespace quorvel
