#pragma once

#include "infrastructure/persistence/database/table_mapping.h"

#include <SQLiteCpp/Column.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Statement;
}

namespace quorvel::db {

// The columns a reader of records takes from one table, in the order it reads them, looked up once: the
// reading side of RowLayout.
class ColumnList {
public:
    ColumnList(const TableSchema& table, std::initializer_list<std::string_view> fields);

    const TableSchema& table() const { return *_table; }
    std::size_t size() const { return _columns.size(); }
    const ColumnDef& operator[](std::size_t position) const { return *_columns[position]; }
    // "table"."column", ... in the order of the fields: a statement's result columns as the reader takes
    // them.
    std::string selectList() const;

private:
    const TableSchema* _table;
    std::vector<const ColumnDef*> _columns;
};

// Reads the columns of a list from a statement's current row, one after the other from `first` on, converted
// as TableMapping::readRow converts them: a NULL stored where the table allows none fails the read with the
// same RowReadError.
class ColumnReader {
public:
    ColumnReader(const SQLite::Statement& statement, const ColumnList& columns, int first = 0);

    std::optional<std::string> text();
    std::optional<std::int64_t> integer();
    std::optional<bool> boolean();
    std::optional<DateTime> dateTime();

    // Whether the next column holds NULL: for a joined row, that the row is absent.
    bool nextIsNull() const;
    // The statement's column just after this list's, where a list joined after it starts.
    int end() const { return _first + int(_columns->size()); }

private:
    // The next column, checked to be of `kind`; a NULL in it fails the read where the column allows none.
    SQLite::Column next(ColumnKind kind);

    const SQLite::Statement* _statement;
    const ColumnList* _columns;
    int _first;
    std::size_t _next = 0;
};

} // namespace quorvel::db
