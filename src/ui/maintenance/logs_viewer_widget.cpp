/*
 * Builds the viewer page and drives it from one LogViewState: the controls change the state, and
 * redraw() then carries it into the counters, the pager and the list model. Loading, exporting and
 * clearing are coroutines on the storage; each holds its own storage pointer and a QPointer to the
 * widget, since the widget may be destroyed while they wait. A load replaces the lines and
 * redraws, and a confirmed clear runs a load before it reports. The build methods have to run
 * before the first redraw(), which uses the widgets they create.
 */
#include "ui/maintenance/logs_viewer_widget.h"

#include "core/application/persistence/log_storage_manager_interface.h"
#include "core/platform/log.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/common/snack_bar.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/maintenance/log_list_model.h"
#include "ui/maintenance/log_row_delegate.h"
#include "ui/maintenance/long_press_filter.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <iostream>

namespace quorvel {

namespace {

using namespace std::chrono_literals;

const QColor kLogsSnackGreen(0x4C, 0xAF, 0x50);
const QColor kLogsExportBlue(0x19, 0x76, 0xD2);
constexpr auto kLogsStandardSnack = 4s;
constexpr auto kLogsFailureSnack = 5s;
constexpr auto kLogsLineCopiedSnack = 1s;

// The combo box is filled in this order and its index looks the level up here, so the two can't
// drift apart.
const QList<LogLevel> kLogsLevels{LogLevel::all, LogLevel::debug, LogLevel::info, LogLevel::warning,
                                  LogLevel::error};

// The export's progress goes to the standard output, never to the log it exports.
void logsConsole(const QString& text) {
    // std::endl flushes, so each step shows at once, even while the export is still waiting.
    std::cout << text.toStdString() << std::endl;
}

QToolButton* logsHeaderButton(const QString& name, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 22px; border: none; }"));
    return button;
}

QToolButton* logsPagerButton(const QString& name, const QString& text, const QString& tooltip,
                             QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setMinimumSize(40, 32);
    button->setStyleSheet(QStringLiteral("QToolButton { font-size: 16px; color: #0F999A; border: 1px solid "
                                         "#D8D8D8; border-radius: 4px; background: white; }"
                                         "QToolButton:disabled { color: #BDBDBD; }"));
    return button;
}

QPushButton* logsBottomButton(const QString& name, const QString& label, const QColor& fill,
                              QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px;"
                                         " font-weight: 700; border: none; border-radius: 8px; }"
                                         "QPushButton:focus { border: 2px solid #333333; }")
                              .arg(fill.name()));
    return button;
}

} // namespace

