/*
 * Exercises the repositories that stand in front of the database: the tests look them up in a
 * service locator, await what their calls return, and check rows, errors or SQL statements. The
 * fixture registers them on one MyDatabase, so separate repository objects see the same rows, and
 * some tests go round them to count rows or trace statements on the connection. Errors arrive in
 * two ways, at the call itself or when the result is awaited, and the tests tell these apart. Much
 * of the rest pins down which criteria, limits and offsets a query heeds or ignores.
 */
#include "database_test_fixture.h"

#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/access_right_repository.h"
#include "infrastructure/persistence/database/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/database/repository/barcode_repository.h"
#include "infrastructure/persistence/database/repository/database_repositories.h"
#include "infrastructure/persistence/database/repository/event_repository.h"
#include "infrastructure/persistence/database/repository/gate_price_repository.h"
#include "infrastructure/persistence/database/repository/gate_repository.h"
#include "infrastructure/persistence/database/repository/partner_repository.h"
#include "infrastructure/persistence/database/repository/price_repository.h"
#include "infrastructure/persistence/database/repository/show_repository.h"
#include "infrastructure/persistence/database/repository/survey_repository.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"
#include "infrastructure/persistence/database/repository/zone_event_repository.h"
#include "infrastructure/persistence/database/repository/zone_price_repository.h"
#include "infrastructure/persistence/database/repository/zone_rule_repository.h"
#include "tests/support/await.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace quorvel {
namespace {

class DatabaseRepositoriesTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        db::registerDatabaseRepositories(locator, databaseObject);
    }

    // Each call yields a new object, so a test that calls it twice shares the database between the
    // two but not the repository. The name is required: a lookup without it fails.
    template <class Interface> std::shared_ptr<Interface> repository() {
        return locator.get<Interface>("database");
    }

    // Counts on the connection itself, independent of the limits and filters the readers apply.
    // The table name is joined into the text because SQL cannot bind one as a parameter.
    std::int64_t rowCount(const std::string& table) {
        return databaseObject->connection().execAndGet("SELECT COUNT(*) FROM " + table).getInt64();
    }

    // Declared before the locator, so it is constructed first, and the locator is destroyed before
    // this reference is given up. tempPath() has to give a usable path at construction, ahead of
    // SetUp.
    std::shared_ptr<MyDatabase> databaseObject = std::make_shared<MyDatabase>(tempPath());
    ServiceLocator locator;
};

// All stamps share one ticket, device and time and differ by id, which also forms the barcode. A
// status of 0 marks one that findNotSynchronized returns; an empty id is used for a stamp made on
// the device.
BarcodeAudit stamp(const std::string& id, std::int64_t status, std::int64_t type = BarcodeAuditType::marked,
                   const std::string& option = "") {
    return BarcodeAudit::fromJson(Json{{"id", id},
                                       {"ticket", "T1"},
                                       {"device", "d1"},
                                       {"barcode", "QV-" + id},
                                       {"type", type},
                                       {"status", status},
                                       {"compostedAt", "2026-07-01T18:00:00Z"},
                                       {"surveyOption", option}});
}

// One ticket with one barcode, their ids derived from the ticket's: T1 gives holder U-T1 and
// barcode b-T1. Each holder is Bob Smith, so a search by name matches every ticket built here.
Ticket ticket(const std::string& id, const std::string& barcode) {
    return Ticket::fromJson(
        Json{{"id", id},
             {"showIri", "S1"},
             {"status", 0},
             {"purchasedAt", "2026-04-01T12:00:00Z"},
             {"holder", Json{{"id", "U-" + id}, {"firstname", "Bob"}, {"lastname", "Smith"}}},
             {"barcodes",
              {Json{{"id", "b-" + id},
                    {"value", barcode},
                    {"type", 1},
                    {"status", 0},
                    {"createdAt", "2026-05-01T09:00:00Z"}}}}});
}

