/*
 * Fills a given frame with a dark icon strip, a bordered body holding the name, and an optional
 * picture at the end. One style sheet on the frame dresses the parts through their object names.
 */
#include "ui/setup/choice_tile.h"

#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

// Installs a layout on the tile, so it must be called once, on a tile that has none. The parts
// become children of the tile and go with it.
void buildChoiceTile(QFrame& tile, const QString& stripIcon, const QString& name,
                     const QString& trailingIcon) {
    // The selectors match the object names set below; renaming a part on one side alone would lose
    // its look. The strip rounds the left corners and the body the right ones.
    tile.setStyleSheet(
        QStringLiteral("QFrame#choiceStrip { background: %1; border-top-left-radius: 8px;"
                       " border-bottom-left-radius: 8px; }"
                       "QFrame#choiceBody { background: white; border: 1px solid %2;"
                       " border-top-right-radius: 8px; border-bottom-right-radius: 8px; }"
                       "QLabel#choiceTrailing { background: %3; border-radius: 4px; }")
            .arg(CustomTheme::textDark.name(), CustomTheme::border.name(), CustomTheme::teal.name()));
    // Which picture ends the tile, for whoever needs to tell an add tile from a modify tile.
    tile.setProperty("trailingIcon", trailingIcon);
    auto* row = new QHBoxLayout(&tile);
    row->setContentsMargins(0, 0, 0, 0);
    // No spacing, so that strip and body touch and read as one card.
    row->setSpacing(0);

    auto* strip = new QFrame(&tile);
    strip->setObjectName(QStringLiteral("choiceStrip"));
    strip->setFixedWidth(40);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 8, 8, 8);
    auto* icon = new PlainLabel(strip);
    icon->setPixmap(svg_icon::pixmap(stripIcon, 24, CustomTheme::white));
    stripLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(strip);

    auto* body = new QFrame(&tile);
    body->setObjectName(QStringLiteral("choiceBody"));
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(12, 6, 6, 6);
    auto* label = new PlainLabel(name, body);
    label->setObjectName(QStringLiteral("choiceName"));
    label->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(CustomTheme::textDark.name()));
    // The stretch gives the name all spare width and pushes the picture to the right end.
    bodyLayout->addWidget(label, 1);
    // With an empty icon path no label is created and the name runs to the body's margin; the
    // property set above is then an empty string.
    if (!trailingIcon.isEmpty()) {
        auto* trailing = new PlainLabel(body);
        trailing->setObjectName(QStringLiteral("choiceTrailing"));
        trailing->setFixedSize(40, 40);
        trailing->setAlignment(Qt::AlignCenter);
        trailing->setPixmap(svg_icon::pixmap(trailingIcon, 24, CustomTheme::white));
        bodyLayout->addWidget(trailing);
    }
    row->addWidget(body, 1);
}

} // namespace quorvel
