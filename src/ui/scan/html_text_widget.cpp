#include "ui/scan/html_text_widget.h"

#include "ui/scan/proof_html.h"
#include "ui/scan/safe_html_document.h"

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
    // Every change below lays the whole document out again: the text before goes first, and the new one
    // comes last, at its width.
    _document->clear();
    _document->setDefaultStyleSheet(css);
    QFont font = this->font();
    font.setPixelSize(std::max(1, int(std::lround(style.pixelSize))));
    font.setBold(style.bold);
    _document->setDefaultFont(font);
    _document->setTextWidth(width() > 0 ? width() : 300);
    _heights.clear();
    // Beyond what a proof needs, the text is shown as text: its layout then costs in proportion to its
    // length.
    const auto reduced = ProofHtml::reduced(html);
    _plain = !reduced;
    if (reduced) {
        _document->setHtml(*reduced);
    } else {
        _document->setPlainText(ProofHtml::plainText(html));
    }
    updateGeometry();
    update();
}

QString HtmlTextWidget::plainText() const {
    return _document->toPlainText();
}

int HtmlTextWidget::heightForWidth(int width) const {
    // Each change of the document's width lays the whole text out again, and the layouts ask often: the
    // document stays at the width asked last, and the paint brings it back to the widget's.
    if (const auto known = _heights.constFind(width); known != _heights.cend()) {
        return *known;
    }
    _layOutAt(width);
    const int height = int(std::ceil(_document->size().height()));
    _heights.insert(width, height);
    return height;
}

void HtmlTextWidget::_layOutAt(int width) const {
    if (_document->textWidth() != width) {
        _document->setTextWidth(width);
    }
}

QSize HtmlTextWidget::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 300;
    return {width, heightForWidth(width)};
}

QSize HtmlTextWidget::minimumSizeHint() const {
    return {50, std::min(heightForWidth(300), 20)};
}

void HtmlTextWidget::paintEvent(QPaintEvent*) {
    _layOutAt(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(rect());
    _document->documentLayout()->draw(&painter, context);
}

} // namespace quorvel
