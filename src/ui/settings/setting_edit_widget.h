#pragma once

#include "ui/settings/setting_card.h"

#include <functional>

class QLabel;

namespace quorvel {

// A text row: shows the text (or "Empty value"); a tap asks for a new one in a text dialog and reports what
// was typed on "Ok". It shows what its page gives it next, not what was typed.
class SettingEditWidget : public SettingCard {
    Q_OBJECT
public:
    SettingEditWidget(const QString& value, const QString& title, const QString& fieldLabel,
                      const QString& note, std::function<void(const QString&)> onChanged,
                      QWidget* parent = nullptr);

    const QString& currentText() const { return _currentText; }
    // The page's value; taken only when it differs from the one the page gave before.
    void setValue(const QString& value);
    QString shownText() const;

private:
    void _openDialog();
    void _show(const QString& text);

    QString _givenValue;
    QString _currentText;
    QString _title;
    QString _fieldLabel;
    QString _note;
    std::function<void(const QString&)> _onChanged;
    QLabel* _text;
};

} // namespace quorvel