Show show(const std::string& id) {
    return Show::fromJson(Json{
        {"id", id}, {"startAt", "2026-07-01T18:00:00Z"}, {"endAt", "2026-07-01T20:00:00Z"}, {"status", 1}});
}
Event event(const std::string& id) {
    return Event::fromJson(Json{{"id", id}, {"name", "Fair " + id}});
}
ZoneRule zoneRule(const std::string& id) {
    return ZoneRule::fromJson(
        Json{{"id", id}, {"eventIri", "E1"}, {"show", "S1"}, {"type", "WINDOW"}, {"allowedPassages", 1}});
}
Gate gate(const std::string& id) {
    return Gate::fromJson(Json{{"id", id}, {"name", "Gate " + id}});
}
Price price(const std::string& id) {
    return Price::fromJson(Json{{"id", id}, {"name", "Adult"}});
}
GatePrice gatePrice(const std::string& gateId, const std::string& priceId) {
    return GatePrice::fromJson(Json{{"gate", gateId}, {"price", priceId}, {"type", 1}});
}

// Every field given, so that no call leaves one out.
FindArgs findArgs(std::optional<Json> criteria, std::optional<std::int64_t> limit = std::nullopt,
                  std::optional<std::int64_t> offset = std::nullopt) {
    return FindArgs{std::move(criteria), limit, offset};
}

// Sorted, as stamps of one time come in any order.
template <class Record> std::vector<std::string> ids(const std::vector<Record>& records) {
    std::vector<std::string> list;
    for (const auto& record : records) {
        list.push_back(record.id);
    }
    // Duplicates are kept, so a row returned twice fails the comparison just like a missing one.
    std::sort(list.begin(), list.end());
    return list;
}

// insert and insertRaw fail at the call, before anything happens; delete fails through its result.
template <class Interface, class T>
void expectUnsupportedWritesFail(const std::shared_ptr<Interface>& repository, const T& entity) {
    // No await here: the exception has to leave the call itself. The casts discard results that
    // are not wanted.
    EXPECT_THROW((void)repository->insert(entity), NotImplementedError);
    EXPECT_THROW((void)repository->insertRaw(entity), NotImplementedError);
    // Stands outside the try block, so a remove that threw at the call would fail the test instead
    // of passing for an error in the result.
    auto removal = repository->remove(entity);
    try {
        test::await(std::move(removal));
        // Reached when the await returns normally. An exception of another type passes the handler
        // below and fails the test too.
        ADD_FAILURE() << "delete succeeded";
    } catch (const NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "Not implemented: delete");
    }
}

