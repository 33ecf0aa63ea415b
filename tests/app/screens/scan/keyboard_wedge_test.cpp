#include "tests/app/screens/scan/scan_survey_fixture.h"
#include "tests/support/bcrypt_test_hash.h"

#include "core/application/http_client/server_session_end.h"
#include "core/config/deployment_config.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/snack_bar.h"
#include "ui/common/ui_pause.h"
#include "ui/common/warning_action_button_widget.h"
#include "ui/common/warning_dialog_widget.h"
#include "ui/common/warning_toast.h"
#include "ui/scan/scan_resume_overlay.h"
#include "ui/scan/search_ticket_widget.h"
#include "ui/scan/survey_choice_widget.h"
#include "ui/shell/route_names.h"
#include "ui/shell/session_end_notice.h"

#include <QCheckBox>
#include <QSignalSpy>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// A keyboard scanner types into whatever has the focus, a few milliseconds between keys, then Enter.
class KeyboardWedgeTest : public ScanSurveyTest {
protected:
    void scanIntoFocus(const QString& barcode) {
        typeRun(barcode);
        waitForLookup();
    }
    void typeRun(const QString& barcode) {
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
    }
    // Where the system sends a key: an open popup's focused control (or the popup), else the focused
    // control, else the window.
    QWidget* focused() const {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            return popup->focusWidget() ? popup->focusWidget() : popup;
        }
        QWidget* widget = QApplication::focusWidget();
        return widget ? widget : window.get();
    }
    // Types `text` into whatever has the focus, key by key, with `gapAfter(i)` of time after key i.
    void typePaced(const QString& text, const std::function<std::chrono::milliseconds(int)>& gapAfter) {
        for (int i = 0; i < text.size(); ++i) {
            QTest::keyClick(focused(), text[i].toLatin1());
            time->advance(gapAfter(i));
            settle();
        }
    }
    // A password manager's auto-type, or a badge read by the scanner: 20 ms a key, then Enter.
    void typeAtScannerPace(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClick(focused(), c.toLatin1());
            time->advance(20ms);
        }
        QTest::keyClick(focused(), Qt::Key_Return);
    }
    // The gap after which held keys reach their control, and what follows from them.
    void letTheGapPass() {
        time->advance(300ms);
        settle();
    }
    // The gate chosen by an earlier case is confirmed at each opening.
    void closeGateConfirmation() {
        navigator->closeAllDialogs();
        settle();
    }
    // The classic password guards the gate change and the log-out; the pause after a match runs on virtual
    // time.
    void lockWithClassicPassword(const std::string& password) {
        ServiceLocator::instance().get<DeploymentConfig>()->classicPasswordHash = bcryptTestHash(password);
        settings->setSecurityPopUpEnable(true);
        setPauseWithoutEventsForTesting([this](std::chrono::milliseconds pause) { time->advance(pause); });
    }
    // The scan screen with a chosen gate, whose confirmation greets it.
    bool openScanWithGateChosen() {
        chooseGate("North");
        return openScan(tablet) != nullptr;
    }
    // The lock that guards the gate change, opened over the scan screen.
    QPointer<CheckPasswordDialogWidget> openGateChangeLock() {
        if (!openScanWithGateChosen()) {
            return nullptr;
        }
        click(QStringLiteral("gateChangeButton"));
        time->advance(200ms);
        settle();
        return find<CheckPasswordDialogWidget>();
    }
    // Tab until a control named `name` has the focus.
    bool tabTo(const QString& name) {
        for (int step = 0; step < 40 && !(focused() && focused()->objectName() == name); ++step) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            settle();
        }
        return focused() && focused()->objectName() == name;
    }
    // The names of the controls Tab meets from the scan field, once round the window.
    std::string tabOrderFromScanField() {
        scanField()->setFocus(Qt::OtherFocusReason);
        settle();
        QStringList stops;
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            settle();
            if (focused() == scanField()) {
                break;
            }
            stops << focused()->objectName();
        }
        return stops.join(QStringLiteral(", ")).toStdString();
    }
    bool focusInside(const QWidget* dialog) const {
        QWidget* widget = QApplication::focusWidget();
        return widget && (widget == dialog || dialog->isAncestorOf(widget));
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
    // Opens "My configuration" over the scan screen by its header.
    void openConfigResume() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return find<QPushButton>(QStringLiteral("configResumeHeader")) != nullptr; }, 2000));
        click(QStringLiteral("configResumeHeader"));
        ASSERT_TRUE(screen()->isResumeExpanded());
    }
    bool logged(CapturedLog& log, const std::string& text) const {
        return std::any_of(log.records().begin(), log.records().end(),
                           [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; });
    }
};

TEST_F(KeyboardWedgeTest, AScannersRunIsReadWhereverTheFocusIs) {
    struct Case {
        std::string name;
        QSize size;
        std::function<void()> prepare;
        // On a control of the screen that takes no text, the keys go on into the scan field, which reads
        // them.
        bool throughScanField = false;
    };
    bool answered = false;
    QPointer<QPushButton> alertOk;
    const std::vector<Case> cases{
        {"the lost-connection alert has the focus", tablet, [&] { alertOk = openAlert(&answered); }},
        {"the phone layout has no scan field", mobile, [] {}},
        {"a button has the focus", desktop,
         [&] { find<QPushButton>(QStringLiteral("restoreSearchButton"))->setFocus(); }, true},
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
        ASSERT_TRUE(currentTicket());
        EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
        EXPECT_EQ(surveyStamps().size(), 1u);
        EXPECT_TRUE(c.throughScanField ? logged(log, "_onBarcodeRead scan SCREEN : VALID-1")
                                       : logged(log, "scanner's run read outside the scan field : VALID-1"));
        navigator->closeAllDialogs();
        settle();
    }
    EXPECT_FALSE(answered) << "the alert's OK took no part of the scan";
}

