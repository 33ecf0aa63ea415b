#include "ui/setup/chosen_tile.h"

#include "ui/theme/custom_theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

void buildChosenTile(QFrame& tile, const QString& name, bool dimmed) {
    tile.setStyleSheet(
        QStringLiteral("QFrame { background: white; border: 1px solid %1; border-radius: 8px; }"
                       "QLabel { border: none; font-size: 16px; color: %2; }")
            .arg(CustomTheme::border.name(), CustomTheme::textDark.name()));
    auto* layout = new QHBoxLayout(&tile);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* label = new QLabel(name, &tile);
    label->setObjectName(QStringLiteral("chosenName"));
    label->setWordWrap(true);
    layout->addWidget(label);
    if (dimmed) {
        auto* effect = new QGraphicsOpacityEffect(&tile);
        effect->setOpacity(0.45);
        tile.setGraphicsEffect(effect);
    }
    tile.setProperty("dimmed", dimmed);
}

} // namespace quorvel
