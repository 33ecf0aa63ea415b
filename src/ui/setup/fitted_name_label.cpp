/*
 * Picks the largest font size, between the given one and a floor, at which a text fits its label's
 * width and number of lines, and picks again whenever the width changes.
 */
#include "ui/setup/fitted_name_label.h"
#include "ui/common/plain_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace quorvel {

namespace {
constexpr int kSmallestNameSize = 9;
}

FittedNameLabel::FittedNameLabel(const QString& text, int pixelSize, int maxLines, QWidget* parent)
    : PlainLabel(text, parent), _pixelSize(pixelSize), _maxLines(maxLines) {
    setWordWrap(maxLines > 1);
    // Set in pixels from the start, because fit() compares pixel sizes and Qt reports -1 for a
    // font given in points.
    QFont base = font();
    base.setPixelSize(pixelSize);
    setFont(base);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize FittedNameLabel::minimumSizeHint() const {
    // The width comes from the tile, never from the name.
    const QFontMetrics metrics(font());
    return {0, metrics.lineSpacing() * (_maxLines > 1 ? 1 : _maxLines)};
}

void FittedNameLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // A new font can change the height; reacting to the width alone keeps that from starting
    // another fit.
    if (event->oldSize().width() != event->size().width())
        fit();
}

void FittedNameLabel::fit() {
    const int width = contentsRect().width();
    if (width <= 0 || text().isEmpty())
        return;
    QFont candidate = font();
    // Starts from the full size each time, so the name grows back when the label widens. At 9 the
    // loop stops even if the text does not fit.
    for (int size = _pixelSize; size >= kSmallestNameSize; --size) {
        candidate.setPixelSize(size);
        const QFontMetrics metrics(candidate);
        const bool fits =
            _maxLines > 1
                ? metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text()).height() <=
                      metrics.lineSpacing() * _maxLines
                : metrics.horizontalAdvance(text()) <= width;
        if (fits || size == kSmallestNameSize)
            break;
    }
    if (candidate.pixelSize() != font().pixelSize())
        setFont(candidate);
}

} // namespace quorvel
