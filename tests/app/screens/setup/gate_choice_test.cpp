/*
 * Drives the gate choice screen with the program's own services against a fake HTTPS server, by
 * clicks and typed keys. Results are read from three places: the widgets on screen, the requests
 * the server recorded, and the repositories. The "keyValue" repositories hold the chosen zone and
 * gate, the "database" ones the listed gates and gate prices. Whether gates are stored before
 * openGateChoice decides the path: with some, the list is local; with none, opening the screen
 * downloads. Since loading is asynchronous, a test waits for a state before it checks results.
 */
#include "core/application/downloader/downloaders.h"
#include "core/domain/repository/synchronization_repository_interface.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/persistence/database/my_database.h"
#include "tests/app/screens/shell/menu_fixture.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/fake_server/venue_generator.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/setup/gate_choice_screen.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/setup/gate_list_widget.h"

#include <QLabel>
#include <QToolButton>

#include <SQLiteCpp/Database.h>

namespace quorvel::test {
namespace {

// The program's services and routes over the fake server holding a generated venue: the main zone has the
// active gates "Gate A" and "Gate B" (and an inactive "Gate C"), and gate prices for the last two.
class GateChoiceTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        server = std::make_unique<FakeAccessControlServer>();
        // Nothing in this fixture logs a user in, so the server has to answer requests that carry
        // no token.
        server->setRequireAuthorization(false);
        venue.serveOn(*server);
        settings->setAccessControlApiHost(server->host());
        // The fake server's certificate comes from its own authority, which the client must know
        // before the first request, or the TLS handshake fails.
        service<AccessControlApiClient>()->addTrustedRootCertificates(
            FakeAccessControlServer::caCertificate());
        makeReady();
        // The chosen zone has to be stored before the screen opens: its id is what the downloads
        // send as their zone filter.
        runTask(service<ZoneRepositoryInterface>("keyValue")
                    ->insert(Zone::fromJson(Json{{"@id", venue.mainZone}, {"name", "Main"}})));
    }
    void TearDown() override {
        // The server goes first: a request still under way fails while the screen still stands.
        server.reset();
        // Lets the failures set off by the closed server be handled before the base class tears
        // down the rest.
        settle();
        MenuTest::TearDown();
    }

    // The screen built from exactly what it is handed: the program's own parts, over the fake server.
    GateListWidget* openGateChoice(QSize size = tablet) {
        auto* screen =
            new GateChoiceScreen({.chosenZone = service<ZoneRepositoryInterface>("keyValue"),
                                  .chosenGate = service<GateRepositoryInterface>("keyValue"),
                                  .gateCursor = service<SynchronizationGateInterface>(),
                                  .localGates = service<GateRepositoryInterface>("database"),
                                  .localGatePrices = service<GatePriceRepositoryInterface>("database"),
                                  .gateDownloader = service<GateDownloader>(),
                                  .gatePriceDownloader = service<GatePriceDownloader>(),
                                  .settings = settings});
        showScreen(screen, QStringLiteral("/gate_choice"), size);
        return list();
    }
    // Looked up anew at each call, because a test may open the screen several times and a kept
    // pointer could belong to an earlier one.
    GateListWidget* list() const { return find<GateListWidget>(); }
    // Gives the names in the order of the child widgets, which the tests compare with the sorted
    // order. Hidden tiles are left out, so a search result can be read the same way; a gate
    // without a name gives an empty string, and no list gives no names.
    QStringList tiles() const {
        QStringList names;
        if (!list())
            return names;
        for (auto* tile : list()->findChildren<GateChoiceWidget*>())
            if (tile->isVisible())
                names << QString::fromStdString(tile->gate().name.value_or(""));
        return names;
    }
    // Gives false if the list still loads or downloads after 10 seconds. Only on success are the
    // remaining events handled as well, and the comma expression then turns that into true.
    bool waitUntilIdle() {
        return QTest::qWaitFor(
                   [this] {
                       return list() && !list()->isLoading() && !list()->isDownloadingGates() &&
                              !list()->isDownloadingGatePrices();
                   },
                   10000) &&
               (settle(), true);
    }
    // The count requests (limit 0) to an endpoint: one per download.
    int downloadsOf(const QString& endpoint) const {
        // A download first asks for the number of records with limit=0 and then for the records
        // themselves, so counting every request would count one download more than once. Each
        // comparison adds 0 or 1: a request with limit=0 adds 1, one with limit=50 adds nothing.
        int count = 0;
        for (const RecordedRequest& request : server->requestsTo(endpoint))
            for (const auto& [name, value] : request.query)
                count += name == "limit" && value == "0";
        return count;
    }
    // Gives the first value of the key. A missing parameter gives an empty string, so comparing
    // with a non-empty value also proves that the parameter was sent.
    static QString queryValue(const RecordedRequest& request, const QString& key) {
        for (const auto& [name, value] : request.query)
            if (name == key)
                return value;
        return {};
    }
    // The gates are inserted in an order other than the sorted one, so a list that kept the
    // insertion order would fail. Each id is made from the name, as in "/api/gates/north". Since
    // existing rows are updated, a test may call this again in each round.
    void storeLocalGates() {
        std::vector<Gate> gates;
        for (const char* name : {"north", "Gate b", "Annex"}) {
            gates.push_back(Gate::fromJson(Json{{"@id", std::string("/api/gates/") + name}, {"name", name}}));
        }
        runTask(service<GateRepositoryInterface>("database")->insertOrUpdateAll(gates));
    }
    // Clicks the first visible tile with this name and handles the events that follow, so the
    // route and the stored gate can be read right after. A missing tile fails the test here,
    // rather than passing for a click without effect.
    void tap(const QString& name) {
        for (auto* tile : list()->findChildren<GateChoiceWidget*>()) {
            if (tile->isVisible() && QString::fromStdString(tile->gate().name.value_or("")) == name) {
                QTest::mouseClick(tile, Qt::LeftButton);
                settle();
                // The click may have replaced the screen, and the remaining pointers of the loop
                // with it, so no further tile is touched.
                return;
            }
        }
        ADD_FAILURE() << "no tile " << name.toStdString();
    }
    // Reads the stored choice rather than the widget's state; it is empty as long as no tap has
    // stored a gate.
    std::optional<Gate> selectedGate() {
        return runTask(service<GateRepositoryInterface>("keyValue")->findOne(std::string()));
    }

