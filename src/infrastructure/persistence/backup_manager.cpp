/*
 * Keeps dated copies of the key-value document beside it and puts one back on request. Creating
 * and restoring take the same path: copy to a side file, validate that copy, then rename it over
 * the target, so a failure before the rename leaves the target untouched. The list of backups is
 * read from the file names at each call, so rotation and lookup depend on the format of those
 * names. After a corrupt document is deleted, a marker file names one automatic backup that
 * rotation skips.
 */
#include "infrastructure/persistence/backup_manager.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "infrastructure/persistence/private_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

namespace quorvel {

namespace {

// The constructor binds a reference to this clock when the caller passes none, so it needs static
// storage rather than a local's lifetime.
const SystemClock systemClock;

// The routine answers of the start-time check go to the console only: the day's log begins with what the
// start-up itself reports. A corrupt document and its deletion are logged.
void consoleDebugLine(const std::string& line) {
    std::fprintf(stdout, "DEBUG: %s\n", line.c_str());
    std::fflush(stdout);
}

// These words go into the file names and are matched again by the pattern in parseBackupFileName;
// changing one here alone would hide the new backups from listing and rotation.
const char* kindWord(BackupType type) {
    return type == BackupType::automatic ? "auto" : "manual";
}

// Validates a file: XML when its path ends with ".xml", else a key-value document (a JSON object). Empty when
// valid, else the error.
std::optional<std::string> validationError(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString().toStdString();
    const QByteArray content = file.readAll();
    // Only the last characters count, and case matters: a side copy ending in ".json.tmp" or
    // ".restore" takes the JSON branch.
    if (path.endsWith(QStringLiteral(".xml"))) {
        QXmlStreamReader reader(content);
        // The reader finds malformed XML only as it reads, so the whole text is walked. An error
        // also makes atEnd() true, which ends the loop on broken input.
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError())
            return reader.errorString().toStdString();
        return std::nullopt;
    }
    // A backup is restored as the document, so it has to be one the store can open.
    std::string error;
    if (!KeyValueStore::parseDocument(content, &error))
        return error;
    return std::nullopt;
}

// Whether both documents name the same server: the settings that say which server a login belongs to, an
// absent one read as the empty text.
bool namesTheSameServer(const nlohmann::ordered_json& running, const nlohmann::ordered_json& backup) {
    static const char* const serverKeys[] = {"ACCESS_CONTROL_API_HOST", "API_ENVIRONMENT_ID",
                                             "API_DOMAIN_ID"};
    // Values that are not strings are compared by their JSON text, so the number 5 equals the
    // string "5". A missing key, a null and an empty string are equal too.
    const auto text = [](const nlohmann::ordered_json& document, const std::string& key) {
        const auto found = document.find(key);
        if (found == document.end() || found->is_null())
            return std::string();
        return found->is_string() ? found->get<std::string>() : found->dump();
    };
    for (const char* key : serverKeys) {
        const std::string stored = KeyValueStore::keyPrefix + std::string(key);
        if (text(running, stored) != text(backup, stored))
            return false;
    }
    return true;
}

} // namespace

// The clock is held by reference, so one passed in must outlive this object.
BackupManager::BackupManager(QString folder, const Clock* clock)
    : _folder(std::move(folder)), _clock(clock ? *clock : systemClock) {}

QString BackupManager::defaultFolder() {
    return AppFolders::appSupport();
}

QString BackupManager::documentPath() const {
    return _folder + QStringLiteral("/") + QString::fromLatin1(KeyValueStore::documentFileName);
}

// Cuts the five characters of ".json", so the document's name has to end with them: "a.json" gives
// "a_backup".
QString BackupManager::backupPrefix() const {
    QString base = QString::fromLatin1(KeyValueStore::documentFileName);
    base.chop(int(qstrlen(".json")));
    return base + QStringLiteral("_backup");
}

