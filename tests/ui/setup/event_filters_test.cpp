/*
 * Checks the pieces used to filter, sort and choose events, each built alone and driven by real
 * clicks. Small builders make events, shows and zone events from JSON records, and the fixture
 * fixes the language and the clock so that texts and "today" are known. The tests mostly follow
 * one pattern: a widget gets a callback that records its calls, a click is sent, and both the
 * recorded calls and the widget's own state are compared. The sort orders are checked first,
 * without widgets.
 */
#include "core/application/service/sort_event_by.h"
#include "tests/support/virtual_time.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"
#include "ui/setup/event_check_box.h"
#include "ui/setup/event_choice_widget.h"
#include "ui/setup/event_chosen_widget.h"
#include "ui/setup/event_global_filter_widget.h"
#include "ui/setup/event_period_filter_calendar.h"
#include "ui/setup/event_period_filter_choice_widget.h"
#include "ui/setup/event_period_filter_widget.h"
#include "ui/setup/event_select_all_widget.h"
#include "ui/setup/event_sort_filter_choice_widget.h"
#include "ui/setup/event_sort_filter_widget.h"
#include "ui/setup/show_chosen_widget.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel::test {
namespace {

// A null argument leaves its key out of the record, which is how nameless and undated events are
// made. The statistics exist just when a first show date is given, so a caller that reads `stats`
// must pass one or set it.
Event filterEvent(const char* name, const char* firstShow) {
    Json record{{"@id", "/api/events/1"}};
    if (name)
        record["name"] = name;
    if (firstShow)
        record["stats"] = Json{{"showFirstStartAt", firstShow}};
    return Event::fromJson(record);
}

// The same idea for a show, except that its start date is its own field and not part of any
// statistics.
Show filterShow(const char* name, const char* start) {
    Json record{{"@id", "/api/catalog/shows/1"}};
    if (name)
        record["name"] = name;
    if (start)
        record["startAt"] = start;
    return Show::fromJson(record);
}

// Zone and event are fixed. What the tiles react to is the external check flag.
ZoneEventPtr filterZoneEvent(const char* id, bool external) {
    return std::make_shared<ZoneEvent>(ZoneEvent::fromJson(Json{
        {"@id", id}, {"zone", "/api/zones/1"}, {"event", "/api/events/1"}, {"isExternalCheck", external}}));
}

// The filter pieces alone, in English, with the clock at 5 June 2026, noon.
class EventFiltersTest : public ::testing::Test {
protected:
    // Old messages are dropped before the scope loads the English ones. The scope needs the
    // application object, so one must already exist.
    EventFiltersTest() {
        messages::resetForTesting();
        _scope = std::make_unique<LocalizationScope>(
            qApp, [] { return QList<Locale>{Locale::fromLanguageTag(QStringLiteral("en"))}; });
        time->setNow(DateTime::parse("2026-06-05T12:00:00").microsecondsSinceEpoch());
    }
    // The scope goes first and the messages are cleared after it, the reverse of the order they
    // were set up in.
    ~EventFiltersTest() override {
        _scope.reset();
        messages::resetForTesting();
    }
    // The time of 9:30 is arbitrary: the filters are compared by date.
    static QDateTime day(int year, int month, int dayOfMonth) {
        return QDateTime(QDate(year, month, dayOfMonth), QTime(9, 30), Qt::LocalTime);
    }
    // Clicks the cell of `dayOfMonth` of the month shown (a day from 13 to 28 shows once).
    static void clickDay(EventPeriodFilterCalendar& calendar, int dayOfMonth) {
        // Looks for the cell by its text in the calendar's inner table and takes the first match.
        // Days 1 to 12 and 29 to 31 could match a cell of a neighbouring month or a second cell,
        // so callers keep to 13 to 28. The function returns void because the fatal checks in it
        // require that.
        auto* view = calendar.findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                const QModelIndex index = view->model()->index(row, column);
                if (index.data().toString() == QString::number(dayOfMonth)) {
                    // The click goes to the viewport, since the cell's rectangle is given in
                    // viewport coordinates.
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                    return;
                }
            }
        }
        FAIL() << "no cell for day " << dayOfMonth;
    }

    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();

private:
    std::unique_ptr<LocalizationScope> _scope;
};

