/*
 * Runs the scan screen as a whole: a barcode goes in through the field, the reader or the session,
 * and the tests read back the stored stamps, the counter, the panel's colour, the open dialogs and
 * the requests that reached the server. Settings, tickets and server faults are put in place
 * before the step that depends on them. Time is virtual: the repeat filter, synchronisation,
 * lookup time-out and toast move when time->advance() is called, and settle() then lets the
 * pending work run. What finishes in its own time is awaited with QTest::qWaitFor under a real
 * limit.
 */
#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/application/scan/scan_session.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/menu_action_button_with_icon_widget.h"
#include "ui/common/warning_toast.h"
#include "ui/scan/manual_counter_widget.h"
#include "ui/scan/scan_barcode_audit_choice_widget.h"
#include "ui/scan/scan_result_signal.h"
#include "ui/scan/scan_resume_overlay.h"
#include "ui/scan/scan_zone_rule_choice_widget.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/setup/gauge_dialog_widget.h"
#include "ui/shell/all_access_config_resume_widget.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/nav_bar_action_button_widget.h"
#include "ui/theme/custom_theme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// Exact values: the tests compare the panel's colour with ==, and the gate rows test looks for
// their hex names in a style sheet.
const QColor scanGreen(0x27, 0xA8, 0x3C);
const QColor scanRed(0xD9, 0x31, 0x31);

// Each class of result has its sound and its own vibration pattern, which starts with a pause.
TEST(ScanResultSignalTest, EachClassVibratesItsPatternAndPlaysItsSound) {
    using RDS = ResultDisplayStatus;
    using Stamp = ResultDisplayStampStatus;
    // The numbers alternate between pause and vibration in milliseconds, so "0 200 100 200" starts
    // at once, vibrates 200, rests 100 and vibrates 200. In the "stamped" case the stamp decides
    // over the verdict: notValid with a valid stamp still gives the valid signal.
    const struct {
        const char* name;
        RDS verdict;
        Stamp stamp;
        std::string pattern;
        std::string sound;
    } cases[] = {
        {"valid", RDS::valid, Stamp::unknown, "pattern 0 200 100 200 @255", "assets/sounds/valid.wav"},
        {"stamped", RDS::notValid, Stamp::valid, "pattern 0 200 100 200 @255", "assets/sounds/valid.wav"},
        {"warning", RDS::warning, Stamp::unknown, "pattern 0 300 100 300 100 300 @255",
         "assets/sounds/warning.ogg"},
        {"not valid", RDS::notValid, Stamp::notValid, "pattern 0 1000 @255", "assets/sounds/notvalid.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New recorders for each case, so the lists compared below hold the calls of one animate()
        // alone.
        auto time = std::make_shared<VirtualTime>();
        auto vibration = std::make_shared<RecordingVibration>();
        vibration->vibrator = true;
        vibration->custom = true;
        vibration->time = time;
        auto sounds = std::make_shared<std::vector<std::string>>();
        ScanResultSignal signal(vibration, std::make_shared<RecordingSoundPlayer>(sounds, false), time);
        runTask(signal.animate(c.verdict, c.stamp));
        EXPECT_EQ(vibration->calls, std::vector<std::string>{c.pattern});
        EXPECT_EQ(*sounds, (std::vector<std::string>{"source:" + c.sound, "play:" + c.sound}));
    }
}

// Follows one stamp all the way: stored with status 0 by the scan, counted from 41 to 42, sent at
// the five-second tick, and then given status 1.
TEST_F(ScanScreenTest, AValidScanIsCommittedShownCountedAndSentAtTheNextSynchronisation) {
    settings->setAutomaticStamp(true);
    settings->setScanManualCounter(41);
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("VALID-1"));

    EXPECT_EQ(panelColour(), scanGreen);
    auto stamps = storedStamps();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].type, BarcodeAuditType::marked);
    EXPECT_EQ(stamps[0].status, 0);
    EXPECT_EQ(stamps[0].ticket, "/api/tickets/1");
    EXPECT_EQ(stamps[0].rule, "/api/zone_rules/1");
    EXPECT_EQ(stamps[0].device, "/api/scan/devices/1");
    EXPECT_EQ(manualCounter(), 42);
    EXPECT_EQ(settings->getScanManualCounter(), 42);
    // No search of the typed text follows a second later.
    time->advance(1s);
    settle();
    EXPECT_EQ(storedStamps().size(), 1u);

    // With the second already advanced above, this makes five seconds since the scan.
    time->advance(4s); // the synchronisation's tick
    ASSERT_TRUE(QTest::qWaitFor([this] { return !stampEndpoints->records().empty(); }, 5000));
    (void)QTest::qWaitFor([this] { return storedStamps().at(0).status == 1; }, 5000);
    // The stamp's arrival and the local change to status 1 are separate moments, hence the two
    // waits. The count is read after both, so a stamp sent twice in between would show.
    EXPECT_EQ(stampEndpoints->records().size(), 1u);
    EXPECT_EQ(storedStamps().at(0).status, 1);
    // A stamp has a plain number as its id until it is sent. The slash shows that the row got
    // another id with the synchronisation.
    EXPECT_NE(storedStamps().at(0).id.find('/'), std::string::npos);
}

// A failed sending must neither lose the stamp nor mark it as sent. It stays at status 0 and
// leaves at the next tick once the fault is cleared, and the endpoint then holds it once.
TEST_F(ScanScreenTest, AStampWaitsWhileTheServerIsDownAndGoesAtTheFirstTickAfter) {
    settings->setAutomaticStamp(true);
    ASSERT_TRUE(openScan());
    server->addFault("POST", QString::fromLatin1(FakeStampEndpoints::anyPath), Fault::drop().always());
    scan(QStringLiteral("VALID-1"));
    time->advance(5s);
    settle();
    (void)QTest::qWaitFor([this] { return !server->requestsTo(FakeStampEndpoints::stampPath).empty(); },
                          3000);
    settle();
    // The wait above looks for a request that reached the server. The connection was dropped, so
    // no stamp is recorded there and the local row has to stay unsent.
    EXPECT_TRUE(stampEndpoints->records().empty());
    EXPECT_EQ(storedStamps().at(0).status, 0);
    server->clearFaults();
    time->advance(5s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !stampEndpoints->records().empty(); }, 5000));
    EXPECT_EQ(stampEndpoints->records().size(), 1u);
}

// Ten seconds cover two synchronisation ticks, and a stamp is waiting to be sent, yet a screen
// that was replaced may make no request.
TEST_F(ScanScreenTest, AClosedScreenSendsNothing) {
    settings->setAutomaticStamp(true);
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("VALID-1"));
    navigator->resetTo(new QWidget, QStringLiteral("/other"));
    settle();
    // Cleared after settle(), so requests made while the scan screen was still open are not held
    // against the closed one.
    server->clearRequests();
    time->advance(10s);
    settle();
    EXPECT_TRUE(server->requests().empty());
}

struct ScanCase {
    std::string name;
    QString barcode;
    bool automatic;
    bool online;
    std::int64_t externalLevel;
    // The complete list of types expected in the table after the scan; empty when the decision
    // writes nothing.
    std::vector<std::int64_t> types;
    QColor colour;
};

