/*
 * Shows one text and lets the user replace it through a text dialog. A tap opens the dialog with
 * _currentText; the answer is stored there and reported, while the label changes only through
 * _show, when the page gives a new value by setValue.
 */
#include "ui/settings/setting_edit_widget.h"

#include "ui/common/message_dialog.h"
#include "ui/l10n/localization.h"
#include "ui/settings/setting_row_texts.h"

#include <QHBoxLayout>
#include <QPointer>

namespace quorvel {

SettingEditWidget::SettingEditWidget(const QString& value, const QString& title, const QString& fieldLabel,
                                     const QString& note, std::function<void(const QString&)> onChanged,
                                     QWidget* parent)
    : SettingCard(true, parent), _givenValue(value), _currentText(value), _title(title),
      _fieldLabel(fieldLabel), _note(note), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("settingEdit"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    _text = setting_row_texts::title({}, 15, this);
    _text->setObjectName(QStringLiteral("settingEditText"));
    layout->addWidget(_text, 1);
    // The label was made empty so that the placeholder for an empty text is chosen in one place.
    _show(_currentText);
    connect(this, &SettingCard::tapped, this, &SettingEditWidget::_openDialog);
}

QString SettingEditWidget::shownText() const {
    return _text->text();
}

void SettingEditWidget::setValue(const QString& value) {
    if (value == _givenValue)
        return;
    _givenValue = value;
    _currentText = value;
    _show(value);
}

void SettingEditWidget::_show(const QString& text) {
    // For an empty text shownText() returns the placeholder, while currentText() stays empty.
    _text->setText(text.isEmpty() ? S::of(this).settingsNoValue() : text);
}

void SettingEditWidget::_openDialog() {
    // The guarded pointer turns a late answer into a no-op when the row has been destroyed while
    // the dialog was open.
    auto onText = [self = QPointer<SettingEditWidget>(this)](const QString& text) {
        if (!self)
            return;
        // Kept so that the next dialog starts from the typed text, even if the label still shows
        // the old one.
        self->_currentText = text;
        if (self->_onChanged)
            self->_onChanged(text);
    };
    askText(this, _title, _fieldLabel, _note, _currentText, onText);
}

} // namespace quorvel
