/*
 * Tests how stamps are stored, merged, uploaded and read back. insertOrUpdateAllBarcodeAudits
 * writes them, matching stored rows by server id or by key; findNotSynchronizedBarcodeAudits hands
 * out those waiting for upload (status 0 and 3), and updateBarcodeAuditUploadState writes the
 * outcome onto the row a stamp was read from. The other readers serve a ticket's stamps and the
 * survey log, with linked records filled in. The fixtures share one database object and an error
 * log, and the second fixture adds the records the stamps link to.
 */
#include "database_test_fixture.h"

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/model/zone_rule.h"
#include "tests/support/time_zone.h"

#include <algorithm>

namespace quorvel {
namespace {

// The database keeps whole seconds, while dates in Json rows are milliseconds, so t0 is multiplied
// by 1000 wherever it goes into one.
constexpr std::int64_t t0 = 1'700'000'000; // seconds

// Makes a record that carries nothing but its id. Each call returns a new object, so a test can
// fill in the device of one stamp without changing another's.
template <class Record> std::shared_ptr<Record> ref(const std::string& id) {
    auto record = std::make_shared<Record>();
    record->id = id;
    return record;
}

// A stamp of ticket T1 under rule R1 by device d1, at t0 + `second`.
BarcodeAudit stamp(const std::string& id, std::optional<std::int64_t> status,
                   const std::string& barcode = "QV-1", std::int64_t second = 0) {
    BarcodeAudit s;
    s.id = id;
    s.status = status;
    s.ticket = ref<Ticket>("T1");
    s.zoneRule = ref<ZoneRule>("R1");
    s.device = ref<Device>("d1");
    s.barcode = barcode;
    s.type = BarcodeAuditType::marked;
    s.compostedAt = DateTime::fromSeconds(t0 + second);
    return s;
}

// Works on a copy, so the caller's stamp keeps its links. The device stays, because a stamp
// without one is refused when written.
BarcodeAudit withoutLinks(BarcodeAudit s) {
    s.ticket = nullptr;
    s.zoneRule = nullptr;
    s.gate = nullptr;
    s.surveyOption = nullptr;
    s.zone = nullptr;
    return s;
}

BarcodeAudit withAgent(BarcodeAudit s, const std::string& agent) {
    s.agent = agent;
    return s;
}

// Sets the type along with the option, since the survey log lists a stamp only if it has both.
// Passing marked gives a stamp with an option that is still not a survey answer.
BarcodeAudit withOption(BarcodeAudit s, const std::string& option,
                        std::int64_t type = BarcodeAuditType::surveyAnswer) {
    s.surveyOption = ref<SurveyOption>(option);
    s.type = type;
    return s;
}

class StampQueriesTest : public test::DatabaseTest {
protected:
    // "id status barcode agent" of every stored stamp, sorted.
    std::vector<std::string> storedStamps() {
        std::vector<std::string> list;
        for (const auto& row : database.selectAll(database.barcodeAudits())) {
            // A missing barcode or agent shows as "-", while an empty id shows as nothing, which
            // is why some expected lines begin with a space. Id and status are dereferenced, so
            // neither may be NULL in a stored row.
            list.push_back(*row.text("id") + " " + std::to_string(*row.integer("status")) + " " +
                           row.text("barcode").value_or("-") + " " + row.text("agent").value_or("-"));
        }
        std::sort(list.begin(), list.end());
        return list;
    }

