/*
 * Tests the screen where the agent chooses a zone, against a test server, a real database and
 * key-value document, and virtual time. A test serves zone records, opens the screen, waits for
 * its list to load and reads the tiles that are not hidden. A click on a tile wipes the previous
 * setup, stores the new zone and goes on to /event_choice; the tests break each of these steps in
 * turn and check what the agent sees and what stays stored. Faults and requests stay on the server
 * until cleared, so loops that set faults clear them between rounds.
 */
#include "tests/app/screens/setup/event_choice_fixture.h"
#include "tests/app/screens/setup/zone_stamp.h"

#include "infrastructure/persistence/database/my_database.h"
#include "tests/support/capturing_log_printer.h"
#include "ui/l10n/s.h"
#include "ui/setup/access_config_choice_screen.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/access_config_list_widget.h"
#include "ui/setup/existing_configuration_dialog_widget.h"
#include "ui/setup/gauge_slot_widget.h"
#include "ui/setup/gauge_widget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <chrono>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

const QString zonesPath = venue_endpoint::zones;

// The number gives both the id and the image: 2 becomes "/api/zones/2" and "zone-2.png", the
// values that later tests compare with the stored zone.
Json zoneRecord(int number, const std::string& name, bool active = true) {
    return Json{{"@id", "/api/zones/" + std::to_string(number)},
                {"@type", "Zone"},
                {"name", name},
                {"active", active},
                {"image", "zone-" + std::to_string(number) + ".png"}};
}

class AccessConfigChoiceTest : public ChoiceScreenTest {
protected:
    void serveZones(std::vector<Json> zones) { server->setCollection(zonesPath, std::move(zones)); }
    // Many zones named "Zone 01".., the first `active` of them active.
    void serveNumberedZones(int count, int active) {
        std::vector<Json> zones;
        for (int i = 1; i <= count; ++i) {
            char name[16];
            // The leading zero makes text order the same as number order up to 99, so "Zone 02"
            // comes before "Zone 10". It also lets a search for "Zone 0" match exactly zones 1 to
            // 9.
            std::snprintf(name, sizeof name, "Zone %02d", i);
            zones.push_back(zoneRecord(i, name, i <= active));
        }
        serveZones(std::move(zones));
    }
    // Tests that go on to /event_choice call this first, so that the next screen's reads are
    // answered with empty collections.
    void serveEmptyEventChoice() {
        for (const QString& endpoint : {venue_endpoint::events, venue_endpoint::shows, venue_endpoint::gates})
            server->setCollection(endpoint, {});
    }

