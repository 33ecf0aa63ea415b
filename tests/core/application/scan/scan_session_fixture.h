/*
 * Builds a complete scan session for tests: repositories over a temporary database and a key-value
 * store, a fake server, virtual time, and a display that records what it is asked. The constructor
 * stores the venue's data and connects the client, so a test calls start(), then scan(), and reads
 * the state, the display and the stamps. Questions are answered by calling the session back with
 * the scan id that the recorded question carries. Settings, display and database outlive a
 * session, so a second start() sees what the first left in them. Stamp writes pass through a
 * wrapper that can keep one pending.
 */
#pragma once

#include "core/application/scan/scan_session.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "infrastructure/http_client/repository/ticket_lookup_repositories.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/database_repositories.h"
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "tests/core/application/scan/scan_test_repositories.h"
#include "tests/core/application/scan/scan_test_settings.h"
#include "tests/infrastructure/http_client/api_client_fixture.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/fake_server/fake_ticket_endpoints.h"
#include "tests/support/scan_venue_json.h"

#include <QTest>

#include <algorithm>
#include <functional>

#include <qcoro/qcorosignal.h>

namespace quorvel::test {

// The session's settings as a test sets them; the defaults are the shipped ones.
struct ScanSessionTestSettings final : ScanSessionSettings {
    // True stamps a valid ticket as soon as it is decided; false leaves the entry to the stamp
    // button.
    bool automatic = true;
    // The session writes this too: a barcode chosen by hand stays here until its entry is stamped,
    // and a scan of that same barcode is exempt from the five-second repeat window.
    std::string manualBarcode;
    // Read and written by the session: a stamped entry adds one and a mark-down takes one off, so
    // 5 becomes 4.
    std::int64_t counter = 0;
    bool offlineValidation = true;
    std::int64_t externalLevel = 0;
    std::int64_t expiryAlertDays = 0;
    TopDetailsSettings topDetails;

