#include "infrastructure/persistence/app_folders.h"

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

void AppFolders::setAppSupport(const QString& path) {
    appSupportOverride() = path;
}

void AppFolders::setDocuments(const QString& path) {
    documentsOverride() = path;
}

} // namespace quorvel
