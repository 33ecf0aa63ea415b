/*
 * Works the set-up controls by mouse and by keyboard and checks that both have the same effect.
 * For the keyboard tests, `keyboardPage` gives a page that begins with a text field; the focus is
 * put there and then walked to the control by Tab. A table of builders pairs each control with a
 * function that reads its state as text, so one loop can press them all. Separate tests measure
 * the contrast of the "Ext" mark and work the period entries and the calendar.
 */
#include "core/application/service/sort_event_by.h"
#include "tests/support/keyboard_reach.h"
#include "tests/ui/common/common_widget_fixture.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/event_choice_download_band.h"
#include "ui/setup/event_choice_widget.h"
#include "ui/setup/event_global_filter_widget.h"
#include "ui/setup/event_period_filter_calendar.h"
#include "ui/setup/event_period_filter_widget.h"
#include "ui/setup/event_select_all_widget.h"
#include "ui/setup/event_sort_filter_choice_widget.h"
#include "ui/setup/event_sort_filter_widget.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/setup/show_choice_widget.h"
#include "ui/theme/custom_theme.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {
namespace {

// One set-up control in a page after a text field, as on the screens: where the focus starts.
struct KeyboardPage {
    QWidget* page;
    QLineEdit* start;
};

KeyboardPage keyboardPage(QWidget* window) {
    auto* page = new QWidget(window);
    page->resize(window->size());
    auto* column = new QVBoxLayout(page);
    // Qt's default Tab order follows the order of creation, so the field has to be made before the
    // control under test for Tab to lead from one to the other.
    auto* start = new QLineEdit(page);
    start->setObjectName(QStringLiteral("start"));
    column->addWidget(start);
    return {page, start};
}

QDateTime keyboardDay(int dayOfMonth) {
    return QDateTime(QDate(2026, 6, dayOfMonth), QTime(9, 30), Qt::LocalTime);
}

class SetupKeyboardTest : public CommonWidgetTest {};

// The relative luminance of a colour, as contrast ratios are computed.
double luminanceOf(QRgb colour) {
    // Turns a channel of 0 to 255 into linear light. The darkest values follow a straight line and
    // the rest a power curve: 10 gives 0.0392, just under the limit, and so about 0.003, while 255
    // gives 1.
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white comes out as 1 and black as 0. Green counts most because
    // the eye is most sensitive to it.
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

// "Ext" on the strip of an externally checked card, drawn dimmed as the whole card is: read at 4.5:1 at least
// against the strip around it.
TEST_F(SetupKeyboardTest, TheExtMarkOfAnExternallyCheckedCardIsReadable) {
    auto* page = new QWidget(window.get());
    page->resize(window->size());
    // The card is drawn dimmed, so the colour behind it can mix into the pixels measured. The page
    // therefore gets the theme's own background.
    page->setStyleSheet(QStringLiteral("background: %1;").arg(CustomTheme::background.name()));
    auto* card = new EventChoiceWidget(
        Event::fromJson(Json{{"@id", "/api/events/1"}, {"name", "Gala"}}), false, true, [](const Event&) {},
        page);
    card->setGeometry(10, 10, 500, card->height());
    page->show();
    QCoreApplication::processEvents();
    auto* ext = card->findChild<QWidget*>(QStringLiteral("choiceCardExt"));
    ASSERT_TRUE(ext && ext->isVisible());
    const QImage picture = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The label's rectangle is used directly as pixel coordinates in the picture, which holds at a
    // device pixel ratio of 1.
    const QRect area(ext->mapTo(page, QPoint(0, 0)), ext->size());
    // The strip is the lightest colour of the label's box, the text its darkest (or lightest) far from it.
    const QRgb strip = picture.pixel(area.topLeft());
    // 1 is the lowest ratio two colours can have. The best pixel is kept, not an average, because
    // smoothed letter edges lie between the two colours and only the full strokes show the text's
    // real one.
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double a = luminanceOf(picture.pixel(x, y));
            const double b = luminanceOf(strip);
            // The lighter value is divided by the darker, so text may be lighter or darker than
            // the strip. Against a strip of luminance 1, text at 0.18 gives 1.05 / 0.23, about
            // 4.57, and passes; at 0.19 it gives about 4.38 and fails.
            best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
    }
    EXPECT_GE(best, 4.5);
}

// Each control: reached by Tab with its ring shown, and a tap, Space and Enter each do the same thing; a tap
// shows no ring, so the mouse sees what it saw before.
TEST_F(SetupKeyboardTest, EachControlIsReachedByTabAndWorkedByEnterOrSpaceAsByATap) {
    // What a builder hands to the loop: `control` receives the clicks and keys, and `state` is
    // called after each of them to read the effect.
    struct Built {
        QWidget* control;
        std::function<QString()> state;
        QWidget* top = nullptr; // what holds the control, when not the control itself
    };
    struct Case {
        const char* name;
        std::function<Built(QWidget* page)> build;
        // The states add up over one widget: the first is expected after the tap, the second after
        // Space as well, and the third after Enter too.
        QStringList statesAfterTapSpaceEnter;
    };
    // The widget's callback and the state reader share the counter, so it stays alive after the
    // builder has returned.
    auto counted = [](QWidget* control, std::shared_ptr<int> count) {
        return Built{control, [count] { return QString::number(*count); }};
    };
    const QStringList counts{"1", "2", "3"};
    const Case cases[] = {
        {"zone tile",
         [&](QWidget* page) {
             auto count = std::make_shared<int>(0);
             return counted(new AccessConfigChoiceWidget(
                                Zone::fromJson(Json{{"@id", "/api/zones/1"}, {"name", "Hall"}}), false, {},
                                [count](const Zone&) { ++*count; }, page),
                            count);
         },
         counts},
        {"gate tile",
         [&](QWidget* page) {
             auto count = std::make_shared<int>(0);
             return counted(new GateChoiceWidget(
                                Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "North"}}), false, {},
                                [count](const Gate&) { ++*count; }, page),
                            count);
         },
         counts},
        {"event card and its check box",
         [&](QWidget* page) {
             auto count = std::make_shared<int>(0);
             return counted(new EventChoiceWidget(
                                Event::fromJson(Json{{"@id", "/api/events/1"}, {"name", "Gala"}}), false,
                                false, [count](const Event&) { ++*count; }, page),
                            count);
         },
         counts},
        {"show card",
         [&](QWidget* page) {
             auto count = std::make_shared<int>(0);
             return counted(new ShowChoiceWidget(
                                Show::fromJson(Json{{"@id", "/api/catalog/shows/1"}}), false, false,
                                [count](const Show&) { ++*count; }, page),
                            count);
         },
         counts},
        {"All",
         [&](QWidget* page) {
             // This control switches back and forth, so a key that acted twice would leave the
             // state as it was and fail the comparison.
             auto* all = new EventSelectAllWidget(false, {}, false, page);
             return Built{all,
                          [all] { return all->value() ? QStringLiteral("all") : QStringLiteral("none"); }};
         },
         {"all", "none", "all"}},
        {"period filter",
         [&](QWidget* page) {
             // The press goes to the card inside the filter, while the whole filter goes into the
             // layout. The state is read from the entries' visibility, which is only true while
             // the page itself is shown.
             auto* filter = new EventPeriodFilterWidget(keyboardDay(5), keyboardDay(5), true, {}, {}, page);
             auto* entries = filter->findChild<QWidget*>(QStringLiteral("periodFilterEntries"));
             return Built{filter->findChild<QWidget*>(QStringLiteral("periodFilterCard")),
                          [entries] {
                              return entries->isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
                          },
                          filter};
         },
         {"open", "closed", "open"}},
        {"sort filter",
         [&](QWidget* page) {
             auto count = std::make_shared<int>(0);
             return counted(new EventSortFilterWidget(
                                SortEventBy::increaseDate, [count] { ++*count; }, page),
                            count);
         },
         counts},
        {"folded filters",
         [&](QWidget* page) {
             auto count = std::make_shared<int>(0);
             return counted(
                 new EventGlobalFilterWidget(
                     keyboardDay(5), keyboardDay(6), SortEventBy::alphabetic, [count] { ++*count; }, page),
                 count);
         },
         counts},
        {"sort choice row",
         [&](QWidget* page) {
             auto chosen = std::make_shared<QStringList>();
             auto* choice = new EventSortFilterChoiceWidget(
                 SortEventBy::increaseDate,
                 [chosen](SortEventBy sort) { chosen->append(sort_event_by::text(sort)); }, page);
             return Built{choice->findChild<QWidget*>(QStringLiteral("sortChoice.alphabetic")),
                          [chosen] { return QString::number(chosen->size()) + " " + chosen->last(); },
                          choice};
         },
         {"1 SortEventBy.alphabetic", "2 SortEventBy.alphabetic", "3 SortEventBy.alphabetic"}},
        {"Download",
         [&](QWidget* page) {
             auto count = std::make_shared<int>(0);
             auto* band = new EventChoiceDownloadBand([count] { ++*count; }, page);
             band->setButtonEnabled(true);
             // The button it replaced goes.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             // Looked up only after that deletion, since the search by name could otherwise return
             // the button on its way out.
             Built built = counted(band->findChild<QWidget*>(QStringLiteral("eventDownloadButton")), count);
             built.top = band;
             return built;
         },
         counts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyboardPage page = keyboardPage(window.get());
        const Built built = c.build(page.page);
        ASSERT_NE(built.control, nullptr);
        // A control nested in a larger widget must not be pulled out of it, so the widget that
        // holds it is added to the layout instead.
        page.page->layout()->addWidget(built.top ? built.top : built.control);
        page.page->show();

        // The gate list gives its first tile the focus when shown; here the focus is elsewhere.
        page.start->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(built.control, Qt::LeftButton);
        EXPECT_EQ(built.state(), c.statesAfterTapSpaceEnter[0]) << "tap";
        EXPECT_FALSE(showsFocusRing(*built.control)) << "a tap draws no ring";

        // The tap may have moved the focus, so it is put back on the field for the Tab walk to
        // start from there.
        page.start->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(reachByTab(*built.control, 3));
        EXPECT_TRUE(showsFocusRing(*built.control));
        QTest::keyClick(built.control, Qt::Key_Space);
        EXPECT_EQ(built.state(), c.statesAfterTapSpaceEnter[1]) << "Space";
        QTest::keyClick(built.control, Qt::Key_Return);
        EXPECT_EQ(built.state(), c.statesAfterTapSpaceEnter[2]) << "Enter";

        page.start->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(showsFocusRing(*built.control)) << "the ring leaves with the focus";
        // Deletes the field and the control with the page, so that the next case does not meet
        // leftovers in the window's Tab order.
        delete page.page;
    }
}

