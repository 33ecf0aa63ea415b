#include "ui/scan/png_structure.h"

#include <QByteArrayView>
#include <QtEndian>
#include <QtGlobal>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace quorvel {

namespace {

const QByteArray kSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
// A chunk's length, type and CRC around its data.
constexpr qsizetype kChunkFrame = 12;
constexpr quint32 kLongestChunk = 0x7FFFFFFF;
constexpr qint64 kLongestSide = 0x7FFFFFFF;
// What is inflated or compressed at a time.
constexpr qsizetype kWindow = 64 * 1024;

// An ancillary chunk (a lower-case first letter) may be skipped by any decoder; of them, only the
// transparency changes what is drawn. Every other chunk goes to the decoder, which refuses a critical one it
// does not know as it did before.
bool isLeftOut(QByteArrayView type) {
    return type.front() >= 'a' && type.front() <= 'z' && type != "tRNS";
}

struct Chunk {
    QByteArrayView type;
    QByteArrayView data;
    qsizetype from;
    qsizetype end;
};

// Hands each chunk of `bytes` to `visit`, up to the end chunk, and gives where the walk stopped; `whole`
// tells whether it met the end chunk. Each chunk is stepped over by its length: no data is read, no CRC
// computed, whatever it holds.
template <typename Visit> qsizetype forEachChunk(const QByteArray& bytes, bool& whole, Visit visit) {
    whole = false;
    qsizetype at = kSignature.size();
    while (at + kChunkFrame <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > kLongestChunk || qsizetype(length) > bytes.size() - at - kChunkFrame) {
            break;
        }
        const Chunk chunk{QByteArrayView(bytes.constData() + at + 4, 4),
                          QByteArrayView(bytes.constData() + at + 8, qsizetype(length)), at,
                          at + kChunkFrame + qsizetype(length)};
        visit(chunk);
        at = chunk.end;
        if (chunk.type == "IEND") {
            whole = true;
            break;
        }
    }
    return at;
}

struct HeaderFields {
    qint64 width;
    qint64 height;
    int bitsPerPixel;
    bool interlaced;
};

// The header's fields, or none when a decoder refuses them; what it refuses in their combinations, it
// refuses before it inflates anything.
std::optional<HeaderFields> headerOf(const Chunk& chunk) {
    if (chunk.type != "IHDR" || chunk.data.size() != 13) {
        return std::nullopt;
    }
    const char* data = chunk.data.data();
    const qint64 width = qFromBigEndian<quint32>(data);
    const qint64 height = qFromBigEndian<quint32>(data + 4);
    const int depth = uchar(data[8]);
    const int interlace = uchar(data[12]);
    // The samples of a pixel by colour type: grey, none, RGB, palette, grey and alpha, none, RGB and alpha.
    static constexpr std::array<int, 7> samplesOf{1, 0, 3, 1, 2, 0, 4};
    const int colour = uchar(data[9]);
    const int samples = colour < int(samplesOf.size()) ? samplesOf[colour] : 0;
    const bool knownDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    if (samples == 0 || !knownDepth || interlace > 1 || width == 0 || height == 0 || width > kLongestSide ||
        height > kLongestSide) {
        return std::nullopt;
    }
    return HeaderFields{width, height, samples * depth, interlace == 1};
}

// Rows of `width` pixels, each after its filter byte.
qint64 bytesOfRows(qint64 width, qint64 height, int bitsPerPixel) {
    return width == 0 || height == 0 ? 0 : height * (1 + (width * bitsPerPixel + 7) / 8);
}