// Every pair is compared both ways round, for events and for shows, because a comparison used for
// sorting must never be true in both directions. False both ways means that the two count as
// equal.
TEST_F(EventFiltersTest, EachOrderComparesEventsAndShows) {
    struct Case {
        SortEventBy sort;
        const char* nameA;
        const char* dateA;
        const char* nameB;
        const char* dateB;
        bool aBeforeB;
        bool bBeforeA;
    };
    const char* june5 = "2026-06-05T18:00:00Z";
    const char* june6 = "2026-06-06T18:00:00Z";
    // "abc" comes before "ABD" although capitals have lower codes, so case is ignored. "Été" comes
    // after "zoo" because the code of its first letter is higher than that of z, in either case.
    // An undated entry goes last in both date orders, so decreasing is not simply increasing
    // turned round.
    const Case cases[] = {
        {SortEventBy::alphabetic, "abc", nullptr, "ABD", nullptr, true, false},
        {SortEventBy::alphabetic, "Zed", nullptr, "abc", nullptr, false, true},
        {SortEventBy::alphabetic, nullptr, nullptr, "a", nullptr, true, false}, // no name counts as ""
        {SortEventBy::alphabetic, "Été", nullptr, "zoo", nullptr, false, true}, // code units, not letters
        {SortEventBy::increaseDate, "x", june5, "y", june6, true, false},
        {SortEventBy::increaseDate, "x", nullptr, "y", june6, false, true}, // undated last
        {SortEventBy::increaseDate, "x", nullptr, "y", nullptr, false, false},
        {SortEventBy::decreaseDate, "x", june5, "y", june6, false, true},
        {SortEventBy::decreaseDate, "x", nullptr, "y", june5, false, true}, // undated last here too
        {SortEventBy::decreaseDate, "x", nullptr, "y", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sort_event_by::text(c.sort).toStdString() + " " + (c.nameA ? c.nameA : "-") + " / " +
                     (c.nameB ? c.nameB : "-"));
        const Event a = filterEvent(c.nameA, c.dateA);
        const Event b = filterEvent(c.nameB, c.dateB);
        EXPECT_EQ(sort_event_by::eventComesBefore(c.sort, a, b), c.aBeforeB);
        EXPECT_EQ(sort_event_by::eventComesBefore(c.sort, b, a), c.bBeforeA);
        const Show showA = filterShow(c.nameA, c.dateA);
        const Show showB = filterShow(c.nameB, c.dateB);
        EXPECT_EQ(sort_event_by::showComesBefore(c.sort, showA, showB), c.aBeforeB);
        EXPECT_EQ(sort_event_by::showComesBefore(c.sort, showB, showA), c.bBeforeA);
    }
    // An event with statistics but no first show start is undated as well.
    Event statsOnly = filterEvent("s", nullptr);
    // Statistics are attached by hand, without a date, to tell this case from an event with no
    // statistics at all.
    statsOnly.stats = std::make_shared<EventStats>();
    EXPECT_TRUE(
        sort_event_by::eventComesBefore(SortEventBy::decreaseDate, filterEvent("d", june5), statsOnly));
    // This text is an identifier, not the label shown to the user, which is "Decrease date".
    EXPECT_EQ(sort_event_by::text(SortEventBy::decreaseDate), "SortEventBy.decreaseDate");
}

