#include "ui/common/styled_action_button.h"

#include "ui/common/dialog_frame_widget.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr int kStyledButtonBorder = 1;

// Where the first widget that asks for the focus when shown wins: the dialog holding the button, else the
// screen (a page of the navigator's stack), else the window.
QWidget* focusScopeOfButton(QWidget* button) {
    for (QWidget* widget = button->parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<DialogFrameWidget*>(widget))
            return widget;
        if (qobject_cast<QStackedWidget*>(widget->parentWidget()))
            return widget;
        if (widget->isWindow())
            return widget;
    }
    return button->window();
}

// A field takes the focus when shown, as a button that asks for it does.
bool askedForFocusWhenShown(const QWidget* control) {
    if (const auto* button = qobject_cast<const StyledActionButton*>(control))
        return button->takesFocusWhenShown();
    return qobject_cast<const QLineEdit*>(control) != nullptr;
}

} // namespace

StyledActionButton::StyledActionButton(const QString& label, std::function<void()> action, bool enabled,
                                       bool takesFocus, const CustomTheme::ButtonStyle& style,
                                       QWidget* parent)
    // "&" would mark a shortcut letter: the label is shown as it stands.
    : QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), parent), _label(label),
      _action(std::move(action)), _enabled(enabled), _takesFocus(takesFocus), _style(style) {
    CustomTheme::apply(*this, style);
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (_enabled && _action)
            _action();
    });
}

QSize StyledActionButton::sizeHint() const {
    // The style's fixed size: a long label shrinks instead of widening the button.
    if (_style.fixedSize.isValid())
        return _style.fixedSize;
    return QPushButton::sizeHint();
}

QSize StyledActionButton::minimumSizeHint() const {
    return minimumSize();
}

void StyledActionButton::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    fitLabel();
    if (_takesFocus && !_focusAsked) {
        _focusAsked = true;
        takeFocusOnFirstShow();
    }
}

void StyledActionButton::takeFocusOnFirstShow() {
    // As with every control that asks for the focus when shown: the first one in its dialog or screen wins. A
    // control that only holds the focus because the window gave it to its first stop asked for nothing.
    QWidget* scope = focusScopeOfButton(this);
    QWidget* current = window()->focusWidget();
    if (current && current != this && scope->isAncestorOf(current) && current->isVisible() &&
        askedForFocusWhenShown(current))
        return;
    setFocus(Qt::OtherFocusReason);
}

void StyledActionButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    fitLabel();
}

QRect StyledActionButton::innerRect() const {
    const int dx = _style.horizontalPadding + kStyledButtonBorder;
    const int dy = _style.verticalPadding + kStyledButtonBorder;
    return rect().adjusted(dx, dy, -dx, -dy);
}

QSizeF StyledActionButton::labelRoom() const {
    return {width() - 2.0 * (_style.horizontalPadding + kStyledButtonBorder),
            height() - 2.0 * (_style.verticalPadding + kStyledButtonBorder)};
}

void StyledActionButton::fitLabel() {
    QFont fitted = CustomTheme::fontOf(_style);
    const QSizeF room = labelRoom();
    const qreal availableWidth = room.width();
    const qreal availableHeight = room.height();
    if (availableWidth > 0 && availableHeight > 0 && !_label.isEmpty()) {
        int pixelSize = _style.fontPixelSize;
        const auto fits = [&](int size) {
            fitted.setPixelSize(size);
            const QFontMetricsF metrics(fitted);
            return metrics.horizontalAdvance(_label) <= availableWidth && metrics.height() <= availableHeight;
        };
        while (pixelSize > 1 && !fits(pixelSize))
            --pixelSize;
        fitted.setPixelSize(pixelSize);
    }
    if (fitted != font())
        setFont(fitted);
    labelFitted();
}

} // namespace quorvel
