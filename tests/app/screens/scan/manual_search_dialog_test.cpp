// The manual search as the dialog of the mobile layout: opened from the bottom bar of the real scan screen,
// on the real database, the fake server and virtual time.
#include "core/application/scan/scan_session.h"
#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/application/service/manual_search_controller.h"
#include "core/application/service/scan_reader_manager.h"
#include "ui/scan/manual_search_dialog.h"
#include "ui/scan/search_ticket_widget.h"
#include "ui/scan/ticket_search_detail_widget.h"
#include "ui/scan/ticket_search_list_view.h"

#include <QLabel>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// The scan screen's venue with a few holders named Marchetti, one of them Ysolde.
class SearchDialogTest : public ScanScreenTest {
protected:
    static constexpr QSize phone{400, 800};

    void SetUp() override {
        ScanScreenTest::SetUp();
        settings->setAutomaticStamp(true);
        settings->setLastManualSearchFilter(1); // by name
        insertMarchettis({"Ysolde", "Aurel", "Bettina", "Cosimo", "Delphine", "Ettore"});
    }

    ManualSearchDialog* dialog() const {
        return find<ManualSearchDialog>(QStringLiteral("manualSearchDialog"));
    }
    // The bar's search item; the dialog's field hands its starting text on after its first frame.
    ManualSearchDialog* openSearchDialog() {
        auto* item = find<QAbstractButton>(QStringLiteral("navSearch"));
        if (!item || !item->isVisible()) {
            return nullptr;
        }
        QTest::mouseClick(item, Qt::LeftButton);
        waitForDialogSearch();
        return dialog();
    }
    void waitForDialogSearch() {
        settle();
        if (auto* open = dialog()) {
            (void)QTest::qWaitFor([open] { return !open->search()->controller().isSearching(); }, 5000);
        }
        settle();
    }
    QLineEdit* dialogField() const {
        return dialog() ? dialog()->findChild<QLineEdit*>(QStringLiteral("manualSearchText")) : nullptr;
    }
    // Enter in the dialog's field searches at once.
    void searchFor(const QString& text) {
        QLineEdit* field = dialogField();
        ASSERT_NE(field, nullptr);
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        waitForDialogSearch();
    }
    QList<TicketSearchDetailWidget*> dialogCards() const {
        QList<TicketSearchDetailWidget*> shown;
        if (dialog()) {
            for (auto* card : dialog()->findChildren<TicketSearchDetailWidget*>()) {
                if (card->isVisible()) {
                    shown << card;
                }
            }
        }
        return shown;
    }
    TicketSearchDetailWidget* cardOf(const std::string& ticketId) const {
        for (auto* card : dialogCards()) {
            if (card->ticket().id == ticketId) {
                return card;
            }
        }
        return nullptr;
    }
    void chooseCard(const std::string& ticketId) {
        TicketSearchDetailWidget* card = cardOf(ticketId);
        ASSERT_NE(card, nullptr) << ticketId;
        QTest::mouseClick(card, Qt::LeftButton);
    }
    static int logged(CapturedLog& log, const std::string& prefix) {
        return int(std::count_if(log.records().begin(), log.records().end(), [&](const LogRecord& record) {
            return record.message.rfind(prefix, 0) == 0;
        }));
    }
};

