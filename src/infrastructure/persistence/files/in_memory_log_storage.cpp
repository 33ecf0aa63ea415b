/*
 * Keeps the latest log lines in a bounded buffer and appends those meant for a file to the day's
 * text file, which continues in numbered files once full. addLog only queues a line and posts
 * flushToFile to the event loop of the object's thread; the flush takes the whole queue and writes
 * it in chunks that fit the current file. The mutex guards the buffer, the queue and the schedule
 * flag and is free during file work. The fields about the current file have no lock, so flushes
 * must stay on one thread. Exports write the buffer, not the day's files.
 */
#include "infrastructure/persistence/files/in_memory_log_storage.h"

#include "core/application/persistence/log_settings_interface.h"
#include "core/platform/log.h"
#include "core/platform/service_locator.h"
#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/private_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QRegularExpression>

namespace quorvel {

namespace {

const QString filePrefix = QStringLiteral("quorvel_logs_");

// Set while the storage reports its own failure: such lines stay out of the files.
thread_local bool reportingStorageFailure = false;

// Without the flag, the warning about a failed write would itself be queued for the file, fail
// again and go round endlessly. It is set per thread, so lines that other threads log meanwhile
// still reach the files.
void warnAboutStorage(const std::string& message) {
    reportingStorageFailure = true;
    log::w(message);
    reportingStorageFailure = false;
}

QDateTime localTime(const Clock& clock) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMicros() / 1000, Qt::LocalTime);
}

// Counts the lines ("\n") a log file holds.
std::optional<std::int64_t> countLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads the whole file into memory; a last line without its line break is not counted.
    return file.readAll().count('\n');
}

// Continuation files of the day: base + "_" + n + ".txt"; export files never match.
std::optional<int> continuationNumber(const QString& fileName, const QString& base) {
    // The first group is greedy and runs to the last underscore. For a base B, "B_2.txt" gives B
    // and 2. "B_export_101530123.txt" gives "B_export", which is not B, and in "B.txt" the digits
    // are the day itself, so neither counts as a continuation.
    static const QRegularExpression pattern(QStringLiteral("^(.*)_(\\d+)\\.txt$"));
    const auto match = pattern.match(fileName);
    if (!match.hasMatch() || match.captured(1) != base)
        return std::nullopt;
    bool ok = false;
    // A number too large for an int is treated as no continuation.
    const int number = match.captured(2).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// Opens a new export file under a name no file holds yet (the stem, then the stem + "-2", "-3"...), so an
// export never replaces a file, an earlier export of the same millisecond included; the creation itself
// refuses an existing name, so two writers cannot take the same one.
bool openNewExportFile(const QString& stem, QFile& file, QString* error) {
    constexpr int kExportNameAttempts = 1000;
    for (int attempt = 1; attempt <= kExportNameAttempts; ++attempt) {
        file.setFileName(stem + (attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt)) +
                         QStringLiteral(".txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFile::ownerOnly))
            return true;
        // The open failed though no file has this name, so the cause is something else, such as a
        // missing right to write, and further names would fail too.
        if (!QFile::exists(file.fileName())) {
            *error = file.errorString();
            return false;
        }
    }
    *error = QStringLiteral("no free name for the export beside ") + stem;
    return false;
}

} // namespace

std::int64_t InMemoryLogStorage::retentionDaysFromSettings() {
    if (const auto settings = ServiceLocator::instance().find<LogSettingsInterface>())
        return settings->getLogFileRetentionDays();
    // Used when no settings service is registered.
    return 30;
}

InMemoryLogStorage& InMemoryLogStorage::instance() {
    static SystemClock clock;
    // Never destroyed: lines may still be logged while the process ends.
    static auto* storage = new InMemoryLogStorage(
        clock, [] { return AppFolders::documents(); }, retentionDaysFromSettings);
    return *storage;
}

InMemoryLogStorage::InMemoryLogStorage(const Clock& clock, std::function<QString()> documentsFolder,
                                       std::function<std::int64_t()> retentionDays)
    : _clock(clock), _documentsFolder(std::move(documentsFolder)), _retentionDays(std::move(retentionDays)) {}

// May be called from any thread. The line enters the buffer in either case; toFile decides only
// whether it is queued for the file as well.
void InMemoryLogStorage::addLog(const std::string& line, bool toFile) {
    if (reportingStorageFailure)
        toFile = false;
    std::lock_guard lock(_mutex);
    _buffer.push_back(line);
    // Drops the oldest lines. The queue for the file is separate, so a line dropped here is still
    // written.
    while (_buffer.size() > maxBufferLines)
        _buffer.pop_front();
    if (toFile) {
        _pendingFileLines.push_back(line);
        scheduleFileWrite();
    }
}

// Call with _mutex held: it reads and sets _writeScheduled.
void InMemoryLogStorage::scheduleFileWrite() {
    if (_writeScheduled)
        return;
    // Stays set until flushToFile takes the queue, so a burst of lines posts one flush. The call
    // must be queued, not direct, because addLog still holds the mutex that flushToFile locks.
    _writeScheduled = true;
    // Lines logged in one turn of the event loop share one append, in their order.
    QMetaObject::invokeMethod(
        this, [this] { flushToFile(); }, Qt::QueuedConnection);
}

std::vector<std::string> InMemoryLogStorage::getAllLogs() const {
    std::lock_guard lock(_mutex);
    return {_buffer.begin(), _buffer.end()};
}

bool InMemoryLogStorage::isNotEmpty() const {
    std::lock_guard lock(_mutex);
    return !_buffer.empty();
}

// Empties the buffer only; lines already queued for the file are still written.
void InMemoryLogStorage::clearLogs() {
    std::lock_guard lock(_mutex);
    _buffer.clear();
}

QString InMemoryLogStorage::logsFolder() const {
    return _documentsFolder() + QLatin1Char('/') + QLatin1String(AppFolders::logsFolderName);
}

QString InMemoryLogStorage::today() const {
    return localTime(_clock).date().toString(QStringLiteral("yyyyMMdd"));
}

bool InMemoryLogStorage::flushToFile() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(_mutex);
        // Cleared under the same lock that empties the queue: a line added right afterwards finds
        // the flag down and posts a new flush, so none is left waiting.
        _writeScheduled = false;
        lines.swap(_pendingFileLines);
    }
    if (lines.empty())
        return true;
    const QString date = today();
    std::size_t written = 0;
    while (written < lines.size()) {
        // Looks for the day's file at the first write and after midnight. When that fails but an
        // earlier file is known, writing goes on in it, and the next pass tries again because
        // _currentDate is unchanged.
        if ((!_currentDate || *_currentDate != date || !_currentFile) && !initializeLogFile(date) &&
            !_currentFile)
            return false;
        if (_currentLineCount >= maxFileLines && !rotateLogFile(date))
            return false;
        // At least one, since a full file was rotated just above, so each pass makes progress.
        // With room for 10 lines and 25 waiting, this pass writes 10 and the next one rotates
        // before it goes on with the other 15.
        const std::size_t room = std::size_t(maxFileLines - _currentLineCount);
        const std::size_t count = std::min(room, lines.size() - written);
        if (!appendLines(lines, written, count))
            return false;
        written += count;
    }
    return true;
}

