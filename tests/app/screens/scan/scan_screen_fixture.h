/*
 * Puts the scan screen in a window over a filled local database, a fake server and virtual time,
 * and lets tests drive it with keys and clicks. SetUp prepares services, then the venue, then the
 * window; a test then changes settings or the gate and calls openScan, and the gestures act on the
 * screen that this shows. Results are read from the session's state, from widgets and drawn
 * pixels, or from the database file through a second connection. Waits run in real time with a
 * limit and drop their outcome, so a late result surfaces as a failed expectation in the test, not
 * as a hang.
 */
#pragma once

#include "app/routes.h"
#include "app/scan_services.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/scan/scan_session.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/ticket_details_reader.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"
#include "infrastructure/persistence/database/my_database.h"
#include "tests/app/injection_fixture.h"
#include "tests/support/background_work.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/downloaded_ticket_json.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"
#include "tests/support/fake_server/fake_ticket_endpoints.h"
#include "tests/support/scan_venue_json.h"
#include "tests/support/screen_harness.h"
#include "tests/ui/shell/shell_harness.h"
#include "ui/scan/scan_ticket_all_details_widget.h"
#include "ui/scan/scan_tickets_screen.h"
#include "ui/shell/navigator.h"
#include "ui/shell/window_keyboard_reader.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <optional>

namespace quorvel::test {

// The scan screen in a window whose navigator holds the program's routes, over the start-up's own services on
// temporary folders and virtual time, a venue in the local database as the download writes it, and the fake
// server for the lookups and the stamp upload.
class ScanScreenTest : public InjectionTest, protected ScanVenueJson, public ScreenHarness {
protected:
    // The order matters: the base fixture comes first, the fake server exists before the endpoints
    // that take a reference to it, and the services are registered before the venue and the window
    // are built, so that both find the test's doubles in the locator.
    void SetUp() override {
        InjectionTest::SetUp();
        useLanguage();
        server = std::make_unique<FakeAccessControlServer>();
        server->setRequireAuthorization(false);
        ticketEndpoints = std::make_unique<FakeTicketEndpoints>(*server);
        stampEndpoints = std::make_unique<FakeStampEndpoints>(*server);
        configureFor(*server);
        auto& locator = ServiceLocator::instance();
        // The connection state comes from `health`, so a test goes offline by setting
        // `health->online` to false and then running checkConnection(); changing the flag alone
        // does not run that check.
        locator.registerSingleton<NetworkConnectionManager>(
            std::make_shared<NetworkConnectionManager>(health, time));
        // The recorder shares the fixture's virtual clock, so what it does with time follows
        // `time->advance` and not the wall clock.
        vibration->time = time;
        locator.registerSingleton<Vibration>(vibration);
        locator.registerSingleton<AlertSoundPlayer>(std::make_shared<RecordingSoundPlayer>(sounds, false));
        // Derived fixtures and tests change this same instance, so a setting made here reaches the
        // code that gets its settings from the locator.
        settings = locator.get<SettingsManager>();
        fillVenue();
        buildScanWindow();
    }

    // The window over the program's routes, reading its keyboard as the program's does.
    void buildScanWindow() {
        // The window is built before the keyboard reader, which takes a reference to the
        // navigator.
        buildWindow(Routes::getRoutes(), QString::fromLatin1(Routes::fallbackRoute));
        new WindowKeyboardReader(*navigator);
    }

    // The window goes first so that no screen starts new work, then running work gets up to five
    // seconds to end while the server can still answer it. Only then is the server dropped, and
    // settle() handles what was still queued before the base fixture takes its services down.
    void TearDown() override {
        closeWindow();
        test::waitForBackgroundWork(5000);
        server.reset();
        settle();
        endLanguage();
        InjectionTest::TearDown();
    }

