/*
 * Checks how a scan result becomes the title, detail line, icon and colour of the status header.
 * The rules are plain functions over one state struct, so no widget is built: a test fills a
 * ticket, passes it with a verdict through header(), may adjust further fields, and compares what
 * the rules return. A table runs the ticket statuses 0 to 14 on a new ticket for each row, and the
 * single tests cover what needs stamps, dates, a survey or an expiry delay. The expected texts
 * rest on a now of 12:00 on 10 March 2026.
 */
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "ui/scan/scan_status_header_rules.h"

#include "ticket_rules_fixture.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;
using RDS = ResultDisplayStatus;
using Stamp = ResultDisplayStampStatus;

class ScanStatusHeaderRulesTest : public TicketRulesTest {
protected:
    // The state keeps the raw pointer to the ticket, so the ticket must outlive it, and a later
    // change to the ticket shows through the same state. Survey, offline and expiry fields keep
    // their defaults until a test sets them.
    ScanStatusHeaderState header(const Ticket* ticket, std::optional<RDS> verdict,
                                 Stamp stamp = Stamp::unknown) const {
        ScanStatusHeaderState state;
        state.ticket = ticket;
        state.device = myDevice.get();
        state.verdict = verdict;
        state.stampStatus = stamp;
        state.now = now;
        return state;
    }

    // Owned here because header() hands out only a raw pointer to it. A stamp made with this
    // device reads "by my device".
    DevicePtr myDevice = ticketRulesDevice("dev-1", "desktop", "SN1");
};

// One row of the table: the inputs come first, then the three expected results. Rows are filled by
// position, so a field added in the middle shifts the values after it, and the two neighbouring
// bools can be swapped without a compile error.
struct StatusHeaderCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    std::int64_t status;
    RDS verdict;
    Stamp stamp;
    bool external;
    // Cancels the barcode that was read and not the ticket, whose own status stays as the row
    // gives it.
    bool barcodeCanceled;
    const char* title;
    const char* detail;
    ResultIcon icon;
};

class ScanStatusHeaderTableTest : public ScanStatusHeaderRulesTest,
                                  public ::testing::WithParamInterface<StatusHeaderCase> {};

// The ticket gets no stamps here, so the results follow from the status, the verdict, the stamp
// result and the two flags alone.
TEST_P(ScanStatusHeaderTableTest, TitleDetailAndIcon) {
    const auto& c = GetParam();
    Ticket ticket;
    ticket.status = c.status;
    ticket.isScanExternal = c.external;
    // With no stored count and no entries given, the rows of status 14 still expect "1 times
    // today" and not 0.
    ticket.warningPassages.reset();
    if (c.barcodeCanceled) {
        ticket.barcodeRead = std::make_shared<Barcode>();
        // Status 1 on the barcode leads to "Barcode canceled" even though the ticket itself has
        // status 0.
        ticket.barcodeRead->status = 1;
    }
    const auto state = header(&ticket, c.verdict, c.stamp);
    EXPECT_EQ(scanStatusTitle(state), QString::fromUtf8(c.title));
    // An empty and a null QString compare equal, so a row with "" accepts either.
    EXPECT_EQ(scanStatusDetail(state).text, QString::fromUtf8(c.detail));
    EXPECT_EQ(scanStatusIcon(state), c.icon);
}

