/*
 * Serves one page of log lines to a view, with the number and colour of a line under roles of
 * their own.
 */
#include "ui/maintenance/log_list_model.h"

#include "ui/maintenance/log_view_state.h"

namespace quorvel {

void LogListModel::setPage(const QStringList& lines, int firstNumber) {
    beginResetModel();
    _lines = lines;
    _firstNumber = firstNumber;
    _colors.clear();
    _colors.reserve(lines.size());
    // _colors gets one entry per line in the same order, which lets data() index both lists by
    // row.
    for (const QString& line : lines)
        _colors.append(LogViewState::getLogColor(line));
    endResetModel();
}

int LogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_lines.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _lines.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return _lines[index.row()];
    case numberRole:
        return _firstNumber + index.row();
    case colorRole:
        return _colors[index.row()];
    default:
        return {};
    }
}

} // namespace quorvel