// Records the statements run on the connection.
int recordStatement(unsigned, void* context, void* statement, void*) {
    // The context is the vector given to sqlite3_trace_v2. The text belongs to the statement, so
    // it is copied into a string that outlives it.
    static_cast<std::vector<std::string>*>(context)->push_back(
        sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
}

// Copies of the server's data commit without waiting for the disk, as their download makes them durable
// before its cursor moves; a stamp made on the device, alone or beside server copies, waits for the disk.
TEST_F(DatabaseRepositoriesTest, OnlyCopiesOfServerDataCommitWithoutWaitingForTheDisk) {
    struct Case {
        const char* what;
        std::function<void()> write;
        bool deferred;
    };
    const std::vector<Case> cases{
        {"a page of shows",
         [this] { test::await(repository<ShowRepositoryInterface>()->insertOrUpdateAll({show("S1")})); },
         true},
        {"a page of gates",
         [this] { test::await(repository<GateRepositoryInterface>()->insertOrUpdateAll({gate("G1")})); },
         true},
        {"a page of server stamps",
         [this] {
             test::await(repository<BarcodeAuditRepositoryInterface>()->insertOrUpdateAll(
                 {stamp("A1", barcode_audit_status::received), stamp("A2", barcode_audit_status::received)}));
         },
         true},
        {"a stamp made here",
         [this] {
             test::await(repository<BarcodeAuditRepositoryInterface>()->insertOrUpdateAll({stamp("", 0)}));
         },
         false},
        {"a stamp made here beside a server copy",
         [this] {
             // One stamp made here is enough to make the whole batch wait: the server copy beside
             // it does not relax the commit.
             test::await(repository<BarcodeAuditRepositoryInterface>()->insertOrUpdateAll(
                 {stamp("A3", barcode_audit_status::received), stamp("", 0)}));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> statements;
        // The trace holds the address of the local vector, so it is taken off again after the
        // write and before the vector goes out of scope. The write awaits its result, so its
        // statements have run by then.
        sqlite3_trace_v2(databaseObject->connection().getHandle(), SQLITE_TRACE_STMT, recordStatement,
                         &statements);
        c.write();
        sqlite3_trace_v2(databaseObject->connection().getHandle(), 0, nullptr, nullptr);
        const bool deferred =
            std::count(statements.begin(), statements.end(), "PRAGMA synchronous = NORMAL") > 0;
        // The level is read back right after this; 2 is FULL in SQLite, so a NORMAL set for one
        // write must not stay on the connection.
        EXPECT_EQ(deferred, c.deferred);
        // Whatever the write, the next one waits for the disk again.
        EXPECT_EQ(databaseObject->connection().execAndGet("PRAGMA synchronous").getInt(), 2);
    }
}

TEST_F(DatabaseRepositoriesTest, EachLookupUnderDatabaseBuildsANewRepositoryOnTheOneDatabase) {
    EXPECT_THROW(locator.get<TicketRepositoryInterface>(), ServiceNotFoundError);
    const auto writer = repository<BarcodeAuditRepositoryInterface>();
    const auto reader = repository<BarcodeAuditRepositoryInterface>();
    EXPECT_NE(writer, reader);
    // Written through one object and read through the other, so the rows come back only if both
    // work on the same database.
    test::await(writer->insertOrUpdateAll({stamp("1", 0), stamp("2", 1)}));
    EXPECT_EQ(ids(test::await(reader->find(findArgs(Json{{"ticket_id", "T1"}})))),
              (std::vector<std::string>{"1", "2"}));
    // Stamp 1 has status 0 and is still to be synchronized; stamp 2, with status 1, is left out.
    EXPECT_EQ(ids(test::await(reader->findNotSynchronized())), (std::vector<std::string>{"1"}));
}

// Every interface of the layer, with the class that must answer it and a lookup check.
struct Registration {
    const char* name;
    // Hides the interface and class types behind a plain function, so checks on unrelated types
    // fit in one list.
    std::function<void(ServiceLocator&)> expectDistinctDatabaseRepositories;
};

template <class Interface, class Repository> Registration registration(const char* name) {
    return {name, [](ServiceLocator& locator) {
                // Both objects are held until the comparison. If the first were released early,
                // the second could be built at the same address and look equal.
                const auto first = locator.get<Interface>("database");
                const auto second = locator.get<Interface>("database");
                // The cast gives null when the locator answers with another class, so a mixed-up
                // registration shows here.
                EXPECT_NE(dynamic_cast<Repository*>(first.get()), nullptr);
                EXPECT_NE(dynamic_cast<Repository*>(second.get()), nullptr);
                EXPECT_NE(first, second);
            }};
}

TEST_F(DatabaseRepositoriesTest, EveryInterfaceResolvesUnderDatabaseToItsOwnClass) {
    using namespace db;
    const std::vector<Registration> registrations = {
        registration<TicketRepositoryInterface, TicketRepository>("ticket"),
        registration<BarcodeRepositoryInterface, BarcodeRepository>("barcode"),
        registration<BarcodeAuditRepositoryInterface, BarcodeAuditRepository>("stamp"),
        registration<ZoneRuleRepositoryInterface, ZoneRuleRepository>("zone rule"),
        registration<ZoneEventRepositoryInterface, ZoneEventRepository>("zone event"),
        registration<ShowRepositoryInterface, ShowRepository>("show"),
        registration<EventRepositoryInterface, EventRepository>("event"),
        registration<SurveyRepositoryInterface, SurveyRepository>("survey"),
        registration<PriceRepositoryInterface, PriceRepository>("price"),
        registration<ZonePriceRepositoryInterface, ZonePriceRepository>("zone price"),
        registration<GatePriceRepositoryInterface, GatePriceRepository>("gate price"),
        registration<GateRepositoryInterface, GateRepository>("gate"),
        registration<PartnerRepositoryInterface, PartnerRepository>("partner"),
        registration<AccessRightRepositoryInterface, AccessRightRepository>("access right"),
    };
    for (const auto& r : registrations) {
        SCOPED_TRACE(r.name);
        r.expectDistinctDatabaseRepositories(locator);
    }
}

TEST_F(DatabaseRepositoriesTest, OperationsTheDatabaseDoesNotOfferFailWithoutWriting) {
    expectUnsupportedWritesFail(repository<TicketRepositoryInterface>(), ticket("T1", "QV-1"));
    expectUnsupportedWritesFail(repository<BarcodeRepositoryInterface>(), Barcode{});
    expectUnsupportedWritesFail(repository<BarcodeAuditRepositoryInterface>(), stamp("1", 0));
    expectUnsupportedWritesFail(repository<PartnerRepositoryInterface>(), Partner{});
    expectUnsupportedWritesFail(repository<ZoneRuleRepositoryInterface>(), zoneRule("R1"));
    expectUnsupportedWritesFail(repository<ZoneEventRepositoryInterface>(),
                                ZoneEvent::fromJson(Json{{"id", "ZE1"}, {"zone", "Z1"}, {"event", "E1"}}));
    expectUnsupportedWritesFail(repository<ShowRepositoryInterface>(), show("S1"));
    expectUnsupportedWritesFail(repository<EventRepositoryInterface>(), event("E1"));
    expectUnsupportedWritesFail(repository<SurveyRepositoryInterface>(),
                                Survey::fromJson(Json{{"id", "SV1"}}));
    expectUnsupportedWritesFail(repository<PriceRepositoryInterface>(), price("P1"));
    expectUnsupportedWritesFail(repository<ZonePriceRepositoryInterface>(),
                                ZonePrice::fromJson(Json{{"price", "P1"}, {"type", 1}}));
    expectUnsupportedWritesFail(repository<GatePriceRepositoryInterface>(), gatePrice("G1", "P1"));
    expectUnsupportedWritesFail(repository<GateRepositoryInterface>(), gate("G1"));
    expectUnsupportedWritesFail(repository<AccessRightRepositoryInterface>(), AccessRight{});
    for (const auto& table : databaseObject->allTables()) {
        EXPECT_EQ(rowCount(table.sqlName()), 0) << table.sqlName();
    }
    // These two refuse at the call, without an await, whereas the find of the access rights
    // reports its error through the result.
    EXPECT_THROW((void)repository<PartnerRepositoryInterface>()->find(), NotImplementedError);
    EXPECT_THROW((void)repository<SurveyRepositoryInterface>()->find(), NotImplementedError);
}

TEST_F(DatabaseRepositoriesTest, ADeleteAllFollowedAtOnceByAWriteEndsWithTheWrittenRows) {
    const auto stamps = repository<BarcodeAuditRepositoryInterface>();
    // The first stamp has been synchronized (status 1) and the second has not (status 0), which
    // decides what the wipe removes.
    test::await(stamps->insertOrUpdateAll({stamp("old", 1), stamp("waiting", 0)}));
    // Not awaited yet, so the write is issued while the wipe may still be pending. The two must
    // take effect in the order of the calls.
    auto wipe = stamps->deleteAll();
    auto write = stamps->insertOrUpdateAll({stamp("new", 2)});
    test::await(std::move(wipe));
    test::await(std::move(write));
    // The stamp old is gone and new came after the wipe; waiting survives because deleteAll spares
    // stamps that are still to be synchronized.
    EXPECT_EQ(ids(test::await(stamps->find(findArgs(Json{{"ticket_id", "T1"}})))),
              (std::vector<std::string>{"new", "waiting"}));

    const auto tickets = repository<TicketRepositoryInterface>();
    test::await(tickets->insertOrUpdateAll({ticket("T1", "QV-1")}));
    auto ticketWipe = tickets->deleteAll();
    auto ticketWrite = tickets->insertOrUpdateAll({ticket("T2", "QV-2")});
    test::await(std::move(ticketWipe));
    test::await(std::move(ticketWrite));
    // T1 is gone and T2 is left. Had the write run first, the wipe would have removed both and the
    // count would be 0.
    EXPECT_EQ(rowCount("tickets"), 1);
    EXPECT_TRUE(test::await(tickets->findOne("T2")));
}

TEST_F(DatabaseRepositoriesTest, TicketAndBarcodeRepositoriesForwardTheArgumentsTheirQueriesUse) {
    const auto tickets = repository<TicketRepositoryInterface>();
    test::await(tickets->insertOrUpdateAll({ticket("T1", "QV-1"), ticket("T2", "QV-2")}));
    const auto found = test::await(tickets->find(findArgs(Json{{"barcode", "QV-2"}})));
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].id, "T2");
    const auto one = test::await(tickets->findOne("T1"));
    ASSERT_TRUE(one && one->holder);
    EXPECT_EQ(one->holder->firstname, "Bob");
    EXPECT_FALSE(test::await(tickets->findOne("T9")));
    // Compared with the database's own answer, so the check is that the criteria arrive unchanged
    // and not what the total is.
    EXPECT_EQ(test::await(tickets->totalItems(Json{{"type", "total"}})),
              databaseObject->totalItemsTickets(Json{{"type", "total"}}));
    // Both holders are called Bob, and both tickets come back: the argument 1 does not cut the
    // result to one row.
    EXPECT_EQ(
        test::await(tickets->searchMultiple(Json{{"fields", {"firstname", "lastname"}}}, 1, "Bob")).size(),
        2U);
    EXPECT_THROW(test::await(tickets->find()), std::invalid_argument); // the query's own error, unchanged

    const auto barcodes = repository<BarcodeRepositoryInterface>();
    // Two barcodes match QV-, and the limit of 1 cuts them to one. The offset of 5 is ignored:
    // applied, it would skip both and leave nothing.
    EXPECT_EQ(test::await(barcodes->find(findArgs(Json{{"barcodeLike", "QV-"}}, 1, 5))).size(), 1U);
    EXPECT_EQ(test::await(barcodes->find(findArgs(Json{{"barcode", "QV-2"}}, std::nullopt, 5))).size(), 1U);
}

TEST_F(DatabaseRepositoriesTest, TheSurveyLogIgnoresItsLimitAndPartnersOutliveTheirDeleteAll) {
    const auto stamps = repository<BarcodeAuditRepositoryInterface>();
    std::vector<BarcodeAudit> answers;
    for (int i = 0; i < 52; ++i) {
        answers.push_back(stamp(std::to_string(i), 1, BarcodeAuditType::surveyAnswer, "O1"));
    }
    test::await(stamps->insertOrUpdateAll(answers));
    // Asks for 10 and gets 50: the argument has no effect, and a fixed cap holds back two of the
    // 52 stored answers.
    EXPECT_EQ(test::await(stamps->findWithSurveys(10)).size(), 50U);

    const auto partners = repository<PartnerRepositoryInterface>();
    test::await(partners->insertOrUpdateAll({Partner::fromJson(Json{{"id", "PA"}, {"name", "Box office"}})}));
    // Completes without error but removes nothing, as the count of 1 below shows. Callers cannot
    // rely on it to empty the table.
    test::await(partners->deleteAll());
    EXPECT_EQ(rowCount("partners"), 1);
}

TEST_F(DatabaseRepositoriesTest, CatalogueRepositoriesIgnoreTheArgumentsTheirQueriesDoNotUse) {
    const auto events = repository<EventRepositoryInterface>();
    test::await(events->insertOrUpdateAll({event("E1"), event("E2"), event("E3")}));
    EXPECT_EQ(ids(test::await(events->find(findArgs(Json{{"id", "E2"}})))), ids(test::await(events->find())));
    // E2 comes from the offset, not the criterion: skipping E1 and taking one row gives E2. With
    // the id applied first, an offset of 1 would have left nothing.
    EXPECT_EQ(ids(test::await(events->find(findArgs(Json{{"id", "E2"}}, 1, 1)))),
              (std::vector<std::string>{"E2"}));

    const auto prices = repository<PriceRepositoryInterface>();
    test::await(prices->insertOrUpdateAll({price("P1"), price("P2")}));
    // Prices ignore all three arguments; with the limit of 1 honoured there would be one row.
    EXPECT_EQ(ids(test::await(prices->find(findArgs(Json{{"id", "P2"}}, 1, 1)))),
              (std::vector<std::string>{"P1", "P2"}));

    const auto gates = repository<GateRepositoryInterface>();
    test::await(gates->insertOrUpdateAll({gate("G1"), gate("G2"), gate("G3")}));
    // Counts all three gates although G1 is named; the gate price total below does use such
    // criteria and counts 2 for G2.
    EXPECT_EQ(test::await(gates->totalItems(Json{{"type", "byGate"}, {"gate_id", "G1"}})), 3);
    EXPECT_EQ(test::await(gates->totalItems()), 3);
    // G2 is the second row; the criterion names G3 and is ignored.
    EXPECT_EQ(ids(test::await(gates->find(findArgs(Json{{"id", "G3"}}, 1, 1)))),
              (std::vector<std::string>{"G2"}));

    const auto gatePrices = repository<GatePriceRepositoryInterface>();
    test::await(
        gatePrices->insertOrUpdateAll({gatePrice("G1", "P1"), gatePrice("G2", "P1"), gatePrice("G2", "P2")}));
    EXPECT_EQ(test::await(gatePrices->totalItems(Json{{"type", "byGate"}, {"gate_id", "G2"}})), 2);
    EXPECT_EQ(test::await(gatePrices->find(findArgs(Json{{"price_id", "P1"}}))).size(), 2U);
    // Offset 2 skips two of the three rows, so one is left for the limit of 1.
    EXPECT_EQ(test::await(gatePrices->find(findArgs(std::nullopt, 1, 2))).size(), 1U);

    const auto zonePrices = repository<ZonePriceRepositoryInterface>();
    test::await(zonePrices->insertOrUpdateAll({ZonePrice::fromJson(Json{{"price", "P2"}, {"type", 1}})}));
    // Pairs with the next check: P2 is the one stored, so P1 has to give an empty list, which an
    // ignored criterion would not.
    EXPECT_EQ(test::await(zonePrices->find(findArgs(Json{{"price_id", "P1"}}))).size(), 0U);
    EXPECT_EQ(test::await(zonePrices->find(findArgs(Json{{"price_id", "P2"}}))).size(), 1U);

    // Access rights are not kept locally: the query's own error reaches the caller.
    auto accessRights = repository<AccessRightRepositoryInterface>()->find();
    // The call returned normally; the error surfaces when its result is awaited.
    EXPECT_THROW(test::await(std::move(accessRights)), std::logic_error);
}

TEST_F(DatabaseRepositoriesTest, RecordsReadBackByIdAndDeleteAllEmptiesTheirTable) {
    const auto shows = repository<ShowRepositoryInterface>();
    test::await(shows->insertOrUpdateAll({show("S1")}));
    EXPECT_EQ(test::await(shows->findOne("S1"))->id, "S1");
    EXPECT_FALSE(test::await(shows->findOne("S9")));

    const auto surveys = repository<SurveyRepositoryInterface>();
    test::await(surveys->insertOrUpdateAll({Survey::fromJson(Json{{"id", "SV1"}, {"name", "Source"}})}));
    EXPECT_EQ(test::await(surveys->findOne("SV1"))->name, "Source");

    // The event goes in before the zone event is read, because the name Fair E1 checked below
    // comes from this row: the zone event's JSON gives just the id.
    test::await(repository<EventRepositoryInterface>()->insertOrUpdateAll({event("E1")}));
    const auto rules = repository<ZoneRuleRepositoryInterface>();
    test::await(rules->insertOrUpdateAll({zoneRule("R1")}));
    EXPECT_EQ(ids(test::await(rules->find(findArgs(Json{{"show_id", "S1"}})))),
              (std::vector<std::string>{"R1"}));
    const auto zoneEvents = repository<ZoneEventRepositoryInterface>();
    test::await(zoneEvents->insertOrUpdateAll(
        {ZoneEvent::fromJson(Json{{"id", "ZE1"},
                                  {"zone", "Z1"},
                                  {"event", "E1"},
                                  {"zoneRules", {Json{{"id", "R1"}, {"allowedPassages", 1}}}}})}));
    const auto zoneEvent = test::await(zoneEvents->findOne("ZE1"));
    ASSERT_TRUE(zoneEvent);
    EXPECT_EQ(zoneEvent->event->name, "Fair E1");
    ASSERT_EQ(zoneEvent->zoneRules.size(), 1U);
    EXPECT_EQ(zoneEvent->zoneRules[0]->id, "R1");
    // The stored zone event belongs to Z1, so asking for Z2 gives an empty list, not an error.
    EXPECT_EQ(ids(test::await(zoneEvents->find(findArgs(Json{{"zone", "Z2"}})))), std::vector<std::string>{});

    test::await(shows->deleteAll());
    test::await(surveys->deleteAll());
    test::await(rules->deleteAll());
    test::await(zoneEvents->deleteAll());
    for (const char* table : {"shows", "surveys", "zone_rules", "zone_events"}) {
        EXPECT_EQ(rowCount(table), 0) << table;
    }
}

// Readers that cap their rows by default read every row when asked, and keep the offset.
TEST_F(DatabaseRepositoriesTest, EveryRowReachesTheReadersThroughTheRepositories) {
    std::vector<Event> events;
    std::vector<Show> shows;
    std::vector<Gate> gates;
    for (int i = 0; i < 250; ++i) {
        events.push_back(event("E" + std::to_string(i)));
        shows.push_back(show("S" + std::to_string(i)));
        gates.push_back(gate("G" + std::to_string(i)));
    }
    test::await(repository<EventRepositoryInterface>()->insertOrUpdateAll(events));
    test::await(repository<ShowRepositoryInterface>()->insertOrUpdateAll(shows));
    test::await(repository<GateRepositoryInterface>()->insertOrUpdateAll(gates));

    struct Case {
        const char* name;
        std::function<std::size_t(FindArgs)> count;
    };
    const std::vector<Case> readers = {
        {"events",
         [this](FindArgs a) { return test::await(repository<EventRepositoryInterface>()->find(a)).size(); }},
        {"shows",
         [this](FindArgs a) { return test::await(repository<ShowRepositoryInterface>()->find(a)).size(); }},
        {"gates",
         [this](FindArgs a) { return test::await(repository<GateRepositoryInterface>()->find(a)).size(); }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        EXPECT_EQ(reader.count(findArgs(std::nullopt)), 100U);
        EXPECT_EQ(reader.count(findArgs(std::nullopt, FindArgs::everyRow)), 250U);
        // 250 rows less an offset of 200 leave 50, so lifting the cap does not drop the offset.
        EXPECT_EQ(reader.count(findArgs(std::nullopt, FindArgs::everyRow, 200)), 50U);
        // The last page is short: 250 less 245 leaves 5 rows, fewer than the limit of 10.
        EXPECT_EQ(reader.count(findArgs(std::nullopt, 10, 245)), 5U);
    }
}

} // namespace
} // namespace quorvel
