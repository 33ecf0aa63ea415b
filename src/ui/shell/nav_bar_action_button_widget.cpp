/*
 * Draws a tappable rounded box with an icon in its middle. The icon is rendered ahead of painting,
 * already tinted, so a new icon colour or asset goes through renderIcon before the repaint, while
 * paintEvent places the stored pixmap. The size asked of the layout follows that pixmap too, and a
 * click runs the stored action if one is set.
 */
#include "ui/shell/nav_bar_action_button_widget.h"

#include "ui/common/svg_icon.h"
#include "ui/theme/custom_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

NavBarActionButtonWidget::NavBarActionButtonWidget(QString iconAsset, std::function<void()> onTap,
                                                   QColor backgroundColor, QColor iconColor,
                                                   std::optional<QColor> borderColor, QWidget* parent)
    : QAbstractButton(parent), _iconAsset(std::move(iconAsset)), _onTap(std::move(onTap)),
      _background(backgroundColor), _iconColor(iconColor), _border(borderColor) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap) {
            // A copy: the action may replace the screen, and this item with it.
            auto action = _onTap;
            action();
        }
    });
    renderIcon();
}

void NavBarActionButtonWidget::setColors(QColor backgroundColor, QColor iconColor,
                                         std::optional<QColor> borderColor) {
    // Compared before the fields are overwritten: the tint is part of the pixmap, so a new icon
    // colour needs a fresh render, a new fill or border just a repaint.
    const bool iconChanged = iconColor != _iconColor;
    _background = backgroundColor;
    _iconColor = iconColor;
    _border = borderColor;
    if (iconChanged)
        renderIcon();
    update();
}

void NavBarActionButtonWidget::setIconAsset(const QString& iconAsset) {
    if (iconAsset == _iconAsset)
        return;
    _iconAsset = iconAsset;
    renderIcon();
    update();
}

QColor NavBarActionButtonWidget::borderColor() const {
    if (_border)
        return *_border;
    if (_iconColor == CustomTheme::red)
        return CustomTheme::red;
    if (_background.alpha() == 0)
        return CustomTheme::border;
    return _background;
}

QSize NavBarActionButtonWidget::sizeHint() const {
    // Pixmaps count device pixels, layouts logical ones: an icon 48 pixels wide at ratio 2 gives
    // 24, plus a frame of 18, so 42. A null icon is measured as a square.
    const int iconWidth = _icon.isNull() ? kIconHeight : qRound(_icon.width() / _icon.devicePixelRatio());
    const int frame = 2 * (kInnerMargin + 1);
    return {iconWidth + frame, kIconHeight + frame};
}

void NavBarActionButtonWidget::renderIcon() {
    _icon = svg_icon::pixmap(_iconAsset, kIconHeight, _iconColor, devicePixelRatioF());
    // The icon's width feeds sizeHint, so the layout has to ask again.
    updateGeometry();
}

void NavBarActionButtonWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the 1-wide outline centred on this path stays inside the widget and on
    // whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    // Darkening a fully transparent colour would leave it invisible, so such a box gets a thin
    // black veil when pressed.
    QColor fill = _background;
    // The tap feedback: the box darkens while pressed.
    if (isDown())
        fill = fill.alpha() == 0 ? QColor(0, 0, 0, 0x1F) : fill.darker(115);
    painter.fillPath(path, fill);
    painter.setPen(QPen(borderColor(), 1));
    painter.drawPath(path);
    if (!_icon.isNull()) {
        const QSizeF iconSize = QSizeF(_icon.size()) / _icon.devicePixelRatio();
        const QPointF at((width() - iconSize.width()) / 2.0, (height() - iconSize.height()) / 2.0);
        painter.drawPixmap(at, _icon);
    }
}

} // namespace quorvel