    AccessConfigListWidget* list() const { return find<AccessConfigListWidget>(); }
    AccessConfigListWidget* openZones(QSize size = tablet) {
        open(QStringLiteral("/access_config_choice"), size);
        // The request count keeps a list that has not begun to load from passing for one that has
        // finished. EXPECT_ is used because ASSERT_ cannot stand in a function that returns a
        // value; after a failure the result may be null.
        EXPECT_TRUE(
            waitFor([this] { return list() && !list()->isLoading() && server->requests().size() > 0; }));
        return list();
    }
    // Gives the names of the tiles left by the search, in child order, which the sorting test
    // takes as the order on screen. The zone list must be the current screen.
    QStringList tileNames() const {
        QStringList names;
        for (auto* tile :
             find<QWidget>(QStringLiteral("accessConfigTiles"))->findChildren<AccessConfigChoiceWidget*>()) {
            // isHidden() is true only for a tile hidden itself, so a tile that is merely scrolled
            // out of view still counts. A zone without a name gives an empty string.
            if (!tile->isHidden())
                names << QString::fromStdString(tile->zone().name.value_or(""));
        }
        return names;
    }
    // Gives null for an unknown id and also for a tile that the search has hidden, so callers
    // click only on what the agent could see.
    AccessConfigChoiceWidget* tileOf(const std::string& id) const {
        for (auto* tile :
             find<QWidget>(QStringLiteral("accessConfigTiles"))->findChildren<AccessConfigChoiceWidget*>()) {
            if (tile->zone().id == id && !tile->isHidden())
                return tile;
        }
        return nullptr;
    }
    void search(const QString& text) {
        auto* field = find<QLineEdit>(QStringLiteral("searchField"));
        ASSERT_NE(field, nullptr);
        // The previous search has to be removed, because keyClicks adds to the text already there.
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // Tells which page of the list's stack is in front: "accessConfigScroll" with the tiles or
    // "accessConfigNoResult" with the message.
    QString shownPage() const {
        auto* body = list()->findChild<QStackedWidget*>();
        return body->currentWidget()->objectName();
    }
    // Returns without waiting, since the tests that use it look at the load while it is still
    // running.
    void reload() {
        QTest::mouseClick(find<QToolButton>(QStringLiteral("accessConfigRefresh")), Qt::LeftButton);
    }

    // A complete setup of zone 1: events chosen, tickets downloaded over a period.
    void storeCompleteSetup() {
        storeZone("/api/zones/1", "Hall A");
        // The task is run to its end here, so the event is in the database before the screen is
        // opened.
        run(service<EventRepositoryInterface>("database")
                ->insertOrUpdateAll({Event::fromJson(Json{{"@id", "/api/events/1"}, {"name", "Fair"}})}));
        settings->setIsTicketsDownloaded(true);
        // Both ends are the same moment, which is enough to give the setup a period that a wipe
        // can remove.
        settings->setSelectedPeriodStartDate(DateTime::parse("2026-06-05T00:00:00"));
        settings->setSelectedPeriodEndDate(DateTime::parse("2026-06-05T00:00:00"));
    }
    // What a download of `count` tickets of a generated venue left in the database.
    void storeDownloadedTickets(int count) {
        // Storing tickets fills the barcodes table too: 4 tickets give 4 rows in each, as the
        // first count of the wipe test shows.
        const GeneratedVenue venue = generateVenue({.tickets = count});
        std::vector<Ticket> tickets;
        for (const Json& record : venue.records(venue_endpoint::tickets))
            tickets.push_back(Ticket::fromJson(record));
        run(service<TicketRepositoryInterface>("database")->insertOrUpdateAll(tickets));
    }
    // Two overloads serve tasks with and without a result. A QCoro::Task<> fits both, and the
    // compiler then prefers the one below because it is not a template.
    template <class T> static T run(QCoro::Task<T>&& task) { return runTask(std::move(task)); }
    static void run(QCoro::Task<>&& task) { runTask(std::move(task)); }
};

TEST_F(AccessConfigChoiceTest, AllZonesAreCountedThenTheActiveOnesAreReadByPagesOfThirty) {
    serveNumberedZones(61, 45);
    AccessConfigListWidget* zones = openZones();
    ASSERT_NE(zones, nullptr);
    // The request with limit=0 asks for the count alone. The three pages match all 61 zones (61 /
    // 30 rounded up), while the 45 active ones fill only 30 + 15, so the third page adds nothing.
    EXPECT_EQ(queriesTo(zonesPath),
              QStringList({"limit=0", "active=true&limit=30&page=1", "active=true&limit=30&page=2",
                           "active=true&limit=30&page=3"}));
    EXPECT_EQ(zones->allZones().size(), 45u);
    EXPECT_EQ(tileNames().size(), 45);
    EXPECT_EQ(tileNames().front(), "Zone 01");
    EXPECT_EQ(shownPage(), "accessConfigScroll");
    EXPECT_EQ(errorDialogText(), "");
}

TEST_F(AccessConfigChoiceTest, NamesSortIgnoringCaseAndTheSearchMatchesAnyCase) {
    serveZones({zoneRecord(1, "b"), zoneRecord(2, "A"), zoneRecord(3, "c")});
    openZones();
    EXPECT_EQ(tileNames(), QStringList({"A", "b", "c"}));
    search("B");
    EXPECT_EQ(tileNames(), QStringList({"b"}));
    // Zones received but none matching: an empty list without the message.
    search("zz");
    EXPECT_TRUE(tileNames().isEmpty());
    EXPECT_EQ(shownPage(), "accessConfigScroll");
}

TEST_F(AccessConfigChoiceTest, NoZoneReceivedShowsNoResult) {
    serveZones({});
    openZones();
    // The message depends on what the server sent: with no zone at all this page comes to the
    // front, while a search without a match stays on the list.
    EXPECT_EQ(shownPage(), "accessConfigNoResult");
    EXPECT_EQ(find<QLabel>(QStringLiteral("accessConfigNoResult"))->text(), "No result!");
}

TEST_F(AccessConfigChoiceTest, APageThatFailsOrHangsShowsTheServerErrorOverThePagesReceived) {
    for (const PageFault& c : secondPageFaults()) {
        SCOPED_TRACE(c.name);
        serveNumberedZones(40, 40);
        openZones();
        // The nine matches, zones 1 to 9, are all on the first page of thirty. They must therefore
        // still be shown after the second page fails.
        search("Zone 0");
        ASSERT_EQ(tileNames().size(), 9);
        // Forgets the requests of the opening, so the three awaited below belong to the reload:
        // the count, page 1 and page 2.
        server->clearRequests();
        // Set only after the opening, which needs both pages to show its 40 zones.
        failSecondPage(zonesPath, c.fault);
        reload();
        ASSERT_TRUE(waitFor([this] { return server->requestsTo(zonesPath).size() == 3; }));
        time->advance(61s); // the held request gives up
        ASSERT_TRUE(waitFor([this] { return !list()->isLoading(); }));
        EXPECT_EQ(errorDialogText(), "Server connection error:\n\nPlease verify your internet connection");
        // The reload replaces the 40 zones of the first load; of the new load only page 1, with 30
        // zones, arrived.
        EXPECT_EQ(list()->allZones().size(), 30u) << "the first page stays";
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("searchField"))->text(), "Zone 0");
        EXPECT_EQ(tileNames().size(), 9);
        EXPECT_FALSE(storedZone().has_value());
        EXPECT_EQ(route(), "/access_config_choice");
        navigator->closeAllDialogs();
        // The next round opens the screen anew and needs its second page answered again.
        server->clearFaults();
    }
}