// The header, filters and pager are built first, then the body and the buttons; redraw() comes
// after them because it needs _pager, _body and _model. services is taken apart by move: the
// storage goes to the member, the timers to the long press filter.
LogsViewerWidget::LogsViewerWidget(Services services, QWidget* parent)
    : QWidget(parent), _storage(std::move(services.logStorage)) {
    setObjectName(QStringLiteral("logsViewer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    layout->addWidget(buildHeader());
    layout->addWidget(buildFilters());
    layout->addWidget(buildPager());

    _body = new QStackedWidget(this);
    _body->setObjectName(QStringLiteral("logsBody"));
    auto* loading = new QWidget(_body);
    loading->setObjectName(QStringLiteral("logsLoading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(
        new CircularProgressIndicator(CustomTheme::teal, CustomTheme::border, 4, loading), 0,
        Qt::AlignCenter);
    auto* empty = new PlainLabel(S::of(this).logsNoLogs(), _body);
    empty->setObjectName(QStringLiteral("logsEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 16px;"));

    _list = new QListView(_body);
    _list->setObjectName(QStringLiteral("logsList"));
    _model = new LogListModel(_list);
    _list->setModel(_model);
    _list->setItemDelegate(new LogRowDelegate(_list));
    // One height for every row: the view lays out and paints only the rows in sight.
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setFrameShape(QFrame::NoFrame);
    // A long press gives copyLine() the index of its row; selection and editing are off, so this
    // is how a single line gets copied.
    auto* longPress = new LongPressFilter(_list, std::move(services.timers));
    connect(longPress, &LongPressFilter::longPressed, this, &LogsViewerWidget::copyLine);

    // The order sets the indexes that redraw() picks by number: 0 loading, 1 empty, 2 list.
    _body->addWidget(loading);
    _body->addWidget(empty);
    _body->addWidget(_list);
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(12, 0, 12, 0);
    bodyRow->addWidget(_body);
    layout->addLayout(bodyRow, 1);
    layout->addWidget(buildButtons());

    // _loading starts true, so this first drawing shows the loading page before any read has
    // begun.
    redraw();
    // Queued, so the first load starts from the event loop after the constructor has returned, and
    // the owner can connect to loaded() in time. With the widget as context, the call is dropped
    // if the widget goes first. The local task handle may end at once: a QCoro task starts eagerly
    // and runs on without it.
    QMetaObject::invokeMethod(
        this, [this] { auto loading = _loadLogs(); }, Qt::QueuedConnection);
}

LogsViewerWidget::~LogsViewerWidget() = default;

QWidget* LogsViewerWidget::buildHeader() {
    const S s = S::of(this);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("logsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#logsHeader { background: #0F999A; }"
                                         "QLabel { color: white; background: transparent; }"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(8, 8, 12, 10);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    auto* back = logsHeaderButton(QStringLiteral("logsBackButton"), s.cancel(), header);
    back->setText(QStringLiteral("←"));
    // If pop() answers false, the advanced settings take the place of this screen, so Back still
    // leads somewhere. Without a navigator the click does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        Navigator* navigator = Navigator::of(this);
        if (navigator && !navigator->pop())
            navigator->replaceWith(QString(RouteName::advancedSettings));
    });
    auto* title = new PlainLabel(s.logsViewerTitle(), header);
    title->setObjectName(QStringLiteral("logsTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    auto* refresh = logsHeaderButton(QStringLiteral("logsRefreshButton"), s.logsRefresh(), header);
    refresh->setIcon(QIcon(
        svg_icon::pixmap(QStringLiteral("assets/icones/refresh.svg"), 24, Qt::white, devicePixelRatioF())));
    refresh->setIconSize(QSize(24, 24));
    // Takes the same path as the first load, so a refresh that finds lines also jumps to the last
    // page.
    connect(refresh, &QToolButton::clicked, this, [this] { auto loading = _loadLogs(); });
    top->addWidget(back);
    top->addWidget(title, 1);
    top->addWidget(refresh);
    column->addLayout(top);

    auto* counters = new QHBoxLayout;
    counters->setContentsMargins(8, 0, 0, 0);
    _counters = new PlainLabel(header);
    _counters->setObjectName(QStringLiteral("logsCounters"));
    _counters->setStyleSheet(QStringLiteral("font-size: 14px;"));
    _pageBadge = new PlainLabel(header);
    _pageBadge->setObjectName(QStringLiteral("logsPageBadge"));
    _pageBadge->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; border: 1px solid white;"
                                             " border-radius: 10px; padding: 2px 10px;"));
    counters->addWidget(_counters, 1);
    counters->addWidget(_pageBadge);
    column->addLayout(counters);
    return header;
}

QWidget* LogsViewerWidget::buildFilters() {
    const S s = S::of(this);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    _search = new QLineEdit(row);
    _search->setObjectName(QStringLiteral("logsSearchField"));
    _search->setPlaceholderText(s.logsSearchHint());
    _search->setClearButtonEnabled(true);
    _search->setMinimumHeight(40);
    // Fires on each change of the text, the clear button included, and each time all loaded lines
    // are filtered again.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _state.setSearchText(text);
        redraw();
    });
    _levels = new QComboBox(row);
    _levels->setObjectName(QStringLiteral("logsLevelFilter"));
    _levels->setMinimumHeight(40);
    // Filled before the connection below: the first item makes index 0 current, and that signal
    // would call redraw() while _pager and _model are still null.
    for (LogLevel level : kLogsLevels)
        _levels->addItem(_getLevelLabel(level), int(level));
    connect(_levels, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index outside the list, such as -1 for no current item, counts as `all`.
        _state.setLevel(kLogsLevels.value(index, LogLevel::all));
        redraw();
    });
    layout->addWidget(_search, 1);
    layout->addWidget(_levels);
    return row;
}