using I = ResultIcon;
// A valid stamp wins over a warning: statuses 0, 13 and 14 read "Proof" or "Already passed" at
// first and "Valid" once stamped. The external flag matters for status 14, where the count moves
// from the detail up into the title. The verdict alone does not settle the text: status 9 is
// valid, yet reads "Marked down" with the restore icon.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ScanStatusHeaderTableTest,
    ::testing::Values(
        StatusHeaderCase{"valid", 0, RDS::valid, Stamp::unknown, false, false, "Valid", "", I::checkCircle},
        StatusHeaderCase{"proofPending", 0, RDS::warning, Stamp::unknown, false, false, "Proof", "",
                         I::questionMark},
        StatusHeaderCase{"proofStamped", 0, RDS::warning, Stamp::valid, false, false, "Valid", "",
                         I::checkCircle},
        StatusHeaderCase{"barcodeCanceledKeepsStatusZero", 0, RDS::notValid, Stamp::unknown, false, true,
                         "Not valid", "Barcode canceled", I::crossedCircle},
        StatusHeaderCase{"canceled", 1, RDS::notValid, Stamp::unknown, false, false, "Canceled",
                         "Ticket canceled", I::crossedCircle},
        StatusHeaderCase{"refunded", 10, RDS::notValid, Stamp::unknown, false, false, "Canceled",
                         "Ticket refunded by insurance", I::crossedCircle},
        StatusHeaderCase{"unknownBarcode", 2, RDS::notValid, Stamp::unknown, false, false, "Unknown", "",
                         I::crossedCircle},
        StatusHeaderCase{"neverProducedSeven", 7, RDS::notValid, Stamp::unknown, false, false, "Unknown", "",
                         I::crossedCircle},
        StatusHeaderCase{"noRules", 3, RDS::notValid, Stamp::unknown, false, false, "Not valid",
                         "No rules enabled", I::crossedCircle},
        StatusHeaderCase{"noValidRules", 4, RDS::notValid, Stamp::unknown, false, false, "Not valid",
                         "Incorrect schedule", I::crossedCircle},
        StatusHeaderCase{"refused", 8, RDS::notValid, Stamp::unknown, false, false, "Not valid",
                         "Incorrect schedule", I::crossedCircle},
        StatusHeaderCase{"priceExcluded", 6, RDS::notValid, Stamp::unknown, false, false, "Not valid",
                         "Price excluded", I::crossedCircle},
        StatusHeaderCase{"gateExcluded", 11, RDS::notValid, Stamp::unknown, false, false, "Not valid",
                         "Gate excluded", I::crossedCircle},
        StatusHeaderCase{"validityPeriod", 12, RDS::notValid, Stamp::unknown, false, false, "Not valid",
                         "Incorrect validity period", I::crossedCircle},
        StatusHeaderCase{"allPassedNeverEntered", 5, RDS::notValid, Stamp::unknown, false, false,
                         "No rules enabled", "", I::crossedCircle},
        StatusHeaderCase{"markedDownIsValidWithRestoreArrow", 9, RDS::valid, Stamp::unknown, false, false,
                         "Marked down", "", I::restore},
        StatusHeaderCase{"minInterval", 13, RDS::warning, Stamp::unknown, false, false, "Already passed",
                         "Min interval not respected", I::crossedCircle},
        StatusHeaderCase{"minIntervalStamped", 13, RDS::warning, Stamp::valid, false, false, "Valid", "",
                         I::checkCircle},
        StatusHeaderCase{"externalMinIntervalOneEntry", 13, RDS::warning, Stamp::unknown, true, false,
                         "Already passed", "Min interval not respected", I::crossedCircle},
        StatusHeaderCase{"warningPassagesLocal", 14, RDS::warning, Stamp::unknown, false, false,
                         "Already passed", "Already stamped\n1 times today", I::crossedCircle},
        StatusHeaderCase{"warningPassagesExternal", 14, RDS::warning, Stamp::unknown, true, false,
                         "Already stamped\n1 times today", "", I::crossedCircle},
        StatusHeaderCase{"warningPassagesStamped", 14, RDS::warning, Stamp::valid, false, false, "Valid", "",
                         I::checkCircle}),
    [](const auto& info) { return std::string(info.param.name); });

// The rules must accept a null ticket and an empty verdict. Texts and icon then stay empty, while
// the colour, which has no empty value, falls back to red.
TEST_F(ScanStatusHeaderRulesTest, WithoutTicketOrSurveyEverythingIsEmptyAndRed) {
    const auto state = header(nullptr, std::nullopt);
    EXPECT_EQ(scanStatusTitle(state), QString());
    EXPECT_EQ(scanStatusDetail(state).text, QString());
    EXPECT_EQ(scanStatusIcon(state), ResultIcon::none);
    EXPECT_EQ(scanStatusColor(state), result_colors::kRed);
}