// An answer chosen by Tab and Space goes with its panel: the toolkit hands the focus on to some control,
// which the agent never moved to, and the scan field takes it back at its next refocus.
TEST_F(KeyboardWedgeTest, AfterASurveyAnsweredByKeyboardTheScanFieldTakesTheFocusBack) {
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("INVITED-A"));
    SurveyChoiceWidget* panel = surveyPanel();
    ASSERT_NE(panel, nullptr);
    auto* option = panel->findChild<QWidget*>(QStringLiteral("surveyOption"));
    ASSERT_NE(option, nullptr);
    for (int step = 0; step < 30 && !option->hasFocus(); ++step) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        settle();
    }
    ASSERT_TRUE(option->hasFocus());
    QTest::keyClick(focused(), Qt::Key_Space);
    letTheGapPass();
    ASSERT_FALSE(surveyStamps().empty()) << "the answer was not taken";
    time->advance(600ms);
    settle();
    EXPECT_EQ(focused(), scanField());
}

TEST_F(KeyboardWedgeTest, AScannersRunWhileASurveyWaitsReplacesTheHeldTicket) {
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("INVITED-A"));
    ASSERT_FALSE(scanField()->isEnabled());
    ASSERT_TRUE(surveyStamps().empty());
    scanIntoFocus(QStringLiteral("VALID-1"));
    ASSERT_TRUE(currentTicket());
    EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
    const auto stamps = surveyStamps();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].ticket, "/api/tickets/1");
    EXPECT_TRUE(scanField()->isEnabled());
    // At once, not at the next refocus: what the agent types next goes into the field.
    EXPECT_EQ(focused(), scanField());
}

TEST_F(KeyboardWedgeTest, AScannersRunWhileTheSearchListIsOpenIsAScanAndClosesTheList) {
    ASSERT_TRUE(openScan(tablet));
    typePaced(QStringLiteral("Ann"), [](int) { return 120ms; });
    time->advance(1s);
    settle();
    auto* bar = find<SearchTicketWidget>(QStringLiteral("searchTicket"));
    ASSERT_TRUE(bar->isResultLayoutShown());
    scanIntoFocus(QStringLiteral("VALID-1"));
    ASSERT_TRUE(currentTicket());
    EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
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
    EXPECT_FALSE(logged(log, "scanner's run"));
    EXPECT_FALSE(currentTicket());
}

// A lock's password typed at a scanner's pace is the dialog's typed and confirmed text: the lock opens or
// refuses, and the text is never a scan, a log line, a stamp or a request.
TEST_F(KeyboardWedgeTest, APasswordTypedAtAScannersPaceIsTheLocksTextAndNeverAScan) {
    struct Case {
        std::string name;
        bool gateChange; // else the log-out
        bool rightPassword;
        bool builtInReader = false; // else typed
    };
    // The log-out that succeeds comes last: it forgets the gate and the agent.
    const std::vector<Case> cases{{"gate change, the right password", true, true},
                                  {"gate change, a wrong password", true, false},
                                  {"gate change, a badge read by the built-in reader", true, false, true},
                                  {"log-out, a wrong password", false, false},
                                  {"log-out, the right password", false, true}};
    const std::string password = "Door7secret";
    lockWithClassicPassword(password);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openScanWithGateChosen());
        ASSERT_NE(find<QWidget>(QStringLiteral("gateConfirmationDialog")), nullptr);
        if (c.gateChange) {
            click(QStringLiteral("gateChangeButton"));
            time->advance(200ms);
        } else {
            click(QStringLiteral("gateConfirmButton"));
            click(QStringLiteral("navLogout"));
            ASSERT_NE(find<QWidget>(QStringLiteral("logoutDialogText")), nullptr);
            navigator->topDialog()->findChild<MainActionButtonWidget*>()->click();
        }
        settle();
        QPointer<CheckPasswordDialogWidget> dialog = find<CheckPasswordDialogWidget>();
        ASSERT_TRUE(dialog && dialog->isVisible());
        ASSERT_TRUE(focusInside(dialog));
        const auto stampsBefore = surveyStamps().size();
        server->clearRequests();
        CapturedLog log;
        const QString typed = QString::fromStdString(c.rightPassword ? password : password + "x");
        if (c.builtInReader) {
            ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(typed);
        } else {
            typeAtScannerPace(typed);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 5000));
        settle();
        auto* refusal = find<SnackBar>();
        EXPECT_EQ(refusal != nullptr && refusal->text() == QStringLiteral("Incorrect password"),
                  !c.rightPassword);
        if (c.gateChange) {
            EXPECT_EQ(navigator->currentRouteName() == QString(RouteName::gateChoice), c.rightPassword);
        }
        for (const auto& record : log.records()) {
            EXPECT_EQ(record.message.find(typed.toStdString()), std::string::npos) << record.message;
        }
        EXPECT_EQ(surveyStamps().size(), stampsBefore);
        for (const auto& request : server->requests()) {
            EXPECT_FALSE(request.rawPath.contains(typed.toUtf8()) ||
                         request.rawQuery.contains(typed.toUtf8()) || request.body.contains(typed.toUtf8()))
                << request.rawPath.toStdString();
        }
        navigator->closeAllDialogs();
        time->advance(5s);
        settle();
    }
    setPauseWithoutEventsForTesting({});
}

// A person whose last keys come as fast as a scanner's: the lock checks what the field holds, the first
// keys and the fast ones together, whatever the pace of each.
TEST_F(KeyboardWedgeTest, TheLockChecksTheWholeTypedPasswordWhateverThePaceOfItsLastKeys) {
    struct Case {
        std::string name;
        int slowKeys; // typed 200 ms apart; the rest 20 ms apart, then Enter
    };
    const std::string password = "Door7secret";
    const std::vector<Case> cases{{"every key slow", int(password.size())},
                                  {"every key fast", 0},
                                  {"the last seven keys fast", 4},
                                  {"the last four keys fast", 7}};
    lockWithClassicPassword(password);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<CheckPasswordDialogWidget> dialog = openGateChangeLock();
        ASSERT_TRUE(dialog && dialog->isVisible());
        ASSERT_TRUE(focusInside(dialog));
        const auto stampsBefore = surveyStamps().size();
        for (std::size_t i = 0; i < password.size(); ++i) {
            QTest::keyClick(focused(), password[i]);
            time->advance(int(i) < c.slowKeys ? 200ms : 20ms);
        }
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 5000));
        settle();
        EXPECT_EQ(find<SnackBar>(), nullptr) << "refused as \"Incorrect password\"";
        EXPECT_EQ(navigator->currentRouteName(), QString(RouteName::gateChoice));
        EXPECT_EQ(surveyStamps().size(), stampsBefore) << "no scan of the typed keys";
        navigator->closeAllDialogs();
        time->advance(5s);
        settle();
    }
    setPauseWithoutEventsForTesting({});
}

