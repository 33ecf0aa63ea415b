// A download run from the fake server over HTTPS into a real SQLite file, with its cursors in the real
// key-value store: what the scan then finds, and how a run broken off midway is completed by the next one.

#include "core/application/downloader/downloaders.h"
#include "infrastructure/http_client/repository/barcode_audit_repository.h"
#include "infrastructure/http_client/repository/list_repositories.h"
#include "infrastructure/persistence/database/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/database/repository/partner_repository.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "infrastructure/persistence/key_value/synchronization_repositories.h"
#include "tests/infrastructure/http_client/api_client_fixture.h"
#include "tests/support/download_stand_ins.h"
#include "tests/support/fake_server/venue_generator.h"

#include <QTemporaryDir>
#include <QTest>

#include <set>

namespace quorvel::test {
namespace {

// Joins the fake server and API client of the base fixture to a database and key-value store in
// one temporary folder. Both stores belong to the fixture, so several downloaders built in one
// test see the same rows and cursors, as successive runs of the program would.
class DownloadEndToEndTest : public ApiClientTest {
protected:
    // The member initializers below have already run when this body starts, so the venue and the
    // settings are ready to use here.
    DownloadEndToEndTest() {
        run(client->connect("agent@venue.test", "s3cret pass"));
        venue.serveOn(server);
        // The fault test counts on this size: four full pages make its 400 rows.
        downloadSettings->pageSize = 100;
        for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
            // Applies the same exclusion as `ticketCriteria`, but to the generated records, so the
            // expected set does not depend on the code being tested.
            if (ticket["show"]["event"]["id"] != externalEvent) {
                expected.push_back(ticket);
            }
        }
    }

    DownloaderServices services() {
        // The callback holds its own copy of `client` instead of capturing the fixture.
        auto api = client;
        return {downloadSettings, [api]() { return api->fetchServerDateUtc(); }, time};
    }

    // Each call builds a new downloader over the same stores, so a later one can only pick up what
    // an earlier one has stored, not what it held in memory.
    std::shared_ptr<TicketDownloader> ticketDownloader() {
        return std::make_shared<TicketDownloader>(
            std::make_shared<api::TicketRepository>(client), std::make_shared<db::TicketRepository>(database),
            std::make_shared<key_value::SynchronizationTicketRepository>(keyValue), services());
    }

