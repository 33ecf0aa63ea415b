#pragma once

#include <QString>

namespace quorvel {

// Which password an access lock asks for.
enum class PasswordLevel { classic, advanced };

// "PasswordLevel.classic", "PasswordLevel.advanced".
inline QString passwordLevelName(PasswordLevel level) {
    return level == PasswordLevel::classic ? QStringLiteral("PasswordLevel.classic")
                                           : QStringLiteral("PasswordLevel.advanced");
}

} // namespace quorvel
