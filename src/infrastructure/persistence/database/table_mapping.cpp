/*
 * Carries rows between C++ values, JSON and SQLite as a declared table schema prescribes. On a
 * write, Row::columnMap picks the fields, TableMapping::verify checks them, a bit mask of the
 * picked columns selects the INSERT or upsert text, and bindValue converts the values. On a read,
 * readRow undoes those conversions column by column. Rows and mappings hold only a pointer to
 * their schema, so the schema must outlive them. A schema fills its statement caches inside const
 * calls and without a lock, so threads that share one have to take turns.
 */
#include "infrastructure/persistence/database/table_mapping.h"

#include "infrastructure/persistence/database/string_list_converter.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <functional>

namespace quorvel::db {

namespace {

// A DateTime is divided down from microseconds: to whole seconds for a table, to milliseconds for
// JSON.
constexpr std::int64_t microsPerSecond = 1'000'000;
constexpr std::int64_t microsPerMilli = 1'000;

// The prefix goes in front of each quoted name as it stands, unquoted itself: names a and b with
// prefix x. give x."a", x."b". An empty list gives an empty text.
std::string joinQuoted(const std::vector<std::string>& names, std::string_view prefix = {}) {
    std::string out;
    for (const auto& name : names) {
        if (!out.empty()) {
            out += ", ";
        }
        out += prefix;
        out += quoteName(name);
    }
    return out;
}

// Feeds both Row::toString and Row::hash, so a change of format here also changes the hashes. The
// text does not tell kinds apart: the number 1 and the text "1" look the same.
std::string valueText(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "null";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return v.toIso8601String();
            } else {
                std::string out = "[";
                for (std::size_t i = 0; i < v.size(); ++i) {
                    out += (i ? ", " : "") + v[i];
                }
                return out + "]";
            }
        },
        value);
}

// An integer is taken as milliseconds, the form Row::toJson writes, and a text goes through the
// date parser. Other JSON types, a fraction such as 1.5 included, make get throw the JSON
// library's own type error, not a RowReadError.
DateTime dateTimeFromJson(const nlohmann::ordered_json& json, const std::string& field) {
    if (json.is_number_integer()) {
        return DateTime::fromMillis(json.get<std::int64_t>(), false);
    }
    const auto text = json.get<std::string>();
    const auto parsed = DateTime::tryParse(text);
    if (!parsed) {
        throw RowReadError("\"" + field + "\" is not a date and time: " + text);
    }
    return *parsed;
}

// The mask has 64 bits, so index must stay below 64 and a table can have at most 64 columns; a
// larger shift is undefined.
std::uint64_t bit(std::size_t index) {
    return std::uint64_t{1} << index;
}

} // namespace

std::string defaultLiteral(const DefaultValue& value) {
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag ? "1" : "0";
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*number);
    }
    // Only the text alternative is left here. If DefaultValue gains another type, it needs its own
    // branch above, or std::get throws.
    return sqlTextLiteral(std::get<std::string>(value));
}

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        // The character itself is already copied, so this adds the second quote that escapes it:
        // a"b becomes "a""b".
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string sqlTextLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out + "'";
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and
    // the comparison with 0xF0 would fail. Continuation bytes (10xxxxxx) are skipped, so each
    // character counts at its first byte: the two bytes of é give 1, the four bytes of an emoji
    // give 2.
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            units += c >= 0xF0 ? 2 : 1; // a four-byte sequence needs a surrogate pair
        }
    }
    return units;
}

// --- ColumnDef ---

std::string ColumnDef::constraintText() const {
    // The target column is fixed as id, and SQLite wants a referenced column to be unique, so a
    // referenced table needs id alone as its primary key. A reference takes precedence: a column
    // that has one gets no boolean check.
    if (!references.empty()) {
        return "REFERENCES " + references + " (id)";
    }
    if (kind == ColumnKind::boolean) {
        // A nullable boolean can still hold NULL, because a CHECK whose result is NULL passes in
        // SQLite.
        return "CHECK (" + quoteName(sqlName) + " IN (0, 1))";
    }
    return {};
}

// The clauses come in the order type, nullability, default, constraint. A nullable boolean "flag"
// with default false gives: "flag" INTEGER NULL DEFAULT 0 CHECK ("flag" IN (0, 1)).
std::string ColumnDef::definitionSql() const {
    std::string sql = quoteName(sqlName) + " " + sqlType() + (isNullable ? " NULL" : " NOT NULL");
    if (defaultValue) {
        sql += " DEFAULT " + defaultLiteral(*defaultValue);
    }
    if (const auto constraint = constraintText(); !constraint.empty()) {
        sql += " " + constraint;
    }
    return sql;
}

