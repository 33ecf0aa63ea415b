#pragma once

#include <QString>
#include <QWidget>

namespace quorvel {

// Setting a style sheet polishes the widget and its children again, even when the sheet is the one it already
// has: widgets restyled at every redraw set only a sheet that changed.
inline void setStyleSheetIfChanged(QWidget* widget, const QString& style) {
    if (widget->styleSheet() != style) {
        widget->setStyleSheet(style);
    }
}

} // namespace quorvel