TEST_F(AccessConfigChoiceTest, AReloadWhileAPageIsHeldDropsTheOlderLoad) {
    serveNumberedZones(40, 40);
    // Here the fault is set before the opening, so the very first load is the one that gets stuck
    // on its second page.
    failSecondPage(zonesPath, Fault::hang());
    open(QStringLiteral("/access_config_choice"));
    // Three requests mean that the count and page 1 were asked for and page 2 is now being held.
    ASSERT_TRUE(waitFor([this] { return server->requestsTo(zonesPath).size() == 3; }));
    ASSERT_TRUE(list()->isLoading());
    reload();
    // The older page is still held at this point, so only the newer load can have ended the
    // loading state. Its own page 2 is answered although the fault was never cleared, as the 40
    // zones below show.
    ASSERT_TRUE(waitFor([this] { return !list()->isLoading(); }));
    time->advance(61s); // the older load's held page fails now: nothing of it may show
    settle();
    // Zones added by the older load as well would push this above 40.
    EXPECT_EQ(list()->allZones().size(), 40u) << "each zone once";
    EXPECT_EQ(tileNames().size(), 40);
    EXPECT_EQ(errorDialogText(), "");
}

// The agent leaves the zone choice, or opens another screen over it, while a page of its list is held: the
// load that fails afterwards tells nothing over the screen shown now, and the log says why.
TEST_F(AccessConfigChoiceTest, ALoadThatFailsOnceTheAgentMovedOnOpensNoDialogOverTheNextScreen) {
    // Two ways to move on: replaceWith removes the zone screen, push leaves it alive under the
    // next one. The last field is the reason expected at the end of the log line.
    const struct {
        const char* name;
        std::function<void(Navigator&)> moveOn;
        const char* why;
    } ways[] = {
        {"left", [](Navigator& to) { to.replaceWith(QStringLiteral("/tutorial")); }, "its screen was left"},
        {"covered", [](Navigator& to) { to.push(QStringLiteral("/tutorial")); },
         "its screen is covered by another one"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        serveNumberedZones(40, 40);
        failSecondPage(zonesPath, Fault::hang());
        open(QStringLiteral("/access_config_choice"));
        ASSERT_TRUE(waitFor([this] { return server->requestsTo(zonesPath).size() == 3; }));
        // The left screen is deleted later, and a QPointer turns null when that happens, where a
        // plain pointer would dangle.
        QPointer<AccessConfigListWidget> zones = list();
        ASSERT_TRUE(zones->isLoading());
        // Capturing starts before the agent moves on, so the message about the dropped dialog
        // cannot be missed.
        CapturedLog log;

        way.moveOn(*navigator);
        time->advance(61s); // the held page fails now
        // The left screen's deletion waits for the event loop's next turn: its load ends before it.
        QElapsedTimer waited;
        waited.start();
        // Events are run in small steps of up to 10 ms instead of with settle(), so the loop can
        // stop as soon as the load ends. It also stops when the list is deleted or after five
        // seconds of real time.
        while (zones && zones->isLoading() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A list already deleted would prove nothing about a load that fails while its screen is
        // being left, so the test stops here in that case.
        ASSERT_TRUE(zones && !zones->isLoading()) << "the load ended while its screen still existed";
        settle();

        EXPECT_EQ(route(), "/tutorial");
        EXPECT_EQ(navigator->openDialogCount(), 0);
        // The tutorial's own button shows that the next screen is really up, and not only its
        // route name.
        EXPECT_NE(find<QPushButton>(QStringLiteral("tutorialButton")), nullptr);
        int dropped = 0;
        for (const LogRecord& record : log.records()) {
            if (record.message.find("Dialog dropped") != std::string::npos) {
                ++dropped;
                EXPECT_EQ(record.message,
                          std::string("Dialog dropped - choiceErrorDialog \"WARNING\": ") + way.why);
            }
        }
        // Exactly one: the failure did try to open its dialog, was refused, and did not try again.
        EXPECT_EQ(dropped, 1);
        server->clearFaults();
        // The next round waits for exactly three requests, so those of this round must not be
        // counted.
        server->clearRequests();
    }
}

TEST_F(AccessConfigChoiceTest, AnotherZoneWipesThePreviousSetupButKeepsEveryStamp) {
    serveZones({zoneRecord(1, "Hall A"), zoneRecord(2, "Hall B")});
    serveEmptyEventChoice();
    storeCompleteSetup();
    // A complete setup after a new connection would first open the dialog that offers to reuse it,
    // and that would stand in the way of the tile.
    settings->setIsUserNewConnection(false);
    settings->setAllEventsSelected(true);
    storeDownloadedTickets(4);
    run(service<ZoneEventRepositoryInterface>("database")
            ->insertOrUpdateAll({ZoneEvent::fromJson(
                Json{{"@id", "/api/zone_events/1"}, {"zone", "/api/zones/1"}, {"event", "/api/events/1"}})}));
    auto stamps = service<BarcodeAuditRepositoryInterface>("database");
    run(stamps->insertOrUpdateAll({zoneStamp(1, 0), zoneStamp(2, 1), zoneStamp(3, 3)}));
    run(service<GateRepositoryInterface>("keyValue")
            ->insert(Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "North"}})));
    // One row with five counts in the order tickets, barcodes, events, zone_events and
    // barcode_audits. "4 4 1 1 3" therefore means four tickets with four barcodes, one event, one
    // link and three stamps.
    const std::string counts = "SELECT (SELECT COUNT(*) FROM tickets), (SELECT COUNT(*) FROM barcodes),"
                               " (SELECT COUNT(*) FROM events), (SELECT COUNT(*) FROM zone_events),"
                               " (SELECT COUNT(*) FROM barcode_audits)";
    // Makes sure that each table has rows beforehand; without this the zeros after the wipe would
    // prove nothing.
    ASSERT_EQ(databaseRows(counts), std::vector<std::string>{"4 4 1 1 3"});

    openZones();
    ASSERT_NE(tileOf("/api/zones/2"), nullptr);
    QTest::mouseClick(tileOf("/api/zones/2"), Qt::LeftButton);
    // The route changes only at the end of the choice, so from here on the wipe and the storing of
    // the zone can be checked.
    ASSERT_TRUE(waitFor([this] { return route() == "/event_choice"; }));

    EXPECT_EQ(databaseRows(counts), std::vector<std::string>{"0 0 0 0 3"}) << "every stamp stays";
    // The gate is kept in the key-value store, where the SQL counts above cannot see it.
    EXPECT_FALSE(run(service<GateRepositoryInterface>("keyValue")->findOne(std::string())).has_value());
    EXPECT_FALSE(settings->getIsTicketsDownloaded());
    EXPECT_FALSE(settings->getIsUserNewConnection());
    EXPECT_FALSE(settings->getSelectedPeriodStartDate().has_value());
    EXPECT_FALSE(settings->getSelectedPeriodEndDate().has_value());
    EXPECT_FALSE(settings->getAllEventsSelected());
    const std::optional<Zone> zone = storedZone();
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(zone->id, "/api/zones/2");
    EXPECT_EQ(zone->name, "Hall B");
    EXPECT_EQ(zone->image, "zone-2.png");
    EXPECT_TRUE(service<KeyValueStorageInterface>()->containsKey("selected_zone"));
}

