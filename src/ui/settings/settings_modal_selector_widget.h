#pragma once

#include "ui/common/bottom_sheet.h"
#include "ui/settings/setting_card.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

// A choice card: the title and the chosen label; a tap opens a bottom sheet with one radio row per label.
// Choosing a row reports its position and closes the sheet; closing the sheet otherwise reports nothing.
// An index outside the labels shows no label and marks no row.
class SettingsModalSelectorWidget : public SettingCard {
    Q_OBJECT
public:
    SettingsModalSelectorWidget(const QStringList& labels, int selectedIndex, const QString& section,
                                const QString& title, const std::optional<QString>& description,
                                std::function<void(int)> onSelected, QWidget* parent = nullptr);

    int selectedValue() const { return _selectedValue; }
    // The page's index; taken only when it differs from the one the page gave before.
    void setSelectedIndex(int index);
    QString shownLabel() const;
    BottomSheet* openSheet() const { return _sheet; }

private:
    void _openSheet();
    QWidget* _buildSheetContent();
    void _choose(int position);
    void _showSelection();

    QStringList _labels;
    int _givenIndex;
    int _selectedValue;
    QString _section;
    QString _title;
    std::optional<QString> _description;
    std::function<void(int)> _onSelected;
    QLabel* _label;
    QPointer<BottomSheet> _sheet;
};

} // namespace quorvel
