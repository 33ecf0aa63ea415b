#include "tests/support/flat_jpeg.h"

#include <algorithm>
#include <vector>

namespace quorvel::test {

namespace {

// Coded data of a scan, bit by bit: a 0 escapes every 0xFF byte, and the last byte is filled with ones.
class EntropyBits {
public:
    void put(unsigned value, int count) {
        for (int bit = count - 1; bit >= 0; --bit) {
            _byte = (_byte << 1) | ((value >> bit) & 1);
            if (++_filled == 8) {
                flush();
            }
        }
    }
    QByteArray finish() {
        while (_filled != 0) {
            put(1, 1);
        }
        return _bytes;
    }

private:
    void flush() {
        _bytes.append(char(_byte));
        if (_byte == 0xFF) {
            _bytes.append('\0');
        }
        _byte = 0;
        _filled = 0;
    }

    QByteArray _bytes;
    unsigned _byte = 0;
    int _filled = 0;
};

QByteArray segment(unsigned char marker, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    QByteArray bytes;
    bytes.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
    return bytes + body;
}

QByteArray twoBytes(int value) {
    QByteArray bytes;
    return bytes.append(char(value >> 8)).append(char(value & 0xFF));
}

int blocksOver(int samples) {
    return (samples + 7) / 8;
}

} // namespace

QByteArray flatJpeg(const FlatJpegShape& shape) {
    const int firstSampling = shape.subsampled ? 2 : 1;
    const int width = shape.size.width();
    const int height = shape.size.height();
    // Blocks of each component alone (its AC scans) and in the scans of all (in units of the largest
    // sampling).
    const int unitsAcross = blocksOver((width + firstSampling - 1) / firstSampling);
    const int unitsDown = blocksOver((height + firstSampling - 1) / firstSampling);
    const int blocksPerUnit = firstSampling * firstSampling + shape.components - 1;
    std::vector<int> ownBlocks{blocksOver(width) * blocksOver(height)};
    for (int c = 1; c < shape.components; ++c) {
        ownBlocks.push_back(unitsAcross * unitsDown);
    }

    QByteArray bytes("\xFF\xD8", 2);
    if (shape.components == 4) {
        // Adobe's marker, transform 0: the components are C, M, Y and K as they are.
        bytes += segment(0xEE, QByteArray("Adobe\0\x64\0\0\0\0\0", 12));
    }
    bytes += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame = QByteArray(1, '\x08') + twoBytes(height) + twoBytes(width);
    frame.append(char(shape.components));
    for (int c = 0; c < shape.components; ++c) {
        const int sampling = c == 0 ? firstSampling : 1;
        frame.append(char(c + 1)).append(char(sampling << 4 | sampling)).append('\0');
    }
    bytes += segment(shape.progressive ? 0xC2 : 0xC0, frame);
    // DC: the one code "0", a difference of 0. AC: the 4-bit codes r = 0..14, the symbols r << 4: in a
    // scan of all coefficients r = 0 ends a block; in a progressive scan, a run of 2^r blocks and more.
    bytes += segment(0xC4, QByteArray("\x00\x01", 2) + QByteArray(15, '\0') + QByteArray(1, '\0'));
    QByteArray ac = QByteArray("\x10\0\0\0\x0F", 5) + QByteArray(12, '\0');
    for (int r = 0; r < 15; ++r) {
        ac.append(char(r << 4));
    }
    bytes += segment(0xC4, ac);

    auto scan = [&bytes](const std::vector<int>& components, int first, int last, const QByteArray& data) {
        QByteArray header(1, char(components.size()));
        for (int component : components) {
            header.append(char(component)).append('\0');
        }
        header.append(char(first)).append(char(last)).append('\0');
        bytes += segment(0xDA, header) + data;
    };
    std::vector<int> all;
    for (int c = 1; c <= shape.components; ++c) {
        all.push_back(c);
    }
    const int interleavedBlocks =
        shape.components == 1 ? ownBlocks[0] : unitsAcross * unitsDown * blocksPerUnit;
    if (!shape.progressive) {
        EntropyBits bits;
        for (int block = 0; block < interleavedBlocks; ++block) {
            bits.put(0, 1 + 4); // a DC difference of 0, the block's end
        }
        scan(all, 0, 63, bits.finish());
    } else {
        EntropyBits dc;
        for (int block = 0; block < interleavedBlocks; ++block) {
            dc.put(0, 1);
        }
        scan(all, 0, 0, dc.finish());
        for (int c = 0; c < shape.components; ++c) {
            EntropyBits runs;
            for (int left = ownBlocks[c]; left > 0;) {
                const int run = std::min(left, 32767);
                int r = 0;
                while ((2 << r) <= run) {
                    ++r;
                }
                runs.put(r, 4);
                runs.put(run - (1 << r), r);
                left -= run;
            }
            const QByteArray data = runs.finish();
            for (int repeat = 0; repeat < (c == 0 ? shape.acScansOfTheFirst : 1); ++repeat) {
                scan({c + 1}, 1, 63, data);
            }
        }
    }
    bytes.append("\xFF\xD9", 2);
    return bytes;
}

QByteArray withFrameAndScansBehindFillBytes(QByteArray jpeg, int* hidden) {
    int count = 0;
    for (const char code : {'\xC0', '\xC2', '\xDA'}) {
        const QByteArray marker = QByteArray(1, '\xFF') + code;
        for (qsizetype at = jpeg.indexOf(marker); at >= 0; at = jpeg.indexOf(marker, at + 6)) {
            jpeg.insert(at + 1, QByteArrayLiteral("\xFF\xE1\x00\x02"));
            ++count;
        }
    }
    if (hidden != nullptr) {
        *hidden = count;
    }
    return jpeg;
}

} // namespace quorvel::test