// With automatic stamping off, a cancelled ticket is still recorded while a valid one is shown
// green and writes nothing. An unknown barcode is recorded as unknown or as unknownOffline,
// depending on the connection.
TEST_F(ScanScreenTest, EachScanWritesWhatItsDecisionAsks) {
    const std::vector<ScanCase> cases{
        {"cancelled, auto off", "CANCEL-1", false, true, 1, {BarcodeAuditType::ticketCanceled}, scanRed},
        {"valid, auto off", "VALID-1", false, true, 1, {}, scanGreen},
        {"unknown, level 0", "NOBODY-1", true, true, 0, {BarcodeAuditType::unknown}, scanRed},
        {"unknown offline", "NOBODY-2", true, false, 1, {BarcodeAuditType::unknownOffline}, scanRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // storedTypes() is compared with the case's whole list, so stamps of the case before would
        // make it too long.
        database->connection().exec("DELETE FROM barcode_audits");
        settings->setAutomaticStamp(c.automatic);
        settings->setExternalCheckLevel(c.externalLevel);
        health->online = c.online;
        // Runs the connection check now, so the changed health is known before the screen opens
        // and scans.
        runTask(ServiceLocator::instance().get<NetworkConnectionManager>()->checkConnection());
        ASSERT_TRUE(openScan());
        server->clearRequests();
        scan(c.barcode);
        EXPECT_EQ(storedTypes(), c.types);
        EXPECT_EQ(panelColour(), c.colour);
        // No case may look the barcode up on the server: the first two tickets are stored locally,
        // and the unknown ones are held back by level 0 or by being offline.
        EXPECT_TRUE(
            server->requestsTo(QStringLiteral("/api/ticket/tickets/zone/5/barcode/") + c.barcode).empty());
    }
}

// Reads the ticket area's colour when the line a watcher outside the process waits for is written.
class DecisionLineWatch final : public LogPrinter {
public:
    explicit DecisionLineWatch(std::function<QColor()> panelColour) : _panelColour(std::move(panelColour)) {}
    // The colour is read inside the call that prints the line, so it is the colour at that instant
    // and not the one the screen settles on later.
    void print(const LogRecord& record) override {
        if (record.message.find("decision shown for") != std::string::npos) {
            colours.push_back(_panelColour());
        }
    }
    std::vector<QColor> colours;

private:
    std::function<QColor()> _panelColour;
};

// The steps of one scan (looking up, decided, stamped) are drawn once, at their end; the line "decision
// shown" waits for that drawing, so a watcher never reads the previous scan's result after it.
TEST_F(ScanScreenTest, TheDecisionLineComesOnceTheTicketAreaShowsTheDecision) {
    settings->setAutomaticStamp(true);
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("CANCEL-1"));
    ASSERT_EQ(panelColour(), scanRed);
    // Added after the cancelled ticket has turned the panel red, so one line is expected, for
    // VALID-1. Written before the panel was redrawn, it would record red instead of green.
    auto watch = std::make_shared<DecisionLineWatch>([this] { return panelColour(); });
    Logger::instance().addPrinter(watch, LogLevel::info);
    scan(QStringLiteral("VALID-1"));
    // The watch calls back into this test object. It is removed as soon as the scan is over, so no
    // later message can reach a fixture that is gone.
    Logger::instance().removePrinter(watch);
    EXPECT_EQ(watch->colours, std::vector<QColor>{scanGreen});
    EXPECT_EQ(storedTypes(),
              (std::vector<std::int64_t>{BarcodeAuditType::ticketCanceled, BarcodeAuditType::marked}));
}

// A question the session asks while a pushed screen covers the scan screen (as the automatic download's
// screen does) opens nothing over that screen and holds nothing: back on the scan screen, the next barcode
// is decided.
TEST_F(ScanScreenTest, AQuestionAskedUnderAPushedScreenHoldsNothingOnceBack) {
    settings->setAutomaticStamp(true);
    // A QPointer, because the screen is used again after another route was pushed over it and
    // taken off; the check after the pop relies on its being the same object.
    QPointer<ScanTicketsScreen> covered = openScan();
    ASSERT_TRUE(covered);
    navigator->push(QString(RouteName::logsViewer));
    settle();
    // Handed to the session directly, since another screen covers the scan field.
    covered->session().scan(ScanRequest::typed("SHARED")); // two tickets: the agent would have to choose
    (void)QTest::qWaitFor([&] { return !covered->session().state().isSearchTicket(); }, 5000);
    settle();
    EXPECT_EQ(find<QWidget>(QStringLiteral("ticketChoiceDialog")), nullptr);
    // If the unasked question still counted as open, the session would go on waiting for an answer
    // that no one can give.
    EXPECT_FALSE(covered->session().isBlocked());

    ASSERT_TRUE(navigator->pop());
    settle();
    ASSERT_EQ(screen(), covered.data());
    scan(QStringLiteral("VALID-1"));
    EXPECT_EQ(panelColour(), scanGreen);
    EXPECT_EQ(storedTypes(), std::vector<std::int64_t>{BarcodeAuditType::marked});
}

// The agent may admit an unknown barcode while offline. The refusal stays stored and an
// offlineAccepted row joins it, with no ticket and no rule because none was found. The counter
// stays at 0.
TEST_F(ScanScreenTest, AnUnknownBarcodeOfflineIsValidatedOnceWithoutCounting) {
    settings->setOfflineEntryValidationEnable(true);
    health->online = false;
    runTask(ServiceLocator::instance().get<NetworkConnectionManager>()->checkConnection());
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("NOBODY-3"));
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t>{BarcodeAuditType::unknownOffline}));
    click(QStringLiteral("scanValidateOfflineEntryButton"));
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t>{BarcodeAuditType::unknownOffline,
                                                        BarcodeAuditType::offlineAccepted}));
    const auto stamps = storedStamps();
    EXPECT_EQ(stamps.back().ticket, "");
    EXPECT_EQ(stamps.back().rule, "");
    // The button leaves once it is used, and the panel turns from refused to green.
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("scanValidateOfflineEntryButton"))->isVisible());
    EXPECT_EQ(panelColour(), scanGreen);
    EXPECT_EQ(settings->getScanManualCounter(), 0);
}

// This barcode is checked by a POST to the server, and online no stamp is stored here. When the
// check fails offline, the scan falls back to a local unknownOffline stamp.
TEST_F(ScanScreenTest, AnExternalFamilyIsVerifiedByTheServerAndNothingIsWrittenHere) {
    settings->setAutomaticStamp(true);
    ticketEndpoints->addExternalTicket("PMP123456789",
                                       Json{{"@id", "/api/ticket/tickets/31"}, {"status", 0}});
    ASSERT_TRUE(openScan());
    // Opening the screen makes requests of its own; they are cleared so that the single POST
    // counted below belongs to the scan.
    server->clearRequests();
    scan(QStringLiteral("PMP123456789"));
    const auto posts = server->requestsTo(QStringLiteral("/api/scan/external"));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].json()["mode"], "scan_live");
    EXPECT_TRUE(storedStamps().empty());

    // Offline, a failing verification ends in the placeholder, stamped offline.
    health->online = false;
    runTask(ServiceLocator::instance().get<NetworkConnectionManager>()->checkConnection());
    server->addFault("POST", "/api/scan/external", Fault::html(500, "<html>down</html>"));
    // Past the five-second repeat filter, which would otherwise ignore the same barcode and leave
    // no stamp to check.
    time->advance(6s);
    scan(QStringLiteral("PMP123456789"));
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t>{BarcodeAuditType::unknownOffline}));
}