    std::vector<std::string> ids(const std::vector<BarcodeAudit>& stamps) {
        std::vector<std::string> list;
        for (const auto& s : stamps) {
            list.push_back(s.id);
        }
        return list;
    }
};

TEST_F(StampQueriesTest, ServerStampsAreOneRowPerIdAndLocalStampsOneRowPerKey) {
    const std::string iri = "/api/barcode_audits/7";
    // The calls run in order on the same table, each as one insertOrUpdateAllBarcodeAudits; stored
    // is what storedStamps must then return.
    struct Case {
        std::string name;
        std::vector<std::vector<BarcodeAudit>> calls;
        std::vector<std::string> stored;
    };
    // Two ways to meet a stored row. A server stamp is found by id: QV-9 at t0 + 30 matches no
    // key, yet replaces the QV-1 row. Otherwise the key decides: local 1700000000000 and its
    // uploaded copy agree in all but id and status, so one row remains and takes the server's id.
    // An empty id matches nothing, and a stamp without status is stored as 2. If both kinds share
    // a key in one call, the server's values win whatever their order.
    const std::vector<Case> cases = {
        {"the same server stamp downloaded twice",
         {{stamp(iri, std::nullopt)}, {stamp(iri, 2)}},
         {iri + " 2 QV-1 -"}},
        {"two copies of a server stamp in one call: the later one's values",
         {{withAgent(stamp(iri, 2), "first"), withAgent(stamp(iri, std::nullopt), "second")}},
         {iri + " 2 QV-1 second"}},
        {"a server stamp whose key changed on the server",
         {{stamp(iri, 2, "QV-1")}, {stamp(iri, 2, "QV-9", 30)}},
         {iri + " 2 QV-9 -"}},
        {"a local stamp and its uploaded copy",
         {{stamp("1700000000000", 0)}, {stamp(iri, 1)}},
         {iri + " 1 QV-1 -"}},
        {"an uploaded stamp downloaded again",
         {{stamp("1700000000000", 0)}, {stamp(iri, 1)}, {stamp(iri, std::nullopt)}},
         {iri + " 2 QV-1 -"}},
        {"a blocked stamp that differs only in its id",
         {{withoutLinks(stamp("1", 0))}, {withoutLinks(stamp("2", 3))}},
         {"2 3 QV-1 -"}},
        {"status 2 without id is found by its key only",
         {{stamp("", 2, "QV-1")}, {stamp("", 2, "QV-2")}},
         {" 2 QV-1 -", " 2 QV-2 -"}},
        {"a server and a local stamp of one key in one call: the server's values",
         {{withAgent(stamp(iri, 2), "server"), withAgent(stamp("1", 0), "local")}},
         {iri + " 2 QV-1 server"}},
        {"stamps that differ only in their survey option",
         {{stamp("1", 0), withOption(stamp("2", 0), "O1", BarcodeAuditType::marked)}},
         {"1 0 QV-1 -", "2 0 QV-1 -"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& call : c.calls) {
            database.insertOrUpdateAllBarcodeAudits(call);
        }
        EXPECT_EQ(storedStamps(), c.stored);
        // The next case needs an empty table. deleteAllBarcodeAudits would not do, as it leaves
        // the waiting stamps in place.
        database.connection().exec("DELETE FROM barcode_audits");
    }
}

TEST_F(StampQueriesTest, ARedownloadAfterTheWipeKeepsEveryStampWaitingForUpload) {
    database.insertOrUpdateAllBarcodeAudits({stamp("1", 0, "QV-1"), stamp("2", 3, "QV-2"),
                                             stamp("/api/barcode_audits/1", 1, "QV-3"),
                                             stamp("/api/barcode_audits/2", std::nullopt, "QV-4")});
    // The stamps with status 0 and 3 exist nowhere but here until they are uploaded, so the wipe
    // has to spare them.
    database.deleteAllBarcodeAudits();
    // The page holds a stamp that carries the id of a waiting one: the waiting stamp must not go with it.
    database.insertOrUpdateAllBarcodeAudits({stamp("/api/barcode_audits/1", 2, "QV-3"),
                                             stamp("/api/barcode_audits/2", 2, "QV-4"),
                                             stamp("2", 2, "QV-5")});
    // Id 2 appears twice, once downloaded with status 2 and once waiting with status 3. An id
    // alone therefore does not identify a row, and replacing by id must leave waiting rows out.
    EXPECT_EQ(storedStamps(),
              (std::vector<std::string>{"/api/barcode_audits/1 2 QV-3 -", "/api/barcode_audits/2 2 QV-4 -",
                                        "1 0 QV-1 -", "2 2 QV-5 -", "2 3 QV-2 -"}));
    EXPECT_EQ(ids(database.findNotSynchronizedBarcodeAudits()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(database.countBarcodeAuditsWaitingForUpload(), 2);
}

TEST_F(StampQueriesTest, UpsertsOfAStampReadForUploadReplaceItsOwnRowWithItsNewIdAndUploadState) {
    const std::string iri = "/api/barcode_audits/7";
    BarcodeAudit made = stamp("1700000000000", 0);
    // Filled in so that the check at the end can tell whether a write-back with a bare device
    // overwrote these values.
    made.device->type = "PC-GATE";
    made.device->serialNumber = "windows-10";
    database.insertOrUpdateAllBarcodeAudits({made, stamp("1700000000001", 0, "QV-2")});
    // Each pass upserts the stamp as the upload read it.
    const auto writeBack = [&](const std::function<void(BarcodeAudit&)>& change) {
        // The list is read once, before the loop, so writing inside it does not disturb the
        // iteration. After the pass that sets the status to sent, the stamp would no longer be
        // found here.
        for (auto& waiting : database.findNotSynchronizedBarcodeAudits()) {
            if (waiting.barcode == "QV-1") {
                change(waiting);
                database.insertOrUpdateAllBarcodeAudits({waiting});
            }
        }
    };
    // Gives "status nbPostHttp lastCodeHttp lastErrorHttp" of the row with this id, or "no row" if
    // the id is not stored.
    const auto uploadState = [&](const std::string& id) {
        for (const auto& row : database.selectAll(database.barcodeAudits())) {
            if (row.text("id") == id) {
                return std::to_string(*row.integer("status")) + " " +
                       std::to_string(*row.integer("nbPostHttp")) + " " +
                       std::to_string(*row.integer("lastCodeHttp")) + " " + *row.text("lastErrorHttp");
            }
        }
        return std::string("no row");
    };

    writeBack([](BarcodeAudit& s) {
        s.nbPostHttp = 1;
        s.lastCodeHttp = 422;
        s.lastErrorHttp = "Ticket not valid for this zone";
    });
    EXPECT_EQ(uploadState("1700000000000"), "0 1 422 Ticket not valid for this zone");
    // A copy that does not carry a code or message leaves the stored ones.
    writeBack([](BarcodeAudit& s) {
        s.nbPostHttp = 2;
        s.lastCodeHttp.reset();
        s.lastErrorHttp.reset();
    });
    EXPECT_EQ(uploadState("1700000000000"), "0 2 422 Ticket not valid for this zone");
    // Id and status change but the key does not, so the upsert meets the stored row and renames it
    // instead of adding a second one.
    writeBack([&](BarcodeAudit& s) {
        s.id = iri;
        s.status = barcode_audit_status::sent;
        s.nbPostHttp = 3;
    });

    EXPECT_EQ(storedStamps(), (std::vector<std::string>{iri + " 1 QV-1 -", "1700000000001 0 QV-2 -"}));
    EXPECT_EQ(uploadState(iri), "1 3 422 Ticket not valid for this zone");
    EXPECT_EQ(database.countBarcodeAuditsWaitingForUpload(), 1);
    // The upload reads the device as its bare id, which says nothing of the stored one.
    const auto devices = database.selectAll(database.devices());
    // Both stamps and all the write-backs name device d1, so there must be a single row for it.
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices[0].text("type"), "PC-GATE");
    EXPECT_EQ(devices[0].text("serialNumber"), "windows-10");
}

TEST_F(StampQueriesTest, AnUpsertWithoutUploadStateKeepsTheStoredOneAndAFirstInsertTakesTheDefaults) {
    const auto uploadState = [&]() {
        // With any number of rows but one, the count is returned as text, so a failed comparison
        // shows how many there were.
        const auto rows = database.selectAll(database.barcodeAudits());
        if (rows.size() != 1) {
            return std::to_string(rows.size()) + " rows";
        }
        return std::to_string(*rows[0].integer("status")) + " " +
               std::to_string(*rows[0].integer("nbPostHttp")) + " " +
               std::to_string(*rows[0].integer("lastCodeHttp")) + " " + *rows[0].text("lastErrorHttp");
    };
    BarcodeAudit bare = stamp("1", 0);
    // Cleared explicitly so that the stamp carries no attempt count, whatever value a new
    // BarcodeAudit starts with.
    bare.nbPostHttp.reset();
    database.insertOrUpdateAllBarcodeAudits({bare});
    // The defaults are 0 attempts, code 0 and an empty message, hence the space at the end.
    EXPECT_EQ(uploadState(), "0 0 0 ");

    BarcodeAudit refused = stamp("1", 0);
    refused.nbPostHttp = 4;
    refused.lastCodeHttp = 422;
    refused.lastErrorHttp = "Ticket not valid for this zone";
    database.insertOrUpdateAllBarcodeAudits({refused});
    // The same entry again, as a copy that carries no upload state: the attempts made so far stay.
    BarcodeAudit copy = stamp("1", 0);
    // The changed agent proves that the copy did reach the stored row; without it, a skipped write
    // would look the same as a kept upload state.
    copy.agent = "north";
    copy.nbPostHttp.reset();
    database.insertOrUpdateAllBarcodeAudits({copy});
    EXPECT_EQ(uploadState(), "0 4 422 Ticket not valid for this zone");
    EXPECT_EQ(storedStamps(), (std::vector<std::string>{"1 0 QV-1 north"}));
}

TEST_F(StampQueriesTest, AnUploadWriteBackChangesOnlyTheUploadStateOfTheRowItWasReadFrom) {
    const std::string iri = "/api/barcode_audits/7";
    // Without barcode the two never meet on their key: two rows, alike but for their ids.
    database.insertOrUpdateAllBarcodeAudits({withAgent(stamp("1", 0), "north"), stamp("2", 0, "QV-2")});
    // SQL never treats two NULLs as equal in a unique key, so an upsert of these stamps would add
    // rows. The write-back has to find its row in another way.
    database.connection().exec("UPDATE barcode_audits SET barcode = NULL");
    auto waiting = database.findNotSynchronizedBarcodeAudits();
    ASSERT_EQ(ids(waiting), (std::vector<std::string>{"1", "2"}));
    // Meanwhile the first is marked down and its agent changes.
    database.connection().exec(
        "UPDATE barcode_audits SET cancel_barcode_audit = '3', agent = 'south' WHERE id = '1'");

    // The copy still knows the row it was read from, so it can carry a new id and yet update the
    // row stored under id 1.
    BarcodeAudit accepted = waiting[0];
    accepted.id = iri;
    accepted.status = barcode_audit_status::sent;
    accepted.nbPostHttp = 1;
    // An outdated value the write-back must ignore: the row keeps 'south', the agent set after the
    // read.
    accepted.agent = "stale";
    database.updateBarcodeAuditUploadState(accepted);
    BarcodeAudit refused = waiting[1];
    refused.nbPostHttp = 1;
    refused.lastCodeHttp = 422;
    refused.lastErrorHttp = "Ticket not valid for this zone";
    database.updateBarcodeAuditUploadState(refused);

    EXPECT_EQ(storedStamps(), (std::vector<std::string>{"/api/barcode_audits/7 1 - south", "2 0 - -"}));
    for (const auto& row : database.selectAll(database.barcodeAudits())) {
        if (row.text("id") == iri) {
            // The cancellation was stored after the read as well, and must not be undone by the
            // older copy.
            EXPECT_EQ(row.text("cancelBarcodeAudit"), "3");
            EXPECT_EQ(row.integer("nbPostHttp"), 1);
        } else {
            EXPECT_EQ(row.text("cancelBarcodeAudit"), "");
            EXPECT_EQ(row.integer("lastCodeHttp"), 422);
            EXPECT_EQ(row.text("lastErrorHttp"), "Ticket not valid for this zone");
        }
    }
    EXPECT_EQ(database.countBarcodeAuditsWaitingForUpload(), 1);

    // A stamp that was not read for upload, or whose row is gone, adds no row.
    BarcodeAudit unread = stamp("4", 0, "QV-4");
    // A stamp that was never read for upload has no row to go back to, which is reported as a
    // wrong argument. A row deleted since the read is no error: the update then simply changes
    // nothing.
    EXPECT_THROW(database.updateBarcodeAuditUploadState(unread), std::invalid_argument);
    database.connection().exec("DELETE FROM barcode_audits WHERE id = '2'");
    database.updateBarcodeAuditUploadState(refused);
    EXPECT_EQ(storedStamps(), (std::vector<std::string>{"/api/barcode_audits/7 1 - south"}));
}

// A refusal whose answer names no code or reason counts as an attempt and keeps the earlier refusal's.
TEST_F(StampQueriesTest, AnUploadWriteBackWithoutCodeOrReasonKeepsTheStoredOnes) {
    database.insertOrUpdateAllBarcodeAudits({stamp("1", 0, "QV-1")});
    BarcodeAudit refused = database.findNotSynchronizedBarcodeAudits().at(0);
    refused.nbPostHttp = 1;
    refused.lastCodeHttp = 422;
    refused.lastErrorHttp = "Ticket not valid for this zone";
    database.updateBarcodeAuditUploadState(refused);

    BarcodeAudit again = database.findNotSynchronizedBarcodeAudits().at(0);
    // The count is stored as given, not added up: after 1 and then 2 the row holds 2, not 3. The
    // caller therefore raises it itself.
    again.nbPostHttp = 2;
    // The stamp was read after the first refusal, so its code and message are cleared to stand for
    // an answer without them.
    again.lastCodeHttp.reset();
    again.lastErrorHttp.reset();
    database.updateBarcodeAuditUploadState(again);

    const auto rows = database.selectAll(database.barcodeAudits());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("nbPostHttp"), 2);
    EXPECT_EQ(rows[0].integer("lastCodeHttp"), 422);
    EXPECT_EQ(rows[0].text("lastErrorHttp"), "Ticket not valid for this zone");
}

TEST_F(StampQueriesTest, AFailedWriteLeavesTheStoredCopiesOfServerStampsInPlace) {
    const std::string iri = "/api/barcode_audits/7";
    database.insertOrUpdateAllBarcodeAudits({stamp(iri, 2, "QV-1")});
    // Refuses just the rows with this barcode, so that a write can fail at a chosen stamp while
    // the one before it is accepted.
    database.connection().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON barcode_audits WHEN NEW.barcode = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    BarcodeAudit withoutDevice = stamp("1", 0, "QV-2");
    withoutDevice.device = nullptr;
    struct Case {
        std::string name;
        BarcodeAudit failing;
    };
    for (const auto& c : {Case{"a row the database refuses", stamp("1", 0, "boom")},
                          Case{"a stamp without device", withoutDevice}}) {
        SCOPED_TRACE(c.name);
        // The server stamp stands first and would replace the stored QV-1 row with QV-9. The call
        // must count as a whole: when the second stamp fails, the QV-1 row has to be there
        // unchanged, which also gives the second case the same start.
        EXPECT_ANY_THROW(database.insertOrUpdateAllBarcodeAudits({stamp(iri, 2, "QV-9"), c.failing}));
        EXPECT_EQ(storedStamps(), (std::vector<std::string>{iri + " 2 QV-1 -"}));
    }
}

TEST_F(StampQueriesTest, TheDevicesOfTheStampsAreWrittenAndTheirFailureIsLoggedNotThrown) {
    BarcodeAudit first = stamp("1", 0);
    first.device->type = "PC-GATE";
    first.device->serialNumber = "windows-10";
    database.insertOrUpdateAllBarcodeAudits({first});
    // Same device id d1 as before, but with a new serial number and no type, so the two fields
    // show separately what an upsert overwrites.
    BarcodeAudit second = stamp("2", 0, "QV-2");
    second.device->serialNumber = "windows-11";
    database.insertOrUpdateAllBarcodeAudits({second});
    const auto devices = database.selectAll(database.devices());
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices[0].text("type"), "PC-GATE"); // a null type keeps the stored one
    EXPECT_EQ(devices[0].text("serialNumber"), "windows-11");
    // The log must still be empty here, so that the single line expected further down can come
    // only from the refused device.
    EXPECT_TRUE(errors->lines.empty());

    database.connection().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON devices BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Device d1 is already stored, so writing it again goes through the UPDATE that the trigger
    // refuses. The stamp itself must be kept all the same.
    database.insertOrUpdateAllBarcodeAudits({stamp("3", 0, "QV-3")});
    EXPECT_EQ(storedStamps().size(), 3U);
    ASSERT_EQ(errors->lines.size(), 1U);
    EXPECT_NE(errors->lines[0].find("refused"), std::string::npos) << errors->lines[0];
}

// Adds the records that stamps link to: surveys, options, a device, a zone rule and the users of
// ticket T1. Option O2 names a survey that does not exist, for the case of a broken link.
class StampReadersTest : public StampQueriesTest {
protected:
    void SetUp() override {
        StampQueriesTest::SetUp();
        put(database.surveys(),
            {{{"id", "SV"}, {"title", "How did you hear of us?"}, {"multiSelect", false}}});
        put(database.surveyOptions(),
            {{{"id", "O1"}, {"surveyId", "SV"}, {"type", "text"}, {"value", "Radio"}, {"displayOrder", 2}},
             {{"id", "O2"}, {"surveyId", "gone"}, {"value", "Press"}}});
        put(database.devices(), {{{"id", "d1"}, {"type", "PC-GATE"}, {"serialNumber", "windows-10"}}});
        Json rule = test::zoneRuleRow("R1", 2);
        rule["startDate"] = (t0 - 3600) * 1000;
        put(database.zoneRules(), {rule});
        // The type decides the user's role on the ticket: 0 is read back as the owner and 1 as the
        // holder. U3, with type 2, must turn up as neither.
        put(database.users(), {{{"id", "U1"}, {"type", 0}, {"ticket", "T1"}, {"lastname", "Roe"}},
                               {{"id", "U2"}, {"type", 1}, {"ticket", "T1"}, {"firstname", "Bob"}},
                               {{"id", "U3"}, {"type", 2}, {"ticket", "T1"}, {"firstname", "Eve"}}});
    }
};

TEST_F(StampReadersTest, TheStampsOfATicketComeNewestFirstWithTheirLinkedRecords) {
    BarcodeAudit other = stamp("4", 1, "QV-4", 500);
    other.ticket = ref<Ticket>("T2");
    BarcodeAudit fraction = stamp("3", 3, "QV-3", 120);
    // 750 ms past the second: the column takes whole seconds, so t0 + 120 comes back.
    fraction.compostedAt = DateTime::fromMillis((t0 + 120) * 1000 + 750);
    database.insertOrUpdateAllBarcodeAudits(
        {stamp("1", 1), withOption(stamp("2", 0, "QV-2", 60), "O1"), fraction, other});

    // The 1 does not shorten the list: all three stamps of T1 come, ordered by their times 120, 60
    // and 0, and the one of T2 stays out.
    const auto found = database.findBarcodeAudits(Json{{"ticket_id", "T1"}}, 1);
    ASSERT_EQ(ids(found), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(*found[0].compostedAt, DateTime::fromSeconds(t0 + 120)); // the part of a second is not kept
    // This reader gives local time, whereas the upload reader gives UTC.
    EXPECT_FALSE(found[0].compostedAt->isUtc());
    ASSERT_TRUE(found[0].device);
    EXPECT_EQ(found[0].device->type, "PC-GATE");
    ASSERT_TRUE(found[0].zoneRule);
    EXPECT_EQ(found[0].zoneRule->allowedPassages, 2);
    EXPECT_EQ(found[0].zoneRule->startDate, DateTime::fromSeconds(t0 - 3600));
    EXPECT_EQ(found[0].zoneRule->eventIri, "E");
    ASSERT_TRUE(found[1].surveyOption);
    EXPECT_EQ(found[1].surveyOption->value, "Radio");
    EXPECT_EQ(found[1].surveyOption->displayOrder, 2);
    EXPECT_EQ(found[1].surveyOption->surveyName, "How did you hear of us?");
    EXPECT_EQ(found[1].ticket->id, "T1");
}

TEST_F(StampReadersTest, AStampWithoutLinksReadsBackWithFiveEmptyLinksAndUnknownRecordsAsBareIds) {
    BarcodeAudit bare = withoutLinks(stamp("1", 0));
    bare.device = ref<Device>("unknown-device");
    BarcodeAudit unknown = withOption(withoutLinks(stamp("2", 0, "QV-2", 10)), "O9");
    unknown.zoneRule = ref<ZoneRule>("R9");
    const BarcodeAudit optionWithoutSurvey = withOption(withoutLinks(stamp("3", 0, "QV-3", 20)), "O2");
    database.insertOrUpdateAllBarcodeAudits({bare, unknown, optionWithoutSurvey});
    // A missing ticket is stored as an empty string, not NULL, so searching for the empty id finds
    // all three stamps.
    const auto found = database.findBarcodeAudits(Json{{"ticket_id", ""}});
    ASSERT_EQ(ids(found), (std::vector<std::string>{"3", "2", "1"}));
    const BarcodeAudit& read = found[2];
    // A missing record becomes a null pointer here, so the assertion reports it instead of the
    // test crashing on it. What is expected is a record with an empty id.
    for (const auto* link :
         {read.ticket ? &read.ticket->id : nullptr, read.zoneRule ? &read.zoneRule->id : nullptr,
          read.gate ? &read.gate->id : nullptr, read.surveyOption ? &read.surveyOption->id : nullptr,
          read.zone ? &read.zone->id : nullptr}) {
        ASSERT_TRUE(link);
        EXPECT_EQ(*link, "");
    }
    EXPECT_EQ(read.device->id, "unknown-device");
    // The stamp's link survives although no such device is stored; the id is kept and the other
    // fields stay unset.
    EXPECT_FALSE(read.device->type);
    EXPECT_EQ(found[1].surveyOption->id, "O9");
    EXPECT_FALSE(found[1].surveyOption->value);
    EXPECT_EQ(found[1].zoneRule->id, "R9");
    EXPECT_EQ(found[0].surveyOption->surveyName, ""); // its survey is not stored
}

TEST_F(StampReadersTest, WithoutTicketAPageOfStampsInStorageOrder) {
    std::vector<BarcodeAudit> stamps;
    // Five more than a page holds, each a second later than the last. Storage order thus puts the
    // oldest first, the reverse of the search by ticket.
    for (int i = 0; i < 55; ++i) {
        stamps.push_back(stamp(std::to_string(i), 0, "QV-" + std::to_string(i), i));
    }
    database.insertOrUpdateAllBarcodeAudits(stamps);
    const auto firstPage = database.findBarcodeAudits(Json::object());
    ASSERT_EQ(firstPage.size(), 50U);
    EXPECT_EQ(firstPage.front().id, "0");
    // A null ticket_id counts as no ticket. Starting at 52 leaves three of the 55 stamps, 52 to
    // 54.
    EXPECT_EQ(ids(database.findBarcodeAudits(Json{{"ticket_id", nullptr}}, 3, 52)),
              (std::vector<std::string>{"52", "53", "54"}));
    EXPECT_EQ(database.findBarcodeAudits(std::nullopt).size(), 50U);
}

TEST_F(StampReadersTest, TheStampsToUploadAreThoseWaitingWithUtcTimesAndBareDevices) {
    // A zone that differs from UTC, so that a time returned in the wrong one cannot pass unnoticed
    // on a machine that runs in UTC.
    test::ScopedTimeZone zone("Europe/Paris");
    std::vector<BarcodeAudit> stamps;
    for (std::int64_t status = 0; status <= 4; ++status) {
        stamps.push_back(stamp(std::to_string(status), status, "QV-" + std::to_string(status)));
    }
    // Without a status the stamp is stored as 2, which is not a waiting one, so it must be missing
    // from the list.
    stamps.push_back(stamp("", std::nullopt, "QV-none"));
    stamps.push_back(withOption(stamp("5", 0, "QV-5"), "O1"));
    database.insertOrUpdateAllBarcodeAudits(stamps);

    const auto waiting = database.findNotSynchronizedBarcodeAudits();
    auto found = ids(waiting);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found, (std::vector<std::string>{"0", "3", "5"}));
    for (const auto& s : waiting) {
        SCOPED_TRACE(s.id);
        EXPECT_TRUE(s.compostedAt->isUtc());
        EXPECT_EQ(*s.compostedAt, DateTime::fromSeconds(t0, true));
        // Stored device d1 has a type and serial number, but the upload reader does not look them
        // up. The zone rule, by contrast, comes with its fields.
        EXPECT_EQ(s.device->toJson(), (Json{{"id", "d1"}, {"type", nullptr}, {"serialNumber", ""}}));
        EXPECT_EQ(s.zoneRule->type, "WINDOW");
        if (s.id == "5") {
            EXPECT_EQ(s.surveyOption->toJson()["value"], nullptr); // the option's id only
        }
    }
}

TEST_F(StampReadersTest, AWaitingStampThatCannotBeReadIsLoggedWithItsKeyAndTheOthersStillCome) {
    // A rule whose start is out of range cannot be read back, and with it the stamp made under it.
    put(database.zoneRules(), {test::zoneRuleRow("R-broken")});
    // The rule is first stored in readable form and then given its start by plain SQL, past the
    // conversion that put goes through.
    database.connection().exec("UPDATE zone_rules SET start_date = 9000000000000000 WHERE id = 'R-broken'");
    BarcodeAudit broken = stamp("2", 3, "QV-broken");
    broken.zoneRule = ref<ZoneRule>("R-broken");
    database.insertOrUpdateAllBarcodeAudits({stamp("1", 0), broken});

    EXPECT_EQ(ids(database.findNotSynchronizedBarcodeAudits()), (std::vector<std::string>{"1"}));
    ASSERT_EQ(errors->lines.size(), 1U);
    EXPECT_NE(errors->lines[0].find("barcode=QV-broken"), std::string::npos) << errors->lines[0];
    EXPECT_NE(errors->lines[0].find("zone_rule_id=R-broken"), std::string::npos) << errors->lines[0];
    // Counting does not read the rules, so the broken stamp still counts as waiting although the
    // list leaves it out.
    EXPECT_EQ(database.countBarcodeAuditsWaitingForUpload(), 2);
    // The search by ticket has no such tolerance: one unreadable stamp makes the whole call fail,
    // even though stamp 1 of the same ticket is fine.
    EXPECT_ANY_THROW(database.findBarcodeAudits(Json{{"ticket_id", "T1"}}));
}

TEST_F(StampReadersTest, TheSurveyLogHoldsTheLastFiftyAnswersWithHolderAndOwnerNames) {
    std::vector<BarcodeAudit> stamps;
    // Two answers more than the log shows. Newest first, 51 down to 2 makes 50, so 0 and 1 drop
    // off.
    for (int i = 0; i < 52; ++i) {
        stamps.push_back(withOption(stamp(std::to_string(i), 1, "QV-" + std::to_string(i), i), "O1"));
    }
    // This entry and the next are newer than all the answers, so if the log let them in they would
    // stand at the front. One has an option but the wrong type, the other has no option.
    stamps.push_back(withOption(stamp("entry", 1, "QV-entry", 100), "O1", BarcodeAuditType::marked));
    stamps.push_back(stamp("no-option", 1, "QV-no-option", 101));
    database.insertOrUpdateAllBarcodeAudits(stamps);

    const auto answers = database.findBarcodeAuditsWithSurveys();
    ASSERT_EQ(answers.size(), 50U);
    EXPECT_EQ(answers.front().id, "51");
    EXPECT_EQ(answers.back().id, "2");
    const auto& ticket = *answers.front().ticket;
    EXPECT_EQ(ticket.id, "T1");
    ASSERT_TRUE(ticket.holder && ticket.owner);
    EXPECT_EQ(ticket.holder->firstname, "Bob");
    EXPECT_EQ(ticket.owner->lastname, "Roe");
    EXPECT_EQ(answers.front().surveyOption->surveyName, "How did you hear of us?");
    EXPECT_EQ(answers.front().device->serialNumber, "windows-10");
    EXPECT_EQ(answers.front().zoneRule->id, "R1");
    EXPECT_FALSE(answers.front().compostedAt->isUtc());
}

TEST_F(StampQueriesTest, TheUploadCheckAndTheStampsOfATicketAreFoundThroughIndexes) {
    database.insertOrUpdateAllBarcodeAudits({stamp("1", 0)});
    // Records the SQL the calls below run, so the plans examined are those of the real statements
    // and not of copies kept in the test.
    test::StatementTrace trace(database);
    database.countBarcodeAuditsWaitingForUpload();
    database.findNotSynchronizedBarcodeAudits();
    database.findBarcodeAudits(Json{{"ticket_id", "T1"}});
    database.findBarcodeAuditsWithSurveys();
    database.insertOrUpdateAllBarcodeAudits({stamp("/api/barcode_audits/1", 2)});
    // Stopped before the plans are requested, so that the EXPLAIN statements are not recorded
    // themselves.
    const auto statements = trace.stop();

    int stampStatements = 0;
    for (const auto& sql : statements) {
        // Statements on other tables do not matter here, and an INSERT has no search of its own to
        // judge.
        if (sql.find("barcode_audits") == std::string::npos || sql.rfind("INSERT", 0) == 0) {
            continue;
        }
        ++stampStatements;
        SQLite::Statement plan(database.connection(), "EXPLAIN QUERY PLAN " + sql);
        bool indexed = false;
        while (plan.executeStep()) {
            const std::string detail = plan.getColumn(3).getString();
            // Column 3 is the plan's description of a step. A line that starts with SCAN reads the
            // whole table or a whole index, so "SCAN barcode_audits USING INDEX" is refused too; a
            // SEARCH is wanted.
            EXPECT_NE(detail.rfind("SCAN barcode_audits", 0), 0U) << sql << "\n  " << detail;
            indexed = indexed || detail.find("barcode_audits USING") != std::string::npos;
            // The survey log's newest answers come in the index's order, never sorted afresh.
            if (sql.find("survey_option_id") != std::string::npos) {
                // SQLite names a temporary B-tree in the plan when it has to sort rows itself.
                EXPECT_EQ(detail.find("TEMP B-TREE"), std::string::npos) << sql << "\n  " << detail;
            }
        }
        EXPECT_TRUE(indexed) << sql;
    }
    // Also guards the loop above: if the trace recorded nothing, its checks would pass without
    // having looked at a statement.
    EXPECT_EQ(stampStatements, 5); // the count, the three readers and the delete by id
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST_F(StampReadersTest, InstantsOfTheHourWhenTheClocksGoBackComeBackExact) {
    test::ScopedTimeZone paris("Europe/Paris");
    // Two instants an hour apart that both read half past two on a Paris clock, so a time stored
    // as local text could not tell them apart.
    const auto cases = test::repeatedHalfPastTwoInParis();
    for (const auto& [id, at] : cases) {
        Json rule = test::zoneRuleRow("R-" + id);
        rule["startDate"] = at.millisecondsSinceEpoch();
        rule["endDate"] = at.millisecondsSinceEpoch();
        put(database.zoneRules(), {rule});
        BarcodeAudit waiting = withOption(stamp(id, 0, "QV-" + id), "O1");
        waiting.zoneRule = ref<ZoneRule>("R-" + id);
        waiting.compostedAt = at;
        database.insertOrUpdateAllBarcodeAudits({waiting});
    }
    // Sorts by id, since the readers return different orders. "early" then comes before "late",
    // the order in which the loop below pairs the results with cases.
    const auto byId = [](std::vector<BarcodeAudit> stamps) {
        std::sort(stamps.begin(), stamps.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return stamps;
    };

    // The first pass reads what was stored from the given instants. It then writes the stamps back
    // with the local times it read, and the second pass checks that this round trip moved nothing.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "written from UTC" : "written again as read, in local time");
        const auto ofTicket = byId(database.findBarcodeAudits(Json{{"ticket_id", "T1"}}));
        const auto answers = byId(database.findBarcodeAuditsWithSurveys());
        const auto waiting = byId(database.findNotSynchronizedBarcodeAudits());
        // These three assertions also protect the loop below, which indexes all the lists with the
        // same i.
        ASSERT_EQ(ids(ofTicket), (std::vector<std::string>{"early", "late"}));
        ASSERT_EQ(ids(answers), ids(ofTicket));
        ASSERT_EQ(ids(waiting), ids(ofTicket));
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto& at = cases[i].second;
            SCOPED_TRACE(cases[i].first);
            for (const auto* read : {&ofTicket[i], &answers[i]}) {
                // Compares the instant and leaves aside whether it is held as local time or UTC;
                // that is checked separately.
                EXPECT_TRUE(read->compostedAt->isAtSameMomentAs(at));
                EXPECT_FALSE(read->compostedAt->isUtc());
            }
            EXPECT_TRUE(waiting[i].compostedAt->isAtSameMomentAs(at));
            EXPECT_TRUE(waiting[i].compostedAt->isUtc());
            for (const auto* rule : {ofTicket[i].zoneRule.get(), waiting[i].zoneRule.get()}) {
                ASSERT_TRUE(rule && rule->startDate && rule->endDate);
                EXPECT_TRUE(rule->startDate->isAtSameMomentAs(at));
                EXPECT_TRUE(rule->endDate->isAtSameMomentAs(at));
                EXPECT_FALSE(rule->startDate->isUtc());
            }
        }
        // The time is a key column: a stamp written back at another instant would be a second row.
        database.insertOrUpdateAllBarcodeAudits(ofTicket);
        EXPECT_EQ(rowCount("barcode_audits"), 2);
    }
}

} // namespace
} // namespace quorvel