std::optional<std::string> ColumnDef::refusal(bool isNull, const std::string* text) const {
    if (kind == ColumnKind::textList) {
        return std::nullopt;
    }
    if (isNull && !isNullable) {
        return "This value can't be null";
    }
    // The length is compared only when maxLength is positive, which also keeps a negative value
    // from turning into a huge std::size_t. With a maximum of 3, "EUR" passes and "EURO" is
    // refused.
    if (text && maxLength > 0 && utf16Length(*text) > std::size_t(maxLength)) {
        return "Must at most be " + std::to_string(maxLength) + " characters long.";
    }
    return std::nullopt;
}

// --- TableSchema ---

TableSchema::TableSchema(std::string sqlName_, std::string rowClass_, std::vector<ColumnDef> columns_,
                         std::vector<std::string> primaryKey_)
    : sqlName(std::move(sqlName_)), rowClass(std::move(rowClass_)), columns(std::move(columns_)),
      primaryKey(std::move(primaryKey_)) {
    // Both maps hold positions in columns, so the columns must not be reordered or changed after
    // construction. For a repeated name emplace keeps the first position.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        _bySqlName.emplace(columns[i].sqlName, i);
        _byField.emplace(columns[i].field, i);
    }
}

// The lookup is case-sensitive, although SQLite itself ignores case in column names.
std::optional<std::size_t> TableSchema::columnIndex(std::string_view name) const {
    const auto it = _bySqlName.find(name);
    return it == _bySqlName.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::size_t> TableSchema::fieldIndex(std::string_view field) const {
    const auto it = _byField.find(field);
    return it == _byField.end() ? std::nullopt : std::optional(it->second);
}

std::string TableSchema::createSql() const {
    // IF NOT EXISTS leaves a table that is already there untouched, so a column changed in the
    // declaration does not reach an existing database through this statement.
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quoteName(sqlName) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + columns[i].definitionSql();
    }
    return sql + ", PRIMARY KEY (" + joinQuoted(primaryKey) + "))";
}

const std::string& TableSchema::insertSql(std::uint64_t present, std::size_t rows) const {
    // Each pair of mask and row count is built once. Map nodes stay in place when others are
    // added, so a returned reference remains valid as long as the schema.
    auto [it, added] = _insertSql.try_emplace({present, rows});
    if (added) {
        std::vector<std::string> names;
        std::string placeholders;
        // Walking the columns by index makes the names follow declared order, the same order as
        // Row::columnMap, so its values can be bound one after the other. For columns a, b, c with
        // mask 0b101 and two rows the result is ("a", "c") VALUES (?, ?), (?, ?).
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (present & bit(i)) {
                names.push_back(columns[i].sqlName);
                placeholders += placeholders.empty() ? "?" : ", ?";
            }
        }
        std::string values;
        // At least one row is needed; zero would leave VALUES without a tuple.
        for (std::size_t row = 0; row < rows; ++row) {
            values += (row ? ", (" : "(") + placeholders + ")";
        }
        it->second = "INSERT INTO " + quoteName(sqlName) + " (" + joinQuoted(names) + ") VALUES " + values;
    }
    return it->second;
}

const std::string& TableSchema::upsertSql(std::uint64_t present, std::size_t rows) const {
    auto [it, added] = _upsertSql.try_emplace({present, rows});
    if (added) {
        std::string updates;
        // Only the columns in the mask are overwritten on a conflict. A nullable field that is
        // null is not in the mask, so the stored value stays: an upsert cannot clear it by passing
        // null.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (present & bit(i)) {
                const auto name = quoteName(columns[i].sqlName);
                updates += (updates.empty() ? "" : ", ") + name + " = excluded." + name;
            }
        }
        it->second = insertSql(present, rows) + " ON CONFLICT (" + joinQuoted(primaryKey) +
                     ") DO UPDATE SET " + updates;
    }
    return it->second;
}

// --- Row ---

Row::Row(const TableSchema& table, std::vector<Value> values) : _table(&table), _values(std::move(values)) {
    // A short list is filled up with nulls and a long one is cut, so each column index is also a
    // valid index into _values.
    _values.resize(_table->columns.size());
}

const Value& Row::operator[](std::string_view field) const {
    const auto index = _table->fieldIndex(field);
    if (!index) {
        throw std::out_of_range(_table->rowClass + " has no field " + std::string(field));
    }
    return _values[*index];
}