// Without a separator lastIndexOf gives -1 and mid(0) returns the whole text, so a bare file name
// passes through unchanged.
QString BackupManager::backupFileNameFor(const QString& file) {
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// For "a.json" the marker is "a_kept_backup", which has neither the prefix "a_backup" nor a date
// and so is not listed as a backup.
QString BackupManager::keptBackupMarkerPath() const {
    QString base = QString::fromLatin1(KeyValueStore::documentFileName);
    base.chop(int(qstrlen(".json")));
    return _folder + QStringLiteral("/") + base + QStringLiteral("_kept_backup");
}

// A missing marker is the normal state and is not logged. One that cannot be opened is logged and
// gives the same empty answer.
std::optional<QString> BackupManager::keptAutomaticBackup() const {
    QFile marker(keptBackupMarkerPath());
    if (!marker.exists())
        return std::nullopt;
    if (!marker.open(QIODevice::ReadOnly)) {
        log::e("ERROR: Unable to read the kept automatic backup: " + marker.errorString().toStdString());
        return std::nullopt;
    }
    return QString::fromUtf8(marker.readAll()).trimmed();
}

// One marker holds one name: writing a new one replaces the old, and the backup named before
// becomes subject to rotation again.
void BackupManager::keepAutomaticBackup(const QString& fileName) const {
    QString error;
    if (!PrivateFile::writeAtomically(keptBackupMarkerPath(), fileName.toUtf8(), &error))
        log::e("ERROR: Unable to keep the last automatic backup " + fileName.toStdString() + ": " +
               error.toStdString());
}

// A missing document counts as not corrupted, so a caller that needs one must test for it
// separately, as createBackup does.
bool BackupManager::checkCorrupted() const {
    const QString document = documentPath();
    if (!QFile::exists(document)) {
        consoleDebugLine("Key-value document does not exist: " + document.toStdString());
        return false;
    }
    if (const auto error = validationError(document)) {
        log::w("Key-value document is corrupted: " + *error);
        return true;
    }
    consoleDebugLine("Key-value document is valid");
    return false;
}

QCoro::Task<bool> BackupManager::isPrefsFileCorrupted() {
    co_return checkCorrupted();
}

QCoro::Task<bool> BackupManager::deleteCorruptedFile() {
    const QString document = documentPath();
    if (!QFile::exists(document))
        co_return false;
    // The newest automatic backup was made of the document before it broke. Named in a file beside it, it
    // outlives this process, so no later automatic backup of the emptied store rotates it out.
    const auto all = backups();
    // backups() is sorted newest first, so the first automatic entry found is the newest.
    const auto newest = std::find_if(all.begin(), all.end(), [](const BackupInfo& backup) {
        return backup.type == BackupType::automatic;
    });
    // The name is written before the document is removed, so a process that ends between the two
    // steps has already recorded which backup to keep.
    if (newest != all.end())
        keepAutomaticBackup(newest->fileName);
    QFile file(document);
    if (!file.remove()) {
        log::e("ERROR: Unable to delete corrupted file: " + file.errorString().toStdString());
        co_return false;
    }
    log::i("Corrupted key-value document deleted: " + document.toStdString());
    co_return true;
}

// The name holds local time in whole seconds, so two backups of one kind made within the same
// second share a name and the later one replaces the earlier.
QString BackupManager::generateBackupFileName(BackupType type) const {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_clock.nowMicros() / 1000, Qt::LocalTime);
    return backupPrefix() + QStringLiteral("_") + QString::fromLatin1(kindWord(type)) + QStringLiteral("_") +
           now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".json");
}

QCoro::Task<bool> BackupManager::createBackup(BackupType type) {
    const QString document = documentPath();
    if (!QFile::exists(document)) {
        log::w("WARNING: No active key-value document to back up");
        co_return false;
    }
    // Leaving here, before any rotation, keeps a broken document from pushing out the last good
    // backup.
    if (checkCorrupted()) {
        log::e("ERROR: Cannot back up a corrupted key-value document");
        co_return false;
    }
    const QString name = generateBackupFileName(type);
    const QString target = _folder + QStringLiteral("/") + name;
    // The name pattern ends at ".json" or ".xml", so an unfinished ".tmp" copy is not listed as a
    // backup.
    const QString temporary = target + QStringLiteral(".tmp");
    QString error;
    if (!PrivateFile::copy(document, temporary, &error)) {
        log::e("ERROR: Unable to create backup: " + error.toStdString());
        co_return false;
    }
    // The document may have changed since the check above, so the copied bytes are validated
    // themselves before they get a backup's name.
    if (const auto invalid = validationError(temporary)) {
        log::e("ERROR: Unable to create backup: " + *invalid);
        co_return false;
    }
    if (!PrivateFile::replace(temporary, target, &error)) {
        log::e("ERROR: Unable to create backup: " + error.toStdString());
        co_return false;
    }
    // Older backups go only after the new one has its final name, so a failed creation costs none
    // of them.
    deleteOldBackup(type, name);
    log::i("SUCCESS: Backup created successfully (kept): " + name.toStdString());
    co_return true;
}

