#include "tests/app/screens/scan/scan_survey_fixture.h"

#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/warning_action_button_widget.h"
#include "ui/common/warning_dialog_widget.h"
#include "ui/scan/manual_search_widget.h"

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// A keyboard scanner types into whatever has the focus, a few milliseconds between keys, then Enter.
class KeyboardWedgeTest : public ScanSurveyTest {
protected:
    void scanIntoFocus(const QString& barcode) {
        for (const QChar c : barcode) {
            // As a scanner types a capital: Shift held around it.
            if (c.isUpper()) {
                QTest::keyPress(focused(), Qt::Key_Shift);
            }
            QTest::keyClick(focused(), c.toLatin1());
            if (c.isUpper()) {
                QTest::keyRelease(focused(), Qt::Key_Shift);
            }
        }
        QTest::keyClick(focused(), Qt::Key_Return);
        waitForLookup();
    }
    QWidget* focused() const {
        QWidget* widget = QApplication::focusWidget();
        return widget ? widget : window.get();
    }
    // A dialog of the window that is not the screen's own, as the lost-connection alert is.
    QPointer<QPushButton> openAlert(bool* answered) {
        auto* ok = new WarningActionButtonWidget(QStringLiteral("Ok"), [answered] { *answered = true; });
        ok->setObjectName(QStringLiteral("alertOk"));
        navigator->openDialog(new WarningDialogWidget({ok}, QStringLiteral("Connection lost"),
                                                      new QLabel(QStringLiteral("Offline"))),
                              true);
        settle();
        ok->setFocus();
        return ok;
    }
    bool logged(CapturedLog& log, const std::string& text) const {
        return std::any_of(log.records().begin(), log.records().end(),
                           [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; });
    }
};

TEST_F(KeyboardWedgeTest, AScannersBurstIsReadWhereverTheFocusIs) {
    struct Case {
        std::string name;
        QSize size;
        std::function<void()> prepare;
    };
    bool answered = false;
    QPointer<QPushButton> alertOk;
    const std::vector<Case> cases{
        {"the lost-connection alert has the focus", tablet, [&] { alertOk = openAlert(&answered); }},
        {"the phone layout has no scan field", mobile, [] {}},
        {"a button has the focus", desktop,
         [&] { find<QPushButton>(QStringLiteral("restoreSearchButton"))->setFocus(); }},
        {"the configuration résumé is open", desktop,
         [&] {
             (void)QTest::qWaitFor([this] { return find<QPushButton>(QStringLiteral("configResumeHeader")); },
                                   2000);
             click(QStringLiteral("configResumeHeader"));
             ASSERT_FALSE(scanField()->isEnabled());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database->connection().exec("DELETE FROM barcode_audits WHERE device_id = '/api/scan/devices/1'");
        time->advance(10s);
        ASSERT_TRUE(openScan(c.size));
        c.prepare();
        CapturedLog log;
        scanIntoFocus(QStringLiteral("VALID-1"));
        ASSERT_TRUE(screen()->currentTicket());
        EXPECT_EQ(screen()->currentTicket()->id, "/api/tickets/1");
        EXPECT_EQ(surveyStamps().size(), 1u);
        EXPECT_TRUE(logged(log, "scanner's burst read outside the scan field : VALID-1"));
        navigator->closeAllDialogs();
        settle();
    }
    EXPECT_FALSE(answered) << "the alert's OK took no part of the scan";
}

TEST_F(KeyboardWedgeTest, ABurstWhileASurveyWaitsReplacesTheHeldTicket) {
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("INVITED-A"));
    ASSERT_FALSE(scanField()->isEnabled());
    ASSERT_TRUE(surveyStamps().empty());
    scanIntoFocus(QStringLiteral("VALID-1"));
    ASSERT_TRUE(screen()->currentTicket());
    EXPECT_EQ(screen()->currentTicket()->id, "/api/tickets/1");
    const auto stamps = surveyStamps();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].ticket, "/api/tickets/1");
    EXPECT_TRUE(scanField()->isEnabled());
    // At once, not at the next refocus: what the agent types next goes into the field.
    EXPECT_EQ(focused(), scanField());
}

TEST_F(KeyboardWedgeTest, ABurstWhileTheSearchListIsOpenIsAScanAndClosesTheList) {
    ASSERT_TRUE(openScan(tablet));
    QTest::keyClicks(scanField(), QStringLiteral("Ann"));
    time->advance(1s);
    settle();
    auto* bar = find<SearchTicketWidget>(QStringLiteral("searchTicket"));
    ASSERT_TRUE(bar->isResultLayoutShown());
    scanIntoFocus(QStringLiteral("VALID-1"));
    ASSERT_TRUE(screen()->currentTicket());
    EXPECT_EQ(screen()->currentTicket()->id, "/api/tickets/1");
    EXPECT_TRUE(find<QWidget>(QStringLiteral("scanResultPanel"))->isVisible());
    // The list and its text are gone: the next keys go to an empty scan field.
    EXPECT_FALSE(bar->isResultLayoutShown());
    EXPECT_TRUE(scanField()->text().isEmpty());
    EXPECT_EQ(focused(), scanField());
}

TEST_F(KeyboardWedgeTest, KeysTypedAtAPersonsPaceReachTheirFieldAndEnterIsNoScan) {
    ASSERT_TRUE(openScan(tablet));
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("dialogField"));
    auto* ok = new MainActionButtonWidget(QStringLiteral("Ok"), [] {});
    navigator->openDialog(new WarningDialogWidget({ok}, QStringLiteral("Name"), field), true);
    settle();
    field->setFocus();
    CapturedLog log;
    for (const char c : std::string("abcd")) {
        QTest::keyClick(focused(), c);
        time->advance(200ms);
    }
    QTest::keyClick(focused(), Qt::Key_Return);
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("abcd"));
    EXPECT_FALSE(logged(log, "scanner's burst"));
    EXPECT_FALSE(screen()->currentTicket());
}

// Enter is a dialog's main action whichever button has the focus; Escape closes it and changes nothing.
TEST_F(KeyboardWedgeTest, TheGateConfirmationAnswersEnterWithConfirmAndEscapeWithNothing) {
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        chooseGate("North");
        ASSERT_TRUE(openScan(tablet));
        auto* change = find<QPushButton>(QStringLiteral("gateChangeButton"));
        auto* confirm = find<QPushButton>(QStringLiteral("gateConfirmButton"));
        ASSERT_TRUE(change && confirm);
        bool confirmed = false;
        bool changed = false;
        QObject::connect(confirm, &QPushButton::clicked, [&] { confirmed = true; });
        QObject::connect(change, &QPushButton::clicked, [&] { changed = true; });
        change->setFocus();
        QTest::keyClick(change, key);
        time->advance(1s);
        settle();
        EXPECT_EQ(confirmed, key == Qt::Key_Return);
        EXPECT_FALSE(changed);
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_TRUE(screen() != nullptr) << "still on the scan screen";
    }
}

} // namespace
} // namespace quorvel::test
