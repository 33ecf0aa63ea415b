/*
 * Shows a piece of styled HTML by laying it out in a text document and painting that document
 * directly. Setting the text reduces the markup first and falls back to plain text, then asks the
 * layout for a new size. Size queries, resizing and painting share the one document, so its text
 * width has to match the widget whenever it is painted.
 */
#include "ui/scan/ticket_details_html_text.h"

#include "ui/scan/ticket_details_proof_html.h"
#include "ui/scan/ticket_details_safe_html_document.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>

#include <cmath>

namespace quorvel {

HtmlTextWidget::HtmlTextWidget(QWidget* parent) : QWidget(parent), _document(new SafeHtmlDocument(this)) {
    setObjectName(QStringLiteral("htmlText"));
    _document->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HtmlTextWidget::setHtml(const QString& html, const Style& style) {
    const QString css =
        QStringLiteral(
            "body { color: %1; font-size: %2px; font-weight: %3; line-height: %4%; margin: 0; "
            "padding: 0; } p, br { margin: 0; padding: 0; } a { color: %1; text-decoration: none; }")
            .arg(style.color.name())
            .arg(style.pixelSize)
            .arg(style.bold ? QStringLiteral("bold") : QStringLiteral("normal"))
            .arg(int(std::lround(style.lineHeight * 100)));
    // The default style sheet is applied while HTML is being parsed, so it must be set before
    // setHtml below. A lineHeight of 1.2 becomes 120%.
    _document->setDefaultStyleSheet(css);
    QFont font = this->font();
    // Qt rejects a pixel size of zero or less, hence the floor of 1.
    font.setPixelSize(std::max(1, int(std::lround(style.pixelSize))));
    font.setBold(style.bold);
    _document->setDefaultFont(font);
    // Beyond what a proof needs, the text is shown as text: its layout then costs in proportion to its
    // length.
    const auto reduced = ProofHtml::reduced(html);
    _plain = !reduced;
    if (reduced) {
        _document->setHtml(*reduced);
    } else {
        _document->setPlainText(ProofHtml::plainText(html));
    }
    // Before the first layout the width may be 0, so 300 stands in until resizeEvent sets the real
    // one.
    _document->setTextWidth(width() > 0 ? width() : 300);
    updateGeometry();
    update();
}

QString HtmlTextWidget::plainText() const {
    return _document->toPlainText();
}

int HtmlTextWidget::heightForWidth(int width) const {
    // Measuring lays out the shared document at another width; the old width is put back so that
    // painting is not affected.
    const qreal previous = _document->textWidth();
    _document->setTextWidth(width);
    const int height = int(std::ceil(_document->size().height()));
    _document->setTextWidth(previous);
    return height;
}

QSize HtmlTextWidget::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 300;
    return {width, heightForWidth(width)};
}

QSize HtmlTextWidget::minimumSizeHint() const {
    return {50, std::min(heightForWidth(300), 20)};
}

void HtmlTextWidget::resizeEvent(QResizeEvent* event) {
    _document->setTextWidth(width());
    QWidget::resizeEvent(event);
}

void HtmlTextWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(rect());
    _document->documentLayout()->draw(&painter, context);
}

} // namespace quorvel
