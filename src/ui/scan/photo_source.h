#pragma once

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QObject;

namespace quorvel {

class ImageLoaderInterface;

// The photos of the result panel: fetched through the image loader and decoded off the UI thread.
namespace photo_source {

// The largest side a decoded photo keeps, the most it is shown at (the enlarged view over a whole window); a
// bigger picture is scaled down while it is read.
inline constexpr int kMaximumSide = 2048;

// The most pixels a photo may have; a bigger one is no photo. The count of pixels, not the size of the file,
// bounds the cost: 4096 x 3072 takes a phone camera's whole picture (4032 x 3024).
inline constexpr qint64 kMaximumPixels = 4096LL * 3072;

// The most a JPEG decoder may keep of a photo's coefficients; a JPEG that asks more is no photo. A JPEG in
// several scans (a progressive one) keeps every coefficient of the whole picture while it is decoded,
// whatever size it is read at: 3 bytes a pixel in colour subsampled as cameras do, 6 in colour without
// subsampling, 8 in CMYK. This lets a camera's colour photo at kMaximumPixels through, and holds the
// decode, with the picture it gives, inside 64 MB.
inline constexpr qint64 kMaximumCoefficientBytes = 3 * kMaximumPixels;

// The most scans a JPEG photo may have; one of more is no photo. The decoder passes over the whole picture
// for each scan, so a few hundred kB of scans can keep it busy for minutes. libjpeg's own progressive
// scripts write at most 18 (CMYK; 10 in colour), other encoders fewer; 32 passes over the largest photo
// take a fraction of a second.
inline constexpr int kMaximumScans = 32;

// Why picture bytes give no photo.
enum class Refusal {
    none,
    // Not one of the raster formats a photo comes in.
    notAPhoto,
    // A PNG or a WebP whose chunks do not run whole to their end: a decoder refuses it too.
    cutShort,
    // More than kMaximumPixels.
    tooManyPixels,
    // A JPEG of more than kMaximumScans.
    tooManyScans,
    // A JPEG whose coefficients pass kMaximumCoefficientBytes.
    tooManyCoefficients,
    // The decoder found no picture in it, or would find none: a PNG without a header it reads.
    undecodable,
};

struct Decoding {
    std::optional<QImage> image;
    Refusal refusal = Refusal::none;
};

// The decoded photo, or none (no loader, refused address, failed fetch, not a picture, or `asking` gone
// before its decode started: the decode is then dropped).
QCoro::Task<std::optional<QImage>> load(std::shared_ptr<ImageLoaderInterface> loader, QString address,
                                        const QObject* asking);

// Decodes picture bytes; none when they are not a picture or one past the bounds above. A picture's text,
// colour profile and metadata never reach the decoder: it would inflate and copy them whatever the size of
// the picture, and none of them changes what a photo shows.
std::optional<QImage> decode(const QByteArray& bytes);

// The same, with the reason of a refusal.
Decoding decodeOrRefuse(const QByteArray& bytes);

} // namespace photo_source

} // namespace quorvel
