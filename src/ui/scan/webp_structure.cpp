#include "ui/scan/webp_structure.h"

#include <QByteArrayView>
#include <QtEndian>
#include <QtGlobal>

#include <utility>

namespace quorvel {

namespace {

// "RIFF", the size of what follows, "WEBP".
constexpr qsizetype kHeader = 12;
// A chunk's type and size before its data, which is padded to an even length.
constexpr qsizetype kChunkHead = 8;
// The extended header's flags of the chunks left out: colour profile, EXIF and XMP.
constexpr uchar kLeftOutFlags = 0x20 | 0x08 | 0x04;

bool isLeftOut(QByteArrayView type) {
    return type == "ICCP" || type == "EXIF" || type == "XMP ";
}

} // namespace

WalkedPicture walkWebp(const QByteArray& bytes) {
    WalkedPicture walked;
    if (bytes.size() < kHeader || !bytes.startsWith("RIFF") || QByteArrayView(bytes).sliced(8, 4) != "WEBP") {
        return walked;
    }
    const qint64 declaredEnd = 8 + qint64(qFromLittleEndian<quint32>(bytes.constData() + 4));
    if (declaredEnd > bytes.size()) {
        return walked;
    }
    const qsizetype end = qsizetype(declaredEnd);
    PartsLeftOut leftOut(bytes);
    qsizetype at = kHeader;
    while (at + kChunkHead <= end) {
        const QByteArrayView type(bytes.constData() + at, 4);
        const qint64 length = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qint64 next = at + kChunkHead + length + (length & 1);
        if (next > end) {
            break;
        }
        if (isLeftOut(type)) {
            leftOut.leaveOut(at, qsizetype(next));
        }
        at = qsizetype(next);
    }
    walked.whole = at == end;
    walked.droppedParts = leftOut.count();
    QByteArray kept = leftOut.keptUpTo(at);
    if (walked.droppedParts > 0) {
        qToLittleEndian<quint32>(quint32(kept.size() - 8), kept.data() + 4);
        if (kept.size() > kHeader + kChunkHead && QByteArrayView(kept).sliced(kHeader, 4) == "VP8X") {
            kept[kHeader + kChunkHead] = char(uchar(kept[kHeader + kChunkHead]) & ~kLeftOutFlags);
        }
    }
    walked.kept = std::move(kept);
    return walked;
}

} // namespace quorvel