    // The expected zone id and number of gate prices are read from this venue, so the tests
    // needn't repeat its generated values.
    GeneratedVenue venue = generateVenue(VenueOptions{.tickets = 10});
    std::unique_ptr<FakeAccessControlServer> server;
};

TEST_F(GateChoiceTest, StoredGatesAreListedWithoutARequestSearchedAndSortedIgnoringCase) {
    storeLocalGates();
    openGateChoice();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(tiles(), (QStringList{"Annex", "Gate b", "north"}));
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(list()->findChild<QWidget*>("gateSearchHeader")->height(), 80);
    // "B" finds "Gate b" because case is ignored, and "e" finds "Annex" and "Gate b" but not
    // "north". The empty search comes last, to show that the whole list returns after a narrower
    // one.
    const struct {
        const char* text;
        QStringList shown;
    } searches[] = {{"B", {"Gate b"}},
                    {"n\nor\r", {"north"}},
                    {"e", {"Annex", "Gate b"}},
                    {"", {"Annex", "Gate b", "north"}}};
    for (const auto& search : searches) {
        auto* field = list()->findChild<QLineEdit*>("searchField");
        // Without this the searches would add up: "B" followed by "nor" would search for "Bnor".
        field->clear();
        // The line breaks are taken out before typing, so "n\nor\r" reaches the field as "nor".
        QTest::keyClicks(field, QString::fromLatin1(search.text).remove('\n').remove('\r'));
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        EXPECT_EQ(tiles(), search.shown) << search.text;
    }
    // Checked again after the searches, since they too have to work on the stored gates alone.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(GateChoiceTest, ATapStoresTheGateAndGoesWherePreviousScreenSays) {
    // Only "/menu" leads back to where the user came from; no previous screen and the resume of
    // downloaded tickets both lead on to scanning.
    const struct {
        const char* previous;
        const char* route;
    } cases[] = {{"/menu", "/menu"}, {"", "/scan_tickets"}, {"/downloaded_tickets_resume", "/scan_tickets"}};
    // Stored once for all rounds: with gates in the database, opening the screen lists them
    // without downloading.
    storeLocalGates();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        settings->setPreviousScreen(c.previous);
        openGateChoice();
        ASSERT_TRUE(waitUntilIdle());
        tap("north");
        EXPECT_EQ(route(), c.route);
        ASSERT_TRUE(selectedGate().has_value());
        EXPECT_EQ(selectedGate()->id, "/api/gates/north");
    }
}