bool InMemoryLogStorage::appendLines(const std::vector<std::string>& lines, std::size_t from,
                                     std::size_t count) {
    QByteArray chunk;
    for (std::size_t i = from; i < from + count; ++i) {
        chunk.append(lines[i].data(), qsizetype(lines[i].size()));
        chunk.append('\n');
    }
    // Opened anew for each append and closed on return, so no handle is held between flushes. The
    // first append also creates the file, with access for its owner only.
    QFile file(*_currentFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, PrivateFile::ownerOnly) ||
        file.write(chunk) != chunk.size() || !file.flush()) {
        warnAboutStorage("Failed to write log to file: " + file.errorString().toStdString());
        return false;
    }
    // Raised only after the write succeeded, so it does not count lines of a failed append.
    _currentLineCount += std::int64_t(count);
    return true;
}

// Picks the file that the day's lines go on in, also after a restart, and sets its path and line
// count. It creates the folder but not the file.
bool InMemoryLogStorage::initializeLogFile(const QString& date) {
    const QString folder = logsFolder();
    if (!PrivateFile::makeFolder(folder)) {
        warnAboutStorage("Failed to initialize log file: cannot create the folder " + folder.toStdString());
        return false;
    }
    const QString base = filePrefix + date;
    const QDir dir(folder);
    if (!dir.exists()) {
        warnAboutStorage("Failed to initialize log file: cannot list " + folder.toStdString());
        return false;
    }
    // The day goes on in its highest-numbered file, or in its first file when it has no other.
    const bool firstExists = QFile::exists(dir.filePath(base + QStringLiteral(".txt")));
    // Zero stands for no numbered file. With B.txt, B_1.txt and B_3.txt the day goes on in
    // B_3.txt, or in B_4.txt when that one is full; a full B.txt alone leads to B_1.txt.
    int highest = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (const auto number = continuationNumber(name, base))
            highest = std::max(highest, *number);
    }
    QString chosen;
    if (highest > 0)
        chosen = dir.filePath(QStringLiteral("%1_%2.txt").arg(base).arg(highest));
    else if (firstExists)
        chosen = dir.filePath(base + QStringLiteral(".txt"));

    std::int64_t count = 0;
    if (!chosen.isEmpty()) {
        const auto lines = countLines(chosen);
        if (!lines) {
            warnAboutStorage("Failed to initialize log file: cannot read " + chosen.toStdString());
            return false;
        }
        count = *lines;
    }
    if (chosen.isEmpty()) {
        _currentFile = dir.filePath(base + QStringLiteral(".txt"));
        _currentLineCount = 0;
    } else if (count >= maxFileLines) {
        // A full file is never written to again: the day continues in the next number.
        _currentFile = dir.filePath(QStringLiteral("%1_%2.txt").arg(base).arg(highest + 1));
        _currentLineCount = 0;
    } else {
        _currentFile = chosen;
        _currentLineCount = count;
        // A file an earlier version made readable by all goes on private.
        QString error;
        // A failure here is only reported; the file is still used.
        if (!PrivateFile::restrictToOwner(chosen, &error))
            warnAboutStorage("Failed to initialize log file: " + error.toStdString());
    }
    // Set only once a file is chosen: the failures above return earlier, so the next flush tries
    // again.
    _currentDate = date;
    cleanupOldLogs();
    return true;
}

