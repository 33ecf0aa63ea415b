/*
 * Builds an on/off row and keeps two values: the last one its page gave and the one now shown. A
 * tap from SettingCard goes to _toggleValue, which flips the shown value, updates the switch and
 * then calls the callback. setValue is the way back from the page and does not call the callback
 * itself.
 */
#include "ui/settings/setting_bool_widget.h"

#include "ui/common/custom_toggle_switch.h"
#include "ui/settings/setting_row_texts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

SettingBoolWidget::SettingBoolWidget(bool value, const QString& title,
                                     const std::optional<QString>& description,
                                     std::function<void(bool)> onChanged, QWidget* parent)
    : SettingCard(true, parent), _givenValue(value), _currentValue(value), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("settingBool"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(setting_row_texts::title(title, 15, this));
    if (description)
        texts->addWidget(setting_row_texts::description(*description, 12, this));
    layout->addLayout(texts, 1);
    // The switch only shows the value: the card takes the tap.
    _switch = new CustomToggleSwitch(_currentValue, {}, this);
    _switch->setObjectName(QStringLiteral("settingSwitch"));
    _switch->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_switch, 0, Qt::AlignVCenter);
    connect(this, &SettingCard::tapped, this, &SettingBoolWidget::_toggleValue);
}

void SettingBoolWidget::setValue(bool value) {
    // Compared with the page's last value, not the shown one: given false, then tapped to true,
    // another false is ignored and the switch stays on.
    if (value == _givenValue)
        return;
    _givenValue = value;
    _currentValue = value;
    _switch->setValue(value);
}

void SettingBoolWidget::_toggleValue() {
    _currentValue = !_currentValue;
    _switch->setValue(_currentValue);
    // Called last, so currentValue() already returns the new value inside the callback.
    if (_onChanged)
        _onChanged(_currentValue);
}

} // namespace quorvel
