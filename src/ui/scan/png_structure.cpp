#include "ui/scan/png_structure.h"

#include <QByteArrayView>
#include <QtEndian>
#include <QtGlobal>

namespace quorvel {

namespace {

const QByteArray kSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
// A chunk's length, type and CRC around its data.
constexpr qsizetype kChunkFrame = 12;
constexpr quint32 kLongestChunk = 0x7FFFFFFF;

// An ancillary chunk (a lower-case first letter) may be skipped by any decoder; of them, only the
// transparency changes what is drawn. Every other chunk goes to the decoder, which refuses a critical one it
// does not know as it did before.
bool isLeftOut(QByteArrayView type) {
    return type.front() >= 'a' && type.front() <= 'z' && type != "tRNS";
}

} // namespace

WalkedPicture walkPng(const QByteArray& bytes) {
    WalkedPicture walked;
    if (!bytes.startsWith(kSignature)) {
        return walked;
    }
    // Each chunk is stepped over by its length: no data is read, no CRC computed, whatever it holds.
    PartsLeftOut leftOut(bytes);
    qsizetype at = kSignature.size();
    while (at + kChunkFrame <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > kLongestChunk || qsizetype(length) > bytes.size() - at - kChunkFrame) {
            break;
        }
        const QByteArrayView type(bytes.constData() + at + 4, 4);
        const qsizetype end = at + kChunkFrame + qsizetype(length);
        if (isLeftOut(type)) {
            leftOut.leaveOut(at, end);
        }
        at = end;
        if (type == "IEND") {
            walked.whole = true;
            break;
        }
    }
    walked.kept = leftOut.keptUpTo(at);
    walked.droppedParts = leftOut.count();
    return walked;
}

} // namespace quorvel