// The calendar starts with a complete range, 5 June to 5 June, so the next day chosen begins a new
// one. The callback must wait for the second day and then deliver both ends, earlier day first.
TEST_F(EventFiltersTest, ThePickerCallsBackOnlyWhenTheSecondDayEndsTheRange) {
    // Declared before the sheet, whose callback refers to it.
    std::vector<QList<QDateTime>> calls;
    EventPeriodFilterChoiceWidget sheet(*time, {day(2026, 6, 5), day(2026, 6, 5)},
                                        [&](const QList<QDateTime>& dates) { calls.push_back(dates); });
    sheet.resize(420, 360);
    sheet.show();
    EventPeriodFilterCalendar& calendar = *sheet.calendar();
    EXPECT_EQ(calendar.today(), QDate(2026, 6, 5)) << "today comes from the injected clock";
    EXPECT_EQ(calendar.minimumDate(), QDate(1970, 1, 1));
    EXPECT_EQ(calendar.maximumDate(), QDate(2076, 1, 1));

    clickDay(calendar, 20);
    EXPECT_TRUE(calls.empty()) << "the first day only starts a range";
    EXPECT_EQ(calendar.rangeStart(), QDate(2026, 6, 20));
    // Earlier than the day already chosen: the range is turned round to 14 to 20 instead of being
    // refused or restarted.
    clickDay(calendar, 14);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0].date(), QDate(2026, 6, 14)) << "the days come in order";
    EXPECT_EQ(calls[0][1].date(), QDate(2026, 6, 20));
    // The range was complete, so this day becomes a new start, the old end is dropped and nothing
    // is reported yet.
    clickDay(calendar, 16);
    EXPECT_EQ(calls.size(), 1u) << "a third day starts again";
    EXPECT_FALSE(calendar.rangeEnd().has_value());
    // Called directly instead of by a click; the same day ends the range that it started.
    calendar.chooseDay(QDate(2026, 6, 16));
    ASSERT_EQ(calls.size(), 2u) << "one day twice is a range of one day";
    EXPECT_EQ(calls[1][0].date(), calls[1][1].date());

    // Days out of bounds are refused, whichever end they would take.
    calendar.chooseDay(QDate(1969, 12, 31));
    calendar.chooseDay(QDate(2076, 1, 2));
    EXPECT_EQ(calendar.rangeStart(), QDate(2026, 6, 16));
    EXPECT_EQ(calls.size(), 2u);
    // The bounds themselves are allowed. The latest day is chosen first, so the result must again
    // be put in order.
    calendar.chooseDay(QDate(2076, 1, 1));
    calendar.chooseDay(QDate(1970, 1, 1));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2][0].date(), QDate(1970, 1, 1));
    EXPECT_EQ(calls[2][1].date(), QDate(2076, 1, 1));
}

// While the today mark is on, the card says "Today" whatever dates it holds. The calendar entry
// takes the mark off at once, which brings the stored dates back into the text before the calendar
// has returned any.
TEST_F(EventFiltersTest, ThePeriodCardOpensItsEntriesAndTheCalendarEntryClearsTodayAtOnce) {
    int calendarCalls = 0;
    std::vector<bool> todayCalls;
    EventPeriodFilterWidget card(
        day(2026, 6, 5), day(2026, 6, 7), true, [&] { ++calendarCalls; },
        [&](bool today) { todayCalls.push_back(today); });
    card.resize(500, 200);
    card.show();
    auto* text = card.findChild<QLabel*>(QStringLiteral("periodFilterText"));
    auto* arrow = card.findChild<QLabel*>(QStringLiteral("periodFilterArrow"));
    EXPECT_EQ(text->text(), "Today");
    EXPECT_FALSE(card.isOpen());
    EXPECT_FALSE(card.findChild<QPushButton*>(QStringLiteral("periodCalendarEntry"))->isVisible());

    QTest::mouseClick(card.findChild<QWidget*>(QStringLiteral("periodFilterCard")), Qt::LeftButton);
    EXPECT_TRUE(card.isOpen());
    EXPECT_EQ(arrow->property("iconAsset").toString(), "assets/icones/arrow_up.svg");
    // One click does four things, checked below: it calls back, clears the mark, closes the card
    // and renews the text.
    QTest::mouseClick(card.findChild<QPushButton*>(QStringLiteral("periodCalendarEntry")), Qt::LeftButton);
    EXPECT_EQ(calendarCalls, 1);
    EXPECT_FALSE(card.filterStatus());
    EXPECT_FALSE(card.isOpen());
    EXPECT_EQ(text->text(), "From 06/05/26 to 06/07/26") << "the mark is off before any day is chosen";
    EXPECT_EQ(arrow->property("iconAsset").toString(), "assets/icones/arrow_down.svg");

    // The card closed itself after the calendar entry, so it has to be opened again to reach the
    // other one.
    QTest::mouseClick(card.findChild<QWidget*>(QStringLiteral("periodFilterCard")), Qt::LeftButton);
    QTest::mouseClick(card.findChild<QPushButton*>(QStringLiteral("periodTodayEntry")), Qt::LeftButton);
    // Exactly one call, so the calendar entry did not report its change through this callback.
    EXPECT_EQ(todayCalls, std::vector<bool>{true});
    EXPECT_TRUE(card.filterStatus());
    EXPECT_EQ(text->text(), "Today");
}

