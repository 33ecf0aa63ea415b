#include "ui/scan/safe_html_document.h"

#include <QImage>

namespace quorvel {

QVariant SafeHtmlDocument::loadResource(int type, const QUrl&) {
    ++_refused;
    // An empty picture in place of any image, so not even a broken-image mark is drawn.
    if (type == QTextDocument::ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    return {};
}

} // namespace quorvel