// The period filter's entries and its calendar: Enter or Space picks an entry, and the days by the arrows.
TEST_F(SetupKeyboardTest, PeriodEntriesAndCalendarDaysByKeyboard) {
    const KeyboardPage page = keyboardPage(window.get());
    QStringList calls;
    auto* filter = new EventPeriodFilterWidget(
        keyboardDay(5), keyboardDay(5), true, [&] { calls << "calendar"; },
        [&](bool today) { calls << (today ? "today" : "not today"); }, page.page);
    page.page->layout()->addWidget(filter);
    page.page->show();
    // Each entry is worked by a different key, so Enter and Space are both covered: Enter for
    // today, Space for the calendar.
    for (const auto& [entry, key, call] : {std::tuple{"periodTodayEntry", Qt::Key_Return, "today"},
                                           std::tuple{"periodCalendarEntry", Qt::Key_Space, "calendar"}}) {
        SCOPED_TRACE(entry);
        calls.clear();
        // Picking an entry closes the list again, as the last check of each round confirms, so it
        // has to be opened anew every time.
        filter->toggle();
        auto* button = filter->findChild<QPushButton*>(entry);
        page.start->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(reachByTab(*button, 4));
        EXPECT_TRUE(showsFocusRing(*button));
        QTest::keyClick(button, key);
        EXPECT_EQ(calls, QStringList{call});
        EXPECT_FALSE(filter->findChild<QWidget*>(QStringLiteral("periodFilterEntries"))->isVisible());
    }

    // The calendar: the arrows move the day, Enter starts the range and Space ends it, as two clicks do.
    std::vector<std::pair<QDate, QDate>> ranges;
    // A local with the page as its parent: it is destroyed when the test body ends, before the
    // fixture's window, and takes itself off the page's children, so it is not deleted twice.
    EventPeriodFilterCalendar calendar(
        QDate(2026, 6, 5), {}, {}, [&](QDate first, QDate last) { ranges.emplace_back(first, last); },
        page.page);
    page.page->layout()->addWidget(&calendar);
    calendar.show();
    // The days are cells of an inner table view, and that view, not the calendar around it, takes
    // the focus and the keys.
    auto* days = calendar.findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    page.start->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(reachByTab(*days, 8));
    EXPECT_TRUE(showsFocusRing(*days));
    // From the 5th, Right moves to the 6th, where Enter starts the range. Down then moves a week
    // on to the 13th, where Space ends it.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(calendar.rangeStart(), QDate(2026, 6, 6));
    QTest::keyClick(days, Qt::Key_Down);
    QTest::keyClick(days, Qt::Key_Space);
    // Starting a range must not report one, so the two presses together give a single call.
    ASSERT_EQ(ranges.size(), 1U);
    EXPECT_EQ(ranges[0], std::make_pair(QDate(2026, 6, 6), QDate(2026, 6, 13)));
    // The day under the keyboard is framed in teal.
    const QRect cell = days->visualRect(days->currentIndex());
    const QImage shot = days->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(cell.center().x(), cell.top() + 1), CustomTheme::teal);
}

} // namespace
} // namespace quorvel::test