// Both cards share one tap counter, so the expected values run on: 1 after the summary, 2 after
// the sort card.
TEST_F(EventFiltersTest, TheSummaryAndSortCardsShowThePeriodAndOrderAndCallBack) {
    int taps = 0;
    EventGlobalFilterWidget summary(day(2026, 6, 5), day(2026, 6, 7), SortEventBy::decreaseDate,
                                    [&] { ++taps; });
    summary.show();
    EXPECT_EQ(summary.findChild<QLabel*>(QStringLiteral("globalFilterPeriod"))->text(),
              "From 06/05/26 to 06/07/26");
    EXPECT_EQ(summary.findChild<QLabel*>(QStringLiteral("globalFilterSort"))->text(), "Decrease date");
    QTest::mouseClick(&summary, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    EventSortFilterWidget sortCard(SortEventBy::alphabetic, [&] { ++taps; });
    sortCard.show();
    EXPECT_EQ(sortCard.findChild<QLabel*>(QStringLiteral("sortFilterLabel"))->text(), "Alphabetic Order");
    // Press and release are sent apart to show that the sort card reacts before the release.
    QTest::mousePress(&sortCard, Qt::LeftButton);
    EXPECT_EQ(taps, 2) << "a press is enough";
    QTest::mouseRelease(&sortCard, Qt::LeftButton);
}

// A choice can be made on the row or on its radio button. The first click uses a row and the
// second a radio button.
TEST_F(EventFiltersTest, TheSortSheetChoosesByRowOrByRadioButton) {
    std::vector<SortEventBy> chosen;
    EventSortFilterChoiceWidget sheet(SortEventBy::increaseDate,
                                      [&](SortEventBy sort) { chosen.push_back(sort); });
    sheet.resize(400, 300);
    sheet.show();
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("sortChoiceTitle"))->text(), "Sort by");
    EXPECT_TRUE(sheet.findChild<QRadioButton*>(QStringLiteral("sortRadio.increaseDate"))->isChecked());
    QTest::mouseClick(sheet.findChild<QWidget*>(QStringLiteral("sortChoice.decreaseDate")), Qt::LeftButton);
    QTest::mouseClick(sheet.findChild<QRadioButton*>(QStringLiteral("sortRadio.alphabetic")), Qt::LeftButton);
    // Exactly two entries in click order: the initial choice is not reported, and a click on the
    // radio button is not reported a second time by the row around it.
    EXPECT_EQ(chosen, (std::vector<SortEventBy>{SortEventBy::decreaseDate, SortEventBy::alphabetic}));
    EXPECT_EQ(sheet.sortEventFilter(), SortEventBy::alphabetic);
    EXPECT_TRUE(sheet.findChild<QRadioButton*>(QStringLiteral("sortRadio.alphabetic"))->isChecked());
    // Each choice must clear the earlier ones, so that a single button stays checked.
    EXPECT_FALSE(sheet.findChild<QRadioButton*>(QStringLiteral("sortRadio.increaseDate"))->isChecked());
}

