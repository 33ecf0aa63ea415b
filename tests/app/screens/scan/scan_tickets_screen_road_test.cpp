// The scan screen's road, as a keyboard scanner drives it: what is committed by the time the decision is
// painted, the one-shot actions, and the ticket chosen by hand.
#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/application/service/scan_reader_manager.h"
#include "core/domain/enum/ticket_status.h"

#include <QPointer>

#include <set>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// Compared with == against the panel's verdictColour property, so they must match it exactly.
const QColor roadGreen(0x27, 0xA8, 0x3C);
const QColor roadRed(0xD9, 0x31, 0x31);

// Runs a check at every paint of a widget, before the widget draws.
class PaintWatch : public QObject {
public:
    // Qt drops an event filter when the filtering object is destroyed, so a watch on the stack may
    // end before its widget does.
    PaintWatch(QWidget* watched, std::function<void()> onPaint) : _onPaint(std::move(onPaint)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            _onPaint();
        }
        // Passes the event on. Returning true would swallow the paint and leave the widget
        // undrawn.
        return false;
    }

private:
    std::function<void()> _onPaint;
};

class ScanRoadTest : public ScanScreenTest {
protected:
    // Without a panel this gives an invalid colour, which equals neither green nor red, so a
    // comparison fails instead of dereferencing null.
    QColor verdictColour() const {
        auto* panel = find<QWidget>(QStringLiteral("scanResultPanel"));
        return panel ? panel->property("verdictColour").value<QColor>() : QColor();
    }
    // Two tickets behind one barcode: a valid one and a cancelled one.
    void storeSharedPair() {
        database->insertOrUpdateAllTickets({Ticket::fromJson(ticketJson("11", {"PAIR"})),
                                            Ticket::fromJson(ticketJson("12", {"PAIR"}, "1", 1))});
    }
};

// The stamps are read from inside the first green paint, and that snapshot is judged. Reading them
// after the scan would pass even if the colour came first and the stamp later.
TEST_F(ScanRoadTest, TheDecisionIsPaintedOnlyOnceItsStampIsCommittedWithTheGate) {
    settings->setAutomaticStamp(true);
    chooseGate("North");
    ASSERT_TRUE(openScan());
    click(QStringLiteral("gateConfirmButton"));
    ASSERT_EQ(navigator->openDialogCount(), 0);

    auto* panel = find<QWidget>(QStringLiteral("scanResultPanel"));
    ASSERT_NE(panel, nullptr);
    // The optional tells two failures apart: it stays empty when green was never painted, and
    // holds an empty list when green came before the stamp.
    std::optional<std::vector<StoredStamp>> seenAtFirstGreenPaint;
    PaintWatch watch(panel, [&] {
        if (!seenAtFirstGreenPaint && verdictColour() == roadGreen) {
            seenAtFirstGreenPaint = storedStamps();
        }
    });
    scan(QStringLiteral("VALID-1"));

    ASSERT_TRUE(seenAtFirstGreenPaint) << "the verdict was never painted";
    ASSERT_EQ(seenAtFirstGreenPaint->size(), 1u);
    const auto& stamp = seenAtFirstGreenPaint->front();
    EXPECT_EQ(stamp.type, BarcodeAuditType::marked);
    EXPECT_EQ(stamp.status, 0);
    EXPECT_EQ(stamp.ticket, "/api/tickets/1");
    EXPECT_EQ(stamp.rule, "/api/zone_rules/1");
    EXPECT_EQ(stamp.gate, "/api/gates/2");
    EXPECT_EQ(stamp.device, "/api/scan/devices/1");
}

TEST_F(ScanRoadTest, ABarcodeBeforeTheScreenHasReadItsDeviceZoneAndGateIsRefusedAndLeavesNoTrace) {
    settings->setAutomaticStamp(true);
    chooseGate("North");
    window->resize(desktop);
    window->show();
    navigator->resetTo(navigator->buildScreen(QStringLiteral("/scan_tickets")),
                       QStringLiteral("/scan_tickets"));
    ASSERT_NE(screen(), nullptr);
    ASSERT_FALSE(isReady());
    // The barcode comes through the reader manager straight after the reset, before a wait has let
    // the screen finish reading its device, zone and gate.
    ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(QStringLiteral("VALID-1"));
    EXPECT_NE(find<QWidget>(QStringLiteral("scanWarningToast")), nullptr);
    EXPECT_FALSE(currentTicket());

    ASSERT_TRUE(QTest::qWaitFor([this] { return isReady(); }, 2000));
    settle();
    click(QStringLiteral("gateConfirmButton"));
    EXPECT_TRUE(storedStamps().empty());
    // Refused, not remembered: the same barcode at once is looked up, and its stamp has the gate.
    scan(QStringLiteral("VALID-1"));
    const auto stamps = storedStamps();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].gate, "/api/gates/2");
    EXPECT_EQ(stamps[0].device, "/api/scan/devices/1");
}