TEST_F(AccessConfigChoiceTest, AZoneTileTakesTheFocusFromTheKeyboardAndEnterChoosesIt) {
    serveZones({zoneRecord(1, "Hall A"), zoneRecord(2, "Hall B")});
    serveEmptyEventChoice();
    openZones();
    AccessConfigChoiceWidget* tile = tileOf("/api/zones/2");
    ASSERT_NE(tile, nullptr);
    // Only the Tab bit is compared, so a policy that also accepts clicks passes as well.
    EXPECT_EQ(tile->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    tile->setFocus(Qt::TabFocusReason);
    // The key goes straight to the tile and no mouse event is sent, so the choice comes from the
    // keyboard alone.
    QTest::keyClick(tile, Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return route() == "/event_choice"; }));
    const std::optional<Zone> zone = storedZone();
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(zone->id, "/api/zones/2");
}

TEST_F(AccessConfigChoiceTest, AWipeThatLeavesTicketsBehindIsShownAndTheNewZoneWaitsForASecondTry) {
    serveZones({zoneRecord(1, "Hall A"), zoneRecord(2, "Hall B")});
    serveEmptyEventChoice();
    storeCompleteSetup();
    settings->setIsUserNewConnection(false);
    storeDownloadedTickets(4);
    auto& connection = service<MyDatabase>()->connection();
    // The trigger makes the database itself refuse every delete of a barcode. The wipe meets a
    // real error in this one table while the others can still be emptied.
    connection.exec("CREATE TRIGGER keep_barcodes BEFORE DELETE ON barcodes "
                    "BEGIN SELECT RAISE(ABORT, 'the disk refuses'); END");
    const std::string counts = "SELECT (SELECT COUNT(*) FROM barcodes), (SELECT COUNT(*) FROM events)";

    openZones();
    QTest::mouseClick(tileOf("/api/zones/2"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return !errorDialogText().isEmpty(); }));
    EXPECT_EQ(errorDialogText(), S::of(window.get()).accessConfigWipeFailed());
    EXPECT_EQ(route(), "/access_config_choice");
    // "4 0" is a wipe done in part: the four barcodes stay, yet the events are gone.
    EXPECT_EQ(databaseRows(counts), std::vector<std::string>{"4 0"}) << "the barcodes are still there";
    // The mark is already off although barcodes remain, so the leftovers do not count as a
    // finished download.
    EXPECT_FALSE(settings->getIsTicketsDownloaded());
    EXPECT_FALSE(storedZone().has_value()) << "no zone is taken while the previous tickets remain";

    // With the trigger gone the same click can succeed. The second try has to remove what the
    // first one left and only then take the zone.
    connection.exec("DROP TRIGGER keep_barcodes");
    navigator->closeAllDialogs();
    settle();
    QTest::mouseClick(tileOf("/api/zones/2"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return route() == "/event_choice"; }));
    EXPECT_EQ(databaseRows(counts), std::vector<std::string>{"0 0"});
    ASSERT_TRUE(storedZone().has_value());
    EXPECT_EQ(storedZone()->id, "/api/zones/2");
}

