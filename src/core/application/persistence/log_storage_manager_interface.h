#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvel {

// What the logs viewer uses of the process-wide log buffer: its lines, an export to a file, and emptying it.
// The daily log files are never read, replaced or shortened through it.
class LogStorageManagerInterface {
public:
    virtual ~LogStorageManagerInterface() = default;

    // A copy of the buffer's lines, oldest first.
    virtual QCoro::Task<std::vector<std::string>> getAllLogs() = 0;
    // The path of a new file holding the buffer, or none when the export failed.
    virtual QCoro::Task<std::optional<QString>> exportLogs() = 0;
    // Empties the buffer only.
    virtual QCoro::Task<> clearLogs() = 0;
};

} // namespace quorvel
