// The manual search of the scan screen, on the real database, the fake server and virtual time.
#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/application/scan/scan_display.h"
#include "tests/support/keyboard_reach.h"
#include "tests/support/keyboard_walk.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/scan/search_ticket_widget.h"
#include "ui/scan/ticket_card_rules.h"
#include "ui/scan/ticket_search_detail_widget.h"
#include "ui/scan/ticket_search_list_view.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollBar>

#include <qcoro/qcorosignal.h>

namespace quorvel::test {
namespace {

namespace kw = keyboard_walk;

// The real ticket repository, wrapped so a test can hold the answers of its searches, release them in
// order, or make them fail.
class HeldTicketRepository : public QObject, public TicketRepositoryInterface {
    Q_OBJECT
public:
    explicit HeldTicketRepository(std::shared_ptr<TicketRepositoryInterface> real) : _real(std::move(real)) {}

    QCoro::Task<std::vector<Ticket>> find(FindArgs args = {}) override {
        return _real->find(std::move(args));
    }
    QCoro::Task<std::optional<Ticket>> findOne(std::string id) override {
        return _real->findOne(std::move(id));
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<Ticket> tickets) override {
        return _real->insertOrUpdateAll(std::move(tickets));
    }
    QCoro::Task<std::vector<Ticket>> searchMultiple(Json criteria, std::optional<std::int64_t> limit,
                                                    std::string text) override {
        texts.push_back(text);
        const int mine = ++_issued;
        while (holding && _released < mine) {
            co_await qCoro(this, &HeldTicketRepository::released);
        }
        if (failing) {
            throw std::runtime_error("disk I/O error");
        }
        auto search = _real->searchMultiple(std::move(criteria), limit, std::move(text));
        co_return co_await search;
    }

    void releaseOne() {
        ++_released;
        emit released();
    }
    void releaseAll() {
        _released = _issued;
        emit released();
    }

    bool holding = false;
    bool failing = false;
    std::vector<std::string> texts;

signals:
    void released();

private:
    std::shared_ptr<TicketRepositoryInterface> _real;
    int _issued = 0;
    int _released = 0;
};

class ManualSearchTest : public ScanScreenTest {
protected:
    void SetUp() override {
        ScanScreenTest::SetUp();
        auto& locator = ServiceLocator::instance();
        held = std::make_shared<HeldTicketRepository>(locator.get<TicketRepositoryInterface>("database"));
        locator.registerSingleton<TicketRepositoryInterface>(held, "database");
    }
    void TearDown() override {
        if (held) {
            held->holding = false;
            held->releaseAll();
        }
        ScanScreenTest::TearDown();
    }

    // Tickets whose holder is named `lastName` + a number, with one barcode each unless told.
    void addPeople(int count, const std::string& lastName, bool withBarcodes = true) {
        std::vector<Ticket> tickets;
        for (int n = 0; n < count; ++n) {
            const std::string id = lastName + std::to_string(n);
            Json ticket = ticketJson(id, withBarcodes ? std::vector<std::string>{"BC-" + id}
                                                      : std::vector<std::string>{});
            if (!withBarcodes) {
                ticket.erase("barcodes");
            }
            ticket["holder"] = Json{{"id", "/api/holders/" + id},
                                    {"firstname", "Ann"},
                                    {"lastname", lastName + std::to_string(n)},
                                    {"email", id + "@mail.test"}};
            tickets.push_back(Ticket::fromJson(ticket));
        }
        database->insertOrUpdateAllTickets(tickets);
    }

    SearchTicketWidget* bar() const { return find<SearchTicketWidget>(QStringLiteral("searchTicket")); }
    ManualSearchController& search() const { return bar()->controller(); }