// The title has an order of precedence: a blocking survey first, then the offline validation, then
// the ticket's own status.
TEST_F(ScanStatusHeaderRulesTest, SurveyAndOfflineValidationTakeTheTitle) {
    Ticket ticket;
    ticket.status = TicketStatus::noRules;
    auto state = header(&ticket, RDS::notValid);
    // Without this flag the same ticket would read "Not valid"; the flag changes both title and
    // colour.
    state.offlineEntryValidated = true;
    EXPECT_EQ(scanStatusTitle(state), QStringLiteral("Entry validated"));
    EXPECT_EQ(scanStatusColor(state), result_colors::kGreen);
    // The offline flag is still set here, so this check proves that the survey wins over it.
    state.isBlockingSurveyActive = true;
    state.surveyStatusText = SurveyStatusText::surveyPending;
    EXPECT_EQ(scanStatusTitle(state), QStringLiteral("Please complete the survey"));
    EXPECT_EQ(scanStatusIcon(state), ResultIcon::questionMark);
}

// The stamp names "agent", yet the text says "by my device": for a stamp from this device the
// author's name is not used.
TEST_F(ScanStatusHeaderRulesTest, AllPassedShowsTheLastEntryAndItsAuthor) {
    Ticket ticket;
    ticket.status = TicketStatus::allPassed;
    // The title reads "Already passed" with a count of 0, so the stamp in the list is enough to
    // show an entry. The table's row of status 5 has no stamp and reads "No rules enabled".
    ticket.passCount = 0;
    ticket.barcodeAudits = BarcodeAuditList{
        ticketRulesStamp(BarcodeAuditType::marked, ticketRulesAgo(now, 30s), "agent", myDevice)};
    const auto state = header(&ticket, RDS::notValid);
    EXPECT_EQ(scanStatusTitle(state), QStringLiteral("Already passed"));
    EXPECT_EQ(scanStatusDetail(state).text, QStringLiteral("since 30 seconds\nby my device"));
}

// Ages up to 60 seconds are written in seconds, up to 60 whole minutes in minutes, and older ones
// as a date. Minutes are rounded down: 61 / 60 gives 1 and 3659 / 60 gives 60, while 3660 seconds
// make 61 minutes and so the date, 12:00 less 61 minutes being 10:59. Both 0 and 1 take the
// singular.
TEST_F(ScanStatusHeaderRulesTest, LastEntryAgeBoundaries) {
    // Not this device, so the second line gives the author's name.
    const auto device = ticketRulesDevice("other", "tablet", "SN9");
    const struct {
        std::chrono::seconds age;
        const char* text;
    } cases[] = {
        {0s, "since 0 second"},
        {1s, "since 1 second"},
        {60s, "since 60 seconds"},
        {61s, "since 1 minute"},
        {60min + 59s, "since 60 minutes"},
        {61min, "on 03/10/26 at 10:59"},
    };
    for (const auto& c : cases) {
        Ticket ticket;
        ticket.barcodeAudits = BarcodeAuditList{
            ticketRulesStamp(BarcodeAuditType::markedManual, ticketRulesAgo(now, c.age), "Ann", device)};
        EXPECT_EQ(lastMarkedText(ticket, myDevice.get(), now), QString::fromUtf8(c.text) + "\nby Ann")
            << c.age.count();
    }
}

// The mark-down is the newest stamp but is no entry, the stamp without a time is passed over, and
// of the two at 00:30 the first in the list is kept. Hour 0 is written as 24 without moving the
// date, so 00:30 on 9 March becomes 24:30 on 9 March.
TEST_F(ScanStatusHeaderRulesTest, LastEntryPicksTheLatestEntryAndWritesMidnightAsTwentyFour) {
    Ticket ticket;
    const auto halfPastMidnight = DateTime::parse("2026-03-09T00:30:00");
    ticket.barcodeAudits = BarcodeAuditList{
        ticketRulesStamp(BarcodeAuditType::markedDown, ticketRulesAgo(now, 5s), "late mark-down"),
        ticketRulesStamp(BarcodeAuditType::marked, halfPastMidnight, "first"),
        ticketRulesStamp(BarcodeAuditType::marked, halfPastMidnight, "same time, later in list"),
        ticketRulesStamp(BarcodeAuditType::marked, DateTime::parse("2026-03-08T10:00:00"), "older"),
        ticketRulesStamp(BarcodeAuditType::marked, std::nullopt, "no time")};
    EXPECT_EQ(lastMarkedText(ticket, nullptr, now), QStringLiteral("on 03/09/26 at 24:30\nby first"));
    // A ticket without stamps gives an empty text, not a "since" with nothing after it.
    Ticket none;
    EXPECT_EQ(lastMarkedText(none, nullptr, now), QString());
}

// The second line takes the agent if there is one, else the device's type, and is left out when
// the stamp has neither.
TEST_F(ScanStatusHeaderRulesTest, WhoFallsBackFromAgentToDeviceType) {
    Ticket ticket;
    // Same id but no serial number: not this device.
    ticket.barcodeAudits =
        BarcodeAuditList{ticketRulesStamp(BarcodeAuditType::marked, ticketRulesAgo(now, 2s), std::nullopt,
                                          ticketRulesDevice("dev-1", "kiosk", std::nullopt))};
    EXPECT_EQ(lastMarkedText(ticket, myDevice.get(), now), QStringLiteral("since 2 seconds\nby kiosk"));
    ticket.barcodeAudits =
        BarcodeAuditList{ticketRulesStamp(BarcodeAuditType::marked, ticketRulesAgo(now, 2s))};
    EXPECT_EQ(lastMarkedText(ticket, myDevice.get(), now), QStringLiteral("since 2 seconds"));
}

// An entry at exactly 00:00:00 belongs to today and one a second earlier does not. Forced entries
// count, mark-downs do not, so two of the four stamps remain.
TEST_F(ScanStatusHeaderRulesTest, WarningCountsUseTodaysEntriesFromLocalMidnight) {
    Ticket ticket;
    ticket.status = TicketStatus::minInterval;
    ticket.isScanExternal = true;
    // A stored count of 0 gives way to the counted entries, which is why the title below says 2.
    ticket.warningPassages = 0;
    ticket.barcodeAudits = BarcodeAuditList{
        ticketRulesStamp(BarcodeAuditType::marked, DateTime::parse("2026-03-10T00:00:00")),
        ticketRulesStamp(BarcodeAuditType::markedWithForce, DateTime::parse("2026-03-10T08:00:00")),
        ticketRulesStamp(BarcodeAuditType::markedDown, DateTime::parse("2026-03-10T09:00:00")),
        ticketRulesStamp(BarcodeAuditType::marked, DateTime::parse("2026-03-09T23:59:59"))};
    EXPECT_EQ(countMarkedAuditsToday(ticket, now), 2);
    // With two entries an external ticket of status 13 shows the count as its title; the table's
    // row without entries keeps "Already passed".
    EXPECT_EQ(scanStatusTitle(header(&ticket, RDS::warning)),
              QStringLiteral("Already stamped\n2 times today"));
    // A stored count above zero is used as it stands, 5 here against 2 counted entries.
    ticket.warningPassages = 5;
    EXPECT_EQ(warningPassageDisplayCount(ticket, now), 5);
    ticket.status = TicketStatus::warningPassages;
    // Once the ticket is not external, the same words appear in the detail line.
    ticket.isScanExternal = false;
    ticket.warningPassages = 2;
    EXPECT_EQ(scanStatusDetail(header(&ticket, RDS::warning)).text,
              QStringLiteral("Already stamped\n2 times today"));
}

