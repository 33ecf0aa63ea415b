/*
 * Shortens its text to the width the layout gives it, and asks for no width itself so that a long
 * text cannot widen the page.
 */
#include "ui/setup/elided_label.h"
#include "ui/common/plain_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace quorvel {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : PlainLabel(text, parent), _fullText(text) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Cut from _fullText, not from the text shown, so that letters come back when the label grows.
    setText(fontMetrics().elidedText(_fullText, Qt::ElideRight, contentsRect().width()));
}

} // namespace quorvel