TEST_F(GateChoiceTest, WithNoStoredGateOneDownloadBringsTheZonesGatesAndGatePrices) {
    openGateChoice();
    ASSERT_TRUE(waitUntilIdle());
    // The venue's inactive "Gate C" must not appear among the tiles.
    EXPECT_EQ(tiles(), (QStringList{"Gate A", "Gate B"}));
    EXPECT_EQ(downloadsOf("/api/gates"), 1);
    EXPECT_EQ(downloadsOf("/api/gate_prices"), 1);
    for (const RecordedRequest& request : server->requestsTo("/api/gates"))
        EXPECT_EQ(queryValue(request, "zone"), QString::fromStdString(venue.mainZone));
    // The two endpoints take the zone in different forms: gates get the full id under "zone", gate
    // prices only its last path segment under "zone[]". For an id like "/api/zones/3" that segment
    // is "3".
    const QString bareZone = QString::fromStdString(venue.mainZone).section('/', -1);
    for (const RecordedRequest& request : server->requestsTo("/api/gate_prices"))
        EXPECT_EQ(queryValue(request, "zone[]"), bareZone);
    const int gatePrices = static_cast<int>(venue.records(venue_endpoint::gatePrices).size());
    // Both numbers of the progress bar must end at the server's total, and the rows read back next
    // show that as many were really stored.
    EXPECT_EQ(list()->gatePriceCounts(), std::make_pair(gatePrices, gatePrices));
    EXPECT_EQ(runTask(service<GatePriceRepositoryInterface>("database")->find({})).size(),
              static_cast<std::size_t>(gatePrices));
}

// An empty list starts a download, and here the list is still empty afterwards. That must not
// start another one, or the screen would go on asking forever.
TEST_F(GateChoiceTest, AServerWithoutGatesGivesNoResultAfterOneDownload) {
    server->setCollection(venue_endpoint::gates, {});
    openGateChoice();
    ASSERT_TRUE(waitUntilIdle());
    // Gives a wrongly started second download the chance to send its request before the count
    // below.
    settle();
    auto* none = list()->findChild<QLabel*>("gateListNoResult");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "No result!");
    EXPECT_EQ(downloadsOf("/api/gates"), 1);
}

TEST_F(GateChoiceTest, NoGateCanBeChosenWhileItsGatePricesDownload) {
    server->addFault("GET", "/api/gate_prices", Fault::hang().always());
    openGateChoice();
    // Waits for the two tiles rather than for idleness, which can't come while the gate price
    // request hangs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return tiles().size() == 2; }, 10000));
    EXPECT_TRUE(list()->isDownloadingGatePrices());
    EXPECT_NE(list()->findChild<QWidget*>("gatePricesProgress"), nullptr);
    // The tile is there and receives the click, but it must neither change the route nor store a
    // gate.
    tap("Gate A");
    EXPECT_EQ(route(), "/gate_choice");
    EXPECT_FALSE(selectedGate().has_value());
}

TEST_F(GateChoiceTest, AFailureOpensOneDialogAndCancelReadsAgainWithoutANewDownload) {
    server->addFault("GET", "/api/gates", Fault::status(500).always());
    server->addFault("GET", "/api/gate_prices", Fault::status(500).always());
    // Has to exist before the screen opens, so that it records the errors of both downloads.
    CapturedLog log;
    const auto logged = [&log](const std::string& message) {
        for (const LogRecord& record : log.records())
            if (record.message == message && record.level == LogLevel::error)
                return true;
        return false;
    };
    openGateChoice();
    // One open dialog proves little after the first failure alone. Waiting for both log messages
    // makes sure the second failure has happened and had its chance to open another dialog.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logged("Download Gates error") && logged("Download Gate Prices error"); }, 10000));
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 1) << "both downloads failed: one dialog";
    auto* dialog = qobject_cast<InfoDialogWidget*>(navigator->topDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "WARNING");
    // Taken before the click, so any request that closing the dialog sets off shows up as a
    // difference.
    const int requests = static_cast<int>(server->requests().size());
    QTest::mouseClick(dialog->findChild<QPushButton*>("secondaryActionButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    // A second round of events, so a download started late by the new read would be noticed too.
    settle();
    EXPECT_EQ(static_cast<int>(server->requests().size()), requests);
    EXPECT_FALSE(list()->isLoading());
    EXPECT_NE(list()->findChild<QLabel*>("gateListNoResult"), nullptr);
    // Retry downloads again, and now the server answers.
    server->clearFaults();
    list()->findChild<QToolButton*>("gateReloadButton")->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(tiles(), (QStringList{"Gate A", "Gate B"}));
}

// Stale gates and gate prices must be gone before a download writes: a wipe that fails is the download's
// failure, told by its dialog, and nothing is downloaded over the stale rows; the other download still ends.
TEST_F(GateChoiceTest, AWipeThatFailsIsTheDownloadsFailure) {
    // Each round blocks the wipe of one table and expects only that table's download to stop.
    for (const std::string table : {"scan_gate", "scan_gate_price"}) {
        SCOPED_TRACE(table);
        auto& connection = service<MyDatabase>()->connection();
        // SQLite runs this trigger for each row about to be deleted, and RAISE(ABORT) makes the
        // whole DELETE fail. With no rows in the table it would not run and the wipe would
        // succeed, which is why rows are stored before the reload.
        connection.exec("CREATE TRIGGER keep_rows BEFORE DELETE ON " + table +
                        " BEGIN SELECT RAISE(ABORT, 'disk gone'); END;");
        // Rows to wipe: the stored gates, listed without a download, and one gate price.
        storeLocalGates();
        runTask(service<GatePriceRepositoryInterface>("database")
                    ->insertOrUpdateAll({GatePrice::fromJson(Json{{"@id", "/api/gate_prices/1"},
                                                                  {"gate", "/api/gates/north"},
                                                                  {"price", Json{{"@id", "/api/prices/8"}}},
                                                                  {"type", 0}})}));
        openGateChoice();
        ASSERT_TRUE(waitUntilIdle());
        // From here only the requests of the reload are recorded, not those made while the screen
        // opened.
        server->clearRequests();
        list()->findChild<QToolButton*>("gateReloadButton")->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->openDialogCount() > 0; }, 10000));
        settle();
        auto* dialog = qobject_cast<InfoDialogWidget*>(navigator->topDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), "WARNING");
        // Not even the count request may be sent, which shows that the wipe comes before the
        // download's first request.
        EXPECT_EQ(downloadsOf(table == "scan_gate" ? "/api/gates" : "/api/gate_prices"), 0);
        // The other download goes on: it ends before the next row, whose count of requests it would join
        // on a slow machine.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return table == "scan_gate" ? !list()->isDownloadingGatePrices()
                                            : !list()->isDownloadingGates();
            },
            10000));
        // The next round waits for any open dialog, and one left over would end that wait at once.
        navigator->closeAllDialogs();
        // The next round creates a trigger of the same name, which SQLite refuses while this one
        // exists.
        connection.exec("DROP TRIGGER keep_rows");
        settle();
    }
}

