#pragma once

#include "core/application/persistence/database_browser_interface.h"

#include <memory>

namespace quorvel {

class MyDatabase;

namespace db {

// The developers' read-only view of the local database: table names come from the file's own catalogue,
// each name is quoted as an identifier and must be one of them, and only SELECT statements run, each
// finished before the call returns so that no read stays open.
class DatabaseBrowser final : public DatabaseBrowserInterface {
public:
    explicit DatabaseBrowser(std::shared_ptr<MyDatabase> database) : _database(std::move(database)) {}

    QStringList tableNames() override;
    QStringList columnNames(const QString& table) override;
    std::int64_t rowCount(const QString& table) override;
    std::vector<QVariantList> rows(const QString& table, std::int64_t offset, std::int64_t limit) override;

private:
    // The quoted name of a table of the file; throws for any other name.
    std::string knownTable(const QString& table);

    std::shared_ptr<MyDatabase> _database;
};

} // namespace db
} // namespace quorvel
