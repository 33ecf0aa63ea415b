#pragma once

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class ImageLoaderInterface;

// The photos of the result panel: fetched through the image loader and decoded off the UI thread.
namespace photo_source {

// The largest side a decoded photo keeps, the most it is shown at (the enlarged view over a whole window); a
// bigger picture is scaled down while it is read.
inline constexpr int kMaximumSide = 2048;

// The most pixels a photo may have; a bigger one is no photo. A progressive JPEG keeps every coefficient of
// the whole picture while it is decoded (3 bytes a pixel, 6 without colour subsampling), whatever size it is
// read at, so the count of pixels, not the size of the file, bounds the cost: 4096 x 3072 takes a phone
// camera's whole picture (4032 x 3024) and about 50 MB to decode.
inline constexpr qint64 kMaximumPixels = 4096LL * 3072;

// The decoded photo, or none (no loader, refused address, failed fetch, not a picture).
QCoro::Task<std::optional<QImage>> load(std::shared_ptr<ImageLoaderInterface> loader, QString address);

// Decodes picture bytes; none when they are not a picture or one of more than kMaximumPixels.
std::optional<QImage> decode(const QByteArray& bytes);

} // namespace photo_source

} // namespace quorvel