    // Runs a download to its end, as the download screen starts it, and gives what its listener saw.
    template <class Downloader, class... Flags>
    DownloadEvents download(Downloader& downloader, Json criteria, Flags... flags) {
        // The listener is attached before the download starts so that no early event is missed.
        // The wait then runs the event loop until the stream has ended, for at most 20 seconds,
        // because the return of run() is not taken as the end.
        DownloadEvents events;
        events.listenTo(downloader.stream());
        run(downloader.download(std::move(criteria), flags...));
        EXPECT_TRUE(QTest::qWaitFor([&] { return events.ended(); }, 20'000)) << "the download never ended";
        return events;
    }

    Synchronization storedTicketCursor() {
        auto cursor = run(key_value::SynchronizationTicketRepository(keyValue).findOne(""));
        EXPECT_TRUE(cursor.has_value());
        // A missing cursor has already failed the expectation above; the fallback only keeps the
        // test from reading an empty optional.
        return cursor.value_or(Synchronization(std::nullopt, std::nullopt));
    }

    std::int64_t ticketRows() { return database->totalItemsTickets(Json{{"type", "total"}}); }

    // The main zone without the externally checked event, as the download screen asks for it.
    const Json ticketCriteria{{"show.event.zoneEvents.zone", "1"},
                              {"show.event.zoneEvents.isExternalCheck", false}};
    const std::string externalEvent = "/api/events/3";

    // The tickets left once the external event is taken out must fill more than four pages of 100,
    // or the fault test would have no fifth page to break.
    const GeneratedVenue venue = generateVenue({.seed = 21, .tickets = 1000});
    std::vector<Json> expected; // the tickets the zone downloads
    // Declared before the database and the key-value store because their initializers use its
    // path. Members are destroyed in reverse order, so the fixture lets go of both before the
    // folder is removed.
    QTemporaryDir folder;
    std::shared_ptr<MyDatabase> database = std::make_shared<MyDatabase>(folder.path());
    std::shared_ptr<KeyValueStore> keyValue = std::make_shared<KeyValueStore>(folder.filePath("prefs.json"));
    std::shared_ptr<FakeDownloadSettings> downloadSettings = std::make_shared<FakeDownloadSettings>();
};

TEST_F(DownloadEndToEndTest, EveryDownloadedTicketIsFoundByEachOfItsBarcodes) {
    auto tickets = ticketDownloader();
    const DownloadEvents events = download(*tickets, ticketCriteria, false, false, true);
    ASSERT_TRUE(events.done()) << testing::PrintToString(events.errors);
    // The last progress event and the table must agree with the expected set: a ticket counted but
    // not stored would show up as a difference between these two checks.
    EXPECT_EQ(events.progress.back().current, static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(ticketRows(), static_cast<std::int64_t>(expected.size()));

    db::TicketRepository local(database);
    std::size_t barcodes = 0;
    for (const Json& ticket : expected) {
        for (const std::string& value : barcodeValues(ticket)) {
            const auto found =
                run(local.find(FindArgs{Json{{"barcode", value}}, std::nullopt, std::nullopt}));
            // Exactly one match is required: none means a barcode was lost, two that the scan
            // could not tell which ticket it has. The assertion also guards found[0] below.
            ASSERT_EQ(found.size(), 1u) << value;
            EXPECT_EQ(found[0].id, ticket["@id"]) << value;
            ++barcodes;
        }
    }
    // Were the two numbers equal, the loop would have tried one barcode for each ticket and proved
    // nothing about tickets with several.
    EXPECT_GT(barcodes, expected.size()) << "reprinted tickets carry two barcodes";

    // The whole ticket comes back with its show, barcodes, owner and holder.
    const Json& sample = expected.at(expected.size() / 2);
    const auto whole = run(local.findOne(sample["@id"].get<std::string>()));
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->barcodes->size(), sample["barcodes"].size());
    EXPECT_EQ(whole->holder->lastname, sample["holder"]["lastname"]);
    EXPECT_EQ(whole->owner->email, sample["owner"]["email"]);
    ASSERT_TRUE(whole->show);
    // The stored show is identified by its IRI, which the generated record keeps in `showIri`
    // beside the nested show object.
    EXPECT_EQ(whole->show->id, sample["showIri"]);

    // Tickets of the externally checked event stay on the server.
    for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
        if (ticket["show"]["event"]["id"] == externalEvent) {
            // One such ticket is enough, since the row count was already compared with the
            // expected set.
            const auto value = barcodeValues(ticket).front();
            EXPECT_TRUE(
                run(local.find(FindArgs{Json{{"barcode", value}}, std::nullopt, std::nullopt})).empty());
            break;
        }
    }
}

TEST_F(DownloadEndToEndTest, AFaultOnTheFifthPageKeepsTheCursorAndTheNextRunCompletesTheData) {
    // The fifth list request of the tickets fails once; the count does not count.
    auto pages = std::make_shared<int>(0);
    server.addRoute([pages](const RecordedRequest& request) -> std::optional<FakeAnswer> {
        const bool isCount = request.query.contains(qMakePair(QString("limit"), QString("0")));
        // The increment stands last, so short-circuiting keeps counts and other paths out of it.
        // List requests 1 to 4 pass, the 5th gets the 503, and from the 6th on, the retry
        // included, requests pass again.
        if (request.path != venue_endpoint::tickets || isCount || ++*pages != 5) {
            return std::nullopt;
        }
        return FakeAnswer{503, R"({"status":503,"detail":"maintenance"})", "application/ld+json", {}};
    });
    auto tickets = ticketDownloader();
    const DownloadEvents broken = download(*tickets, ticketCriteria, false, false, true);
    // The message is the raw answer body behind "Exception: ". Comparing the whole vector also
    // proves that the fault was reported just once.
    ASSERT_EQ(broken.errors, std::vector<std::string>{R"(Exception: {"status":503,"detail":"maintenance"})"});
    EXPECT_EQ(ticketRows(), 400) << "the four pages before the fault are kept";
    // Had the cursor moved despite the fault, the next run would start after tickets that were
    // never fetched. The criteria are stored all the same.
    EXPECT_EQ(storedTicketCursor().synchronizedAt.microsecondsSinceEpoch(), 0) << "the cursor did not move";
    EXPECT_EQ(storedTicketCursor().criteria, ticketCriteria);

    // The retry of the download screen runs the window again and completes it.
    auto retried = ticketDownloader();
    // The first flag is true here and false on the first run; nothing else in the call differs.
    const DownloadEvents completed = download(*retried, ticketCriteria, true, false, true);
    ASSERT_TRUE(completed.done()) << testing::PrintToString(completed.errors);
    // The second run fetches the 400 stored tickets again, so an equal count shows that they were
    // replaced and not added twice.
    EXPECT_EQ(ticketRows(), static_cast<std::int64_t>(expected.size()));
    db::TicketRepository local(database);
    for (const Json& ticket : expected) {
        for (const std::string& value : barcodeValues(ticket)) {
            EXPECT_EQ(run(local.find(FindArgs{Json{{"barcode", value}}, std::nullopt, std::nullopt})).size(),
                      1u)
                << value;
        }
    }
    // Only a lower bound is checked: it is enough to tell a moved cursor from the zero left by the
    // broken run.
    EXPECT_GT(storedTicketCursor().synchronizedAt.microsecondsSinceEpoch(),
              DateTime::parse("2026-05-01T00:00:00Z").microsecondsSinceEpoch())
        << "the cursor moved to the server's time";
}

TEST_F(DownloadEndToEndTest, StampsAndPartnersComeDownInTheSameRun) {
    auto tickets = ticketDownloader();
    // Stamps and partners use the same database and key-value store as the tickets, each through a
    // synchronization repository of its own.
    auto stamps = std::make_shared<BarcodeAuditDownloader>(
        std::make_shared<api::BarcodeAuditRepository>(client),
        std::make_shared<db::BarcodeAuditRepository>(database),
        std::make_shared<key_value::SynchronizationBarcodeAuditRepository>(keyValue), services());
    auto partners = std::make_shared<PartnerDownloader>(
        std::make_shared<api::PartnerRepository>(client), std::make_shared<db::PartnerRepository>(database),
        std::make_shared<key_value::SynchronizationPartnerRepository>(keyValue), services());

    EXPECT_TRUE(download(*tickets, ticketCriteria, false, false, true).done());
    // The groups form a one-element array: a single string joins both names with a comma.
    const Json stampCriteria{{"zoneRule.zoneEvent.zone", "1"},
                             {"zoneRule.zoneEvent.isExternalCheck", false},
                             {"groups[]", Json::array({"barcode_audit:gate,barcode_audit:survey"})}};
    const DownloadEvents stampEvents = download(*stamps, stampCriteria, false, false);
    ASSERT_TRUE(stampEvents.done()) << testing::PrintToString(stampEvents.errors);
    EXPECT_EQ(stampEvents.progress.back().current,
              static_cast<std::int64_t>(venue.records(venue_endpoint::stamps).size()));
    for (const Json& stamp : venue.records(venue_endpoint::stamps)) {
        // Looks each stamp up by its ticket, and expects the generated venue to hold no more than
        // one stamp per ticket.
        const auto held = run(db::BarcodeAuditRepository(database).find(
            FindArgs{Json{{"ticket_id", stamp["ticket"]}}, std::nullopt, std::nullopt}));
        ASSERT_EQ(held.size(), 1u) << stamp.dump();
        EXPECT_EQ(held[0].id, stamp["@id"]);
        EXPECT_EQ(held[0].barcode, stamp["barcode"]);
    }

    // The empty criteria leave the partners unfiltered, so the table must end up with as many rows
    // as the server has records.
    const DownloadEvents partnerEvents = download(*partners, Json::object(), false, false);
    EXPECT_TRUE(partnerEvents.done());
    EXPECT_EQ(database->selectAll(database->partners()).size(),
              venue.records(venue_endpoint::partners).size());
}

} // namespace
} // namespace quorvel::test
