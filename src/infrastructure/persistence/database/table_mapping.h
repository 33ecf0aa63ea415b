#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/domain/value_object/date_time.h"

#include <nlohmann/json.hpp>

namespace SQLite {
class Statement;
}

namespace quorvel::db {

enum class ColumnKind {
    text,
    integer,
    boolean,
    dateTime,
    textList, // a list of texts in the row, its JSON text in the table (StringListConverter)
};

using Value =
    std::variant<std::monostate, std::string, std::int64_t, bool, DateTime, std::vector<std::string>>;
using DefaultValue = std::variant<bool, std::int64_t, std::string>;

inline bool isNull(const Value& value) {
    return std::holds_alternative<std::monostate>(value);
}

inline constexpr bool nullable = true;
inline constexpr bool notNull = false;
inline const std::optional<DefaultValue> noDefault;
inline constexpr const char* noReference = "";

struct ColumnDef {
    std::string sqlName;
    std::string field;
    ColumnKind kind;
    bool isNullable;
    std::optional<DefaultValue> defaultValue;
    std::string references; // SQL name of the table the column points to; empty when none
    int maxLength = 0;      // in UTF-16 code units; 0 when unchecked

    // Not nullable and without default: an insert must carry it.
    bool required() const { return !isNullable && !defaultValue; }
    std::string sqlType() const {
        return kind == ColumnKind::text || kind == ColumnKind::textList ? "TEXT" : "INTEGER";
    }
    // Why a write cannot carry this value in the column (null where it may not be, or a text too long), or
    // nothing when it can. Lists are converted on their own and never checked.
    std::optional<std::string> refusal(bool isNull, const std::string* text) const;
    // The reference clause or the boolean check; empty when the column has neither.
    std::string constraintText() const;
    std::string definitionSql() const;
};

// One table as declared: its columns in declared order and its key. Lives as long as the process.
struct TableSchema {
    TableSchema(std::string sqlName, std::string rowClass, std::vector<ColumnDef> columns,
                std::vector<std::string> primaryKey);

    std::string sqlName;
    std::string rowClass;
    std::vector<ColumnDef> columns;
    std::vector<std::string> primaryKey;

    // By SQL name or row field name.
    std::optional<std::size_t> columnIndex(std::string_view sqlName) const;
    std::optional<std::size_t> fieldIndex(std::string_view field) const;
    std::string createSql() const;

    // The statements of a write of `rows` rows whose column maps hold these columns (a bit per column index);
    // the parameters are the rows' values one row after the other.
    const std::string& insertSql(std::uint64_t presentColumns, std::size_t rows = 1) const;
    const std::string& upsertSql(std::uint64_t presentColumns, std::size_t rows = 1) const;

private:
    using StatementKey = std::pair<std::uint64_t, std::size_t>;

    std::map<std::string, std::size_t, std::less<>> _bySqlName;
    std::map<std::string, std::size_t, std::less<>> _byField;
    mutable std::map<StatementKey, std::string> _insertSql;
    mutable std::map<StatementKey, std::string> _upsertSql;
};

// Thrown when a row fails its integrity check; nothing of the write has run.
class DataVerificationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when a stored or JSON row lacks a value its table cannot do without.
class RowReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of one table, its fields in column order. A null field of a nullable column is "absent" on write.
class Row {
public:
    Row(const TableSchema& table, std::vector<Value> values);

    const TableSchema& table() const { return *_table; }
    const std::vector<Value>& values() const { return _values; }
    // The field's value by row field name; throws std::out_of_range for an unknown field.
    const Value& operator[](std::string_view field) const;

    std::optional<std::string> text(std::string_view field) const;
    std::optional<std::int64_t> integer(std::string_view field) const;
    std::optional<bool> boolean(std::string_view field) const;
    std::optional<DateTime> dateTime(std::string_view field) const;
    std::vector<std::string> textList(std::string_view field) const;

    // Column index and value of every field that a write carries, in column order.
    std::vector<std::pair<std::size_t, const Value*>> columnMap() const;

    nlohmann::ordered_json toJson() const;
    static Row fromJson(const TableSchema& table, const nlohmann::ordered_json& json);

    // "Partner(id: p1, name: null)"
    std::string toString() const;

    bool operator==(const Row& other) const;
    std::size_t hash() const;

private:
    const TableSchema* _table;
    std::vector<Value> _values;
};

// Describes one table (or an aliased copy of it) to the statements: its columns, key and checks, and reads
// its rows back from results.
class TableMapping {
public:
    explicit TableMapping(const TableSchema& schema, std::string alias = {});

    const std::string& sqlName() const { return _schema->sqlName; }
    const std::string& aliasName() const { return _alias; }
    const std::string& rowClass() const { return _schema->rowClass; }
    const std::vector<ColumnDef>& columns() const { return _schema->columns; }
    const std::vector<std::string>& primaryKey() const { return _schema->primaryKey; }
    const TableSchema& schema() const { return *_schema; }

    // By SQL name; nullptr when the table has no such column.
    const ColumnDef* column(std::string_view sqlName) const;

    TableMapping aliased(std::string alias) const { return TableMapping(*_schema, std::move(alias)); }

    // Failures of a row about to be written, as (row field name, message), one per column.
    std::vector<std::pair<std::string, std::string>>
    integrityFailures(std::span<const std::pair<std::size_t, const Value*>> columnMap,
                      bool isInserting) const;
    // Throws DataVerificationError with the failure text when the row cannot be written.
    void verify(const Row& row, bool isInserting = true) const;

    // Reads the current result row; columns are named "prefix.sql_name" when a prefix is given.
    Row readRow(const SQLite::Statement& statement, std::string_view prefix = {}) const;
    // The select list that readRow(statement, aliasName()) reads: "alias"."col" AS "alias.col", ...
    std::string selectList() const;

    bool operator==(const TableMapping& other) const {
        return _schema->sqlName == other._schema->sqlName && _alias == other._alias;
    }
    std::size_t hash() const;

private:
    const TableSchema* _schema;
    std::string _alias;
};

// Binds a field's value as its column stores it.
void bindValue(SQLite::Statement& statement, int index, const Value& value);
// The text of a failed integrity check.
std::string integrityFailureText(const Row& row,
                                 const std::vector<std::pair<std::string, std::string>>& failures);
// Length of a UTF-8 text in UTF-16 code units.
std::size_t utf16Length(std::string_view text);
// A text as an SQL literal: quoted, every quote doubled.
std::string sqlTextLiteral(std::string_view text);
// A column's default as it stands in SQL.
std::string defaultLiteral(const DefaultValue& value);
// A name in double quotes, every double quote doubled.
std::string quoteName(std::string_view name);

} // namespace quorvel::db
