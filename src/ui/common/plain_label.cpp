/*
 * Fixes labels to plain text and turns tooltip text into escaped rich text.
 */
#include "ui/common/plain_label.h"

#include <QTextDocument>

namespace quorvel {

PlainLabel::PlainLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : PlainLabel(parent) {
    setText(text);
}

QString plainToolTip(const QString& text) {
    // Empty text stays empty, since converted markup would make Qt show a blank tooltip.
    return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace quorvel
