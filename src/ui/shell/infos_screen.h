#pragma once

#include "ui/shell/global_screen.h"
#include "ui/shell/menu_infos_widget.h"

namespace quorvel {

// The screen of "/infos": the information page in the screen frame, with the bottom bar on mobile.
class InfosScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit InfosScreen(MenuInfosWidget::Services services, QWidget* parent = nullptr);
};

} // namespace quorvel