void BackupManager::deleteOldBackup(BackupType type, const QString& newFileName) const {
    // With A named in the marker, making B leaves A and B; making C then removes B and leaves A
    // and C. Manual backups have no such exception.
    const std::optional<QString> keep =
        type == BackupType::automatic ? keptAutomaticBackup() : std::optional<QString>();
    // An absent `keep` equals no file name. A file that cannot be deleted does not stop the loop,
    // and the next rotation finds it again.
    for (const BackupInfo& backup : backups()) {
        if (backup.type != type || backup.fileName == newFileName || backup.fileName == keep)
            continue;
        QFile file(backup.file);
        if (file.remove())
            log::i("INFO: Rotated backup \u2014 removed previous: " + backup.fileName.toStdString());
        else
            log::e("ERROR: Unable to delete old backup: " + file.errorString().toStdString());
    }
}

std::optional<BackupInfo> BackupManager::parseBackupFileName(const QString& file) const {
    const QString name = backupFileNameFor(file);
    // The document's name is escaped so that a dot in it matches only a dot. Group 1 is the kind
    // and group 2 the time.
    const QRegularExpression pattern(
        QRegularExpression::escape(backupPrefix()) +
        QStringLiteral("_(auto|manual)_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})"
                       "\\.(json|xml)$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime createdAt =
        QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // The pattern checks digits only: a month of 13 matches it and is refused here.
    if (!createdAt.isValid()) {
        log::e("ERROR: Unable to parse backup date from filename: " + name.toStdString() +
               " - invalid date " + match.captured(2).toStdString());
        return std::nullopt;
    }
    return BackupInfo{
        name, match.captured(1) == QStringLiteral("auto") ? BackupType::automatic : BackupType::manual,
        DateTime::fromMillis(createdAt.toMSecsSinceEpoch(), false), file};
}

std::vector<BackupInfo> BackupManager::backups() const {
    std::vector<BackupInfo> found;
    const QDir dir(_folder);
    const QString prefix = backupPrefix();
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files)) {
        // A cheap first filter over the whole path; parseBackupFileName decides.
        if (!entry.absoluteFilePath().contains(prefix))
            continue;
        if (auto backup = parseBackupFileName(entry.absoluteFilePath()))
            found.push_back(std::move(*backup));
    }
    // Newest first is a rule that deleteCorruptedFile and getBackupByType rely on, as both take
    // the first match. Equal times keep their listing order.
    std::stable_sort(found.begin(), found.end(), [](const BackupInfo& a, const BackupInfo& b) {
        return a.createdAt.isAfter(b.createdAt);
    });
    return found;
}

QCoro::Task<std::vector<BackupInfo>> BackupManager::listBackups() {
    if (!QDir(_folder).exists()) {
        log::e("ERROR: Unable to list backups: the folder " + _folder.toStdString() + " does not exist");
        co_return std::vector<BackupInfo>{};
    }
    auto found = backups();
    log::i("INFO: Found " + std::to_string(found.size()) + " backup(s)");
    co_return found;
}

// Two automatic backups can exist while one is kept by the marker; the newer one is returned.
QCoro::Task<std::optional<BackupInfo>> BackupManager::getBackupByType(BackupType type) {
    const auto all = co_await listBackups();
    for (const auto& backup : all) {
        if (backup.type == type)
            co_return backup;
    }
    co_return std::nullopt;
}

// With no keys to keep, the login stored in the backup comes back with it.
QCoro::Task<bool> BackupManager::restoreBackup(BackupInfo backup) {
    return restore(std::move(backup), {});
}

