/*
 * Follows log lines from the shared buffer `logs` to the viewer, which loads them on opening or
 * refresh, narrows them by level and search, and shows them in pages of a hundred. The tests press
 * buttons by object name, then read the labels, the model's rows, the clipboard and the files
 * written. The viewer keeps the lines of its last load, so those logged later need a refresh to be
 * counted. The day's file is a separate state: it is compared after a flush and must outlive a
 * clearing of the buffer. Long presses are timed by advancing the fixture's clock, not by waiting.
 */
#include "infrastructure/logging/custom_printer.h"
#include "tests/app/screens/maintenance/maintenance_fixture.h"
#include "ui/maintenance/log_list_model.h"
#include "ui/maintenance/log_row_delegate.h"
#include "ui/maintenance/logs_viewer_screen.h"
#include "ui/maintenance/logs_viewer_widget.h"
#include "ui/theme/custom_theme.h"

#include <QComboBox>
#include <QFile>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

std::string logsLine(int number, const char* tag = "💡 [INFO] ") {
    return "[2026-01-01 00:00:00.000] " + std::string(tag) + "- line " + std::to_string(number);
}

class LogsViewerTest : public MaintenanceTest {
protected:
    void addLines(int count, const char* tag = "💡 [INFO] ", bool toFile = false) {
        for (int i = 1; i <= count; ++i)
            logs->addLog(logsLine(int(logs->getAllLogs().size()) + 1, tag), toFile);
    }

    // The viewer alone, its first load done.
    LogsViewerWidget* openViewer(QSize size = tablet) {
        open(QStringLiteral("/logs_viewer"), size);
        // The widget may not exist yet when the wait begins, hence the null check before
        // isLoading().
        EXPECT_TRUE(waitUntil([this] { return viewer() && !viewer()->isLoading(); }));
        settle();
        return viewer();
    }
    LogsViewerWidget* viewer() const { return find<LogsViewerWidget>(); }

