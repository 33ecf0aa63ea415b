#pragma once

#include "ui/theme/custom_theme.h"

#include <QPushButton>

#include <functional>

namespace quorvel {

// What the large buttons of dialogs and screens share: an outlined button in one of the theme's styles that
// calls its action when pressed, by pointer or by Space or Enter while it holds the focus. A button whose
// action is off still looks pressed when pressed, but calls nothing; only its style tells it is off.
// The label shrinks its font until it fits the button; it never wraps or gets cut.
class StyledActionButton : public QPushButton {
    Q_OBJECT
public:
    StyledActionButton(const QString& label, std::function<void()> action, bool enabled, bool takesFocus,
                       const CustomTheme::ButtonStyle& style, QWidget* parent = nullptr);

    QString label() const { return _label; }
    bool isActionEnabled() const { return _enabled; }
    bool takesFocusWhenShown() const { return _takesFocus; }
    // The label's font size after fitting, in pixels.
    int labelPixelSize() const { return font().pixelSize(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The room the label's font is fitted to; by default all of the button inside its padding.
    virtual QSizeF labelRoom() const;
    // Runs after the label's font was fitted.
    virtual void labelFitted() {}
    const CustomTheme::ButtonStyle& buttonStyle() const { return _style; }
    // The inside of the button's border and padding.
    QRect innerRect() const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLabel();
    void takeFocusOnFirstShow();

    QString _label;
    std::function<void()> _action;
    bool _enabled;
    bool _takesFocus;
    bool _focusAsked = false;
    CustomTheme::ButtonStyle _style;
};

} // namespace quorvel