// A password typed into a lock while the session-ended notice opens over it, at once or in a pause longer
// than a run's silence, by a password manager or a person: the keys typed before stay in the lock's field,
// those after reach nothing, and no part of the password is a scan, a log line, a request or a stamp.
TEST_F(KeyboardWedgeTest, APasswordWhoseTypingADialogInterruptsIsNeverAScan) {
    struct Case {
        std::string name;
        std::chrono::milliseconds gap;
        std::chrono::milliseconds pause;
    };
    const std::vector<Case> cases{
        {"a password manager, the notice at once", 20ms, 0ms},
        {"a password manager stalled 1.5 s", 10ms, 1500ms},
        {"a person at 80 ms pausing 1.5 s", 80ms, 1500ms},
    };
    lockWithClassicPassword("Door7secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerSessionEnd sessionEnd;
        auto* ending = new SessionEndNotice(sessionEnd, *navigator);
        QPointer<CheckPasswordDialogWidget> lock = openGateChangeLock();
        ASSERT_TRUE(lock && lock->isVisible());
        ASSERT_TRUE(focusInside(lock));
        const auto stampsBefore = surveyStamps().size();
        server->clearRequests();
        CapturedLog log;
        typePaced(QStringLiteral("Door"), [&](int) { return c.gap; });
        time->advance(c.pause);
        settle();
        sessionEnd.notifyEnded();
        settle();
        QPointer<QWidget> notice = find<QWidget>(QStringLiteral("sessionEndedDialog"));
        ASSERT_TRUE(notice && notice->isVisible());
        ASSERT_TRUE(focusInside(notice));
        typePaced(QStringLiteral("7secret"), [&](int) { return c.gap; });
        QTest::keyClick(focused(), Qt::Key_Return);
        letTheGapPass();
        waitForLookup();

        EXPECT_FALSE(screen() && currentTicket()) << "a part of the password was scanned";
        for (const auto& record : log.records()) {
            for (const std::string part : {"Door", "secret"}) {
                EXPECT_EQ(record.message.find(part), std::string::npos) << record.message;
            }
        }
        for (const auto& request : server->requests()) {
            for (const QByteArray& part : {QByteArray("Door"), QByteArray("secret")}) {
                EXPECT_FALSE(request.rawPath.contains(part) || request.rawQuery.contains(part) ||
                             request.body.contains(part))
                    << request.rawPath.toStdString();
            }
        }
        EXPECT_EQ(surveyStamps().size(), stampsBefore);
        EXPECT_TRUE(notice && notice->isVisible()) << "the password's Enter answered the notice";
        EXPECT_EQ(find<WarningToast>(QStringLiteral("notScannedNotice")), nullptr)
            << "the password was shown";
        if (lock) {
            EXPECT_EQ(lock->field()->text(), QStringLiteral("Door"))
                << "the keys typed in the lock stay there";
        }
        navigator->closeAllDialogs();
        settle();
        delete ending;
        time->advance(10s);
        settle();
    }
    setPauseWithoutEventsForTesting({});
}

// A person ends a name in the open search list at a steady 80 ms a key, then Enter: the name stays in the
// field, searched, and nothing of it is scanned or stamped.
TEST_F(KeyboardWedgeTest, ANameEndedAtAPersonsQuickPaceInTheSearchListIsNeverAScan) {
    ASSERT_TRUE(openScan(desktop));
    typePaced(QStringLiteral("Ann"), [](int) { return 120ms; });
    time->advance(1s);
    settle();
    ASSERT_TRUE(find<SearchTicketWidget>(QStringLiteral("searchTicket"))->isResultLayoutShown());
    CapturedLog log;
    typePaced(QStringLiteral("ette"), [](int) { return 80ms; });
    QTest::keyClick(focused(), Qt::Key_Return);
    waitForLookup();
    letTheGapPass();
    auto* field = find<QLineEdit>(QStringLiteral("manualSearchText"));
    ASSERT_NE(field, nullptr) << "the search list closed";
    EXPECT_EQ(field->text(), QStringLiteral("Annette"));
    EXPECT_TRUE(surveyStamps().empty());
    EXPECT_FALSE(currentTicket()) << "a part of the name was looked up as a barcode";
    EXPECT_FALSE(logged(log, ": ette")) << "a part of the name was read as a barcode";
}

// The survey answered by Tab and Space: its panel is built again, the focus stays in the scan screen (never
// on the side bar), and a barcode typed right then, at a scanner's or a person's pace, is decided.
TEST_F(KeyboardWedgeTest, AfterASurveyAnsweredByKeyboardTheFocusStaysInTheScreenAndTheNextBarcodeIsDecided) {
    for (const auto gap : {5ms, 120ms}) {
        SCOPED_TRACE(gap.count());
        database->connection().exec("DELETE FROM barcode_audits WHERE device_id = '/api/scan/devices/1'");
        time->advance(10s);
        ASSERT_TRUE(openScan(tablet));
        scan(QStringLiteral("INVITED-A"));
        ASSERT_TRUE(tabTo(QStringLiteral("surveyOption")));
        QTest::keyClick(focused(), Qt::Key_Space);
        settle();
        ASSERT_FALSE(surveyStamps().empty()) << "the answer was not taken";
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && screen()->isAncestorOf(focus))
            << "the focus went to " << (focus ? focus->objectName().toStdString() : "nothing");
        const auto stampsBefore = surveyStamps().size();
        for (const QChar c : QStringLiteral("VALID-1")) {
            QTest::keyClick(focused(), c.toLatin1());
            time->advance(gap);
        }
        QTest::keyClick(focused(), Qt::Key_Return);
        waitForLookup();
        ASSERT_TRUE(currentTicket());
        EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
        const auto stamps = surveyStamps();
        ASSERT_EQ(stamps.size(), stampsBefore + 1);
        EXPECT_EQ(stamps.back().ticket, "/api/tickets/1");
    }
}