QCoro::Task<bool> BackupManager::restoreBackupKeepingLogin(BackupInfo backup) {
    return restore(std::move(backup), {"current_user", "current_token"});
}

bool BackupManager::keepRunningValues(const QString& path, const std::vector<std::string>& keys) const {
    // The open store holds changes not yet on disk; without one, the document on disk is the running state.
    std::optional<nlohmann::ordered_json> running = KeyValueStore::openDocumentOf(documentPath());
    // Without an open store or a readable document `running` stays empty, and the loop below then
    // removes the keys from the copy.
    if (!running) {
        QFile document(documentPath());
        if (document.open(QIODevice::ReadOnly))
            running = KeyValueStore::parseDocument(document.readAll());
    }
    QFile copyFile(path);
    if (!copyFile.open(QIODevice::ReadOnly)) {
        log::e("ERROR: Unable to restore backup: " + copyFile.errorString().toStdString());
        return false;
    }
    std::optional<nlohmann::ordered_json> copy = KeyValueStore::parseDocument(copyFile.readAll());
    // The same path is written again below, and on Windows an open handle can block that.
    copyFile.close();
    if (!copy)
        return false;
    // A token of one server is never sent to another: under another server the login goes with neither.
    const bool sameServer = namesTheSameServer(running.value_or(nlohmann::ordered_json::object()), *copy);
    if (!sameServer)
        log::i("INFO: The backup names another server: the login is not kept");
    // If the running document has token T and the backup token B, the same server gives T and
    // another server gives neither. A key the running document lacks is erased, so an old login
    // does not return from the backup.
    for (const std::string& key : keys) {
        const std::string stored = KeyValueStore::keyPrefix + key;
        if (sameServer && running && running->contains(stored))
            (*copy)[stored] = (*running)[stored];
        else
            copy->erase(stored);
    }
    QString error;
    if (!PrivateFile::write(path, QByteArray::fromStdString(copy->dump()), &error)) {
        log::e("ERROR: Unable to restore backup: " + error.toStdString());
        return false;
    }
    return true;
}

QCoro::Task<bool> BackupManager::restore(BackupInfo backup, std::vector<std::string> keptKeys) {
    if (!QFile::exists(backup.file)) {
        log::e("ERROR: Backup file does not exist: " + backup.fileName.toStdString());
        co_return false;
    }
    // The backup is judged by its own ending here, so an ".xml" one is checked as XML first; its
    // copy must still pass as JSON below.
    if (const auto error = validationError(backup.file)) {
        log::e("ERROR: Backup file is corrupted: " + backup.fileName.toStdString() + " - " + *error);
        co_return false;
    }
    const QString document = documentPath();
    const QString copy = document + QStringLiteral(".restore");
    QString error;
    if (!PrivateFile::makeFolder(QFileInfo(document).absolutePath())) {
        log::e("ERROR: Unable to restore backup: cannot create the folder of the key-value document");
        co_return false;
    }
    if (!PrivateFile::copy(backup.file, copy, &error)) {
        log::e("ERROR: Unable to restore backup: " + error.toStdString());
        co_return false;
    }
    // The login is changed in the side copy before the last validation and the rename, so the
    // rewritten text is checked too and a failure leaves the document alone.
    if (!keptKeys.empty() && !keepRunningValues(copy, keptKeys))
        co_return false;
    // The copy ends with ".restore", so it is checked as JSON whatever the backup's own form.
    if (const auto invalid = validationError(copy)) {
        log::e("ERROR: Unable to restore backup: " + *invalid);
        co_return false;
    }
    // One rename replaces the document, so no moment exists without one.
    if (!PrivateFile::replace(copy, document, &error)) {
        log::e("ERROR: Unable to restore backup: " + error.toStdString());
        co_return false;
    }
    // An open store still holds the old values, and its next write would overwrite the restored
    // document. Freezing comes after the rename, so a failed restore leaves the stores writing.
    KeyValueStore::freezeStoresOf(document);
    log::i("SUCCESS: Backup restored successfully from: " + backup.fileName.toStdString());
    co_return true;
}

} // namespace quorvel
