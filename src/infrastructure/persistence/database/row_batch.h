#pragma once

#include "infrastructure/persistence/database/table_mapping.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace SQLite {
class Statement;
}

namespace quorvel::db {

// The rows of one table as a write binds them, every one already verified. A row holds a place per column of
// the table; a null place of a nullable column is absent from the write, so the column keeps its default or,
// on update, its stored value. Texts are referred to, not copied: what they refer to must outlive the write.
class RowBatch {
public:
    using Cell = std::variant<std::monostate, const std::string*, std::int64_t, bool, DateTime>;

    explicit RowBatch(const TableMapping& table) : _table(&table) {}
    // A copy would refer to the texts its original keeps.
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;
    RowBatch(RowBatch&&) = default;
    RowBatch& operator=(RowBatch&&) = default;
    // Rows as they stand, each verified with its own failure text; the rows must outlive the batch.
    static RowBatch of(const TableMapping& table, const std::vector<Row>& rows);

    const TableMapping& table() const { return *_table; }
    std::size_t size() const { return _present.size(); }
    bool empty() const { return _present.empty(); }
    // The columns row `row` carries, a bit per column index.
    std::uint64_t presentColumns(std::size_t row) const { return _present[row]; }
    // Binds the columns the row carries, in column order, from parameter `index` on; returns the next index.
    int bind(SQLite::Statement& statement, std::size_t row, int index) const;

    void reserve(std::size_t rows);
    // Adds a row of nulls and returns its places, to be filled before the next call; finishRow verifies it.
    std::span<Cell> startRow();
    // Throws DataVerificationError, with the text a Row of the same values gets, when the row cannot be
    // written.
    void finishRow();
    // A text kept by the batch itself, for values that exist nowhere else.
    const std::string* keep(std::string text);

private:
    std::uint64_t presentOf(std::span<const Cell> cells) const;
    std::span<const Cell> cellsOf(std::size_t row) const;
    Row rowOf(std::size_t row) const;

    const TableMapping* _table;
    std::vector<Cell> _cells; // the places of every row, row after row
    std::vector<std::uint64_t> _present;
    std::deque<std::string> _kept;
};

namespace detail {
template <class T> constexpr bool isOptional = false;
template <class T> constexpr bool isOptional<std::optional<T>> = true;
template <class T>
constexpr bool holdsText = std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>;
} // namespace detail

// Where the fields of one kind of row go in its table, looked up once. Values are given in the order of the
// fields; an empty optional leaves its place null. Texts must outlive the batch.
class RowLayout {
public:
    RowLayout(const TableSchema& table, std::initializer_list<std::string_view> fields);

    template <class... Values> void append(RowBatch& batch, Values&&... values) const {
        static_assert(
            ((!detail::holdsText<std::remove_cvref_t<Values>> || std::is_lvalue_reference_v<Values>)&&...),
            "a text is referred to by the batch: it cannot be a temporary");
        const auto cells = batch.startRow();
        std::size_t next = 0;
        ((cells[_positions[next++]] = cell(values)), ...);
        batch.finishRow();
    }

private:
    template <class T> static RowBatch::Cell cell(const T& value) {
        if constexpr (detail::isOptional<T>) {
            return value ? cell(*value) : RowBatch::Cell();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return &value;
        } else if constexpr (std::is_same_v<T, const std::string*>) {
            return value ? RowBatch::Cell(value) : RowBatch::Cell();
        } else {
            return value;
        }
    }

    std::vector<std::size_t> _positions;
};

} // namespace quorvel::db
