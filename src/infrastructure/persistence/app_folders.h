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
    // The folder of the log files and their exports, in the documents folder.
    static constexpr const char* logsFolderName = "Logs";
    static QString logs();

    // Makes what earlier versions left in the application-support folder and the logs folder readable by
    // every user the user's alone. A failure is logged, and the start goes on.
    static void restrictExistingToOwner();

    // An empty path goes back to the platform's folder.
    static void setAppSupport(const QString& path);
    static void setDocuments(const QString& path);
};

} // namespace quorvel
