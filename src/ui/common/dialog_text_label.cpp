/*
 * Builds a label without a parent, which the caller must place or delete. Font and palette are
 * changed on copies and set back, which keeps their other settings.
 */
#include "ui/common/dialog_text_label.h"

#include "ui/common/plain_label.h"
#include "ui/theme/custom_theme.h"

namespace quorvel {

QLabel* dialogTextLabel(const QString& text, const QString& objectName) {
    auto* label = new PlainLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, CustomTheme::textDark);
    label->setPalette(palette);
    return label;
}

} // namespace quorvel