// A barcode typed while the focus is on a control of the scan screen that takes no text (the ticket's
// details pill the agent tabbed to, a survey's answer while the survey holds the scan field), cut by a
// pause as a Bluetooth scanner or a busy system makes: read whole, and no part of it is shown or stamped as a
// barcode. At a person's pace it goes on into the scan field where it is seen; with no field free to take
// it, it is never read unseen, and its Enter does not answer the survey under it.
TEST_F(KeyboardWedgeTest, ABarcodeTypedOnAControlOfTheScanScreenIsReadWholeAtAnyPace) {
    struct Pace {
        std::string name;
        std::function<std::chrono::milliseconds(int)> gapAfter;
        bool scanners;
    };
    struct Place {
        std::string name;
        QString before;  // scanned first
        QString control; // reached by Tab; empty: where the focus is
        bool fieldFree;  // the scan field takes what is typed there
    };
    const std::vector<Pace> paces{
        {"a pause of 150 ms inside", [](int index) { return index == 2 ? 150ms : 5ms; }, true},
        {"a person's pace", [](int) { return 120ms; }, false},
    };
    const std::vector<Place> places{
        {"the details pill", QStringLiteral("VALID-2"), QStringLiteral("scanTicketDetailsButton"), true},
        {"a survey's answer while it holds the field", QStringLiteral("INVITED-A"),
         QStringLiteral("surveyOption"), false},
        {"wherever the focus is while a survey holds the field", QStringLiteral("INVITED-A"), {}, false},
    };
    for (const auto& place : places) {
        for (const auto& pace : paces) {
            SCOPED_TRACE(place.name + ", " + pace.name);
            database->connection().exec("DELETE FROM barcode_audits WHERE device_id = '/api/scan/devices/1'");
            time->advance(10s);
            ASSERT_TRUE(openScan(tablet));
            scan(place.before);
            if (!place.control.isEmpty()) {
                ASSERT_TRUE(tabTo(place.control));
            }
            const auto stampsBefore = surveyStamps().size();
            const QString barcode = QStringLiteral("VALID-1");
            typePaced(barcode, pace.gapAfter);
            QTest::keyClick(focused(), Qt::Key_Return);
            waitForLookup();
            letTheGapPass();
            ASSERT_TRUE(currentTicket());
            const auto stamps = surveyStamps();
            if (!pace.scanners && !place.fieldFree) {
                EXPECT_NE(currentTicket()->id, "/api/tickets/1") << "keys nobody saw were scanned";
                EXPECT_EQ(stamps.size(), stampsBefore) << "the Enter answered the survey";
            } else {
                EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
                ASSERT_EQ(stamps.size(), stampsBefore + 1) << "a part of the barcode was stamped";
                EXPECT_EQ(stamps.back().ticket, "/api/tickets/1");
            }
            navigator->closeAllDialogs();
            settle();
        }
    }
}

// Keys at a person's pace over the scan screen reach their control and do what they do elsewhere.
TEST_F(KeyboardWedgeTest, SpaceOnAFocusedControlOfADialogWorksIt) {
    ASSERT_TRUE(openScan(tablet));
    bool pressed = false;
    auto* box = new QCheckBox(QStringLiteral("Remember"));
    auto* ok = new MainActionButtonWidget(QStringLiteral("Ok"), [&pressed] { pressed = true; });
    navigator->openDialog(new WarningDialogWidget({ok}, QStringLiteral("Question"), box), true);
    settle();
    box->setFocus();
    QTest::keyClick(focused(), Qt::Key_Space);
    letTheGapPass();
    EXPECT_TRUE(box->isChecked());
    ok->setFocus();
    QTest::keyClick(focused(), Qt::Key_Space);
    letTheGapPass();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(currentTicket());
}

// The narrow layout's details sheet is a window of its own: a scanner's run typed into it is a scan all the
// same.
TEST_F(KeyboardWedgeTest, AScannersRunWhileTheDetailsSheetIsOpenIsAScan) {
    ASSERT_TRUE(openScan(mobile));
    scanIntoFocus(QStringLiteral("VALID-1"));
    ASSERT_TRUE(currentTicket());
    ASSERT_TRUE(openTicketDetails());
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    scanIntoFocus(QStringLiteral("VALID-2"));
    ASSERT_TRUE(currentTicket());
    EXPECT_EQ(currentTicket()->id, "/api/tickets/6");
    const auto stamps = surveyStamps();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[1].ticket, "/api/tickets/6");
}

