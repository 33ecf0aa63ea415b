#include "infrastructure/persistence/app_folders.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/private_file.h"

#include <QStandardPaths>

namespace quorvel {

namespace {
QString& appSupportOverride() {
    static QString path;
    return path;
}
QString& documentsOverride() {
    static QString path;
    return path;
}
} // namespace

QString AppFolders::appSupport() {
    if (!appSupportOverride().isEmpty())
        return appSupportOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppFolders::documents() {
    if (!documentsOverride().isEmpty())
        return documentsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppFolders::logs() {
    return documents() + QLatin1Char('/') + QLatin1String(logsFolderName);
}

void AppFolders::restrictExistingToOwner() {
    // The documents folder itself is the user's own, and left as it is; the database files in it are made
    // private as the database opens them.
    for (const QString& folder : {appSupport(), logs()}) {
        QString error;
        if (!PrivateFile::restrictTreeToOwner(folder, &error))
            log::w("Files of an earlier version cannot all be made private", error.toStdString());
    }
}

void AppFolders::setAppSupport(const QString& path) {
    appSupportOverride() = path;
}

void AppFolders::setDocuments(const QString& path) {
    documentsOverride() = path;
}

} // namespace quorvel
