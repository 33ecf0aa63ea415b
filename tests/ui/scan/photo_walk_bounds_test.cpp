// A photo's bounds are read from the very bytes its decoder is handed: what the walk leaves out can neither
// join the bytes around it into a marker the bounds did not see, nor leave the decoder pixel data to inflate
// past the picture's last row. What the decoder does is read from what it reports, never from the time.
#include "tests/support/flat_jpeg.h"
#include "tests/support/metadata_photos.h"
#include "ui/scan/jpeg_structure.h"
#include "ui/scan/photo_source.h"
#include "ui/scan/picture_parts.h"
#include "ui/scan/png_structure.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::test {
namespace {

using photo_source::Refusal;

// What the decoder says while a photo is decoded: a PNG decoder warns of pixel data past the last row only
// once it has inflated all of it.
class DecoderMessages {
public:
    DecoderMessages() { _previous = qInstallMessageHandler(&DecoderMessages::keep); }
    ~DecoderMessages() {
        qInstallMessageHandler(_previous);
        kept().clear();
    }
    // One message a line.
    std::string said() const { return kept().join('\n').toStdString(); }

private:
    static QStringList& kept() {
        static QStringList messages;
        return messages;
    }
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) { kept().append(message); }

    QtMessageHandler _previous = nullptr;
};