// The details belong to the ticket they show: a scanner's run in the narrow layout closes the sheet of the
// ticket before, and that sheet's mark-down never acts on the ticket that took the screen.
TEST_F(KeyboardWedgeTest, AScannersRunClosesThePreviousTicketsDetailsSheetAndItsMarkDownWithIt) {
    storeEntryFromAnotherDevice();
    auto entryOfTheNext = entryFromAnotherDevice("/api/barcode_audits/71");
    entryOfTheNext.ticket = std::make_shared<Ticket>();
    entryOfTheNext.ticket->id = "/api/tickets/6";
    entryOfTheNext.barcode = "VALID-2";
    database->insertOrUpdateAllBarcodeAudits({entryOfTheNext});
    settings->setAutomaticStamp(false);
    ASSERT_TRUE(openScan(mobile));
    scanIntoFocus(QStringLiteral("VALID-1"));
    ASSERT_TRUE(openTicketDetails());
    QPointer<QWidget> sheet = QApplication::activePopupWidget();
    ASSERT_NE(sheet, nullptr);
    QPointer<QWidget> markDown = find<QWidget>(QStringLiteral("scanMarkDownButton"));
    ASSERT_TRUE(markDown && markDown->isVisible());

    scanIntoFocus(QStringLiteral("VALID-2"));
    ASSERT_TRUE(currentTicket());
    EXPECT_EQ(currentTicket()->id, "/api/tickets/6");
    EXPECT_TRUE(!sheet || !sheet->isVisible()) << "the sheet of VALID-1 stays over the verdict of VALID-2";
    if (markDown) {
        QTest::mouseClick(markDown, Qt::LeftButton);
        settle();
    }
    EXPECT_EQ(navigator->openDialogCount(), 0) << "a mark-down asked from the sheet of another ticket";
    EXPECT_TRUE(surveyStamps().empty());
}

// Every verdict is seen: a scan closes the lost-connection alert over the screen.
TEST_F(KeyboardWedgeTest, AScanClosesTheLostConnectionAlertAndShowsItsVerdict) {
    ASSERT_TRUE(openScan(tablet));
    bool answered = false;
    openAlert(&answered);
    navigator->topDialog()->setObjectName(QStringLiteral("lostConnectionAlertDialog"));
    scanIntoFocus(QStringLiteral("VALID-1"));
    ASSERT_TRUE(currentTicket());
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_TRUE(find<QWidget>(QStringLiteral("scanResultPanel"))->isVisible());
    EXPECT_FALSE(answered);
}

// A scan that comes before the screen is ready, or while no control of the window has the focus, is handled
// or refused with a sign and a log line, never lost.
TEST_F(KeyboardWedgeTest, AScanRightAfterTheScreenOpensIsHandledOrRefusedWithASign) {
    window->resize(tablet);
    window->show();
    navigator->resetTo(navigator->buildScreen(QStringLiteral("/scan_tickets")),
                       QStringLiteral("/scan_tickets"));
    // Before the window is active, or before any control took the focus, the keys go to the window itself.
    if (QWidget* first = QApplication::focusWidget()) {
        first->clearFocus();
    }
    CapturedLog log;
    scanIntoFocus(QStringLiteral("VALID-1"));
    const bool decided = currentTicket().has_value();
    const bool refused =
        logged(log, "always in search -> Ignored") && find<QWidget>(QStringLiteral("scanWarningToast"));
    EXPECT_TRUE(decided || refused);
    EXPECT_TRUE(logged(log, "VALID-1"));
}

// The desktop rule in the dialogs over the scan screen: the focus starts where Enter changes nothing in a
// confirmation that writes a stamp, Enter presses the focused button, Escape leaves changing nothing, and Tab
// goes round the dialog's controls only.
TEST_F(KeyboardWedgeTest, TheScanScreensConfirmationsFollowTheDesktopKeyRule) {
    struct Case {
        std::string name;
        QString dialog;
        std::function<void()> open;
    };
    const std::vector<Case> cases{
        {"gate confirmation", QStringLiteral("gateConfirmationDialog"),
         [this] {
             chooseGate("North");
             ASSERT_TRUE(openScan(tablet));
         }},
        {"zone rule confirmation", QStringLiteral("zoneRuleConfirmDialog"),
         [this] {
             settings->setZoneAccessRightChoiceEnable(true);
             ASSERT_TRUE(openScan(tablet));
             closeGateConfirmation();
             scan(QStringLiteral("TWO-RULES"));
             click(QStringLiteral("scanStampButton"));
             click(QStringLiteral("zoneRuleChoiceRow1"));
         }},
        {"log-out confirmation", QStringLiteral("infoDialog"),
         [this] {
             ASSERT_TRUE(openScan(tablet));
             closeGateConfirmation();
             click(QStringLiteral("navLogout"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigator->closeAllDialogs();
        database->connection().exec("DELETE FROM barcode_audits");
        time->advance(10s);
        c.open();
        QPointer<QWidget> dialog = find<QWidget>(c.dialog);
        ASSERT_TRUE(dialog && dialog->isVisible());
        ASSERT_TRUE(focusInside(dialog));
        const QString route = navigator->currentRouteName();
        // The focus stays where it is while the scan field tries to take it back.
        QWidget* first = QApplication::focusWidget();
        time->advance(1s);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), first);
        if (c.name == "zone rule confirmation") {
            // Both of its buttons write a stamp: the dialog starts with the focus on itself, where Enter
            // answers nothing.
            EXPECT_EQ(QApplication::focusWidget(), dialog.data());
            QTest::keyClick(focused(), Qt::Key_Return);
            letTheGapPass();
            EXPECT_TRUE(dialog && dialog->isVisible());
            EXPECT_TRUE(storedStamps().empty());
        }
        // Tab goes round: never behind the dialog.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(focused(), i % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            QTest::keyClick(focused(), Qt::Key_Tab);
            ASSERT_TRUE(focusInside(dialog)) << "after Tab " << i;
        }
        QTest::keyClick(focused(), Qt::Key_Escape);
        letTheGapPass();
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "Escape closes it";
        EXPECT_TRUE(storedStamps().empty());
        EXPECT_EQ(navigator->currentRouteName(), route);
    }
}

// Enter presses the focused button: on the gate confirmation, "Change" goes to the gate choice and
// "Confirm" keeps the gate.
TEST_F(KeyboardWedgeTest, EnterPressesTheFocusedButtonOfTheGateConfirmation) {
    settings->setSecurityPopUpEnable(false);
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "Change" : "Confirm");
        chooseGate("North");
        ASSERT_TRUE(openScan(tablet));
        auto* button = find<QPushButton>(change ? QStringLiteral("gateChangeButton")
                                                : QStringLiteral("gateConfirmButton"));
        ASSERT_TRUE(button);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        letTheGapPass();
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_EQ(navigator->currentRouteName() == QString(RouteName::gateChoice), change);
    }
}

