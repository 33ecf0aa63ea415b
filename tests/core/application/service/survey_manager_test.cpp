/*
 * Covers how a survey affects a ticket's entry, in three stages. The analysis looks for the survey
 * attached to a ticket, through its zones or its seats' prices, with an in-memory store standing
 * for the local database. The decision tests first pass a ticket through ScanTicketManager, then
 * apply the steps that follow a survey and read the resulting verdict. The last test maps ticket,
 * answer and pending survey to the status title. Virtual time feeds the decision, so its date
 * windows don't depend on the real clock.
 */
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "tests/core/application/scan/scan_test_settings.h"
#include "tests/support/await.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

namespace quorvel::test {
namespace {

// The local surveys by id; a lookup may be made to fail.
class SurveyStoreStandIn final : public SurveyRepositoryInterface {
public:
    std::map<std::string, Survey> stored;
    bool failing = false;
    // Ids in the order they were asked for, including lookups that then fail, because the id is
    // recorded before the throw.
    std::vector<std::string> lookups;

    // The co_return makes this a coroutine, so the exception is kept in the task and rethrown
    // where the task is awaited, not at the call. An unknown id is no failure: it returns an empty
    // optional.
    QCoro::Task<std::optional<Survey>> findOne(std::string id) override {
        lookups.push_back(id);
        if (failing) {
            throw std::runtime_error("database is locked");
        }
        std::optional<Survey> found;
        if (auto it = stored.find(id); it != stored.end()) {
            found = it->second;
        }
        co_return found;
    }
};

// Option ids are derived from the survey's: "/api/surveys/S" with 2 options gets
// "/api/surveys/S-O0" and "/api/surveys/S-O1". The membership test relies on this form.
SurveyPtr surveyNamed(const std::string& id, int options) {
    auto survey = std::make_shared<Survey>();
    survey->id = id;
    survey->name = "name " + id;
    survey->title = "title " + id;
    for (int i = 0; i < options; ++i) {
        auto option = std::make_shared<SurveyOption>();
        option->id = id + "-O" + std::to_string(i);
        survey->surveyOptions.push_back(option);
    }
    return survey;
}

SurveyZonePtr zoneOf(const std::string& surveyId, const std::string& mode) {
    auto zone = std::make_shared<SurveyZone>();
    zone->survey = surveyNamed(surveyId, 0); // as the ticket carries it: no options
    zone->mode = mode;
    return zone;
}

// Either argument may be absent: a null survey makes a seat whose price has none, and an empty
// mode leaves the price's mode unset.
SeatPtr seatWithSurvey(SurveyPtr survey, std::optional<std::string> mode) {
    auto seat = std::make_shared<Seat>();
    seat->price = std::make_shared<Price>();
    seat->price->survey = std::move(survey);
    seat->price->surveyMode = std::move(mode);
    return seat;
}

// One ticket and what its analysis must return. The ticket is a function so that each run builds
// its own, and the last two fields default to 0 so that rows finding nothing can leave them out.
struct AnalysisCase {
    std::string name;
    std::function<Ticket()> ticket;
    BlockingSurveyMode mode;
    std::string surveyId;    // empty: no survey
    std::string surveyMode;  // when a survey
    std::size_t options = 0; // options of the survey found
    int warnings = 0;
};

class SurveyAnalysisTest : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(SurveyAnalysisTest, FindsTheSurveyThatHoldsTheEntry) {
    const auto& c = GetParam();
    auto store = std::make_shared<SurveyStoreStandIn>();
    // The stored survey has 3 options while the copies carried by tickets under this id have none,
    // so a result with 3 options shows that the store was read.
    store->stored["/api/surveys/KNOWN"] = *surveyNamed("/api/surveys/KNOWN", 3);
    SurveyManager manager(store);
    // Created before the analysis so that the warnings it logs are captured and can be counted
    // below.
    CapturedLog log;

    const auto result = await(manager.analyzeTicketSurvey(c.ticket()));

