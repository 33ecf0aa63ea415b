#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class SettingsModalSelectorWidget;

// A choice row: the chooser card over the labels; reports the chosen position, which is the stored value.
class SettingEnumWidget : public QWidget {
    Q_OBJECT
public:
    SettingEnumWidget(const QStringList& labels, int selectedIndex, const QString& section,
                      const QString& title, const std::optional<QString>& description,
                      std::function<void(int)> onChanged, QWidget* parent = nullptr);

    int selectedValue() const { return _selectedValue; }
    // The page's index; taken only when it differs from the one the page gave before.
    void setSelectedIndex(int index);
    SettingsModalSelectorWidget* selector() const { return _selector; }

private:
    int _givenIndex;
    int _selectedValue;
    std::function<void(int)> _onChanged;
    SettingsModalSelectorWidget* _selector;
};

} // namespace quorvel
