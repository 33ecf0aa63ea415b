#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class MenuWidget;

// The screen of "/menu": the menu in the frame, without the bottom bar on mobile, the home item current.
class MenuScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit MenuScreen(QWidget* parent = nullptr);

    MenuWidget* menu() const;
};

} // namespace quorvel
