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

// The largest side a decoded photo keeps; a bigger picture is scaled down while it is read.
inline constexpr int kMaximumSide = 2048;

// The decoded photo, or none (no loader, refused address, failed fetch, not a picture).
QCoro::Task<std::optional<QImage>> load(std::shared_ptr<ImageLoaderInterface> loader, QString address);

// Decodes picture bytes; none when they are not a picture.
std::optional<QImage> decode(const QByteArray& bytes);

} // namespace photo_source

} // namespace quorvel
