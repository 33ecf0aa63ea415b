// The scan's read path and the ticket download's page write on a generated venue in the real file format.
// QUORVEL_BENCH_TICKETS sets the number of tickets (default 1,000,000). QUORVEL_BENCH_VENUE_CACHE names a
// folder that keeps each generated venue: a later run of the same size starts from a copy of it instead of
// generating it again (empty the folder when the generated tickets change).
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/model/ticket.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/database/repository/barcode_repository.h"
#include "infrastructure/persistence/database/repository/gate_price_repository.h"
#include "infrastructure/persistence/database/repository/show_repository.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"
#include "infrastructure/persistence/database/repository/zone_price_repository.h"
#include "infrastructure/persistence/database/repository/zone_rule_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QDateTime>

#include <cstdlib>
#include <iostream>
#include <random>

#include <unistd.h>

namespace {

using quorvel::Json;
using quorvel::MyDatabase;

constexpr int priceCount = 300;
constexpr int showCount = 40;
const char* const firstNames[] = {"Anna",  "Bruno",  "Chloé", "David", "Emma",
                                  "Farid", "Gaëlle", "Hugo",  "Inès",  "Jules"};
const char* const lastNames[] = {"Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard",
                                 "Petit",  "Durand",  "Leroy",  "Moreau", "Simon",  "Laurent"};

std::string barcodeValue(std::int64_t ticket, int index) {
    return "QV" + std::to_string(1'000'000'000 + ticket * 7) + "-" + std::to_string(index);
}

Json person(const std::string& id, std::int64_t n) {
    return Json{{"id", id},
                {"firstname", firstNames[n % 10]},
                {"lastname", std::string(lastNames[n % 12]) + std::to_string(n % 997)},
                {"email", "guest" + std::to_string(n) + "@example.org"}};
}

// One ticket as its record JSON: one or two barcodes, one to three seats, owner and holder.
Json ticket(std::int64_t n) {
    const std::string id = "/api/tickets/" + std::to_string(n);
    const auto show = n % showCount;
    Json barcodes = Json::array();
    for (int b = 0; b < 1 + int(n % 4 == 0); ++b) {
        barcodes.push_back(Json{{"id", "/api/barcodes/" + std::to_string(n) + "-" + std::to_string(b)},
                                {"value", barcodeValue(n, b)},
                                {"type", 1},
                                {"status", 0},
                                {"createdAt", "2026-05-01T09:00:00.000Z"},
                                {"updatedAt", nullptr}});
    }
    Json seats = Json::array();
    for (int s = 0; s < 1 + int(n % 3); ++s) {
        seats.push_back(Json{{"id", "/api/seats/" + std::to_string(n) + "-" + std::to_string(s)},
                             {"priceIri", "/api/prices/" + std::to_string((n + s) % priceCount)},
                             {"number", std::to_string(1 + n % 40)},
                             {"row", std::string(1, char('A' + n % 20))},
                             {"block", "B" + std::to_string(n % 12)},
                             {"door", std::to_string(n % 8)}});
    }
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
                {"owner", person("/api/users/o" + std::to_string(n), n)},
                {"holder", person("/api/users/h" + std::to_string(n), n + 3)},
                {"seats", seats},
                {"barcodes", barcodes},
                {"status", 0},
                {"purchasedAt", "2026-04-01T12:00:00.000Z"},
                {"subNumber", n % 50 == 0 ? Json("SUB" + std::to_string(n)) : Json()}};
}

std::string deltaRuleId(std::int64_t show) {
    return "/api/zone_rules/d" + std::to_string(show);
}

std::string isoDaysFromNow(int days) {
    return QDateTime::currentDateTimeUtc().addDays(days).toString(Qt::ISODate).toStdString();
}

class Venue {
public:
    static Venue& instance() {
        static Venue venue;
        return venue;
    }

