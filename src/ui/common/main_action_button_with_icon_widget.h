#pragma once

#include "ui/common/styled_action_button.h"

class QLabel;

namespace quorvel {

// The main action with an icon: the icon (40 px, white) at the right of the first tenth of the width, the
// label centred in the other nine tenths; teal while enabled, pale teal while not, and then a press does
// nothing. It fills the width its caller gives it.
class MainActionButtonWithIconWidget : public StyledActionButton {
    Q_OBJECT
public:
    MainActionButtonWithIconWidget(const QString& label, const QString& iconAsset,
                                   std::function<void()> action, bool enabled = true, bool takesFocus = true,
                                   QWidget* parent = nullptr);

    QString iconAsset() const { return _iconAsset; }
    QLabel* iconCell() const { return _icon; }
    QLabel* labelCell() const { return _text; }

    static constexpr int kIconSize = 40;

protected:
    QSizeF labelRoom() const override;
    void labelFitted() override;

private:
    QRect iconCellRect() const;
    QRect labelCellRect() const;

    QString _iconAsset;
    QLabel* _icon;
    QLabel* _text;
};

} // namespace quorvel