    // Typed without Enter: searched after a second of calm.
    void type(const QString& text) {
        QTest::keyClicks(scanField(), text);
        time->advance(std::chrono::seconds(1));
        settleSearch();
    }
    void settleSearch() {
        settle();
        (void)QTest::qWaitFor([this] { return !search().isSearching(); }, 5000);
        settle();
    }
    // The cards on show; those of a list built again go once the event loop deletes them.
    QList<TicketSearchDetailWidget*> cards() const {
        QList<TicketSearchDetailWidget*> shown;
        for (auto* card : window->findChildren<TicketSearchDetailWidget*>()) {
            if (card->isVisible()) {
                shown << card;
            }
        }
        return shown;
    }
    int cardCount() const { return int(cards().size()); }
    int rowCount() const {
        auto* list = find<TicketSearchListView>(QStringLiteral("ticketSearchList"));
        return list ? list->model()->rowCount() : -1;
    }
    int roadRuns(CapturedLog& log, const std::string& barcode) {
        return int(std::count_if(log.records().begin(), log.records().end(), [&](const LogRecord& record) {
            return record.message == "_onBarcodeRead scan SCREEN : " + barcode;
        }));
    }
    void clearResultField() {
        auto* field = find<CommonSearchFilterWidget>(QStringLiteral("manualSearchField"));
        ASSERT_NE(field, nullptr);
        field->findChild<QAction*>(QStringLiteral("searchClearButton"))->trigger();
        settle();
    }

