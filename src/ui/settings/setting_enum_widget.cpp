/*
 * Wraps the modal selector and remembers both the index its page gave last and the one chosen
 * since. A choice travels from the selector through the lambda to the page; setSelectedIndex
 * carries the page's index the other way.
 */
#include "ui/settings/setting_enum_widget.h"

#include "ui/settings/settings_modal_selector_widget.h"

#include <QVBoxLayout>

namespace quorvel {

SettingEnumWidget::SettingEnumWidget(const QStringList& labels, int selectedIndex, const QString& section,
                                     const QString& title, const std::optional<QString>& description,
                                     std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), _givenIndex(selectedIndex), _selectedValue(selectedIndex),
      _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("settingEnum"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _selector = new SettingsModalSelectorWidget(
        labels, selectedIndex, section, title, description,
        [this](int index) {
            // Stored before reporting, so selectedValue() is current inside the callback.
            _selectedValue = index;
            if (_onChanged)
                _onChanged(index);
        },
        this);
    layout->addWidget(_selector);
}

void SettingEnumWidget::setSelectedIndex(int index) {
    // Given 1, then 2 chosen by the user, another 1 changes nothing; a 3 replaces the choice.
    if (index == _givenIndex)
        return;
    _givenIndex = index;
    _selectedValue = index;
    _selector->setSelectedIndex(index);
}

} // namespace quorvel