// One barcode with two tickets cannot be decided without the agent. The ticket chosen is shown
// with its green verdict, but automatic stamping does not apply to it, so the table stays empty.
TEST_F(ScanScreenTest, TwoTicketsOfOneBarcodeAreChosenByHandAndTheChoiceWritesNothing) {
    settings->setAutomaticStamp(true);
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("SHARED"));
    ASSERT_NE(find<QWidget>(QStringLiteral("ticketChoiceDialog")), nullptr);
    click(QStringLiteral("ticketChoiceRow0"));
    EXPECT_EQ(find<QWidget>(QStringLiteral("ticketChoiceDialog")), nullptr);
    ASSERT_TRUE(currentTicket());
    EXPECT_TRUE(storedStamps().empty());
    EXPECT_EQ(panelColour(), scanGreen);
}

// Eight tickets on one barcode: each row keeps the height its texts need and the list scrolls; Tab brings
// the last row into view.
TEST_F(ScanScreenTest, ManyTicketsOfOneBarcodeAreChosenFromAScrollingList) {
    // Ids 70 to 77, all with the barcode EIGHT.
    std::vector<Ticket> tickets;
    for (int i = 0; i < 8; ++i)
        tickets.push_back(Ticket::fromJson(ticketJson(std::to_string(70 + i), {"EIGHT"})));
    database->insertOrUpdateAllTickets(tickets);
    ASSERT_TRUE(openScan(QSize(1280, 720)));
    scan(QStringLiteral("EIGHT"));
    auto* scroll = find<QScrollArea>(QStringLiteral("choiceCardsScroll"));
    ASSERT_NE(scroll, nullptr);
    // A maximum above 0 means that the content is higher than the visible part. Without it the Tab
    // check below would prove nothing.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    for (int i = 0; i < 8; ++i) {
        auto* row = find<QWidget>(QStringLiteral("ticketChoiceRow%1").arg(i));
        ASSERT_NE(row, nullptr);
        // Equality with the size hint shows that the layout did not squeeze the rows to fit all
        // eight.
        EXPECT_EQ(row->height(), row->sizeHint().height()) << i;
    }
    auto* before = find<QWidget>(QStringLiteral("ticketChoiceRow6"));
    // The focus starts on the last row but one, so a single Tab reaches row 7, which the list must
    // then scroll into view.
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    settle();
    auto* last = find<QWidget>(QStringLiteral("ticketChoiceRow7"));
    ASSERT_TRUE(last->hasFocus());
    // Mapped to the viewport, the rectangle is relative to what is visible, so containment means
    // that the whole row can be seen.
    const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
    if (!screenshotFolder().isEmpty())
        saveScreenshot(QStringLiteral("ticket_choice_eight_1280x720"));
}

TEST_F(ScanScreenTest, TheRepeatFilterIgnoresTheSameTextForFiveSecondsCutAsItIsKept) {
    settings->setAutomaticStamp(true);
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("VALID-2"));
    time->advance(5s);
    scan(QStringLiteral("VALID-2")); // exactly 5 s: ignored
    EXPECT_EQ(storedStamps().size(), 1u);
    // Now 5.001 s after the accepted scan, so the text counts again. It also shows that the
    // ignored scan did not restart the five seconds: measured from that one, just 1 ms would have
    // passed.
    time->advance(1ms);
    scan(QStringLiteral("VALID-2"));
    EXPECT_EQ(storedStamps().size(), 2u);

    // The filter compares with a kept copy that is cut in length. If the new text were not cut the
    // same way, 300 characters would never equal the copy and the repeat would get through.
    const QString longText(300, QLatin1Char('L'));
    time->advance(6s);
    scan(longText);
    // What the first long scan writes is not the point here; its count is the base that the repeat
    // must leave unchanged.
    const auto afterFirst = storedStamps().size();
    time->advance(1s);
    scan(longText);
    EXPECT_EQ(storedStamps().size(), afterFirst);
}

// A lookup without an answer ends by itself after 60 seconds with a stored unknown stamp. A
// barcode typed meanwhile is refused and not queued, so it leaves no row until it is scanned
// again.
TEST_F(ScanScreenTest, AHungServerEndsInThePlaceholderAfterTheTimeOutAndScanningGoesOn) {
    ASSERT_TRUE(openScan());
    server->addFault("GET", "/api/ticket/tickets/zone/*", Fault::hang());
    QLineEdit* field = scanField();
    // Typed key by key, because the test has to stop in the middle of a lookup that stays open
    // until the clock is advanced.
    QTest::keyClicks(field, QStringLiteral("NOBODY-9"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(server->waitForRequests(1));
    EXPECT_TRUE(isSearchTicket());
    // A scan during the lookup, typed where the keyboard sends it (the field's box holds the focus): the toast
    // only, and no fragment is looked up.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("VALID-1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_NE(find<QWidget>(QStringLiteral("scanWarningToast")), nullptr);
    time->advance(60s);
    waitForLookup();
    EXPECT_FALSE(isSearchTicket());
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t>{BarcodeAuditType::unknown}));
    // Switched on at this point so that the last scan ends in a marked stamp, which shows that the
    // screen takes barcodes again after the time-out.
    settings->setAutomaticStamp(true);
    scan(QStringLiteral("VALID-1"));
    EXPECT_EQ(storedTypes(),
              (std::vector<std::int64_t>{BarcodeAuditType::unknown, BarcodeAuditType::marked}));
}

