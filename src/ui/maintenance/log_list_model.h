#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QStringList>

namespace quorvel {

// The rows of one page of the logs viewer: each line whole (what a copy takes), its number and its colour.
class LogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { numberRole = Qt::UserRole + 1, colorRole };

    using QAbstractListModel::QAbstractListModel;

    // The lines of the page; the first is numbered `firstNumber`.
    void setPage(const QStringList& lines, int firstNumber);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList _lines;
    QList<QColor> _colors; // found once per page: a line may be 100 KB long
    int _firstNumber = 1;
};

} // namespace quorvel
