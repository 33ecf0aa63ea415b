#pragma once

#include "core/domain/model/catalogue.h"

#include <QFrame>

#include <functional>

namespace quorvel {

// The tile of one gate: a dark strip with the gate icon, then the gate's name (none for the placeholder) and
// an optional trailing picture in a teal box. A tap calls `onTap` with the gate.
class GateChoiceWidget : public QFrame {
    Q_OBJECT
public:
    GateChoiceWidget(Gate gate, bool placeholder, QString trailingIcon,
                     std::function<void(const Gate&)> onTap, QWidget* parent = nullptr);

    const Gate& gate() const { return _gate; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Gate _gate;
    std::function<void(const Gate&)> _onTap;
};

} // namespace quorvel
