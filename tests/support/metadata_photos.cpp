#include "tests/support/metadata_photos.h"

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QIODevice>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <utility>

namespace quorvel::test {

namespace {

std::uint32_t crc32Of(const QByteArray& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ std::uint8_t(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray bigEndian32(std::uint32_t value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(std::uint32_t value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian16(std::uint16_t value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A zlib stream, as PNG holds it: qCompress's without the length it puts first.
QByteArray zlibStream(const QByteArray& bytes) {
    return qCompress(bytes, 9).mid(4);
}

// Just under what libpng keeps of one chunk (8,000,000 bytes), so that every copy of it is kept.
constexpr qsizetype kInflatedText = 7'900'000;
constexpr int kCompressedTextChunks = 19;
// JPEG segments as long as they come, as many as the loader's bound leaves room for.
constexpr qsizetype kSegmentBody = 65'000;
constexpr int kSegments = 120;
// A GIF's extension blocks and a BMP's profile, as long as the loader's bound leaves room for.
constexpr qsizetype kRawMetadata = 7'900'000;

// A valid colour profile (Display P3) padded with zeros to `size` bytes: the decoder reads all of it.
QByteArray paddedProfile(qsizetype size) {
    QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    profile.append(QByteArray(size - profile.size(), '\0'));
    qToBigEndian(std::uint32_t(size), profile.data());
    return profile;
}

// The signature and the header chunk.
constexpr qsizetype kPngHeaders = 8 + 12 + 13;

// The filter byte and the pixel's red, green and blue.
const QByteArray kRedRow = QByteArrayLiteral("\x00\xff\x00\x00");

// A PNG of one RGB pixel whose pixel data is `stream`.
QByteArray onePixelPngOf(const QByteArray& stream, const QByteArray& beforePixels = {},
                         const QByteArray& afterPixels = {}) {
    QByteArray header(13, '\0');
    header[3] = 1; // width
    header[7] = 1; // height
    header[8] = 8; // bits a sample
    header[9] = 2; // RGB
    return QByteArrayLiteral("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) + beforePixels +
           pngChunk("IDAT", stream) + afterPixels + pngChunk("IEND", {});
}

QByteArray onePixelPng(const QByteArray& beforePixels, const QByteArray& afterPixels = {},
                       const QByteArray& pixelData = kRedRow) {
    return onePixelPngOf(zlibStream(pixelData), beforePixels, afterPixels);
}

// One transparent pixel of a palette of one red entry.
QByteArray transparentPng(const QByteArray& beforePixels) {
    QByteArray header(13, '\0');
    header[3] = 1;
    header[7] = 1;
    header[8] = 8;
    header[9] = 3; // palette
    return QByteArrayLiteral("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) +
           pngChunk("PLTE", QByteArrayLiteral("\xff\x00\x00")) + beforePixels +
           pngChunk("tRNS", QByteArray(1, '\0')) + pngChunk("IDAT", zlibStream(QByteArray(2, '\0'))) +
           pngChunk("IEND", {});
}

QByteArray repeated(const QByteArray& piece, int times) {
    QByteArray all;
    all.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i) {
        all += piece;
    }
    return all;
}

// `bytes` deflated on their own, up to a byte boundary, as blocks that may follow any others of a stream.
QByteArray deflatedBlocks(const QByteArray& bytes, int flush) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray blocks(int(deflateBound(&stream, uLong(bytes.size()))) + 16, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(blocks.data());
    stream.avail_out = uInt(blocks.size());
    deflate(&stream, flush);
    blocks.truncate(blocks.size() - stream.avail_out);
    deflateEnd(&stream);
    return blocks;
}

QByteArray compressedTextChunks(const char* type, const QByteArray& head) {
    return repeated(pngChunk(type, head + zlibStream(QByteArray(kInflatedText, 'a'))), kCompressedTextChunks);
}

QByteArray jpegSegment(uchar code, const QByteArray& body) {
    QByteArray segment(4, '\0');
    segment[0] = char(0xFF);
    segment[1] = char(code);
    qToBigEndian(std::uint16_t(body.size() + 2), segment.data() + 2);
    return segment + body;
}

QByteArray onePixelJpegWith(const QByteArray& segments) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "JPEG", 100);
    // Right after the start of the image.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

QByteArray iccSegments() {
    const qsizetype piece = kSegmentBody - 14;
    const QByteArray profile = paddedProfile(piece * kSegments);
    QByteArray segments;
    for (int i = 0; i < kSegments; ++i) {
        QByteArray body("ICC_PROFILE\0", 12);
        body.append(char(i + 1));
        body.append(char(kSegments));
        segments += jpegSegment(0xE2, body + profile.mid(i * piece, piece));
    }
    return segments;
}

// A GIF of one red pixel with `extensions` before it.
QByteArray onePixelGif(const QByteArray& extensions) {
    const QByteArray screen = QByteArrayLiteral("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff");
    const QByteArray picture =
        QByteArrayLiteral("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b");
    return screen + extensions + picture;
}

// An extension of `label` whose data (after `head`) fills `size` bytes in blocks of 255.
QByteArray gifExtension(char label, const QByteArray& head, qsizetype size) {
    QByteArray extension("\x21", 1);
    extension.append(label);
    extension += head;
    extension += repeated(QByteArray(1, char(255)) + QByteArray(255, 'g'), int(size / 256));
    extension.append('\0');
    return extension;
}

// A BMP of one red pixel under a version 5 header whose colour profile is embedded after the pixels.
QByteArray onePixelBmpWithProfile(qsizetype profileSize) {
    constexpr std::uint32_t fileHeader = 14;
    constexpr std::uint32_t infoHeader = 124;
    constexpr std::uint32_t pixels = 4;
    QByteArray info = littleEndian32(infoHeader) + littleEndian32(1) + littleEndian32(1) + littleEndian16(1) +
                      littleEndian16(24) + littleEndian32(0) + littleEndian32(pixels) + littleEndian32(2835) +
                      littleEndian32(2835) + littleEndian32(0) + littleEndian32(0);
    info += QByteArray(16, '\0');                // the masks, unused without bit fields
    info += littleEndian32(0x4D424544);          // "MBED": the profile is embedded
    info += QByteArray(36 + 12, '\0');           // end points and gammas
    info += littleEndian32(4);                   // the intent for pictures
    info += littleEndian32(infoHeader + pixels); // the profile, from the start of this header
    info += littleEndian32(std::uint32_t(profileSize));
    info += littleEndian32(0);
    const std::uint32_t size = fileHeader + infoHeader + pixels + std::uint32_t(profileSize);
    return QByteArray("BM") + littleEndian32(size) + littleEndian32(0) +
           littleEndian32(fileHeader + infoHeader) + info + QByteArrayLiteral("\x00\x00\xff\x00") +
           paddedProfile(profileSize);
}

} // namespace

QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian32(std::uint32_t(data.size())) + typed + bigEndian32(crc32Of(typed));
}

QByteArray webpFile(const std::vector<std::pair<QByteArray, QByteArray>>& chunks) {
    QByteArray body("WEBP");
    for (const auto& [type, data] : chunks) {
        body += type + littleEndian32(std::uint32_t(data.size())) + data;
        if (data.size() % 2 == 1) {
            body.append('\0');
        }
    }
    return "RIFF" + littleEndian32(std::uint32_t(body.size())) + body;
}

QByteArray onePixelPngWithZerosPastItsRow(int mebibytes) {
    constexpr qsizetype kMebibyte = 1024 * 1024;
    const QByteArray zeros(kMebibyte, '\0');
    // Each mebibyte compressed alone is the same few blocks: the stream repeats them, in about a kB each.
    const QByteArray zeroBlocks = deflatedBlocks(zeros, Z_SYNC_FLUSH);
    QByteArray stream = QByteArrayLiteral("\x78\xda") + deflatedBlocks(kRedRow, Z_SYNC_FLUSH) +
                        repeated(zeroBlocks, mebibytes) + deflatedBlocks({}, Z_FINISH);
    const auto* row = reinterpret_cast<const Bytef*>(kRedRow.constData());
    uLong checksum = adler32(adler32(0, nullptr, 0), row, uInt(kRedRow.size()));
    const uLong zerosChecksum =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()), uInt(kMebibyte));
    for (int i = 0; i < mebibytes; ++i) {
        checksum = adler32_combine(checksum, zerosChecksum, kMebibyte);
    }
    return onePixelPngOf(stream + bigEndian32(std::uint32_t(checksum)));
}

std::vector<MetadataPhoto> metadataPhotos() {
    const QByteArray exif = QByteArrayLiteral("MM\x00\x2a\x00\x00\x00\x08") + QByteArray(kRawMetadata, '\0');
    std::vector<MetadataPhoto> photos{
        {"PNG, compressed text", onePixelPng(compressedTextChunks("zTXt", QByteArray("Comment\0\0", 9)))},
        {"PNG, compressed international text",
         onePixelPng(compressedTextChunks("iTXt", QByteArray("Comment\0\1\0\0\0", 12)))},
        {"PNG, compressed text after the pixels",
         onePixelPng({}, compressedTextChunks("zTXt", QByteArray("Comment\0\0", 9)))},
        {"PNG, plain text",
         onePixelPng(repeated(pngChunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(1'000'000, 't')), 7))},
        {"PNG, colour profile",
         onePixelPng(pngChunk("iCCP", QByteArray("P3\0\0", 4) + zlibStream(paddedProfile(kInflatedText))))},
        {"PNG, EXIF", onePixelPng(pngChunk("eXIf", exif))},
        {"PNG, transparent, compressed text",
         transparentPng(compressedTextChunks("zTXt", QByteArray("Comment\0\0", 9)))},
        {"PNG, pixel data far beyond one pixel",
         onePixelPng({}, {}, kRedRow + QByteArray(kInflatedText, '\0'))},
        {"PNG, a gigabyte of pixel data past its one row", onePixelPngWithZerosPastItsRow(1024)},
        // Cut inside its first text chunk, which claims more than is left.
        {"PNG, cut short in its text",
         onePixelPng(compressedTextChunks("zTXt", QByteArray("Comment\0\0", 9))).left(kPngHeaders + 100)},
        {"JPEG, comments",
         onePixelJpegWith(repeated(jpegSegment(0xFE, QByteArray(kSegmentBody, 'c')), kSegments))},
        {"JPEG, EXIF",
         onePixelJpegWith(repeated(jpegSegment(0xE1, QByteArray("Exif\0\0", 6) + exif.left(kSegmentBody - 6)),
                                   kSegments))},
        {"JPEG, colour profile", onePixelJpegWith(iccSegments())},
        {"GIF, comment", onePixelGif(gifExtension('\xfe', {}, kRawMetadata))},
        {"GIF, colour profile",
         onePixelGif(gifExtension('\xff', QByteArray("\x0bICCRGBG1012", 12), kRawMetadata))},
        {"BMP, colour profile", onePixelBmpWithProfile(kRawMetadata)},
    };
    return photos;
}

} // namespace quorvel::test