    EXPECT_EQ(result.blockingMode(), c.mode);
    // An optional survey is reported with its details but does not hold the entry; complete is the
    // one mode that does.
    EXPECT_EQ(result.isBlocking(), c.mode == BlockingSurveyMode::complete);
    if (c.surveyId.empty()) {
        EXPECT_EQ(result.survey(), nullptr);
        EXPECT_FALSE(result.surveyMode().has_value());
    } else {
        ASSERT_NE(result.survey(), nullptr);
        EXPECT_EQ(result.survey()->id, c.surveyId);
        EXPECT_EQ(result.survey()->surveyOptions.size(), c.options);
        // This also requires the mode to be set: a survey found without a mode must report an
        // empty string, whereas no survey at all leaves the mode unset.
        EXPECT_EQ(result.surveyMode(), c.surveyMode);
        EXPECT_EQ(result.ticketId(), "/api/tickets/7");
    }
    int warnings = 0;
    for (const auto& record : log.records()) {
        warnings += record.level == LogLevel::warning ? 1 : 0;
    }
    EXPECT_EQ(warnings, c.warnings);
}

// An unset list means that the relation was not loaded, which is distinct from a loaded but empty
// one. The rows below use both for the zones.
Ticket surveyTicket(std::optional<SurveyZoneList> zones, std::optional<SeatList> seats = std::nullopt) {
    Ticket ticket;
    ticket.id = "/api/tickets/7";
    ticket.surveyZones = std::move(zones);
    ticket.seats = std::move(seats);
    return ticket;
}

// The rows fix the order of the search. Zone surveys come first, and the first one found in the
// store holds the entry. Zones whose surveys are not stored still settle the result as optional,
// without going on to the prices. With no zone to go by, the seats are tried in turn, and a price
// survey counts if it carries options or can be read from the store.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurveyAnalysisTest,
    ::testing::Values(
        AnalysisCase{"FirstZoneUnknownSecondKnown",
                     [] {
                         // GONE is not stored, so the search moves on to KNOWN, and the mode comes
                         // from that second zone: CREATE, not CANCEL.
                         return surveyTicket(SurveyZoneList{zoneOf("/api/surveys/GONE", "CANCEL"),
                                                            zoneOf("/api/surveys/KNOWN", "CREATE")});
                     },
                     BlockingSurveyMode::complete, "/api/surveys/KNOWN", "CREATE", 3},
        AnalysisCase{"NoZoneKnownIsOptionalEvenWithAPriceSurvey",
                     [] {
                         // Neither zone survey is stored, so the first one is reported as the
                         // ticket carries it, with no options. The price survey has 2 options and
                         // would hold the entry if it were consulted.
                         return surveyTicket(
                             SurveyZoneList{zoneOf("/api/surveys/GONE", "CANCEL"),
                                            zoneOf("/api/surveys/LOST", "CREATE")},
                             SeatList{seatWithSurvey(surveyNamed("/api/surveys/P", 2), "CREATE")});
                     },
                     BlockingSurveyMode::optional, "/api/surveys/GONE", "CANCEL", 0},
        AnalysisCase{"SecondSeatPriceCarriesOptionsWithoutMode",
                     [] {
                         // The first seat's price has a mode but no survey and is passed over.
                         // Survey P is not in the store, so its 2 options can only come from the
                         // ticket itself.
                         return surveyTicket(
                             SurveyZoneList{},
                             SeatList{seatWithSurvey(nullptr, "CREATE"),
                                      seatWithSurvey(surveyNamed("/api/surveys/P", 2), std::nullopt)});
                     },
                     BlockingSurveyMode::complete, "/api/surveys/P", "", 2},
        AnalysisCase{"PriceSurveyWithoutOptionsReadLocally",
                     [] {
                         return surveyTicket(
                             std::nullopt,
                             SeatList{seatWithSurvey(surveyNamed("/api/surveys/KNOWN", 0), "CANCEL")});
                     },
                     BlockingSurveyMode::complete, "/api/surveys/KNOWN", "CANCEL", 3},
        AnalysisCase{"PriceSurveyNeitherCarriedNorStoredIsNone",
                     [] {
                         // Unlike a missing zone survey, a missing price survey leaves nothing to
                         // report, and it logs one warning.
                         return surveyTicket(
                             std::nullopt,
                             SeatList{seatWithSurvey(surveyNamed("/api/surveys/GONE", 0), "CANCEL")});
                     },
                     BlockingSurveyMode::none, "", "", 0, 1},
        AnalysisCase{"MissingPriceSurveySkippedForTheNextSeat",
                     [] {
                         // The first seat costs one warning but does not end the search. Both the
                         // survey and the mode then come from the second seat.
                         return surveyTicket(
                             std::nullopt,
                             SeatList{seatWithSurvey(surveyNamed("/api/surveys/GONE", 0), "CANCEL"),
                                      seatWithSurvey(surveyNamed("/api/surveys/KNOWN", 0), "CREATE")});
                     },
                     BlockingSurveyMode::complete, "/api/surveys/KNOWN", "CREATE", 3, 1},
        AnalysisCase{
            "SurveyWithoutIdIsSkipped",
            [] { return surveyTicket(std::nullopt, SeatList{seatWithSurvey(surveyNamed("", 2), "CREATE")}); },
            BlockingSurveyMode::none, "", ""},
        AnalysisCase{"NothingLoadedIsNone", [] { return surveyTicket(std::nullopt); },
                     BlockingSurveyMode::none, "", ""},
        AnalysisCase{"ZoneNotLoadedIsNone", [] { return surveyTicket(SurveyZoneList{nullptr}); },
                     BlockingSurveyMode::none, "", ""}),
    [](const auto& info) { return info.param.name; });

// A store that throws must end in the same result as no survey, so that entry goes on, with the
// cause left in the log.
TEST(SurveyAnalysisFailureTest, AFailingDatabaseNeverHoldsTheTicketBack) {
    auto store = std::make_shared<SurveyStoreStandIn>();
    store->failing = true;
    SurveyManager manager(store);
    CapturedLog log;

    // The first ticket reaches the store through its zone and the second through a price survey
    // without options, so both paths meet the exception.
    for (const Ticket& ticket :
         {surveyTicket(SurveyZoneList{zoneOf("/api/surveys/A", "CREATE")}),
          surveyTicket(std::nullopt, SeatList{seatWithSurvey(surveyNamed("/api/surveys/B", 0), "CREATE")})}) {
        const auto result = await(manager.analyzeTicketSurvey(ticket));
        EXPECT_EQ(result.blockingMode(), BlockingSurveyMode::none);
        EXPECT_EQ(result.survey(), nullptr);
        EXPECT_FALSE(result.isBlocking());
    }
    // One lookup for each ticket: neither path tries again after the failure.
    EXPECT_EQ(store->lookups.size(), 2U);
    int errors = 0;
    for (const auto& record : log.records()) {
        if (record.level == LogLevel::error) {
            ++errors;
            // The message must carry both the fixed prefix and the text of the exception, since
            // the result itself does not tell a failure from a ticket without a survey.
            EXPECT_NE(record.message.find("SurveyManager - Error analyzing ticket survey: "),
                      std::string::npos);
            EXPECT_NE(record.message.find("database is locked"), std::string::npos);
        }
    }
    EXPECT_EQ(errors, 2);
}

TEST(SurveyOptionTest, ActionTypeAndMembership) {
    struct Row {
        std::optional<std::string> type, mode;
        SurveyActionType expected;
    };
    // Create needs both the type CHOICE and the mode CREATE, in upper or lower case. A missing or
    // different value in either place gives cancel.
    for (const Row& row : std::vector<Row>{{"choice", "Create", SurveyActionType::create},
                                           {"CHOICE", "CREATE", SurveyActionType::create},
                                           {"CHOICE", std::nullopt, SurveyActionType::cancel},
                                           {std::nullopt, "CREATE", SurveyActionType::cancel},
                                           {"TEXT", "CREATE", SurveyActionType::cancel},
                                           {"CHOICE", "CANCEL", SurveyActionType::cancel}}) {
        SurveyOption option;
        option.type = row.type;
        option.surveyMode = row.mode;
        EXPECT_EQ(SurveyManager::getSurveyActionType(option), row.expected)
            << row.type.value_or("-") << " " << row.mode.value_or("-");
    }

    const auto survey = surveyNamed("/api/surveys/S", 2);
    SurveyOption own;
    own.id = "/api/surveys/S-O1";
    // It ends in "-O1" like the survey's own option, so a match has to compare the whole id.
    SurveyOption other;
    other.id = "/api/surveys/T-O1";
    EXPECT_TRUE(SurveyManager::validateSurveyOption(*survey, own));
    EXPECT_FALSE(SurveyManager::validateSurveyOption(*survey, other));
    EXPECT_FALSE(SurveyManager::validateSurveyOption(*surveyNamed("/api/surveys/E", 0), own));

    const auto zone = SurveyManager::convertSurveyToSurveyZone(survey, "CREATE");
    // Compares pointers: the zone shares the survey passed in and does not hold a copy.
    EXPECT_EQ(zone.survey, survey);
    EXPECT_EQ(zone.mode, "CREATE");
    EXPECT_EQ(zone.displayOrder, 0);
}

// Tickets as the decision leaves them, so the verdict is the decision's own.
class SurveyAfterDecisionTest : public ::testing::Test {
protected:
    // Starts from a ticket that can be admitted, with one rule open from an hour before to an hour
    // after the virtual now and 3 passages. The change is applied before the pass count and the
    // status check, as both work on the ticket in place and must see it.
    Ticket decided(const std::function<void(Ticket&)>& change) {
        Ticket ticket;
        ticket.id = "/api/tickets/9";
        ticket.status = TicketStatus::valid;
        auto rule = std::make_shared<ZoneRule>();
        rule->id = "R1";
        rule->type = "WINDOW";
        rule->startDate = DateTime::fromMicros(_time->nowMicros() - 3'600'000'000LL, true);
        rule->endDate = DateTime::fromMicros(_time->nowMicros() + 3'600'000'000LL, true);
        rule->allowedPassages = 3;
        ticket.zoneRules = ZoneRuleList{rule};
        change(ticket);
        ScanTicketManager::calculatePassCount(ticket);
        (void)_scan.statusChecker(ticket, &_gate, 0, -1, false);
        return ticket;
    }

    // Must stay declared before _scan: members are initialised in declaration order, and the
    // initialiser of _scan copies this pointer.
    std::shared_ptr<VirtualTime> _time = std::make_shared<VirtualTime>();
    ScanTicketManager _scan{{}, std::make_shared<ScanTestSettings>(), _time};
    // Its id is the one that the "gate excluded" row puts on the ticket's excluded list; the two
    // must stay equal for that refusal to happen.
    Gate _gate = [] {
        Gate gate;
        gate.id = "/api/gates/2";
        return gate;
    }();
};

TEST_F(SurveyAfterDecisionTest, AnAnswerNeverAdmitsARefusedTicket) {
    struct Row {
        std::string name;
        std::function<void(Ticket&)> change;
        // The status the decision leaves on the ticket. It must survive the survey steps
        // unchanged.
        std::int64_t refusedAs;
    };
    const std::vector<Row> rows = {
        {"cancelled", [](Ticket& t) { t.status = TicketStatus::canceled; }, TicketStatus::canceled},
        {"refunded", [](Ticket& t) { t.isInsuranceRefund = true; }, TicketStatus::refunded},
        {"expired",
         [this](Ticket& t) {
             // The validity ended 86,400 seconds, one day, before the virtual now, although the
             // rule's own window is still open.
             t.validityEndAt = DateTime::fromMicros(_time->nowMicros() - 86'400'000'000LL, true);
         },
         TicketStatus::incorrectValidityPeriod},
        {"gate excluded", [](Ticket& t) { t.gatesIdExcluded = {{"/api/gates/2"}}; },
         TicketStatus::gateExcluded},
        {"cancelled barcode",
         [](Ticket& t) {
             // Here the ticket's status stays valid and the refusal comes from the barcode that
             // was read. The verdict must still be notValid, so checking the status alone would
             // miss this case.
             t.barcodeRead = std::make_shared<Barcode>();
             t.barcodeRead->status = 1;
         },
         TicketStatus::valid},
    };
    SurveyOption option;
    option.id = "/api/survey_options/1";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Ticket ticket = decided(row.change);
        ASSERT_EQ(ticket.status, row.refusedAs);
        // The decision leaves the offered rules present and empty after a refusal.
        ASSERT_TRUE(ticket.idxZoneRulesWithRemainingPass && ticket.idxZoneRulesWithRemainingPass->empty());

        // The list of offered rules is empty, the same as for an admitted ticket with nothing to
        // choose, so an empty list alone must not lead to a valid status.
        SurveyManager::forceTicketStatusAfterSurvey(&ticket, _scan);
        EXPECT_EQ(ticket.status, row.refusedAs);
        int cleared = 0;
        SurveyZoneList shown;
        SurveyManager::handlePostSurveyTransition(
            &ticket, [&cleared] { ++cleared; }, [&shown](const SurveyZoneList& list) { shown = list; },
            {zoneOf("/api/surveys/Z", "CREATE")}, _scan);
        EXPECT_EQ(ticket.status, row.refusedAs);
        // The refusal stops the change of status, not the rest of the transition: the survey is
        // cleared once and the list of one zone is handed on.
        EXPECT_EQ(cleared, 1);
        EXPECT_EQ(shown.size(), 1U);
        EXPECT_EQ(SurveyManager::getTicketDisplayStatus(&ticket, &option, _scan),
                  ResultDisplayStatus::notValid);
        EXPECT_EQ(SurveyManager::getTicketDisplayStatus(&ticket, nullptr, _scan),
                  ResultDisplayStatus::notValid);
    }
}

TEST_F(SurveyAfterDecisionTest, AnAnswerAdmitsAnAdmittedTicketWithoutARuleToChoose) {
    SurveyOption option;
    option.id = "/api/survey_options/1";

    // Admitted with a warning (minimum interval), nothing left to choose: the answer makes it valid.
    Ticket warned = decided([](Ticket&) {});
    // Set after the decision, because running it again would work out the status anew.
    warned.status = TicketStatus::minInterval;
    ASSERT_EQ(_scan.getResultDisplay(warned), ResultDisplayStatus::warning);
    SurveyManager::forceTicketStatusAfterSurvey(&warned, _scan);
    EXPECT_EQ(warned.status, TicketStatus::valid);
    EXPECT_EQ(SurveyManager::getTicketDisplayStatus(&warned, &option, _scan), ResultDisplayStatus::valid);

    // A rule still to choose: the status waits for the choice, the verdict warns.
    Ticket choosing = decided([](Ticket&) {});
    choosing.status = TicketStatus::minInterval;
    choosing.idxZoneRulesWithRemainingPass = std::vector<std::int64_t>{0};
    SurveyManager::forceTicketStatusAfterSurvey(&choosing, _scan);
    EXPECT_EQ(choosing.status, TicketStatus::minInterval);
    EXPECT_EQ(SurveyManager::getTicketDisplayStatus(&choosing, &option, _scan), ResultDisplayStatus::warning);
    // An unset list is not read as "nothing to choose": the status stays at minInterval, where the
    // ticket above was made valid.
    choosing.idxZoneRulesWithRemainingPass.reset();
    SurveyManager::forceTicketStatusAfterSurvey(&choosing, _scan);
    EXPECT_EQ(choosing.status, TicketStatus::minInterval);

    // The transition after a blocking survey forces it whatever the rules.
    SurveyManager::handlePostSurveyTransition(&choosing, {}, {}, {}, _scan);
    // The transition was given empty callbacks and an empty zone list, and has to get past them to
    // set the status.
    EXPECT_EQ(choosing.status, TicketStatus::valid);

    // With no ticket there is nothing to force; the call just has to return.
    SurveyManager::forceTicketStatusAfterSurvey(nullptr, _scan);
    int cleared = 0;
    SurveyManager::handlePostSurveyTransition(
        nullptr, [&cleared] { ++cleared; }, {}, {}, _scan);
    // The survey is cleared even without a ticket, so the screen does not stay on it.
    EXPECT_EQ(cleared, 1);
}

TEST_F(SurveyAfterDecisionTest, DisplayStatusWithAndWithoutAnAnswer) {
    SurveyOption option;
    option.id = "/api/survey_options/1";
    EXPECT_EQ(SurveyManager::getTicketDisplayStatus(nullptr, &option, _scan), ResultDisplayStatus::valid);
    // With neither ticket nor answer this gives a warning, while headerVerdict returns no verdict
    // for the same absence.
    EXPECT_EQ(SurveyManager::getTicketDisplayStatus(nullptr, nullptr, _scan), ResultDisplayStatus::warning);

    Ticket refused = decided([](Ticket&) {});
    refused.status = TicketStatus::refused;
    EXPECT_EQ(SurveyManager::getTicketDisplayStatus(&refused, &option, _scan), ResultDisplayStatus::notValid);

    // A required price proof on an otherwise admitted ticket warns until an answer is given. With
    // the answer it turns valid if the offered list is empty, and warns again once rules 0 and 1
    // are on offer.
    Ticket proof = decided([](Ticket& t) { t.isPriceProofRequired = true; });
    EXPECT_EQ(SurveyManager::getTicketDisplayStatus(&proof, nullptr, _scan), ResultDisplayStatus::warning);
    proof.idxZoneRulesWithRemainingPass = std::vector<std::int64_t>{};
    EXPECT_EQ(SurveyManager::getTicketDisplayStatus(&proof, &option, _scan), ResultDisplayStatus::valid);
    proof.idxZoneRulesWithRemainingPass = std::vector<std::int64_t>{0, 1};
    EXPECT_EQ(SurveyManager::getTicketDisplayStatus(&proof, &option, _scan), ResultDisplayStatus::warning);
}

TEST(SurveyStatusTextTest, TitleOfEachCase) {
    // In the rows below, 0 is the status of an active barcode and 1 that of a cancelled one.
    auto barcode = [](std::int64_t status) {
        auto read = std::make_shared<Barcode>();
        read->status = status;
        return read;
    };
    SurveyOption option;
    struct Row {
        std::string name;
        std::function<void(Ticket&)> change;
        bool withOption;
        bool pending;
        SurveyStatusText expected;
    };
    using T = SurveyStatusText;
    // The rows also fix which condition wins. A pending survey comes before everything else on the
    // ticket, even a valid read. A required proof comes before a cancelled read, and a cancelled
    // read before an answer. An answer gives valid on a ticket left at status 0, but it does not
    // lift a refused status, nor status 12, which stays unknown.
    const std::vector<Row> rows = {
        {"read active", [&](Ticket& t) { t.barcodeRead = barcode(0); }, false, false, T::valid},
        {"proof, no read", [](Ticket& t) { t.isPriceProofRequired = true; }, false, false, T::proof},
        {"proof, cancelled read",
         [&](Ticket& t) { t.isPriceProofRequired = true, t.barcodeRead = barcode(1); }, true, false,
         T::proof},
        {"answer, no read", [](Ticket&) {}, true, false, T::valid},
        {"no answer, no read", [](Ticket&) {}, false, false, T::unknown},
        {"cancelled read", [&](Ticket& t) { t.barcodeRead = barcode(1); }, true, false, T::canceled},
        {"marked down", [](Ticket& t) { t.status = 9; }, false, false, T::markedDown},
        {"cancelled", [](Ticket& t) { t.status = 1; }, false, false, T::canceled},
        {"refunded", [](Ticket& t) { t.status = 10; }, false, false, T::canceled},
        {"no rules", [](Ticket& t) { t.status = 3; }, false, false, T::notValid},
        {"refused", [](Ticket& t) { t.status = 8; }, true, false, T::notValid},
        {"gate excluded", [](Ticket& t) { t.status = 11; }, false, false, T::notValid},
        {"all passed", [](Ticket& t) { t.status = 5; }, false, false, T::allPassed},
        {"status 12 with an answer", [](Ticket& t) { t.status = 12; }, true, false, T::unknown},
        {"pending whatever the status", [](Ticket& t) { t.status = 1; }, false, true, T::surveyPending},
        {"pending on a valid read", [&](Ticket& t) { t.barcodeRead = barcode(0); }, true, true,
         T::surveyPending},
    };
    for (const auto& row : rows) {
        Ticket ticket;
        // Rows that change just the barcode or the proof therefore all start from the same status.
        ticket.status = 0;
        row.change(ticket);
        EXPECT_EQ(SurveyManager::getStatusText(&ticket, row.withOption ? &option : nullptr, row.pending),
                  row.expected)
            << row.name;
    }
    // Without a ticket the pending flag has no effect: the title is valid, not surveyPending.
    EXPECT_EQ(SurveyManager::getStatusText(nullptr, nullptr, true), T::valid);
}

} // namespace
} // namespace quorvel::test
