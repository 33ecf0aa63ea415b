#pragma once

#include "core/domain/model/catalogue.h"
#include "ui/setup/choosable_tile.h"

#include <functional>

namespace quorvel {

// The tile of one gate: a dark strip with the gate icon, then the gate's name (none for the placeholder) and
// an optional trailing picture in a teal box. A tap, or Enter or Space while it has the focus, calls `onTap`
// with the gate.
class GateChoiceWidget : public ChoosableTile {
    Q_OBJECT
public:
    GateChoiceWidget(Gate gate, bool placeholder, QString trailingIcon,
                     std::function<void(const Gate&)> onTap, QWidget* parent = nullptr);

    const Gate& gate() const { return _gate; }

private:
    Gate _gate;
};

} // namespace quorvel