// The side bar by keyboard from the scan screen: the scan field's refocus leaves a control the agent tabbed
// to (a scan typed there is read all the same, as a scanner's run anywhere is).
TEST_F(KeyboardWedgeTest, TheSideBarsLogOutIsReachedByTabAndKeepsTheFocus) {
    ASSERT_TRUE(openScan(tablet));
    QWidget* logOut = find<QWidget>(QStringLiteral("navLogout"));
    ASSERT_TRUE(logOut);
    for (int i = 0; i < 10 && QApplication::focusWidget() != logOut; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), logOut);
    time->advance(2s);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), logOut);
    QTest::keyClick(focused(), Qt::Key_Return);
    letTheGapPass();
    EXPECT_NE(find<QWidget>(QStringLiteral("logoutDialogText")), nullptr);
}

// What the verdict looks like in sight: the result's block painted green, nothing over it.
const QColor verdictInSightGreen(0x27, 0xA8, 0x3C);

// No verdict under the configuration résumé: a scan by any door closes it and its verdict shows.
TEST_F(KeyboardWedgeTest, AScanClosesTheOpenConfigurationResumeAndItsVerdictShows) {
    struct Case {
        std::string name;
        QString barcode;
        std::function<void(const QString&)> scanBy;
    };
    const std::vector<Case> cases{
        {"a scanner's run wherever the focus is", QStringLiteral("VALID-1"),
         [this](const QString& barcode) { scanIntoFocus(barcode); }},
        {"the built-in reader", QStringLiteral("VALID-2"),
         [this](const QString& barcode) {
             ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(barcode);
             waitForLookup();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openScan(tablet));
        openConfigResume();
        c.scanBy(c.barcode);
        ASSERT_TRUE(currentTicket());
        EXPECT_EQ(surveyStamps().size(), 1u);
        EXPECT_FALSE(screen()->isResumeExpanded());
        EXPECT_FALSE(find<ScanResumeOverlay>()->isExpanded());
        EXPECT_EQ(blockColourByGrab(), verdictInSightGreen);
        database->connection().exec("DELETE FROM barcode_audits");
        time->advance(10s);
    }
}

TEST_F(KeyboardWedgeTest, EscapeClosesTheOpenConfigurationResume) {
    ASSERT_TRUE(openScan(tablet));
    openConfigResume();
    ASSERT_FALSE(scanField()->isEnabled());
    QTest::keyClick(focused(), Qt::Key_Escape);
    letTheGapPass();
    EXPECT_FALSE(screen()->isResumeExpanded());
    EXPECT_FALSE(find<ScanResumeOverlay>()->isExpanded());
    EXPECT_TRUE(scanField()->isEnabled());
    EXPECT_EQ(focused(), scanField());
}

// "My configuration" keeps its place in the Tab chain once it closes, whether Escape or a scan closed it, and
// once the zone's survey beside it was answered: the agent who reached it by Tab, Tab, Tab, Enter from the
// scan field reaches it so again, and never answers the survey instead.
TEST_F(KeyboardWedgeTest, MyConfigurationKeepsItsPlaceInTheTabChainOnceItCloses) {
    zoneSurvey("CANCEL");
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("VALID-1"));
    const std::string before = tabOrderFromScanField();
    ASSERT_NE(before.find("configResumeHeader"), std::string::npos);
    ASSERT_NE(before.find("surveyOption"), std::string::npos);
    const auto chosenAnswer = [this] {
        const SurveyOptionPtr& chosen = screen()->session().state().scan.surveyOptionChosen;
        return chosen ? chosen->id : std::string();
    };
    const auto openByTab = [this, &chosenAnswer] {
        const std::string answer = chosenAnswer();
        scanField()->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            settle();
        }
        QTest::keyClick(focused(), Qt::Key_Return);
        settle();
        EXPECT_TRUE(screen()->isResumeExpanded());
        EXPECT_EQ(chosenAnswer(), answer) << "the Enter answered the survey";
    };
    struct Way {
        std::string name;
        std::function<void()> close;
    };
    const std::vector<Way> ways{
        {"Escape", [this] { QTest::keyClick(focused(), Qt::Key_Escape); }},
        {"a scan", [this] { scanIntoFocus(QStringLiteral("VALID-2")); }},
        {"Escape after a scan", [this] { QTest::keyClick(focused(), Qt::Key_Escape); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        openByTab();
        way.close();
        letTheGapPass();
        ASSERT_FALSE(screen()->isResumeExpanded());
        EXPECT_EQ(tabOrderFromScanField(), before);
    }
    // Answered, the survey's panel is built anew.
    answer(QStringLiteral("Free"));
    ASSERT_EQ(chosenAnswer(), "/api/survey_options/Z2");
    EXPECT_EQ(tabOrderFromScanField(), before);
    openByTab();
}

// No verdict under a dialog the window opened over the screen: a scan gives way through each, as through the
// lost-connection alert, without answering it; the notice of a session ended by the server is set aside and
// comes back once the verdict was in sight.
TEST_F(KeyboardWedgeTest, AScanGivesWayThroughTheDialogsOverTheScreenAndANoticeThatMustStayComesBack) {
    struct Case {
        std::string name;
        QString dialog;
        std::function<void()> open;
        bool comesBack = false;
    };
    ServerSessionEnd sessionEnd;
    new SessionEndNotice(sessionEnd, *navigator);
    // The notice comes last: answered, it leads to the login.
    const std::vector<Case> cases{
        {"the gauge", QStringLiteral("gaugeDialog"), [this] { click(QStringLiteral("navGauge")); }},
        {"the log-out confirmation", QStringLiteral("infoDialog"),
         [this] {
             click(QStringLiteral("navLogout"));
             ASSERT_NE(find<QWidget>(QStringLiteral("logoutDialogText")), nullptr);
         }},
        {"the session-ended notice", QStringLiteral("sessionEndedDialog"),
         [&sessionEnd] {
             sessionEnd.notifyEnded();
             settle();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openScan(tablet));
        c.open();
        QPointer<QWidget> dialog = find<QWidget>(c.dialog);
        ASSERT_TRUE(dialog && dialog->isVisible());
        ASSERT_TRUE(focusInside(dialog));

        scanIntoFocus(QStringLiteral("VALID-1"));
        // Given way, not answered: no log-out, no login.
        ASSERT_EQ(navigator->currentRouteName().toStdString(), RouteName::scanTickets);
        ASSERT_TRUE(currentTicket());
        EXPECT_EQ(surveyStamps().size(), 1u);
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_TRUE(!dialog || !dialog->isVisible());
        EXPECT_EQ(blockColourByGrab(), verdictInSightGreen);
        EXPECT_NE(find<QWidget>(QStringLiteral("navLogout")), nullptr);

        time->advance(ScanTicketsScreen::verdictBeforeNotice);
        settle();
        EXPECT_EQ(dialog && dialog->isVisible(), c.comesBack);
        if (c.comesBack) {
            EXPECT_EQ(navigator->topDialog(), dialog.data());
            EXPECT_TRUE(focusInside(dialog));
            EXPECT_EQ(navigator->currentRouteName(), QString(RouteName::scanTickets));
        }
        navigator->closeAllDialogs();
        database->connection().exec("DELETE FROM barcode_audits");
        time->advance(10s);
        settle();
    }
}

// A screen that does not scan takes a scanner's run as a barcode it does not scan: told on screen and in a
// warning naming it, never lost, and its Enter presses nothing (not the Scan button that has the focus).
TEST_F(KeyboardWedgeTest, AScannersRunOnAScreenThatDoesNotScanIsToldAndPressesNothing) {
    struct Case {
        QString route;
        QString focusedControl; // empty: whatever has the focus
    };
    settings->setIsTicketsDownloaded(true);
    settings->setIsUserNewConnection(false);
    const std::vector<Case> cases{
        {QString(RouteName::downloadedTicketsResume), QStringLiteral("scanButton")},
        {QString(RouteName::menu), QStringLiteral("scanButton")},
        {QString(RouteName::infos), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        showRoute(c.route, tablet);
        window->activateWindow();
        if (!c.focusedControl.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return focused() && focused()->objectName() == c.focusedControl; }, 2000));
        }
        CapturedLog log;
        typeRun(QStringLiteral("VALID-1"));
        letTheGapPass();
        EXPECT_EQ(navigator->currentRouteName(), c.route) << "the run's Enter pressed a button";
        auto* notice = find<WarningToast>(QStringLiteral("notScannedNotice"));
        ASSERT_TRUE(notice && notice->isVisible());
        auto* text = notice->findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text().contains(QStringLiteral("VALID-1")));
        EXPECT_TRUE(std::any_of(log.records().begin(), log.records().end(), [](const LogRecord& r) {
            return r.level == LogLevel::warning && r.message.find("VALID-1") != std::string::npos;
        }));
        EXPECT_TRUE(surveyStamps().empty());
    }
}

