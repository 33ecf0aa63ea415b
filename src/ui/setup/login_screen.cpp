#include "ui/setup/login_screen.h"

#include "ui/setup/login_widget.h"

namespace quorvel {

LoginScreen::LoginScreen(QWidget* parent)
    : GlobalScreen(new LoginWidget, true, false, NavItem::connect, parent) {
    setObjectName(QStringLiteral("loginScreen"));
}

LoginWidget* LoginScreen::login() const {
    return qobject_cast<LoginWidget*>(content());
}

} // namespace quorvel
