/*
 * Shows one fixed text in a label that fills the layout, so the text stays centred whatever the
 * widget's size.
 */
#include "ui/screens/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

PlaceholderScreen::PlaceholderScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("placeholder"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("quorvel"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

} // namespace quorvel
