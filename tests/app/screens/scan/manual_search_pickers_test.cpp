// The manual search's option and status pickers, opened from their filter buttons in both hosts: the mobile
// search dialog and the scan screen's own search bar, on the real database and virtual time.
#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/application/service/scan_reader_manager.h"
#include "ui/common/bottom_sheet.h"
#include "ui/l10n/s.h"
#include "ui/scan/manual_search_dialog.h"
#include "ui/scan/search_ticket_widget.h"
#include "ui/scan/ticket_search_filter_choice_widget.h"
#include "ui/scan/ticket_search_list_view.h"
#include "ui/scan/ticket_state_filter_choice_widget.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>

namespace quorvel::test {
namespace {

// Where a tap lands on a picker's row.
enum class RowSpot { radio, label, farEnd };

// Words for the trace of a failing table row, so that the report tells which tap position failed.
const char* spotName(RowSpot spot) {
    switch (spot) {
    case RowSpot::radio:
        return "radio";
    case RowSpot::label:
        return "label";
    case RowSpot::farEnd:
        return "far end of the row";
    }
    // Reached only by a value outside the three enumerators; the switch has no default label, so
    // the function still needs a return here.
    return "";
}

// Holders named Marchetti: six on the open show, one cancelled and one on the show whose rules are closed
// now, each with a barcode "BC-" + first name and a mail at mail.test.
class SearchPickerTest : public ScanScreenTest {
protected:
    // The base set-up goes first, because the inherited settings and database are written to right
    // after it.
    void SetUp() override {
        ScanScreenTest::SetUp();
        settings->setLastManualSearchFilter(1); // by name
        struct Person {
            std::string id, firstName, show;
            std::int64_t status;
        };
        // The last two fields decide what the status picker should keep. Ginevra (46) has status 1
        // on show 1, Ilario (47) has status 0 on show 2; the inactive filter is expected to list
        // both, the active one only 40 to 45. Changing a show or status here changes the expected
        // lists of the tests below.
        const std::vector<Person> people{{"40", "Ysolde", "1", 0},   {"41", "Aurel", "1", 0},
                                         {"42", "Bettina", "1", 0},  {"43", "Cosimo", "1", 0},
                                         {"44", "Delphine", "1", 0}, {"45", "Ettore", "1", 0},
                                         {"46", "Ginevra", "1", 1},  {"47", "Ilario", "2", 0}};
        std::vector<Ticket> tickets;
        for (const Person& person : people) {
            Json ticket = ticketJson(person.id, {"BC-" + person.firstName}, person.show, person.status);
            // The word "mail.test" stands in the mail only and "BC-" in the barcode only, so a
            // search by name finds neither. The option picker's test relies on that to start from
            // an empty list.
            ticket["holder"] = Json{{"id", "/api/holders/" + person.id},
                                    {"firstname", person.firstName},
                                    {"lastname", "Marchetti"},
                                    {"email", person.firstName + ".marchetti@mail.test"}};
            tickets.push_back(Ticket::fromJson(ticket));
        }
        database->insertOrUpdateAllTickets(tickets);
    }

