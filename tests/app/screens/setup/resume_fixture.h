/*
 * Puts a small, countable ticket database behind the résumé of downloaded tickets and turns what
 * its gauge displays into one string to compare. SetUp wraps the registered "database" ticket
 * repository in a recorder, so the counts asked through it reach the real tables and can be made
 * to fail. A test fills the tables, stores the gate if it wants one, opens the résumé, then moves
 * the clock and reads the gauge. The locator and the fixture share the recorder, so the requests
 * can be read afterwards.
 */
#pragma once

#include "infrastructure/persistence/database/my_database.h"
#include "tests/app/screens/shell/menu_fixture.h"
#include "ui/setup/all_counters_widget.h"
#include "ui/setup/count_ticket_widget.h"
#include "ui/setup/downloaded_tickets_resume_widget.h"
#include "ui/setup/gauge_widget.h"

#include <QLabel>

#include <stdexcept>
#include <vector>

namespace quorvel::test {

// The local database's counts, each request recorded; they fail when told to.
class RecordingTicketCounts final : public TicketRepositoryInterface {
public:
    explicit RecordingTicketCounts(std::shared_ptr<TicketRepositoryInterface> inner)
        : _inner(std::move(inner)) {}
    QCoro::Task<std::int64_t> totalItems(std::optional<Json> criteria) override {
        // Recorded before the failure check, so a failed request counts as asked too, and before
        // the criteria are moved away below. A request without criteria still adds an entry, a
        // default Json.
        asked.push_back(criteria.value_or(Json()));
        // Thrown inside a coroutine, so the error reaches whoever awaits the task, not the line
        // that calls totalItems.
        if (fails)
            throw std::runtime_error("database is locked");
        auto count = _inner->totalItems(std::move(criteria));
        co_return co_await count;
    }
    std::vector<Json> asked;
    bool fails = false;

private:
    std::shared_ptr<TicketRepositoryInterface> _inner;
};

// The program's services and routes (as the menu's tests have them), with a local database of a few tickets:
// in the zone 6 may enter and 3 have entered; at the gate "/api/gates/2", 5 and 1.
class ResumeTest : public MenuTest {
protected:
    static constexpr const char* chosenGate = "/api/gates/2";

    void SetUp() override {
        MenuTest::SetUp();
        // Fetched before the next line registers the recorder under the same name; looked up after
        // that, the inner repository would be the recorder itself.
        counts = std::make_shared<RecordingTicketCounts>(service<TicketRepositoryInterface>("database"));
        ServiceLocator::instance().registerSingleton<TicketRepositoryInterface>(counts, "database");
    }

    void putRows(const db::TableMapping& table, const std::vector<Json>& rows) {
        std::vector<db::Row> built;
        for (const Json& fields : rows)
            built.push_back(db::Row::fromJson(table.schema(), fields));
        service<MyDatabase>()->upsertAll(table, built);
    }

    // Gives the totals by exclusion. Zone: seven tickets less the refunded T7 leave 6, and T1, T2
    // and T6 have an entry, so 3. Gate: the PG row for the chosen gate takes T6 out, which leaves
    // T1 to T5, so 5; of the entries made there, a1 counts and a6 belongs to T6, so 1.
    void fillTickets() {
        MyDatabase& database = *service<MyDatabase>();
        putRows(database.prices(), {{{"id", "P"}}, {{"id", "PG"}}});
        putRows(database.gatePrices(), {{{"gate", chosenGate}, {"price", "PG"}, {"type", 1}}});
        struct T {
            const char* id;
            const char* price;
            bool refunded;
        };
        const T tickets[] = {{"T1", "P", false}, {"T2", "P", false},  {"T3", "P", false}, {"T4", "P", false},
                             {"T5", "P", false}, {"T6", "PG", false}, {"T7", "P", true}};
        for (const T& t : tickets) {
            putRows(database.tickets(), {{{"id", t.id},
                                          {"show", "S"},
                                          {"status", 0},
                                          {"purchasedAt", 0},
                                          {"isInsuranceRefund", t.refunded}}});
            // The price hangs on the seat, not on the ticket, so a ticket without its seat row
            // would have no price.
            putRows(database.seats(),
                    {{{"id", std::string("seat-") + t.id}, {"ticket", t.id}, {"price", t.price}}});
        }
        putRows(database.barcodeAudits(), {entry("a1", "T1", chosenGate), entry("a2", "T2", "/api/gates/1"),
                                           entry("a6", "T6", chosenGate)});
    }

    static Json entry(const std::string& id, const std::string& ticket, const std::string& gate) {
        return {{"id", id},
                {"ticket", ticket},
                {"zoneRule", "r1"},
                {"barcode", "B-" + id},
                {"type", 1},
                {"compostedAt", 1'700'000'000'000},
                {"device", "d1"},
                {"status", 0},
                {"cancelBarcodeAudit", ""},
                {"gate", gate},
                {"surveyOption", ""}};
    }

    void storeChosenGate() {
        runTask(service<GateRepositoryInterface>("keyValue")
                    ->insert(Gate::fromJson(Json{{"@id", chosenGate}, {"name", "North"}})));
    }

    // Shows the résumé alone in a window of `size`.
    DownloadedTicketsResumeWidget* openResume(QSize size = tablet) {
        showRoute(QStringLiteral("/downloaded_tickets_resume"), size);
        return find<DownloadedTicketsResumeWidget>();
    }
    GaugeWidget* gauge() const { return find<GaugeWidget>(); }
    void advance(int milliseconds) {
        time->advance(std::chrono::milliseconds(milliseconds));
        settle();
    }

    // What the gauge shows: "waiting", or the tabs, the title, the total and the two lines.
    QString shown() const {
        GaugeWidget* shownGauge = gauge();
        if (!shownGauge)
            return "no gauge";
        if (shownGauge->findChild<QLabel*>("gaugeWaiting"))
            return "waiting";
        // Only the children found are added, so a missing tab or line shortens the string instead
        // of leaving a gap. The current tab gets a star: tabs A and B with B current start it as
        // "A | B*".
        QStringList parts;
        for (const char* tab : {"gaugeZoneTab", "gaugeGateTab"}) {
            if (auto* button = shownGauge->findChild<QPushButton*>(tab))
                parts << button->text() + (button->property("current").toBool() ? "*" : "");
        }
        if (auto* title = shownGauge->findChild<QLabel*>("gaugeTitle"))
            parts << title->text();
        if (auto* total = shownGauge->findChild<QLabel*>("allCountersTotal"))
            parts << "total " + total->text();
        for (const char* line : {"scannedCount", "remainingCount"}) {
            if (auto* count = shownGauge->findChild<CountTicketWidget*>(line))
                parts << count->text();
        }
        return parts.join(" | ");
    }

    std::shared_ptr<RecordingTicketCounts> counts;
};

} // namespace quorvel::test
