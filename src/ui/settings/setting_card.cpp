/*
 * Paints the rounded card and turns a left click or an activation key into tapped(), which the
 * derived rows connect to their own action.
 */
#include "ui/settings/setting_card.h"

#include "ui/theme/custom_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

namespace {
constexpr qreal kSettingCardRadius = 10;
} // namespace

SettingCard::SettingCard(bool tappable, QWidget* parent) : QFrame(parent), _tappable(tappable) {
    if (_tappable) {
        setCursor(Qt::PointingHandCursor);
        // Lets both Tab and a click give the card focus; without it the keys below would not reach
        // the card.
        setFocusPolicy(Qt::StrongFocus);
    }
}

void SettingCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hasFocus() ? CustomTheme::teal : CustomTheme::border, 1));
    painter.setBrush(CustomTheme::white);
    // The half-pixel inset centres the 1-pixel border on whole pixels, so it stays sharp and is
    // not cut at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSettingCardRadius,
                            kSettingCardRadius);
}

void SettingCard::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the card cancels the tap.
    if (_tappable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit tapped();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void SettingCard::keyPressEvent(QKeyEvent* event) {
    if (_tappable &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace quorvel