    QString counters() const { return find<QLabel>("logsCounters")->text(); }
    // isVisibleTo() tells whether the pager is hidden inside the viewer, whatever the state of the
    // window around it.
    bool pagerShown() const { return find<QWidget>("logsPager")->isVisibleTo(viewer()); }
    QString bodyShown() const { return find<QStackedWidget>("logsBody")->currentWidget()->objectName(); }
    QListView* list() const { return find<QListView>("logsList"); }
    // The numbers and lines of the rows of the current page.
    QStringList rows() const {
        QStringList shown;
        auto* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // The number is the place among the filtered lines, not on the page: the first row of
            // page 2 is "#101".
            shown << "#" + QString::number(index.data(LogListModel::numberRole).toInt()) + " " +
                         index.data().toString();
        }
        return shown;
    }
    // A failed ASSERT leaves this helper, not the test that called it, so the test goes on to its
    // next check.
    void click(const char* name) {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Searches the top dialog alone. With no dialog open the button is null and the assertion
    // reports it by name.
    void clickInDialog(const char* name) {
        auto* button =
            navigator->topDialog() ? navigator->topDialog()->findChild<QAbstractButton*>(name) : nullptr;
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // The index is the enum's value, so the entries of the combo box must stay in the order of
    // LogLevel.
    void chooseLevel(LogLevel level) { find<QComboBox>("logsLevelFilter")->setCurrentIndex(int(level)); }
    // Typed key by key, as a user would. The tests read the counters right after, without waiting,
    // so a delayed search would break them.
    void search(const QString& text) {
        auto* field = find<QLineEdit>("logsSearchField");
        field->clear();
        QTest::keyClicks(field, text);
    }
    // The date is written in, so the logger must not name its file after the machine's own day.
    QString dayFile() const { return documentsFolder() + "/Logs/quorvel_logs_20260101.txt"; }
    // A file that cannot be opened gives "<missing>", which keeps it apart from an empty one in
    // comparisons.
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(LogsViewerTest, AnEmptyBufferSaysSoWithZeroCountersAndNoPager) {
    openViewer();
    EXPECT_EQ(bodyShown(), "logsEmpty");
    EXPECT_EQ(find<QLabel>("logsEmpty")->text(), "No logs available");
    EXPECT_EQ(counters(), "Total: 0 | Filtered: 0");
    EXPECT_FALSE(pagerShown());
    EXPECT_FALSE(find<QLabel>("logsPageBadge")->isVisibleTo(viewer()));
    // With no lines the page is still 1, never 0.
    EXPECT_EQ(viewer()->state().page(), 1);
    EXPECT_NE(qobject_cast<LogsViewerScreen*>(navigator->currentScreen()), nullptr);
}

// The limit from both sides: 100 lines fill one page without a pager, and the 101st opens a second
// page holding that row alone.
TEST_F(LogsViewerTest, OpensOnTheLastPageOfAHundredLines) {
    struct Case {
        int lines;
        bool pager;
        QString firstRow;
        int rowCount;
    };
    for (const Case& c : {Case{100, false, "#1 " + QString::fromStdString(logsLine(1)), 100},
                          Case{101, true, "#101 " + QString::fromStdString(logsLine(101)), 1}}) {
        SCOPED_TRACE(c.lines);
        logs->clearLogs();
        addLines(c.lines);
        openViewer();
        EXPECT_EQ(pagerShown(), c.pager);
        EXPECT_EQ(rows().size(), c.rowCount);
        EXPECT_EQ(rows().value(0), c.firstRow);
        if (c.pager) {
            EXPECT_EQ(find<QLabel>("logsPageBadge")->text(), "Page 2 / 2");
            EXPECT_EQ(find<QLabel>("logsPagerLabel")->text(), "2 / 2");
            // The arrows stop at the ends: no next page on the last one, no previous page on the
            // first.
            EXPECT_FALSE(find<QToolButton>("logsNextPage")->isEnabled());
            click("logsFirstPage");
            EXPECT_EQ(rows().value(0), "#1 " + QString::fromStdString(logsLine(1)));
            EXPECT_FALSE(find<QToolButton>("logsPreviousPage")->isEnabled());
        }
    }
}

TEST_F(LogsViewerTest, TheLevelKeepsItsOwnLinesAndTheSearchIgnoresCase) {
    addLines(2, "⚠️ [WARNING] ");
    addLines(3, "⛔ [ERROR] ");
    addLines(4, "🐛 [DEBUG] ");
    openViewer();
    EXPECT_EQ(counters(), "Total: 9 | Filtered: 9");

    // A level is matched exactly, not as a minimum: warning keeps its 2 lines and leaves out the 3
    // more severe errors.
    chooseLevel(LogLevel::warning);
    EXPECT_EQ(counters(), "Total: 9 | Filtered: 2");
    for (const QString& row : rows())
        EXPECT_TRUE(row.contains("⚠️ [WARNING]")) << row.toStdString();

    // Back to every level, so that the 3 lines found next are the work of the search alone. It
    // matches the "[ERROR]" tag, as the messages do not hold the word.
    chooseLevel(LogLevel::all);
    search("error");
    EXPECT_EQ(counters(), "Total: 9 | Filtered: 3");
    for (const QString& row : rows())
        EXPECT_TRUE(row.contains("⛔ [ERROR]")) << row.toStdString();
    // Each row takes the colour of its level.
    EXPECT_EQ(list()->model()->index(0, 0).data(LogListModel::colorRole).value<QColor>(), QColor(0xFFFFCDD2));

    // A search without a match shows the same page as an empty buffer.
    search("nothing like it");
    EXPECT_EQ(bodyShown(), "logsEmpty");

    // Beyond ASCII the case is ignored too.
    logs->addLog("[2026-01-01 00:00:00.000] 💡 [INFO] - holder Zoé Ngô", false);
    // The new line was logged after the load, so the total goes from 9 to 10 through this refresh.
    click("logsRefreshButton");
    search("ZOÉ NGÔ");
    EXPECT_EQ(counters(), "Total: 10 | Filtered: 1");
}

TEST_F(LogsViewerTest, AFilterLeavingFewLinesBringsThePageBackToOne) {
    addLines(150);
    addLines(3, "⛔ [ERROR] ");
    openViewer();
    ASSERT_EQ(viewer()->state().page(), 2);
    // The viewer is on page 2 of 153 lines. The 3 errors fit on one page, so staying on page 2
    // would show nothing.
    chooseLevel(LogLevel::error);
    EXPECT_EQ(viewer()->state().page(), 1);
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(rows().value(0).left(5), "#1 [2");
    EXPECT_FALSE(pagerShown());
}

TEST_F(LogsViewerTest, CopyTakesTheFilteredLinesOfEveryPageAndALongPressOneLineWhole) {
    addLines(250);
    // Numbered 251 to follow the 250 lines above. Its length shows that copying takes the record
    // and not the shortened text of the row.
    const std::string longLine = logsLine(251, "⛔ [ERROR] ") + std::string(100'000, 'x');
    logs->addLog(longLine, false);
    openViewer();
    search("line 2");
    // "line 2", "line 20".."29", "line 200".."251".
    ASSERT_EQ(viewer()->state().filteredCount(), 1 + 10 + 52);
    click("logsCopyButton");
    const QStringList copied = clipboard().split('\n');
    // Exactly 63 pieces also means that no line break follows the last line, as that would add an
    // empty 64th.
    EXPECT_EQ(copied.size(), 63);
    EXPECT_EQ(copied.first(), QString::fromStdString(logsLine(2)));
    EXPECT_EQ(copied.last(), QString::fromStdString(longLine)) << "the long line whole";
    ASSERT_NE(snackBar(), nullptr);
    EXPECT_EQ(snackBar()->text(), "All logs copied to clipboard");

    // The long line shows cut; a long press on its row copies it whole.
    QApplication::clipboard()->clear();
    // Leaves the long line as the one row, so row 0 is certain to be the one pressed.
    search("xxxx");
    ASSERT_EQ(rows().size(), 1);
    const QModelIndex row = list()->model()->index(0, 0);
    // The cut happens when the row is drawn: the model still holds the whole line, and shownText()
    // shortens it for a width of 600.
    const QString shown = LogRowDelegate::shownText(row.data().toString(), list()->font(), 600);
    EXPECT_TRUE(shown.endsWith("…"));
    EXPECT_LT(shown.size(), 1000);
    const QPoint at = list()->visualRect(row).center();
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, at);
    // The limit is 500 ms: nothing is copied at 499, and one more millisecond triggers the copy
    // while the button is still down.
    time->advance(499ms);
    EXPECT_TRUE(clipboard().isEmpty()) << "not yet a long press";
    time->advance(1ms);
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clipboard(), QString::fromStdString(longLine));
    EXPECT_EQ(snackBar()->text(), "Log copied to clipboard");

    // A press released early copies nothing.
    QApplication::clipboard()->clear();
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, at);
    time->advance(200ms);
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at);
    // Goes well past the 500 ms, so a timer that the release at 200 ms had not stopped would copy
    // the line here.
    time->advance(1s);
    EXPECT_TRUE(clipboard().isEmpty());
}