// A lookup under way holds the field: disabled, at half opacity and deaf to the pointer, with the focus kept
// in its box so that no other control takes what is typed meanwhile; those keys are refused with the toast.
TEST_F(ScanScreenTest, WhileALookupWaitsTheFieldIsDimmedAndDisabledAndKeysTypedMeanwhileAreRefused) {
    ASSERT_TRUE(openScan(tablet));
    server->addFault("GET", "/api/ticket/tickets/zone/*", Fault::hang());
    QLineEdit* field = scanField();
    ASSERT_NE(field, nullptr);
    // The box around the field carries the dimming and holds the focus during a lookup, because a
    // disabled widget cannot keep the keyboard focus itself.
    QWidget* box = field->parentWidget();
    QTest::keyClicks(field, QStringLiteral("NOBODY-9"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(server->waitForRequests(1));
    settle();
    ASSERT_TRUE(isSearchTicket());
    EXPECT_FALSE(field->isEnabled());
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(box->graphicsEffect());
    ASSERT_NE(dim, nullptr);
    EXPECT_TRUE(dim->isEnabled());
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.5);
    EXPECT_TRUE(box->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(QApplication::focusWidget(), box);

    // A person types a barcode and Enter meanwhile.
    for (const QChar c : QStringLiteral("VALID-1")) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        // Slow typing, unlike a scanner's burst. Seven keys at 300 ms make 2.1 s, well below the
        // 60 s time-out, so the lookup is still open when Enter comes.
        time->advance(300ms);
        settle();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_NE(find<QWidget>(QStringLiteral("scanWarningToast")), nullptr);
    // The refused keys may not set off an action elsewhere on the screen, such as opening a
    // dialog.
    EXPECT_EQ(navigator->openDialogCount(), 0);

    time->advance(60s);
    waitForLookup();
    // All of it is undone when the lookup ends: the field is enabled, the effect is switched off
    // and the focus goes from the box back to the field. The single unknown stamp shows that the
    // keys typed meanwhile were dropped.
    EXPECT_TRUE(field->isEnabled());
    EXPECT_FALSE(dim->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t>{BarcodeAuditType::unknown}));
}

// When the stamp cannot be stored, the counter stays at 0, the stamp button stays on offer, and
// the failure shows both as a toast and as an error in the log.
TEST_F(ScanScreenTest, AFailedWriteIsToastedAndNothingIsCountedOrShownAsStamped) {
    settings->setAutomaticStamp(true);
    ASSERT_TRUE(openScan());
    // Created after the screen has opened, so it is the scan's own insert that fails.
    database->connection().exec("CREATE TRIGGER refuse_stamp BEFORE INSERT ON barcode_audits BEGIN SELECT "
                                "RAISE(ABORT, 'disk full'); END");
    CapturedLog logs;
    scan(QStringLiteral("VALID-1"));
    EXPECT_TRUE(storedStamps().empty());
    EXPECT_EQ(settings->getScanManualCounter(), 0);
    EXPECT_NE(find<QWidget>(QStringLiteral("scanWarningToast")), nullptr);
    // Not shown as stamped: the agent can still stamp by hand.
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("scanStampButton"))->isVisible());
    EXPECT_TRUE(std::any_of(logs.records().begin(), logs.records().end(),
                            [](const LogRecord& r) { return r.level == LogLevel::error; }));
}

// Covers both ways out of the rule choice. Confirming the second rule stores markedWithForce with
// rule 22; refusing stores noValidRules with an empty rule and sets the ticket to refused.
TEST_F(ScanScreenTest, TwoOfferedRulesAreChosenConfirmedOrRefused) {
    settings->setZoneAccessRightChoiceEnable(true);
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("TWO-RULES"));
    EXPECT_TRUE(storedStamps().empty());
    click(QStringLiteral("scanStampButton"));
    ASSERT_NE(find<QWidget>(QStringLiteral("zoneRuleChoiceDialog")), nullptr);
    // Rows count from 0, so this is the second rule offered, the same one that is found at index 1
    // of the ticket's zoneRules below.
    auto* offered = find<ScanZoneRuleChoiceWidget>(QStringLiteral("zoneRuleChoiceRow1"));
    ASSERT_NE(offered, nullptr);
    const QString chosenWindow = offered->title();
    EXPECT_TRUE(chosenWindow.startsWith(QStringLiteral("From "))) << chosenWindow.toStdString();
    EXPECT_EQ(offered->subtitle(), QStringLiteral("2 remaining passes / 2"));
    click(QStringLiteral("zoneRuleChoiceRow1"));
    ASSERT_NE(find<QWidget>(QStringLiteral("zoneRuleConfirmDialog")), nullptr);
    // The confirmation shows the rule chosen, as it was offered.
    auto* confirmed = find<ScanZoneRuleChoiceWidget>(QStringLiteral("zoneRuleConfirmCard"));
    ASSERT_NE(confirmed, nullptr);
    EXPECT_EQ(confirmed->title(), chosenWindow);
    // The first click may destroy the button, and the QPointer then turns null so that the second
    // click is left out.
    QPointer<QPushButton> stamp = find<QPushButton>(QStringLiteral("zoneRuleConfirmStampButton"));
    ASSERT_TRUE(stamp && stamp->isVisible());
    // A double click: the second click lands on a button already on its way out.
    QTest::mouseClick(stamp, Qt::LeftButton);
    if (stamp) {
        QTest::mouseClick(stamp, Qt::LeftButton);
    }
    settle();
    auto stamps = storedStamps();
    // Two clicks, one stamp. The remaining passes agree: they go from 2 to 1 and not to 0.
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].type, BarcodeAuditType::markedWithForce);
    EXPECT_EQ(stamps[0].rule, "/api/zone_rules/22");
    EXPECT_EQ((*currentTicket()->zoneRules)[1]->passRemaining, 1);

    // Lets the repeat filter run out, so that the same barcode is looked up again.
    time->advance(6s);
    scan(QStringLiteral("TWO-RULES"));
    click(QStringLiteral("scanStampButton"));
    click(QStringLiteral("zoneRuleRefuseButton"));
    stamps = storedStamps();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[1].type, BarcodeAuditType::noValidRules);
    EXPECT_EQ(stamps[1].rule, "");
    EXPECT_EQ(currentTicket()->status, TicketStatus::refused);
}