// The scan stores unknownOffline and the button adds one offlineAccepted. Two clicks and a direct
// call must still leave two rows in all, with the counter at 3 in the settings and on the screen.
TEST_F(ScanRoadTest, AnOfflineEntryIsValidatedOnceHoweverOftenItsButtonIsPressed) {
    settings->setOfflineEntryValidationEnable(true);
    settings->setScanManualCounter(3);
    health->online = false;
    runTask(ServiceLocator::instance().get<NetworkConnectionManager>()->checkConnection());
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("NOBODY-4"));
    // A QPointer turns null if the first press destroys the button, so the later presses can test
    // it before they use it.
    QPointer<QPushButton> validate = find<QPushButton>(QStringLiteral("scanValidateOfflineEntryButton"));
    ASSERT_TRUE(validate && validate->isVisible());
    // A double tap, then the action once more without its button.
    QTest::mouseClick(validate, Qt::LeftButton);
    if (validate && validate->isVisible()) {
        QTest::mouseClick(validate, Qt::LeftButton);
    }
    settle();
    if (validate) {
        // Calls the slot directly, which also reaches a hidden button, where a mouse click is not
        // tried.
        QMetaObject::invokeMethod(validate, "click");
    }
    settle();
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t>{BarcodeAuditType::unknownOffline,
                                                        BarcodeAuditType::offlineAccepted}));
    EXPECT_EQ(settings->getScanManualCounter(), 3);
    EXPECT_EQ(manualCounter(), 3);
    EXPECT_EQ(verdictColour(), roadGreen);
}

// What the agent taps in the choice dialog: a row, or Cancel.
struct HandChoiceCase {
    std::string name;
    QString control;
    bool chosen;
};

TEST_F(ScanRoadTest, ATicketChosenByHandIsShownWithItsVerdictAndNothingIsWritten) {
    storeSharedPair();
    const std::vector<HandChoiceCase> cases{
        {"first row", QStringLiteral("ticketChoiceRow0"), true},
        {"second row", QStringLiteral("ticketChoiceRow1"), true},
        {"cancel", QStringLiteral("ticketChoiceCancelButton"), false},
    };
    settings->setAutomaticStamp(true);
    ASSERT_TRUE(openScan());
    // The test does not rely on which ticket stands in which row. The ids are collected, and
    // together the two rows must have shown both tickets.
    std::set<std::string> shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Longer than the five seconds during which the same text is ignored as a repeat;
        // otherwise the second and third rows would open no dialog.
        time->advance(6s);
        scan(QStringLiteral("PAIR"));
        ASSERT_NE(find<QWidget>(QStringLiteral("ticketChoiceDialog")), nullptr);
        click(c.control);
        EXPECT_EQ(navigator->openDialogCount(), 0);
        if (c.chosen) {
            ASSERT_TRUE(currentTicket());
            const Ticket& ticket = *currentTicket();
            shown.insert(ticket.id);
            // Valid or refused, the verdict is shown and the agent decides.
            EXPECT_EQ(verdictColour(), ticket.status == TicketStatus::canceled ? roadRed : roadGreen);
        } else {
            EXPECT_FALSE(currentTicket());
        }
        // Automatic stamping is on, yet even the valid ticket gets no stamp when it was chosen by
        // hand.
        EXPECT_TRUE(storedStamps().empty());
        EXPECT_EQ(settings->getScanManualCounter(), 0);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"/api/tickets/11", "/api/tickets/12"}));

    // The hand choice ends with it: the next barcode typed is stamped as automatic stamping says.
    scan(QStringLiteral("VALID-1"));
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t>{BarcodeAuditType::marked}));
}

// A mark-down takes two writes: its own row, and the link on the entry it cancels. The second is
// made to fail, so the first must be undone as well: entry 71 remains alone with an empty link,
// and the counter stays at 5.
TEST_F(ScanRoadTest, AMarkDownAndTheEntryItCancelsAreWrittenTogetherOrNotAtAll) {
    settings->setAutomaticStamp(false);
    settings->setScanManualCounter(5);
    storeEntryFromAnotherDevice("/api/barcode_audits/71");
    // The entry's rewrite fails after the mark-down's own row went in.
    database->connection().exec(
        "CREATE TRIGGER refuse_link_insert BEFORE INSERT ON barcode_audits WHEN NEW.id = "
        "'/api/barcode_audits/71' BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
        "CREATE TRIGGER refuse_link_update BEFORE UPDATE ON barcode_audits WHEN NEW.id = "
        "'/api/barcode_audits/71' BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    ASSERT_TRUE(openScan());
    scan(QStringLiteral("VALID-1"));
    ASSERT_NE(openTicketDetails(), nullptr);
    click(QStringLiteral("scanMarkDownButton"));
    settle();
    click(QStringLiteral("markDownConfirmButton"));

    const auto stamps = storedStamps();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].id, "/api/barcode_audits/71");
    EXPECT_EQ(stamps[0].cancel, "");
    EXPECT_EQ(settings->getScanManualCounter(), 5);
    // The agent learns of the failure from the toast, since neither the counter nor the stored
    // entry shows a change.
    EXPECT_NE(find<QWidget>(QStringLiteral("scanWarningToast")), nullptr);
}

} // namespace
} // namespace quorvel::test