QWidget* LogsViewerWidget::buildPager() {
    _pager = new QWidget(this);
    _pager->setObjectName(QStringLiteral("logsPager"));
    auto* layout = new QHBoxLayout(_pager);
    layout->setContentsMargins(12, 0, 12, 0);
    _first = logsPagerButton(QStringLiteral("logsFirstPage"), QStringLiteral("«"),
                             QStringLiteral("First page"), _pager);
    _previous = logsPagerButton(QStringLiteral("logsPreviousPage"), QStringLiteral("‹"),
                                QStringLiteral("Previous page"), _pager);
    _pagerLabel = new PlainLabel(_pager);
    _pagerLabel->setObjectName(QStringLiteral("logsPagerLabel"));
    _pagerLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #333333;"));
    _next = logsPagerButton(QStringLiteral("logsNextPage"), QStringLiteral("›"), QStringLiteral("Next page"),
                            _pager);
    _last = logsPagerButton(QStringLiteral("logsLastPage"), QStringLiteral("»"), QStringLiteral("Last page"),
                            _pager);
    // Makes a click handler from a function that picks the target page. The function runs at the
    // click, not here, so Next on page 2 asks for 3 whatever the page was at construction.
    // setPage() clamps the answer, so page - 1 and page + 1 need no check of their own.
    const auto goTo = [this](auto page) {
        return [this, page] {
            _state.setPage(page(_state));
            redraw();
        };
    };
    connect(_first, &QToolButton::clicked, this, goTo([](const LogViewState&) { return 1; }));
    connect(_previous, &QToolButton::clicked, this, goTo([](const LogViewState& s) { return s.page() - 1; }));
    connect(_next, &QToolButton::clicked, this, goTo([](const LogViewState& s) { return s.page() + 1; }));
    connect(_last, &QToolButton::clicked, this, goTo([](const LogViewState& s) { return s.totalPages(); }));
    layout->addStretch(1);
    layout->addWidget(_first);
    layout->addWidget(_previous);
    layout->addWidget(_pagerLabel);
    layout->addWidget(_next);
    layout->addWidget(_last);
    layout->addStretch(1);
    return _pager;
}

QWidget* LogsViewerWidget::buildButtons() {
    const S s = S::of(this);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(10);
    auto* copy = logsBottomButton(QStringLiteral("logsCopyButton"), s.logsCopy(), CustomTheme::teal, row);
    auto* exporting =
        logsBottomButton(QStringLiteral("logsExportButton"), s.logsExport(), kLogsExportBlue, row);
    auto* clear = logsBottomButton(QStringLiteral("logsClearButton"), s.logsClear(), CustomTheme::red, row);
    connect(copy, &QPushButton::clicked, this, [this] { _copyAllLogs(); });
    // The handle is dropped at once and the coroutine runs on; exportEnded() tells when it is
    // over.
    connect(exporting, &QPushButton::clicked, this, [this] { auto running = _exportLogs(); });
    connect(clear, &QPushButton::clicked, this, [this] { _clearLogs(); });
    layout->addWidget(copy, 1);
    layout->addWidget(exporting, 1);
    layout->addWidget(clear, 1);
    return row;
}

QString LogsViewerWidget::_getLevelLabel(LogLevel level) const {
    const S s = S::of(this);
    switch (level) {
    case LogLevel::debug:
        return s.logsLevelDebug();
    case LogLevel::info:
        return s.logsLevelInfo();
    case LogLevel::warning:
        return s.logsLevelWarning();
    case LogLevel::error:
        return s.logsLevelError();
    default:
        return s.logsLevelAll();
    }
}

// Brings the changing parts of the page in line with _state and _loading, so it has to follow a
// change of either. For example, 250 loaded lines with 120 kept and page 2 open give "2 / 2", Next
// and Last disabled, and rows numbered from 101.
void LogsViewerWidget::redraw() {
    const S s = S::of(this);
    const int pages = _state.totalPages();
    _counters->setText(s.logsTotalCount() + QStringLiteral(": ") + QString::number(_state.lines().size()) +
                       QStringLiteral(" | ") + s.logsFilteredCount() + QStringLiteral(": ") +
                       QString::number(_state.filteredCount()));
    const QString position = QString::number(_state.page()) + QStringLiteral(" / ") + QString::number(pages);
    _pageBadge->setText(QStringLiteral("Page ") + position);
    _pageBadge->setVisible(pages > 1);
    _pager->setVisible(pages > 1);
    _pagerLabel->setText(position);
    _first->setEnabled(_state.page() > 1);
    _previous->setEnabled(_state.page() > 1);
    _next->setEnabled(_state.page() < pages);
    _last->setEnabled(_state.page() < pages);

    // The model gets the page even while loading, so the hidden list holds the earlier lines until
    // the new ones arrive.
    _model->setPage(_state.pageLines(), _state.firstNumberOfPage());
    // Loading wins over the other two pages. The empty page also stands for a search or level that
    // keeps no line, not just for an empty buffer.
    if (_loading)
        _body->setCurrentIndex(0);
    else
        _body->setCurrentIndex(_state.filteredCount() == 0 ? 1 : 2);
}