// The mark-down and the entry refer to each other: each one's cancel field holds the other's id.
// The counter goes down with it, from 5 to 4.
TEST_F(ScanScreenTest, ASynchronisedEntryIsMarkedDownWithItsLinkInOneWrite) {
    settings->setAutomaticStamp(false);
    storeEntryFromAnotherDevice();
    settings->setScanManualCounter(5);
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("VALID-1"));
    // The details the mark-down came from give way to the confirmation, which shows the stamp.
    ASSERT_TRUE(markDownFromDetails(QStringLiteral("markDownConfirmDialog")));
    auto* card = find<ScanBarcodeAuditChoiceWidget>(QStringLiteral("markDownConfirmCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->title().startsWith(QStringLiteral("Marked on "))) << card->title().toStdString();
    EXPECT_TRUE(card->subtitle().startsWith(QStringLiteral("Validity period\nFrom ")))
        << card->subtitle().toStdString();
    click(QStringLiteral("markDownConfirmButton"));
    const auto stamps = storedStamps();
    ASSERT_EQ(stamps.size(), 2u);
    // The two rows may come back in either order, so the entry is told by its known id and the
    // other row must be the mark-down.
    const auto& entry = stamps[0].id == "/api/barcode_audits/70" ? stamps[0] : stamps[1];
    const auto& markDown = stamps[0].id == "/api/barcode_audits/70" ? stamps[1] : stamps[0];
    EXPECT_EQ(markDown.type, BarcodeAuditType::markedDown);
    EXPECT_EQ(markDown.cancel, "/api/barcode_audits/70");
    EXPECT_EQ(markDown.rule, "/api/zone_rules/1");
    EXPECT_EQ(entry.cancel, markDown.id);
    EXPECT_EQ(currentTicket()->status, TicketStatus::markedDown);
    EXPECT_EQ(panelColour(), scanGreen);
    EXPECT_EQ(settings->getScanManualCounter(), 4);
}

// On a phone the details are a sheet: it gives way to the choice of the stamp, whose card leads on to the
// confirmation.
TEST_F(ScanScreenTest, AMarkDownChoiceTakesThePlaceOfTheDetailsSheet) {
    settings->setAutomaticStamp(false);
    // With two entries on the ticket there is something to choose. A single one leads straight to
    // the confirmation, as in the test above.
    storeEntryFromAnotherDevice("/api/barcode_audits/70");
    storeEntryFromAnotherDevice("/api/barcode_audits/71", "2025-12-31T23:05:00Z");
    ASSERT_TRUE(openScan(mobile));
    // The mobile layout has no field to type in, so the barcode goes to the session, and the test
    // waits for the lookup itself.
    screen()->session().scan(ScanRequest::read("VALID-1"));
    waitForLookup();
    ASSERT_TRUE(markDownFromDetails(QStringLiteral("markDownChoiceDialog")));
    ASSERT_NE(find<ScanBarcodeAuditChoiceWidget>(QStringLiteral("markDownChoiceRow0")), nullptr);
    auto* second = find<ScanBarcodeAuditChoiceWidget>(QStringLiteral("markDownChoiceRow1"));
    ASSERT_NE(second, nullptr);
    // The title is copied before the click, because the choice dialog and its rows are gone
    // afterwards. The confirmation card must repeat it.
    const QString chosen = second->title();
    click(QStringLiteral("markDownChoiceRow1"));
    EXPECT_EQ(find<QWidget>(QStringLiteral("markDownChoiceDialog")), nullptr);
    auto* card = find<ScanBarcodeAuditChoiceWidget>(QStringLiteral("markDownConfirmCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title(), chosen);
    click(QStringLiteral("markDownConfirmButton"));
    // The two entries are still there, and a single mark-down has been added.
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t>{1, 1, BarcodeAuditType::markedDown}));
}

// The details' gate rows: a gate is refused exactly when the decision refuses it, however its id is written.
TEST_F(ScanScreenTest, TheDetailsGateRowsAgreeWithTheDecision) {
    database->insertOrUpdateAllGates(
        {Gate::fromJson(Json{{"@id", "/api/gates/7"}, {"name", "North"}, {"active", true}}),
         Gate::fromJson(Json{{"@id", "/api/gates/8"}, {"name", "South"}, {"active", true}})});
    auto manager = ServiceLocator::instance().get<ScanTicketManager>();
    // The exclusions write a gate's id as a bare number, as a full path and as a partial path; the
    // last list excludes nothing.
    const std::vector<std::vector<std::string>> exclusions{{"7"}, {"/api/gates/8"}, {"gates/7", "9"}, {}};
    for (const auto& excluded : exclusions) {
        SCOPED_TRACE(excluded.empty() ? std::string("none") : excluded.front());
        ScanTicketAllDetailsWidget::Config config;
        config.ticket = Ticket::fromJson(ticketJson("1", {"VALID-1"}));
        // An external ticket is shown as it was given. A local one would be read again from the
        // database, and the exclusions set here would be lost.
        config.ticket.isExternal = true;
        config.ticket.gatesIdExcluded = excluded;
        ScanTicketAllDetailsWidget details(detailsServices(), config);
        ASSERT_TRUE(QTest::qWaitFor([&details] { return details.isLoaded(); }, 5000));
        for (const auto& [id, name] :
             {std::pair{"/api/gates/7", "North"}, std::pair{"/api/gates/8", "South"}}) {
            Gate gate;
            gate.id = id;
            // The check leaves its result in the ticket's status, so each gate is judged on a copy
            // of its own. The expected colour comes from this decision and is not written down, so
            // the test fails whenever the two disagree.
            Ticket judged = config.ticket;
            manager->statusChecker(judged, &gate);
            const bool refused = judged.status == TicketStatus::gateExcluded;
            // All rows share one object name, so the gate's row is found by its text. A null
            // pointer after the loop means that the gate is not listed.
            QLabel* row = nullptr;
            for (auto* label : details.findChildren<QLabel*>(QStringLiteral("ticketDetailRowText"))) {
                if (label->text() == QString::fromLatin1(name)) {
                    row = label;
                }
            }
            ASSERT_NE(row, nullptr) << name;
            EXPECT_TRUE(row->styleSheet().contains(refused ? scanRed.name() : scanGreen.name()))
                << name << " " << row->styleSheet().toStdString();
        }
    }
}

// Only a ticket known to come from the local database is read again; one the server answered for, or one
// that does not say, is shown as it was given.
TEST_F(ScanScreenTest, TheDetailsReadAgainOnlyATicketThatIsNeitherExternalNorCheckedExternally) {
    const struct {
        const char* name;
        // Both flags are optional, and a ticket is read again only when both say false. An unset
        // flag does not count as false.
        std::optional<bool> isExternal;
        std::optional<bool> isScanExternal;
        bool readAgain;
    } cases[] = {
        {"local", false, false, true},
        {"foundOnline", true, false, false},
        {"checkedExternally", false, true, false},
        {"externalUnsaid", std::nullopt, false, false},
        {"checkUnsaid", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanTicketAllDetailsWidget::Config config;
        config.ticket = Ticket::fromJson(ticketJson("1", {"VALID-1"}));
        // The holder serves as a marker. The stored ticket has none, so a ticket read again loses
        // it, while one shown as given keeps it.
        config.ticket.holder = std::make_shared<Holder>();
        config.ticket.holder->lastname = "As given";
        config.ticket.isExternal = c.isExternal;
        config.ticket.isScanExternal = c.isScanExternal;
        ScanTicketAllDetailsWidget details(detailsServices(), config);
        ASSERT_TRUE(QTest::qWaitFor([&details] { return details.isLoaded(); }, 5000));
        // The stored ticket has no holder.
        EXPECT_EQ(details.ticket().holder == nullptr, c.readAgain);
    }
}

TEST_F(ScanScreenTest, WithoutTheRoleAMarkDownDoesNothing) {
    settings->setAutomaticStamp(false);
    // The user is stored before the screen opens. ROLE_SCAN is the one role given, and it does not
    // cover a mark-down.
    runTask(ServiceLocator::instance()
                .get<UserRepositoryInterface>("keyValue")
                ->insert(User::fromJson(
                    Json{{"login", "agent@venue.test"}, {"id", "/api/users/7"}, {"roles", {"ROLE_SCAN"}}})));
    storeEntryFromAnotherDevice();
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("VALID-1"));
    ASSERT_NE(openTicketDetails(), nullptr);
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("scanMarkDownButton"))->isVisible());
    // Even reached without its button, the action checks the role itself.
    QMetaObject::invokeMethod(find<QPushButton>(QStringLiteral("scanMarkDownButton")), "click");
    settle();
    EXPECT_EQ(find<QWidget>(QStringLiteral("markDownConfirmDialog")), nullptr);
    // The one stamp is the entry that the test stored itself.
    EXPECT_EQ(storedStamps().size(), 1u);
}

// Closing the password dialog without an answer must lead back to the scan screen with no dialog
// left, neither the password's nor the gate's.
TEST_F(ScanScreenTest, ChangingTheGateBehindThePasswordKeepsTheGateWhenThePasswordIsNotGiven) {
    settings->setSecurityPopUpEnable(true);
    chooseGate("North");
    ASSERT_TRUE(openScan());
    ASSERT_NE(find<QWidget>(QStringLiteral("gateConfirmationDialog")), nullptr);
    click(QStringLiteral("gateChangeButton"));
    // The password dialog comes a moment after the click. Until the clock has moved, topDialog()
    // would not be that dialog.
    time->advance(100ms);
    settle();
    QWidget* password = navigator->topDialog();
    ASSERT_NE(password, nullptr);
    navigator->closeDialog(password);
    settle();
    EXPECT_EQ(navigator->currentRouteName(), QStringLiteral("/scan_tickets"));
    EXPECT_EQ(navigator->openDialogCount(), 0);
}

TEST_F(ScanScreenTest, WhileTheGatePasswordIsAskedAnyBarcodeWithinFiveSecondsIsIgnored) {
    settings->setSecurityPopUpEnable(true);
    settings->setAutomaticStamp(true);
    chooseGate("North");
    ASSERT_TRUE(openScan());
    click(QStringLiteral("gateChangeButton"));
    time->advance(100ms);
    settle();
    ASSERT_NE(navigator->topDialog(), nullptr);
    server->clearRequests();
    // The reader does not go through the field, so a dialog lying over the screen would not by
    // itself stop this barcode. Automatic stamping is on, so a barcode let through would leave a
    // stamp.
    ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(QStringLiteral("VALID-1"));
    settle();
    EXPECT_TRUE(storedStamps().empty());
    EXPECT_FALSE(currentTicket());
}

// A confirmation that is closed counts as no answer: neither a stamp nor a refusal is stored. The
// stamp button then starts again at the choice of the rule, not at the confirmation.
TEST_F(ScanScreenTest, ARuleConfirmationClosedByATapOutsideWritesNothingAndStartsAgain) {
    settings->setZoneAccessRightChoiceEnable(true);
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("TWO-RULES"));
    click(QStringLiteral("scanStampButton"));
    click(QStringLiteral("zoneRuleChoiceRow0"));
    ASSERT_NE(find<QWidget>(QStringLiteral("zoneRuleConfirmDialog")), nullptr);
    navigator->closeDialog(navigator->topDialog()); // what a tap outside does
    settle();
    EXPECT_TRUE(storedStamps().empty());
    click(QStringLiteral("scanStampButton"));
    EXPECT_NE(find<QWidget>(QStringLiteral("zoneRuleChoiceDialog")), nullptr);
}

