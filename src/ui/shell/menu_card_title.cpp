/*
 * Makes the heading that MenuChoiceCard::setUp() places above a tile; the label is created as a
 * child of the given parent and carries the given object name.
 */
#include "ui/shell/menu_card_title.h"

#include "ui/common/plain_label.h"
#include "ui/theme/custom_theme.h"

namespace quorvel {

QLabel* menuCardTitle(const QString& text, const QString& objectName, QWidget* parent) {
    auto* title = new PlainLabel(text, parent);
    title->setObjectName(objectName);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setBold(true);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, CustomTheme::textDark);
    title->setPalette(palette);
    return title;
}

} // namespace quorvel