    // Show 1 has one open rule of three passages; show 2 two rules closed now, with passages left.
    void fillVenue() {
        // Rows are added with insert-or-update calls, so a derived fixture can add its own venue
        // data on top. The virtual clock stands at 2026-01-01T00:00:00Z: rule 1 (31 December to 2
        // January) is open, while rules 21 and 22 start on 5 and 7 January.
        database = ServiceLocator::instance().get<MyDatabase>();
        database->insertOrUpdateAllEvents(
            {Event::fromJson(Json{{"@id", "/api/events/1"}, {"name", "Fair"}})});
        database->insertOrUpdateAllShows({Show::fromJson(showJson("1")), Show::fromJson(showJson("2"))});
        database->insertOrUpdateAllPrices(
            {Price::fromJson(Json{{"@id", "/api/prices/1"}, {"name", "Adult"}})});
        database->insertOrUpdateAllZoneRules(
            {ZoneRule::fromJson(
                 ruleJson("/api/zone_rules/1", "1", "2025-12-31T00:00:00Z", "2026-01-02T00:00:00Z", 3)),
             ZoneRule::fromJson(
                 ruleJson("/api/zone_rules/21", "2", "2026-01-05T00:00:00Z", "2026-01-06T00:00:00Z", 2)),
             ZoneRule::fromJson(
                 ruleJson("/api/zone_rules/22", "2", "2026-01-07T00:00:00Z", "2026-01-08T00:00:00Z", 2))});
        // Tickets 2 and 3 carry the same barcode on purpose, so "SHARED" matches two tickets.
        // Ticket 4 is the cancelled one, ticket 5 belongs to show 2 and its two closed rules, and
        // the last has an id and a barcode of 300 characters to stretch lookups and layout.
        std::vector<Ticket> tickets;
        for (const auto& json :
             {ticketJson("1", {"VALID-1"}), ticketJson("2", {"SHARED"}), ticketJson("3", {"SHARED"}),
              ticketJson("4", {"CANCEL-1"}, "1", 1), ticketJson("5", {"TWO-RULES"}, "2"),
              ticketJson("6", {"VALID-2"}), ticketJson(std::string(300, 'L'), {std::string(300, 'L')})}) {
            tickets.push_back(Ticket::fromJson(json));
        }
        database->insertOrUpdateAllTickets(tickets);
        auto& locator = ServiceLocator::instance();
        // The "keyValue" repositories return tasks, unlike the direct database calls above, so
        // each insert is run to its end here before the window is built.
        runTask(locator.get<ZoneRepositoryInterface>("keyValue")
                    ->insert(Zone::fromJson(Json{{"@id", "/api/zones/5"}, {"name", "Main"}})));
        // Stamps made in the tests carry this device's id, which is how they can be told from
        // entries of other devices.
        runTask(
            locator.get<DeviceRepositoryInterface>("keyValue")
                ->insert(Device::fromJson(Json{
                    {"@id", "/api/scan/devices/1"}, {"type", "GATE-PC"}, {"serialNumber", "windows-10"}})));
        runTask(locator.get<UserRepositoryInterface>("keyValue")
                    ->insert(User::fromJson(Json{{"login", "agent@venue.test"},
                                                 {"id", "/api/users/7"},
                                                 {"roles", {"ROLE_SCAN", "ROLE_SCAN_MARK_DOWN"}}})));
    }

    // An entry of ticket 1 made on another device and accepted by the server.
    void storeEntryFromAnotherDevice(const std::string& id = "/api/barcode_audits/70",
                                     std::optional<std::string> compostedAt = std::nullopt) {
        // Without `compostedAt` the entry keeps the time that entryFromAnotherDevice gives it.
        // Pass a different id for a second entry: the same id updates the first one instead of
        // adding a row.
        auto entry = entryFromAnotherDevice(id);
        if (compostedAt) {
            entry.compostedAt = DateTime::parse(*compostedAt);
        }
        database->insertOrUpdateAllBarcodeAudits({entry});
    }

