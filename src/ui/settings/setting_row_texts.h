#pragma once

#include <QLabel>

namespace quorvel::setting_row_texts {

// The title of a setting row: dark, medium weight, wrapping.
QLabel* title(const QString& text, int pixelSize, QWidget* parent);
// The grey description under it.
QLabel* description(const QString& text, int pixelSize, QWidget* parent);

} // namespace quorvel::setting_row_texts