TEST_F(SearchDialogTest, EachWayOutOfTheDialogHandsTheScreenWhatItSaysAndTheNextOpeningStartsFromIt) {
    struct Row {
        std::string name;
        bool lastSearchDisplay;
        QString search;
        std::function<void()> leave;
        std::string road;       // the barcode that reaches the scan road once; empty: none reaches it
        std::string shown;      // the ticket on display afterwards; empty: none
        std::string handPicked; // the barcode a chosen card set as picked by hand
        std::size_t stamps;     // written by the way out
        QString reopenedWith;   // the next dialog's starting text
        std::size_t reopenedCards;
    };
    const std::vector<Row> rows{
        {"scan button", true, "ysolde", [this] { click(QStringLiteral("manualSearchScanButton")); }, "", "",
         "", 0, "", 0},
        {"a card", true, "ysolde", [this] { chooseCard("/api/tickets/40"); }, "", "/api/tickets/40",
         "BC-Ysolde", 0, "ysolde", 1},
        {"a card, the search not kept", false, "marchetti", [this] { chooseCard("/api/tickets/42"); }, "",
         "/api/tickets/42", "BC-Bettina", 0, "", 0},
        // An earlier hand choice's barcode must not keep a checked text from its automatic stamp.
        {"Check online, after a hand choice", true, "VALID-2",
         [this] {
             settings->setManualBarcodeOverride("BC-Aurel");
             click(QStringLiteral("checkTicketOnlineButton"));
         },
         "VALID-2", "/api/tickets/6", "", 1, "VALID-2", 0},
        {"a barcode read meanwhile", true, "ysolde",
         [] { ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(QStringLiteral("VALID-1")); },
         "VALID-1", "/api/tickets/1", "", 1, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        settings->setLastSearchDisplay(row.lastSearchDisplay);
        settings->setManualBarcodeOverride("");
        ASSERT_TRUE(openScan(phone));
        ASSERT_NE(openSearchDialog(), nullptr);
        ScanTicketsScreen& scanScreen = *screen();
        EXPECT_TRUE(scanScreen.session().isDialogShowing());
        searchFor(row.search);
        const auto stampsBefore = storedStamps().size();
        CapturedLog log;
        row.leave();
        waitForLookup();

        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_FALSE(scanScreen.session().isDialogShowing());
        if (row.road.empty()) {
            EXPECT_EQ(logged(log, "_onBarcodeRead scan SCREEN : "), 0);
        } else {
            EXPECT_EQ(logged(log, "_onBarcodeRead scan SCREEN : "), 1);
            EXPECT_EQ(logged(log, "_onBarcodeRead scan SCREEN : " + row.road), 1);
        }
        EXPECT_EQ(storedStamps().size(), stampsBefore + row.stamps);
        if (row.shown.empty()) {
            EXPECT_FALSE(scanScreen.session().state().scan.currentTicket.has_value());
        } else {
            ASSERT_TRUE(scanScreen.session().state().scan.currentTicket.has_value());
            EXPECT_EQ(scanScreen.session().state().scan.currentTicket->id, row.shown);
        }
        if (!row.handPicked.empty()) {
            // Picked by hand: decided and shown, never stamped by the decision; the agent stamps.
            EXPECT_EQ(logged(log, "ScanTicketsScreen - Ticket selected with survey analysis: " + row.shown),
                      1);
            EXPECT_EQ(scanScreen.session().state().scan.currentTicket->status, 0);
            EXPECT_EQ(blockColourByGrab(), QColor(0x27, 0xA8, 0x3C));
            EXPECT_TRUE(visible(QStringLiteral("scanStampButton")));
            EXPECT_EQ(settings->getManualBarcodeOverride(), row.handPicked);
        }

        ASSERT_NE(openSearchDialog(), nullptr);
        EXPECT_EQ(dialogField()->text(), row.reopenedWith);
        EXPECT_EQ(std::size_t(dialogCards().size()), row.reopenedCards);
        click(QStringLiteral("manualSearchScanButton"));
        EXPECT_EQ(navigator->openDialogCount(), 0);
    }
}

// "My configuration" open over the screen gives way to the dialog's result as to any scan: the pick or the
// online check is decided and seen, never under the résumé.
TEST_F(SearchDialogTest, TheNarrowSearchDialogsResultIsSeenWithMyConfigurationOpen) {
    struct Way {
        std::string name;
        QString search;
        std::function<void()> leave;
        std::string shown;
    };
    const std::vector<Way> ways{
        {"a card", "ysolde", [this] { chooseCard("/api/tickets/40"); }, "/api/tickets/40"},
        {"Check online", "VALID-2", [this] { click(QStringLiteral("checkTicketOnlineButton")); },
         "/api/tickets/6"},
    };
    for (const QSize size : {phone, mobile}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name + " at " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            time->advance(6s);
            ASSERT_TRUE(openScan(size));
            ASSERT_TRUE(QTest::qWaitFor(
                [this] { return find<QPushButton>(QStringLiteral("configResumeHeader")); }, 2000));
            click(QStringLiteral("configResumeHeader"));
            ASSERT_TRUE(screen()->isResumeExpanded());
            ASSERT_NE(openSearchDialog(), nullptr);
            searchFor(way.search);
            way.leave();
            waitForLookup();

            ASSERT_TRUE(currentTicket().has_value());
            EXPECT_EQ(currentTicket()->id, way.shown);
            EXPECT_FALSE(screen()->isResumeExpanded());
            EXPECT_EQ(navigator->openDialogCount(), 0);
            EXPECT_EQ(blockColourByGrab(), QColor(0x27, 0xA8, 0x3C));
        }
    }
}

TEST_F(SearchDialogTest, ACardChosenWhileALookupWaitsIsRefusedAsABarcodeWouldBe) {
    ASSERT_TRUE(openScan(phone));
    server->addFault("GET", "/api/ticket/tickets/zone/*", Fault::hang());
    ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(QStringLiteral("NOBODY-9"));
    settle();
    ASSERT_TRUE(isSearchTicket());
    ASSERT_NE(openSearchDialog(), nullptr);
    searchFor(QStringLiteral("ysolde"));
    CapturedLog log;
    chooseCard("/api/tickets/40");
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_NE(find<QWidget>(QStringLiteral("scanWarningToast")), nullptr);
    EXPECT_EQ(logged(log, "ScanTicketsScreen - Ticket selected with survey analysis"), 0);
    EXPECT_TRUE(isSearchTicket()) << "the lookup still waits, alone";
    EXPECT_EQ(settings->getManualBarcodeOverride(), "");

    // The lookup ends as it would have: its barcode, unknown, is what the screen shows.
    time->advance(std::chrono::seconds(60));
    waitForLookup();
    ASSERT_TRUE(currentTicket().has_value());
    ASSERT_TRUE(currentTicket()->barcodeRead);
    EXPECT_EQ(currentTicket()->barcodeRead->value.value_or(""), "NOBODY-9");
}

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes the dialog empty, with results and with none, on a
// phone and at the smallest desktop window, which has the mobile layout too.
TEST_F(SearchDialogTest, Screenshots) {
    if (screenshotFolder().isEmpty()) {
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    }
    for (const QSize size : {phone, mobile}) {
        auto save = [&](const char* state) {
            EXPECT_TRUE(saveScreenshot(QStringLiteral("search_dialog_%1_%2x%3")
                                           .arg(QLatin1String(state))
                                           .arg(size.width())
                                           .arg(size.height())));
        };
        ASSERT_TRUE(openScan(size));
        save("scan");
        ASSERT_NE(openSearchDialog(), nullptr);
        save("empty");
        searchFor(QStringLiteral("marchetti"));
        save("results");
        searchFor(QStringLiteral("nobody here"));
        save("none");
        click(QStringLiteral("manualSearchScanButton"));
    }
}

} // namespace
} // namespace quorvel::test