TEST_F(LogsViewerTest, ClearAsksFirstAndLeavesTheDaysFileAsItWas) {
    // The last argument sends the lines to the day's file as well, which gives the test a file to
    // compare.
    addLines(5, "💡 [INFO] ", true);
    ASSERT_TRUE(logs->flushToFile());
    // Taken after the flush, or the lines still waiting to be written would look like a change
    // made by the clearing.
    const QByteArray before = bytesOf(dayFile());
    ASSERT_EQ(before.count('\n'), 5);
    openViewer();

    // Cancel, then Escape, keep the buffer.
    click("logsClearButton");
    ASSERT_NE(navigator->topDialog(), nullptr);
    EXPECT_EQ(navigator->topDialog()->findChild<QLabel*>("logsClearMessage")->text(),
              "Are you sure you want to delete all logs? This action cannot be undone.");
    clickInDialog("logsClearCancel");
    EXPECT_EQ(navigator->openDialogCount(), 0);
    click("logsClearButton");
    QTest::keyClick(navigator->topDialog(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    // Both ways of refusing must leave the 5 lines in the buffer, not merely close the dialog.
    EXPECT_EQ(logs->getAllLogs().size(), 5u);

    click("logsClearButton");
    clickInDialog("logsClearConfirm");
    ASSERT_TRUE(waitUntil([this] { return bodyShown() == "logsEmpty"; }));
    EXPECT_EQ(counters(), "Total: 0 | Filtered: 0");
    EXPECT_TRUE(logs->getAllLogs().empty());
    // Flushed again so that anything the clearing left to be written would show. The file must be
    // neither emptied nor added to.
    logs->flushToFile();
    EXPECT_EQ(bytesOf(dayFile()), before);
    EXPECT_EQ(snackBar()->text(), "Logs cleared successfully");
}

TEST_F(LogsViewerTest, ExportWritesTheLoadedBufferToANewFileEachTimeAndCopiesItsPath) {
    addLines(3);
    openViewer();
    addLines(2); // logged after the load: in the file, not in the count
    click("logsExportButton");
    // The dialog marks the end of the export, so the path is read from the clipboard after it
    // opens.
    ASSERT_TRUE(waitUntil([this] { return navigator->topDialog() != nullptr; }));
    const QString first = clipboard();
    ASSERT_TRUE(first.startsWith(documentsFolder() + "/Logs/")) << first.toStdString();
    EXPECT_TRUE(bytesOf(first).startsWith(QByteArray::fromStdString(logsLine(1) + "\n" + logsLine(2))));
    const QString text = navigator->topDialog()->findChild<QLabel*>("logsExportedText")->text();
    // The count is that of the 3 loaded lines, although the buffer held 5 when the button was
    // pressed.
    EXPECT_EQ(text,
              "File saved to:\n\n" + first + "\n\n(Path copied to clipboard)\n\n3 log entries exported");
    // Closed before the next export, or the wait for its dialog would be met at once by this one.
    navigator->closeAllDialogs();
    settle();

    // A second export in the same millisecond gets a file of its own.
    click("logsExportButton");
    ASSERT_TRUE(waitUntil([this] { return navigator->topDialog() != nullptr; }));
    // The clock is not advanced between the two exports, so a name built from the time alone would
    // repeat and overwrite the first file.
    EXPECT_NE(clipboard(), first);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(clipboard()));
}

TEST_F(LogsViewerTest, AnExportThatCannotBeWrittenSaysSoInRedAndThePageGoesOn) {
    addLines(3);
    openViewer();
    // A read-only folder, or a file in its place where the rights do not apply (root).
    const QString folder = documentsFolder() + "/Logs";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Opening the probe succeeds when the permissions are not enforced. The folder then gives way
    // to a plain file of the same name, inside which no file can be created.
    if (QFile probe(folder + "/probe"); probe.open(QIODevice::WriteOnly)) {
        probe.close();
        // Write access is given back first, as removing the folder means deleting the probe inside
        // it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    click("logsExportButton");
    ASSERT_TRUE(waitUntil([this] { return snackBar() != nullptr; }));
    EXPECT_EQ(snackBar()->text(), "Failed to export logs - Check console for details");
    EXPECT_EQ(snackBar()->background(), CustomTheme::red);
    EXPECT_EQ(navigator->openDialogCount(), 0);
    // Makes the folder writable again, so that it does not stay locked after the test.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Still working: a refresh shows the lines logged since.
    addLines(1);
    click("logsRefreshButton");
    // The 3 lines loaded at first and the one logged after the failure.
    EXPECT_EQ(viewer()->state().lines().size(), 4);
}

// Text from outside may hold any character an editor or a text layout takes as a line break: logged, it stays
// one record, one line of the day's file and one line of the viewer.
TEST_F(LogsViewerTest, ARecordHoldingUnicodeLineBreaksIsOneLineInTheFileAndInTheViewer) {
    auto printer = std::make_shared<CustomPrinter>(*logs);
    // The logger is shared by the whole process, while this printer is built on the fixture's
    // `logs`. It is removed right after the record, so that later logging does not reach it.
    Logger::instance().addPrinter(printer);
    log::w("Server answer: one\u2028two\u2029three\u0085four\rfive\vsix\fseven\neight", "detail\u2028forged");
    Logger::instance().removePrinter(printer);
    ASSERT_TRUE(logs->flushToFile());

    const QString breaks = QStringLiteral("\n\r\v\f\u0085\u2028\u2029");
    // Counts every kind of break listed above, the plain line feed included, so a correct record
    // in the file gives 1 and a row in the viewer gives 0.
    const auto lineBreaksIn = [&breaks](const QString& text) {
        return std::count_if(text.begin(), text.end(), [&breaks](QChar c) { return breaks.contains(c); });
    };
    const QString file = QString::fromUtf8(bytesOf(dayFile()));
    EXPECT_EQ(lineBreaksIn(file), 1) << "only the line's own end";
    EXPECT_TRUE(file.endsWith('\n'));
    EXPECT_TRUE(file.contains(QStringLiteral("one\\u2028two\\u2029three\\u0085four\\x0dfive")))
        << file.toStdString();

    openViewer();
    ASSERT_EQ(rows().size(), 1);
    const QString row = list()->model()->index(0, 0).data().toString();
    EXPECT_EQ(lineBreaksIn(row), 0) << row.toStdString();
    EXPECT_TRUE(row.contains(QStringLiteral("detail\\u2028forged")));
}

TEST_F(LogsViewerTest, TheBackArrowReturnsToTheScreenUnderIt) {
    // The stack is built by hand here because the arrow needs a screen beneath the viewer, so the
    // window is sized and shown here too.
    window->resize(tablet);
    window->show();
    navigator->resetTo(navigator->buildScreen("/infos"), "/infos");
    navigator->push("/logs_viewer");
    settle();
    ASSERT_EQ(navigator->currentRouteName(), "/logs_viewer");
    click("logsBackButton");
    EXPECT_EQ(navigator->currentRouteName(), "/infos");
}

// The glyphs `text` is drawn with in `font`, fallback fonts included: glyph 0 is the empty box of a character
// that no font holds.
std::vector<quint32> glyphsDrawn(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    // A line must be created for the layout to have glyphs. No width is set on it.
    layout.createLine();
    layout.endLayout();
    std::vector<quint32> glyphs;
    // Text drawn with several fonts comes as several runs, so the fallback fonts' glyphs are
    // collected along with the others.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes())
            glyphs.push_back(glyph);
    }
    return glyphs;
}

TEST_F(LogsViewerTest, Screenshots) {
    addLines(120);
    addLines(3, "⛔ [ERROR] ");
    addLines(2, "⚠️ [WARNING] ");
    // The buffer now holds 126 lines, so the viewer opens on page 2 with rows 101 to 126, where
    // the four tags and one very long line are seen together.
    logs->addLog(logsLine(200, "🐛 [DEBUG] ") + std::string(5000, 'y'), false);
    for (const auto& [size, name] : {std::pair{mobile, "mobile"}, {tablet, "tablet"}, {desktop, "desktop"}}) {
        openViewer(size);
        saveScreenshot(QStringLiteral("logs_viewer_") + name);
    }
    // Each level's tag shows its emoji, not an empty box.
    const QFont& font = qobject_cast<LogRowDelegate*>(list()->itemDelegate())->lineFont();
    for (const LogLevel level : {LogLevel::all, LogLevel::debug, LogLevel::info, LogLevel::warning,
                                 LogLevel::error, LogLevel::off}) {
        const QString tag = QString::fromStdString(CustomPrinter::getLevelEmoji(level));
        SCOPED_TRACE(tag.toStdString());
        const std::vector<quint32> glyphs = glyphsDrawn(tag, font);
        // Without this, a tag that produced no glyphs would pass the next check with a count of 0.
        ASSERT_FALSE(glyphs.empty());
        EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), 0u), 0);
    }
}

} // namespace
} // namespace quorvel::test
