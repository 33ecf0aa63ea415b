#pragma once

#include "ui/scan/picture_parts.h"

#include <QByteArray>
#include <QtGlobal>

namespace quorvel {

// Walks a PNG file chunk by chunk up to its end chunk, and keeps the signature, the critical chunks and the
// transparency, each as it came with its CRC.
WalkedPicture walkPng(const QByteArray& bytes);

// A PNG's pixel data bounded by what its rows take. A decoder inflates the pixel data to the end of its
// stream, however far past the last row it goes: a gigabyte of zeros in a megabyte of file, for one pixel.
struct PngRows {
    enum class Header {
        read,
        // No header a decoder reads: it refuses the file.
        unreadable,
        // More pixels than allowed: nothing is inflated.
        tooManyPixels,
    };
    Header header = Header::unreadable;
    // The file handed to the decoder.
    QByteArray kept;
    // What was inflated to find the end of the rows: at most a byte past it.
    qint64 inflated = 0;
    // The pixel data went on past the last row, and `kept` holds the rows alone, compressed anew.
    bool cut = false;

    // Reads the header of `png`, a file as walkPng keeps it, and inflates its pixel data up to the end of
    // its rows.
    static PngRows of(const QByteArray& png, qint64 maximumPixels);
};

} // namespace quorvel