// Reads the buffer and replaces the lines, with the loading page on show meanwhile. The part
// before co_await runs inside the caller's call; the rest runs once the storage has answered. A
// failed read is logged and then joins the path of a good one, so _loading is reset there too.
QCoro::Task<> LogsViewerWidget::_loadLogs() {
    QPointer<LogsViewerWidget> self(this);
    _loading = true;
    redraw();
    // This copy keeps the storage alive through the wait, even if the widget and its own pointer
    // go.
    const std::shared_ptr<LogStorageManagerInterface> storage = _storage;
    try {
        auto reading = storage->getAllLogs();
        std::vector<std::string> lines = co_await reading;
        // self turns null when the widget is destroyed, so no member may be touched between the
        // wait and this test.
        if (!self)
            co_return;
        _state.setLines(std::move(lines));
    } catch (const std::exception& error) {
        // The previous lines stay.
        log::e("LogsViewerScreen - the logs could not be read", error.what());
        // The log call above needs no member, but the code after the catch does, so the failure
        // path has its own test.
        if (!self)
            co_return;
    }
    _loading = false;
    redraw();
    // Comes last, so that a listener finds isLoading() false and the page redrawn.
    emit loaded();
}

void LogsViewerWidget::_copyAllLogs() {
    // Takes the filtered lines of all pages, not just the page on show.
    QApplication::clipboard()->setText(_state.filteredLines().join(QLatin1Char('\n')));
    SnackBar::showOn(window(), S::of(this).logsCopiedToClipboard(), kLogsSnackGreen, kLogsStandardSnack);
}

void LogsViewerWidget::copyLine(const QModelIndex& index) {
    // Reads the model's text rather than the painted one, which the delegate shortens to fit the
    // row.
    QApplication::clipboard()->setText(index.data(Qt::DisplayRole).toString());
    SnackBar::showOn(window(), S::of(this).logsLogCopied(), CustomTheme::textDark, kLogsLineCopiedSnack);
}

bool LogsViewerWidget::isShown() const {
    // Also false when a parent is hidden or the page has not been shown yet, not just after hide()
    // on this widget.
    return isVisible();
}

// Exports through the storage and reports on the console and, if the page is still shown, on
// screen. It can end with a path, without one, or with an exception; each of these leads to
// exportEnded() while the widget lives.
QCoro::Task<> LogsViewerWidget::_exportLogs() {
    QPointer<LogsViewerWidget> self(this);
    // The count is the lines of the last load, even when the buffer has grown since.
    const int count = int(_state.lines().size());
    const std::shared_ptr<LogStorageManagerInterface> storage = _storage;
    // The text and the window are fetched before the wait, while the widget surely exists.
    const QString failed = S::of(this).logsExportFailed();
    QPointer<QWidget> window = this->window();
    try {
        logsConsole(QStringLiteral("LogsViewerScreen: Starting export..."));
        logsConsole(QStringLiteral("LogsViewerScreen: Current logs count: ") + QString::number(count));
        auto exporting = storage->exportLogs();
        const std::optional<QString> path = co_await exporting;
        logsConsole(QStringLiteral("LogsViewerScreen: Export returned path: ") +
                    path.value_or(QStringLiteral("null")));
        // A destroyed widget takes this branch too, so the clipboard is left alone and no message
        // is shown.
        if (!path || !self) {
            logsConsole(QStringLiteral("LogsViewerScreen: Export failed - path is null"));
            if (self && isShown())
                SnackBar::showOn(window, failed + QStringLiteral(" - Check console for details"),
                                 CustomTheme::red, kLogsFailureSnack);
        } else {
            // The path goes to the clipboard even when the page is hidden; only the dialog needs
            // the page on show.
            QApplication::clipboard()->setText(*path);
            logsConsole(QStringLiteral("LogsViewerScreen: Path copied to clipboard"));
            if (isShown())
                showExported(*path, count);
        }
    } catch (const std::exception& error) {
        logsConsole(QStringLiteral("LogsViewerScreen: Export error: ") + QString::fromUtf8(error.what()));
        logsConsole(QStringLiteral("LogsViewerScreen: Stack trace: ") +
                    QString::fromStdString(Logger::currentStackTrace()));
        // self is tested first because isShown() runs on the widget.
        if (self && isShown())
            SnackBar::showOn(window, failed + QStringLiteral(": ") + QString::fromUtf8(error.what()),
                             CustomTheme::red, kLogsFailureSnack);
    }
    // Stands after the try block, so success and a caught failure both arrive here.
    if (self)
        emit exportEnded();
}

