#pragma once

#include "ui/scan/picture_parts.h"

#include <QByteArray>

namespace quorvel {

// Walks a PNG file chunk by chunk up to its end chunk, and keeps the signature, the critical chunks and the
// transparency, each as it came with its CRC.
WalkedPicture walkPng(const QByteArray& bytes);

} // namespace quorvel