    // The search of the mobile dialog (opened from the bottom bar at the smallest desktop window) or of the
    // scan screen, having searched `text`.
    SearchTicketWidget* openSearch(bool dialogMode, const QString& text, QSize size = {}) {
        // A default-constructed QSize is -1 by -1 and so not valid, which is how an omitted size
        // is told apart: the dialog then gets the mobile window and the embedded search the tablet
        // one.
        if (!openScan(size.isValid() ? size : (dialogMode ? mobile : tablet))) {
            return nullptr;
        }
        if (dialogMode) {
            // The bar offers the dialog in the mobile layout only; larger windows get it as the screen opens
            // it.
            auto* item = find<QAbstractButton>(QStringLiteral("navSearch"));
            if (item && item->isVisible()) {
                QTest::mouseClick(item, Qt::LeftButton);
            } else {
                // Opened directly, the dialog can be tested at tablet and desktop sizes too, where
                // the bar's item is not there to click.
                navigator->openDialog(
                    new ManualSearchDialog(QString(), ManualSearchController::Services::fromLocator(), {}),
                    false);
            }
            // The opening has to finish before text is entered, since the dialog's field hands on
            // its starting text only after its first frame and would otherwise mix with the search
            // made here.
            waitForSearch();
            auto* field = inBar<QLineEdit>(QStringLiteral("manualSearchText"));
            if (!field) {
                return nullptr;
            }
            // setText replaces whatever the field started with, and Return searches at once, so
            // this branch need not move the virtual clock.
            field->setText(text);
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            // Typed key by key and without Return: here the search starts by itself after a pause,
            // and the pause passes only when the virtual clock is moved on.
            QTest::keyClicks(scanField(), text);
            time->advance(std::chrono::seconds(1));
        }
        waitForSearch();
        return bar();
    }
    // The dialog's search while it is open, else the scan screen's.
    SearchTicketWidget* bar() const {
        // Looked up anew on each call, so the helpers built on it follow the host that is open
        // now. The dialog is asked first because the scan screen stays beneath it and may have a
        // search of its own.
        if (auto* dialog = find<ManualSearchDialog>(QStringLiteral("manualSearchDialog"))) {
            return dialog->search();
        }
        return find<SearchTicketWidget>(QStringLiteral("searchTicket"));
    }
    // Null both when there is no search and when the name belongs to a child of another type, so
    // callers test the result before using it.
    template <class T> T* inBar(const QString& name) const {
        return bar() ? bar()->findChild<T*>(name) : nullptr;
    }
    // The first settle lets a search just asked for begin; polled too early, isSearching() could
    // still be false and the wait would end at once. The wait's result is dropped on purpose:
    // after five seconds without an end, the caller's own expectations fail with more to tell.
    // With no search open this only settles.
    void waitForSearch() {
        settle();
        if (auto* search = bar()) {
            (void)QTest::qWaitFor([search] { return !search->controller().isSearching(); }, 5000);
        }
        settle();
    }

    // The ids the result list holds, in order.
    std::vector<std::string> listed() const {
        std::vector<std::string> ids;
        auto* list = inBar<TicketSearchListView>(QStringLiteral("ticketSearchList"));
        // A hidden list counts as empty, whatever rows its model may still hold, because the tests
        // ask what the user sees.
        if (!list || !list->isVisible()) {
            return ids;
        }
        QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            // The model's display text is the ticket's full id, such as "/api/tickets/40", the
            // same form that ticketIds() builds.
            ids.push_back(model->data(model->index(row, 0)).toString().toStdString());
        }
        return ids;
    }
    // Turns {46, 47} into "/api/tickets/46" and "/api/tickets/47". The order counts, as the result
    // is compared with listed() element by element.
    static std::vector<std::string> ticketIds(std::initializer_list<int> numbers) {
        std::vector<std::string> ids;
        for (const int n : numbers) {
            ids.push_back("/api/tickets/" + std::to_string(n));
        }
        return ids;
    }

