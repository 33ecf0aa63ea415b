// A photo's bounds are read from the very bytes its decoder is handed: what the walk leaves out cannot join
// the bytes around it into a marker the bounds did not see.
#include "tests/support/flat_jpeg.h"
#include "ui/scan/jpeg_structure.h"
#include "ui/scan/photo_source.h"
#include "ui/scan/picture_parts.h"

#include <QByteArray>
#include <QSize>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::test {
namespace {

using photo_source::Refusal;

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

} // namespace
} // namespace quorvel::test