// A folder where the key-value document's temporary file goes makes every rewrite of the document fail: the
// new zone cannot be stored, nor (with a zone before it) the previous one forgotten.
TEST_F(AccessConfigChoiceTest, AChoiceTheDeviceCannotSaveIsToldAndTheAgentStaysOnTheListToTryAgain) {
    serveZones({zoneRecord(1, "Hall A"), zoneRecord(2, "Hall B"), zoneRecord(3, "Annex")});
    serveEmptyEventChoice();
    // The first round fails on storing the new zone, the second has a zone stored before it. That
    // round sets zone 1 again because the first one ended with zone 2 stored.
    for (const bool zoneBefore : {false, true}) {
        SCOPED_TRACE(zoneBefore ? "a zone before" : "no zone before");
        if (zoneBefore)
            storeZone("/api/zones/1", "Hall A");
        settings->setIsUserNewConnection(false);
        openZones();
        // The search hides "Annex" and leaves two tiles. Text and tiles are compared after the
        // error to show that the list was not rebuilt from scratch.
        search("Hall");
        const QString blocker = documentPath() + ".tmp";
        // The folder is made only once the list is open, so that it is the click's own writes that
        // run into it.
        ASSERT_TRUE(QDir().mkdir(blocker));

        QTest::mouseClick(tileOf("/api/zones/2"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([this] { return !errorDialogText().isEmpty(); }));
        EXPECT_EQ(errorDialogText(), S::of(window.get()).accessConfigStoreFailed());
        EXPECT_EQ(route(), "/access_config_choice");
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("searchField"))->text(), "Hall");
        EXPECT_EQ(tileNames(), QStringList({"Hall A", "Hall B"}));
        // The ids are compared because in the second round the previous zone may still be stored;
        // only zone 2 must not be.
        EXPECT_FALSE(storedZone() && storedZone()->id == "/api/zones/2") << "the zone is not taken";

        // rmdir removes only an empty folder, so this also shows that nothing was written into it.
        ASSERT_TRUE(QDir().rmdir(blocker));
        navigator->closeAllDialogs();
        settle();
        QTest::mouseClick(tileOf("/api/zones/2"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([this] { return route() == "/event_choice"; }));
        // The file is read directly, not through the store, to prove that the zone reached the
        // disk and not only memory.
        QFile document(documentPath());
        ASSERT_TRUE(document.open(QIODevice::ReadOnly));
        EXPECT_TRUE(document.readAll().contains("/api/zones/2"));
    }
}

