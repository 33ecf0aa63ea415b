#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace quorvel {

// The images of the application (icons, logos) are SVG files among the assets, drawn in one colour.
namespace svg_icon {

// The resource path of an asset path ("assets/icones/home.svg" gives ":/assets/icones/home.svg").
QString resourcePath(const QString& assetPath);

// The asset drawn `height` logical pixels high (width by its aspect ratio), every painted pixel in `color`;
// a null pixmap when the asset is missing or not an image. `devicePixelRatio` sharpens it on dense screens.
QPixmap pixmap(const QString& assetPath, int height, const QColor& color, qreal devicePixelRatio = 1.0);

} // namespace svg_icon

} // namespace quorvel
