/*
 * Lets the user read the local database table by table and page by page. Choosing a table counts
 * its rows and shows its first page; the two buttons ask for the page before or after the current
 * offset. showPage() is where the rows, the position label and the state of the buttons are set
 * together, so they stay in step. Standard exceptions from the database are logged, and the
 * browser goes on with what it has.
 */
#include "ui/maintenance/database_browser_widget.h"

#include "core/application/persistence/database_browser_interface.h"
#include "core/platform/log.h"
#include "ui/common/plain_label.h"
#include "ui/maintenance/database_table_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel {

DatabaseBrowserWidget::DatabaseBrowserWidget(std::shared_ptr<DatabaseBrowserInterface> database,
                                             QWidget* parent)
    : QWidget(parent), _database(std::move(database)), _tables(new QListWidget(this)),
      _rows(new QTableView(this)), _model(new DatabaseTableModel(this)), _previous(new QPushButton(this)),
      _position(new PlainLabel(this)), _next(new QPushButton(this)) {
    setObjectName(QStringLiteral("databaseBrowser"));
    _tables->setObjectName(QStringLiteral("dbTables"));
    _tables->setMaximumWidth(220);
    _rows->setObjectName(QStringLiteral("dbRows"));
    _rows->setModel(_model);
    _rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _rows->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    _rows->horizontalHeader()->setDefaultSectionSize(140);
    _previous->setObjectName(QStringLiteral("dbPreviousRows"));
    _previous->setText(QStringLiteral("◀"));
    _position->setObjectName(QStringLiteral("dbRowsLabel"));
    _next->setObjectName(QStringLiteral("dbNextRows"));
    _next->setText(QStringLiteral("▶"));

    auto* right = new QVBoxLayout;
    right->addWidget(_rows, 1);
    auto* pager = new QHBoxLayout;
    pager->addStretch(1);
    pager->addWidget(_previous);
    pager->addWidget(_position);
    pager->addWidget(_next);
    pager->addStretch(1);
    right->addLayout(pager);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_tables);
    layout->addLayout(right, 1);

    // Connected before the list is filled, so that selecting the first row below already loads its
    // table.
    connect(_tables, &QListWidget::currentTextChanged, this, &DatabaseBrowserWidget::showTable);
    connect(_previous, &QPushButton::clicked, this,
            [this] { showPage(std::max<std::int64_t>(0, _offset - pageSize)); });
    connect(_next, &QPushButton::clicked, this, [this] { showPage(_offset + pageSize); });
    try {
        _tables->addItems(_database->tableNames());
    } catch (const std::exception& error) {
        log::e("Test screen - the database tables cannot be listed", error.what());
    }
    // With no table to select, showPage(0) still runs, which sets the label to "0 / 0" and
    // disables both buttons.
    if (_tables->count() > 0)
        _tables->setCurrentRow(0);
    else
        showPage(0);
}

void DatabaseBrowserWidget::showTable(const QString& table) {
    _table = table;
    try {
        _count = _database->rowCount(table);
    } catch (const std::exception& error) {
        log::e("Test screen - the table cannot be counted", error.what());
        // Resets the count, which would otherwise still be that of the previous table.
        _count = 0;
    }
    showPage(0);
}

void DatabaseBrowserWidget::showPage(std::int64_t offset) {
    _offset = offset;
    QStringList columns;
    std::vector<QVariantList> rows;
    if (!_table.isEmpty()) {
        try {
            columns = _database->columnNames(_table);
            rows = _database->rows(_table, _offset, pageSize);
        } catch (const std::exception& error) {
            log::e("Test screen - the table cannot be read", error.what());
        }
    }
    // Taken before the rows are moved into the model, after which their size no longer tells
    // anything.
    const auto shown = std::int64_t(rows.size());
    _model->setPage(std::move(columns), std::move(rows));
    _position->setText(shown == 0
                           ? QStringLiteral("0 / %1").arg(_count)
                           : QStringLiteral("%1-%2 / %3").arg(_offset + 1).arg(_offset + shown).arg(_count));
    // With 250 rows and offset 200, 50 rows come back: the label reads "201-250 / 250", and the
    // next button is off since 250 < 250 is false.
    _previous->setEnabled(_offset > 0);
    _next->setEnabled(_offset + shown < _count);
}

} // namespace quorvel
