/*
 * Drives a CommonSearchFilterWidget with keys, whole texts and its clear action, and checks which
 * strings reach the search callback and when. Searches and clears go into one list in the order
 * they happen, so a single comparison covers both content and order. Delays are stepped through
 * with the fixture's virtual time instead of being waited for, which lets a test stop one
 * millisecond before a search is due.
 */
#include "tests/ui/common/common_widget_fixture.h"
#include "ui/common/common_search_filter_widget.h"

#include <QAction>
#include <QLineEdit>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

class SearchFieldTest : public CommonWidgetTest {
protected:
    // The field on the test window, its first frame passed and its start-up search forgotten.
    CommonSearchFilterWidget* makeField(CommonSearchFilterOptions options) {
        // Replaces any onSearch the caller set, whereas a caller's onClear is kept and only a
        // missing one gets the marker.
        options.onSearch = [this](const QString& text) { searches.append(text); };
        if (!options.onClear)
            options.onClear = [this] { searches.append(QStringLiteral("<clear>")); };
        auto* widget = new CommonSearchFilterWidget(std::move(options), window.get());
        widget->setGeometry(10, 10, 400, 50);
        widget->show();
        QCoreApplication::processEvents();
        // Must follow processEvents(): the start-up search runs in that pass and would otherwise
        // stand first in every expected list.
        searches.clear();
        return widget;
    }

    static CommonSearchFilterOptions scanFieldOptions() {
        CommonSearchFilterOptions options;
        options.keepFocus = true;
        options.clearAfterSubmit = true;
        options.appendLineBreak = true;
        return options;
    }

    // What the callbacks reported, oldest first. An empty string is a search for nothing;
    // "<clear>" stands for the clear callback.
    QStringList searches;
};

TEST_F(SearchFieldTest, AScannersRunIsOneSubmissionMarkedWithALineBreakAndLeavesTheFieldEmpty) {
    CommonSearchFilterWidget* widget = makeField(scanFieldOptions());
    QTest::keyClicks(widget->field(), QStringLiteral("TKT-0042"));
    QTest::keyClick(widget->field(), Qt::Key_Return);

    // Eight typed characters and Return give one entry, not one per key, and the line break is
    // added by the field, since Return itself puts none into the text.
    EXPECT_EQ(searches, QStringList{QStringLiteral("TKT-0042\n")});
    EXPECT_TRUE(widget->field()->text().isEmpty());
    time->advance(2s);
    EXPECT_EQ(searches.size(), 1) << "no calm-second search after a submission";
}

TEST_F(SearchFieldTest, LineBreaksBroughtIntoTheTextSubmitAtOnceWithoutThem) {
    struct Case {
        const char* name;
        QString pasted;
        QStringList expected;
        QString shownAfter;
    };
    // None of these cases presses Return or advances the clock before the first check: "AB\nCD"
    // must already have been searched as "ABCD", and a text of line breaks alone must cause no
    // search.
    const Case cases[] = {
        {"a break in the middle", QStringLiteral("AB\nCD"), {QStringLiteral("ABCD")}, QStringLiteral("ABCD")},
        {"a carriage return at the end",
         QStringLiteral("XY\r"),
         {QStringLiteral("XY")},
         QStringLiteral("XY")},
        {"only line breaks", QStringLiteral("\r\n\n"), {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommonSearchFilterWidget* widget = makeField({});
        widget->field()->setText(c.pasted);
        EXPECT_EQ(searches, c.expected);
        EXPECT_EQ(widget->field()->text(), c.shownAfter);
        time->advance(2s);
        EXPECT_EQ(searches, c.expected) << "nothing more after the calm second";
        // Removed before the next case, so that no earlier field can still add to the shared list.
        delete widget;
        searches.clear();
    }
}

TEST_F(SearchFieldTest, TypingIsSearchedOneSecondAfterTheLastKeyAndEmptyingAtOnce) {
    CommonSearchFilterWidget* widget = makeField({});
    QTest::keyClick(widget->field(), Qt::Key_A);
    time->advance(500ms);
    QTest::keyClick(widget->field(), Qt::Key_B);
    // The second key restarts the wait: 1499 ms have now passed since "a" but only 999 ms since
    // "b", so the search is still one millisecond away.
    time->advance(999ms);
    EXPECT_TRUE(searches.isEmpty());
    time->advance(1ms);
    EXPECT_EQ(searches, QStringList{QStringLiteral("ab")});

    // The first Backspace leaves "a" with its search pending; the second empties the field, which
    // is searched without any wait.
    QTest::keyClick(widget->field(), Qt::Key_Backspace);
    QTest::keyClick(widget->field(), Qt::Key_Backspace);
    EXPECT_EQ(searches, (QStringList{QStringLiteral("ab"), QString()})) << "deleting the last character";
    time->advance(2s);
    EXPECT_EQ(searches.size(), 2) << "the pending search of \"a\" was dropped";
}

TEST_F(SearchFieldTest, TheCrossCallsTheClearCallbackFirstThenSearchesNothing) {
    CommonSearchFilterWidget* widget = makeField({});
    // The clock does not move after the typing, so "smith" is still waiting for its search when
    // the cross is triggered and must never be reported.
    QTest::keyClicks(widget->field(), QStringLiteral("smith"));
    widget->findChild<QAction*>(QStringLiteral("searchClearButton"))->trigger();
    EXPECT_EQ(searches, (QStringList{QStringLiteral("<clear>"), QString()}));
    EXPECT_TRUE(widget->field()->text().isEmpty());
    time->advance(2s);
    EXPECT_EQ(searches.size(), 2);
}

TEST_F(SearchFieldTest, TheInitialTextIsPutInAfterTheFirstFrameAndSearched) {
    CommonSearchFilterOptions options;
    options.initialText = QStringLiteral("north");
    options.onSearch = [this](const QString& text) { searches.append(text); };
    // Built here because makeField() would process the first events and forget the very search
    // under test. Although the window is its parent, the widget is destroyed at the end of the
    // test body, before TearDown() destroys the window, so it is not deleted twice.
    CommonSearchFilterWidget widget(std::move(options), window.get());
    EXPECT_TRUE(widget.field()->text().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.field()->text(), QStringLiteral("north"));
    EXPECT_EQ(searches, QStringList{QStringLiteral("north")});
}

TEST_F(SearchFieldTest, TheScanFieldHasTheFocusBackWithinHalfASecondOnceEnabledAgain) {
    CommonSearchFilterOptions options = scanFieldOptions();
    // makeField() takes a copy, so these options stay without callbacks, and after setOptions()
    // the test looks at text and focus only.
    CommonSearchFilterWidget* widget = makeField(options);
    auto* elsewhere = new QLineEdit(window.get());
    elsewhere->setGeometry(10, 100, 200, 30);
    elsewhere->show();

    options.disabled = true;
    widget->setOptions(options);
    elsewhere->setFocus();
    // Twice the half second within which an enabled scan field takes the focus back.
    time->advance(1s);
    EXPECT_TRUE(elsewhere->hasFocus()) << "a disabled field takes no focus";
    QTest::keyClicks(widget->field(), QStringLiteral("X"));
    EXPECT_TRUE(widget->field()->text().isEmpty()) << "a disabled field accepts no input";

    options.disabled = false;
    widget->setOptions(options);
    time->advance(500ms);
    EXPECT_TRUE(widget->field()->hasFocus());
}

} // namespace
} // namespace quorvel::test
