/*
 * Lists the tables of the local database and reads their columns, row counts and pages of rows as
 * Qt values. A table name given by the caller passes through knownTable before it enters any SQL,
 * because an identifier cannot be bound as a parameter. The statements are local objects on the
 * connection of MyDatabase, outside its statement cache, and the first call may open the file.
 */
#include "infrastructure/persistence/database/database_browser.h"

#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/table_mapping.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <stdexcept>

namespace quorvel::db {

namespace {

// SQLite types each value, not the column, so two rows may give different kinds for one column.
// Blob and text are copied, since SQLite's buffers last only until the next step.
QVariant browsedValue(const SQLite::Column& column) {
    if (column.isNull())
        return {};
    if (column.isInteger())
        return QVariant::fromValue<qint64>(column.getInt64());
    if (column.isFloat())
        return column.getDouble();
    if (column.isBlob())
        return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
    return QString::fromUtf8(column.getText(), column.getBytes());
}

} // namespace

QStringList DatabaseBrowser::tableNames() {
    SQLite::Statement query(_database->connection(),
                            "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    QStringList names;
    while (query.executeStep())
        names << QString::fromStdString(query.getColumn(0).getString());
    return names;
}

// The table list is read afresh at each call. The comparison is case-sensitive, though SQLite's
// own names are not: Shows is refused where the table is called shows.
std::string DatabaseBrowser::knownTable(const QString& table) {
    if (!tableNames().contains(table))
        throw std::invalid_argument("no table named " + table.toStdString());
    return quoteName(table.toStdString());
}

QStringList DatabaseBrowser::columnNames(const QString& table) {
    // LIMIT 0 is enough because the prepared statement already knows its column names, even for an
    // empty table.
    SQLite::Statement query(_database->connection(), "SELECT * FROM " + knownTable(table) + " LIMIT 0");
    QStringList names;
    for (int i = 0; i < query.getColumnCount(); ++i)
        names << QString::fromUtf8(query.getColumnName(i));
    return names;
}

std::int64_t DatabaseBrowser::rowCount(const QString& table) {
    SQLite::Statement query(_database->connection(), "SELECT COUNT(*) FROM " + knownTable(table));
    return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

// Rows come in storage order, and a negative limit reads all of them after the offset.
std::vector<QVariantList> DatabaseBrowser::rows(const QString& table, std::int64_t offset,
                                                std::int64_t limit) {
    SQLite::Statement query(_database->connection(),
                            "SELECT * FROM " + knownTable(table) + " LIMIT ? OFFSET ?");
    query.bind(1, static_cast<int64_t>(limit));
    query.bind(2, static_cast<int64_t>(offset));
    std::vector<QVariantList> rows;
    while (query.executeStep()) {
        QVariantList row;
        for (int i = 0; i < query.getColumnCount(); ++i)
            row << browsedValue(query.getColumn(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace quorvel::db
