/*
 * Paints one tab as a rounded pill and works out its colours from selection, hover and focus each
 * time it paints. Both tab values are set at construction only, so another selection takes a new
 * button. Hover and focus handlers just request a repaint, and focus changes are also signalled to
 * the owner, who can record them through setFocusedFlag.
 */
#include "ui/common/tab_button_widget.h"

#include "ui/theme/custom_theme.h"

#include <QPainter>

#include <algorithm>

namespace quorvel {

namespace {

const QColor kTabHoverFill(0xDD, 0xDD, 0xDD);
const QColor kTabIdleText(0x3C, 0x3C, 0x3C);
constexpr qreal kTabOutlineWidth = 1.5;
constexpr qreal kTabRadius = 20;
constexpr int kTabInsetX = 16;
constexpr int kTabInsetY = 8;
constexpr int kTabFontSize = 16;

} // namespace

TabButtonWidget::TabButtonWidget(const QVariant& value, const QVariant& selectedValue, const QString& label,
                                 std::function<void()> onPressed, bool focused, bool autofocus,
                                 QWidget* parent)
    : QAbstractButton(parent), _value(value), _selectedValue(selectedValue), _focused(focused),
      _autofocus(autofocus) {
    setObjectName(QStringLiteral("tabButton"));
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont labelFont = font();
    labelFont.setPixelSize(kTabFontSize);
    setFont(labelFont);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // An empty callback is left unconnected, since calling an empty std::function throws.
    if (onPressed)
        connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
}

void TabButtonWidget::setFocusedFlag(bool focused) {
    if (_focused == focused)
        return;
    _focused = focused;
    update();
}

QColor TabButtonWidget::backgroundColor() const {
    // Hover and focus come before selection, so a selected tab turns from teal to grey while
    // either lasts.
    if (_hovered || hasFocus())
        return kTabHoverFill;
    return isSelected() ? CustomTheme::teal : CustomTheme::white;
}

QColor TabButtonWidget::textColor() const {
    // White text suits the teal fill only; on the grey one a selected tab needs dark text. This
    // goes by the caller's record of the focus, while the fill asks hasFocus().
    if (_hovered || (_focused && isSelected()))
        return CustomTheme::textDark;
    return isSelected() ? CustomTheme::white : kTabIdleText;
}

QColor TabButtonWidget::outlineColor() const {
    return isSelected() ? CustomTheme::teal : CustomTheme::border;
}

QSize TabButtonWidget::sizeHint() const {
    // Measured with the font set in the constructor. Text 60 by 19 gives a button of 92 by 35,
    // which the fixed size policy makes layouts keep.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return {text.width() + 2 * kTabInsetX, text.height() + 2 * kTabInsetY};
}

void TabButtonWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = kTabOutlineWidth / 2;
    // The pen is centred on the box's edge, so insetting by half its width, 0.75, keeps the whole
    // outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    // Capped at half the height for fully round ends: a button 35 high has a box of 33.5 and a
    // radius of 16.75.
    const qreal radius = std::min(kTabRadius, box.height() / 2);
    painter.setPen(QPen(outlineColor(), kTabOutlineWidth));
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(textColor());
    painter.drawText(rect().adjusted(kTabInsetX, kTabInsetY, -kTabInsetX, -kTabInsetY), Qt::AlignCenter,
                     text());
}

void TabButtonWidget::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TabButtonWidget::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TabButtonWidget::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    update();
    // Emitted last, after the base class and the repaint request have dealt with the change.
    emit focusChanged(true);
}

void TabButtonWidget::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    update();
    emit focusChanged(false);
}

void TabButtonWidget::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    if (_autofocus) {
        // Cleared so that only the first show takes the focus; hiding and showing the tab again
        // leaves it where it is.
        _autofocus = false;
        setFocus(Qt::OtherFocusReason);
    }
}

} // namespace quorvel
