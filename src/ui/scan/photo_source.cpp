#include "ui/scan/photo_source.h"

#include "core/application/http_client/image_loader_interface.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <qcoro/qcorofuture.h>

namespace quorvel::photo_source {

namespace {

// The formats a photo comes in. Anything else is no photo: a vector picture, say, may name other files to
// draw, local ones among them.
bool isPhotoFormat(const QByteArray& format) {
    static const QList<QByteArray> raster{"jpeg", "jpg", "png", "webp", "gif", "bmp"};
    return raster.contains(format.toLower());
}

} // namespace

std::optional<QImage> decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Told by the content, never by a name or a type the server gave.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!isPhotoFormat(format)) {
        return std::nullopt;
    }
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // A small file may claim a huge picture: its size, read from the header, decides before any decoding.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaximumPixels) {
        return std::nullopt;
    }
    reader.setAllocationLimit(64);
    if (std::max(size.width(), size.height()) > kMaximumSide) {
        reader.setScaledSize(size.scaled(kMaximumSide, kMaximumSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

QCoro::Task<std::optional<QImage>> load(std::shared_ptr<ImageLoaderInterface> loader, QString address) {
    if (address.isEmpty() || !loader) {
        co_return std::nullopt;
    }
    auto fetching = loader->load(address.toStdString());
    const auto bytes = co_await fetching;
    if (!bytes) {
        co_return std::nullopt;
    }
    // Decoding a large photo takes longer than a frame.
    auto decoding = QtConcurrent::run(&decode, *bytes);
    auto image = co_await decoding;
    co_return image;
}

} // namespace quorvel::photo_source