    MyDatabase& database() { return *_database; }
    std::int64_t tickets() const { return _tickets; }
    std::int64_t nextTicket() { return _next++; }

private:
    Venue() {
        const char* given = std::getenv("QUORVEL_BENCH_TICKETS");
        _tickets = given ? std::atoll(given) : 1'000'000;
        const QString file = QDir(_folder.path()).filePath(MyDatabase::fileName);
        const QString cached = cachedVenue();
        const bool reused = !cached.isEmpty() && QFile::copy(cached, file);
        _database = std::make_unique<MyDatabase>(_folder.path());
        if (!reused) {
            generate();
            if (!cached.isEmpty()) {
                QFile::copy(file, cached);
            }
        }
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

    // Where the cache keeps a venue of this size; empty without a cache.
    QString cachedVenue() const {
        const char* folder = std::getenv("QUORVEL_BENCH_VENUE_CACHE");
        if (!folder || !*folder || !QDir().mkpath(folder)) {
            return {};
        }
        return QDir(folder).filePath(
            QString("venue-%1-v%2.sqlite").arg(_tickets).arg(MyDatabase::schemaVersion));
    }

    void generate() {
        auto& db = *_database;
        std::vector<quorvel::db::Row> prices, zonePrices, gatePrices, stamps;
        for (int p = 0; p < priceCount; ++p) {
            const std::string id = "/api/prices/" + std::to_string(p);
            prices.push_back(
                quorvel::db::Row::fromJson(db.prices().schema(), Json{{"id", id},
                                                                      {"valueCents", 1000 + p},
                                                                      {"name", "Price " + std::to_string(p)},
                                                                      {"currencyCode", "EUR"}}));
            if (p % 10 == 0) {
                zonePrices.push_back(
                    quorvel::db::Row::fromJson(db.zonePrices().schema(), Json{{"price", id}, {"type", 1}}));
            }
            if (p % 7 == 0) {
                gatePrices.push_back(quorvel::db::Row::fromJson(
                    db.gatePrices().schema(),
                    Json{{"gate", "/api/gates/" + std::to_string(p % 4)}, {"price", id}, {"type", 1}}));
            }
        }
        db.upsertAll(db.prices(), prices);
        // Each show has an open window rule and a rule around the show with a minimum interval and warning
        // passages, the latter first so that both passage tests run; both belong to the event's zone event.
        std::vector<quorvel::ZoneRule> rules;
        Json zoneRuleIris = Json::array();
        for (int show = 0; show < showCount; ++show) {
            const std::string showIri = "/api/shows/" + std::to_string(show);
            rules.push_back(quorvel::ZoneRule::fromJson(Json{{"@id", deltaRuleId(show)},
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
            rules.push_back(
                quorvel::ZoneRule::fromJson(Json{{"@id", "/api/zone_rules/w" + std::to_string(show)},
                                                 {"zoneEvent", "/api/zone_events/1"},
                                                 {"eventIri", "/api/events/1"},
                                                 {"show", showIri},
                                                 {"type", "WINDOW"},
                                                 {"active", true},
                                                 {"allowedPassages", 0},
                                                 {"startDate", isoDaysFromNow(-1)},
                                                 {"endDate", isoDaysFromNow(1)}}));
            zoneRuleIris.push_back(deltaRuleId(show));
        }
        db.insertOrUpdateAllZoneRules(rules);
        db.insertOrUpdateAllEvents(
            {quorvel::Event::fromJson(Json{{"@id", "/api/events/1"}, {"name", "Summer festival"}})});
        db.insertOrUpdateAllZoneEvents(
            {quorvel::ZoneEvent::fromJson(Json{{"@id", "/api/zone_events/1"},
                                               {"zone", "/api/zones/1"},
                                               {"event", Json{{"@id", "/api/events/1"}}}})});
        db.upsertAll(db.zonePrices(), zonePrices);
        db.upsertAll(db.gatePrices(), gatePrices);
        constexpr std::int64_t page = 5'000;
        for (std::int64_t first = 0; first < _tickets; first += page) {
            std::vector<quorvel::Ticket> list;
            for (std::int64_t n = first; n < std::min(first + page, _tickets); ++n) {
                list.push_back(quorvel::Ticket::fromJson(ticket(n)));
            }
            db.insertOrUpdateAllTickets(list);
        }
        for (std::int64_t s = 0; s < 3'000; ++s) {
            const auto n = (s * 331) % _tickets;
            stamps.push_back(quorvel::db::Row::fromJson(
                db.barcodeAudits().schema(), Json{{"id", "/api/barcode_audits/" + std::to_string(s)},
                                                  {"ticket", "/api/tickets/" + std::to_string(n)},
                                                  {"zoneRule", deltaRuleId(n % showCount)},
                                                  {"barcode", barcodeValue(n, 0)},
                                                  {"type", 1},
                                                  {"compostedAt", 1'780'000'000'000 + s * 1000},
                                                  {"device", "/api/devices/1"},
                                                  {"status", s % 5 == 0 ? 0 : 1},
                                                  {"cancelBarcodeAudit", ""},
                                                  {"surveyOption", ""}}));
        }
        db.upsertAll(db.barcodeAudits(), stamps);
        // The file alone holds the whole venue: the cache copies it.
        db.connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    QTemporaryDir _folder;
    std::unique_ptr<MyDatabase> _database;
    std::int64_t _tickets = 0;
    std::int64_t _next = 0;
};

std::vector<std::string> randomBarcodes(std::int64_t tickets) {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::int64_t> pick(0, tickets - 1);
    std::vector<std::string> values(4096);
    for (auto& value : values) {
        value = barcodeValue(pick(random), 0);
    }
    return values;
}

void BM_ScanLookup(benchmark::State& state) {
    auto& venue = Venue::instance();
    const auto values = randomBarcodes(venue.tickets());
    std::size_t i = 0;
    for (auto _ : state) {
        const auto found = venue.database().findTickets(Json{{"barcode", values[i++ % values.size()]}});
        auto ticket = venue.database().findTicketById(found.at(0).id);
        benchmark::DoNotOptimize(ticket);
    }
}
BENCHMARK(BM_ScanLookup)->Unit(benchmark::kMicrosecond);

void BM_BareBarcodeSelect(benchmark::State& state) {
    auto& venue = Venue::instance();
    const auto values = randomBarcodes(venue.tickets());
    SQLite::Statement select(venue.database().connection(), "SELECT ticket_id FROM barcodes WHERE value = ?");
    std::size_t i = 0;
    for (auto _ : state) {
        select.reset();
        select.bind(1, values[i++ % values.size()]);
        select.executeStep();
        auto ticketId = select.getColumn(0).getString();
        benchmark::DoNotOptimize(ticketId);
    }
}
BENCHMARK(BM_BareBarcodeSelect)->Unit(benchmark::kMicrosecond);

// The result of a task whose awaits all complete at once, as the database repositories' do.
template <class T> T scanBenchResult(QCoro::Task<T> task) {
    std::optional<T> result;
    auto driver = [&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); };
    auto running = driver();
    if (!result) {
        QCoro::waitFor(running);
    }
    return std::move(*result);
}

// Barcode to decision, as the scan screen asks it: the local lookup, the subscription, the decision and the
// verdict. No stamp is written: the decision is measured.
void BM_ScanDecision(benchmark::State& state) {
    auto& venue = Venue::instance();
    std::shared_ptr<MyDatabase> database(std::shared_ptr<MyDatabase>{}, &venue.database());
    using namespace quorvel;
    ScanTicketManager::Repositories repositories{std::make_shared<db::TicketRepository>(database),
                                                 std::make_shared<db::ZoneRuleRepository>(database),
                                                 std::make_shared<db::ShowRepository>(database),
                                                 std::make_shared<db::BarcodeAuditRepository>(database),
                                                 std::make_shared<db::BarcodeRepository>(database),
                                                 std::make_shared<db::ZonePriceRepository>(database),
                                                 std::make_shared<db::GatePriceRepository>(database),
                                                 nullptr,
                                                 nullptr};
    struct ChoiceOff final : ScanSettings {
        bool zoneAccessRightChoiceEnable() const override { return false; }
        std::int64_t externalCheckLevel() const override { return 1; }
        std::int64_t pmpCheckLevel() const override { return 1; }
        std::int64_t vvtCheckLevel() const override { return 0; }
        bool downloadByShowEnable() const override { return false; }
    };
    ScanTicketManager manager(std::move(repositories), std::make_shared<ChoiceOff>(),
                              std::make_shared<SystemClock>());
    Gate gate;
    gate.id = "/api/gates/1";
    const auto values = randomBarcodes(venue.tickets());
    std::size_t i = 0;
    std::int64_t admitted = 0;
    for (auto _ : state) {
        auto tickets = scanBenchResult(manager.getTicketsFromBarcode(values[i++ % values.size()]));
        Ticket ticket = scanBenchResult(manager.resolveLocalSubscriptionForControl(std::move(tickets.at(0))));
        const auto decision = manager.statusChecker(ticket, &gate, 0, -1, false);
        admitted += manager.getResultDisplay(ticket) != ResultDisplayStatus::notValid;
        benchmark::DoNotOptimize(decision);
    }
    state.counters["admitted"] = benchmark::Counter(double(admitted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScanDecision)->Unit(benchmark::kMicrosecond);

void BM_TicketPageWrite(benchmark::State& state) {
    auto& venue = Venue::instance();
    constexpr int pageSize = 200;
    std::vector<quorvel::Ticket> page;
    benchmark::IterationCount written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last page's records go here, outside the measurement: it is the write that is measured.
        page.clear();
        for (int i = 0; i < pageSize; ++i) {
            page.push_back(quorvel::Ticket::fromJson(ticket(venue.nextTicket())));
        }
        state.ResumeTiming();
        venue.database().insertOrUpdateAllTickets(page);
        if (++written == state.max_iterations) {
            // Where a download ends: its pages are made durable before its cursor moves.
            venue.database().makeWritesDurable();
        }
    }
    state.SetItemsProcessed(state.iterations() * pageSize);
}
// By wall time, over a download of 200,000 tickets: the pages' checkpoints and their waits for the disk
// count, as does the download's last step, which makes its pages durable.
BENCHMARK(BM_TicketPageWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);

void BM_SearchByName(benchmark::State& state) {
    auto& venue = Venue::instance();
    const Json byName{{"fields", {"firstname", "lastname"}}};
    std::size_t i = 0;
    for (auto _ : state) {
        auto found = venue.database().searchTickets(byName, std::string(lastNames[i++ % 12]) + "42");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
