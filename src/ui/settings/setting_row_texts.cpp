/*
 * Makes the word-wrapping title and description labels of the setting rows, differing in colour,
 * weight and object name. The caller chooses the pixel size and adds the label to its layout; the
 * parent owns it.
 */
#include "ui/settings/setting_row_texts.h"
#include "ui/common/plain_label.h"

namespace quorvel::setting_row_texts {

QLabel* title(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(QStringLiteral("settingTitle"));
    label->setWordWrap(true);
    // The transparent background lets the card painted behind the label show through; a pixelSize
    // of 15 becomes "font-size: 15px".
    label->setStyleSheet(
        QStringLiteral("color: #333333; font-weight: 500; font-size: %1px; background: transparent;")
            .arg(pixelSize));
    return label;
}

QLabel* description(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(QStringLiteral("settingDescription"));
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("color: #757575; font-size: %1px; background: transparent;").arg(pixelSize));
    return label;
}

} // namespace quorvel::setting_row_texts
