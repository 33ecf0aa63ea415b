#include "ui/common/svg_icon.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace quorvel::svg_icon {

QString resourcePath(const QString& assetPath) {
    return assetPath.startsWith(QLatin1Char(':')) ? assetPath : QStringLiteral(":/") + assetPath;
}

QPixmap pixmap(const QString& assetPath, int height, const QColor& color, qreal devicePixelRatio) {
    // No asset yet (a button whose icon its owner sets later) is no image, not a missing file.
    if (assetPath.isEmpty())
        return {};
    // The same icon drawn again (each scan draws its ticket's lines anew) is not read and drawn again.
    const QString key = QStringLiteral("svg_icon:%1:%2:%3:%4")
                            .arg(assetPath)
                            .arg(height)
                            .arg(color.rgba(), 0, 16)
                            .arg(devicePixelRatio);
    if (QPixmap cached; QPixmapCache::find(key, &cached))
        return cached;
    QSvgRenderer renderer(resourcePath(assetPath));
    if (!renderer.isValid() || height <= 0)
        return {};
    const QSizeF natural = renderer.defaultSize();
    const qreal aspect = natural.height() > 0 ? natural.width() / natural.height() : 1.0;
    const QSize size(static_cast<int>(std::ceil(height * aspect * devicePixelRatio)),
                     static_cast<int>(std::ceil(height * devicePixelRatio)));
    QPixmap image(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // One colour for every painted pixel, whatever colours the file names.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, image);
    return image;
}

} // namespace quorvel::svg_icon
