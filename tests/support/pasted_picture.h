#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvel::test {

// A picture's data in base64, as an HTML editor pastes it into a data: address: the same for every run, and
// neither compressed nor broken into words.
inline QString pastedPictureData(int base64Characters) {
    QByteArray bytes(base64Characters / 4 * 3, Qt::Uninitialized);
    std::uint32_t seed = 12345;
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace quorvel::test
