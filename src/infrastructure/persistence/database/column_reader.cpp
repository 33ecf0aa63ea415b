/*
 * Turns a list of record fields into a SELECT list and then reads a row's columns back in that
 * same order. Each typed getter goes through next, which checks the position, the kind and NULL
 * before the value is converted, so calls must follow the order of the list. The position only
 * moves forward, so every row needs a new ColumnReader. The reader keeps pointers to the statement
 * and the list, and both must outlive it.
 */
#include "infrastructure/persistence/database/column_reader.h"

#include <SQLiteCpp/Statement.h>

#include <stdexcept>

namespace quorvel::db {

ColumnList::ColumnList(const TableSchema& table, std::initializer_list<std::string_view> fields)
    : _table(&table) {
    // The list keeps pointers into the schema's columns, so the schema must outlive it and its
    // columns must not move.
    for (const auto field : fields) {
        _columns.push_back(&table.columns.at(table.fieldIndex(field).value()));
    }
}

std::string ColumnList::selectList() const {
    const auto table = quoteName(_table->sqlName);
    std::string out;
    for (const auto* column : _columns) {
        out += (out.empty() ? "" : ", ") + table + "." + quoteName(column->sqlName);
    }
    return out;
}

ColumnReader::ColumnReader(const SQLite::Statement& statement, const ColumnList& columns, int first)
    : _statement(&statement), _columns(&columns), _first(first) {}

// Looks without moving on, so the getter called afterwards still reads this column.
bool ColumnReader::nextIsNull() const {
    return _statement->getColumn(_first + int(_next)).isNull();
}

SQLite::Column ColumnReader::next(ColumnKind kind) {
    if (_next >= _columns->size()) {
        throw std::logic_error(_columns->table().rowClass + ": more columns read than listed");
    }
    const auto& column = (*_columns)[_next];
    if (column.kind != kind) {
        throw std::logic_error(_columns->table().rowClass + ": column " + column.sqlName +
                               " read as another kind");
    }
    // List positions are shifted by the start column: with _first 5 and _next 2 this reads
    // statement column 7, and _next becomes 3.
    auto stored = _statement->getColumn(_first + int(_next++));
    if (!column.isNullable && stored.isNull()) {
        throw RowReadError(_columns->table().rowClass + ": column " + column.sqlName + " is NULL");
    }
    return stored;
}

std::optional<std::string> ColumnReader::text() {
    const auto stored = next(ColumnKind::text);
    return stored.isNull() ? std::nullopt : std::optional(stored.getString());
}

std::optional<std::int64_t> ColumnReader::integer() {
    const auto stored = next(ColumnKind::integer);
    return stored.isNull() ? std::nullopt : std::optional(std::int64_t{stored.getInt64()});
}

std::optional<bool> ColumnReader::boolean() {
    const auto stored = next(ColumnKind::boolean);
    return stored.isNull() ? std::nullopt : std::optional(stored.getInt64() != 0);
}

std::optional<DateTime> ColumnReader::dateTime() {
    const auto stored = next(ColumnKind::dateTime);
    // Whole seconds, as the instants are bound.
    return stored.isNull() ? std::nullopt : std::optional(DateTime::fromSeconds(stored.getInt64(), false));
}

} // namespace quorvel::db
