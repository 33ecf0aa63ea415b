#pragma once

#include "ui/maintenance/log_view_state.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace quorvel {

class LogListModel;
class LogStorageManagerInterface;
class TimerSource;

// The logs viewer: the lines the process keeps in memory, searched, filtered by level and paged by a
// hundred, with Copy, Export and Clear. Lines logged while it is open appear after Refresh or a clear.
// objectNames: logsBackButton, logsRefreshButton, logsCounters, logsPageBadge, logsSearchField,
// logsLevelFilter, logsPager (logsFirstPage, logsPreviousPage, logsPagerLabel, logsNextPage, logsLastPage),
// logsLoading, logsEmpty, logsList, logsCopyButton, logsExportButton, logsClearButton.
class LogsViewerWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<LogStorageManagerInterface> logStorage;
        // Times the long press that copies a line.
        std::shared_ptr<TimerSource> timers;
    };

    explicit LogsViewerWidget(Services services, QWidget* parent = nullptr);
    ~LogsViewerWidget() override;

    const LogViewState& state() const { return _state; }
    bool isLoading() const { return _loading; }

signals:
    // After each load, ended well or not.
    void loaded();
    // After an export or a clear has reported its outcome.
    void exportEnded();
    void clearEnded();

private:
    QCoro::Task<> _loadLogs();
    void _copyAllLogs();
    QCoro::Task<> _exportLogs();
    void _clearLogs();
    QCoro::Task<> _clearConfirmed();
    QString _getLevelLabel(LogLevel level) const;

    QWidget* buildHeader();
    QWidget* buildFilters();
    QWidget* buildPager();
    QWidget* buildButtons();
    void redraw();
    void copyLine(const QModelIndex& index);
    void showExported(const QString& path, int count);
    // Whether the page is still shown, so an answer that comes late may still speak.
    bool isShown() const;

    std::shared_ptr<LogStorageManagerInterface> _storage;
    LogViewState _state;
    bool _loading = true;

    QLabel* _counters = nullptr;
    QLabel* _pageBadge = nullptr;
    QLineEdit* _search = nullptr;
    QComboBox* _levels = nullptr;
    QWidget* _pager = nullptr;
    QToolButton* _first = nullptr;
    QToolButton* _previous = nullptr;
    QLabel* _pagerLabel = nullptr;
    QToolButton* _next = nullptr;
    QToolButton* _last = nullptr;
    QStackedWidget* _body = nullptr;
    QListView* _list = nullptr;
    LogListModel* _model = nullptr;
};

} // namespace quorvel