    // Filter buttons act on pointer down: the press alone opens the picker. Both go through the window, as a
    // pointer's do, so an open sheet takes the release as it would.
    void pressFilterButton(const QString& name) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the tests check
        // for the open picker themselves afterwards.
        auto* button = inBar<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible()) << name.toStdString();
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(window.get(), button->rect().center()));
        settle();
    }
    void releaseFilterButton(const QString& name) {
        // Found again rather than kept from the press, so the two halves of the tap share no
        // pointer that the opening picker could have made stale.
        auto* button = inBar<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {},
                            button->mapTo(window.get(), button->rect().center()));
        settle();
        EXPECT_FALSE(button->isDown()) << "left drawn pressed under the picker";
    }
    BottomSheet* openSheet() const {
        // Hidden sheets are passed over: one that has closed may remain a child of the window
        // until it is deleted. Tests that care about the deletion count the children instead.
        for (auto* sheet : window->findChildren<BottomSheet*>()) {
            if (sheet->isVisible()) {
                return sheet;
            }
        }
        return nullptr;
    }
    // The rows of the picker in `holder`, in their order on screen.
    static QList<QRadioButton*> rowsOf(const QWidget* holder, const QString& prefix) {
        // Rows are found by numbered object names, "ticketStateRow0", "ticketStateRow1" and so on,
        // up to the first number missing. A gap in the numbering would cut the list short, which
        // the comparison of labels then shows. A row's index is also the value of the choice it
        // stands for.
        QList<QRadioButton*> rows;
        for (int i = 0;; ++i) {
            auto* row = holder->findChild<QRadioButton*>(prefix + QString::number(i));
            if (!row) {
                return rows;
            }
            rows << row;
        }
    }
    static QStringList labelsOf(const QList<QRadioButton*>& rows) {
        QStringList labels;
        for (const auto* row : rows) {
            labels << row->text();
        }
        return labels;
    }
    // Gives -1 when no row is checked, which matches no expected index and so fails the
    // comparison.
    static int checkedOf(const QList<QRadioButton*>& rows) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i]->isChecked()) {
                return i;
            }
        }
        return -1;
    }
    // The three spots prove that the whole row takes the tap, not just the circle. The tap may
    // close and free the picker, so neither the row nor its neighbours may be used after this call
    // unless the sheet is known to be alive.
    static void tapRow(QRadioButton* row, RowSpot spot) {
        QPoint at;
        switch (spot) {
        case RowSpot::radio: {
            QStyleOptionButton option;
            option.initFrom(row);
            // The style is asked where it draws the circle, so the spot holds whatever style the
            // application runs with.
            at = row->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, row).center();
            break;
        }
        case RowSpot::label:
            // Half the text's width, plus 30 pixels to get past the circle: a label 100 pixels
            // wide is tapped at x = 80, near its middle.
            at = QPoint(row->fontMetrics().horizontalAdvance(row->text()) / 2 + 30, row->height() / 2);
            break;
        case RowSpot::farEnd:
            // Four pixels in from the lower right corner, far from circle and text. A plain
            // QRadioButton answers only inside the click area its style gives, which need not
            // reach this far.
            at = QPoint(row->width() - 4, row->height() - 4);
            break;
        }
        // Through the row's window (the sheet's own, or the main one under a dialog), as a pointer's tap.
        QTest::mouseClick(row->window()->windowHandle(), Qt::LeftButton, {}, row->mapTo(row->window(), at));
        settle();
    }

    // The sheet's place against the window's: docked to its bottom, across its width.
    void expectDockedToTheBottom(const BottomSheet& sheet) const {
        // The sheet is a window of its own, so its geometry is in screen coordinates, and the main
        // window's area has to be mapped to them before the edges can be compared.
        const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
        EXPECT_EQ(sheet.geometry().bottom(), area.bottom());
        EXPECT_EQ(sheet.geometry().left(), area.left());
        EXPECT_EQ(sheet.width(), area.width());
        // Strictly lower than the window, so that part of the search stays in view above the
        // sheet.
        EXPECT_LT(sheet.height(), area.height());
        EXPECT_TRUE(sheet.isModal());
    }
};