// The pixels of a pass that starts at `start` and takes one in `step`.
qint64 inPass(qint64 size, int start, int step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

// What the rows take once inflated; an interlaced picture is seven smaller pictures, one after the other.
qint64 bytesOfRows(const HeaderFields& header) {
    if (!header.interlaced) {
        return bytesOfRows(header.width, header.height, header.bitsPerPixel);
    }
    struct Pass {
        int across;
        int down;
        int stepAcross;
        int stepDown;
    };
    static constexpr std::array<Pass, 7> passes{
        {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    qint64 bytes = 0;
    for (const Pass& pass : passes) {
        bytes += bytesOfRows(inPass(header.width, pass.across, pass.stepAcross),
                             inPass(header.height, pass.down, pass.stepDown), header.bitsPerPixel);
    }
    return bytes;
}

// Inflates the stream the pieces hold up to `most` bytes, handing on each window as it comes, and gives how
// much it inflated. It stops where a decoder stops too: at the stream's end or at data it cannot inflate.
template <typename Take>
qint64 inflateUpTo(const std::vector<QByteArrayView>& pieces, qint64 most, Take take) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return 0;
    }
    QByteArray window(kWindow, Qt::Uninitialized);
    auto* out = reinterpret_cast<Bytef*>(window.data());
    qint64 inflated = 0;
    bool ended = false;
    for (const QByteArrayView& piece : pieces) {
        stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(piece.data()));
        stream.avail_in = uInt(piece.size());
        while (!ended && stream.avail_in > 0 && inflated < most) {
            stream.next_out = out;
            stream.avail_out = uInt(std::min(kWindow, most - inflated));
            const uInt room = stream.avail_out;
            ended = inflate(&stream, Z_NO_FLUSH) != Z_OK;
            take(out, room - stream.avail_out);
            inflated += room - stream.avail_out;
        }
        if (ended || inflated >= most) {
            break;
        }
    }
    inflateEnd(&stream);
    return inflated;
}

// The first `rows` bytes the pieces inflate to, in a stream of their own (none without the memory for it: the
// decoder then finds no rows). Compressed as fast as it goes: it lives only until it is decoded.
QByteArray compressedRows(const std::vector<QByteArrayView>& pieces, qint64 rows) {
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    QByteArray compressed;
    QByteArray window(kWindow, Qt::Uninitialized);
    auto compress = [&](const Bytef* data, uInt size, int flush) {
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = size;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(window.data());
            stream.avail_out = uInt(kWindow);
            deflate(&stream, flush);
            compressed.append(window.constData(), kWindow - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    inflateUpTo(pieces, rows, [&](const Bytef* data, uInt size) { compress(data, size, Z_NO_FLUSH); });
    compress(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    return compressed;
}

QByteArray chunkOf(const char* type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk.append(type, 4).append(data);
    const auto* typed = reinterpret_cast<const Bytef*>(chunk.constData() + 4);
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, typed, uInt(chunk.size() - 4))), crc.data());
    return chunk + crc;
}

} // namespace

WalkedPicture walkPng(const QByteArray& bytes) {
    WalkedPicture walked;
    if (!bytes.startsWith(kSignature)) {
        return walked;
    }
    PartsLeftOut leftOut(bytes);
    const qsizetype end = forEachChunk(bytes, walked.whole, [&](const Chunk& chunk) {
        if (isLeftOut(chunk.type)) {
            leftOut.leaveOut(chunk.from, chunk.end);
        }
    });
    walked.kept = leftOut.keptUpTo(end);
    walked.droppedParts = leftOut.count();
    return walked;
}

PngRows PngRows::of(const QByteArray& png, qint64 maximumPixels) {
    PngRows rows;
    std::optional<HeaderFields> fields;
    bool first = true;
    // A decoder reads the pixel data from the first run of chunks that hold it, and steps over any later.
    std::vector<QByteArrayView> pixelData;
    qsizetype runFrom = -1;
    qsizetype runEnd = -1;
    bool whole = false;
    forEachChunk(png, whole, [&](const Chunk& chunk) {
        if (first) {
            fields = headerOf(chunk);
            first = false;
        }
        if (chunk.type == "IDAT" && (runFrom < 0 || runEnd == chunk.from)) {
            runFrom = runFrom < 0 ? chunk.from : runFrom;
            runEnd = chunk.end;
            pixelData.push_back(chunk.data);
        }
    });
    if (!fields) {
        return rows;
    }
    if (fields->width * fields->height > maximumPixels) {
        rows.header = Header::tooManyPixels;
        return rows;
    }
    rows.header = Header::read;
    const qint64 rowBytes = bytesOfRows(*fields);
    rows.inflated = inflateUpTo(pixelData, rowBytes + 1, [](const Bytef*, uInt) {});
    if (rows.inflated <= rowBytes) {
        rows.kept = png;
        return rows;
    }
    rows.cut = true;
    rows.kept = png.left(runFrom) + chunkOf("IDAT", compressedRows(pixelData, rowBytes)) + png.mid(runEnd);
    return rows;
}

} // namespace quorvel
