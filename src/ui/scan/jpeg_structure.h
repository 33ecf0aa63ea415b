#pragma once

#include "ui/scan/picture_parts.h"

#include <QByteArray>
#include <QtGlobal>

namespace quorvel {

// What a JPEG file asks of its decoder, read from its segments before any decoding: the scans it is made of
// (the decoder passes over the whole picture once for each) and the coefficients of the whole picture that
// the decoder keeps when it is made of more than one scan.
struct JpegStructure {
    int scans = 0;
    // Of the first frame; 0 when there is none.
    qint64 coefficientBytes = 0;
    // Progressive: every coefficient is kept, whatever the count of scans.
    bool progressive = false;

    // The memory the decoder keeps for the coefficients: none for a picture in one scan, read as it comes.
    qint64 keptCoefficientBytes() const { return progressive || scans > 1 ? coefficientBytes : 0; }

    // Reads the markers of `bytes` as a decoder does, up to the end of the picture.
    static JpegStructure of(const QByteArray& bytes);
};

// Walks the markers of a JPEG file as a decoder does, up to the end of the picture, and keeps every byte but
// the comments and the application segments the decoder would keep a copy of (text, metadata, colour
// profile: several megabytes for a picture of one pixel), none of which changes what a photo shows. What is
// kept holds the markers of the file as it came, and no other: the fill bytes before a segment left out go
// with it, since a fill byte kept would make a marker of the byte after the segment. It is whole when the
// walk met the end of the picture.
WalkedPicture walkJpeg(const QByteArray& bytes);

} // namespace quorvel
