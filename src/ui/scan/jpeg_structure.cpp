#include "ui/scan/jpeg_structure.h"

#include "ui/scan/picture_parts.h"

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

constexpr uchar kMarkerStart = 0xFF;
constexpr uchar kEndOfImage = 0xD9;
constexpr uchar kStartOfScan = 0xDA;
constexpr qint64 kBytesPerBlock = 64 * 2; // 8 x 8 coefficients of 16 bits

// Markers without a length: restarts, the start of the image, TEM, and the 0 that escapes 0xFF in a scan.
bool standsAlone(uchar code) {
    return code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD8);
}

// The starts of a frame: C0 to CF but for the Huffman (C4) and arithmetic (CC) tables and C8 (reserved).
bool startsFrame(uchar code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Comments and application segments, but for the two the decoder reads for how the pixels are coded: APP0
// (JFIF) and Adobe's APP14 (the colour transform).
bool isLeftOut(uchar code) {
    return code == 0xFE || (code >= 0xE1 && code <= 0xEF && code != 0xEE);
}

bool isProgressive(uchar code) {
    return code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
}

qint64 roundedUp(qint64 value, qint64 step) {
    return (value + step - 1) / step * step;
}

// The coefficients a decoder holds for the whole frame: for each component, its blocks of 8 x 8 samples,
// padded to whole units of its sampling, as libjpeg lays them out.
qint64 coefficientBytesOf(const uchar* frame, qsizetype length) {
    if (length < 6) {
        return 0;
    }
    const qint64 height = (frame[1] << 8) | frame[2];
    const qint64 width = (frame[3] << 8) | frame[4];
    const int components = frame[5];
    if (length < 6 + 3 * qsizetype(components)) {
        return 0;
    }
    struct Sampling {
        int across;
        int down;
    };
    std::vector<Sampling> samplings;
    int mostAcross = 1;
    int mostDown = 1;
    for (int c = 0; c < components; ++c) {
        const uchar factors = frame[6 + 3 * c + 1];
        const Sampling sampling{std::max(1, factors >> 4), std::max(1, factors & 0x0F)};
        mostAcross = std::max(mostAcross, sampling.across);
        mostDown = std::max(mostDown, sampling.down);
        samplings.push_back(sampling);
    }
    qint64 bytes = 0;
    for (const Sampling& sampling : samplings) {
        const qint64 blocksAcross = (width * sampling.across + 8 * mostAcross - 1) / (8 * mostAcross);
        const qint64 blocksDown = (height * sampling.down + 8 * mostDown - 1) / (8 * mostDown);
        bytes +=
            roundedUp(blocksAcross, sampling.across) * roundedUp(blocksDown, sampling.down) * kBytesPerBlock;
    }
    return bytes;
}

// A marker with a length, and the segment it starts.
struct Segment {
    uchar code;
    // The first of the fill bytes right before the marker, or the marker itself.
    qsizetype from;
    // Its length, as the segment gives it (the length's own two bytes included).
    qsizetype length;
    // Past the segment, or the end of the file.
    qsizetype end;
    // Its body, after the length, cut to the end of the file.
    const uchar* body;
    qsizetype bodyLength;
};

// Hands each segment of `bytes` to `visit`, up to the end of the picture; true when the end was met. A
// decoder looks for the next 0xFF that starts a marker and skips whatever comes before it: the coded data
// of a scan, with its escaped 0xFF and its restarts, as much as stray bytes. Any 0xFF more before a marker
// is a fill byte.
template <typename Visit> bool forEachSegment(const QByteArray& bytes, Visit visit) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype fillFrom = -1;
    for (qsizetype at = 0; at + 1 < size;) {
        const uchar code = data[at + 1];
        if (data[at] != kMarkerStart) {
            fillFrom = -1;
            ++at;
            continue;
        }
        if (code == kMarkerStart) {
            fillFrom = fillFrom < 0 ? at : fillFrom;
            ++at;
            continue;
        }
        const qsizetype from = fillFrom < 0 ? at : fillFrom;
        fillFrom = -1;
        at += 2;
        if (code == kEndOfImage) {
            return true;
        }
        if (standsAlone(code)) {
            continue;
        }
        if (at + 2 > size) {
            break;
        }
        const qsizetype length = (data[at] << 8) | data[at + 1];
        visit(Segment{code, from, length, std::min(at + length, size), data + at + 2,
                      std::min(length - 2, size - at - 2)});
        at += std::max<qsizetype>(length, 2);
    }
    return false;
}

} // namespace

JpegStructure JpegStructure::of(const QByteArray& bytes) {
    JpegStructure structure;
    bool framed = false;
    forEachSegment(bytes, [&](const Segment& segment) {
        if (segment.code == kStartOfScan) {
            ++structure.scans;
        } else if (startsFrame(segment.code) && !framed) {
            framed = true;
            structure.progressive = isProgressive(segment.code);
            structure.coefficientBytes = coefficientBytesOf(segment.body, segment.bodyLength);
        }
    });
    return structure;
}

WalkedPicture walkJpeg(const QByteArray& bytes) {
    WalkedPicture walked;
    PartsLeftOut leftOut(bytes);
    walked.whole = forEachSegment(bytes, [&](const Segment& segment) {
        if (isLeftOut(segment.code) && segment.length >= 2) {
            leftOut.leaveOut(segment.from, segment.end);
        }
    });
    walked.kept = leftOut.keptUpTo(bytes.size());
    walked.droppedParts = leftOut.count();
    return walked;
}

} // namespace quorvel