TEST(PhotoWalkBounds, AJpegsMarkersHiddenBehindAFillByteAndAnEmptySegmentStayHidden) {
    struct Case {
        std::string name;
        FlatJpegShape shape;
        int scans;
    };
    const std::vector<Case> cases{
        {"1,000 scans", {QSize(512, 512), 1, false, true, 999}, 1'000},
        {"colour, progressive: 6 bytes a pixel", {QSize(4096, 3072), 3, false, true}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray plain = flatJpeg(c.shape);
        ASSERT_EQ(JpegStructure::of(plain).scans, c.scans);
        int hidden = 0;
        const QByteArray jpeg = withFrameAndScansBehindFillBytes(plain, &hidden);
        ASSERT_EQ(hidden, c.scans + 1);

        // To a decoder, the file is tables and stray bytes: no frame, no scan.
        const JpegStructure asItCame = JpegStructure::of(jpeg);
        EXPECT_EQ(asItCame.scans, 0);
        EXPECT_EQ(asItCame.coefficientBytes, 0);
        // Every empty segment goes with the fill byte before it, which would make a marker of what follows.
        const WalkedPicture walked = walkJpeg(jpeg);
        EXPECT_EQ(walked.droppedParts, hidden);
        EXPECT_EQ(walked.kept.size(), jpeg.size() - 5 * hidden);
        const JpegStructure handedOn = JpegStructure::of(walked.kept);
        EXPECT_EQ(handedOn.scans, 0);
        EXPECT_EQ(handedOn.coefficientBytes, 0);
        EXPECT_EQ(walkJpeg(walked.kept).droppedParts, 0);

        const photo_source::Decoding decoding = photo_source::decodeOrRefuse(jpeg);
        EXPECT_FALSE(decoding.image.has_value());
        EXPECT_EQ(decoding.refusal, Refusal::undecodable);
    }
}

// Fill bytes before a segment that is kept stay, and the fill bytes between two left out go with them.
TEST(PhotoWalkBounds, AJpegsFillBytesGoOnlyWithASegmentLeftOut) {
    const QByteArray start("\xFF\xD8", 2);
    const QByteArray comment("\xFF\xFE\x00\x04xx", 6);
    const QByteArray table = QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\1');
    const QByteArray end("\xFF\xD9", 2);
    struct Case {
        std::string name;
        QByteArray jpeg;
        QByteArray kept;
    };
    const std::vector<Case> cases{
        {"before a table", start + "\xFF\xFF" + table + end, start + "\xFF\xFF" + table + end},
        {"before a comment", start + "\xFF\xFF\xFF" + comment + table + end, start + table + end},
        {"between two comments", start + comment + "\xFF" + comment + "\xDA" + end, start + "\xDA" + end},
        {"after a table's last byte 0xFF", start + table.chopped(1) + "\xFF" + comment + "\xDA" + end,
         start + table.chopped(1) + "\xFF\xDA" + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walkJpeg(c.jpeg).kept, c.kept);
    }
}

TEST(PhotoWalkBounds, APngOfOnePixelIsInflatedNoFurtherThanItsRow) {
    const QByteArray png = onePixelPngWithZerosPastItsRow(1024);
    ASSERT_LT(png.size(), 2 * 1024 * 1024);

    const WalkedPicture walked = walkPng(png);
    ASSERT_TRUE(walked.whole);
    const PngRows rows = PngRows::of(walked.kept, photo_source::kMaximumPixels);
    EXPECT_EQ(rows.header, PngRows::Header::read);
    // A filter byte and three samples, and the one byte that tells that more follows.
    EXPECT_EQ(rows.inflated, 4 + 1);
    EXPECT_TRUE(rows.cut);
    EXPECT_LT(rows.kept.size(), 100);
    const PngRows again = PngRows::of(rows.kept, photo_source::kMaximumPixels);
    EXPECT_FALSE(again.cut);
    EXPECT_EQ(again.inflated, 4);

    const DecoderMessages messages;
    const photo_source::Decoding decoding = photo_source::decodeOrRefuse(png);
    ASSERT_TRUE(decoding.image.has_value());
    EXPECT_EQ(decoding.image->size(), QSize(1, 1));
    EXPECT_EQ(decoding.image->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(messages.said(), "");
}

// A PNG of zeros (the first entry of a palette of one) in the shape `header` gives, with `pixelData` bytes of
// pixel data.
QByteArray zeroPng(const QByteArray& header, qsizetype pixelData) {
    const bool palette = header[9] == 3;
    return QByteArrayLiteral("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) +
           (palette ? pngChunk("PLTE", QByteArrayLiteral("\xff\0\0")) : QByteArray()) +
           pngChunk("IDAT", qCompress(QByteArray(pixelData, '\0')).mid(4)) + pngChunk("IEND", {});
}

QByteArray pngHeader(quint32 width, quint32 height, int depth, int colour, int interlace) {
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colour);
    header[12] = char(interlace);
    return header;
}

// The rows end where the decoder's do, in every layout of samples and in the seven passes of an interlaced
// picture: pixel data that ends with them is handed on as it came, and pixel data that goes on is cut there,
// with nothing for the decoder to miss or to warn of.
TEST(PhotoWalkBounds, APngsPixelDataIsCutWhereItsRowsEnd) {
    struct Case {
        std::string name;
        QSize size;
        int depth;
        int colour;
        int interlace;
        qint64 rowBytes;
    };
    const std::vector<Case> cases{
        {"RGB, 8 bits", QSize(1, 1), 8, 2, 0, 1 + 3},
        {"grey, 1 bit", QSize(3, 2), 1, 0, 0, 2 * (1 + 1)},
        {"grey, 2 bits", QSize(9, 3), 2, 0, 0, 3 * (1 + 3)},
        {"grey and alpha, 8 bits", QSize(2, 2), 8, 4, 0, 2 * (1 + 4)},
        {"RGBA, 16 bits", QSize(3, 1), 16, 6, 0, 1 + 24},
        {"grey, interlaced, one pixel", QSize(1, 1), 8, 0, 1, 1 + 1},
        {"palette, 4 bits, interlaced", QSize(3, 3), 4, 3, 1, 2 + 2 + 2 + 4 + 3},
        {"RGBA, 16 bits, interlaced", QSize(5, 5), 16, 6, 1, 9 + 9 + 17 + 18 + 25 + 51 + 82},
    };
    for (const Case& c : cases) {
        const QByteArray header =
            pngHeader(quint32(c.size.width()), quint32(c.size.height()), c.depth, c.colour, c.interlace);
        for (const qint64 past : {qint64(0), qint64(1), qint64(100'000)}) {
            SCOPED_TRACE(c.name + ", " + std::to_string(past) + " bytes past the rows");
            const QByteArray png = zeroPng(header, c.rowBytes + past);
            const PngRows rows = PngRows::of(png, photo_source::kMaximumPixels);
            EXPECT_EQ(rows.header, PngRows::Header::read);
            EXPECT_EQ(rows.cut, past > 0);
            EXPECT_EQ(rows.inflated, c.rowBytes + (past > 0 ? 1 : 0));
            EXPECT_EQ(rows.kept == png, past == 0);

            const DecoderMessages messages;
            const photo_source::Decoding decoding = photo_source::decodeOrRefuse(png);
            ASSERT_TRUE(decoding.image.has_value());
            EXPECT_EQ(decoding.image->size(), c.size);
            EXPECT_EQ(messages.said(), "");
        }
    }
}

// What a decoder refuses on its header is refused before any pixel data is inflated.
TEST(PhotoWalkBounds, APngWhoseHeaderIsRefusedHasNothingInflated) {
    struct Case {
        std::string name;
        QByteArray header;
        PngRows::Header read;
        Refusal refusal;
    };
    const std::vector<Case> cases{
        {"more pixels than a photo has", pngHeader(4097, 3072, 8, 2, 0), PngRows::Header::tooManyPixels,
         Refusal::tooManyPixels},
        {"a colour type of none", pngHeader(1, 1, 8, 5, 0), PngRows::Header::unreadable,
         Refusal::undecodable},
        {"3 bits a sample", pngHeader(1, 1, 3, 0, 0), PngRows::Header::unreadable, Refusal::undecodable},
        {"an interlace of none", pngHeader(1, 1, 8, 0, 2), PngRows::Header::unreadable, Refusal::undecodable},
        {"no width", pngHeader(0, 1, 8, 0, 0), PngRows::Header::unreadable, Refusal::undecodable},
        {"a header too long", pngHeader(1, 1, 8, 0, 0) + '\0', PngRows::Header::unreadable,
         Refusal::undecodable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png = zeroPng(c.header, 1'000'000);
        const PngRows rows = PngRows::of(png, photo_source::kMaximumPixels);
        EXPECT_EQ(rows.header, c.read);
        EXPECT_EQ(rows.inflated, 0);
        EXPECT_EQ(photo_source::decodeOrRefuse(png).refusal, c.refusal);
    }
}

} // namespace
} // namespace quorvel::test
