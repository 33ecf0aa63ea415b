/*
 * Draws one clickable menu card and opens its route on a left click or on Return, Enter or Space.
 * Both inputs end in _onTap(), which goes straight to openRoute() or first through the password
 * dialog. When the dialog reports success, the route opens through the entry or, if the entry has
 * been deleted meanwhile, through the navigator remembered by the callback.
 */
#include "ui/shell/menu_navigation_widget.h"

#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace quorvel {

namespace {

constexpr int kMenuEntryIconHeight = 30;
constexpr int kMenuEntryLabelSize = 20;
constexpr qreal kMenuEntryRadius = 10;
const QColor kMenuEntryIconColour{0x55, 0x55, 0x55};

} // namespace

MenuNavigationWidget::MenuNavigationWidget(const QString& iconAsset, const QString& label,
                                           const QString& route, bool needsPassword, QWidget* parent)
    : QFrame(parent), _route(route), _needsPassword(needsPassword) {
    // The route becomes part of the object name, which sets the entries apart.
    setObjectName(QStringLiteral("menuEntry") + route);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab, but a tap leaves the focus where it was (the scan button keeps it).
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(64);

    auto* icon = new PlainLabel(this);
    icon->setObjectName(QStringLiteral("menuEntryIcon"));
    icon->setPixmap(
        svg_icon::pixmap(iconAsset, kMenuEntryIconHeight, kMenuEntryIconColour, devicePixelRatioF()));
    icon->setFixedWidth(kMenuEntryIconHeight + 4);
    auto* text = new PlainLabel(label, this);
    text->setObjectName(QStringLiteral("menuEntryLabel"));
    text->setWordWrap(true);
    QFont font = text->font();
    font.setPixelSize(kMenuEntryLabelSize);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, CustomTheme::textDark);
    text->setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    row->addWidget(icon);
    row->addWidget(text, 1);
}

void MenuNavigationWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel in on each side puts the 1 pixel outline on whole pixels: in a width of 200 it
    // runs from 0.5 to 199.5 and is neither blurred nor clipped.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kMenuEntryRadius, kMenuEntryRadius);
    painter.fillPath(card, CustomTheme::white);
    painter.setPen(QPen(hasFocus() ? CustomTheme::teal : CustomTheme::border, 1));
    painter.drawPath(card);
}

void MenuNavigationWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the card does not count as a tap, so a press can be cancelled by sliding
    // off before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        _onTap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void MenuNavigationWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        _onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Nothing of this entry is used after the call, as opening the route may take away the screen it
// stands on.
void MenuNavigationWidget::_onTap() {
    if (_needsPassword)
        _showCheckPasswordDialog();
    else
        openRoute(Navigator::of(this), _route);
}

void MenuNavigationWidget::_showCheckPasswordDialog() {
    // With nowhere to go, the password is not even asked for.
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The lock is asked at every tap, whatever the security pop-up setting says.
    const PasswordLevel level = _route == QLatin1String(RouteName::advancedSettings) ? PasswordLevel::advanced
                                                                                     : PasswordLevel::classic;
    // The menu may rebuild its entries while the dialog is open: the route still opens then.
    auto onSuccess = [self = QPointer<MenuNavigationWidget>(this), nav = QPointer<Navigator>(navigator),
                      route = _route] {
        if (self)
            self->_onValidPassword();
        else
            openRoute(nav, route);
    };
    openPasswordDialog(this, level, onSuccess);
}

void MenuNavigationWidget::_onValidPassword() {
    openRoute(Navigator::of(this), _route);
}

// Static, so that the password callback can use it when the entry no longer exists. A null
// navigator, or one cleared in its QPointer, makes it do nothing.
void MenuNavigationWidget::openRoute(Navigator* navigator, const QString& route) {
    if (navigator)
        navigator->replaceWith(route);
}

} // namespace quorvel
