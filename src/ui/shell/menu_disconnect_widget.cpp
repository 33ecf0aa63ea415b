/*
 * Paints the disconnect card and passes each tap, by mouse or keyboard, to the LogoutFlow it
 * creates. The label's colour follows the flow's synchronizationChanged signal and is display
 * alone: a tap takes the same path whether the label is white or orange.
 */
#include "ui/shell/menu_disconnect_widget.h"

#include "ui/common/keyboard_activation.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace quorvel {

MenuDisconnectWidget::MenuDisconnectWidget(LogoutFlow::Services logout, QWidget* parent)
    : QWidget(parent), _flow(new LogoutFlow(this, std::move(logout))), _icon(new PlainLabel(this)),
      _label(new PlainLabel(this)) {
    setObjectName(QStringLiteral("menuDisconnect"));
    setCursor(Qt::PointingHandCursor);
    _icon->setObjectName(QStringLiteral("disconnectIcon"));
    _icon->setPixmap(svg_icon::pixmap(QStringLiteral("assets/icones/disconnect.svg"), 30, CustomTheme::white,
                                      devicePixelRatioF()));
    _label->setObjectName(QStringLiteral("disconnectLabel"));
    _label->setText(S::of(this).disconnect());
    QFont font = _label->font();
    font.setPixelSize(20);
    _label->setFont(font);

    // One list row: icon, then the text.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    row->addWidget(_icon);
    row->addWidget(_label, 1);

    // Orange until the flow reports otherwise, so the card does not claim to be synchronised
    // before the check has answered.
    showSynchronized(false);
    // Connected before the check starts, so that a signal sent during that call is not missed.
    connect(_flow, &LogoutFlow::synchronizationChanged, this, &MenuDisconnectWidget::showSynchronized);
    auto check = _flow->isSynchronized();
    keyboard_activation::enable(*this, [this] { _flow->onTapWithSynchronizing(); });
}

void MenuDisconnectWidget::showSynchronized(bool synchronised) {
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, synchronised ? CustomTheme::white : CustomTheme::orange);
    _label->setPalette(palette);
}

// Fills the whole rectangle except its rounded corners, which keep the background of whatever lies
// behind.
void MenuDisconnectWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(card, cardColor);
}

void MenuDisconnectWidget::mouseReleaseEvent(QMouseEvent* event) {
    // The position is in the card's own coordinates, so a release outside it after a drag falls
    // through to QWidget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _flow->onTapWithSynchronizing();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvel
