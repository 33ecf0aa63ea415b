/*
 * Checks how a zone rule decides whether a ticket may pass: by time window, by interval since an
 * earlier passage, by number of passages, and by a count that triggers a warning. The rule looks
 * at the ticket's stamps, which are barcode audits, and takes into account just those that belong
 * to it. Times are tested to the microsecond on both sides of each limit. Missing or unreadable
 * settings do not throw; each check has its own fallback, which may refuse, allow or give zero.
 */
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/zone_rule.h"

#include "tests/support/time_zone.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

const std::string kRuleIri = "/api/zone_rules/12";
const DateTime kTen = DateTime::parse("2026-03-15T10:00:00Z"); // a counted passage in several cases

// Sets the id and the type; the other settings keep their defaults, so a test adds just the ones
// it is about.
ZoneRule rule(const std::string& type) {
    ZoneRule r;
    r.id = kRuleIri;
    r.type = type;
    return r;
}

// With its defaults this makes a stamp of the tested rule at 10:00 UTC with status waiting. The
// optional arguments allow a stamp without type, time or status. The stamp gets its own rule
// object holding just an id, so a match has to come from comparing ids, not pointers.
BarcodeAuditPtr stamp(std::optional<std::int64_t> type, std::optional<DateTime> at = kTen,
                      std::optional<std::int64_t> status = barcode_audit_status::waiting,
                      const std::string& ruleId = kRuleIri) {
    auto a = std::make_shared<BarcodeAudit>();
    a->id = "stamp";
    a->zoneRule = std::make_shared<ZoneRule>();
    a->zoneRule->id = ruleId;
    a->type = type;
    a->compostedAt = at;
    a->status = status;
    return a;
}

Ticket ticketWithStamps(std::vector<BarcodeAuditPtr> stamps) {
    Ticket t;
    t.id = "/api/tickets/1";
    t.barcodeAudits = std::move(stamps);
    return t;
}

// Either show time may be missing, which the DELTA cases need.
Ticket ticketAtShow(std::optional<DateTime> startAt, std::optional<DateTime> endAt) {
    Ticket t;
    t.id = "/api/tickets/1";
    t.show = std::make_shared<Show>();
    t.show->id = "/api/shows/1";
    t.show->startAt = startAt;
    t.show->endAt = endAt;
    return t;
}

TEST(ZoneRulePassage, WindowBoundsAreInclusiveToTheMicrosecond) {
    ZoneRule window = rule("WINDOW");
    window.startDate = DateTime::parse("2026-03-15T09:00:00Z");
    window.endDate = DateTime::parse("2026-03-15T18:00:00Z");
    const Ticket ticket = ticketWithStamps({});
    // Both ends belong to the window, and one microsecond beyond either end is outside. The last
    // case converts to local time first, which changes how the time is shown but not the instant
    // compared.
    const std::pair<DateTime, bool> cases[] = {
        {*window.startDate, true},
        {*window.endDate, true},
        {window.endDate->add(1us), false},
        {window.startDate->subtract(1us), false},
        {window.startDate->toLocal().add(1h), true},
    };
    for (const auto& [t, inside] : cases)
        EXPECT_EQ(window.matchTime(t, ticket), inside) << t.toIso8601String();

    // A window without an end matches nothing; it is not treated as open-ended.
    ZoneRule open = window;
    open.endDate.reset();
    EXPECT_FALSE(open.matchTime(*window.startDate, ticket));
    ZoneRule lower = window;
    // The type is compared with case, so "window" is an unknown type and matches no time.
    lower.type = "window";
    EXPECT_FALSE(lower.matchTime(*window.startDate, ticket));
    EXPECT_FALSE(ZoneRule::fromJson(Json{{"id", kRuleIri}}).matchTime(*window.startDate, ticket));
}

TEST(ZoneRulePassage, DeltaOpensAroundTheShow) {
    const DateTime start = DateTime::parse("2026-03-15T20:00:00Z");
    const DateTime end = DateTime::parse("2026-03-15T23:00:00Z");
    ZoneRule delta = rule("DELTA");
    // With no deltaEndAt the window closes exactly at the end of the show. For a show from 20:00
    // to 23:00 it therefore runs from 19:30 to 23:00, both included.
    delta.deltaStartAt = "PT30M";
    const Ticket show = ticketAtShow(start, end);
    struct Case {
        DateTime t;
        bool inside;
    };
    const Case cases[] = {
        {start.subtract(30min), true},
        {start.subtract(30min).subtract(1us), false},
        {end, true},
        {end.add(1us), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(delta.matchTime(c.t, show), c.inside) << c.t.toIso8601String();

    delta.deltaEndAt = "PT1H";
    EXPECT_TRUE(delta.matchTime(end.add(1h), show));
    EXPECT_FALSE(delta.matchTime(end.add(1h).add(1us), show));

    // Both show times are needed, even when the tested moment is the known start. A ticket without
    // a show fails in the same way.
    EXPECT_FALSE(delta.matchTime(start, ticketAtShow(start, std::nullopt)));
    EXPECT_FALSE(delta.matchTime(start, ticketAtShow(std::nullopt, end)));
    EXPECT_FALSE(delta.matchTime(start, ticketWithStamps({})));
    // The first text lacks the leading "PT" and the second has more digits than a 64-bit integer
    // can hold. Both end in a refusal, not an exception.
    for (const char* bad : {"30M", "P99999999999999999999D"}) {
        ZoneRule broken = delta;
        broken.deltaStartAt = bad;
        EXPECT_FALSE(broken.matchTime(start, show)) << bad;
    }
    // A delta that moves the window past the representable range is a failure, not a wrap.
    ZoneRule huge = delta;
    // This many days is 9223372022400000000 microseconds, just under the signed 64-bit limit of
    // 9223372036854775807. The duration fits by itself, and it is adding it to a time in 2026 that
    // goes over the limit.
    huge.deltaEndAt = "P106751991D";
    EXPECT_FALSE(huge.matchTime(start, show));
}

TEST(ZoneRulePassage, StampsBelongToTheRuleByIdOrBareKey) {
    const ZoneRule r = rule("WINDOW");
    struct Case {
        std::string stampRuleId;
        bool belongs;
    };
    // Ids match when they are equal as a whole or when their last segments are equal, so "12" and
    // "/other/path/12" both belong to the rule. An empty last segment matches nothing here.
    const Case cases[] = {
        {kRuleIri, true}, {"12", true}, {"/other/path/12", true}, {"13", false}, {"/api/zone_rules/", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.matchesAudit(*stamp(1, kTen, 0, c.stampRuleId)), c.belongs) << c.stampRuleId;
    BarcodeAudit noRule;
    EXPECT_FALSE(r.matchesAudit(noRule));

    // Two ids that end in a slash both have an empty key. Equal full ids still match, but two
    // empty keys do not, otherwise unrelated rules would share their stamps.
    ZoneRule slashEnded = rule("WINDOW");
    slashEnded.id = "/api/zone_rules/";
    EXPECT_TRUE(slashEnded.matchesAudit(*stamp(1, kTen, 0, "/api/zone_rules/")));
    EXPECT_FALSE(slashEnded.matchesAudit(*stamp(1, kTen, 0, "/other/")));
}

TEST(ZoneRulePassage, MinimumIntervalCountsFromTheFirstCountedPassage) {
    ZoneRule r = rule("WINDOW");
    r.minInterval = "PT10M";
    const Ticket one = ticketWithStamps({stamp(1)});
    // The limit is strict: exactly ten minutes after the passage is still refused, and one
    // microsecond more is allowed.
    EXPECT_FALSE(r.matchMinInterval(kTen.add(10min), one));
    EXPECT_TRUE(r.matchMinInterval(kTen.add(10min).add(1us), one));

    // The first stamp that passes the test decides, in list order; others are skipped.
    const Ticket mixed = ticketWithStamps({stamp(9, kTen.add(1h)), stamp(1, kTen.add(1h), std::nullopt),
                                           stamp(1, std::nullopt), stamp(1, kTen.add(1h), 0, "/other/13"),
                                           stamp(6), stamp(1, kTen.add(2h))});
    // The first four stamps are skipped for their type, missing status, missing time and foreign
    // rule. The stamp of type 6 at 10:00 then decides, so 10:11 is allowed and 10:09 is not. The
    // stamp at 12:00 is never reached; if it decided, 10:11 would be refused.
    EXPECT_TRUE(r.matchMinInterval(kTen.add(11min), mixed));
    EXPECT_FALSE(r.matchMinInterval(kTen.add(9min), mixed));

    // Without a counted passage there is nothing to wait for, so the answer is true.
    EXPECT_TRUE(r.matchMinInterval(kTen, ticketWithStamps({stamp(9)})));
    EXPECT_TRUE(r.matchMinInterval(kTen, Ticket{}));
    ZoneRule none = r;
    none.minInterval.reset();
    EXPECT_TRUE(none.matchMinInterval(kTen, one));
    // A duration that cannot be read gives true.
    ZoneRule bad = r;
    bad.minInterval = "10M";
    EXPECT_TRUE(bad.matchMinInterval(kTen, one));
    // A stamp without a type is no passage: the entry behind it still decides.
    EXPECT_FALSE(r.matchMinInterval(kTen.add(5min),
                                    ticketWithStamps({stamp(std::nullopt, kTen.add(1min)), stamp(1)})));
}

TEST(ZoneRulePassage, AllowedPassagesSubtractCancellations) {
    struct Case {
        std::int64_t allowed;
        std::vector<std::optional<std::int64_t>> types;
        bool passageLeft;
    };
    // Types 1, 2, 3 and 6 add a passage, 4 takes one away, and 9 or no type changes nothing. With
    // two allowed, 1, 1, 4 gives 1 and leaves room, while 6, 4, 6, 6 gives 2 and does not. An
    // allowance of 0 or less means no limit.
    const Case cases[] = {
        {0, {1, 1, 1}, true}, {-1, {1}, true},    {2, {1, 1, 4}, true},     {2, {1, 1}, false},
        {2, {1, 9}, true},    {2, {2, 3}, false}, {2, {6, 4, 6, 6}, false}, {2, {std::nullopt, 1}, true},
        {1, {}, true},
    };
    for (const auto& c : cases) {
        ZoneRule r = rule("WINDOW");
        r.allowedPassages = c.allowed;
        std::vector<BarcodeAuditPtr> stamps;
        for (const auto& type : c.types)
            stamps.push_back(stamp(type, std::nullopt, std::nullopt)); // status and time do not matter here
        EXPECT_EQ(r.matchAllowedPassages(ticketWithStamps(stamps)), c.passageLeft)
            << ::testing::PrintToString(c.types);
    }
    ZoneRule r = rule("WINDOW");
    r.allowedPassages = 1;
    // The cancellation belongs to another rule, so it does not give back the passage used here.
    EXPECT_FALSE(r.matchAllowedPassages(ticketWithStamps({stamp(1), stamp(4, kTen, 0, "/other/13")})));
    EXPECT_TRUE(r.matchAllowedPassages(Ticket{}));
}

TEST(ZoneRulePassage, WarningPassagesCountRecentPassagesFromTheThreshold) {
    ZoneRule r = rule("WINDOW");
    r.warningPassages = 2;
    r.warningDelayInterval = "PT1H";
    const DateTime t = kTen.add(1h);
    // Makes a passage that lies the given duration before the tested time of 11:00.
    const auto before = [&](Duration d) { return stamp(1, t.subtract(d)); };
    // The result is the number of recent passages once it reaches the threshold of 2, and 0 below
    // it. Passages 10 and 50 minutes old give 2, while a single one gives 0, not 1.
    EXPECT_EQ(r.getWarningPassagesCount(t, ticketWithStamps({before(10min), before(50min)})), 2);
    EXPECT_EQ(r.getWarningPassagesCount(t, ticketWithStamps({before(10min)})), 0);
    // A passage exactly one hour old is already outside the delay, which leaves one passage, below
    // the threshold.
    EXPECT_EQ(r.getWarningPassagesCount(t, ticketWithStamps({before(10min), before(1h)})), 0);
    // A stamp one minute after the tested time counts too, so the delay limits just how old a
    // passage may be.
    EXPECT_EQ(
        r.getWarningPassagesCount(t, ticketWithStamps({before(10min), before(59min), stamp(1, t.add(1min))})),
        3);
    // Uncounted stamps: no status, a refusal, another rule.
    EXPECT_EQ(r.getWarningPassagesCount(t, ticketWithStamps({before(10min), stamp(1, t, std::nullopt),
                                                             stamp(9, t), stamp(1, t, 0, "/x/13")})),
              0);

    // A rule missing either the threshold or the delay gives no warning, and neither does one with
    // an unreadable delay.
    ZoneRule noThreshold = r;
    noThreshold.warningPassages.reset();
    EXPECT_EQ(noThreshold.getWarningPassagesCount(t, ticketWithStamps({before(1min), before(2min)})), 0);
    ZoneRule noDelay = r;
    noDelay.warningDelayInterval.reset();
    EXPECT_EQ(noDelay.getWarningPassagesCount(t, ticketWithStamps({before(1min), before(2min)})), 0);
    ZoneRule bad = r;
    bad.warningDelayInterval = "1H";
    EXPECT_EQ(bad.getWarningPassagesCount(t, ticketWithStamps({before(1min), before(2min)})), 0);
    // A stamp without a type is no passage, and hides none of the others.
    EXPECT_EQ(
        r.getWarningPassagesCount(t, ticketWithStamps({before(1min), before(2min), stamp(std::nullopt, t)})),
        2);
    EXPECT_EQ(r.getWarningPassagesCount(t, Ticket{}), 0);
}

TEST(ZoneRulePassage, DateTimeIntervalFallsBackToNowFromTheClock) {
    ScopedTimeZone zone("Europe/Paris");
    VirtualTime clock(1'773'569'730'000'000);
    // The tests compare this value exactly with what the rule reads from the same clock later, so
    // the clock must not move between the calls.
    const DateTime now = DateTime::now(clock);
    const DateTime start = DateTime::parse("2026-03-15T20:00:00Z");
    const DateTime end = DateTime::parse("2026-03-15T23:00:00Z");

    ZoneRule window = rule("WINDOW");
    window.startDate = start;
    // The missing end is filled with the current time, although matchTime refuses such a window.
    // An interval given here is no proof that the rule would let the ticket pass.
    EXPECT_EQ(window.getDateTimeInterval(ticketWithStamps({}), clock), (DateTimeInterval{start, now}));

    ZoneRule delta = rule("DELTA");
    delta.deltaStartAt = "PT30M";
    EXPECT_EQ(delta.getDateTimeInterval(ticketAtShow(start, end), clock),
              (DateTimeInterval{start.subtract(30min), end}));
    EXPECT_EQ(delta.getDateTimeInterval(ticketAtShow(start, std::nullopt), clock),
              (DateTimeInterval{start.subtract(30min), now}));
    // Without a show both bounds start from now, and the delta is still applied, which gives an
    // interval from 30 minutes ago until now.
    EXPECT_EQ(delta.getDateTimeInterval(ticketWithStamps({}), clock),
              (DateTimeInterval{now.subtract(30min), now}));
    // One unreadable delta discards both bounds: the start could still be worked out from the
    // show, yet the result is now for both ends.
    delta.deltaEndAt = "soon";
    EXPECT_EQ(delta.getDateTimeInterval(ticketAtShow(start, end), clock), (DateTimeInterval{now, now}));

    const ZoneRule untyped = ZoneRule::fromJson(Json{{"id", kRuleIri}});
    EXPECT_EQ(untyped.getDateTimeInterval(ticketAtShow(start, end), clock), (DateTimeInterval{now, now}));
    EXPECT_FALSE(now.isUtc());
}

} // namespace
} // namespace quorvel::test
