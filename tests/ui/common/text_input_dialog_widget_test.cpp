/*
 * Checks the dialog that asks for one line of text: what it hands back, when its hint shows, how
 * it is cancelled and how it logs the reader's stream. The callback and the replaced pause write
 * into one list of events, so a test can compare both the text and its order relative to closing
 * and pausing. Text may come from typing, from the initial value or from the reader, which also
 * confirms it.
 */
#include "ui/common/text_input_dialog_widget.h"

#include "core/application/service/scan_reader_manager.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/ui/common/common_widget_fixture.h"
#include "ui/shell/dialog_overlay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

class TextInputDialogTest : public test::CommonWidgetTest {
public:
    // The reader is registered before a dialog opens, and the fixture keeps a pointer to the same
    // object so that tests can emit through it.
    void SetUp() override {
        CommonWidgetTest::SetUp();
        reader = std::make_shared<ScanReaderManager>();
        ServiceLocator::instance().registerSingleton<ScanReaderManager>(reader);
        shareRegisteredServices();
        // Only the length is recorded; nothing sleeps, and unlike in the lock dialog tests the
        // clock stays where it is.
        setPauseWithoutEventsForTesting([this](std::chrono::milliseconds duration) {
            events.push_back("pause " + std::to_string(duration.count()));
        });
    }

    // Opened as its callers do: closable by a tap outside; its first frame drawn.
    TextInputDialogWidget* open(const QString& initialText) {
        // The callback records whether a dialog was still open when it ran, next to the text, so a
        // call made too early shows as "text while open".
        dialog = new TextInputDialogWidget(
            "Agent", "Name", "A default agent will be set", initialText, [this](const QString& text) {
                events.push_back(
                    (navigator->openDialogCount() == 0 ? "text after close: " : "text while open: ") +
                    text.toStdString());
            });
        navigator->openDialog(dialog, true);
        QCoreApplication::processEvents();
        return dialog;
    }

    // This and the two lookups below go through the current dialog, so open() has to come first.
    QLineEdit* field() const { return dialog->findChild<QLineEdit*>("textInputField"); }
    QString hint() const { return dialog->findChild<QLabel*>("textInputHint")->text(); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(name); }

    std::shared_ptr<ScanReaderManager> reader;
    // Turns null when the dialog is destroyed, which the tests check after delivering deferred
    // deletions.
    QPointer<TextInputDialogWidget> dialog;
    std::vector<std::string> events;
};

// The callback is due even for an empty field. Each case ends with the dialog deleted, so the next
// one opens into a clean window.
TEST_F(TextInputDialogTest, HandsTheTextUnchangedAfterClosingAndThePause) {
    struct Case {
        const char* name;
        QString initial;
        std::function<void(TextInputDialogTest&)> act;
        std::string expected;
    };
    const Case cases[] = {
        {"empty field, Ok", "",
         [](TextInputDialogTest& t) { QTest::mouseClick(t.button("mainActionButton"), Qt::LeftButton); },
         "text after close: "},
        {"initial text kept, Enter", "Jo",
         [](TextInputDialogTest& t) { QTest::keyClick(t.field(), Qt::Key_Return); }, "text after close: Jo"},
        {"typed text with blanks is not trimmed", "",
         [](TextInputDialogTest& t) {
             // Two blanks before the name and one after it. The expected string therefore has
             // three blanks after the colon, one from the prefix and two from the text.
             QTest::keyClicks(t.field(), "  Ann ");
             QTest::mouseClick(t.button("mainActionButton"), Qt::LeftButton);
         },
         "text after close:   Ann "},
        {"reader text replaces the field and confirms", "Jo",
         [](TextInputDialogTest& t) { t.reader->emitBarcode("AGENT-7"); }, "text after close: AGENT-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        open(c.initial);
        c.act(*this);
        EXPECT_EQ(navigator->openDialogCount(), 0);
        // Compares the whole list, so a second callback or a missing pause fails as well.
        EXPECT_EQ(events, (std::vector<std::string>{"pause 100", c.expected}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(TextInputDialogTest, TheHintShowsWhileTheFieldIsEmpty) {
    open("Jo");
    EXPECT_EQ(dialog->title(), "Agent");
    EXPECT_EQ(dialog->findChild<QLabel*>("textInputLabel")->text(), "Name");
    EXPECT_EQ(QApplication::focusWidget(), field());
    EXPECT_EQ(field()->text(), "Jo");
    EXPECT_EQ(field()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(hint(), "");
    // Cleared by key presses rather than setText(), so the hint has to react to editing by the
    // user.
    field()->selectAll();
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(hint(), "A default agent will be set");
    // A single character is enough to hide the hint again.
    QTest::keyClicks(field(), "A");
    EXPECT_EQ(hint(), "");

    // The box: 70 % of the window's width, 85 high.
    const QWidget* box = dialog->findChild<QWidget*>("textInputBox");
    EXPECT_EQ(box->width(), 560);
    EXPECT_EQ(box->height(), 85);
}

// Neither way of leaving hands over the typed text, and there is no pause either: the list of
// events stays empty.
TEST_F(TextInputDialogTest, CancelOrATapOutsideCallsNothingAndTheReaderIsLeftAlone) {
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "tap outside" : "Cancel");
        events.clear();
        // Created before the dialog opens so that it catches the reader line logged on opening.
        test::CapturedLog log;
        open("");
        QTest::keyClicks(field(), "secret-ish");
        if (outside)
            QTest::mouseClick(window->findChild<DialogOverlay*>("dialogOverlay"), Qt::LeftButton, {},
                              QPoint(3, 3));
        else
            QTest::mouseClick(button("secondaryActionButton"), Qt::LeftButton);
        EXPECT_EQ(navigator->openDialogCount(), 0);
        // Sent twice: "late" comes when the dialog is closed but its deletion may be pending,
        // "later" after that deletion was delivered. Neither may reach the callback.
        reader->emitBarcode("late");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reader->emitBarcode("later");
        EXPECT_TRUE(events.empty());
        ASSERT_FALSE(log.records().empty());
        EXPECT_EQ(log.records().front().message, "TextInputDialog Init Barcode Reader");
        for (const LogRecord& record : log.records())
            EXPECT_EQ(record.message.find("secret-ish"), std::string::npos);
    }
}

TEST_F(TextInputDialogTest, ReaderStreamErrorsAndEndAreLogged) {
    open("");
    // Started after opening, so the opening line is not among the two records expected.
    test::CapturedLog log;
    emit reader->streamError("device lost");
    emit reader->streamDone();
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0].level, LogLevel::error);
    EXPECT_EQ(log.records()[0].message, "TextInputDialog - ScanReaderManager stream error");
    EXPECT_EQ(log.records()[0].error, "device lost");
    EXPECT_EQ(log.records()[1].level, LogLevel::info);
    EXPECT_EQ(log.records()[1].message, "TextInputDialog - ScanReaderManager stream done");
    // The dialog still works after the reader's stream has failed and ended. This is the keypad's
    // Enter, a different key code from the Key_Return used above, and it has to confirm too.
    QTest::keyClick(field(), Qt::Key_Enter);
    EXPECT_EQ(events, (std::vector<std::string>{"pause 100", "text after close: "}));
}

} // namespace
} // namespace quorvel