    // The gate is stored under the fixed id "/api/gates/2" whatever its name, so gate prices can
    // refer to it. Call it before openScan, which then meets the gate confirmation.
    void chooseGate(const std::string& name) {
        runTask(ServiceLocator::instance()
                    .get<GateRepositoryInterface>("keyValue")
                    ->insert(Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", name}})));
    }

    // Tickets 40, 41, ... of holders named Marchetti with these first names, each with the barcode "BC-" and
    // its first name: what a search by name finds.
    void insertMarchettis(const std::vector<std::string>& firstNames) {
        std::vector<Ticket> people;
        for (std::size_t n = 0; n < firstNames.size(); ++n) {
            // Numbering starts at 40 to stay clear of the venue's own tickets: the first names
            // {"Anna", "Bruno"} give ticket 40 with barcode "BC-Anna" and ticket 41 with
            // "BC-Bruno".
            const std::string id = std::to_string(40 + n);
            Json ticket = ticketJson(id, {"BC-" + firstNames[n]});
            ticket["holder"] = Json{{"id", "/api/holders/" + id},
                                    {"firstname", firstNames[n]},
                                    {"lastname", "Marchetti"},
                                    {"email", firstNames[n] + ".marchetti@mail.test"}};
            people.push_back(Ticket::fromJson(ticket));
        }
        database->insertOrUpdateAllTickets(people);
    }

    // Returns null when the route shows no scan screen. A screen that is returned may still be
    // loading if its session was not ready within two seconds, so a test that depends on readiness
    // checks isReady() too.
    ScanTicketsScreen* openScan(QSize size = desktop) {
        window->resize(size);
        window->show();
        window->activateWindow();
        // resetTo replaces the whole stack with a newly built screen, so a test can call openScan
        // again for another size or setting without keeping the last scan's state.
        navigator->resetTo(navigator->buildScreen(QStringLiteral("/scan_tickets")),
                           QStringLiteral("/scan_tickets"));
        settle();
        auto* found = screen();
        if (found) {
            (void)QTest::qWaitFor([found] { return found->session().isReady(); }, 2000);
        }
        settle();
        return found;
    }
    // Looked up afresh at each call, so it follows the navigator; null when nothing is current or
    // the current screen holds no scan screen.
    ScanTicketsScreen* screen() const {
        return navigator->currentScreen() ? navigator->currentScreen()->findChild<ScanTicketsScreen*>()
                                          : nullptr;
    }
    // The scan on display, as the session of the screen on top holds it.
    bool isReady() const { return screen()->session().isReady(); }
    // Like the other state readers here, this uses screen() without a null check, so a scan screen
    // must be current. waitForLookup tests screen() first for that reason.
    bool isSearchTicket() const { return screen()->session().state().isSearchTicket(); }
    // This is a reference and not a copy: copy the ticket to compare it with the one a later scan
    // brings.
    const std::optional<Ticket>& currentTicket() const {
        return screen()->session().state().scan.currentTicket;
    }
    std::int64_t manualCounter() const { return screen()->session().state().manualCounter; }
    // Null in a layout without a search field, such as the mobile one with app bar type 2, where
    // barcodes come through the reader instead.
    QLineEdit* scanField() const { return find<QLineEdit>(QStringLiteral("searchField")); }

    // A keyboard scanner: the barcode, then Enter, without a pause.
    void scan(const QString& barcode) {
        QLineEdit* field = scanField();
        // A fatal assertion needs a void function and leaves only this one, so the calling test
        // goes on after the failure is recorded.
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, barcode);
        QTest::keyClick(field, Qt::Key_Return);
        waitForLookup();
    }
    void waitForLookup() {
        // Settling first lets the lookup begin; polling at once could find no search under way and
        // return before it started. The last settle() lets the screen catch up with the result.
        settle();
        (void)QTest::qWaitFor([this] { return screen() && !isSearchTicket(); }, 5000);
        settle();
    }

    // The details' services as the scan screen hands them down: read as the scan session reads them.
    static ScanTicketAllDetailsWidget::Services detailsServices() {
        // The callbacks below capture the manager and the gates by value, so they stay usable
        // after this local bundle is gone.
        const ScanTicketsScreen::Services scan = scanTicketsServices();
        auto manager = scan.scanTicketManager;
        auto gates = scan.localGates;
        ScanTicketAllDetailsWidget::Services details;
        details.readTicket = readTicket();
        details.readGates = [gates](Ticket ticket) { return readGatesForDetails(gates, std::move(ticket)); };
        // Linked tickets go through the card's reading function, while the main ticket goes
        // through the details' one, so the two paths can be tested apart.
        details.linkedTickets.readTicket = [manager](Ticket given, bool isFullTicket, GatePtr gate) {
            return readTicketForCard(manager, std::move(given), isFullTicket, std::move(gate));
        };
        details.linkedTickets.isZoneRuleChoiceEnabled = [manager] {
            return manager->isZoneRuleChoiceEnabled();
        };
        return details;
    }

    // The details read their ticket as the scan session reads it.
    static ScanTicketAllDetailsWidget::TicketReader readTicket() {
        auto manager = scanTicketsServices().scanTicketManager;
        return [manager](Ticket given) { return readTicketForDetails(manager, std::move(given)); };
    }

    // Opens the details of the ticket on display by its pill and waits until they are loaded.
    ScanTicketAllDetailsWidget* openTicketDetails() {
        auto* pill = find<QPushButton>(QStringLiteral("scanTicketDetailsButton"));
        // A hidden pill counts as missing, because a click sent to it would not be something an
        // agent could do.
        if (!pill || !pill->isVisible()) {
            return nullptr;
        }
        QTest::mouseClick(pill, Qt::LeftButton);
        settle();
        auto* details = find<ScanTicketAllDetailsWidget>(QStringLiteral("ticketDetails"));
        // The details may be returned before they are loaded if five seconds were not enough, or
        // be null if the click opened nothing.
        if (details) {
            (void)QTest::qWaitFor([details] { return details->isLoaded(); }, 5000);
        }
        settle();
        return details;
    }

    // Taps "Mark down" in the details of the ticket on display: true once `dialog` is open and the details
    // have given way to it.
    bool markDownFromDetails(const QString& dialog) {
        // A QPointer turns null by itself when the widget is deleted. The tap may destroy the
        // details, and a plain pointer would then dangle in the check below.
        QPointer<ScanTicketAllDetailsWidget> details = openTicketDetails();
        if (!details) {
            return false;
        }
        click(QStringLiteral("scanMarkDownButton"));
        settle();
        // Deleted and merely hidden details both count as having given way; the dialog only has to
        // exist, its visibility is not checked.
        return find<QWidget>(dialog) != nullptr && (!details || !details->isVisible());
    }

    // Rows are filled by position, so the order of these fields must match the columns of the
    // SELECT in storedStamps().
    struct StoredStamp {
        std::string id;
        std::string ticket;
        std::string rule;
        std::int64_t type;
        std::int64_t status;
        std::string gate;
        std::string device;
        std::string cancel;
    };
    // The stamps as another connection to the file sees them, oldest first.
    std::vector<StoredStamp> storedStamps() const {
        // A separate connection sees only committed rows, so this proves that a stamp reached the
        // file and not just the program's own connection.
        SQLite::Database file(QDir(documentsFolder()).filePath(MyDatabase::fileName).toStdString());
        // Order follows rowid, not compostedAt, so a backdated entry stands where it was stored. A
        // stamp without a gate reads as an empty string.
        SQLite::Statement query(file,
                                "SELECT id, ticket_id, zone_rule_id, type, status, IFNULL(gate_id, ''), "
                                "device_id, cancel_barcode_audit FROM barcode_audits ORDER BY rowid");
        std::vector<StoredStamp> stamps;
        while (query.executeStep()) {
            stamps.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(),
                              query.getColumn(2).getString(), query.getColumn(3).getInt64(),
                              query.getColumn(4).getInt64(), query.getColumn(5).getString(),
                              query.getColumn(6).getString(), query.getColumn(7).getString()});
        }
        return stamps;
    }
    // Covers the stamps of every device, so entries stored by the test itself are counted as well.
    std::vector<std::int64_t> storedTypes() const {
        std::vector<std::int64_t> types;
        for (const auto& stamp : storedStamps()) {
            types.push_back(stamp.type);
        }
        return types;
    }
    // The colour of the result panel's block as drawn, read from a grab of the window.
    QColor blockColourByGrab() const {
        auto* block = find<QWidget>(QStringLiteral("scanResultColourBlock"));
        if (!block || !block->isVisible()) {
            // An invalid colour differs from every valid one, so a comparison with an expected
            // colour fails when the block is absent or hidden.
            return {};
        }
        const QImage image = window->grab().toImage();
        // The point is in logical pixels while the image is in device pixels. With the block at
        // (100, 200) and a ratio of 2, the sample is taken at (208, 412).
        const QPoint at = block->mapTo(window.get(), QPoint(4, 6)) * image.devicePixelRatio();
        return image.pixelColor(at);
    }
    // A missing widget and a hidden one both give false, so a misspelt name also passes an
    // EXPECT_FALSE.
    bool visible(const QString& name) const {
        auto* widget = find<QWidget>(name);
        return widget && widget->isVisible();
    }
    QColor panelColour() const {
        auto* panel = find<QWidget>(QStringLiteral("scanResultPanel"));
        // The colour the panel declares in its property, whether or not it is visible or painted;
        // blockColourByGrab reads what is drawn.
        return panel ? panel->property("verdictColour").value<QColor>() : QColor();
    }

    std::unique_ptr<FakeAccessControlServer> server;
    std::unique_ptr<FakeTicketEndpoints> ticketEndpoints;
    std::unique_ptr<FakeStampEndpoints> stampEndpoints;
    std::shared_ptr<SwitchableApiClient> health = std::make_shared<SwitchableApiClient>();
    std::shared_ptr<RecordingVibration> vibration = std::make_shared<RecordingVibration>();
    // Shared with the sound player registered in SetUp, so tests can read here what it recorded.
    std::shared_ptr<std::vector<std::string>> sounds = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<SettingsManager> settings;
    std::shared_ptr<MyDatabase> database;
};

} // namespace quorvel::test