    bool automaticStamp() const override { return automatic; }
    std::string manualBarcodeOverride() const override { return manualBarcode; }
    void setManualBarcodeOverride(const std::string& barcode) override { manualBarcode = barcode; }
    std::string agent() const override { return "Gate agent"; }
    std::int64_t scanManualCounter() const override { return counter; }
    void setScanManualCounter(std::int64_t value) override { counter = value; }
    bool offlineEntryValidationEnable() const override { return offlineValidation; }
    std::int64_t externalCheckLevel() const override { return externalLevel; }
    bool surveyOnMobileEnable() const override { return false; }
    bool surveyPhysicalReturnEnable() const override { return false; }
    std::int64_t delayBeforeExpirationDateAlert() const override { return expiryAlertDays; }
    TopDetailsSettings topDetailsSettings() const override { return topDetails; }
};

// The screen as the session sees it: what it was asked, kept for the test to read and answer.
struct RecordingScanDisplay final : ScanSessionDisplay,
                                    ScanTicketQuestions,
                                    ScanGateQuestions,
                                    ScanSurveyHold {
    // One question as it was asked. Only the fields its kind needs are filled: tickets for
    // "ticket", offered for "rule", index for "confirmRule", stamps for the two mark-down kinds,
    // and nothing but the scan for "password".
    struct Question {
        std::string kind; // "ticket", "rule", "confirmRule", "markDown", "confirmMarkDown", "password"
        // Goes back to the session with the answer; an answer with the id of a scan no longer on
        // display is ignored.
        ScanId scan = 0;
        std::vector<Ticket> tickets;
        std::vector<std::int64_t> offered;
        BarcodeAuditList stamps;
        // Position of the rule to confirm, counted from 0; -1 where the question is not about one
        // rule.
        std::int64_t index = -1;
    };
    int shown = 0;
    std::vector<ScanWarning> warnings;
    std::vector<ResultDisplayStatus> played;
    // The outcome of the scan's stamp each signal of `played` was given with.
    std::vector<ResultDisplayStampStatus> playedWithStamp;
    std::vector<Question> questions;
    int closedDialogs = 0;
    int olderStamped = 0;
    int gateConfirmations = 0;
    int scansTaken = 0;
    // Called at each showing, to read the state as the screen would.
    std::function<void()> onShow;

    void showState() override {
        // Counted before the callback runs, so a callback that reads the count already finds this
        // showing in it.
        ++shown;
        if (onShow) {
            onShow();
        }
    }
    void scanTaken() override { ++scansTaken; }
    // Runs the work at once, so what the session puts off until the state is on screen happens
    // within the same call and a test has no frame to wait for.
    void afterShown(std::function<void()> shown) override { shown(); }
    void showWarning(ScanWarning warning, const std::string&) override { warnings.push_back(warning); }
    void playSignal(ResultDisplayStatus verdict, ResultDisplayStampStatus stamp) override {
        played.push_back(verdict);
        playedWithStamp.push_back(stamp);
    }
    void closeTopDialog() override { ++closedDialogs; }
    // The display plays these three roles itself, so questions about tickets, rules, mark-downs
    // and the gate password share one list in the order they were asked.
    ScanTicketQuestions& ticketQuestions() override { return *this; }
    ScanGateQuestions& gateQuestions() override { return *this; }
    ScanSurveyHold& surveyHold() override { return *this; }
    void askTicketChoice(ScanId scan, std::vector<Ticket> tickets, const std::string&, bool) override {
        questions.push_back({"ticket", scan, std::move(tickets), {}, {}, -1});
    }
    void askZoneRule(ScanId scan, const Ticket&, std::vector<std::int64_t> offered) override {
        questions.push_back({"rule", scan, {}, std::move(offered), {}, -1});
    }
    void confirmZoneRule(ScanId scan, const Ticket&, std::int64_t index) override {
        questions.push_back({"confirmRule", scan, {}, {}, {}, index});
    }
    void askMarkDown(ScanId scan, const Ticket&, BarcodeAuditList candidates) override {
        questions.push_back({"markDown", scan, {}, {}, std::move(candidates), -1});
    }
    void confirmMarkDown(ScanId scan, BarcodeAuditPtr stamp) override {
        // The single stamp is wrapped in a list so that both mark-down kinds are read through the
        // same field.
        questions.push_back({"confirmMarkDown", scan, {}, {}, {stamp}, -1});
    }
    void tellOlderSubscriptionStamped() override { ++olderStamped; }
    // Completes without suspending, as if the agent had closed the notice immediately, so a caller
    // that awaits it goes straight on.
    QCoro::Task<> tellOlderSubscriptionStillValid(std::optional<DateTime>) override { co_return; }
    // Counted apart from the list of questions, so last() still gives the question recorded before
    // it.
    void confirmGate(ScanId, const Gate&) override { ++gateConfirmations; }
    void askGatePassword(ScanId scan) override { questions.push_back({"password", scan, {}, {}, {}, -1}); }
    void holdForBlockingSurvey() override {}
    void dropBlockingSurvey() override {}

    // Needs at least one recorded question, since back() of an empty vector is undefined. The
    // reference is into the list and may dangle once another question is added, so copy what is
    // needed before answering.
    const Question& last() const { return questions.back(); }
};

// The stamp repository of the database whose writes can be held open: a held write commits and completes
// when the test releases it.
class HoldableStamps final : public QObject, public BarcodeAuditRepositoryInterface {
    Q_OBJECT
public:
    explicit HoldableStamps(std::shared_ptr<BarcodeAuditRepositoryInterface> stored)
        : _stored(std::move(stored)) {}

    bool holdNextWrite = false;
    // Counts a write when it is asked for, held or not.
    int writes = 0;
    // Writes waiting at this moment; back to 0 once they are released.
    int heldWrites = 0;

    // Resumes a write that is waiting on the signal. The signal is not remembered: released before
    // the write waits, it has no effect and the write would then stay held.
    void release() { emit released(); }