// The desktop layout: the ticket's side is a white panel under a title with a teal left border; the
// screen says at its start that no card reader is read here.
TEST_F(ScanScreenTest, TheDesktopTicketPanelIsWhiteUnderATealBorderedTitle) {
    // Capturing starts before the screen opens, because the card reader line is written at its
    // start.
    CapturedLog log(LogLevel::info);
    ASSERT_TRUE(openScan(desktop));
    auto* panel = find<QWidget>(QStringLiteral("scanDesktopTicketPanel"));
    auto* title = find<QLabel>(QStringLiteral("scanDesktopTitle"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(title, nullptr);
    const QImage image = panel->grab().toImage();
    // One pixel in from the title's left edge, at half its height, lies on the border. The second
    // sample, near the top right corner, lies on the panel's ground away from the text.
    const QPoint titleAt = title->mapTo(panel, QPoint(0, title->height() / 2));
    EXPECT_EQ(image.pixelColor(titleAt + QPoint(1, 0)).rgb(), CustomTheme::teal.rgb());
    EXPECT_EQ(image.pixelColor(title->mapTo(panel, QPoint(title->width() - 2, 2))).rgb(),
              QColor(Qt::white).rgb());
    const std::string cardReaderLine =
        "ScanTicketScreen - _initMobileCardReader : NFC Manager not supported on "
        "this platform (only Android and iOS are managed)";
    // Counted and not merely found, so a line written twice fails as well.
    EXPECT_EQ(std::count_if(log.records().begin(), log.records().end(),
                            [&](const LogRecord& r) {
                                return r.level == LogLevel::info && r.message == cardReaderLine;
                            }),
              1);
}

TEST_F(ScanScreenTest, TheMobileLayoutHasNoFieldAndShowsTheCounterWithItsReset) {
    // Type 2 is the top band with the counter.
    settings->setScanAppBarType(2);
    settings->setScanManualCounter(7);
    ASSERT_TRUE(openScan(mobile));
    EXPECT_EQ(scanField(), nullptr);
    auto* value = find<QLabel>(QStringLiteral("manualCounterValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("7"));
    click(QStringLiteral("manualCounterResetButton"));
    click(QStringLiteral("manualCounterResetConfirmButton"));
    // The same label is read again: the reset changes it in place, and the stored counter follows.
    EXPECT_EQ(value->text(), QStringLiteral("0"));
    EXPECT_EQ(settings->getScanManualCounter(), 0);
}

TEST_F(ScanScreenTest, TheResumeOpensOverAVeilThatClosesItAndTheFieldIsDisabledMeanwhile) {
    for (const QSize size : {tablet, desktop}) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(openScan(size));
        auto* breadcrumb = find<BreadcrumbWidget>(QStringLiteral("breadcrumb"));
        ASSERT_NE(breadcrumb, nullptr);
        EXPECT_EQ(breadcrumb->labels(), QStringList{QStringLiteral("Scan")});
        auto* overlay = find<ScanResumeOverlay>(QStringLiteral("scanResumeOverlay"));
        ASSERT_NE(overlay, nullptr);
        (void)QTest::qWaitFor([this] { return find<QPushButton>(QStringLiteral("configResumeHeader")); },
                              2000);
        // The header appears a little after the screen, hence the wait above, whose result is left
        // to this click.
        click(QStringLiteral("configResumeHeader"));
        EXPECT_TRUE(screen()->isResumeExpanded());
        EXPECT_TRUE(overlay->resume()->isExpanded());
        // The open résumé lies over the page, so the field is out of use until the veil is tapped.
        EXPECT_FALSE(scanField()->isEnabled());
        EXPECT_LE(overlay->resume()->geometry().bottom(), overlay->height()) << "the open résumé is not cut";
        // The veil darkens the page's grey at its margin, beside the résumé.
        const QPoint margin(5, overlay->height() - 5);
        // The picture is in device pixels while widget positions are not, so a position has to be
        // multiplied by the picture's ratio before a pixel is read.
        const QImage image = window->grab().toImage();
        const QColor veiled =
            image.pixelColor(overlay->mapTo(window.get(), margin) * image.devicePixelRatio());
        // The page's 0xF0 under a veil of 0x33 at half strength: (240 + 51) / 2 = 145 in whole
        // numbers, with 3 either way for rounding.
        EXPECT_NEAR(veiled.red(), (0xF0 + 0x33) / 2, 3);

        QTest::mouseClick(overlay, Qt::LeftButton, {}, margin);
        settle();
        EXPECT_FALSE(screen()->isResumeExpanded());
        EXPECT_FALSE(overlay->resume()->isExpanded());
        EXPECT_TRUE(scanField()->isEnabled());
        // Closed, it covers no more than itself: the panels take their own taps.
        EXPECT_EQ(overlay->height(), AllAccessConfigResumeWidget::collapsedHeight);
        EXPECT_TRUE(scanField()->hasFocus());
        // A real scan at the end shows that the field is not just enabled but works after the veil
        // has closed.
        scan(QStringLiteral("VALID-1"));
        ASSERT_TRUE(currentTicket());
    }
}

// The page's breadcrumb grows with the layout's scale: at every size the configuration card lies under it.
TEST_F(ScanScreenTest, TheBreadcrumbStandsWholeAboveTheConfigurationCard) {
    for (const QSize size : {tablet, desktop}) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(openScan(size));
        auto* label = find<QLabel>(QStringLiteral("breadcrumbLabel"));
        auto* card = find<QWidget>(QStringLiteral("scanResumeOverlay"));
        ASSERT_TRUE(label && card);
        // Both rectangles are mapped to the window, so that their edges can be compared.
        const QRect text(label->mapTo(window.get(), QPoint(0, 0)), label->size());
        const QRect cardArea(card->mapTo(window.get(), QPoint(0, 0)), card->size());
        // A label lower than one line of its font would cut the text even if nothing covered it.
        EXPECT_GE(label->height(), label->fontMetrics().height()) << "the label is cut";
        EXPECT_LT(text.bottom(), cardArea.top()) << "the card covers the breadcrumb";
    }
}

TEST_F(ScanScreenTest, TheResumeShowsTheZoneAndGateTheSessionReadAndTheChosenEvents) {
    chooseGate("North");
    ASSERT_TRUE(openScan(tablet));
    auto* overlay = find<ScanResumeOverlay>(QStringLiteral("scanResumeOverlay"));
    ASSERT_NE(overlay, nullptr);
    // The header's arrival shows that the résumé has been built; it is opened by code from there,
    // without a click.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return find<QPushButton>(QStringLiteral("configResumeHeader")); }, 2000));
    overlay->setExpanded(true);
    settle();
    auto* zone = overlay->findChild<AccessConfigChoiceWidget*>();
    auto* gate = overlay->findChild<GateChoiceWidget*>();
    auto* events = overlay->findChild<MenuEventsWidget*>();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(events, nullptr);
    // Read from the widgets' own data and not from drawn text. A name that is not set becomes "",
    // so it shows up as a mismatch.
    EXPECT_EQ(zone->zone().name.value_or(""), "Main");
    EXPECT_EQ(gate->gate().name.value_or(""), "North");
    ASSERT_EQ(events->events().size(), 1u);
    EXPECT_EQ(events->events()[0].name.value_or(""), "Fair");
}

TEST_F(ScanScreenTest, TheMobileTopBandFollowsTheAppBarType) {
    // Each type shows exactly one of the three bands: 0 the résumé, 2 the counter, 1 the title.
    struct Case {
        std::int64_t type;
        bool resume;
        bool counter;
        bool title;
    };
    for (const Case c :
         {Case{0, true, false, false}, Case{2, false, true, false}, Case{1, false, false, true}}) {
        SCOPED_TRACE(c.type);
        settings->setScanAppBarType(c.type);
        ASSERT_TRUE(openScan(mobile));
        EXPECT_EQ(visible(QStringLiteral("scanResumeOverlay")), c.resume);
        EXPECT_EQ(visible(QStringLiteral("manualCounter")), c.counter);
        EXPECT_EQ(visible(QStringLiteral("scanMobileTitle")), c.title);
        if (c.title) {
            auto* title = find<QLabel>(QStringLiteral("scanMobileTitle"));
            EXPECT_EQ(title->text(), QStringLiteral("Scan"));
            EXPECT_TRUE(title->font().bold());
            EXPECT_EQ(title->font().pixelSize(), 20);
        }
    }
}

TEST_F(ScanScreenTest, TheCounterRowShowsThePeopleIconAndAResetButtonThatAsksFirst) {
    settings->setScanAppBarType(2);
    settings->setScanManualCounter(12);
    ASSERT_TRUE(openScan(mobile));
    auto* icon = find<QLabel>(QStringLiteral("manualCounterIcon"));
    ASSERT_NE(icon, nullptr);
    const QImage people = icon->pixmap().toImage();
    ASSERT_FALSE(people.isNull());
    // A point one third in from the top left falls on a drawn part of the icon, not on its
    // transparent ground.
    EXPECT_EQ(people.pixelColor(people.width() / 3, people.height() / 3).rgb(),
              QColor(0x0F, 0x99, 0x9A).rgb());
    auto* value = find<QLabel>(QStringLiteral("manualCounterValue"));
    EXPECT_EQ(value->width(), 90);
    auto* reset = find<MenuActionButtonWithIconWidget>(QStringLiteral("manualCounterResetButton"));
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->labelCell()->text(), QStringLiteral("Reset"));
    EXPECT_FALSE(reset->iconCell()->pixmap().isNull());
    click(QStringLiteral("manualCounterResetButton"));
    EXPECT_NE(find<QWidget>(QStringLiteral("manualCounterResetDialog")), nullptr);
    click(QStringLiteral("manualCounterResetCancelButton"));
    // Opening the question and cancelling it leaves the stored counter at 12; the reset needs the
    // confirmation.
    EXPECT_EQ(settings->getScanManualCounter(), 12);
}

// The scan screen's bars offer the gauge from their first frame, whatever the frame's other screens read.
TEST_F(ScanScreenTest, TheGaugeItemOpensTheGaugeOverTheScreenWhichStays) {
    // Neither of these two settings may take the gauge item away from the scan screen's bars.
    settings->setIsUserNewConnection(true);
    settings->setIsTicketsDownloaded(false);
    for (const QSize size : {mobile, desktop}) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(openScan(size));
        // Kept for comparison: the gauge is a dialog over the screen, so the route and the screen
        // object must both be the same afterwards.
        QWidget* scanning = screen();
        EXPECT_TRUE(visible(QStringLiteral("navGauge")));
        auto* gauge = find<NavBarActionButtonWidget>(QStringLiteral("navGauge"));
        ASSERT_NE(gauge, nullptr);
        QTest::mouseClick(gauge, Qt::LeftButton);
        settle();
        EXPECT_EQ(navigator->currentRouteName(), QStringLiteral("/scan_tickets"));
        EXPECT_EQ(screen(), scanning);
        EXPECT_NE(qobject_cast<GaugeDialogWidget*>(navigator->topDialog()), nullptr);
        navigator->closeAllDialogs();
        settle();
    }
}

