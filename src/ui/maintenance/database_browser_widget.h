#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace quorvel {

class DatabaseBrowserInterface;
class DatabaseTableModel;

// A read-only browser of every table of the local database: the tables at the left, the rows of the one
// chosen at the right, a hundred at a time. objectNames: dbTables, dbRows, dbPreviousRows, dbRowsLabel,
// dbNextRows.
class DatabaseBrowserWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t pageSize = 100;

    explicit DatabaseBrowserWidget(std::shared_ptr<DatabaseBrowserInterface> database,
                                   QWidget* parent = nullptr);

    QSize sizeHint() const override { return {900, 520}; }

private:
    void showTable(const QString& table);
    void showPage(std::int64_t offset);

    std::shared_ptr<DatabaseBrowserInterface> _database;
    QListWidget* _tables;
    QTableView* _rows;
    DatabaseTableModel* _model;
    QPushButton* _previous;
    QLabel* _position;
    QPushButton* _next;
    QString _table;
    std::int64_t _offset = 0;
    std::int64_t _count = 0;
};

} // namespace quorvel
