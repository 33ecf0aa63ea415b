#pragma once

#include <QByteArray>
#include <QSize>

namespace quorvel::test {

// The shape of a flat mid-grey JPEG written by hand, in shapes Qt does not write.
struct FlatJpegShape {
    QSize size;
    int components = 1;      // 1 grey, 3 colour, 4 CMYK (marked as Adobe's)
    bool subsampled = false; // the first component at twice the others' resolution across and down
    bool progressive = false;
    // Progressive: how many times the first component's AC scan is repeated (each is one more pass over the
    // whole picture for the decoder, in a few bytes).
    int acScansOfTheFirst = 1;
};

QByteArray flatJpeg(const FlatJpegShape& shape);

// `jpeg` with its frame and each of its scans behind a fill byte and an empty APP1: to a decoder, a fill
// byte, an empty segment and stray bytes where the marker was. `hidden` counts the markers hidden.
QByteArray withFrameAndScansBehindFillBytes(QByteArray jpeg, int* hidden = nullptr);

} // namespace quorvel::test