// The rows of the keyboard's table through the real window, one per place: a scanner pausing 600 ms inside
// the barcode or stalled 1.2 s, a person at 120 or 80 ms a key, and a stray key with no Enter, then a
// scanner two seconds later. A
// scanner's barcode is read whole, once, wherever it is typed; a person's keys are never read unseen; a stray
// key is never put in front of the next barcode.
TEST_F(KeyboardWedgeTest, EveryPlaceOfTheWindowReadsARunOfKeysWhole) {
    enum class Read { scanned, notScanned, nothing };
    struct Place {
        std::string name;
        QSize size;
        std::function<void()> prepare;
        Read scanner;
        Read person;
    };
    struct Pace {
        std::string name;
        bool stray;
        std::function<std::chrono::milliseconds(int)> gapAfter;
        bool scanners;
    };
    bool alertAnswered = false;
    const std::vector<Place> places{
        {"the scan field", tablet, [] {}, Read::scanned, Read::scanned},
        {"the open search list's field", desktop,
         [&] {
             typePaced(QStringLiteral("Ann"), [](int) { return 120ms; });
             time->advance(1s);
             settle();
             ASSERT_TRUE(find<SearchTicketWidget>(QStringLiteral("searchTicket"))->isResultLayoutShown());
         },
         Read::scanned, Read::nothing},
        {"a control of the scan screen", tablet,
         [&] {
             scan(QStringLiteral("VALID-2"));
             ASSERT_TRUE(tabTo(QStringLiteral("scanTicketDetailsButton")));
         },
         Read::scanned, Read::scanned},
        {"the narrow layout", mobile, [] {}, Read::scanned, Read::nothing},
        {"the narrow layout's search dialog", mobile,
         [&] {
             QTest::mouseClick(find<QAbstractButton>(QStringLiteral("navSearch")), Qt::LeftButton);
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return focused() && focused()->objectName() == QStringLiteral("manualSearchText"); },
                 2000));
             time->advance(1s);
             settle();
         },
         Read::scanned, Read::nothing},
        {"a dialog over the scan screen", tablet, [&] { openAlert(&alertAnswered); }, Read::scanned,
         Read::nothing},
        {"a screen that does not scan", tablet,
         [&] {
             showRoute(QString(RouteName::menu), tablet);
             window->activateWindow();
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return focused() && focused()->objectName() == QStringLiteral("scanButton"); }, 2000));
         },
         Read::notScanned, Read::nothing},
    };
    const std::vector<Pace> paces{
        {"a scanner pausing 600 ms after its 3rd key", false, [](int i) { return i == 2 ? 600ms : 5ms; },
         true},
        {"a scanner stalled 1.2 s after its 3rd key", false, [](int i) { return i == 2 ? 1200ms : 5ms; },
         true},
        {"a person at 120 ms a key", false, [](int) { return 120ms; }, false},
        {"a person at a steady 80 ms a key", false, [](int) { return 80ms; }, false},
        {"a stray key, then a scanner 2 s later", true, [](int) { return 5ms; }, true},
    };
    settings->setIsTicketsDownloaded(true);
    settings->setIsUserNewConnection(false);
    const QString barcode = QStringLiteral("VALID-1");
    for (const auto& place : places) {
        for (const auto& pace : paces) {
            SCOPED_TRACE(place.name + ", " + pace.name);
            database->connection().exec("DELETE FROM barcode_audits WHERE device_id = '/api/scan/devices/1'");
            time->advance(10s);
            ASSERT_TRUE(openScan(place.size));
            place.prepare();
            const QString route = navigator->currentRouteName();
            const auto stampsBefore = surveyStamps().size();
            CapturedLog log;
            if (pace.stray) {
                QTest::keyClick(focused(), '7');
                time->advance(2s);
                settle();
            }
            typePaced(barcode, pace.gapAfter);
            QTest::keyClick(focused(), Qt::Key_Return);
            if (screen()) {
                waitForLookup();
            }
            letTheGapPass();
            const Read read = pace.scanners ? place.scanner : place.person;
            const auto stamps = surveyStamps();
            EXPECT_EQ(navigator->currentRouteName(), route) << "the Enter pressed a button";
            if (read == Read::scanned) {
                ASSERT_TRUE(currentTicket());
                EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
                ASSERT_EQ(stamps.size(), stampsBefore + 1) << "not one stamp of the whole barcode";
                EXPECT_EQ(stamps.back().ticket, "/api/tickets/1");
            } else {
                EXPECT_EQ(stamps.size(), stampsBefore) << "keys nobody saw were stamped";
                EXPECT_FALSE(screen() && currentTicket() && currentTicket()->id == "/api/tickets/1");
            }
            auto* notice = find<WarningToast>(QStringLiteral("notScannedNotice"));
            EXPECT_EQ(read == Read::notScanned && notice && notice->isVisible(), read == Read::notScanned);
            if (read == Read::notScanned) {
                EXPECT_TRUE(logged(log, "is not scanned : VALID-1")) << "the warning names the whole barcode";
            }
            EXPECT_FALSE(logged(log, "7VALID")) << "the stray key went in front of the barcode";
            navigator->closeAllDialogs();
            settle();
        }
    }
    EXPECT_FALSE(alertAnswered) << "a key of a run pressed the alert's button";
}

