/*
 * Checks which widgets may open a dialog: those of the current screen, or of a dialog or sheet
 * over it, get one, while those of a screen that was left or covered get null and a log line with
 * the reason. The main test crosses a table of arrangements, each giving the widget that asks,
 * with a table of ways to ask. The runs share one navigator, window and log, so each run clears
 * the log before asking and closes what it opened afterwards. A second test covers lasting
 * messages, which are exempt from the rule and outlive a change of screen.
 */
#include "ui/common/message_dialog.h"

#include "core/application/service/scan_reader_manager.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/ui/common/common_widget_fixture.h"
#include "ui/common/bottom_sheet.h"
#include "ui/common/check_password_dialog_widget.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

namespace quorvel::test {
namespace {

// Screens "/a" and "/b" with a field each, and the dialog kit asked for by widgets of those screens, of
// their dialogs and of their sheets, after the agent moved on or not.
class MessageDialogScreenTest : public CommonWidgetTest {
protected:
    void SetUp() override {
        CommonWidgetTest::SetUp();
        // The text dialog listens to the reader.
        ServiceLocator::instance().registerSingleton<ScanReaderManager>(
            std::make_shared<ScanReaderManager>());
        shareRegisteredServices();
        // Each builder makes a new screen, so going to "/a" again never brings back a widget from
        // an earlier case.
        navigator->setRoutes({{QStringLiteral("/a"), [](const QVariantMap&) { return screen("a"); }},
                              {QStringLiteral("/b"), [](const QVariantMap&) { return screen("b"); }}});
    }

    // A failed assertion leaves a test before its own cleanup, so sheets may still be open here;
    // they are closed before the base class takes the window down.
    void TearDown() override {
        for (BottomSheet* sheet : window->findChildren<BottomSheet*>())
            sheet->reject();
        CommonWidgetTest::TearDown();
    }

    // Both the screen and its label get object names, and currentField() relies on the label's
    // name to find it.
    static QWidget* screen(const char* name) {
        auto* made = new QWidget;
        made->setObjectName(QString::fromLatin1(name));
        auto* field = new QLabel(QStringLiteral("field"), made);
        field->setObjectName(QStringLiteral("field"));
        return made;
    }
    // The field of the current screen.
    QWidget* currentField() const { return navigator->currentScreen()->findChild<QWidget*>("field"); }
    // Replaces the whole stack with one new screen, unlike push(), which keeps the earlier screen
    // underneath.
    void showAlone(const char* route) {
        navigator->resetTo(navigator->buildScreen(QString::fromLatin1(route)), QString::fromLatin1(route));
    }
    // A message of the current screen; its button asks from inside it.
    QWidget* buttonOfAMessage() {
        // A message that was dropped comes back as null, and the null is passed on so that the
        // caller's assertion reports it.
        QWidget* message = showMessage(currentField(), "Earlier", "Earlier text", {{"Ok"}});
        return message ? message->findChild<QPushButton*>() : nullptr;
    }
    // A sheet of the current screen; its content asks from inside it.
    QWidget* contentOfASheet() {
        // Made without a parent; it belongs to the screen only through the sheet that is opened
        // with it, and that link is what the sheet cases test.
        auto* content = new QLabel(QStringLiteral("choose"));
        BottomSheet::open(content, currentField());
        return content;
    }
    // Picks out the lines about dropped dialogs, so other logging during a run does not disturb
    // the count.
    std::vector<std::string> droppedLines() {
        std::vector<std::string> lines;
        for (const LogRecord& record : log.records()) {
            if (record.message.find("Dialog dropped") != std::string::npos)
                lines.push_back(record.message);
        }
        return lines;
    }

