/*
 * Flattens table rows into one array of cells, row after row, and binds them to SQL statements. A
 * batch is filled from complete rows, or in place by startRow and then finishRow, which checks the
 * row. Each row also gets a bit mask of the columns it writes, which bind follows. Text cells are
 * pointers, so their strings must outlive the binding.
 */
#include "infrastructure/persistence/database/row_batch.h"

#include "infrastructure/persistence/database/string_list_converter.h"

#include <SQLiteCpp/Statement.h>

namespace quorvel::db {

namespace {

bool isNullCell(const RowBatch::Cell& cell) {
    return std::holds_alternative<std::monostate>(cell);
}

} // namespace

RowBatch RowBatch::of(const TableMapping& table, const std::vector<Row>& rows) {
    RowBatch batch(table);
    batch.reserve(rows.size());
    for (const auto& row : rows) {
        // A refused row throws here, and the batch built so far is dropped with it.
        table.verify(row);
        const auto cells = batch.startRow();
        const auto& values = row.values();
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, std::string>) {
                        // Points into the caller's rows, which must therefore outlive the batch.
                        cells[i] = &value;
                    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                        // The converted text is a temporary, so the batch stores it before a cell
                        // points to it.
                        cells[i] = batch.keep(StringListConverter::toSql(value));
                    } else {
                        cells[i] = value;
                    }
                },
                values[i]);
        }
        batch._present.push_back(batch.presentOf(cells));
    }
    return batch;
}

void RowBatch::reserve(std::size_t rows) {
    _cells.reserve(rows * _table->columns().size());
    _present.reserve(rows);
}

// Growing the array may move it, so a span from an earlier call is invalid after this one unless
// reserve made room.
std::span<RowBatch::Cell> RowBatch::startRow() {
    const auto width = _table->columns().size();
    _cells.resize(_cells.size() + width);
    return std::span(_cells).last(width);
}

// One bit per column in 64 bits, so a table may have at most 64 columns.
std::uint64_t RowBatch::presentOf(std::span<const Cell> cells) const {
    std::uint64_t present = 0;
    const auto& columns = _table->columns();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Only a null in a nullable column is left out. With a filled id and two nullable columns
        // holding null and 7, bits 0 and 2 are set and the mask is 5.
        if (!isNullCell(cells[i]) || !columns[i].isNullable) {
            present |= std::uint64_t{1} << i;
        }
    }
    return present;
}

void RowBatch::finishRow() {
    const auto cells = std::span<const Cell>(_cells).last(_table->columns().size());
    const auto& columns = _table->columns();
    bool fails = false;
    for (std::size_t i = 0; i < cells.size() && !fails; ++i) {
        const auto* text = std::get_if<const std::string*>(&cells[i]);
        fails = columns[i].refusal(isNullCell(cells[i]), text ? *text : nullptr).has_value();
    }
    // Pushed before the failure is raised, as the index passed to rowOf counts this row. The copy
    // rowOf makes is paid for only on failure.
    _present.push_back(presentOf(cells));
    if (fails) {
        _table->verify(rowOf(_present.size() - 1)); // throws with the row's failure text
    }
}

// Cells hold the returned address until bind, so stored strings must stay in place as more are
// added.
const std::string* RowBatch::keep(std::string text) {
    return &_kept.emplace_back(std::move(text));
}

// With a width of 5, row 2 is cells 10 to 14.
std::span<const RowBatch::Cell> RowBatch::cellsOf(std::size_t row) const {
    const auto width = _table->columns().size();
    return std::span(_cells).subspan(row * width, width);
}

Row RowBatch::rowOf(std::size_t row) const {
    std::vector<Value> values;
    for (const auto& cell : cellsOf(row)) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, const std::string*>) {
                    values.emplace_back(*value);
                } else {
                    values.emplace_back(value);
                }
            },
            cell);
    }
    return Row(_table->schema(), std::move(values));
}

// Returns the next free index, so rows can be bound one after another. A skipped column uses no
// parameter: mask 5 from index 1 binds columns 0 and 2 to 1 and 2 and returns 3. The statement's
// parameters must match the mask.
int RowBatch::bind(SQLite::Statement& statement, std::size_t row, int index) const {
    const auto cells = cellsOf(row);
    const auto present = _present[row];
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!(present & (std::uint64_t{1} << i))) {
            continue;
        }
        // Every run binds all of its parameters anew, and the texts outlive it: they need no copy.
        if (const auto* text = std::get_if<const std::string*>(&cells[i])) {
            statement.bindNoCopy(index++, **text);
        } else {
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, std::monostate>) {
                        // Reached by a null in a column that is not nullable, whose bit is set
                        // regardless.
                        statement.bind(index++);
                    } else if constexpr (!std::is_same_v<T, const std::string*>) {
                        bindValue(statement, index++, Value(value));
                    }
                },
                cells[i]);
        }
    }
    return index;
}

// Positions follow the order of the fields given, not that of the table. A field without an index
// throws here, before any row is read.
RowLayout::RowLayout(const TableSchema& table, std::initializer_list<std::string_view> fields) {
    for (const auto field : fields) {
        _positions.push_back(table.fieldIndex(field).value());
    }
}

} // namespace quorvel::db