// Disabling affects the box but not the row: of the four combinations, just the click on a
// disabled box changes nothing. A click on the label stands for a click on the row.
TEST_F(EventFiltersTest, TheAllRowTogglesWhileDisabledButItsBoxDoesNot) {
    struct Case {
        bool disabled;
        bool onBox;
        bool toggles;
    };
    for (const Case& c : {Case{false, false, true}, Case{false, true, true}, Case{true, false, true},
                          Case{true, true, false}}) {
        SCOPED_TRACE(std::string(c.disabled ? "disabled" : "enabled") + (c.onBox ? ", box" : ", row"));
        std::vector<bool> calls;
        EventSelectAllWidget all(
            false, [&](bool value) { calls.push_back(value); }, c.disabled);
        all.show();
        QWidget* target = c.onBox ? all.findChild<QWidget*>(QStringLiteral("selectAllBox"))
                                  : all.findChild<QWidget*>(QStringLiteral("selectAllLabel"));
        QTest::mouseClick(target, Qt::LeftButton);
        // The callback gets the new value, so a single click from false reports one true. A
        // refused click reports nothing at all.
        EXPECT_EQ(calls, c.toggles ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(all.value(), c.toggles);
        // The drawn box has to agree with the stored value, even when a disabled row is toggled.
        EXPECT_EQ(all.findChild<EventCheckBox*>()->isTicked(), c.toggles);
    }
}

// One externally checked zone event is enough to dim the tile. It stands in the middle of three,
// so looking at just the first or the last would miss it.
TEST_F(EventFiltersTest, AChosenTileDimsForAnyExternallyCheckedZoneEventOfItsEvent) {
    Event several = filterEvent("Fair", "2026-06-05T18:00:00Z");
    // `stats` can be used here because a first show date was passed above.
    several.stats->venueNames = std::vector<std::string>{"Grand Hall", "Annex"};
    several.zoneEvents = ZoneEventList{filterZoneEvent("/api/zone_events/1", false),
                                       filterZoneEvent("/api/zone_events/2", true),
                                       filterZoneEvent("/api/zone_events/3", false)};
    EventChosenWidget dimmed(several);
    EXPECT_TRUE(dimmed.isDimmed());
    EXPECT_EQ(dimmed.findChild<QLabel*>(QStringLiteral("chosenName"))->text(), "Fair");
    // Of several venues, the first is shown.
    EXPECT_EQ(dimmed.findChild<QLabel*>(QStringLiteral("chosenVenue"))->text(), "Grand Hall");
    // The expected text is computed through local time, as the record is in UTC, so the check
    // holds in any time zone.
    EXPECT_EQ(dimmed.findChild<QLabel*>(QStringLiteral("chosenDate"))->text(),
              DateFormat(QStringLiteral("MM/dd/yyyy – HH:mm"))
                  .format(QDateTime::fromSecsSinceEpoch(
                      DateTime::parse("2026-06-05T18:00:00Z").secondsSinceEpoch())));

    // No name, no date and one zone event without external check: the tile stays undimmed and its
    // texts are empty.
    Event none = filterEvent(nullptr, nullptr);
    none.zoneEvents = ZoneEventList{filterZoneEvent("/api/zone_events/1", false)};
    EventChosenWidget plain(none);
    EXPECT_FALSE(plain.isDimmed());
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("chosenName"))->text(), "");
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("chosenDate"))->text(), "") << "only the icon";

    // A show is dimmed through its event, so a show without one is not.
    Show withoutEvent = filterShow("Matinee", nullptr);
    EXPECT_FALSE(ShowChosenWidget(withoutEvent).isDimmed());
    Show ofPlainEvent = filterShow("Evening", "2026-06-05T20:00:00Z");
    ofPlainEvent.event = std::make_shared<Event>(none);
    EXPECT_FALSE(ShowChosenWidget(ofPlainEvent).isDimmed());
    // A copy that is then given another event. Just the copy's pointer is replaced, so the plain
    // show keeps its own event.
    Show ofCheckedEvent = ofPlainEvent;
    ofCheckedEvent.event = std::make_shared<Event>(several);
    ofCheckedEvent.venue = std::make_shared<Venue>(Venue{"/api/venues/1", "Arena", std::nullopt});
    ShowChosenWidget checked(ofCheckedEvent);
    EXPECT_TRUE(checked.isDimmed());
    EXPECT_EQ(checked.findChild<QLabel*>(QStringLiteral("chosenVenue"))->text(), "Arena");
}

// The tile starts unselected and externally checked. Its "ext" mark and its box exclude each
// other: the mark shows until the tile is selected, then the ticked box takes its place.
TEST_F(EventFiltersTest, AnExternallyCheckedChoiceShowsExtUntilChosen) {
    std::vector<std::string> taps;
    EventChoiceWidget tile(filterEvent("Fair", nullptr), false, true,
                           [&](const Event& event) { taps.push_back(event.id); });
    tile.resize(400, 95);
    tile.show();
    auto* ext = tile.findChild<QLabel*>(QStringLiteral("choiceCardExt"));
    auto* box = tile.findChild<EventCheckBox*>(QStringLiteral("choiceCardBox"));
    EXPECT_TRUE(ext->isVisible());
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(tile.findChild<QLabel*>(QStringLiteral("choiceCardDate"))->text(), "Date not available");
    // The venue label is not created at all, rather than left empty, since this event has no
    // statistics and so no venue names.
    EXPECT_EQ(tile.findChild<QLabel*>(QStringLiteral("choiceCardVenue")), nullptr) << "no venue row";
    QTest::mouseClick(&tile, Qt::LeftButton);
    // The tap reports the event to the caller. The selection is then set from outside, as an owner
    // of the tile would do.
    EXPECT_EQ(taps, std::vector<std::string>{"/api/events/1"});
    tile.setSelected(true);
    EXPECT_FALSE(ext->isVisible());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isTicked());
}

} // namespace
} // namespace quorvel::test