std::optional<std::string> Row::text(std::string_view field) const {
    // An empty result means either a null or a field of another kind; only an unknown field name
    // throws. The other typed getters below work alike, with textList giving an empty list
    // instead.
    const auto* v = std::get_if<std::string>(&(*this)[field]);
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<std::int64_t> Row::integer(std::string_view field) const {
    const auto* v = std::get_if<std::int64_t>(&(*this)[field]);
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<bool> Row::boolean(std::string_view field) const {
    const auto* v = std::get_if<bool>(&(*this)[field]);
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<DateTime> Row::dateTime(std::string_view field) const {
    const auto* v = std::get_if<DateTime>(&(*this)[field]);
    return v ? std::optional(*v) : std::nullopt;
}

std::vector<std::string> Row::textList(std::string_view field) const {
    const auto* v = std::get_if<std::vector<std::string>>(&(*this)[field]);
    return v ? *v : std::vector<std::string>{};
}

// The pointers lead into this row's own values and are valid only while the row lives and is not
// assigned to.
std::vector<std::pair<std::size_t, const Value*>> Row::columnMap() const {
    std::vector<std::pair<std::size_t, const Value*>> map;
    map.reserve(_values.size());
    for (std::size_t i = 0; i < _values.size(); ++i) {
        // A null is left out where the column allows it, so on insert the column's default, or
        // NULL, applies. A null in a NOT NULL column stays in, for the check to refuse it.
        if (!isNull(_values[i]) || !_table->columns[i].isNullable) {
            map.emplace_back(i, &_values[i]);
        }
    }
    return map;
}

nlohmann::ordered_json Row::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // The fields of a table are distinct: append them without looking each one up first.
    auto& members = json.get_ref<nlohmann::ordered_json::object_t&>();
    members.reserve(_values.size());
    for (std::size_t i = 0; i < _values.size(); ++i) {
        const auto& field = _table->columns[i].field;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    // Nulls are written out, so the JSON has every field of the table, in column
                    // order.
                    members.emplace_back(field, nullptr);
                } else if constexpr (std::is_same_v<T, DateTime>) {
                    members.emplace_back(field, v.microsecondsSinceEpoch() / microsPerMilli); // toward zero
                } else {
                    members.emplace_back(field, v);
                }
            },
            _values[i]);
    }
    return json;
}

Row Row::fromJson(const TableSchema& table, const nlohmann::ordered_json& json) {
    std::vector<Value> values(table.columns.size());
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& column = table.columns[i];
        const auto it = json.find(column.field);
        if (it == json.end() || it->is_null()) {
            // A declared default does not help here: a NOT NULL field must be in the JSON even
            // when its column has a default. A nullable one just stays null.
            if (!column.isNullable) {
                throw RowReadError(table.rowClass + ": \"" + column.field + "\" is missing or null");
            }
            continue;
        }
        // A value of the wrong JSON type throws the JSON library's type error, not RowReadError.
        // For integers a fraction is accepted and cut, 2.7 becoming 2.
        switch (column.kind) {
        case ColumnKind::text:
            values[i] = it->get<std::string>();
            break;
        case ColumnKind::integer:
            values[i] = it->get<std::int64_t>();
            break;
        case ColumnKind::boolean:
            values[i] = it->get<bool>();
            break;
        case ColumnKind::dateTime:
            values[i] = dateTimeFromJson(*it, column.field);
            break;
        case ColumnKind::textList:
            values[i] = it->get<std::vector<std::string>>();
            break;
        }
    }
    return Row(table, std::move(values));
}

std::string Row::toString() const {
    std::string out = _table->rowClass + "(";
    for (std::size_t i = 0; i < _values.size(); ++i) {
        out += (i ? ", " : "") + _table->columns[i].field + ": " + valueText(_values[i]);
    }
    return out + ")";
}

bool Row::operator==(const Row& other) const {
    // Tables are compared by address, so rows of two separately built schemas differ even if name
    // and values agree.
    return this == &other || (_table == other._table && _values == other._values);
}

