#pragma once

#include "core/platform/clock.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvel {

// Every log line of the process: the last 10000 in memory for the logs viewer, and the file-bound ones
// appended to daily files "quorvel_logs_" + yyyyMMdd + ".txt" in the folder Logs of the documents folder,
// continued in numbered files after 10000 lines, and deleted after the retention period.
// File and folder errors never escape: they are logged, and those warnings never go to the files themselves,
// so a full or read-only disk cannot make logging feed on itself.
class InMemoryLogStorage : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maxBufferLines = 10000;
    static constexpr std::int64_t maxFileLines = 10000;

    // The one storage of the process, on the system clock, the documents folder and the retention setting.
    static InMemoryLogStorage& instance();

    // The retention setting of the settings manager in the service locator; 30 days while none is there.
    static std::int64_t retentionDaysFromSettings();

    // `retentionDays` is asked at every clean-up.
    InMemoryLogStorage(const Clock& clock, std::function<QString()> documentsFolder,
                       std::function<std::int64_t()> retentionDays);

    // Keeps the line and, when toFile, queues it for the day's file; the write runs later on the event loop.
    void addLog(const std::string& line, bool toFile);
    std::vector<std::string> getAllLogs() const;
    bool isNotEmpty() const;
    // Empties the buffer only; the files keep their lines.
    void clearLogs();
    // Writes the buffer to a new export file in the folder Logs (never the day's log file); its path, or
    // none.
    QCoro::Task<std::optional<QString>> exportLogs();

    // Writes the queued file-bound lines now. False when a file step failed (the lines stay in the buffer).
    bool flushToFile();

    QString logsFolder() const;
    // The file the next file-bound line goes to, once a day has been initialised.
    std::optional<QString> currentLogFile() const { return _currentFile; }

private:
    QString today() const;
    bool initializeLogFile(const QString& date);
    bool rotateLogFile(const QString& date);
    void cleanupOldLogs();
    bool appendLines(const std::vector<std::string>& lines, std::size_t from, std::size_t count);
    void scheduleFileWrite();

    const Clock& _clock;
    std::function<QString()> _documentsFolder;
    std::function<std::int64_t()> _retentionDays;

    mutable std::mutex _mutex; // guards the buffer and the queue; a line may be logged from any thread
    std::deque<std::string> _buffer;
    std::vector<std::string> _pendingFileLines;
    bool _writeScheduled = false;

    // The file state, touched only by the file writes on the event loop.
    std::optional<QString> _currentFile;
    std::optional<QString> _currentDate;
    std::int64_t _currentLineCount = 0;
};

} // namespace quorvel
