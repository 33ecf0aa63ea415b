/*
 * A push button that runs a stored action when clicked, with three variants that differ in style
 * and object name. `enabled` is kept as a flag and not passed to setEnabled, so an inactive button
 * can still take focus and clicks, but the click handler then does nothing.
 */
#include "ui/common/action_button_widget.h"

namespace quorvel {

ActionButtonWidget::ActionButtonWidget(const QString& label, std::function<void()> action, bool enabled,
                                       bool takesFocus, const CustomTheme::ButtonStyle& style,
                                       QWidget* parent)
    : QPushButton(label, parent), _action(std::move(action)), _enabled(enabled), _takesFocus(takesFocus),
      _preferred(style.fixedSize) {
    CustomTheme::apply(*this, style);
    setFocusPolicy(Qt::StrongFocus);
    // Inside a dialog Qt makes push buttons auto-default, and Enter could then click one that was
    // not chosen.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a button without an action ignores the
        // click.
        if (_enabled && _action)
            _action();
    });
}

// The style's size is a lower bound: a text hint of 150x30 with a preferred 120x40 gives 150x40,
// so a long label is not cut.
QSize ActionButtonWidget::sizeHint() const {
    const QSize text = QPushButton::sizeHint();
    return _preferred.isValid() ? text.expandedTo(_preferred) : text;
}

// Focus is requested at every show, so a button hidden and shown again asks for it anew.
void ActionButtonWidget::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    if (_takesFocus)
        setFocus(Qt::OtherFocusReason);
}

// `enabled` also picks the look here; the other two variants keep one style either way.
MainActionButtonWidget::MainActionButtonWidget(const QString& label, std::function<void()> action,
                                               bool enabled, bool takesFocus, QWidget* parent)
    : ActionButtonWidget(label, std::move(action), enabled, takesFocus,
                         enabled ? CustomTheme::outlinedButton() : CustomTheme::outlinedButtonInactive(),
                         parent) {
    setObjectName(QStringLiteral("mainActionButton"));
}

SecondaryActionButtonWidget::SecondaryActionButtonWidget(const QString& label, std::function<void()> action,
                                                         bool enabled, bool takesFocus, QWidget* parent)
    : ActionButtonWidget(label, std::move(action), enabled, takesFocus,
                         CustomTheme::outlinedButtonSecondary(), parent) {
    setObjectName(QStringLiteral("secondaryActionButton"));
}

WarningActionButtonWidget::WarningActionButtonWidget(const QString& label, std::function<void()> action,
                                                     bool enabled, bool takesFocus, QWidget* parent)
    : ActionButtonWidget(label, std::move(action), enabled, takesFocus, CustomTheme::outlinedButtonAlert(),
                         parent) {
    setObjectName(QStringLiteral("warningActionButton"));
}

} // namespace quorvel
