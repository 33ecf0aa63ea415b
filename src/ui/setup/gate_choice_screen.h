#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class GateListWidget;

// The screen of "/gate_choice": the list of gates in the frame, no navigation item selected.
class GateChoiceScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit GateChoiceScreen(QWidget* parent = nullptr);

    GateListWidget* list() const;
};

} // namespace quorvel
