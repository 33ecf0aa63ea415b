#pragma once

#include "ui/setup/gate_list_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// The screen of "/gate_choice": the list of gates in the frame, no navigation item selected.
class GateChoiceScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit GateChoiceScreen(GateListWidget::Services services, QWidget* parent = nullptr);

    GateListWidget* list() const;
};

} // namespace quorvel
