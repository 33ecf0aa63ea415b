#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class LoginWidget;

// The login route's screen: the login form in the frame, with the bottom bar and the connect item.
class LoginScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);

    LoginWidget* login() const;
};

} // namespace quorvel
