/*
 * Runs the table mappings against a real SQLite database: rows are built from JSON or from
 * positional values, written with insert or upsert, and read back to compare. Each test gets a
 * fresh fixture object, so it starts with its own database and shares nothing with the others. The
 * write tests cover three stages in turn: the integrity check that can refuse a batch, the SQL
 * that merges a row with a stored one, and the conversion of column values in both directions.
 * Some tests skip the write and read from a hand-written SELECT, which can deliver values the
 * tables themselves would refuse.
 */
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/string_list_converter.h"
#include "infrastructure/persistence/database/tables.h"

#include "tests/support/temp_dir.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>

#include <sqlite3.h>

namespace quorvel {
namespace {

using MappingJson = nlohmann::ordered_json;
using db::Row;

// The base class is constructed before the database member, so tempPath() can be called in its
// initializer. Destruction runs the other way round: the database goes before the base class does
// its own teardown.
class TableMappingTest : public test::TempDirTest {
protected:
    MyDatabase database{tempPath()};

    // Fields go by their JSON names, such as currencyCode, not by SQL column names. A nullable
    // field may be left out, but fromJson throws when a required one is absent, so a test that
    // needs an incomplete row must use the Row constructor instead.
    Row row(const db::TableMapping& table, const MappingJson& fields) {
        return Row::fromJson(table.schema(), fields);
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning
    // void. With no row stored it hands back a row without values, so that front() isn't called on
    // an empty vector and the caller's own checks still run.
    Row only(const db::TableMapping& table) {
        auto rows = database.selectAll(table);
        EXPECT_EQ(rows.size(), 1U);
        return rows.empty() ? Row(table.schema(), {}) : rows.front();
    }
};

TEST_F(TableMappingTest, ABatchWithATooLongCurrencyCodeFailsWholeWithTheFailureText) {
    const auto good = row(database.prices(), {{"id", "p1"}, {"currencyCode", "EUR"}});
    const auto bad = row(database.prices(), {{"id", "p2"}, {"currencyCode", "EURO"}});
    try {
        // The valid row stands first on purpose: a write that went row by row would already have
        // stored p1 when p2 is refused, and the last check of this test would find it.
        database.upsertAll(database.prices(), {good, bad});
        FAIL() << "the batch was written";
    } catch (const db::DataVerificationError& error) {
        // The message lists the columns of the refused row, with null for those that were not
        // given, and then one bullet per failure under the field's JSON name.
        EXPECT_EQ(
            std::string(error.what()),
            "Sorry, Price(id: p2, valueCents: null, name: null, currencyCode: EURO, isProofRequired: null, "
            "proofDescription: null, surveyId: null, surveyMode: null) cannot be used for that because: \n"
            "\u2022 currencyCode: Must at most be 3 characters long.\n");
    }
    EXPECT_TRUE(database.selectAll(database.prices()).empty());
}

TEST_F(TableMappingTest, CurrencyCodesAreCountedInUtf16Units) {
    // The limit is 3 units. Three euro signs take 9 bytes in UTF-8 but 3 units, so they pass. Two
    // emoji are only 2 code points but 4 units, as each needs a surrogate pair, so they fail.
    // Counting bytes or code points would get one of these cases wrong.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"E", true},
        {"EU", true},
        {"EUR", true},
        {"\u20ac\u20ac\u20ac", true},
        {"EURO", false},
        {"\U0001F600\U0001F600", false},
        {"\u00e9\u00e9\u00e9\u00e9", false},
    };
    for (const auto& [code, passes] : cases) {
        const auto price = row(database.prices(), {{"id", "p"}, {"currencyCode", code}});
        EXPECT_EQ(database.prices().integrityFailures(price.columnMap(), true).empty(), passes) << code;
    }
    // A code that was not given passes too: the length rule applies only to a value that is there.
    EXPECT_TRUE(
        database.prices().integrityFailures(row(database.prices(), {{"id", "p"}}).columnMap(), true).empty());
}

TEST_F(TableMappingTest, AnInsertLackingRequiredColumnsNamesEachByItsField) {
    using Failures = std::vector<std::pair<std::string, std::string>>;
    const std::string missing = "This value was required, but isn't present";
    // An empty column map stands for a row with nothing in it. The failures are compared as an
    // ordered list, so the order of the fields counts as well as their names.
    EXPECT_EQ(database.shows().integrityFailures({}, true),
              (Failures{{"id", missing}, {"startAt", missing}, {"endAt", missing}, {"status", missing}}));
    EXPECT_EQ(database.barcodeAudits().integrityFailures({}, true), (Failures{{"id", missing},
                                                                              {"zoneRule", missing},
                                                                              {"type", missing},
                                                                              {"compostedAt", missing},
                                                                              {"device", missing},
                                                                              {"status", missing}}));
    // The list of rule identifiers is never examined.
    EXPECT_EQ(database.zoneEvents().integrityFailures({}, true),
              (Failures{{"id", missing}, {"zone", missing}, {"eventIri", missing}}));
    // The same empty map passes once the flag is false: missing columns are reported only when it
    // is true, as for an insert.
    EXPECT_TRUE(database.shows().integrityFailures({}, false).empty());

    // The constructor takes values by position and accepts too few of them, unlike fromJson. Here
    // only the id is set, and the columns after it read as null.
    const Row partial(db::tables::shows(), {std::string("s1")});
    try {
        database.insert(database.shows(), partial);
        FAIL() << "the show was written";
    } catch (const db::DataVerificationError& error) {
        const std::string text = error.what();
        // rfind with position 0 can match only at the start of the text, so this is a prefix test
        // that leaves the remaining columns open.
        EXPECT_EQ(
            text.rfind("Sorry, Show(id: s1, startAt: null, endAt: null, status: null, eventName: null", 0),
            0U);
        // A row passed to insert reports its unset columns as null, not as absent, hence a
        // different wording from the one expected for the empty map above.
        EXPECT_NE(text.find(" cannot be used for that because: \n\u2022 startAt: This value can't be null\n"),
                  std::string::npos)
            << text;
    }
}

// One field of one table, tried both ways. The table goes by its SQL name, while the field goes by
// its JSON name.
struct AbsentFieldCase {
    std::string table;
    MappingJson first;
    MappingJson second; // the same key, with the field left null
    std::string field;
    MappingJson afterInsert; // the field when only the second row was inserted into an empty table
    MappingJson afterUpsert; // the field when the second row was upserted over the first
};

// For example, nbPostHttp is 0 when the stamp is inserted without it, but stays 4 when the same
// stamp is upserted over a row that holds 4. A null in an upsert therefore can't clear a stored
// value.
TEST_F(TableMappingTest, ANullFieldKeepsTheStoredValueOnUpsertAndTakesTheDefaultOnInsert) {
    const MappingJson ticket = {{"id", "t1"}, {"show", "s1"}, {"status", 1}, {"purchasedAt", 1000}};
    const MappingJson stamp = {{"id", "a1"},        {"ticket", "t1"}, {"zoneRule", "r1"},
                               {"barcode", "B1"},   {"type", 1},      {"compostedAt", 5000},
                               {"device", "d1"},    {"status", 0},    {"cancelBarcodeAudit", ""},
                               {"surveyOption", ""}};
    const MappingJson zoneEvent = {
        {"id", "ze1"}, {"zone", "z1"}, {"eventIri", "e1"}, {"zoneRulesIri", {"r1"}}};
    // Takes the base by value, so the shared ticket, stamp and zoneEvent stay without the extra
    // field and can serve as the second row.
    auto with = [](MappingJson base, const std::string& key, MappingJson value) {
        base[key] = std::move(value);
        return base;
    };
    // In each case the stored value differs from the default, otherwise keeping it and falling
    // back to the default would look the same. That is why the gate is stored with active false:
    // its default is true.
    const std::vector<AbsentFieldCase> cases = {
        {"tickets", with(ticket, "isInsuranceRefund", true), ticket, "isInsuranceRefund", false, true},
        {"tickets", with(ticket, "subNumber", "S-9"), ticket, "subNumber", nullptr, "S-9"},
        {"prices", {{"id", "p1"}, {"isProofRequired", true}}, {{"id", "p1"}}, "isProofRequired", false, true},
        {"barcode_audits", with(stamp, "nbPostHttp", 4), stamp, "nbPostHttp", 0, 4},
        {"barcode_audits", with(stamp, "lastErrorHttp", "boom"), stamp, "lastErrorHttp", "", "boom"},
        {"barcode_audits", with(stamp, "zone", "z1"), stamp, "zone", "", "z1"},
        {"barcode_audits", with(stamp, "gate", "g1"), stamp, "gate", nullptr, "g1"},
        {"zone_events", with(zoneEvent, "isExternalCheck", true), zoneEvent, "isExternalCheck", false, true},
        {"scan_gate",
         {{"id", "g1"}, {"name", "North"}, {"active", false}},
         {{"id", "g1"}},
         "active",
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table + "." + c.field);
        // The result of the search is dereferenced at once, so a table name used in the cases must
        // be one that allTables() lists.
        const auto* table = &*std::find_if(database.allTables().begin(), database.allTables().end(),
                                           [&](const auto& t) { return t.sqlName() == c.table; });
        // The insert must meet no earlier row, and only() expects exactly one afterwards; tables
        // come up in several cases.
        database.connection().exec("DELETE FROM " + c.table);
        database.insert(*table, row(*table, c.second));
        EXPECT_EQ(only(*table).toJson()[c.field], c.afterInsert);

        // Emptied again so that the stored value comes from the first upsert alone, not from the
        // row inserted above.
        database.connection().exec("DELETE FROM " + c.table);
        database.upsert(*table, row(*table, c.first));
        database.upsert(*table, row(*table, c.second));
        EXPECT_EQ(only(*table).toJson()[c.field], c.afterUpsert);
    }
}

TEST_F(TableMappingTest, UpsertFindsTheRowByTheWholeKey) {
    // One person as owner and holder of the same ticket: two rows.
    database.upsertAll(database.users(),
                       {row(database.users(), {{"id", "u1"}, {"type", 0}, {"ticket", "t1"}}),
                        row(database.users(), {{"id", "u1"}, {"type", 1}, {"ticket", "t1"}})});
    // Differs from the owner's row only in type. If the lookup used the id or the ticket alone,
    // the name could land on the wrong row.
    database.upsert(
        database.users(),
        row(database.users(), {{"id", "u1"}, {"type", 1}, {"ticket", "t1"}, {"lastname", "Roe"}}));
    const auto users = database.selectAll(database.users());
    ASSERT_EQ(users.size(), 2U);
    EXPECT_EQ(users[1].text("lastname"), "Roe");

    // Stamps: the seven key columns, whatever the id; a stamp without barcode never meets another row.
    const MappingJson stamp = {{"id", "local-1"},   {"ticket", "t1"}, {"zoneRule", "r1"},
                               {"barcode", "B1"},   {"type", 1},      {"compostedAt", 10'000},
                               {"device", "d1"},    {"status", 0},    {"cancelBarcodeAudit", ""},
                               {"surveyOption", ""}};
    // The same stamp under another id and status. Its time differs by 900 ms, which is lost when
    // 10'900 is stored as 10'000, so it still meets the first one.
    auto uploaded = stamp;
    uploaded["id"] = "/api/barcode_audits/77";
    uploaded["status"] = 1;
    uploaded["compostedAt"] = 10'900; // the same second
    auto withoutBarcode = stamp;
    withoutBarcode.erase("barcode");
    // Four writes leave three rows: the uploaded stamp replaces the local one, while the two
    // without a barcode stay apart although they are identical, even in their id.
    for (const auto& fields : {stamp, uploaded, withoutBarcode, withoutBarcode}) {
        database.upsert(database.barcodeAudits(), row(database.barcodeAudits(), fields));
    }
    const auto stamps = database.selectAll(database.barcodeAudits());
    ASSERT_EQ(stamps.size(), 3U);
    // The id is not part of the key, so the upsert overwrites it as well: the local id gives way
    // to the uploaded one.
    EXPECT_EQ(std::count_if(stamps.begin(), stamps.end(),
                            [](const Row& r) {
                                return r.text("id") == "/api/barcode_audits/77" && r.integer("status") == 1;
                            }),
              1);
}

TEST_F(TableMappingTest, DateTimesKeepWholeSecondsAndReadBackAsLocalTime) {
    // 2026-03-01T10:00:00.999Z, given as ISO text with an offset and as milliseconds.
    const std::int64_t tenOClock = 1'772'359'200'000;
    database.upsertAll(database.shows(), {row(database.shows(), {{"id", "s1"},
                                                                 {"startAt", "2026-03-01T11:00:00.999+01:00"},
                                                                 {"endAt", tenOClock + 999},
                                                                 {"status", 1}})});
    const auto show = only(database.shows());
    EXPECT_EQ(show.toJson()["startAt"], tenOClock);
    EXPECT_EQ(show.toJson()["endAt"], tenOClock);
    // Only the representation is local; the instant is unchanged, as the millisecond comparisons
    // above show.
    EXPECT_FALSE(show.dateTime("startAt")->isUtc());
    EXPECT_EQ(show.dateTime("startAt"), show.dateTime("endAt"));

    // Before 1970 the fraction is dropped toward zero.
    database.upsert(database.shows(),
                    row(database.shows(), {{"id", "s1"}, {"startAt", -1'500}, {"endAt", 0}, {"status", 1}}));
    // -1'500 becomes -1'000, where rounding down would give -2'000. The upsert reused the id s1,
    // so there is still a single row.
    EXPECT_EQ(only(database.shows()).toJson()["startAt"], -1'000);
}

TEST_F(TableMappingTest, StoredValuesReadBackByTheirColumnKind) {
    // The check keeps a 2 out of the table, not out of a result row.
    auto& stored =
        database.prepare("SELECT 'g2' AS id, NULL AS name, 2 AS active UNION ALL SELECT 'g3', 'x', NULL");
    // readRow reads the row the statement currently stands on; stepping is left to the caller.
    std::vector<Row> gates;
    while (stored.executeStep()) {
        gates.push_back(database.gates().readRow(stored));
    }
    ASSERT_EQ(gates.size(), 2U);
    // The 2 reads as true and is also printed as true below, so the raw number does not come
    // through.
    EXPECT_EQ(gates[0].boolean("active"), true);
    // A null stays null on reading. The default of true for this column applies on insert only.
    EXPECT_EQ(gates[1].toJson()["active"], nullptr);
    EXPECT_EQ(gates[0].toString(), "Gate(id: g2, name: null, active: true)");
    EXPECT_EQ(Row(db::tables::partners(), {std::string("p1")}).toString(), "Partner(id: p1, name: null)");

    auto& noStart =
        database.prepare("SELECT 's1' AS id, NULL AS start_at, 0 AS end_at, 1 AS status, NULL AS "
                         "event_name, NULL AS event_id, NULL AS show_name, NULL AS venue_name, NULL AS "
                         "venue_town, NULL AS promoter_name, NULL AS activation_period_day, NULL AS "
                         "validity_period_day");
    // The other required columns have values, so the null start_at is the one reason for the error
    // expected next.
    ASSERT_TRUE(noStart.executeStep());
    EXPECT_THROW(database.shows().readRow(noStart), db::RowReadError);
    // Status is left out here and explicitly null in the next check; both are refused with the
    // same error type that reading from SQL gives.
    EXPECT_THROW(Row::fromJson(db::tables::shows(), {{"id", "s1"}, {"startAt", 0}, {"endAt", 0}}),
                 db::RowReadError);
    EXPECT_THROW(
        Row::fromJson(db::tables::shows(), {{"id", "s1"}, {"startAt", 0}, {"endAt", 0}, {"status", nullptr}}),
        db::RowReadError);
}

TEST_F(TableMappingTest, JoinedRowsAreReadUnderTheirAliasPrefix) {
    database.upsert(
        database.tickets(),
        row(database.tickets(), {{"id", "t1"}, {"show", "s1"}, {"status", 1}, {"purchasedAt", 0}}));
    database.upsert(database.partners(), row(database.partners(), {{"id", "p1"}, {"name", "Box office"}}));
    // Both tables have an id and so need distinct prefixes. The alias must be the same in three
    // places: here, in the JOIN, and in the call to readRow.
    const auto partner = database.partners().aliased("pa");
    // The join has no condition, but with one row in each table it yields exactly one.
    auto& query = database.prepare("SELECT " + database.tickets().selectList() + ", " + partner.selectList() +
                                   " FROM tickets JOIN partners AS pa");
    ASSERT_TRUE(query.executeStep());
    EXPECT_EQ(database.tickets().readRow(query, "tickets").text("id"), "t1");
    EXPECT_EQ(partner.readRow(query, "pa").text("name"), "Box office");
    // The alias counts in the comparison: the same table under another alias is a different
    // mapping, while two copies with the same alias are equal.
    EXPECT_FALSE(partner == database.partners());
    EXPECT_TRUE(partner == database.partners().aliased("pa"));
}

TEST_F(TableMappingTest, ZoneRuleListsGoThroughTheirJsonText) {
    const std::vector<std::string> list = {"/api/zone_rules/1", "say \"hi\"", "caf\u00e9 \\ \u00fcber"};
    const auto text = db::StringListConverter::toSql(list);
    EXPECT_EQ(text, R"(["/api/zone_rules/1","say \"hi\"","café \\ über"])");
    EXPECT_EQ(db::StringListConverter::fromSql(text), list);
    EXPECT_EQ(db::StringListConverter::toSql({}), "[]");
    EXPECT_EQ(db::StringListConverter::fromSql(R"([ "a" , "b" ])"), (std::vector<std::string>{"a", "b"}));
    // Text that is not a JSON array of strings gives an empty list instead of an exception. One
    // wrong element discards the whole list: the "a" next to the null is not kept.
    for (const std::string bad :
         {"", "[]", "null", "{}", "\"one\"", "[1, 2]", "[\"a\", null]", "[[\"a\"]]", "   ", "not json"}) {
        EXPECT_TRUE(db::StringListConverter::fromSql(bad).empty()) << bad;
    }

    // isExternalCheck is left unset and comes back as the default false. The empty list is stored
    // as the text [], not as SQL NULL.
    database.insert(database.zoneEvents(),
                    Row(db::tables::zoneEvents(), {std::string("ze1"), std::string("z1"), std::string("e1"),
                                                   std::vector<std::string>{}}));
    const auto stored = only(database.zoneEvents());
    EXPECT_EQ(database.connection().execAndGet("SELECT zone_rules_iri FROM zone_events").getString(), "[]");
    EXPECT_EQ(stored.boolean("isExternalCheck"), false);
    EXPECT_EQ(stored.toJson().dump(),
              R"({"id":"ze1","zone":"z1","eventIri":"e1","zoneRulesIri":[],"isExternalCheck":false})");
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// A long batch goes in as statements of several rows each: rows carrying other columns, and a key met twice,
// must still be written in list order.
TEST_F(TableMappingTest, ALongBatchIsWrittenInListOrderWhateverColumnsItsRowsCarry) {
    const auto& partners = database.partners();
    // p7 exists before the batch, and since 7 is a multiple of 7 its row in the batch has no name.
    // It must therefore keep this one, while p14, new and also nameless, ends up null.
    database.upsert(partners, row(partners, {{"id", "p7"}, {"name", "kept"}}));
    std::vector<Row> rows;
    for (int i = 0; i < 150; ++i) {
        // Every seventh row has no name: it carries fewer columns and keeps what is stored.
        rows.push_back(
            i % 7 == 0 ? row(partners, {{"id", "p" + std::to_string(i)}})
                       : row(partners, {{"id", "p" + std::to_string(i)}, {"name", "n" + std::to_string(i)}}));
    }
    // p3 is now in the list three times, as n3, "not yet" and "last word". Grouping rows by the
    // columns they carry must not let an earlier one win.
    rows.push_back(row(partners, {{"id", "p3"}, {"name", "not yet"}}));
    rows.push_back(row(partners, {{"id", "p3"}, {"name", "last word"}})); // in the same statement
    database.upsertAll(partners, rows);

    // Keyed by id, so the checks don't depend on the order in which selectAll returns the rows.
    std::map<std::string, MappingJson> names;
    for (const auto& stored : database.selectAll(partners)) {
        names[*stored.text("id")] = stored.toJson()["name"];
    }
    // The batch has 152 rows, but p3 accounts for three of them and p7 was already stored, which
    // leaves p0 to p149.
    ASSERT_EQ(names.size(), 150U);
    EXPECT_EQ(names["p7"], "kept");
    EXPECT_EQ(names["p14"], nullptr);
    EXPECT_EQ(names["p3"], "last word");
    EXPECT_EQ(names["p149"], "n149");

    // A build of SQLite that allows few parameters gets fewer rows per statement.
    sqlite3_limit(database.connection().getHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, 3);
    // With id and name set, a row needs two parameters, so a limit of 3 leaves room for one row
    // per statement and the ten rows need several statements.
    std::vector<Row> renamed;
    for (int i = 0; i < 10; ++i) {
        renamed.push_back(
            row(partners, {{"id", "p" + std::to_string(i)}, {"name", "r" + std::to_string(i)}}));
    }
    database.upsertAll(partners, renamed);
    // None of the earlier names begins with r, so the count covers just the renamed rows, among
    // them p0 and p7, whose null and "kept" are now overwritten.
    EXPECT_EQ(database.connection().execAndGet("SELECT COUNT(*) FROM partners WHERE name LIKE 'r%'").getInt(),
              10);

    // A plain insert of a key met twice in one batch fails whole.
    std::vector<Row> twice = {row(partners, {{"id", "q1"}}), row(partners, {{"id", "q1"}})};
    // Each row passes the integrity check on its own; it is SQLite that refuses the repeated key,
    // hence its exception type and not DataVerificationError. The unchanged count of 150 shows
    // that the first q1 was not left behind.
    EXPECT_THROW(database.insertAll(partners, twice), SQLite::Exception);
    EXPECT_EQ(database.selectAll(partners).size(), 150U);
}

} // namespace
} // namespace quorvel