    std::shared_ptr<HeldTicketRepository> held;
};

TEST_F(ManualSearchTest, OneLetterQueriesNothingAndABarcodeWithEnterReachesTheScanRoadOnce) {
    ASSERT_NE(openScan(tablet), nullptr);
    type(QStringLiteral("A"));
    EXPECT_TRUE(held->texts.empty());
    EXPECT_TRUE(bar()->isResultLayoutShown());
    EXPECT_FALSE(find<QLabel>(QStringLiteral("searchNoResult"))->isVisible());

    // Back to idle, then a scanner types a barcode with its Enter into the idle field.
    clearResultField();
    EXPECT_FALSE(bar()->isResultLayoutShown());
    settings->setManualBarcodeOverride("LEFT-OVER");
    CapturedLog log;
    scan(QStringLiteral("VALID-1"));
    EXPECT_EQ(roadRuns(log, "VALID-1"), 1);
    EXPECT_TRUE(held->texts.empty()) << "a barcode is not searched";
    EXPECT_EQ(settings->getManualBarcodeOverride(), "");
    ASSERT_TRUE(currentTicket());
    EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
    EXPECT_FALSE(bar()->isResultLayoutShown());
}

TEST_F(ManualSearchTest, ManyNameMatchesListEveryTicketUnderTheMessageWithCardsOnlyInView) {
    addPeople(150, "Zephyrin");
    settings->setLastManualSearchFilter(1); // name
    ASSERT_NE(openScan(tablet), nullptr);
    CapturedLog log;
    type(QStringLiteral("zephyr"));
    EXPECT_EQ(held->texts.front(), "zephyr");
    EXPECT_TRUE(find<QLabel>(QStringLiteral("searchTooManyResults"))->isVisible());
    EXPECT_EQ(rowCount(), 150);
    EXPECT_GT(cardCount(), 0);
    EXPECT_LT(cardCount(), 20) << "cards are made for the rows in view only";
    EXPECT_TRUE(std::any_of(log.records().begin(), log.records().end(), [](const LogRecord& record) {
        return record.message == "Search screen - Search more than 100 tickets on a 150 total. Skipped!";
    }));

    // Scrolling to the end makes the cards of the last rows, not of those between.
    auto* list = find<TicketSearchListView>(QStringLiteral("ticketSearchList"));
    list->scrollToBottom();
    settle();
    EXPECT_LT(cardCount(), 40);
    const auto cards = window->findChildren<TicketSearchDetailWidget*>();
    EXPECT_TRUE(std::any_of(cards.begin(), cards.end(),
                            [](auto* card) { return card->isVisible() && card->isLoaded(); }));
}

// The search row heads the list and scrolls away with it, back only at the list's top.
TEST_F(ManualSearchTest, TheSearchRowScrollsWithTheList) {
    addPeople(30, "Zephyrin");
    settings->setLastManualSearchFilter(1); // name
    ASSERT_NE(openScan(tablet), nullptr);
    type(QStringLiteral("zephyr"));
    auto* header = find<QWidget>(QStringLiteral("manualSearchHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->height(), 70);
    auto* list = find<TicketSearchListView>(QStringLiteral("ticketSearchList"));
    QScrollBar* scroll = list->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 300);
    const struct {
        int value;
        int shown;
    } steps[] = {{30, 40}, {250, 0}, {120, 0}, {0, 70}};
    for (const auto& step : steps) {
        scroll->setValue(step.value);
        settle();
        EXPECT_EQ(header->height(), step.shown) << "scrolled to " << step.value;
    }
}

TEST_F(ManualSearchTest, AChosenCardHandsItsBarcodeToTheScreenAndOneWithoutBarcodesWarns) {
    addPeople(1, "Quillon");
    addPeople(1, "Barelyx", false);
    settings->setLastManualSearchFilter(
        1); // name: under "all" a ticket found by barcode and name is listed twice
    ASSERT_NE(openScan(tablet), nullptr);
    type(QStringLiteral("barelyx"));
    ASSERT_EQ(cardCount(), 1);
    QTest::mouseClick(cards().front(), Qt::LeftButton);
    settle();
    ASSERT_NE(navigator->topDialog(), nullptr);
    EXPECT_NE(find<QWidget>(QStringLiteral("searchCardNoBarcodeDialog")), nullptr);
    click(QStringLiteral("searchCardNoBarcodeOk"));
    EXPECT_EQ(navigator->topDialog(), nullptr);

    clearResultField();
    CapturedLog log;
    type(QStringLiteral("quillon"));
    ASSERT_EQ(cardCount(), 1);
    QTest::mouseClick(cards().front(), Qt::LeftButton);
    waitForLookup();
    // A hand choice: shown as the current ticket without a lookup of its barcode.
    EXPECT_EQ(roadRuns(log, "BC-Quillon0"), 0);
    ASSERT_TRUE(currentTicket());
    EXPECT_EQ(currentTicket()->id, "/api/tickets/Quillon0");
    EXPECT_FALSE(bar()->isResultLayoutShown());
}

// The hand choice the road keeps for its repeat filter, through each way the search hands a scan on: a chosen
// card leaves its barcode; a barcode typed with Enter or checked online leaves none before it goes on, so the
// barcode scanned just before a card was picked, given again within five seconds, is a repeat.
TEST_F(ManualSearchTest, TheSearchLeavesItsHandChoiceToTheRoadBeforeEachScanItHandsOn) {
    addPeople(1, "Quillon");
    settings->setLastManualSearchFilter(1); // name
    struct Row {
        std::string name;
        std::function<void()> handOn; // VALID-1 again, after a card was picked
        int taken;                    // VALID-1 reaching the road by it
    };
    const std::vector<Row> rows{
        {"typed with Enter into the scan field", [this] { scan(QStringLiteral("VALID-1")); }, 0},
        {"checked online from the search",
         [this] {
             type(QStringLiteral("VALID-1"));
             click(QStringLiteral("checkTicketOnlineButton"));
             waitForLookup();
         },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        time->advance(std::chrono::seconds(10));
        ASSERT_NE(openScan(tablet), nullptr);
        scan(QStringLiteral("VALID-1"));
        EXPECT_EQ(settings->getManualBarcodeOverride(), "");
        type(QStringLiteral("quillon"));
        ASSERT_EQ(cardCount(), 1);
        QTest::mouseClick(cards().front(), Qt::LeftButton);
        waitForLookup();
        ASSERT_EQ(currentTicket()->id, "/api/tickets/Quillon0");
        EXPECT_EQ(settings->getManualBarcodeOverride(), "BC-Quillon0");

        CapturedLog log;
        row.handOn();
        EXPECT_EQ(roadRuns(log, "VALID-1"), row.taken);
        EXPECT_EQ(settings->getManualBarcodeOverride(), "");
    }
}

// Each card of a search shows the ticket found, its stripe in the verdict the scan's display gives that
// ticket once decided: a valid ticket, one whose rules are closed now and a cancelled one.
TEST_F(ManualSearchTest, ACardShowsTheTicketFoundInTheVerdictTheScanDisplayGivesIt) {
    std::vector<Ticket> tickets;
    for (const auto& [id, show, status] :
         {std::tuple{"Verdict-open", "1", 0}, std::tuple{"Verdict-closed", "2", 0},
          std::tuple{"Verdict-cancel", "1", 1}}) {
        Json ticket = ticketJson(id, {std::string("BC-") + id}, show, status);
        ticket["holder"] = Json{{"id", std::string("/api/holders/") + id},
                                {"firstname", "Ann"},
                                {"lastname", std::string("Verdictor ") + id},
                                {"email", std::string(id) + "@mail.test"}};
        tickets.push_back(Ticket::fromJson(ticket));
    }
    database->insertOrUpdateAllTickets(tickets);
    settings->setLastManualSearchFilter(1);         // by name: each ticket listed once
    settings->setZoneAccessRightChoiceEnable(true); // closed rules with passages left: a rule to choose
    ASSERT_NE(openScan(), nullptr);
    type(QStringLiteral("verdictor"));
    ASSERT_EQ(cardCount(), 3);

    auto manager = scanTicketsServices().scanTicketManager;
    std::set<QString> stripes;
    for (auto* card : cards()) {
        ASSERT_TRUE(QTest::qWaitFor([card] { return card->isLoaded(); }, 5000));
        auto found = runTask(manager->getFullTicketById(card->ticket().id));
        ASSERT_TRUE(found);
        manager->statusChecker(*found, nullptr);
        ScanState state;
        state.ready = true;
        state.scan.phase = scan_phase::Decided{};
        state.scan.currentTicket = *found;
        const ScanDisplay display = makeScanDisplay(state, {}, *manager);
        const QString stripe = card->property("stripeColor").toString();
        EXPECT_EQ(stripe, QColor::fromRgba(verdictColor(display.panel.verdict)).name()) << found->id;
        EXPECT_EQ(card->ticket().status, found->status) << found->id;
        stripes.insert(stripe);
    }
    EXPECT_EQ(stripes.size(), 3u) << "three tickets, three verdicts";
}

TEST_F(ManualSearchTest, ANewerTextReplacesTheHeldResultsWhichListNothing) {
    addPeople(3, "Alderan");
    addPeople(2, "Borealis");
    settings->setLastManualSearchFilter(1);
    ASSERT_NE(openScan(tablet), nullptr);
    held->holding = true;
    type(QStringLiteral("alderan"));
    ASSERT_TRUE(search().isSearching());
    // The result field searches its text at once on Enter.
    auto* field = find<QLineEdit>(QStringLiteral("manualSearchText"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("borealis"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    held->releaseOne(); // the first text's answer lands after the second text was typed
    settle();
    EXPECT_EQ(rowCount(), 0) << "an overtaken search lists nothing";
    held->releaseAll();
    settleSearch();
    EXPECT_EQ(rowCount(), 2);
    for (const auto* card : cards()) {
        EXPECT_TRUE(card->ticket().id.find("Borealis") != std::string::npos) << card->ticket().id;
    }
}

TEST_F(ManualSearchTest, AClearWhileASearchIsHeldBringsTheIdleFieldBackAndTheReleasedResultsListNothing) {
    addPeople(3, "Cassiope");
    ASSERT_NE(openScan(tablet), nullptr);
    held->holding = true;
    type(QStringLiteral("cassiope"));
    ASSERT_TRUE(bar()->isResultLayoutShown());
    clearResultField();
    EXPECT_FALSE(bar()->isResultLayoutShown());
    CapturedLog log;
    scan(QStringLiteral("VALID-2"));
    EXPECT_EQ(roadRuns(log, "VALID-2"), 1);
    held->releaseAll();
    settleSearch();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(cardCount(), 0);
    EXPECT_FALSE(bar()->isResultLayoutShown());
    EXPECT_EQ(roadRuns(log, "VALID-2"), 1);
}

TEST_F(ManualSearchTest, AFailingQueryIsLoggedAndListsNoCards) {
    addPeople(2, "Dorado");
    settings->setLastManualSearchFilter(1);
    ASSERT_NE(openScan(tablet), nullptr);
    type(QStringLiteral("dorado"));
    ASSERT_EQ(rowCount(), 2);
    held->failing = true;
    CapturedLog log(LogLevel::error);
    auto* field = find<QLineEdit>(QStringLiteral("manualSearchText"));
    field->setText(QStringLiteral("dorad"));
    QTest::keyClick(field, Qt::Key_Return);
    settleSearch();
    EXPECT_EQ(rowCount(), 0) << "the earlier text's cards would pass for this one's";
    ASSERT_FALSE(log.records().empty());
    EXPECT_NE(log.records().front().error.find("disk I/O error"), std::string::npos);
    EXPECT_FALSE(find<QLabel>(QStringLiteral("searchTooManyResults"))->isVisible());
}

// Escape is the list's way out by keyboard, from its field or from one of its cards: the list closes, the
// ticket on display stays, and the scan field holds the focus, in view, for the next barcode.
TEST_F(ManualSearchTest, EscapeClosesTheListAndGivesTheFocusBackToTheScanField) {
    struct Case {
        const char* name;
        bool fromCard;
    };
    addPeople(3, "Galatea");
    settings->setLastManualSearchFilter(1); // name
    for (const Case& c : {Case{"from the search field", false}, Case{"from a card", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(openScan(), nullptr);
        scan(QStringLiteral("VALID-2"));
        type(QStringLiteral("galatea"));
        ASSERT_TRUE(bar()->isResultLayoutShown());
        ASSERT_EQ(cardCount(), 3);
        auto* searchText = find<QLineEdit>(QStringLiteral("manualSearchText"));
        ASSERT_NE(searchText, nullptr);
        ASSERT_TRUE(searchText->hasFocus());
        if (c.fromCard) {
            ASSERT_TRUE(reachByTab(*cards().front()));
        }

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(bar()->isResultLayoutShown());
        EXPECT_FALSE(screen()->session().state().scan.isManualSearching);
        ASSERT_TRUE(currentTicket());
        EXPECT_EQ(currentTicket()->id, "/api/tickets/6") << "Escape changed the ticket on display";
        QLineEdit* field = scanField();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->hasFocus()) << kw::nameOf(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(kw::whyUnseen(*field, *window).toStdString(), "");

        // Typed where the focus is, as a scanner types.
        CapturedLog log;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("VALID-1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        waitForLookup();
        EXPECT_EQ(roadRuns(log, "VALID-1"), 1);
        ASSERT_TRUE(currentTicket());
        EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
    }
}

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes the search with its results. The smallest size has
// the mobile layout, whose barcodes come from the reader: it has no search bar.
TEST_F(ManualSearchTest, ScreenshotsOfTheSearchResults) {
    if (screenshotFolder().isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    addPeople(130, "Elsinore");
    addPeople(1, "Farandole", false);
    for (const QSize size : {mobile, tablet, desktop}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(openScan(size));
        if (bar()) {
            type(QStringLiteral("elsinore"));
            settle();
            saveScreenshot("search_many" + suffix);
            clearResultField();
            type(QStringLiteral("farandole"));
            saveScreenshot("search_one" + suffix);
            clearResultField();
            type(QStringLiteral("nobody here"));
        }
        saveScreenshot("search_none" + suffix);
    }
}

} // namespace
} // namespace quorvel::test

#include "manual_search_test.moc"
