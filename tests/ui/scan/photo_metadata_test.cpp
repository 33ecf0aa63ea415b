// A photo costs what its pixels cost: its text, colour profile and metadata, however large once inflated,
// never reach the decoder. Each structure is walked first, and the decoder is handed only what the pixels
// need. The time and memory these photos take are measured by bench/photo_bench.
#include "infrastructure/http_client/network_image_loader.h"
#include "tests/support/metadata_photos.h"
#include "ui/scan/jpeg_structure.h"
#include "ui/scan/photo_source.h"
#include "ui/scan/picture_parts.h"
#include "ui/scan/png_structure.h"
#include "ui/scan/webp_structure.h"

#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {
namespace {

using photo_source::Refusal;

enum class Walked { png, jpeg, none };

// The parts a walk before the decode leaves out.
int droppedParts(Walked walked, const QByteArray& bytes) {
    switch (walked) {
    case Walked::png:
        return walkPng(bytes).droppedParts;
    case Walked::jpeg:
        return walkJpeg(bytes).droppedParts;
    case Walked::none:
        break;
    }
    return 0;
}

bool near(const QColor& seen, const QColor& expected) {
    return std::abs(seen.red() - expected.red()) <= 8 && std::abs(seen.green() - expected.green()) <= 8 &&
           std::abs(seen.blue() - expected.blue()) <= 8 && seen.alpha() == expected.alpha();
}

TEST(PhotoMetadata, APhotoIsDecodedFromItsPixelsAloneOrRefusedForAReasonOfItsOwn) {
    const QColor red(Qt::red);
    const QColor transparent(255, 0, 0, 0);
    struct Case {
        std::string name;
        Walked walked;
        Refusal refusal;
        int dropped;
        QColor pixel;
    };
    const std::vector<Case> cases{
        {"PNG, compressed text", Walked::png, Refusal::none, 19, red},
        {"PNG, compressed international text", Walked::png, Refusal::none, 19, red},
        {"PNG, compressed text after the pixels", Walked::png, Refusal::none, 19, red},
        {"PNG, plain text", Walked::png, Refusal::none, 7, red},
        {"PNG, colour profile", Walked::png, Refusal::none, 1, red},
        {"PNG, EXIF", Walked::png, Refusal::none, 1, red},
        {"PNG, transparent, compressed text", Walked::png, Refusal::none, 19, transparent},
        // The decoder inflates only as much as the pixels take.
        {"PNG, pixel data far beyond one pixel", Walked::png, Refusal::none, 0, red},
        {"PNG, a gigabyte of pixel data past its one row", Walked::png, Refusal::none, 0, red},
        {"PNG, cut short in its text", Walked::png, Refusal::cutShort, 0, {}},
        {"JPEG, comments", Walked::jpeg, Refusal::none, 120, red},
        {"JPEG, EXIF", Walked::jpeg, Refusal::none, 120, red},
        {"JPEG, colour profile", Walked::jpeg, Refusal::none, 120, red},
        // Their readers step over these unread.
        {"GIF, comment", Walked::none, Refusal::none, 0, red},
        {"GIF, colour profile", Walked::none, Refusal::none, 0, red},
        {"BMP, colour profile", Walked::none, Refusal::none, 0, red},
    };
    const std::vector<MetadataPhoto> photos = metadataPhotos();
    ASSERT_EQ(photos.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const MetadataPhoto& photo = photos[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(photo.name, c.name);
        EXPECT_LT(photo.bytes.size(), NetworkImageLoader::defaultMaximumBytes);
        EXPECT_EQ(droppedParts(c.walked, photo.bytes), c.dropped);

        const photo_source::Decoding decoding = photo_source::decodeOrRefuse(photo.bytes);
        EXPECT_EQ(decoding.refusal, c.refusal);
        ASSERT_EQ(decoding.image.has_value(), c.refusal == Refusal::none);
        if (decoding.image) {
            const QImage& image = *decoding.image;
            ASSERT_EQ(image.size(), QSize(1, 1));
            EXPECT_TRUE(near(image.pixelColor(0, 0), c.pixel))
                << image.pixelColor(0, 0).name(QColor::HexArgb).toStdString();
            // Nothing but the pixels reached the decoder.
            EXPECT_TRUE(image.textKeys().isEmpty());
            EXPECT_FALSE(image.colorSpace().isValid());
        }
    }
}

// The chunks a PNG's pixels need are handed on as they came, their CRCs with them, and a WebP's headers are
// made to say what is left; what a walk keeps has nothing more to leave out.
TEST(PhotoMetadata, APngAndAWebpKeepTheirPictureChunksAsTheyCame) {
    const QByteArray signature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    const QByteArray header = pngChunk("IHDR", QByteArrayLiteral("\0\0\0\1\0\0\0\1\x08\x03\0\0\0"));
    const QByteArray palette = pngChunk("PLTE", QByteArrayLiteral("\xff\0\0"));
    const QByteArray transparency = pngChunk("tRNS", QByteArray(1, '\0'));
    const QByteArray pixels = pngChunk("IDAT", qCompress(QByteArray(2, '\0')).mid(4));
    const QByteArray end = pngChunk("IEND", {});
    const QByteArray text = pngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress("words").mid(4));
    const QByteArray png = signature + header + pngChunk("gAMA", QByteArrayLiteral("\0\0\xb1\x8f")) +
                           palette + text + transparency + pixels +
                           pngChunk("tEXt", QByteArray("Title\0Photo", 11)) + end +
                           QByteArray("after the end");
    const WalkedPicture walked = walkPng(png);
    EXPECT_TRUE(walked.whole);
    EXPECT_EQ(walked.droppedParts, 3);
    EXPECT_EQ(walked.kept, signature + header + palette + transparency + pixels + end);
    EXPECT_EQ(walkPng(walked.kept).droppedParts, 0);
    EXPECT_FALSE(walkPng(png.left(png.indexOf(end))).whole);

    // Extended header: profile, transparency, EXIF and XMP; one pixel.
    const QByteArray extended = QByteArrayLiteral("\x3c\0\0\0\0\0\0\0\0\0");
    const QByteArray alpha("alpha");
    const QByteArray picture("lossless");
    const QByteArray webp = webpFile({{"VP8X", extended},
                                      {"ICCP", QByteArray(100'000, 'p')},
                                      {"ALPH", alpha},
                                      {"VP8 ", picture},
                                      {"EXIF", QByteArray(3'001, 'e')},
                                      {"XMP ", QByteArray(50, 'x')}});
    const WalkedPicture structure = walkWebp(webp);
    EXPECT_TRUE(structure.whole);
    EXPECT_EQ(structure.droppedParts, 3);
    EXPECT_EQ(structure.kept, webpFile({{"VP8X", QByteArrayLiteral("\x10\0\0\0\0\0\0\0\0\0")},
                                        {"ALPH", alpha},
                                        {"VP8 ", picture}}));
    EXPECT_EQ(walkWebp(structure.kept).droppedParts, 0);
    EXPECT_FALSE(walkWebp(webp.left(webp.size() - 1)).whole);
}

} // namespace
} // namespace quorvel::test
