/*
 * Resolves the data folder against the executable's folder and fills a project with the paths
 * derived from it.
 */
#include "host/engine_project.h"

#include <QCoreApplication>
#include <QDir>

namespace quorvel {

EngineProject EngineProject::forDataFolder(const QString& dataFolder, std::vector<std::string> arguments) {
    // An absolute dataFolder is kept and only cleaned.
    const QString folder =
        QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(dataFolder));
    EngineProject project;
    project.assetFolder = folder;
    project.appLibrary = QDir(folder).filePath(QString::fromLatin1(appLibraryName));
    project.entryArguments = std::move(arguments);
    return project;
}

} // namespace quorvel
