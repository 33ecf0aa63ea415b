#pragma once

#include "ui/shell/global_screen.h"
#include "ui/shell/menu_widget.h"

namespace quorvel {

// The screen of "/menu": the menu in the frame, without the bottom bar on mobile, the home item current.
class MenuScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit MenuScreen(MenuWidget::Services services, QWidget* parent = nullptr);

    MenuWidget* menu() const;
};

} // namespace quorvel