TEST_F(AccessConfigChoiceTest, TheStoredZoneAgainWithoutDownloadedTicketsStartsItsSetupAfresh) {
    serveZones({zoneRecord(1, "Hall A"), zoneRecord(2, "Hall B")});
    serveEmptyEventChoice();
    storeCompleteSetup();
    // storeCompleteSetup() marks the tickets as downloaded; taking the mark back leaves a zone
    // with events but no tickets.
    settings->setIsTicketsDownloaded(false);
    openZones();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    QTest::mouseClick(tileOf("/api/zones/1"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return route() == "/event_choice"; }));
    // The events are wiped although the zone clicked is the one already stored, and the same zone
    // is then stored again.
    EXPECT_TRUE(run(service<EventRepositoryInterface>("database")->find()).empty());
    ASSERT_TRUE(storedZone().has_value());
    EXPECT_EQ(storedZone()->id, "/api/zones/1");
}

TEST_F(AccessConfigChoiceTest, AfterANewConnectionACompleteSetupIsOfferedAndKeepOrDeleteDecide) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep" : "delete");
        serveZones({zoneRecord(1, "Hall A"), zoneRecord(2, "Hall B")});
        storeCompleteSetup();
        // Has to be set in each round, because keeping the setup in the first one turns it off.
        settings->setIsUserNewConnection(true);
        openZones();
        // The dialog comes up by itself once the list is open; no tile has been clicked.
        ASSERT_TRUE(waitFor([this] { return navigator->openDialogCount() == 1; }));
        auto* dialog = qobject_cast<ExistingConfigurationDialogWidget*>(navigator->topDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("existingConfigurationMessage"))->text(),
                  "A configuration already exists. Would you like to reuse it?");
        // The secondary button keeps the setup and the warning button deletes it.
        QTest::mouseClick(dialog->findChild<QPushButton*>(keep ? QStringLiteral("secondaryActionButton")
                                                               : QStringLiteral("warningActionButton")),
                          Qt::LeftButton);
        settle();
        if (keep) {
            // Keeping skips the choice of zone and events and goes straight to the downloaded
            // tickets, with the zone and the download mark untouched.
            ASSERT_TRUE(waitFor([this] { return route() == "/downloaded_tickets_resume"; }));
            EXPECT_FALSE(settings->getIsUserNewConnection());
            EXPECT_TRUE(storedZone().has_value());
            EXPECT_TRUE(settings->getIsTicketsDownloaded());
        } else {
            // The deletion runs asynchronously after the dialog closes, so the test waits for the
            // zone to disappear. The agent stays on the list to choose afresh.
            ASSERT_TRUE(waitFor([this] { return !storedZone().has_value(); }));
            EXPECT_EQ(route(), "/access_config_choice");
            EXPECT_EQ(navigator->openDialogCount(), 0);
            EXPECT_TRUE(run(service<EventRepositoryInterface>("database")->find()).empty());
            EXPECT_FALSE(settings->getIsTicketsDownloaded());
        }
    }
}

