#pragma once

#include "ui/theme/custom_theme.h"

#include <QPushButton>

#include <functional>

namespace quorvel {

// The large buttons of dialogs and screens: a styled outlined button that calls its action when pressed.
// A disabled button still looks pressed when pressed, but calls nothing; only its style tells it is off.
class ActionButtonWidget : public QPushButton {
    Q_OBJECT
public:
    ActionButtonWidget(const QString& label, std::function<void()> action, bool enabled, bool takesFocus,
                       const CustomTheme::ButtonStyle& style, QWidget* parent = nullptr);

    bool isActionEnabled() const { return _enabled; }
    bool takesFocusWhenShown() const { return _takesFocus; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> _action;
    bool _enabled;
    bool _takesFocus;
    QSize _preferred;
};

// The main action: teal while enabled, pale teal with regular-weight text while not.
class MainActionButtonWidget : public ActionButtonWidget {
    Q_OBJECT
public:
    MainActionButtonWidget(const QString& label, std::function<void()> action, bool enabled = true,
                           bool takesFocus = true, QWidget* parent = nullptr);
};

// The secondary action: white with a light grey outline.
class SecondaryActionButtonWidget : public ActionButtonWidget {
    Q_OBJECT
public:
    SecondaryActionButtonWidget(const QString& label, std::function<void()> action, bool enabled = true,
                                bool takesFocus = true, QWidget* parent = nullptr);
};

// The warning action: red.
class WarningActionButtonWidget : public ActionButtonWidget {
    Q_OBJECT
public:
    WarningActionButtonWidget(const QString& label, std::function<void()> action, bool enabled = true,
                              bool takesFocus = true, QWidget* parent = nullptr);
};

} // namespace quorvel
