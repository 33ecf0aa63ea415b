#pragma once

#include <QString>

namespace quorvel {

// The per-user folders of every file the system writes; nothing takes a folder from anywhere else. Tests and
// the demo point them at folders of their own.
class AppFolders {
public:
    // Application-support folder: the key-value document, its backups and the token key.
    static QString appSupport();
    // The user's documents folder: the local database, and the log files and their exports in its folder
    // "Logs".
    static QString documents();

    // An empty path goes back to the platform's folder.
    static void setAppSupport(const QString& path);
    static void setDocuments(const QString& path);
};

} // namespace quorvel
