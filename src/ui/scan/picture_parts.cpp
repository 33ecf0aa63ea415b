/*
 * Joins the stretches between omitted ranges, which must come in ascending order without overlap.
 */
#include "ui/scan/picture_parts.h"

namespace quorvel {

void PartsLeftOut::leaveOut(qsizetype from, qsizetype to) {
    // Leaving out 10 to 14, then 20 to 25, appends bytes 0–9, then 14–19.
    _kept.append(_bytes.constData() + _copiedUpTo, from - _copiedUpTo);
    _copiedUpTo = to;
    ++_count;
}

QByteArray PartsLeftOut::keptUpTo(qsizetype end) {
    if (_count == 0) {
        return _bytes;
    }
    _kept.append(_bytes.constData() + _copiedUpTo, end - _copiedUpTo);
    _copiedUpTo = end;
    return _kept;
}

} // namespace quorvel