TEST_F(SearchPickerTest, InTheDialogTheStatusPickerIsASheetWhoseRowsFilterTheListWhereverTapped) {
    const S s;
    const QStringList labels{s.ticketStatusFilterActive(), s.ticketStatusFilterInactive(),
                             s.ticketStatusFilterAll(), s.ticketStatusFilterAllWithoutStatus()};
    struct Row {
        // At once the row to tap, the index of its label and the TicketState value expected
        // afterwards.
        int filter;
        RowSpot spot;
        std::vector<std::string> listed;
        QSize window;
    };
    // Index 2, every ticket, is left out because it is checked from the start and choosing it
    // would change nothing to see. Index 3 lists the same eight tickets as that start, so there
    // the button's text and the controller's state prove the choice.
    const std::vector<Row> rows{
        {0, RowSpot::farEnd, ticketIds({40, 41, 42, 43, 44, 45}), mobile},
        {1, RowSpot::radio, ticketIds({46, 47}), mobile},
        {3, RowSpot::label, ticketIds({40, 41, 42, 43, 44, 45, 46, 47}), tablet},
        {0, RowSpot::label, ticketIds({40, 41, 42, 43, 44, 45}), desktop},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(labels[row.filter].toStdString() + ", " + spotName(row.spot) + ", " +
                     std::to_string(row.window.width()));
        SearchTicketWidget* search = openSearch(true, QStringLiteral("marchetti"), row.window);
        ASSERT_NE(search, nullptr);
        // All eight are listed before the choice, so a shorter list later on can only come from
        // the filter.
        ASSERT_EQ(listed().size(), 8u);
        // Counts the search dialog itself. The sheet must not add to it, as it is not one of the
        // navigator's dialogs.
        const int dialogsBefore = navigator->openDialogCount();

        pressFilterButton(QStringLiteral("ticketStateFilterButton"));
        BottomSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr) << "opened on pointer down, without waiting for the release";
        releaseFilterButton(QStringLiteral("ticketStateFilterButton"));
        ASSERT_EQ(openSheet(), sheet) << "the release neither closes it nor chooses";
        expectDockedToTheBottom(*sheet);
        EXPECT_EQ(navigator->openDialogCount(), dialogsBefore) << "the search dialog stays under the sheet";
        auto* picker = sheet->findChild<TicketStateFilterChoiceWidget*>();
        ASSERT_NE(picker, nullptr);
        const QList<QRadioButton*> radios = rowsOf(picker, QStringLiteral("ticketStateRow"));
        EXPECT_EQ(labelsOf(radios), labels);
        EXPECT_EQ(checkedOf(radios), 2) << "a new search starts with every ticket";
        EXPECT_EQ(picker->findChild<QLabel*>(QStringLiteral("ticketSearchChoiceTitle"))->text(),
                  s.filterStatus());

        // The choice frees the sheet, so sheet, picker and radios dangle from here on; the checks
        // below go through the window, the search and the settings.
        tapRow(radios[row.filter], row.spot);
        waitForSearch();
        EXPECT_EQ(openSheet(), nullptr) << "the choice closes the sheet";
        EXPECT_EQ(window->findChildren<BottomSheet*>().size(), 0) << "and frees it";
        EXPECT_EQ(navigator->openDialogCount(), dialogsBefore);
        EXPECT_EQ(search->controller().ticketState(), TicketState(row.filter));
        EXPECT_EQ(inBar<QPushButton>(QStringLiteral("ticketStateFilterButton"))->text(), labels[row.filter]);
        EXPECT_EQ(listed(), row.listed);
        EXPECT_EQ(settings->getLastManualSearchFilter(), 1) << "a status choice is not stored";
        // Leaves the search dialog, so that the next row opens one of its own with the filter back
        // at its start.
        click(QStringLiteral("manualSearchScanButton"));
    }
}

TEST_F(SearchPickerTest, EmbeddedTheStatusPickerIsABoundedCentredDialogThatATapOutsideClosesUnchosen) {
    for (const QSize size : {tablet, desktop}) {
        SCOPED_TRACE(size.width());
        SearchTicketWidget* search = openSearch(false, QStringLiteral("marchetti"), size);
        ASSERT_NE(search, nullptr);
        ASSERT_EQ(listed().size(), 8u);

        pressFilterButton(QStringLiteral("ticketStateFilterButton"));
        releaseFilterButton(QStringLiteral("ticketStateFilterButton"));
        EXPECT_EQ(openSheet(), nullptr);
        QWidget* dialog = navigator->topDialog();
        ASSERT_NE(dialog, nullptr);
        auto* picker = dialog->findChild<TicketStateFilterChoiceWidget*>();
        ASSERT_NE(picker, nullptr);
        // Mapped into the window's coordinates, since the dialog lies inside the main window here,
        // unlike the sheet, which is compared on the screen.
        const QRect shown(dialog->mapTo(window.get(), QPoint(0, 0)), dialog->size());
        // One pixel of tolerance, because centring an odd difference in whole pixels cannot be
        // exact.
        EXPECT_LE(std::abs(shown.center().x() - window->rect().center().x()), 1) << shown.x();
        EXPECT_LE(std::abs(shown.center().y() - window->rect().center().y()), 1) << shown.y();
        // The lower bounds catch a dialog squeezed to almost nothing, the upper ones a dialog
        // stretched over the window: at a width of 1000 it may take 800 at most.
        EXPECT_GE(shown.width(), 300);
        EXPECT_GE(shown.height(), 300);
        EXPECT_LE(shown.width(), size.width() * 0.8);
        EXPECT_LE(shown.height(), size.height() * 0.8);
        for (auto* row : rowsOf(picker, QStringLiteral("ticketStateRow"))) {
            EXPECT_TRUE(shown.contains(QRect(row->mapTo(window.get(), QPoint(0, 0)), row->size())))
                << row->text().toStdString() << " lies inside the dialog";
        }

        // A tap outside: closed, nothing chosen, nothing searched again.
        QTest::mouseClick(find<QWidget>(QStringLiteral("dialogOverlay")), Qt::LeftButton, {}, QPoint(5, 5));
        // Were a search started by mistake, it would be over by now and its outcome would show in
        // the checks that follow.
        waitForSearch();
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_EQ(search->controller().ticketState(), TicketState::all);
        EXPECT_EQ(listed().size(), 8u);

        // The same picker once more, this time with a choice, to show that closing it unchosen
        // leaves the button working. The first picker went with its dialog, so it is looked up
        // again.
        pressFilterButton(QStringLiteral("ticketStateFilterButton"));
        releaseFilterButton(QStringLiteral("ticketStateFilterButton"));
        ASSERT_NE(navigator->topDialog(), nullptr);
        picker = navigator->topDialog()->findChild<TicketStateFilterChoiceWidget*>();
        ASSERT_NE(picker, nullptr);
        tapRow(rowsOf(picker, QStringLiteral("ticketStateRow"))[1], RowSpot::farEnd);
        waitForSearch();
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_EQ(listed(), ticketIds({46, 47}));
        EXPECT_EQ(inBar<QPushButton>(QStringLiteral("ticketStateFilterButton"))->text(),
                  S().ticketStatusFilterInactive());
    }
}

