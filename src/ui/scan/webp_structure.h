#pragma once

#include "ui/scan/picture_parts.h"

#include <QByteArray>

namespace quorvel {

// Walks a WebP file chunk by chunk up to the end its header gives, and keeps every chunk but the colour
// profile and the metadata (EXIF, XMP), with the header's size and the extended header's flags telling what
// is left.
WalkedPicture walkWebp(const QByteArray& bytes);

} // namespace quorvel