// A click holds whatever the scan field does between its press and its release: the press gives the control
// the focus, and a button that loses it before the release clicks nothing. The pointer goes through the
// window, as the system's does, so the application knows a button is held.
TEST_F(ScanScreenTest, AClickOnTheScreenHoldsWhenTheFieldsRefocusComesBeforeItsRelease) {
    struct Case {
        QString control;
        // Tells whether the click took effect: for navHome the route changes, for navGauge a
        // dialog opens.
        std::function<bool()> opened;
    };
    const std::vector<Case> cases{
        {QStringLiteral("navHome"),
         [this] { return navigator->currentRouteName() == QStringLiteral("/menu"); }},
        {QStringLiteral("navGauge"),
         [this] { return qobject_cast<GaugeDialogWidget*>(navigator->topDialog()) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control.toStdString());
        ASSERT_TRUE(openScan(tablet));
        auto* control = find<QWidget>(c.control);
        ASSERT_TRUE(control && control->isVisible());
        // Press and release go to the window, so the control's centre is translated into window
        // coordinates.
        const QPoint at = control->mapTo(window.get(), control->rect().center());
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        settle();
        // The case depends on this: the press has moved the focus from the field to the control,
        // so a refocus of the field would take it away again.
        ASSERT_EQ(QApplication::focusWidget(), control);
        // The agent holds the button past the field's refocus.
        time->advance(1200ms);
        settle();
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        settle();
        // The click counts although the button was held for 1.2 s, which it would not do if the
        // field had taken the focus back before the release.
        EXPECT_TRUE(c.opened());
        navigator->closeAllDialogs();
        settle();
    }
}

TEST_F(ScanScreenTest, TheFieldNeverTakesTheFocusFromAnotherWindow) {
    ASSERT_TRUE(openScan(tablet));
    QWidget other;
    auto* elsewhere = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    // activateWindow() is a request to the window system. Setting the active window in Qt as well
    // keeps the test from depending on how that request is answered.
    QApplication::setActiveWindow(&other);
    elsewhere->setFocus();
    settle();
    // Two seconds are more than the 1.2 s used above to get past the field's refocus, so a refocus
    // that ignored the other window would have happened by now.
    time->advance(2s);
    settle();
    EXPECT_FALSE(scanField()->hasFocus());
}

TEST_F(ScanScreenTest, AWarningSlidesInAtTheTopCentreInItsColoursAndLeavesAfterFiveSecondsWithTheFocusKept) {
    ASSERT_TRUE(openScan(tablet));
    scanField()->setFocus();
    settle();
    // The warning is raised through the session itself, so no lookup has to be kept waiting for
    // it.
    screen()->session().warnSearchPending("test");
    settle();
    auto* toast = find<QWidget>(QStringLiteral("scanWarningToast"));
    ASSERT_NE(toast, nullptr);
    EXPECT_LE(toast->geometry().bottom(), 0) << "it starts above the window";
    time->advance(750ms);
    settle();
    EXPECT_GT(toast->geometry().bottom(), 0);
    EXPECT_LT(toast->y(), WarningToast::topMargin) << "still sliding";
    time->advance(750ms);
    settle();
    EXPECT_EQ(toast->y(), WarningToast::topMargin);
    // A margin of 1, because whole-pixel centres of odd and even widths cannot always coincide.
    EXPECT_NEAR(toast->geometry().center().x(), window->width() / 2, 1);
    EXPECT_LT(toast->width(), window->width());
    const QImage image = window->grab().toImage();
    // Turns a point on the toast into a pixel of the window's picture, with the device pixel ratio
    // applied.
    const auto drawn = [&](QPoint at) {
        return image.pixelColor(toast->mapTo(window.get(), at) * image.devicePixelRatio());
    };
    EXPECT_EQ(drawn(QPoint(3, toast->height() / 2)), WarningToast::secondaryColour) << "the side bar";
    EXPECT_EQ(drawn(QPoint(toast->width() - 5, toast->height() / 2)), CustomTheme::orange);
    EXPECT_EQ(WarningToast::secondaryColour, QColor(0xD9, 0x31, 0x31));
    EXPECT_TRUE(scanField()->hasFocus());
    // The slide took 750 + 750 ms. With 3400 ms more the clock stands at 4900 ms and the toast is
    // still there; the last 100 ms complete the five seconds and it goes.
    time->advance(3400ms);
    settle();
    ASSERT_NE(find<QWidget>(QStringLiteral("scanWarningToast")), nullptr) << "shown for five seconds";
    time->advance(100ms);
    settle();
    EXPECT_EQ(find<QWidget>(QStringLiteral("scanWarningToast")), nullptr);
    EXPECT_TRUE(scanField()->hasFocus());
}

// The window destroyed with a dialog open over the scan screen, as the program's end destroys it: the screen
// and its session are gone when the dialog closes, and its closing reaches nothing of them (the sanitizer
// build sees any touch), writes no stamp, and the next window scans as before.
TEST_F(ScanScreenTest, TheWindowDestroyedUnderAnOpenQuestionLeavesTheGoneScreenAlone) {
    struct Case {
        std::string name;
        QString dialog;
        std::function<void()> open;
    };
    // An ASSERT inside a lambda leaves the lambda and not the test, so the loop checks for the
    // dialog again after calling it.
    const auto askRule = [this] {
        settings->setZoneAccessRightChoiceEnable(true);
        ASSERT_TRUE(openScan());
        scan(QStringLiteral("TWO-RULES"));
        click(QStringLiteral("scanStampButton"));
    };
    const std::vector<Case> cases{
        {"zone rule choice", QStringLiteral("zoneRuleChoiceDialog"), askRule},
        {"zone rule confirmation", QStringLiteral("zoneRuleConfirmDialog"),
         [this, &askRule] {
             // Builds on the case before: the same question, taken one step further by picking the
             // second rule.
             askRule();
             click(QStringLiteral("zoneRuleChoiceRow1"));
         }},
        {"mark-down confirmation", QStringLiteral("markDownConfirmDialog"),
         [this] {
             settings->setAutomaticStamp(false);
             storeEntryFromAnotherDevice();
             ASSERT_TRUE(openScan());
             scan(QStringLiteral("VALID-1"));
             ASSERT_TRUE(markDownFromDetails(QStringLiteral("markDownConfirmDialog")));
         }},
        {"manual search", QStringLiteral("manualSearchDialog"),
         [this] {
             // At this narrow size the search is reached through the navigation item and opens as
             // a dialog.
             ASSERT_TRUE(openScan(QSize(400, 800)));
             click(QStringLiteral("navSearch"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case ends by destroying the window, so the next one has to build its own; the first
        // uses the window that is already there.
        if (!window) {
            buildScanWindow();
        }
        c.open();
        // Without this dialog open, destroying the window would prove nothing about how it closes.
        ASSERT_NE(find<QWidget>(c.dialog), nullptr);
        // Earlier cases may have left stamps, such as the entry stored for the mark-down, so the
        // count is taken just before the window goes and must be the same after.
        const std::size_t stamps = storedStamps().size();
        destroyWindowWithDialogsOpen();
        EXPECT_EQ(storedStamps().size(), stamps);
    }
    // After the last case there is no window. A new one has to scan normally, with automatic
    // stamping switched on again because the mark-down case turned it off.
    buildScanWindow();
    settings->setAutomaticStamp(true);
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("VALID-2"));
    ASSERT_TRUE(currentTicket().has_value());
    EXPECT_EQ(currentTicket()->status, TicketStatus::valid);
}

} // namespace
} // namespace quorvel::test
