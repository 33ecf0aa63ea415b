#pragma once

#include <QLabel>
#include <QString>

namespace quorvel {

// The title above a menu card's tile ("Zone", "Gate"): bold, 20 px, dark grey.
QLabel* menuCardTitle(const QString& text, const QString& objectName, QWidget* parent);

} // namespace quorvel
