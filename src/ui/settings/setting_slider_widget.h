#pragma once

#include "ui/settings/setting_card.h"

#include <QList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QSlider;

namespace quorvel {

// A slider over fixed values: a badge with the value and a slider over their positions. Every position the
// thumb passes is reported, also while dragging. A stored value outside the list shows in the badge with
// the thumb at the first position. The stored value is taken only when the row is made.
class SettingSliderWidget : public SettingCard {
    Q_OBJECT
public:
    // Below this window width the slider fills the row; from it on it is kWideSliderWidth wide, centred.
    static constexpr int kNarrowWindowWidth = 900;
    static constexpr int kWideSliderWidth = 600;

    SettingSliderWidget(QList<int> values, int storedValue, const QString& title, const QString& description,
                        std::function<void(int)> onChanged, QWidget* parent = nullptr);

    int selectedValue() const { return _selectedValue; }
    int selectedIndex() const { return _selectedIndex; }
    QSlider* slider() const { return _slider; }
    QString badgeText() const;
    QColor badgeColor() const;

private:
    void _onPosition(int position);
    void _redraw();
    void _fitToWindow();

    QList<int> _values;
    int _selectedValue;
    int _selectedIndex;
    std::function<void(int)> _onChanged;
    QHBoxLayout* _row;
    QLabel* _badge;
    QSlider* _slider;
};

} // namespace quorvel