// Lists the folder again instead of counting on from memory, so the new name follows the highest
// number there now. Only the path changes; the next append creates the file.
bool InMemoryLogStorage::rotateLogFile(const QString& date) {
    const QString base = filePrefix + date;
    const QDir dir(logsFolder());
    if (!dir.exists()) {
        warnAboutStorage("Failed to rotate log file: cannot list " + dir.path().toStdString());
        return false;
    }
    int highest = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (const auto number = continuationNumber(name, base))
            highest = std::max(highest, *number);
    }
    _currentFile = dir.filePath(QStringLiteral("%1_%2.txt").arg(base).arg(highest + 1));
    _currentLineCount = 0;
    return true;
}

void InMemoryLogStorage::cleanupOldLogs() {
    // Asked anew at each cleanup, so a changed setting counts from the next one.
    const std::int64_t retentionDays = _retentionDays();
    const QDateTime now = localTime(_clock);
    // Has no end anchor, so continuation files and exports of a day age like its first file.
    static const QRegularExpression datedName(QStringLiteral("quorvel_logs_(\\d{4})(\\d{2})(\\d{2})"));
    const QDir dir(logsFolder());
    for (const QString& name : dir.entryList(QDir::Files)) {
        const auto match = datedName.match(name);
        if (!match.hasMatch())
            continue;
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // Digits that form no date, such as month 13, leave the file alone.
        if (!date.isValid())
            continue;
        const QDateTime midnight(date, QTime(0, 0), Qt::LocalTime);
        // Whole days since the start of the file's day, rounded down. With a retention of 30, a
        // file aged 30 days stays and one aged 31 goes; a day in the future gives no positive age
        // and stays.
        const std::int64_t ageDays = midnight.msecsTo(now) / (24LL * 3600 * 1000);
        if (ageDays > retentionDays && !QFile::remove(dir.filePath(name))) {
            warnAboutStorage("Failed to cleanup old logs: cannot delete " + name.toStdString());
            // The first failed delete ends this cleanup; files not yet reached wait for the next
            // one.
            return;
        }
    }
}

// Writes the buffer to a new file and returns its path, or none on failure. An empty buffer is no
// failure: it gives an empty file.
QCoro::Task<std::optional<QString>> InMemoryLogStorage::exportLogs() {
    const QString documents = _documentsFolder();
    log::i("Using application documents directory: " + documents.toStdString());
    log::d("Base directory for export: " + documents.toStdString());
    const QString folder = logsFolder();
    log::d("Creating logs directory: " + folder.toStdString());
    if (QDir(folder).exists()) {
        log::d("Logs directory already exists");
    } else if (PrivateFile::makeFolder(folder)) {
        log::i("Logs directory created successfully");
    } else {
        log::e("Error exporting logs: cannot create the folder " + folder.toStdString());
        co_return std::nullopt;
    }
    // Its own name, so the day's log file keeps its lines and the export is never taken for a continuation.
    const QDateTime now = localTime(_clock);
    // At 10:15:30.123 the name ends in "_export_101530123". The day in front of it lets
    // cleanupOldLogs find the export later.
    const QString stem = folder + QStringLiteral("/") + filePrefix +
                         now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_export_") +
                         now.toString(QStringLiteral("HHmmsszzz"));
    QFile file;
    QString error;
    if (!openNewExportFile(stem, file, &error)) {
        log::e("Error exporting logs: " + error.toStdString());
        log::e("Stack trace: " + Logger::currentStackTrace());
        co_return std::nullopt;
    }
    const QString path = file.fileName();
    log::i("Exporting to file: " + path.toStdString());
    // A copy, so other threads can go on logging during the write; lines logged from here on are
    // not in the export.
    const std::vector<std::string> lines = getAllLogs();
    if (lines.empty())
        log::w("No logs to export");
    else
        log::i("Exporting " + std::to_string(lines.size()) + " log entries");
    QByteArray content;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The break goes between lines, not after the last: three lines give two breaks.
        if (i > 0)
            content.append('\n');
        content.append(lines[i].data(), qsizetype(lines[i].size()));
    }
    if (file.write(content) != content.size() || !file.flush()) {
        log::e("Error exporting logs: " + file.errorString().toStdString());
        log::e("Stack trace: " + Logger::currentStackTrace());
        // Closed before the removal, since Windows does not delete a file that is open this way;
        // no half-written export stays behind.
        file.close();
        QFile::remove(path);
        co_return std::nullopt;
    }
    file.close();
    log::i("Export completed successfully");
    co_return path;
}

} // namespace quorvel
