#pragma once

#include <QString>

namespace quorvel {

// The side on which TextWithBorder puts its bar.
enum class BorderSide { left, right, top, bottom };

// "BorderSide." followed by the value's name.
inline QString toString(BorderSide side) {
    switch (side) {
    case BorderSide::left:
        return QStringLiteral("BorderSide.left");
    case BorderSide::right:
        return QStringLiteral("BorderSide.right");
    case BorderSide::top:
        return QStringLiteral("BorderSide.top");
    case BorderSide::bottom:
        return QStringLiteral("BorderSide.bottom");
    }
    return {};
}

} // namespace quorvel
