#include "tests/app/screens/keyboard/keyboard_rule_fixture.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace quorvel::test {
namespace {

namespace kw = keyboard_walk;

// Where the agent's keys leave the focus at the edges of the screens: on a control in sight that shows its
// mark, with the layers that should still be open.
struct EdgeCase {
    const char* name;
    // The agent's way there, by keyboard, from a device in service.
    std::function<void()> reach;
    // The control that holds the focus then.
    QString focus;
    // The dialog on top then; empty: none.
    QString topDialog = {};
    // A sheet still open then.
    bool sheetOpen = false;
};

class KeyboardEdgesTest : public KeyboardRuleTest {
protected:
    void press(Qt::Key key) {
        kw::press(window.get(), key);
        settleKey();
    }
    void pressAndSettle(Qt::Key key) {
        kw::press(window.get(), key);
        letItSettle();
    }
    // Tab until the control named `name` holds the focus.
    void tabTo(const QString& name) {
        for (int step = 0; step < 80; ++step) {
            if (QWidget* now = QApplication::focusWidget(); now && now->objectName() == name)
                return;
            press(Qt::Key_Tab);
        }
        FAIL() << "no Tab reaches " << name.toStdString();
    }
    std::string topDialogName() const {
        const QWidget* dialog = navigator->topDialog();
        return dialog ? dialog->objectName().toStdString() : std::string();
    }
    // A survey asked before the entry of ticket INVITED-A: the scan waits for its answer.
    void blockingSurvey() {
        const HeldBySurveyJson held = heldBySurveyJson(
            Json::array({Json{{"@id", "/api/survey_options/P1"}, {"value", "Child"}, {"type", "CHOICE"}},
                         Json{{"@id", "/api/survey_options/P2"}, {"value", "Guest"}, {"type", "CHOICE"}}}));
        database->insertOrUpdateAllSurveys({Survey::fromJson(held.survey)});
        database->insertOrUpdateAllPrices({Price::fromJson(held.price)});
        database->insertOrUpdateAllTickets({Ticket::fromJson(held.ticket)});
    }
    // Types `barcode` and Enter into the scan field as a scanner does, and waits for the verdict.
    void scanByKeyboard(const QString& barcode) {
        // The narrow layout has no field: the window's reader takes the keys wherever they go.
        QWidget* field = scanField();
        QWidget* target = field && field->isVisible() ? field : kw::keyTarget(window.get());
        QTest::keyClicks(target, barcode);
        QTest::keyClick(kw::keyTarget(window.get()), Qt::Key_Return);
        waitForLookup();
        letItSettle();
    }
    // The ticket on display, waiting for the agent's stamp, with two entries made elsewhere that a mark-down
    // may cancel; its details open by keyboard, the focus on their "Mark down".
    void detailsWithTwoEntries(QSize size) {
        database->connection().exec("DELETE FROM barcode_audits");
        storeEntryFromAnotherDevice();
        storeEntryFromAnotherDevice("/api/barcode_audits/71", "2026-01-01T07:00:00Z");
        settings->setAutomaticStamp(false);
        openRoute("/scan_tickets", size);
        time->advance(std::chrono::seconds(6));
        scanByKeyboard(QStringLiteral("VALID-1"));
        tabTo(QStringLiteral("scanTicketDetailsButton"));
        pressAndSettle(Qt::Key_Return);
        tabTo(QStringLiteral("scanMarkDownButton"));
    }
    // The same, on to the confirmation of the first entry, by keyboard.
    void markDownConfirmationOfFirstEntry() {
        detailsWithTwoEntries(tablet);
        pressAndSettle(Qt::Key_Return);
        tabTo(QStringLiteral("markDownChoiceRow0"));
        pressAndSettle(Qt::Key_Return);
        ASSERT_EQ(topDialogName(), "markDownConfirmDialog");
    }
    // From the menu's set-up tab, Enter on the entry of `route`.
    void menuEntryByKeyboard(const QString& route, QSize size) {
        openRoute("/menu", size);
        click(QStringLiteral("menuTabSetup"));
        letItSettle();
        tabTo("menuEntry" + route);
        pressAndSettle(Qt::Key_Return);
    }
    void checkFocus(const EdgeCase& c) {
        QWidget* focused = kw::keyTarget(window.get());
        ASSERT_TRUE(focused && focused != window.get()) << "no control holds the focus";
        EXPECT_TRUE(kw::nameOf(focused).endsWith(c.focus) && !c.focus.isEmpty())
            << "the focus is on " << kw::nameOf(focused).toStdString();
        EXPECT_EQ(topDialogName(), c.topDialog.toStdString());
        bool sheet = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            sheet = sheet || (qobject_cast<BottomSheet*>(widget) && widget->isVisible());
        EXPECT_EQ(sheet, c.sheetOpen);
        QWidget* shownIn = focused->window();
        EXPECT_TRUE(saveScreenshot(shownIn, QStringLiteral("keyboard-edge-%1").arg(c.name)));
        const QString unseen = kw::whyUnseen(*focused, *shownIn);
        EXPECT_TRUE(unseen.isEmpty()) << unseen.toStdString();
        // A sheet holds the keys itself, as a window of its own over the screen.
        if (focused->isWindow())
            return;
        // The mark: the control as it shows now, and once the focus has left it.
        const QImage marked = focused->grab().toImage();
        focused->clearFocus();
        settle();
        EXPECT_GE(kw::markRings(marked, focused->grab().toImage()), kReadableMark);
    }
};

// Each edge of the keyboard's way through the screens leaves the focus on a control the agent sees, with its
// mark, and leaves open what the keys did not close.
TEST_F(KeyboardEdgesTest, TheFocusStaysInSightWithItsMarkAtEachEdge) {
    const std::vector<EdgeCase> cases{
        // The filter cards rebuilt keep their place: back from them, the control before them.
        {"back from the filters opened and closed",
         [this] {
             openRoute("/event_choice", tablet);
             tabTo(QStringLiteral("eventGlobalFilter"));
             pressAndSettle(Qt::Key_Return);
             tabTo(QStringLiteral("eventFiltersClose"));
             pressAndSettle(Qt::Key_Return);
             press(Qt::Key_Backtab);
         },
         "eventRefresh"},
        {"back from the period filter, open",
         [this] {
             openRoute("/event_choice", tablet);
             tabTo(QStringLiteral("eventGlobalFilter"));
             pressAndSettle(Qt::Key_Return);
             press(Qt::Key_Backtab);
         },
         "eventRefresh"},
        // Opened again, the list shows its field at its top, not where it was scrolled to before.
        {"the search list opened again after a scroll",
         [this] {
             std::vector<std::string> many;
             for (int n = 0; n < 30; ++n)
                 many.push_back("Guest" + std::to_string(n));
             insertMarchettis(many);
             openScanWithSearchResults(desktop);
             auto* list = find<QAbstractScrollArea>(QStringLiteral("ticketSearchList"));
             ASSERT_NE(list, nullptr);
             list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
             settle();
             ASSERT_GT(list->verticalScrollBar()->value(), 0);
             QWidget* card = nullptr;
             for (QWidget* shown : window->findChildren<QWidget*>(QStringLiteral("ticketSearchCard")))
                 card = shown->isVisible() && !shown->visibleRegion().isEmpty() ? shown : card;
             ASSERT_NE(card, nullptr);
             card->setFocus(Qt::TabFocusReason);
             pressAndSettle(Qt::Key_Return);
             waitForLookup();
             letItSettle();
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("marchetti"));
             time->advance(std::chrono::seconds(1));
             waitForSearchedCards();
         },
         "manualSearchText"},
        // The field made as the list opens comes before the filters and cards, as it is shown.
        {"Tab from the open search list's field",
         [this] {
             openScanWithSearchResults(desktop);
             ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("manualSearchText"));
             press(Qt::Key_Tab);
         },
         "ticketStateFilterButton"},
        {"the narrow scan screen after a verdict",
         [this] {
             openRoute("/scan_tickets", mobile);
             time->advance(std::chrono::seconds(6));
             scanByKeyboard(QStringLiteral("VALID-1"));
         },
         "configResumeHeader"},
        {"the tutorial from the menu", [this] { menuEntryByKeyboard(QStringLiteral("/tutorial"), tablet); },
         "tutorialButton"},
        {"a blocking survey waiting",
         [this] {
             blockingSurvey();
             openRoute("/scan_tickets", tablet);
             scanByKeyboard(QStringLiteral("INVITED-A"));
         },
         "searchTicket/scanField"},
        {"the information page from the menu",
         [this] { menuEntryByKeyboard(QStringLiteral("/infos"), tablet); }, "infosTab_0"},
        {"the narrow information page from the menu",
         [this] { menuEntryByKeyboard(QStringLiteral("/infos"), mobile); }, "infosTab_0"},
        {"the unsent stamps from the log-out refusal",
         [this] {
             waitingStamp();
             openRoute("/menu", tablet);
             tabTo(QStringLiteral("navLogout"));
             pressAndSettle(Qt::Key_Return);
             tabTo(QStringLiteral("secondaryActionButton"));
             pressAndSettle(Qt::Key_Return);
         },
         "stampsRefreshButton"},
        // Escape and Refuse close their own layer only: back to the details the mark-down came from.
        {"Escape in the mark-down choice",
         [this] {
             detailsWithTwoEntries(tablet);
             pressAndSettle(Qt::Key_Return);
             ASSERT_EQ(topDialogName(), "markDownChoiceDialog");
             pressAndSettle(Qt::Key_Escape);
         },
         "ticketDetailsScroll", "ticketDetailsDialog"},
        {"Escape in the mark-down confirmation",
         [this] {
             markDownConfirmationOfFirstEntry();
             pressAndSettle(Qt::Key_Escape);
         },
         "ticketDetailsScroll", "ticketDetailsDialog"},
        {"Refuse in the mark-down confirmation",
         [this] {
             markDownConfirmationOfFirstEntry();
             tabTo(QStringLiteral("markDownConfirmRefuseButton"));
             pressAndSettle(Qt::Key_Return);
         },
         "ticketDetailsScroll", "ticketDetailsDialog"},
        {"Escape in the mark-down choice over the details sheet",
         [this] {
             detailsWithTwoEntries(mobile);
             pressAndSettle(Qt::Key_Return);
             ASSERT_EQ(topDialogName(), "markDownChoiceDialog");
             pressAndSettle(Qt::Key_Escape);
         },
         "bottomSheet", "", true},
        // Each lock's eye is a stop, after its field.
        {"the settings lock's eye",
         [this] {
             openRoute("/menu", tablet);
             click(QStringLiteral("menuTabSetup"));
             letItSettle();
             tabTo(QStringLiteral("menuEntry/settings"));
             pressAndSettle(Qt::Key_Return);
             press(Qt::Key_Tab);
         },
         "visibilityButton", "checkPasswordDialog"},
        {"the secret code lock's eye",
         [this] {
             openRoute("/login", tablet);
             auto* area = find<QWidget>(QStringLiteral("hiddenArea"));
             ASSERT_NE(area, nullptr);
             for (int tap = 0; tap < 10; ++tap) {
                 QTest::mouseClick(area, Qt::LeftButton);
                 time->advance(std::chrono::milliseconds(200));
             }
             letItSettle();
             press(Qt::Key_Tab);
         },
         "visibilityButton", "editorSecretCodeDialog"},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        deviceInService();
        c.reach();
        checkFocus(c);
        closeSheets();
        navigator->closeAllDialogs();
        settle();
    }
}

} // namespace
} // namespace quorvel::test
