/*
 * Splits the application's version text at the first "+" into version and build number.
 */
#include "core/platform/package_info.h"

#include <QCoreApplication>

namespace quorvel {

PackageInfo PackageInfo::fromApplication() {
    return parse(QCoreApplication::applicationVersion().toStdString());
}

PackageInfo PackageInfo::parse(const std::string& versionText) {
    const auto plus = versionText.find('+');
    if (plus == std::string::npos)
        return {versionText, ""};
    // A further "+" stays in the build number: "1.0+2+3" gives "1.0" and "2+3".
    return {versionText.substr(0, plus), versionText.substr(plus + 1)};
}

} // namespace quorvel
