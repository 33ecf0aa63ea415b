#include "ui/scan/photo_source.h"

#include "core/application/http_client/image_loader_interface.h"
#include "core/platform/work_pools.h"
#include "ui/scan/jpeg_structure.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

#include <qcoro/qcorofuture.h>

namespace quorvel::photo_source {

namespace {

// The formats a photo comes in. Anything else is no photo: a vector picture, say, may name other files to
// draw, local ones among them.
bool isPhotoFormat(const QByteArray& format) {
    static const QList<QByteArray> raster{"jpeg", "jpg", "png", "webp", "gif", "bmp"};
    return raster.contains(format.toLower());
}

// A JPEG's work and memory are read from its markers: no decode is begun that would not end soon.
bool isWithinDecodingBounds(const QByteArray& format, const QByteArray& bytes) {
    if (format.toLower() != "jpeg") {
        return true;
    }
    const JpegStructure structure = JpegStructure::of(bytes);
    return structure.scans <= kMaximumScans && structure.keptCoefficientBytes() <= kMaximumCoefficientBytes;
}

} // namespace

std::optional<QImage> decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Told by the content, never by a name or a type the server gave.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!isPhotoFormat(format) || !isWithinDecodingBounds(format, bytes)) {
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

QCoro::Task<std::optional<QImage>> load(std::shared_ptr<ImageLoaderInterface> loader, QString address,
                                        const QObject* asking) {
    const QPointer<const QObject> asker(asking);
    if (address.isEmpty() || !loader || !asker) {
        co_return std::nullopt;
    }
    auto fetching = loader->load(address.toStdString());
    auto bytes = co_await fetching;
    if (!bytes || !asker) {
        co_return std::nullopt;
    }
    // Decoding a large photo takes longer than a frame: on the photos' own thread, where it waits its turn.
    // Once the asker is gone, a decode not yet begun is dropped.
    auto gone = std::make_shared<std::atomic_bool>(false);
    const QMetaObject::Connection watch =
        QObject::connect(asker.data(), &QObject::destroyed, [gone] { gone->store(true); });
    auto decoding = QtConcurrent::run(&work_pools::photos(), [gone, bytes = std::move(*bytes)] {
        return gone->load() ? std::nullopt : decode(bytes);
    });
    auto image = co_await decoding;
    QObject::disconnect(watch);
    co_return image;
}

} // namespace quorvel::photo_source