// The ticket ends in three days: a delay of 7 days covers that and raises the alert, a delay of 2
// does not. The alert changes only the detail, so title and header colour stay those of a valid
// ticket.
TEST_F(ScanStatusHeaderRulesTest, ExpiryAlertFollowsTheDelaySetting) {
    Ticket ticket;
    ticket.status = TicketStatus::valid;
    ticket.validityEndAt = now.add(std::chrono::days(3));
    auto state = header(&ticket, RDS::valid);
    state.expiryAlertDays = 7;
    const auto alert = scanStatusDetail(state);
    EXPECT_EQ(alert.text, QStringLiteral("Expiration date\n03/13/26"));
    EXPECT_TRUE(alert.orange);
    EXPECT_EQ(scanStatusTitle(state), QStringLiteral("Valid"));
    EXPECT_EQ(scanStatusColor(state), result_colors::kGreen);
    state.expiryAlertDays = 2;
    EXPECT_EQ(scanStatusDetail(state).text, QString());
    EXPECT_FALSE(scanStatusDetail(state).orange);
}

// The detail is bold whenever it is drawn orange: turned orange by itself, or orange as the whole header.
TEST_F(ScanStatusHeaderRulesTest, TheDetailIsBoldWheneverItIsOrange) {
    // The tickets all end in three days, but a delay of 0 leaves the alert off. Only
    // "expiringOnGreen" raises it, which makes the detail orange under a green header.
    const struct {
        const char* name;
        std::int64_t status;
        RDS verdict;
        Stamp stamp;
        std::int64_t expiryAlertDays;
        QRgb color;
        bool bold;
    } cases[] = {
        {"minInterval", TicketStatus::minInterval, RDS::warning, Stamp::unknown, 0, result_colors::kOrange,
         true},
        {"warningPassages", TicketStatus::warningPassages, RDS::warning, Stamp::unknown, 0,
         result_colors::kOrange, true},
        {"minIntervalStamped", TicketStatus::minInterval, RDS::warning, Stamp::valid, 0,
         result_colors::kGreen, false},
        {"expiringOnGreen", TicketStatus::valid, RDS::valid, Stamp::unknown, 7, result_colors::kOrange, true},
        {"noValidRules", TicketStatus::noValidRules, RDS::notValid, Stamp::unknown, 0, result_colors::kRed,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ticket ticket;
        ticket.status = c.status;
        ticket.validityEndAt = now.add(std::chrono::days(3));
        auto state = header(&ticket, c.verdict, c.stamp);
        state.expiryAlertDays = c.expiryAlertDays;
        // The style needs both arguments: the state for the header's colour and the detail for its
        // own orange flag.
        const auto style = scanStatusDetailStyle(state, scanStatusDetail(state));
        EXPECT_EQ(style.color, c.color);
        EXPECT_EQ(style.bold, c.bold);
    }
}

// The text is the additional info of the checkExternal stamp, word for word; a valid ticket has no
// detail by status alone.
TEST_F(ScanStatusHeaderRulesTest, ExternalTicketShowsTheCheckText) {
    Ticket ticket;
    ticket.status = TicketStatus::valid;
    ticket.isScanExternal = true;
    auto audit = ticketRulesStamp(BarcodeAuditType::checkExternal, now);
    audit->additionalInfo = "Seat 12 checked";
    ticket.barcodeAudits = BarcodeAuditList{audit};
    EXPECT_EQ(scanStatusDetail(header(&ticket, RDS::valid)).text, QStringLiteral("Seat 12 checked"));
}

// With an option set, a marked-down ticket keeps its restore icon and a warning gives the question
// mark. In the last check the verdict is still a warning, but without a ticket the icon is the
// check mark.
TEST_F(ScanStatusHeaderRulesTest, SurveyOptionIconsFollowTheTicketStatus) {
    SurveyOption option;
    Ticket ticket;
    ticket.status = TicketStatus::markedDown;
    auto state = header(&ticket, RDS::valid);
    state.surveyOption = &option;
    EXPECT_EQ(scanStatusIcon(state), ResultIcon::restore);
    ticket.status = TicketStatus::valid;
    state.verdict = RDS::warning;
    EXPECT_EQ(scanStatusIcon(state), ResultIcon::questionMark);
    state.ticket = nullptr;
    EXPECT_EQ(scanStatusIcon(state), ResultIcon::checkCircle);
}

} // namespace
} // namespace quorvel::test
