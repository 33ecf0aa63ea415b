#pragma once

#include "ui/common/border_side.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

namespace quorvel {

// A title with a coloured bar beside it (left or right: a row, the bar as high as the row) or above or below
// it (a column as wide as the text, the bar as wide as the column). Bar and text are 8 apart.
// objectNames: textWithBorderText, textWithBorderBar.
class TextWithBorder : public QWidget {
    Q_OBJECT
public:
    TextWithBorder(const QString& text, qreal fontSize, int fontWeight, const QColor& textColor,
                   const QColor& barColor, int barThickness, int barLength, const QMargins& inset,
                   BorderSide side, QWidget* parent = nullptr);

    BorderSide side() const { return _side; }

private:
    BorderSide _side;
};

} // namespace quorvel