TEST_F(GateChoiceTest, TheFailureDialogsButtonsCloseItAloneAndAnAlertOpenedMeanwhileStays) {
    for (const char* button : {"secondaryActionButton", "mainActionButton"}) {
        SCOPED_TRACE(button);
        server->addFault("GET", "/api/gates", Fault::status(500).always());
        openGateChoice();
        ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->openDialogCount() == 1; }, 10000));
        auto* failure = navigator->topDialog();
        ASSERT_EQ(failure->objectName(), "gateDownloadErrorDialog");
        // The alert now lies over the failure dialog. A button that closed the topmost dialog
        // instead of its own would take the alert away and leave the failure.
        auto* alert = new QLabel(QStringLiteral("Connection lost"));
        navigator->openDialog(alert, false);
        // Cleared before the click, so a download that the button starts is answered and can't
        // open a new failure dialog.
        server->clearFaults();
        QTest::mouseClick(failure->findChild<QPushButton*>(button), Qt::LeftButton);
        settle();
        EXPECT_EQ(navigator->openDialogCount(), 1);
        EXPECT_EQ(navigator->topDialog(), alert);
        ASSERT_TRUE(waitUntilIdle());
        // The alert has to go, because the next round waits for exactly one open dialog.
        navigator->closeAllDialogs();
        settle();
    }
}

TEST_F(GateChoiceTest, AReloadWhileBothDownloadsRunEndsWithTheGatePriceBarAtTheServersTotal) {
    // The delays hold the answers back, so the reload click below falls into running downloads.
    server->addFault("GET", "/api/gates", Fault::delayed(std::chrono::milliseconds(150)));
    server->addFault("GET", "/api/gate_prices", Fault::delayed(std::chrono::milliseconds(150)));
    openGateChoice();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->requests().size() >= 2; }, 10000));
    list()->findChild<QToolButton*>("gateReloadButton")->click();
    ASSERT_TRUE(waitUntilIdle());
    settle();
    const int gatePrices = static_cast<int>(venue.records(venue_endpoint::gatePrices).size());
    // If the interrupted download and the new one both added to the bar, it would end above the
    // total, for 8 gate prices at up to 16.
    EXPECT_EQ(list()->gatePriceCounts(), std::make_pair(gatePrices, gatePrices));
    EXPECT_EQ(runTask(service<GatePriceRepositoryInterface>("database")->find({})).size(),
              static_cast<std::size_t>(gatePrices));
    EXPECT_EQ(tiles(), (QStringList{"Gate A", "Gate B"}));
}

TEST_F(GateChoiceTest, Screenshots) {
    // Writing images is optional, so an ordinary run skips this test instead of failing it.
    if (screenshotFolder().isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    storeLocalGates();
    for (QSize size : windowSizes) {
        // Opened anew for each size, which also names the image: 1300 by 720 gives
        // "gate-choice-1300x720".
        openGateChoice(size);
        ASSERT_TRUE(waitUntilIdle());
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(saveScreenshot(QStringLiteral("gate-choice-%1x%2").arg(size.width()).arg(size.height())));
    }
}

} // namespace
} // namespace quorvel::test