// A text field over the scan screen that says nothing of itself (a dialog's own field) is its own, as on any
// screen: a scanner's run typed there stays in it, its Enter with it, and is never scanned.
TEST_F(KeyboardWedgeTest, AFieldOverTheScanScreenThatSaysNothingKeepsAScannersRun) {
    ASSERT_TRUE(openScan(tablet));
    auto* close = new WarningActionButtonWidget(QStringLiteral("Ok"), [] {});
    // A scan would close the dialog, and its field with it.
    QPointer<QLineEdit> field = new QLineEdit;
    field->setObjectName(QStringLiteral("noteField"));
    navigator->openDialog(new WarningDialogWidget({close}, QStringLiteral("Note"), field), true);
    settle();
    field->setFocus();
    ASSERT_EQ(focused(), field);
    QSignalSpy entered(field, &QLineEdit::returnPressed);
    CapturedLog log;
    typeAtScannerPace(QStringLiteral("VALID-1"));
    letTheGapPass();
    EXPECT_TRUE(surveyStamps().empty());
    EXPECT_FALSE(currentTicket());
    EXPECT_FALSE(logged(log, "VALID-1"));
    ASSERT_TRUE(field) << "the scan closed the dialog";
    EXPECT_EQ(field->text(), "VALID-1") << "the run was taken back";
    EXPECT_EQ(entered.count(), 1) << "the Enter did not reach the field";
    navigator->closeAllDialogs();
    settle();
}

// The same rows in a lock over the scan screen: its field, and its button that takes no text. A scanner's
// password, paused or not, is the lock's whole text wherever it is typed; a person's keys on the button are
// never read unseen, and their Enter does not press it. No row names the password in the log.
TEST_F(KeyboardWedgeTest, ALocksFieldAndButtonReadARunOfKeysWhole) {
    struct Case {
        std::string name;
        bool onButton;
        std::function<std::chrono::milliseconds(int)> gapAfter;
        bool opens;
    };
    const auto paused = [](int i) { return i == 2 ? 600ms : 5ms; };
    const auto person = [](int) { return 120ms; };
    const std::vector<Case> cases{
        {"its field, a scanner pausing 600 ms", false, paused, true},
        {"its field, a person", false, person, true},
        {"its button, a scanner pausing 600 ms", true, paused, true},
        {"its button, a person", true, person, false},
    };
    const std::string password = "Door7secret";
    lockWithClassicPassword(password);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<CheckPasswordDialogWidget> dialog = openGateChangeLock();
        ASSERT_TRUE(dialog && dialog->isVisible());
        if (c.onButton) {
            QPushButton* button = nullptr;
            for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
                if (candidate->isVisible() && candidate->focusPolicy() != Qt::NoFocus) {
                    button = candidate;
                }
            }
            ASSERT_NE(button, nullptr);
            button->setFocus();
            ASSERT_EQ(focused(), button);
        }
        CapturedLog log;
        const QString typed = QString::fromStdString(password);
        typePaced(typed, c.gapAfter);
        QTest::keyClick(focused(), Qt::Key_Return);
        time->advance(300ms);
        settle();
        (void)QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, c.opens ? 5000 : 200);
        settle();
        EXPECT_EQ(navigator->currentRouteName() == QString(RouteName::gateChoice), c.opens);
        if (!c.opens) {
            EXPECT_TRUE(dialog && dialog->isVisible()) << "the person's Enter pressed the lock's button";
        }
        for (const auto& record : log.records()) {
            EXPECT_EQ(record.message.find(password), std::string::npos) << record.message;
        }
        EXPECT_TRUE(surveyStamps().empty());
        navigator->closeAllDialogs();
        settle();
    }
}

} // namespace
} // namespace quorvel::test