TEST_F(SearchPickerTest, TheOptionPickerIsASheetInBothHostsAndItsChoiceIsStoredAndSearchedAgain) {
    const S s;
    struct Row {
        bool dialogMode;
        QString text; // found by name: nothing
        int option;
        RowSpot spot;
        std::vector<std::string> listed;
    };
    // Each text finds nothing by name but something by the option chosen: the mail's domain is
    // common to all eight holders, "BC-Ysolde" belongs to ticket 40 alone, and option 0, which
    // searches everything, reaches the mails too.
    const std::vector<Row> rows{
        {true, QStringLiteral("mail.test"), 3, RowSpot::farEnd, ticketIds({40, 41, 42, 43, 44, 45, 46, 47})},
        {false, QStringLiteral("BC-Ysolde"), 2, RowSpot::label, ticketIds({40})},
        {false, QStringLiteral("mail.test"), 0, RowSpot::radio, ticketIds({40, 41, 42, 43, 44, 45, 46, 47})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.dialogMode ? "dialog, " : "embedded, ") + std::to_string(row.option));
        // The choice of the row before is stored. Without this reset the second row would begin
        // with option 3 checked instead of 1, and its first search would not be by name.
        settings->setLastManualSearchFilter(1);
        SearchTicketWidget* search = openSearch(row.dialogMode, row.text);
        ASSERT_NE(search, nullptr);
        // Starting from nothing proves that the text is searched again after the choice: the
        // tickets expected below cannot be left over from the first search.
        ASSERT_TRUE(listed().empty());
        EXPECT_TRUE(inBar<QLabel>(QStringLiteral("searchNoResult"))->isVisible());

        pressFilterButton(QStringLiteral("ticketSearchFilterButton"));
        BottomSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        releaseFilterButton(QStringLiteral("ticketSearchFilterButton"));
        ASSERT_EQ(openSheet(), sheet);
        expectDockedToTheBottom(*sheet);
        auto* picker = sheet->findChild<TicketSearchFilterChoiceWidget*>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->findChild<QLabel*>(QStringLiteral("ticketSearchChoiceTitle"))->text(),
                  s.searchOption());
        const QList<QRadioButton*> radios = rowsOf(picker, QStringLiteral("searchOptionRow"));
        EXPECT_EQ(labelsOf(radios), (QStringList{s.ticketSearchFilterAll(), s.ticketSearchFilterName(),
                                                 s.ticketSearchFilterBarcode(), s.ticketSearchFilterMail(),
                                                 s.ticketSearchFilterSubNumber()}));
        // The stored option, by name, is the one the picker shows as checked.
        EXPECT_EQ(checkedOf(radios), 1);

        tapRow(radios[row.option], row.spot);
        waitForSearch();
        EXPECT_EQ(openSheet(), nullptr);
        EXPECT_EQ(settings->getLastManualSearchFilter(), row.option);
        EXPECT_EQ(search->controller().searchOption(), TicketSearchOptions(row.option));
        EXPECT_EQ(listed(), row.listed);
        // Only the dialog has to be left; the embedded search has none open once its sheet is
        // gone.
        if (row.dialogMode) {
            click(QStringLiteral("manualSearchScanButton"));
        }
    }
}

