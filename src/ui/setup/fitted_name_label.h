#pragma once

#include "ui/common/plain_label.h"

#include <QLabel>

namespace quorvel {

// A name that shrinks its font, from the given size down to a floor, until it fits its width within
// `maxLines` lines; never cut while it can shrink.
class FittedNameLabel : public PlainLabel {
    Q_OBJECT
public:
    FittedNameLabel(const QString& text, int pixelSize, int maxLines, QWidget* parent = nullptr);

    int fittedPixelSize() const { return font().pixelSize(); }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    int _pixelSize;
    int _maxLines;
};

} // namespace quorvel
