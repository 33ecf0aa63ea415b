#pragma once

#include "core/platform/log.h"
#include "infrastructure/persistence/database/my_database.h"
#include "tests/support/temp_dir.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

// Keeps the error lines logged while it lives.
class CapturedErrors : public LogPrinter {
public:
    void print(const LogRecord& record) override { lines.push_back(record.message + " | " + record.error); }
    std::vector<std::string> lines;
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