    QCoro::Task<std::vector<BarcodeAudit>> find(FindArgs args = {}) override {
        // The task is named so that it lives in this coroutine's frame until its result has
        // arrived.
        auto finding = _stored->find(std::move(args));
        co_return co_await finding;
    }
    QCoro::Task<std::vector<BarcodeAudit>> findWithSurveys(std::optional<std::int64_t> limit = 50) override {
        auto finding = _stored->findWithSurveys(limit);
        co_return co_await finding;
    }
    // The stamps are taken by value, so they stay in the coroutine's frame however long the write
    // is held, even when the caller has moved on to another scan.
    QCoro::Task<void> insertOrUpdateAll(std::vector<BarcodeAudit> stamps) override {
        ++writes;
        if (holdNextWrite) {
            // Cleared before the wait, so a second write that arrives meanwhile goes straight
            // through and commits ahead of the held one.
            holdNextWrite = false;
            ++heldWrites;
            // Nothing has reached the database yet at this point; the stored repository is called
            // after the release.
            co_await qCoro(this, &HoldableStamps::released);
            --heldWrites;
        }
        auto writing = _stored->insertOrUpdateAll(std::move(stamps));
        co_await writing;
    }

signals:
    void released();

private:
    std::shared_ptr<BarcodeAuditRepositoryInterface> _stored;
};

// A scan session over a real database and key-value store, the fake server for the checks the server makes,
// and virtual time at 2026-01-01T00:00:00Z. Show 1 has one open rule of three passages; shows 2 and 3 rules
// that are closed now, two for show 2 and one for show 3; ticket 4 is cancelled.
class ScanSessionTest : public ApiClientTest, protected ScanVenueJson {
protected:
    ScanSessionTest() {
        database->insertOrUpdateAllEvents(
            {Event::fromJson(Json{{"@id", "/api/events/1"}, {"name", "Fair"}})});
        database->insertOrUpdateAllShows({Show::fromJson(showJson("1")), Show::fromJson(showJson("2"))});
        database->insertOrUpdateAllPrices(
            {Price::fromJson(Json{{"@id", "/api/prices/1"}, {"name", "Adult"}})});
        // The windows are laid around the virtual clock: rule 1 runs from 31 December to 2 January
        // and is open, the others begin on 5 or 7 January. The last argument is the number of
        // passages. A test that advances the clock by more than a day leaves rule 1 closed.
        database->insertOrUpdateAllZoneRules(
            {ZoneRule::fromJson(
                 ruleJson("/api/zone_rules/1", "1", "2025-12-31T00:00:00Z", "2026-01-02T00:00:00Z", 3)),
             ZoneRule::fromJson(
                 ruleJson("/api/zone_rules/21", "2", "2026-01-05T00:00:00Z", "2026-01-06T00:00:00Z", 2)),
             ZoneRule::fromJson(
                 ruleJson("/api/zone_rules/22", "2", "2026-01-07T00:00:00Z", "2026-01-08T00:00:00Z", 2)),
             ZoneRule::fromJson(
                 ruleJson("/api/zone_rules/3", "3", "2026-01-05T00:00:00Z", "2026-01-06T00:00:00Z", 2))});
        database->insertOrUpdateAllShows({Show::fromJson(showJson("3"))});
        std::vector<Ticket> tickets;
        // Tickets 2 and 3 carry the same barcode on purpose: scanning it cannot settle on one
        // ticket, so the agent has to be asked.
        for (const auto& json :
             {ticketJson("1", {"VALID-1"}), ticketJson("2", {"SHARED"}), ticketJson("3", {"SHARED"}),
              ticketJson("4", {"CANCEL-1"}, "1", 1), ticketJson("5", {"TWO-RULES"}, "2"),
              ticketJson("6", {"VALID-2"}), ticketJson("7", {"LATER-1"}, "3")}) {
            tickets.push_back(Ticket::fromJson(json));
        }
        database->insertOrUpdateAllTickets(tickets);
        runTask(zones->insert(Zone::fromJson(Json{{"@id", "/api/zones/5"}, {"name", "Main"}})));
        runTask(gates->insert(Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "North"}})));
        // deviceStamps() picks out this device's stamps by the id given here, so the two must stay
        // equal.
        runTask(devices->insert(Device::fromJson(
            Json{{"@id", "/api/scan/devices/1"}, {"type", "GATE-PC"}, {"serialNumber", "windows-10"}})));
        runTask(users->insert(User::fromJson(Json{{"login", "agent@venue.test"},
                                                  {"id", "/api/users/7"},
                                                  {"roles", {"ROLE_SCAN", "ROLE_SCAN_MARK_DOWN"}}})));
        run(client->connect("agent@venue.test", "s3cret pass"));
    }

    // Ticket 20 ("INVITED-A"), whose price holds the entry until its survey ("Child") is answered.
    void addTicketHeldBySurvey() {
        const HeldBySurveyJson held = heldBySurveyJson(
            Json::array({Json{{"@id", "/api/survey_options/P1"}, {"value", "Child"}, {"type", "CHOICE"}}}));
        database->insertOrUpdateAllSurveys({Survey::fromJson(held.survey)});
        database->insertOrUpdateAllPrices({Price::fromJson(held.price)});
        database->insertOrUpdateAllTickets({Ticket::fromJson(held.ticket)});
    }

    // The agent chooses the second rule of a ticket whose rules are closed now, where rules may be chosen,
    // having done `first` once it is shown; returns the scan it was shown for.
    ScanId chooseRule(const std::string& barcode = "TWO-RULES", const std::function<void()>& first = {}) {
        // These are changed on the objects the running session already holds, so they take effect
        // for the next scan without a new start().
        scanSettings->accessRightChoice = true;
        settings->automatic = false;
        scan(barcode);
        if (first) {
            first();
        }
        session->onTapStampButton(state().scan.scanId);
        // EXPECT is used because ASSERT returns without a value and does not compile in a method
        // that returns one; after a wrong kind the steps go on.
        EXPECT_EQ(display.last().kind, "rule");
        const ScanId shown = display.last().scan;
        // Positions count from 0, so 1 is the second rule. The session then asks for a
        // confirmation, which is left to the caller to accept or cancel with the returned id.
        session->onSelectZoneRule(shown, 1, true);
        // Both go back to fixed values, not to what they were before, so a test that had set them
        // otherwise must set them again after this call.
        scanSettings->accessRightChoice = false;
        settings->automatic = true;
        return shown;
    }

    void addSubscriptionOfTwoTickets() {
        std::vector<Ticket> tickets;
        for (const Json& json : subscriptionOfTwoTicketsJson()) {
            tickets.push_back(Ticket::fromJson(json));
        }
        database->insertOrUpdateAllTickets(tickets);
    }

    // Ticket 21 ("INVITED-B"): the rules of its show are closed, and its price holds the entry for a survey.
    void addTicketOfClosedRulesHeldBySurvey() {
        // Only the ticket is stored here. Price 9 is named by its id, so the price and its survey
        // must be stored separately for the entry to be held.
        Json invited = ticketJson("21", {"INVITED-B"}, "2");
        invited["seats"][0]["priceIri"] = "/api/prices/9";
        database->insertOrUpdateAllTickets({Ticket::fromJson(invited)});
    }

    // Looks through all the requests the fake server has kept, not just those of the latest scan.
    bool onlineLookupAsked() const {
        return std::any_of(server.requests().begin(), server.requests().end(), [](const auto& request) {
            return request.path.startsWith(QStringLiteral("/api/ticket/tickets/zone/"));
        });
    }

    Ticket stored(const std::string& barcode) {
        // Asks the ticket manager afresh, so the result does not depend on the ticket the session
        // has on display. The barcode must belong to one ticket: "SHARED" would fail the check
        // below.
        auto found = runTask(manager->getTicketsFromBarcode(barcode));
        EXPECT_EQ(found.size(), 1u) << barcode;
        // A barcode that finds nothing is reported above and gives an empty ticket, since front()
        // of an empty vector is undefined.
        return found.empty() ? Ticket{} : found.front();
    }

    // The session, started: the device, zone, events, gate and agent read.
    ScanSession& start() {
        ScanSession::Services services;
        services.settings = settings;
        services.scanTicketManager = manager;
        services.surveyManager =
            std::make_shared<SurveyManager>(locator.get<SurveyRepositoryInterface>("database"));
        // The session writes through the wrapper, so holdNextWrite acts on its stamps, while
        // deviceStamps() reads the database directly and finds a held stamp only after its
        // release.
        services.stamps = stamps;
        services.zones = zones;
        services.gates = gates;
        services.events = locator.get<EventRepositoryInterface>("database");
        services.users = users;
        services.devices = std::make_shared<CurrentDeviceManager>(devices, nullptr, nullptr);
        // Gates come from two places: the key-value store above for the session's own gate, and
        // the database here for the list shown in the details.
        services.localGates = locator.get<GateRepositoryInterface>("database");
        services.connection = connection;
        services.clock = time;
        // The new session is built before an earlier one is destroyed. It starts without the
        // earlier one's last scan, so a barcode can be scanned again without moving the clock.
        session = std::make_unique<ScanSession>(std::move(services), display);
        runTask(session->start());
        return *session;
    }

    // A barcode read, and its lookup waited for.
    void scan(const std::string& barcode) {
        session->scan(ScanRequest::read(barcode));
        settle();
    }
    // Waits for the pending lookup to end, for at most five seconds, then runs the event loop once
    // more for work posted by the last step. A timeout is not reported here; it shows in the
    // checks that follow.
    void settle() {
        (void)QTest::qWaitFor([this] { return !session->state().isSearchTicket(); }, 5000);
        QCoreApplication::processEvents();
    }
    void goOffline() {
        // The connection manager learns of the failing server from the check below, not from the
        // status alone. To go online again, a test sets the status to 200 and checks once more.
        server.setHealthStatus(503);
        runTask(connection->checkConnection());
        ASSERT_TRUE(connection->isDegradedMode());
    }

    // The stamps of this device, oldest first.
    std::vector<BarcodeAudit> deviceStamps() {
        // Read straight from the database, at most 1000 rows. Stamps of another device, or of
        // none, are dropped, so an entry a test stored beforehand as another device's does not
        // count as written by the session.
        auto all = database->findBarcodeAudits(std::nullopt, 1000);
        std::erase_if(all, [](const BarcodeAudit& stamp) {
            return !stamp.device || stamp.device->id != "/api/scan/devices/1";
        });
        return all;
    }
    // In these three a missing part reads as an empty string, so the stamp of an unknown barcode
    // can be compared without a null check.
    static std::string ticketOf(const BarcodeAudit& stamp) { return stamp.ticket ? stamp.ticket->id : ""; }
    static std::string ruleOf(const BarcodeAudit& stamp) { return stamp.zoneRule ? stamp.zoneRule->id : ""; }
    static std::string gateOf(const BarcodeAudit& stamp) { return stamp.gate ? stamp.gate->id : ""; }

    const ScanState& state() const { return session->state(); }

    FakeTicketEndpoints endpoints{server};
    // Declared before the database so that the folder is removed after the members that keep the
    // database open are gone.
    QTemporaryDir databaseFolder;
    std::shared_ptr<MyDatabase> database = std::make_shared<MyDatabase>(databaseFolder.path());
    ServiceLocator locator;
    // The comma expression runs the registration while the members are being initialised. Members
    // are built in the order of declaration, so this must stay after the locator and the database
    // and before the stamps and the manager, which need the registered repositories.
    bool registered = (db::registerDatabaseRepositories(locator, database), true);
    std::shared_ptr<ScanTestSettings> scanSettings = std::make_shared<ScanTestSettings>();
    std::shared_ptr<ScanSessionTestSettings> settings = std::make_shared<ScanSessionTestSettings>();
    std::shared_ptr<HoldableStamps> stamps =
        std::make_shared<HoldableStamps>(locator.get<BarcodeAuditRepositoryInterface>("database"));
    std::shared_ptr<ZoneRepositoryInterface> zones = std::make_shared<key_value::ZoneRepository>(store);
    std::shared_ptr<GateRepositoryInterface> gates = std::make_shared<key_value::GateRepository>(store);
    std::shared_ptr<DeviceRepositoryInterface> devices = std::make_shared<key_value::DeviceRepository>(store);
    std::shared_ptr<UserRepositoryInterface> users = std::make_shared<key_value::UserRepository>(store);
    // Connection, manager and session share one virtual time, so a single advance moves the rule
    // windows and the repeat window together.
    std::shared_ptr<NetworkConnectionManager> connection =
        std::make_shared<NetworkConnectionManager>(client, time);
    std::shared_ptr<ScanTicketManager> manager =
        std::make_shared<ScanTicketManager>(scanTestRepositories(locator, client), scanSettings, time);
    // Declared before the session so that it is destroyed after it: the session is given this
    // object and calls it back.
    RecordingScanDisplay display;
    std::unique_ptr<ScanSession> session;
    CapturedLog logs;
};

} // namespace quorvel::test
