#pragma once

#include "core/platform/log.h"
#include "infrastructure/persistence/database/my_database.h"
#include "tests/support/temp_dir.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

// Keeps the error lines logged while it lives.
class CapturedErrors : public LogPrinter {
public:
    // Any thread may log (the database's worker): one line is kept at a time.
    void print(const LogRecord& record) override {
        const std::lock_guard lock(_adding);
        lines.push_back(record.message + " | " + record.error);
    }
    std::vector<std::string> lines; // read once the work that logs is over

private:
    std::mutex _adding;
};

// A database in a temporary folder, with writes of row JSON for setting up tables.
class DatabaseTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Logger::instance().addPrinter(errors, LogLevel::error);
    }
    void TearDown() override { Logger::instance().removePrinter(errors); }

    void put(const db::TableMapping& table, const std::vector<Json>& rows) {
        std::vector<db::Row> built;
        for (const auto& fields : rows) {
            built.push_back(db::Row::fromJson(table.schema(), fields));
        }
        database.upsertAll(table, built);
    }

    std::int64_t rowCount(const std::string& table) {
        return database.connection().execAndGet("SELECT COUNT(*) FROM " + table).getInt64();
    }

    MyDatabase database{tempPath()};
    std::shared_ptr<CapturedErrors> errors = std::make_shared<CapturedErrors>();
};

// Records the text of every statement run on the connection while it lives.
class StatementTrace {
public:
    explicit StatementTrace(MyDatabase& database) : _connection(database.connection().getHandle()) {
        sqlite3_trace_v2(_connection, SQLITE_TRACE_STMT, &StatementTrace::record, &_statements);
    }
    ~StatementTrace() { stop(); }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    std::vector<std::string> stop() {
        sqlite3_trace_v2(_connection, 0, nullptr, nullptr);
        return _statements;
    }

private:
    static int record(unsigned, void* statements, void* statement, void*) {
        static_cast<std::vector<std::string>*>(statements)
            ->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        return 0;
    }

    sqlite3* _connection;
    std::vector<std::string> _statements;
};

// The two instants that read 02:30 local time in Paris on 25 October 2026, when the clocks go back, named
// "early" and "late". Hold a test::ScopedTimeZone of "Europe/Paris" while using them.
inline std::vector<std::pair<std::string, DateTime>> repeatedHalfPastTwoInParis() {
    return {{"early", DateTime::parse("2026-10-25T00:30:00Z")},
            {"late", DateTime::parse("2026-10-25T01:30:00Z")}};
}

inline Json zoneRuleRow(const std::string& id, std::int64_t allowedPassages = 1) {
    return {{"id", id},       {"zoneEventIri", "ZE"}, {"eventIri", "E"},
            {"showIri", "S"}, {"type", "WINDOW"},     {"allowedPassages", allowedPassages},
            {"active", true}};
}

inline Json stampRow(const std::string& id, const std::string& ticket, int type, int status,
                     const std::string& gate = "", const std::string& cancel = "") {
    return {{"id", id},
            {"ticket", ticket},
            {"zoneRule", "r1"},
            {"barcode", "B-" + id},
            {"type", type},
            {"compostedAt", 1'700'000'000'000},
            {"device", "d1"},
            {"status", status},
            {"cancelBarcodeAudit", cancel},
            {"gate", gate},
            {"surveyOption", ""}};
}

} // namespace quorvel::test
