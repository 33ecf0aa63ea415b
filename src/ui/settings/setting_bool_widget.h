#pragma once

#include "ui/settings/setting_card.h"

#include <functional>
#include <optional>

namespace quorvel {

class CustomToggleSwitch;

// An on/off row: title, optional description, and a switch that only shows the value; a tap anywhere on
// the card flips it and reports the new value.
class SettingBoolWidget : public SettingCard {
    Q_OBJECT
public:
    SettingBoolWidget(bool value, const QString& title, const std::optional<QString>& description,
                      std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    bool currentValue() const { return _currentValue; }
    // The page's value; taken only when it differs from the one the page gave before.
    void setValue(bool value);

private:
    void _toggleValue();

    bool _givenValue;
    bool _currentValue;
    std::function<void(bool)> _onChanged;
    CustomToggleSwitch* _switch;
};

} // namespace quorvel