    CapturedLog log;
};

// The three ways the kit asks, each with the same title and a text that must not reach the log.
struct Ask {
    const char* name;
    // How the dropped dialog is named in the log.
    const char* logged;
    // Returns the opened dialog, or null if the request was dropped.
    std::function<QWidget*(QWidget* from)> ask;
};

// Wherever a row passes text besides the title, that text contains "secret", so one search of the
// log line covers them all. The password row has no title, and its logged name is the bare dialog
// name.
const Ask asks[] = {
    {"message", "infoDialog \"Zones\"",
     [](QWidget* from) { return showMessage(from, "Zones", "secret text", {{"Ok"}}); }},
    {"choice", "choiceDialog \"Zones\"",
     [](QWidget* from) {
         return showChoice(from, "Zones", "secret text", new QLabel("secret item"), {{"Ok"}});
     }},
    {"text", "textInputDialog \"Zones\"",
     [](QWidget* from) { return askText(from, "Zones", "secret label", {}, "secret text", {}); }},
    {"password", "checkPasswordDialog",
     [](QWidget* from) { return openPasswordDialog(from, PasswordLevel::classic, {}, {}); }},
};

// A null reason stands for a dialog that opens; otherwise the text is the exact end of the
// expected log line.
TEST_F(MessageDialogScreenTest, OnlyTheCurrentScreenAndWhatStandsOverItOpenDialogs) {
    const struct {
        const char* name;
        // Shows the screens and gives the widget that asks.
        std::function<QWidget*()> arrange;
        // Empty: the dialog opens.
        const char* dropped;
    } cases[] = {
        {"the window before a first screen", [&] { return window.get(); }, nullptr},
        {"the current screen",
         [&] {
             showAlone("/a");
             return currentField();
         },
         nullptr},
        {"a message over the current screen",
         [&] {
             showAlone("/a");
             return buttonOfAMessage();
         },
         nullptr},
        {"a sheet of the current screen",
         [&] {
             showAlone("/a");
             return contentOfASheet();
         },
         nullptr},
        {"a screen replaced, its deletion still to come",
         [&] {
             showAlone("/a");
             // Taken before the screen is replaced. The old screen is deleted only when deferred
             // deletions are delivered at the end of the run, so the pointer can still be used to
             // ask.
             QWidget* field = currentField();
             navigator->replaceWith("/b");
             return field;
         },
         "its screen was left"},
        {"a screen reset away",
         [&] {
             showAlone("/a");
             QWidget* field = currentField();
             showAlone("/b");
             return field;
         },
         "its screen was left"},
        {"a screen popped",
         [&] {
             showAlone("/a");
             navigator->push("/b");
             // This is the field of "/b", the screen that pop() removes, not that of "/a", which
             // becomes current again.
             QWidget* field = currentField();
             navigator->pop();
             return field;
         },
         "its screen was left"},
        {"a screen covered by a pushed screen",
         [&] {
             showAlone("/a");
             // The screen "/a" stays in the stack under "/b", so the reason given is that it is
             // covered, not that it was left.
             QWidget* field = currentField();
             navigator->push("/b");
             return field;
         },
         "its screen is covered by another one"},
        {"a message of a screen since covered",
         [&] {
             showAlone("/a");
             // The message opened while its screen was current. A request from inside it is still
             // judged by that screen, which is covered by now.
             QWidget* button = buttonOfAMessage();
             navigator->push("/b");
             return button;
         },
         "its screen is covered by another one"},
        {"a sheet of a screen since left",
         [&] {
             showAlone("/a");
             // As with the message, the sheet's content counts as part of the screen it was opened
             // for, even after that screen is replaced.
             QWidget* content = contentOfASheet();
             navigator->replaceWith("/b");
             return content;
         },
         "its screen was left"},
    };
    for (const auto& c : cases) {
        for (const Ask& ask : asks) {
            SCOPED_TRACE(std::string(c.name) + ", " + ask.name);
            // Arranged anew for every way of asking, because the end of each run closes the
            // dialogs and sheets.
            QWidget* from = c.arrange();
            ASSERT_NE(from, nullptr);
            // Counted after arranging, since an arrangement may open a message itself: from a
            // message over the screen the count goes from 1 to 2, from a plain screen from 0 to 1.
            const int openBefore = navigator->openDialogCount();
            log.records().clear();

            QPointer<QWidget> opened = ask.ask(from);

            EXPECT_EQ(opened.isNull(), c.dropped != nullptr);
            EXPECT_EQ(navigator->openDialogCount(), openBefore + (c.dropped ? 0 : 1));
            if (!c.dropped) {
                // The new dialog has to be on top, also when the request came from inside another
                // dialog.
                EXPECT_EQ(navigator->topDialog(), opened.data());
                EXPECT_TRUE(droppedLines().empty());
            } else {
                const std::vector<std::string> lines = droppedLines();
                ASSERT_EQ(lines.size(), 1u);
                // For example: Dialog dropped - infoDialog "Zones": its screen was left.
                EXPECT_EQ(lines[0], std::string("Dialog dropped - ") + ask.logged + ": " + c.dropped);
                EXPECT_EQ(lines[0].find("secret"), std::string::npos);
            }
            // Dialogs and sheets are closed first and the deferred deletions delivered last, so
            // the next arrangement does not find widgets of this one.
            navigator->closeAllDialogs();
            for (BottomSheet* sheet : window->findChildren<BottomSheet*>())
                sheet->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// The message past which the program cannot go on opens whichever screen asked for it, and a new screen
// does not take it away.
TEST_F(MessageDialogScreenTest, ALastingMessageOpensForAScreenAlreadyLeft) {
    showAlone("/a");
    QWidget* field = currentField();
    navigator->replaceWith("/b");
    // Without the lasting option this request would be dropped, as in the case of the replaced
    // screen above.
    QPointer<QWidget> lasting = showMessage(field, "Restored", "Close and reopen", {{"Close"}},
                                            {.closeOnOutsideTap = false, .lasting = true});
    ASSERT_FALSE(lasting.isNull());
    showAlone("/a");
    // Delivers pending deletions before the check, so a message merely scheduled for deletion
    // would show up as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lasting.isNull());
    EXPECT_EQ(navigator->topDialog(), lasting.data());
    EXPECT_TRUE(droppedLines().empty());
}

} // namespace
} // namespace quorvel::test
