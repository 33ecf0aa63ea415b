/*
 * Puts a new login form into the common screen frame, and hands it back, with its type, from the
 * frame's content.
 */
#include "ui/setup/login_screen.h"

namespace quorvel {

LoginScreen::LoginScreen(LoginWidget::Services services, QWidget* parent)
    : GlobalScreen(new LoginWidget(std::move(services)), true, false, NavItem::connect, parent) {
    setObjectName(QStringLiteral("loginScreen"));
}

LoginWidget* LoginScreen::login() const {
    return qobject_cast<LoginWidget*>(content());
}

} // namespace quorvel