// A barcode from the reader closes the search dialog: a picker's sheet over it goes too, and no late choice
// reaches the search that is gone.
TEST_F(SearchPickerTest, ABarcodeReadWhileAPickerIsOpenClosesTheSheetWithTheDialog) {
    for (const QString& button :
         {QStringLiteral("ticketStateFilterButton"), QStringLiteral("ticketSearchFilterButton")}) {
        SCOPED_TRACE(button.toStdString());
        ASSERT_NE(openSearch(true, QStringLiteral("marchetti")), nullptr);
        pressFilterButton(button);
        releaseFilterButton(button);
        // A QPointer turns null when the sheet is destroyed, so it can still be asked after the
        // barcode has closed everything.
        QPointer<BottomSheet> sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        // A plain pointer to a child of the sheet, valid for as long as the sheet lives; it is
        // used below only after the sheet has been checked.
        auto* firstRow = sheet->findChild<QRadioButton*>();
        ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(QStringLiteral("VALID-1"));
        waitForLookup();
        EXPECT_EQ(navigator->openDialogCount(), 0);
        ASSERT_EQ(find<QWidget>(QStringLiteral("manualSearchDialog")), nullptr);
        // Right after the lookup the sheet may be hidden and still waiting for its deletion, so
        // either state will do here. After the next settle it has to be gone.
        EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
        if (sheet) {
            // The late choice: a tap on a row of a sheet that is closed but not yet deleted. It
            // must neither crash nor disturb the ticket the barcode brought up.
            tapRow(firstRow, RowSpot::label);
        }
        settle();
        EXPECT_TRUE(sheet.isNull());
        // The ticket of "VALID-1" is on display, so closing dialog and sheet did not cost the scan
        // its result.
        ASSERT_TRUE(currentTicket().has_value());
        EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
    }
}

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes each picker open over the search dialog and over
// the scan screen's search, at each window size. A sheet is a window of its own, drawn over the window's
// grab.
TEST_F(SearchPickerTest, Screenshots) {
    // Without a folder the test reports itself as skipped, so an ordinary run does not pay for
    // opening the screen in every combination.
    if (screenshotFolder().isEmpty()) {
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    }
    for (const QSize size : {mobile, tablet, desktop}) {
        for (const bool dialogMode : {true, false}) {
            if (!dialogMode && size == mobile) {
                continue; // the mobile layout searches in the dialog only
            }
            for (const QString& button :
                 {QStringLiteral("ticketStateFilterButton"), QStringLiteral("ticketSearchFilterButton")}) {
                ASSERT_NE(openSearch(dialogMode, QStringLiteral("marchetti"), size), nullptr);
                pressFilterButton(button);
                releaseFilterButton(button);
                QImage image = window->grab().toImage();
                // The embedded status picker opens no sheet: it is a dialog inside the window and
                // already in the grab, so nothing is added for it.
                if (BottomSheet* sheet = openSheet()) {
                    // The sheet's screen position less that of the window's corner gives its place
                    // in the image: a window at (100, 50) and a sheet at (100, 450) put it at (0,
                    // 400). The painter is a temporary and ends with this statement, before the
                    // image is saved.
                    QPainter(&image).drawPixmap(
                        sheet->geometry().topLeft() - window->mapToGlobal(QPoint(0, 0)), sheet->grab());
                }
                EXPECT_TRUE(saveScreenshot(image, QStringLiteral("search_picker_%1_%2_%3x%4")
                                                      .arg(dialogMode ? "dialog" : "embedded", button)
                                                      .arg(size.width())
                                                      .arg(size.height())));
                // Closed by itself, because the navigator does not count the sheet among the
                // dialogs it closes next. Left open, it would lie over the next combination and be
                // the one openSheet() finds.
                if (BottomSheet* sheet = openSheet()) {
                    sheet->reject();
                }
                // Takes away the search dialog or the embedded status picker, whichever this round
                // opened.
                navigator->closeAllDialogs();
                settle();
            }
        }
    }
}

} // namespace
} // namespace quorvel::test
