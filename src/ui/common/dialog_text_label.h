#pragma once

#include <QLabel>
#include <QString>

namespace quorvel {

// The text content of an information dialog: plain text, 16 px, dark grey, wrapped to the dialog's width.
QLabel* dialogTextLabel(const QString& text, const QString& objectName);

} // namespace quorvel
