#pragma once

#include <QString>

namespace quorvel {

// The per-user folders the persistence layer keeps its files in. Tests point them at temporary folders.
class AppFolders {
public:
    // Application-support folder: the key-value document, its backups and the token key.
    static QString appSupport();
    // The user's documents folder: the log files live in its folder "Logs".
    static QString documents();

    // An empty path goes back to the platform's folder.
    static void setAppSupport(const QString& path);
    static void setDocuments(const QString& path);
};

} // namespace quorvel
