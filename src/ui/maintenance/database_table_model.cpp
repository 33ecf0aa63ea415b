/*
 * Serves one page of database rows to a table view, holding the column names and values until the
 * next setPage().
 */
#include "ui/maintenance/database_table_model.h"

namespace quorvel {

void DatabaseTableModel::setPage(QStringList columns, std::vector<QVariantList> rows) {
    // The reset brackets both assignments, so that views never see new columns with old rows.
    beginResetModel();
    _columns = std::move(columns);
    _rows = std::move(rows);
    endResetModel();
}

int DatabaseTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

int DatabaseTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_columns.size());
}

QVariant DatabaseTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || std::size_t(index.row()) >= _rows.size())
        return {};
    // value() gives an empty variant for a column past the end of a short row, so such a cell also
    // reads NULL.
    const QVariant value = _rows[std::size_t(index.row())].value(index.column());
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    return value;
}

QVariant DatabaseTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return _columns.value(section);
    // Counts within the page: its first row is 1 whatever the offset in the table.
    return section + 1;
}

Qt::ItemFlags DatabaseTableModel::flags(const QModelIndex& index) const {
    // Read-only: selectable to read, never editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace quorvel
