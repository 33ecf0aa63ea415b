#pragma once

#include <QString>

#include <string>
#include <vector>

namespace quorvel {

// What the program runs: the application library in the data folder beside the program, its entry point and
// the arguments handed to it. Built once at start and copied into the main window.
struct EngineProject {
    static constexpr const char* dataFolderName = "data";
    static constexpr const char* appLibraryName = "app.so";

    // The folder of the application's shipped files (deployment configuration, environment file).
    QString assetFolder;
    QString appLibrary;
    // Empty: the library's default entry point.
    std::string entryPoint;
    std::vector<std::string> entryArguments;

    // The project of `dataFolder`; a relative folder is taken from the program's folder, never from the
    // working directory, so the program starts wherever it is started from.
    static EngineProject forDataFolder(const QString& dataFolder, std::vector<std::string> arguments);
};

} // namespace quorvel