// Without a navigator there is no dialog; the caller has put the path on the clipboard by then.
void LogsViewerWidget::showExported(const QString& path, int count) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto* text = new PlainLabel(QStringLiteral("File saved to:\n\n") + path +
                                QStringLiteral("\n\n(Path copied to clipboard)\n\n") +
                                QString::number(count) + QStringLiteral(" log entries exported"));
    text->setObjectName(QStringLiteral("logsExportedText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(14);
    text->setFont(mono);
    showMessage(this, S::of(this).logsExportedSuccessfully(), text, {{QStringLiteral("OK")}},
                {.objectName = QStringLiteral("logsExportedDialog")});
}

// Asks first; nothing is cleared here. The confirm button's action starts _clearConfirmed(), while
// cancel carries no action and so leaves the buffer alone.
void LogsViewerWidget::_clearLogs() {
    const S s = S::of(this);
    QPointer<LogsViewerWidget> self(this);
    const auto textButton = [](const QString& name, const QString& label, const QString& colour) {
        auto* button = new QPushButton(label);
        button->setObjectName(name);
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 16px; font-weight: 700;"
                                             " background: transparent; border: none; padding: 0 16px; }"
                                             "QPushButton:focus { text-decoration: underline; }")
                                  .arg(colour));
        return button;
    };
    MessageButton cancel;
    cancel.styled = textButton(QStringLiteral("logsClearCancel"), s.cancel(), CustomTheme::textDark.name());
    MessageButton clear;
    clear.styled = textButton(QStringLiteral("logsClearConfirm"), s.clear(), CustomTheme::red.name());
    // Holds a QPointer instead of the bare widget, so an action that runs after the widget is gone
    // does nothing.
    clear.action = [self] {
        if (self) {
            auto clearing = self->_clearConfirmed();
        }
    };
    // Escape or a tap outside answers "no": the buffer stays.
    showMessage(this, s.logsClearConfirmTitle(), s.logsClearConfirmMessage(), {cancel, clear},
                {.objectName = QStringLiteral("logsClearDialog"),
                 .textObjectName = QStringLiteral("logsClearMessage")});
}

// Clears the storage, reloads, then reports, in that order, so the message appears over a list
// that has already been read again. Lines logged between the clear and the read can show up in
// that list.
QCoro::Task<> LogsViewerWidget::_clearConfirmed() {
    QPointer<LogsViewerWidget> self(this);
    const std::shared_ptr<LogStorageManagerInterface> storage = _storage;
    try {
        auto clearing = storage->clearLogs();
        co_await clearing;
    } catch (const std::exception& error) {
        log::e("LogsViewerScreen - the logs could not be cleared", error.what());
        // A failed clear ends here without a reload, so the lines on screen stay as they were.
        co_return;
    }
    // _loadLogs() is a member and uses the state at once, so the widget has to exist before the
    // call.
    if (!self)
        co_return;
    auto loading = _loadLogs();
    co_await loading;
    // A second wait needs a second test: the widget may have gone during the reload. A failed read
    // is caught inside _loadLogs(), so this point is reached then as well.
    if (self && isShown())
        SnackBar::showOn(window(), S::of(this).logsClearedSuccessfully(), kLogsSnackGreen,
                         kLogsStandardSnack);
    if (self)
        emit clearEnded();
}

} // namespace quorvel
