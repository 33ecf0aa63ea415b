/*
 * Fills a temporary database with a ticket venue computed from ticket numbers, so that a ticket's
 * barcode, show or rule can be worked out again without reading the database. The first use of the
 * shared venue either copies a kept file or generates prices, rules, events, tickets and entries
 * in turn, then brings the search index up to date. Both database files are checkpointed before
 * they go to the cache, because the copy takes the main file alone. After that, callers draw
 * repeatable barcodes from the venue and take unused ticket numbers above it.
 */
#include "bench/bench_venue.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/zone_rule.h"
#include "infrastructure/persistence/database/search_index.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <iostream>
#include <random>

#include <unistd.h>

namespace quorvel::bench {

namespace {

const char* const venueFirstNames[] = {"Anna",  "Bruno",  "Chloé", "David", "Emma",
                                       "Farid", "Gaëlle", "Hugo",  "Inès",  "Jules"};

// The same n gives the same person. For n = 1234: first name 4 (Emma), last name 10 (Simon) with
// 1234 % 997 = 237 appended, so "Simon237". The number keeps twelve last names from giving only
// twelve distinct values. n must not be negative, as it indexes both arrays.
Json venuePerson(const std::string& id, std::int64_t n) {
    return Json{{"id", id},
                {"firstname", venueFirstNames[n % 10]},
                {"lastname", std::string(venueLastNames[n % 12]) + std::to_string(n % 997)},
                {"email", "guest" + std::to_string(n) + "@example.org"}};
}

std::string venueIsoDaysFromNow(int days) {
    return QDateTime::currentDateTimeUtc().addDays(days).toString(Qt::ISODate).toStdString();
}

} // namespace

// Outside the unnamed namespace because the header declares it extern; that declaration also lets
// venuePerson use it above this definition.
const char* const venueLastNames[12] = {"Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard",
                                        "Petit",  "Durand",  "Leroy",  "Moreau", "Simon",  "Laurent"};

std::string venueBarcode(std::int64_t ticket, int index) {
    // Distinct tickets get distinct values, seven apart: ticket 3 with index 1 gives
    // "QV1000000021-1". Entries and random scans recompute the value here instead of looking it
    // up, so a change of the format reaches them all, but not a venue already in the cache.
    return "QV" + std::to_string(1'000'000'000 + ticket * 7) + "-" + std::to_string(index);
}

Json venueTicket(std::int64_t n) {
    const std::string id = "/api/tickets/" + std::to_string(n);
    const auto show = n % venueShowCount;
    Json barcodes = Json::array();
    // A ticket number divisible by 4 gets a second barcode: ticket 8 has 8-0 and 8-1, ticket 9 has
    // 9-0 alone.
    for (int b = 0; b < 1 + int(n % 4 == 0); ++b) {
        barcodes.push_back(Json{{"id", "/api/barcodes/" + std::to_string(n) + "-" + std::to_string(b)},
                                {"value", venueBarcode(n, b)},
                                {"type", 1},
                                {"status", 0},
                                {"createdAt", "2026-05-01T09:00:00.000Z"},
                                {"updatedAt", nullptr}});
    }
    Json seats = Json::array();
    for (int s = 0; s < 1 + int(n % 3); ++s) {
        // Seats of one ticket take consecutive prices, wrapping at the price count: ticket 299 has
        // three seats, at prices 299, 0 and 1. Row, number, block and door depend on n alone, so
        // those seats differ in id and price only.
        seats.push_back(Json{{"id", "/api/seats/" + std::to_string(n) + "-" + std::to_string(s)},
                             {"priceIri", "/api/prices/" + std::to_string((n + s) % venuePriceCount)},
                             {"number", std::to_string(1 + n % 40)},
                             {"row", std::string(1, char('A' + n % 20))},
                             {"block", "B" + std::to_string(n % 12)},
                             {"door", std::to_string(n % 8)}});
    }
    // The holder is built from n + 3, so its name and email differ from the owner's. The
    // subscription number relies on integer division: 100 and 150 both give "SUB1", while a ticket
    // not divisible by 50 gets null.
    return Json{{"id", id},
                {"show", Json{{"id", "/api/shows/" + std::to_string(show)},
                              {"event", Json{{"id", "/api/events/1"}, {"name", "Summer festival"}}},
                              {"venue", Json{{"id", "/api/venues/1"}, {"name", "Arena"}, {"town", "Lyon"}}},
                              {"promoter", Json{{"id", "/api/promoters/1"}, {"name", "Live"}}},
                              {"startAt", "2026-07-01T18:00:00.000Z"},
                              {"endAt", "2026-07-01T23:00:00.000Z"},
                              {"status", 1},
                              {"name", "Day " + std::to_string(show)}}},
                {"showIri", "/api/shows/" + std::to_string(show)},
                {"partnerIri", "/api/partners/" + std::to_string(n % 5)},
                {"owner", venuePerson("/api/users/o" + std::to_string(n), n)},
                {"holder", venuePerson("/api/users/h" + std::to_string(n), n + 3)},
                {"seats", seats},
                {"barcodes", barcodes},
                {"status", 0},
                {"purchasedAt", "2026-04-01T12:00:00.000Z"},
                {"subNumber", n % 50 == 0 ? Json("SUB" + std::to_string(n / 100)) : Json()}};
}

std::string venueDeltaRuleId(std::int64_t show) {
    return "/api/zone_rules/d" + std::to_string(show);
}

// Built on the first call, which therefore pays for the generation or the copy, and shared by
// later callers until the program exits.
BenchVenue& BenchVenue::instance() {
    static BenchVenue venue;
    return venue;
}

BenchVenue::BenchVenue() {
    const char* given = std::getenv("QUORVEL_BENCH_TICKETS");
    // A value that does not start with a number reads as 0, and randomBarcodes needs at least one
    // ticket to pick from.
    _tickets = given ? std::atoll(given) : 1'000'000;
    const QString file = QDir(_folder.path()).filePath(MyDatabase::fileName);
    const QString cached = cachedVenue();
    const QString index = QString::fromStdString(db::SearchIndex::filePathBeside(file.toStdString()));
    // The copies come before the database object is created on this folder. QFile::copy returns
    // false when the source does not exist, so a first run with an empty cache falls through to
    // generating.
    const bool reused = !cached.isEmpty() && QFile::copy(cached, file);
    // The kept index is taken only along with the kept venue, since it describes that venue's
    // tickets.
    const bool indexReused = reused && QFile::copy(cached + "-search", index);
    _database = std::make_unique<MyDatabase>(_folder.path());
    if (!reused) {
        generate();
    }
    // The search index covers the whole venue before any measurement, as after a download's catch-up.
    _database->catchUpSearchIndexNow();
    // A truncating checkpoint moves the write-ahead log into the main file. Without it the copies
    // below could miss the latest writes.
    _database->connection().exec("PRAGMA main.wal_checkpoint(TRUNCATE)");
    // The index is a database file of its own, so it gets its own checkpoint, over a connection
    // that closes at the end of this statement.
    SQLite::Database(index.toStdString(), SQLite::OPEN_READWRITE).exec("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!reused && !cached.isEmpty()) {
        QFile::copy(file, cached);
    }
    // Also runs when the venue was copied but its index was not, so the next run finds both. The
    // old file is removed first because QFile::copy does not overwrite.
    if (!indexReused && !cached.isEmpty()) {
        QFile::remove(cached + "-search");
        QFile::copy(index, cached + "-search");
    }
    // Generated tickets are numbered from 0 to _tickets - 1, so this is the first free number.
    _next = _tickets;
    // The venue's gigabyte is on disk before any measurement: its writeback must not slow the first ones.
    ::sync();
    // And every page of it is mapped, as in a process that has read the file before: the first read of a
    // page through the mapping costs a page fault, whose price follows the machine's load, not the
    // statements measured, and the bare select, measured second, would find the scan's pages mapped.
    _database->connection().execAndGet("PRAGMA quick_check");
    std::cerr << "venue of " << _tickets << " tickets in " << _folder.path().toStdString()
              << (reused ? ", copied from " + cached.toStdString() : std::string()) << "\n";
}

// An empty result means no cache: the variable is unset or empty, or the folder cannot be created.
QString BenchVenue::cachedVenue() const {
    const char* folder = std::getenv("QUORVEL_BENCH_VENUE_CACHE");
    if (!folder || !*folder || !QDir().mkpath(folder)) {
        return {};
    }
    // Ticket count and schema version are part of the name, so a change of either starts a new
    // file instead of reusing one that does not fit.
    return QDir(folder).filePath(
        QString("venue-%1-v%2-s2.sqlite").arg(_tickets).arg(MyDatabase::schemaVersion));
}

void BenchVenue::generate() {
    auto& db = *_database;
    std::vector<db::Row> prices, zonePrices, gatePrices, stamps;
    for (int p = 0; p < venuePriceCount; ++p) {
        const std::string id = "/api/prices/" + std::to_string(p);
        prices.push_back(db::Row::fromJson(db.prices().schema(), Json{{"id", id},
                                                                      {"valueCents", 1000 + p},
                                                                      {"name", "Price " + std::to_string(p)},
                                                                      {"currencyCode", "EUR"}}));
        // Every tenth price gets a zone price and every seventh a gate price, 30 and 43 of the
        // 300. Multiples of 70 get both, and most prices get neither.
        if (p % 10 == 0) {
            zonePrices.push_back(
                db::Row::fromJson(db.zonePrices().schema(), Json{{"price", id}, {"type", 1}}));
        }
        if (p % 7 == 0) {
            gatePrices.push_back(db::Row::fromJson(
                db.gatePrices().schema(),
                Json{{"gate", "/api/gates/" + std::to_string(p % 4)}, {"price", id}, {"type", 1}}));
        }
    }
    db.upsertAll(db.prices(), prices);
    // Each show has an open window rule and a rule around the show with a minimum interval and warning
    // passages, the latter first so that both passage tests run; both belong to the event's zone event.
    std::vector<ZoneRule> rules;
    for (int show = 0; show < venueShowCount; ++show) {
        const std::string showIri = "/api/shows/" + std::to_string(show);
        rules.push_back(ZoneRule::fromJson(Json{{"@id", venueDeltaRuleId(show)},
                                                {"zoneEvent", "/api/zone_events/1"},
                                                {"eventIri", "/api/events/1"},
                                                {"show", showIri},
                                                {"type", "DELTA"},
                                                {"active", true},
                                                {"allowedPassages", 3},
                                                {"deltaStartAt", "P400D"},
                                                {"deltaEndAt", "P400D"},
                                                {"minInterval", "PT5M"},
                                                {"warningPassages", 2},
                                                {"warningDelayInterval", "PT1H"}}));
        rules.push_back(ZoneRule::fromJson(Json{{"@id", "/api/zone_rules/w" + std::to_string(show)},
                                                {"zoneEvent", "/api/zone_events/1"},
                                                {"eventIri", "/api/events/1"},
                                                {"show", showIri},
                                                {"type", "WINDOW"},
                                                {"active", true},
                                                {"allowedPassages", 0},
                                                {"startDate", venueIsoDaysFromNow(-1)},
                                                {"endDate", venueIsoDaysFromNow(1)}}));
    }
    db.insertOrUpdateAllZoneRules(rules);
    db.insertOrUpdateAllEvents(
        {Event::fromJson(Json{{"@id", "/api/events/1"}, {"name", "Summer festival"}})});
    db.insertOrUpdateAllZoneEvents({ZoneEvent::fromJson(Json{{"@id", "/api/zone_events/1"},
                                                             {"zone", "/api/zones/1"},
                                                             {"event", Json{{"@id", "/api/events/1"}}}})});
    db.upsertAll(db.zonePrices(), zonePrices);
    db.upsertAll(db.gatePrices(), gatePrices);
    // Tickets are built and written a page at a time, so memory holds one page and not the whole
    // venue. With 12,000 tickets the pages are 5,000, 5,000 and 2,000.
    constexpr std::int64_t page = 5'000;
    for (std::int64_t first = 0; first < _tickets; first += page) {
        std::vector<Ticket> list;
        for (std::int64_t n = first; n < std::min(first + page, _tickets); ++n) {
            list.push_back(Ticket::fromJson(venueTicket(n)));
        }
        db.insertOrUpdateAllTickets(list);
    }
    // Entries on the shows' rules around the time of the generation: one ticket in four has entered, one in
    // twenty twice, some within the rule's warning delay or its minimum interval. Downloaded, they are the
    // server's; a few still wait for their upload.
    const std::int64_t generatedAt = QDateTime::currentMSecsSinceEpoch();
    auto entry = [&](std::int64_t n, int index, std::int64_t agoSeconds) {
        const std::string id = std::to_string(n) + "-" + std::to_string(index);
        // The rule id matches the DELTA rule stored above for the ticket's show. Status 0 goes to
        // tickets 1, 1001, 2001 and so on, one in 250 of those that entered.
        stamps.push_back(db::Row::fromJson(db.barcodeAudits().schema(),
                                           Json{{"id", "/api/barcode_audits/" + id},
                                                {"ticket", "/api/tickets/" + std::to_string(n)},
                                                {"zoneRule", venueDeltaRuleId(n % venueShowCount)},
                                                {"barcode", venueBarcode(n, 0)},
                                                {"type", 1},
                                                {"compostedAt", generatedAt - agoSeconds * 1000},
                                                {"device", "/api/devices/1"},
                                                {"gate", "/api/gates/" + std::to_string(n % 4)},
                                                {"status", n % 1000 == 1 ? 0 : 1},
                                                {"cancelBarcodeAudit", ""},
                                                {"surveyOption", ""}}));
    };
    // Starting at 1 in steps of 4 skips the tickets with two barcodes.
    for (std::int64_t n = 1; n < _tickets; n += 4) {
        // The first entry lies one to three hours back, the second under 15 minutes. Ticket 21
        // entered 3,621 and 21 seconds ago, the latter inside the five-minute minimum interval;
        // ticket 401's second entry, 401 seconds ago, is past it but within the one-hour warning
        // delay.
        entry(n, 0, 3600 + n % 7200);
        if (n % 20 == 1) {
            entry(n, 1, n % 900);
        }
        // Rows are written in batches to bound memory; the call after the loop writes the
        // remainder.
        if (stamps.size() >= 20'000) {
            db.upsertAll(db.barcodeAudits(), stamps);
            stamps.clear();
        }
    }
    db.upsertAll(db.barcodeAudits(), stamps);
    // The file alone holds the whole venue: the cache copies it.
    db.connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

std::vector<std::string> BenchVenue::randomBarcodes() const {
    // The fixed seed repeats the same picks for the same ticket count. The upper bound is
    // inclusive, hence the - 1, and a ticket may be picked more than once. Index 0 is used because
    // each ticket has that barcode.
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::int64_t> pick(0, _tickets - 1);
    std::vector<std::string> values(4096);
    for (auto& value : values) {
        value = venueBarcode(pick(random), 0);
    }
    return values;
}

} // namespace quorvel::bench
