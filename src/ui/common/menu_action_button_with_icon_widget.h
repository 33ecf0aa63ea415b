#pragma once

#include "ui/common/styled_action_button.h"

class QLabel;

namespace quorvel {

// A small teal button of a panel (reset a counter, mark down): 130 x 30, the label (13 px) at the left and
// the icon (20 px, white) at the right.
class MenuActionButtonWithIconWidget : public StyledActionButton {
    Q_OBJECT
public:
    MenuActionButtonWithIconWidget(const QString& label, const QString& iconAsset,
                                   std::function<void()> action, bool enabled = true, bool takesFocus = false,
                                   QWidget* parent = nullptr);

    QLabel* iconCell() const { return _icon; }
    QLabel* labelCell() const { return _text; }

    static constexpr int kIconSize = 20;

protected:
    QSizeF labelRoom() const override;
    void labelFitted() override;

private:
    QLabel* _icon;
    QLabel* _text;
};

} // namespace quorvel
