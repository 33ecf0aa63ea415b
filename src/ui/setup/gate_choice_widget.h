#pragma once

#include "core/domain/model/catalogue.h"

#include <QFrame>

#include <functional>

namespace quorvel {

// The tile of one gate: a dark strip with the gate icon, then the gate's name (none for the placeholder) and
// an optional trailing picture in a teal box. A tap, or Enter or Space while it has the focus, calls `onTap`
// with the gate.
class GateChoiceWidget : public QFrame {
    Q_OBJECT
public:
    GateChoiceWidget(Gate gate, bool placeholder, QString trailingIcon,
                     std::function<void(const Gate&)> onTap, QWidget* parent = nullptr);

    const Gate& gate() const { return _gate; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Gate _gate;
    std::function<void(const Gate&)> _onTap;
    bool _focusTaken = false;
};

} // namespace quorvel
