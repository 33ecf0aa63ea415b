#include "ui/scan/photo_source.h"

#include "core/application/http_client/image_loader_interface.h"
#include "core/platform/work_pools.h"
#include "ui/scan/jpeg_structure.h"
#include "ui/scan/picture_parts.h"
#include "ui/scan/png_structure.h"
#include "ui/scan/webp_structure.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <utility>

#include <qcoro/qcorofuture.h>

namespace quorvel::photo_source {

namespace {

// The formats a photo comes in. Anything else is no photo: a vector picture, say, may name other files to
// draw, local ones among them.
bool isPhotoFormat(const QByteArray& format) {
    static const QList<QByteArray> raster{"jpeg", "jpg", "png", "webp", "gif", "bmp"};
    return raster.contains(format.toLower());
}

struct ForDecoding {
    QByteArray bytes;
    Refusal refusal = Refusal::none;
};

// What the decoder is handed: the picture's structure is walked first, and only what its pixels need is kept.
// Its work and memory are then read from what was kept, the very bytes the decoder is handed: no decode is
// begun that would not end soon. GIF and BMP readers keep nothing but the pixels: they step over a GIF's
// extensions and a BMP's colour profile unread.
ForDecoding forDecoding(const QByteArray& format, const QByteArray& bytes) {
    if (format == "png") {
        const WalkedPicture walked = walkPng(bytes);
        if (!walked.whole) {
            return {{}, Refusal::cutShort};
        }
        PngRows rows = PngRows::of(walked.kept, kMaximumPixels);
        switch (rows.header) {
        case PngRows::Header::unreadable:
            return {{}, Refusal::undecodable};
        case PngRows::Header::tooManyPixels:
            return {{}, Refusal::tooManyPixels};
        case PngRows::Header::read:
            break;
        }
        return {std::move(rows.kept)};
    }
    if (format == "webp") {
        WalkedPicture walked = walkWebp(bytes);
        return walked.whole ? ForDecoding{std::move(walked.kept)} : ForDecoding{{}, Refusal::cutShort};
    }
    if (format == "jpeg" || format == "jpg") {
        WalkedPicture walked = walkJpeg(bytes);
        const JpegStructure structure = JpegStructure::of(walked.kept);
        if (structure.scans > kMaximumScans) {
            return {{}, Refusal::tooManyScans};
        }
        if (structure.keptCoefficientBytes() > kMaximumCoefficientBytes) {
            return {{}, Refusal::tooManyCoefficients};
        }
        return {std::move(walked.kept)};
    }
    return {bytes};
}

Decoding refused(Refusal refusal) {
    return {std::nullopt, refusal};
}

} // namespace

std::optional<QImage> decode(const QByteArray& bytes) {
    return decodeOrRefuse(bytes).image;
}

Decoding decodeOrRefuse(const QByteArray& bytes) {
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    // Told by the content, never by a name or a type the server gave.
    const QByteArray format = QImageReader::imageFormat(&probe).toLower();
    if (!isPhotoFormat(format)) {
        return refused(Refusal::notAPhoto);
    }
    const ForDecoding picture = forDecoding(format, bytes);
    if (picture.refusal != Refusal::none) {
        return refused(picture.refusal);
    }
    QBuffer buffer;
    buffer.setData(picture.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // A small file may claim a huge picture: its size, read from the header, decides before any decoding.
    const QSize size = reader.size();
    if (!size.isValid()) {
        return refused(Refusal::undecodable);
    }
    if (qint64(size.width()) * size.height() > kMaximumPixels) {
        return refused(Refusal::tooManyPixels);
    }
    reader.setAllocationLimit(64);
    if (std::max(size.width(), size.height()) > kMaximumSide) {
        reader.setScaledSize(size.scaled(kMaximumSide, kMaximumSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return refused(Refusal::undecodable);
    }
    return {std::move(image), Refusal::none};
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
