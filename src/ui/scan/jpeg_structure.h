#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace quorvel {

// What a JPEG file asks of its decoder, read from its segments before any decoding: the scans it is made of
// (the decoder passes over the whole picture once for each) and the coefficients of the whole picture that
// the decoder keeps when it is made of more than one scan. With it, the same file without the comments and
// the application segments the decoder would keep a copy of (text, metadata, colour profile: several
// megabytes for a picture of one pixel), none of which changes what a photo shows.
struct JpegStructure {
    int scans = 0;
    // Of the first frame; 0 when there is none.
    qint64 coefficientBytes = 0;
    // Progressive: every coefficient is kept, whatever the count of scans.
    bool progressive = false;
    // The file handed to the decoder, every other byte as it came.
    QByteArray kept;
    // The segments left out.
    int droppedSegments = 0;

    // The memory the decoder keeps for the coefficients: none for a picture in one scan, read as it comes.
    qint64 keptCoefficientBytes() const { return progressive || scans > 1 ? coefficientBytes : 0; }

    // Walks the markers of `bytes` as a decoder does, up to the end of the picture.
    static JpegStructure of(const QByteArray& bytes);
};

} // namespace quorvel
