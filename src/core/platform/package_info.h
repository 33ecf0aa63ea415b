#pragma once

#include <string>

namespace quorvel {

// The program's version and build number, as the program states them: its application version
// "version+build" (such as "2.8.1+20801").
struct PackageInfo {
    std::string version;
    std::string buildNumber;

    // From the application object's version text; an empty build number when it has no "+".
    static PackageInfo fromApplication();
    static PackageInfo parse(const std::string& versionText);
};

} // namespace quorvel