TEST_F(AccessConfigChoiceTest, TheScreenAtEachSize) {
    serveZones({zoneRecord(1, "Main entrance"), zoneRecord(2, "VIP lounge"),
                zoneRecord(3, "A zone with a rather long name that needs the whole tile")});
    for (const QSize size : windowSizes) {
        openZones(size);
        EXPECT_EQ(tileNames().size(), 3);
        auto* header = find<QWidget>(QStringLiteral("accessConfigSearchHeader"));
        ASSERT_NE(header, nullptr);
        // The search header keeps the same height of 80 pixels on each layout, whatever the
        // window's width.
        EXPECT_EQ(header->height(), 80);
        saveScreenshot(QStringLiteral("zones-%1").arg(size.width()));
    }
}

// The gauge of the existing-setup dialog is drawn whole at every window size, its counts included.
TEST_F(AccessConfigChoiceTest, TheExistingSetupDialogShowsTheWholeGaugeAtEachSize) {
    for (const QSize size : windowSizes) {
        SCOPED_TRACE(size.width());
        serveZones({zoneRecord(1, "Hall A")});
        // Stored anew for each size, together with the new-connection mark, so that the dialog is
        // offered every time.
        storeCompleteSetup();
        settings->setIsUserNewConnection(true);
        openZones(size);
        ASSERT_TRUE(waitFor([this] { return navigator->openDialogCount() == 1; }));
        auto* dialog = navigator->topDialog();
        settle();
        auto* slot = dialog->findChild<GaugeSlotWidget*>();
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->gauge(), nullptr);
        // The gauge ends its loading on virtual time, which stands still unless the test moves it;
        // 600 ms is enough for that.
        time->advance(std::chrono::milliseconds(600));
        ASSERT_TRUE(waitFor([slot] { return !slot->gauge()->isLoading(); }));
        // Before the fix it stood in a 220-pixel box, its ring squeezed out and its legend over the total.
        EXPECT_TRUE(
            QTest::qWaitFor([slot] { return slot->height() >= slot->gauge()->sizeHint().height(); }, 2000))
            << slot->height() << " < " << slot->gauge()->sizeHint().height();
        if (!screenshotFolder().isEmpty()) {
            QTest::qWait(400); // the ring's opening animation runs on real time
            saveScreenshot(QStringLiteral("existing-setup-%1").arg(size.width()));
        }
        // The next size waits for exactly one open dialog, so this one must be gone before it
        // starts.
        navigator->closeDialog(dialog);
        settle();
    }
}

} // namespace
} // namespace quorvel::test
