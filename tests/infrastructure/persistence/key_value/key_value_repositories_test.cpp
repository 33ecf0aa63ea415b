/*
 * Tests the repositories that keep each record, list or synchronization cursor as JSON text under
 * one key of a single preferences document. The repositories share one store: a write is visible
 * there at once, while the file follows and is waited for only by some operations. The tests
 * therefore look at three places: the value read through a repository, the raw value in the store
 * and the bytes on disk. Tokens take an extra step through a key file before they are stored. The
 * eleven cursor stores run through one common table of update cases.
 */
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "infrastructure/persistence/key_value/synchronization_repositories.h"

#include "tests/support/await.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quorvel::key_value {
namespace {

// Mind the order: limit comes before offset, so args(c, 1, 2) asks for one record after skipping
// two.
FindArgs args(std::optional<Json> criteria, std::optional<std::int64_t> limit = std::nullopt,
              std::optional<std::int64_t> offset = std::nullopt) {
    return FindArgs{std::move(criteria), limit, offset};
}

class KeyValueRepositoryTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        store = std::make_shared<KeyValueStore>(tempFile("quorvel_prefs.json"));
    }

    QByteArray documentOnDisk() {
        // The store writes later than it changes its values, so the file is read only once the
        // pending write has succeeded. A file that does not exist gives an empty array.
        EXPECT_TRUE(test::await(store->written()));
        QFile file(tempFile("quorvel_prefs.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TokenProtection protection(const QString& keyName = "quorvel_token.key") const {
        // The protection rests on a key file, so another file name stands for another key.
        return TokenProtection(tempFile(keyName));
    }
    // Each call builds a new repository with a new protection. What one of them wrote can be read
    // by the next only through the store and the key file, not through something remembered in an
    // object.
    TokenRepository tokens() { return TokenRepository(store, "current_token", protection()); }

    std::shared_ptr<KeyValueStore> store;
};

// Users differ by login only; id and role are the same, so the login tells which one was stored
// last.
User agent(const std::string& login) {
    return User::fromJson(Json{{"login", login}, {"id", "/api/users/7"}, {"roles", {"ROLE_SCAN"}}});
}

// Every rule has the same event and zone event. A filter on that event keeps all of them, and one
// on another zone event keeps none.
ZoneRule rule(const std::string& id, const std::string& show, bool active,
              const std::string& type = "WINDOW") {
    return ZoneRule::fromJson(Json{{"id", id},
                                   {"show", show},
                                   {"eventIri", "/api/events/1"},
                                   {"zone_event", "/api/zone_events/2"},
                                   {"type", type},
                                   {"allowedPassages", 1},
                                   {"active", active}});
}

TEST_F(KeyValueRepositoryTest, AFreshDocumentHoldsNoRecord) {
    // Single records come back as an empty optional and lists as an empty vector; a missing key is
    // no error for either.
    EXPECT_FALSE(test::await(UserRepository(store).findOne("id")));
    EXPECT_FALSE(test::await(tokens().findOne("id")));
    EXPECT_FALSE(test::await(DeviceRepository(store).findOne("id")));
    EXPECT_TRUE(test::await(ZoneRuleRepository(store).find()).empty());
    EXPECT_FALSE(test::await(ZoneRepository(store).findOne("id")));
    EXPECT_FALSE(test::await(GateRepository(store).findOne("id")));
    EXPECT_TRUE(test::await(EventRepository(store).find()).empty());
    EXPECT_TRUE(test::await(ShowRepository(store).find()).empty());
    EXPECT_TRUE(test::await(ZoneEventRepository(store).find()).empty());
    EXPECT_FALSE(test::await(SynchronizationTicketRepository(store).findOne("")));
}

TEST_F(KeyValueRepositoryTest, ARecordInsertedIsFoundAtOnceWhateverTheIdentifier) {
    UserRepository users(store);
    test::await(users.insert(agent("first")));
    test::await(users.insert(agent("second")));
    // The document has room for one user, so the second insert replaces the first and the
    // identifier asked for plays no part.
    const auto user = test::await(users.findOne("whatever"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->login, "second");
    // The value is a JSON string that contains JSON text, not a nested object. Code that writes
    // this key directly has to keep that double form.
    EXPECT_EQ(store->value("current_user"), Json(agent("second").toJson().dump()));

    DeviceRepository devices(store);
    const Device device = Device::fromJson(Json{{"id", "/api/devices/3"}, {"type", "PC-01"}});
    EXPECT_EQ(test::await(devices.insert(device)).id, "/api/devices/3");
    EXPECT_EQ(test::await(devices.findOne("id"))->type, "PC-01");
}

TEST_F(KeyValueRepositoryTest, DeleteRemovesTheKeyWhateverRecordIsGivenAndWaitsForTheDocument) {
    UserRepository users(store);
    test::await(users.insert(agent("stored")));
    test::await(users.remove(agent("someone else")));
    EXPECT_FALSE(store->value("current_user"));
    // With no file on disk there is nothing to search, and that counts as removed too; the content
    // is read only if the file opens.
    EXPECT_FALSE(QFile(tempFile("quorvel_prefs.json")).open(QIODevice::ReadOnly) &&
                 documentOnDisk().contains("current_user"));
}

TEST_F(KeyValueRepositoryTest, TheDocumentHoldsNoReadableToken) {
    // Both halves of the pair are looked for separately in the raw bytes, since protecting only
    // one would still leave the other readable.
    const Token pair{"eyJ0eXAiOiJKV1QifQ.secret-access", "refresh-9f8e7d"};
    test::await(tokens().insert(pair));
    const QByteArray document = documentOnDisk();
    EXPECT_FALSE(document.contains("secret-access"));
    EXPECT_FALSE(document.contains("refresh-9f8e7d"));
    EXPECT_TRUE(document.contains("current_token"));
    // A new repository reads the pair back, so the key must have been kept in its file and not
    // just in memory.
    const auto read = test::await(tokens().findOne("id"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->token, pair.token);
    EXPECT_EQ(read->refreshToken, pair.refreshToken);
}

TEST_F(KeyValueRepositoryTest, AClearTokenOfAnEarlierVersionIsReadAndProtectedAtTheNextInsert) {
    // Set past the repository, without the marker of a protected value, so the text is read as
    // plain JSON.
    store->setValue("current_token", R"({"token":"old-clear-access","refreshToken":"old-clear-refresh"})");
    const auto read = test::await(tokens().findOne("id"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->token, "old-clear-access");

    // Reading leaves the stored value as it is; this insert is what replaces the clear text by a
    // protected one.
    test::await(tokens().insert(*read));
    EXPECT_FALSE(documentOnDisk().contains("old-clear"));
    EXPECT_EQ(test::await(tokens().findOne("id"))->refreshToken, "old-clear-refresh");
}

TEST_F(KeyValueRepositoryTest, ATokenThatCannotBeUnprotectedReadsAsNoToken) {
    // Same store and same key of the document but another key file, so only the protection
    // differs.
    TokenRepository otherUser(store, "current_token", protection("other_user.key"));
    test::await(otherUser.insert(Token{"a", "b"}));
    EXPECT_EQ(test::await(tokens().findOne("id")), std::nullopt) << "protected with another key";

    // The marker decides how a value is read. With it, a text that cannot be decoded means no
    // token and the user can sign in again; without it, the text must be a valid token pair or the
    // read throws.
    store->setValue("current_token", std::string(TokenProtection::marker) + "garbage!");
    EXPECT_EQ(test::await(tokens().findOne("id")), std::nullopt);

    // A clear value that is not a token pair is an error for the caller, as for every record.
    store->setValue("current_token", R"({"token": 5})");
    EXPECT_THROW(test::await(tokens().findOne("id")), JsonReadError);
}

TEST_F(KeyValueRepositoryTest, StoredTextsOfTheWrongShapeFailTheRead) {
    struct Case {
        const char* name;
        Json stored;
    };
    // Each value fails at another step: text that does not parse, JSON of the wrong kind, and a
    // stored value that is not a string at all.
    const std::vector<Case> cases = {
        {"not JSON", "{\"login\":"}, {"a list", "[]"}, {"not a text", 12}, {"a number", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->setValue("current_user", c.stored);
        EXPECT_THROW(test::await(UserRepository(store).findOne("id")), std::exception);
        // "[]" would be a valid, empty list of rules, so the list repository gets "{}" in that
        // case to be wrong as well.
        store->setValue("selected_zone_rules",
                        c.stored.is_string() && c.stored == "[]" ? Json("{}") : c.stored);
        EXPECT_THROW(test::await(ZoneRuleRepository(store).find()), std::exception);
    }
}

TEST_F(KeyValueRepositoryTest, UnsupportedOperationsFailWithNotImplementedAndChangeNothing) {
    test::await(UserRepository(store).insert(agent("kept")));
    // Taken after the one allowed insert has reached the disk, to be compared byte for byte at the
    // end.
    const QByteArray before = documentOnDisk();
    UserRepository users(store);
    ZoneRuleRepository rules(store);
    SynchronizationShowRepository shows(store);
    // At the call, before anything runs.
    EXPECT_THROW(rules.insert(rule("r", "s", true)), NotImplementedError);
    EXPECT_THROW(users.insertRaw(agent("x")), NotImplementedError);
    EXPECT_THROW(rules.insertRaw(rule("r", "s", true)), NotImplementedError);
    EXPECT_THROW(users.find(), NotImplementedError);
    EXPECT_THROW(users.deleteAll(), NotImplementedError);
    EXPECT_THROW(users.totalItems(), NotImplementedError);
    EXPECT_THROW(rules.findOne("id"), NotImplementedError);
    EXPECT_THROW(shows.find(), NotImplementedError);
    // Through the asynchronous result.
    auto later = users.insertOrUpdateAll({agent("x")});
    EXPECT_THROW(test::await(std::move(later)), NotImplementedError);
    // An empty list is refused as well; there is no shortcut for having nothing to write.
    auto laterRules = rules.insertOrUpdateAll({});
    EXPECT_THROW(test::await(std::move(laterRules)), NotImplementedError);
    EXPECT_EQ(documentOnDisk(), before);
}

TEST_F(KeyValueRepositoryTest, ZoneRulesAreFilteredByTheirCriteriaThenCutByOffsetAndLimit) {
    Json stored = Json::array();
    // Against r1, each of the others changes one thing: r2 is inactive, r3 has another show and r4
    // another type. A wrong filter therefore shows in the ids.
    for (const auto& r : {rule("r1", "/api/shows/1", true), rule("r2", "/api/shows/1", false),
                          rule("r3", "/api/shows/2", true), rule("r4", "/api/shows/1", true, "DELTA")})
        stored.push_back(r.toJson());
    store->setValue("selected_zone_rules", stored.dump());
    ZoneRuleRepository rules(store);

    struct Case {
        const char* name;
        FindArgs args;
        std::vector<std::string> ids;
    };
    // The filter comes first, then the offset, then the limit: with limit 1 and offset 1 the four
    // rules give r2. A limit of 0 means no limit, and an offset past the end gives an empty list.
    // A criterion of the wrong type, as "true" in place of true, matches nothing, whereas a null
    // one is passed over.
    const std::vector<Case> cases = {
        {"no criteria", args(std::nullopt), {"r1", "r2", "r3", "r4"}},
        {"show and active", args(Json{{"show_id", "/api/shows/1"}, {"active", true}}), {"r1", "r4"}},
        {"offset 0 and limit 0 cut nothing",
         args(Json{{"show_id", "/api/shows/1"}}, 0, 0),
         {"r1", "r2", "r4"}},
        {"offset and limit", args(std::nullopt, 1, 1), {"r2"}},
        {"offset past the end", args(std::nullopt, std::nullopt, 9), {}},
        {"type", args(Json{{"type", "DELTA"}}), {"r4"}},
        {"a null criteria value is not tested",
         args(Json{{"show_id", nullptr}, {"event_id", "/api/events/1"}}),
         {"r1", "r2", "r3", "r4"}},
        {"active not a boolean matches nothing", args(Json{{"active", "true"}}), {}},
        {"zone event", args(Json{{"zone_event_id", "/api/zone_events/9"}}), {}},
        {"unknown keys are ignored", args(Json{{"zone", "z"}}), {"r1", "r2", "r3", "r4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ids;
        for (const auto& r : test::await(rules.find(c.args)))
            ids.push_back(r.id);
        EXPECT_EQ(ids, c.ids);
    }
    // Rules can be deleted as a whole, though the user repository refuses the same call; the key
    // itself goes, not just its content.
    test::await(rules.deleteAll());
    EXPECT_FALSE(store->value("selected_zone_rules"));
}

TEST_F(KeyValueRepositoryTest, TheZoneIsOnDiskWhenItsInsertCompletesAndTheGateIsReplaced) {
    const Zone zone = Zone::fromJson(Json{{"@id", "/api/zones/4"}, {"name", "Hall B"}});
    test::await(ZoneRepository(store).insert(zone));
    // The file is opened directly, without documentOnDisk, because that would wait for the write
    // and hide an insert that completes too early.
    QFile file(tempFile("quorvel_prefs.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "written before the insert completed";
    EXPECT_TRUE(file.readAll().contains("Hall B"));
    EXPECT_EQ(test::await(ZoneRepository(store).findOne("id"))->id, "/api/zones/4");

    GateRepository gates(store);
    test::await(gates.insert(Gate::fromJson(Json{{"@id", "/api/gates/1"}, {"name", "North"}})));
    test::await(gates.insert(Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "South"}})));
    EXPECT_EQ(test::await(gates.findOne("id"))->name, "South");
    test::await(gates.remove(Gate::fromJson(Json{{"@id", "/api/gates/9"}})));
    // The gate given to remove has another id than the one stored, and the stored one is removed
    // all the same.
    EXPECT_FALSE(test::await(gates.findOne("id"))) << "removed whatever gate is given";
}

// A folder where the document's temporary file goes makes every rewrite of the document fail.
TEST_F(KeyValueRepositoryTest, AZoneOrADeleteTheDocumentCannotTakeFailsAndTheZoneBeforeStays) {
    const QString blocker = tempFile("quorvel_prefs.json.tmp");
    ZoneRepository zones(store);
    GateRepository gates(store);
    test::await(zones.insert(Zone::fromJson(Json{{"@id", "/api/zones/1"}, {"name", "Hall A"}})));
    ASSERT_TRUE(QDir().mkdir(blocker));
    // The insert waits for the disk and reports the failure. The zone must also be put back in
    // memory, or the program would go on with a zone that is lost at the next start.
    EXPECT_THROW(test::await(zones.insert(Zone::fromJson(Json{{"@id", "/api/zones/2"}}))), StoreWriteError);
    EXPECT_EQ(test::await(zones.findOne("id"))->id, "/api/zones/1");
    EXPECT_NO_THROW(test::await(gates.insert(Gate::fromJson(Json{{"@id", "/api/gates/1"}}))))
        << "a write nobody waits for stays silent";
    // The disk back: the next write takes the zone before, never the one refused.
    ASSERT_TRUE(QDir().rmdir(blocker));
    // Any later write saves the whole document, so a refused zone still held in the store would
    // reach the disk with this gate.
    test::await(gates.insert(Gate::fromJson(Json{{"@id", "/api/gates/2"}})));
    const QByteArray onDisk = documentOnDisk();
    EXPECT_TRUE(onDisk.contains("/api/zones/1"));
    EXPECT_FALSE(onDisk.contains("/api/zones/2"));

    // Removing waits for the disk in all three repositories, also for gates, whose insert above
    // stayed silent under the same conditions.
    ASSERT_TRUE(QDir().mkdir(blocker));
    EXPECT_THROW(test::await(zones.remove(Zone())), StoreWriteError);
    EXPECT_THROW(test::await(gates.remove(Gate())), StoreWriteError);
    EXPECT_THROW(test::await(UserRepository(store).remove(User())), StoreWriteError);
}

TEST_F(KeyValueRepositoryTest, ListsOfAnEarlierVersionAreReadInOrderAndRemoved) {
    // The events are stored with 2 before 1, so a read that sorted them by id or name would be
    // noticed.
    store->setValue("selected_events",
                    R"([{"@id":"/api/events/2","name":"B"},{"@id":"/api/events/1","name":"A"}])");
    store->setValue("selected_shows", R"([{"@id":"/api/shows/5"}])");
    const Json zoneEvents = Json::array({
        {{"@id", "/api/zone_events/1"}, {"zone", "/api/zones/1"}, {"event", "/api/events/1"}},
        {{"@id", "/api/zone_events/2"}, {"zone", "/api/zones/2"}, {"event", "/api/events/1"}},
        {{"@id", "/api/zone_events/3"}, {"zone", "/api/zones/1"}, {"event", "/api/events/2"}},
    });
    store->setValue("selected_zone_events", zoneEvents.dump());

    EventRepository events(store);
    // With limit and offset applied, one event at most would come back; both come back, so the
    // arguments have no effect here.
    const auto readEvents = test::await(events.find(args(Json{{"zone_id", "x"}}, 1, 1)));
    ASSERT_EQ(readEvents.size(), 2u) << "criteria, limit and offset are ignored";
    EXPECT_EQ(readEvents[0].name, "B");
    EXPECT_EQ(test::await(ShowRepository(store).find()).at(0).id, "/api/shows/5");

    struct Case {
        const char* name;
        FindArgs args;
        std::vector<std::string> ids;
    };
    // zone_id is the only criterion that filters: /api/zones/1 keeps the first and third. The key
    // "zone" is passed over and the whole list comes back. Offset and limit do apply, after the
    // filter, unlike for the events above.
    const std::vector<Case> cases = {
        {"no criteria",
         args(std::nullopt),
         {"/api/zone_events/1", "/api/zone_events/2", "/api/zone_events/3"}},
        {"zone_id", args(Json{{"zone_id", "/api/zones/1"}}), {"/api/zone_events/1", "/api/zone_events/3"}},
        {"zone_id with a limit", args(Json{{"zone_id", "/api/zones/1"}}, 1), {"/api/zone_events/1"}},
        {"only another key",
         args(Json{{"zone", "/api/zones/2"}}),
         {"/api/zone_events/1", "/api/zone_events/2", "/api/zone_events/3"}},
        {"offset", args(std::nullopt, std::nullopt, 2), {"/api/zone_events/3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ids;
        for (const auto& zoneEvent : test::await(ZoneEventRepository(store).find(c.args)))
            ids.push_back(zoneEvent.id);
        EXPECT_EQ(ids, c.ids);
    }

    // The configuration wipe deletes once per event found; each call removes the key.
    for (const auto& event : readEvents)
        test::await(events.remove(event));
    // The second removal found no key any more and must not fail, as the list held two events.
    EXPECT_FALSE(store->value("selected_events"));
    // These lists can be read and removed but not written; the call itself throws.
    EXPECT_THROW(events.insert(readEvents[0]), NotImplementedError);
    EXPECT_THROW(ShowRepository(store).insert(Show::fromJson(Json{{"@id", "s"}})), NotImplementedError);
}

// Every cursor store: its key and its update rule.
struct CursorStoreCase {
    const char* key;
    CursorRule rule;
    // Builds the store behind the common interface, so that one loop can test them all.
    std::function<std::unique_ptr<SynchronizationRepositoryInterface>(std::shared_ptr<KeyValueStore>)> make;
};

// The store's type is known only here; the lambda captures nothing and turns it into a plain
// factory that fits the table.
template <class Store> CursorStoreCase cursorStore(const char* key, CursorRule rule) {
    return {key, rule,
            [](std::shared_ptr<KeyValueStore> s) { return std::make_unique<Store>(std::move(s)); }};
}

const std::vector<CursorStoreCase>& cursorStores() {
    // The keys are spelled out so that a repository that changes its own is noticed: under a new
    // key the cursor already stored would no longer be found. This includes survyeLastSync, whose
    // spelling belongs to the stored format.
    static const std::vector<CursorStoreCase> stores = {
        cursorStore<SynchronizationTicketRepository>("ticketLastSync", CursorRule::sameIdAndNotLater),
        cursorStore<SynchronizationBarcodeAuditRepository>("barcodeAuditLastSync",
                                                           CursorRule::sameIdAndNotLater),
        cursorStore<SynchronizationZoneEventRepository>("zoneEventLastSync", CursorRule::sameIdAndNotLater),
        cursorStore<SynchronizationShowRepository>("showLastSync", CursorRule::noNewIdAndNotLater),
        cursorStore<SynchronizationPriceRepository>("priceLastSync", CursorRule::noNewIdAndNotLater),
        cursorStore<SynchronizationGateRepository>("gateLastSync", CursorRule::noNewIdAndNotLater),
        cursorStore<SynchronizationGatePriceRepository>("gatePriceLastSync", CursorRule::noNewIdAndNotLater),
        cursorStore<SynchronizationZonePriceRepository>("zonePriceLastSync", CursorRule::noNewIdAndNotLater),
        cursorStore<SynchronizationZoneRuleRepository>("zoneRuleLastSync", CursorRule::noNewIdAndNotLater),
        cursorStore<SynchronizationPartnerRepository>("partnerLastSync", CursorRule::noNewIdAndNotLater),
        cursorStore<SynchronizationSurveyRepository>("survyeLastSync", CursorRule::noNewIdAndNotLater),
    };
    return stores;
}

// Hour 10 is the base instant: 9 lies 3600 seconds before it and 11 as much after it. Only the
// distance between two cursors matters to the tests.
Synchronization cursor(std::optional<std::string> lastId, int hour, int second = 0) {
    return Synchronization(std::nullopt, std::move(lastId),
                           DateTime::fromSeconds(1'767'261'600 + (hour - 10) * 3600 + second));
}

TEST_F(KeyValueRepositoryTest, EachCursorStoreKeepsItsKeyAndAppliesItsUpdateRule) {
    // A store added to the table or taken from it has to be counted here too.
    ASSERT_EQ(cursorStores().size(), 11u);
    struct UpdateCase {
        const char* name;
        std::optional<Synchronization> stored;
        Synchronization incoming;
        // Rule A is sameIdAndNotLater and rule B noNewIdAndNotLater. Each is named after the
        // condition under which an update is left out, so true here means that the condition is
        // not met.
        bool writtenByRuleA;
        bool writtenByRuleB;
    };
    // The rules part only in the second case: the stored cursor has T1, the incoming one has no id
    // and is earlier. For A the ids differ, so it is written; for B an absent id is not new, so it
    // is left out. For both, the same instant counts as not later, and a different id is written
    // even when it is earlier.
    const std::vector<UpdateCase> updates = {
        {"nothing stored", std::nullopt, cursor("T1", 9), true, true},
        {"no new id, earlier", cursor("T1", 10), cursor(std::nullopt, 9), true, false},
        {"same instant, both ids absent", cursor(std::nullopt, 10), cursor(std::nullopt, 10), false, false},
        {"one second later", cursor(std::nullopt, 10), cursor(std::nullopt, 10, 1), true, true},
        {"another id, earlier", cursor("X", 10), cursor("Y", 9), true, true},
        {"same id, earlier", cursor("X", 10), cursor("X", 9), false, false},
        {"same id, later", cursor("X", 10), cursor("X", 11), true, true},
    };
    for (const auto& storeCase : cursorStores()) {
        for (const auto& u : updates) {
            SCOPED_TRACE(std::string(storeCase.key) + ": " + u.name);
            // The store is shared by all cases, so the cursor of the case before has to go first.
            store->remove(storeCase.key);
            auto cursors = storeCase.make(store);
            if (u.stored)
                test::await(cursors->insert(*u.stored));
            // Checks the raw key before the update, so a repository that writes elsewhere cannot
            // pass by reading its own value back.
            EXPECT_EQ(store->value(storeCase.key).has_value(), u.stored.has_value())
                << "insert writes its key";
            const Synchronization returned = test::await(cursors->update(u.incoming));
            // The returned cursor does not tell whether anything was written; only a new read
            // does.
            EXPECT_EQ(returned, u.incoming) << "the given cursor comes back either way";
            const bool written =
                storeCase.rule == CursorRule::sameIdAndNotLater ? u.writtenByRuleA : u.writtenByRuleB;
            // If the update was left out, the cursor from before must still be there unchanged.
            EXPECT_EQ(test::await(cursors->findOne("")), written ? u.incoming : u.stored);
        }
    }
    EXPECT_FALSE(store->value("surveyLastSync")) << "the regular spelling is never used";
}

TEST_F(KeyValueRepositoryTest, AResetCursorReadsBackWithNoIdNoCriteriaAndTheEpoch) {
    for (const auto& storeCase : cursorStores()) {
        SCOPED_TRACE(storeCase.key);
        auto cursors = storeCase.make(store);
        // A cursor with criteria, id and instant goes in first, so that a reset which left one of
        // them behind would be seen.
        test::await(
            cursors->insert(Synchronization(Json{{"zone", "/api/zones/1"}}, "42", DateTime::fromSeconds(5))));
        // No instant is given, and it reads back as zero microseconds since the epoch, in local
        // time and not marked as UTC.
        test::await(cursors->insert(Synchronization(std::nullopt, std::nullopt)));
        const auto read = test::await(cursors->findOne(""));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->lastId, std::nullopt);
        EXPECT_EQ(read->criteria, std::nullopt);
        EXPECT_EQ(read->synchronizedAt.microsecondsSinceEpoch(), 0);
        EXPECT_FALSE(read->synchronizedAt.isUtc());
    }
    // The text is valid JSON but a list. The update has to read the stored cursor before it can
    // apply its rule, so it fails before it writes.
    store->setValue("ticketLastSync", "[1]");
    EXPECT_THROW(test::await(SynchronizationTicketRepository(store).update(cursor("T", 10))), std::exception)
        << "a stored value that is not a cursor fails the update, which writes nothing";
    EXPECT_EQ(store->value("ticketLastSync"), Json("[1]"));
}

} // namespace
} // namespace quorvel::key_value
