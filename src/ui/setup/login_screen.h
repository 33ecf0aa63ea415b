#pragma once

#include "ui/setup/login_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// The login route's screen: the login form in the frame, with the bottom bar and the connect item.
class LoginScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit LoginScreen(LoginWidget::Services services, QWidget* parent = nullptr);

    LoginWidget* login() const;
};

} // namespace quorvel