std::size_t Row::hash() const {
    std::size_t seed = std::hash<std::string>{}(_table->sqlName);
    for (const auto& value : _values) {
        // Mixes each value into the running seed, so the same values in other columns usually give
        // another hash. Equal rows hash alike only as long as equal values have equal texts in
        // valueText.
        seed ^=
            std::hash<std::string>{}(valueText(value)) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

// --- TableMapping ---

TableMapping::TableMapping(const TableSchema& schema, std::string alias)
    : _schema(&schema), _alias(alias.empty() ? schema.sqlName : std::move(alias)) {}

const ColumnDef* TableMapping::column(std::string_view name) const {
    const auto index = _schema->columnIndex(name);
    return index ? &_schema->columns[*index] : nullptr;
}

std::vector<std::pair<std::string, std::string>>
TableMapping::integrityFailures(std::span<const std::pair<std::size_t, const Value*>> columnMap,
                                bool isInserting) const {
    std::vector<std::pair<std::string, std::string>> failures;
    std::size_t next = 0;
    for (std::size_t i = 0; i < _schema->columns.size(); ++i) {
        const auto& column = _schema->columns[i];
        const Value* value = nullptr;
        // Columns and map are walked side by side, so the map must be sorted by column index. With
        // entries for 0 and 2, column 1 skips entry 0, meets 2 and counts as absent; an entry out
        // of order would be passed over.
        while (next < columnMap.size() && columnMap[next].first < i) {
            ++next;
        }
        if (next < columnMap.size() && columnMap[next].first == i) {
            value = columnMap[next].second;
        }
        if (column.kind == ColumnKind::textList) {
            continue; // converted on its own, never checked
        }
        if (value) {
            if (auto why = column.refusal(isNull(*value), std::get_if<std::string>(value))) {
                failures.emplace_back(column.field, std::move(*why));
            }
        } else if (column.required() && isInserting) {
            // Absence matters only on insert, as an update may carry just some columns.
            // Row::columnMap keeps every NOT NULL column, so this applies to maps put together in
            // another way.
            failures.emplace_back(column.field, "This value was required, but isn't present");
        }
    }
    return failures;
}

void TableMapping::verify(const Row& row, bool isInserting) const {
    // The map's pointers refer to row, while the failures are texts of their own and outlast the
    // map.
    const auto failures = integrityFailures(row.columnMap(), isInserting);
    if (!failures.empty()) {
        throw DataVerificationError(integrityFailureText(row, failures));
    }
}

std::string integrityFailureText(const Row& row,
                                 const std::vector<std::pair<std::string, std::string>>& failures) {
    std::string text = "Sorry, " + row.toString() + " cannot be used for that because: \n";
    for (const auto& [field, message] : failures) {
        text += "\u2022 " + field + ": " + message + "\n";
    }
    return text;
}

Row TableMapping::readRow(const SQLite::Statement& statement, std::string_view prefix) const {
    const auto& columns = _schema->columns;
    std::vector<Value> values(columns.size());
    const int resultColumns = statement.getColumnCount();
    std::string name;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& column = columns[i];
        // With a prefix the expected name is, for example, tickets.id, which keeps the equally
        // named columns of joined tables apart. The statement must stand on a result row.
        name = prefix.empty() ? column.sqlName : std::string(prefix) + "." + column.sqlName;
        // "SELECT *" gives the columns in declared order: take them by position, by name otherwise.
        const int at = int(i);
        // The name is compared even at the expected position, so a result with another column
        // order or extra columns is still read correctly. A name missing from the result makes
        // getColumn throw.
        const bool inPlace = at < resultColumns && name == statement.getColumnName(at);
        const auto stored = inPlace ? statement.getColumn(at) : statement.getColumn(name.c_str());
        if (stored.isNull()) {
            if (!column.isNullable) {
                throw RowReadError(_schema->rowClass + ": column " + name + " is NULL");
            }
            continue;
        }
        switch (column.kind) {
        case ColumnKind::text:
            values[i] = stored.getString();
            break;
        case ColumnKind::integer:
            values[i] = std::int64_t{stored.getInt64()};
            break;
        case ColumnKind::boolean:
            values[i] = stored.getInt64() != 0;
            break;
        case ColumnKind::dateTime:
            // Tables hold whole seconds, so a time read back has lost its fraction: 1,700,000
            // microseconds are stored as 1 and return as one second.
            values[i] = DateTime::fromSeconds(stored.getInt64(), false);
            break;
        case ColumnKind::textList:
            values[i] = StringListConverter::fromSql(stored.getString());
            break;
        }
    }
    return Row(*_schema, std::move(values));
}

std::string TableMapping::selectList() const {
    std::string out;
    const auto alias = quoteName(_alias);
    for (const auto& column : _schema->columns) {
        // The dot is inside the quotes of the result name: table partners gives "partners"."id" AS
        // "partners.id". The query must introduce the table under this same alias.
        out += (out.empty() ? "" : ", ") + alias + "." + quoteName(column.sqlName) + " AS " +
               quoteName(_alias + "." + column.sqlName);
    }
    return out;
}

std::size_t TableMapping::hash() const {
    // Uses the two names that operator== compares, so equal mappings hash alike even when their
    // schemas are different objects.
    return std::hash<std::string>{}(_alias)*31 + std::hash<std::string>{}(_schema->sqlName);
}

// SQLite counts parameters from 1, so the first value goes to index 1.
void bindValue(SQLite::Statement& statement, int index, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                statement.bind(index);
            } else if constexpr (std::is_same_v<T, std::string>) {
                statement.bind(index, v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                statement.bind(index, v);
            } else if constexpr (std::is_same_v<T, bool>) {
                statement.bind(index, v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                statement.bind(index,
                               v.microsecondsSinceEpoch() / microsPerSecond); // whole seconds, toward zero
            } else {
                // The JSON text is a temporary, which works because bind has SQLite copy it.
                statement.bind(index, StringListConverter::toSql(v));
            }
        },
        value);
}

} // namespace quorvel::db
