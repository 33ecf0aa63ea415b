/*
 * Drives the event choice screen against a fake server, from picking a zone to opening the
 * download route, and checks the requests sent, the tiles listed and what gets stored.
 * sameDayVenue() builds the data, serve() puts it on the server, openEvents() stores a zone and
 * waits for the first load, and the tap helpers then act as a user would. Data must be served and
 * the by-show setting made before the screen opens. A fixed clock and the UTC zone put the
 * generated shows on the current day, so expected queries can be written out in full.
 */
#include "tests/support/time_zone.h"
#include "tests/app/screens/setup/event_choice_fixture.h"

#include "ui/common/bottom_sheet.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/access_config_list_widget.h"
#include "ui/setup/event_choice_widget.h"
#include "ui/setup/event_list_widget.h"
#include "ui/setup/event_period_filter_calendar.h"
#include "ui/setup/show_choice_widget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <chrono>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// One load of the list sends a count request with limit=0 and then one request for each page of up
// to 100 events. The number of requests thus tells how far a load has come: 3 events make two
// requests, 120 events make three.
const QString eventsPath = venue_endpoint::events;

// A venue whose shows all fall on 5 June 2026, five minutes apart; the last event is checked by the server at
// the main zone when there are three or more.
GeneratedVenue sameDayVenue(int events, int showsPerEvent) {
    VenueOptions options;
    options.tickets = 20;
    options.events = events;
    options.showsPerEvent = showsPerEvent;
    GeneratedVenue venue = generateVenue(options);
    // The step runs on across all events, so no two shows start together. Three events with three
    // shows each start from 06:00 to 06:40; with 120 shows the last one runs from 15:55 to 16:55,
    // still on the same day.
    int step = 0;
    for (Json& show : venue.collections[venue_endpoint::shows]) {
        const DateTime start = DateTime::parse("2026-06-05T06:00:00Z").add(std::chrono::minutes(5 * step++));
        show["startAt"] = start.toIso8601String();
        show["endAt"] = start.add(std::chrono::hours(1)).toIso8601String();
    }
    return venue;
}

class EventChoiceTest : public ChoiceScreenTest {
protected:
    void SetUp() override {
        ChoiceScreenTest::SetUp();
        // Noon on the day of sameDayVenue(), so the period the screen opens with covers those
        // shows. The base SetUp() has to run first, as it provides the settings used below.
        time->setNow(DateTime::parse("2026-06-05T12:00:00Z").microsecondsSinceEpoch());
        settings->setDownloadByShowEnable(false);
    }

    void serve(const GeneratedVenue& venue) { venue.serveOn(*server); }
    EventListWidget* list() const { return find<EventListWidget>(); }
    // Storing the zone directly replaces the walk through the zone screen. The wait asks for
    // isStarted() as well as !isLoading(), so a list that has not begun is not taken for one that
    // has finished.
    EventListWidget* openEvents(QSize size = tablet) {
        storeZone("/api/zones/1", "Main entrance");
        open(QStringLiteral("/event_choice"), size);
        EXPECT_TRUE(waitFor([this] { return list() && list()->isStarted() && !list()->isLoading(); }));
        return list();
    }
    QStringList tileNames() const {
        // Waits until the tiles are complete, since reading them earlier could return only part of
        // the list.
        EXPECT_TRUE(QTest::qWaitFor([this] { return list()->tilesComplete(); }, 8000));
        QStringList names;
        for (auto* tile : find<QWidget>(QStringLiteral("eventTiles"))->findChildren<EventChoiceCard*>()) {
            // isHidden() is true for a tile hidden itself, not for one merely scrolled out of
            // view, so names far down the list still count.
            if (tile->isHidden())
                continue;
            if (auto* event = qobject_cast<EventChoiceWidget*>(tile))
                names << QString::fromStdString(event->eventRecord().name.value_or(""));
            else if (auto* show = qobject_cast<ShowChoiceWidget*>(tile))
                names << QString::fromStdString(show->show().name.value_or(""));
        }
        return names;
    }
    // Returns void because the ASSERT macros need it. A failed assertion leaves only this helper
    // and the calling test goes on.
    void tapTile(const QString& name) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return list()->tilesComplete(); }, 8000));
        for (auto* tile : find<QWidget>(QStringLiteral("eventTiles"))->findChildren<EventChoiceCard*>()) {
            auto* event = qobject_cast<EventChoiceWidget*>(tile);
            auto* show = qobject_cast<ShowChoiceWidget*>(tile);
            // Relies on a card that is not an event tile being a show tile.
            const std::string tileName =
                event ? event->eventRecord().name.value_or("") : show->show().name.value_or("");
            if (!tile->isHidden() && QString::fromStdString(tileName) == name) {
                QTest::mouseClick(tile, Qt::LeftButton);
                settle();
                // Leaves at the first match, so the tiles gathered before the click are not
                // touched after it, when the screen may have rebuilt them.
                return;
            }
        }
        ADD_FAILURE() << "no tile " << name.toStdString();
    }
    void tapSelectAll() {
        QTest::mouseClick(find<QWidget>(QStringLiteral("selectAllLabel")), Qt::LeftButton);
        settle();
    }
    void tapDownload() {
        auto* button = find<MainActionButtonWidget>(QStringLiteral("eventDownloadButton"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        // Tests read the stored choice right after this helper, so they count on it being written
        // by the time the download route is open.
        ASSERT_TRUE(waitFor([this] { return route() == "/download_tickets"; }));
    }
    // Does not settle, so the caller decides what to wait for while the new load runs.
    void reload() { QTest::mouseClick(find<QToolButton>(QStringLiteral("eventRefresh")), Qt::LeftButton); }
    std::vector<std::string> storedEventIds() {
        std::vector<std::string> ids;
        for (const Event& event : runTask(service<EventRepositoryInterface>("database")->find()))
            ids.push_back(event.id);
        // Sorted as text to make comparisons independent of the repository's order;
        // "/api/events/10" would come before "/api/events/2".
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // As a member it is in force before SetUp() runs and until after TearDown(), so the local day
    // limits in the expected queries are those of UTC.
    ScopedTimeZone utc{"UTC"};
};

TEST_F(EventChoiceTest, TheRoadFromTheZoneToTheDownloadStoresTheChoice) {
    serve(sameDayVenue(3, 1));
    open(QStringLiteral("/access_config_choice"));
    ASSERT_TRUE(waitFor([this] {
        auto* zones = find<AccessConfigListWidget>();
        return zones && !zones->isLoading() && !zones->allZones().empty();
    }));
    EXPECT_EQ(queriesTo(venue_endpoint::zones), QStringList({"limit=0", "active=true&limit=30&page=1"}));
    AccessConfigChoiceWidget* main = nullptr;
    for (auto* tile :
         find<QWidget>(QStringLiteral("accessConfigTiles"))->findChildren<AccessConfigChoiceWidget*>())
        if (tile->zone().id == "/api/zones/1")
            main = tile;
    ASSERT_NE(main, nullptr);
    QTest::mouseClick(main, Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return route() == "/event_choice"; }));
    ASSERT_TRUE(storedZone().has_value());
    EXPECT_EQ(storedZone()->id, "/api/zones/1");
    EXPECT_TRUE(service<KeyValueStorageInterface>()->containsKey("selected_zone"));

    ASSERT_TRUE(waitFor([this] { return list() && list()->isStarted() && !list()->isLoading(); }));
    // Selects shows that overlap the day, not only those inside it: a show must start before the
    // day's last second and end after its first. One running from 23:00 on 4 June to 01:00 on 5
    // June would match too.
    const QString criteria = "zoneEvents.zone=/api/zones/1&shows.startAt[before]=2026-06-05T23:59:59"
                             "&shows.endAt[after]=2026-06-05T00:00:00"
                             "&groups[]=event:read:stats&groups[]=event:read:zone_events";
    EXPECT_EQ(queriesTo(eventsPath), QStringList({criteria + "&limit=0", criteria + "&limit=100&page=1"}));
    EXPECT_EQ(tileNames(), QStringList({"Festival night 1", "Festival night 2", "Festival night 3"}));
    // The zone's gates come in meanwhile: the two active ones.
    ASSERT_TRUE(waitFor([this] { return list()->gatesCount() >= 0; }));
    EXPECT_EQ(list()->gatesCount(), 2);
    EXPECT_EQ(runTask(service<GateRepositoryInterface>("database")->totalItems()), 2);

    EXPECT_EQ(find<MainActionButtonWidget>(QStringLiteral("eventDownloadButton"))->isVisible(), false);
    tapTile("Festival night 1");
    tapTile("Festival night 2");
    // The counter gives the number of events listed, 3, although only two are chosen.
    EXPECT_EQ(find<QLabel>(QStringLiteral("eventCounter"))->text().contains("3 Evts."), true);
    // Read before the download is tapped, because list() may find nothing once the other route is
    // on screen.
    const QDateTime start = list()->startPeriodDate();
    const QDateTime end = list()->endPeriodDate();
    tapDownload();

    // One entry means that the download route was built exactly once for the tap.
    ASSERT_EQ(downloadArguments.size(), 1u);
    EXPECT_EQ(downloadArguments[0].value("start").toDateTime(), start);
    EXPECT_EQ(downloadArguments[0].value("end").toDateTime(), end);
    EXPECT_EQ(start.date(), QDate(2026, 6, 5));
    EXPECT_EQ(storedEventIds(), (std::vector<std::string>{"/api/events/1", "/api/events/2"}));
    // The zone's zone events of every event received, chosen or not (the repository reads back only those
    // of stored events, so the rows are read as they are).
    const std::vector<std::string> zoneEvents =
        databaseRows("SELECT zone, event_iri FROM zone_events ORDER BY event_iri");
    EXPECT_EQ(zoneEvents,
              (std::vector<std::string>{"/api/zones/1 /api/events/1", "/api/zones/1 /api/events/2",
                                        "/api/zones/1 /api/events/3"}));
    EXPECT_FALSE(settings->getDownloadByShowAsked());
    EXPECT_FALSE(settings->getAllEventsSelected());
    // Both sides are turned into milliseconds since the epoch, as the settings and the widget use
    // different date types.
    EXPECT_EQ(settings->getSelectedPeriodStartDate()->millisecondsSinceEpoch(), start.toMSecsSinceEpoch());
    EXPECT_EQ(settings->getSelectedPeriodEndDate()->millisecondsSinceEpoch(), end.toMSecsSinceEpoch());
}

TEST_F(EventChoiceTest, AllEventsIsStoredOnlyWhenEveryCountedEventIsChosen) {
    // The order matters: the second pass must turn the stored flag from true back to false and cut
    // the stored events from 12 to 11, so leftovers of the first pass would show.
    for (const int chosen : {12, 11}) {
        SCOPED_TRACE(chosen);
        serve(sameDayVenue(12, 1));
        openEvents();
        ASSERT_EQ(list()->eventsCount(), 12);
        tapSelectAll();
        // After select all, a tap on a tile takes it out of the choice: 12 - 1 = 11.
        if (chosen == 11)
            tapTile("Festival night 7");
        EXPECT_EQ(list()->lists().selectedCount(), static_cast<std::size_t>(chosen));
        tapDownload();
        EXPECT_EQ(settings->getAllEventsSelected(), chosen == 12);
        EXPECT_EQ(storedEventIds().size(), static_cast<std::size_t>(chosen));
    }
}

// Three chosen shows equal the number of events, so a check that compared the two counts would
// wrongly report all events. All three belong to one event, and only that event is stored.
TEST_F(EventChoiceTest, ThreeShowsOfOneEventOfThreeAreNotAllEvents) {
    serve(sameDayVenue(3, 3));
    settings->setDownloadByShowEnable(true);
    openEvents();
    ASSERT_TRUE(list()->showModeAvailable());
    ASSERT_EQ(tileNames().size(), 9);
    EXPECT_EQ(queriesTo(venue_endpoint::shows).size(), 2u);
    for (const char* name :
         {"Festival night 1 - day 1", "Festival night 1 - day 2", "Festival night 1 - day 3"})
        tapTile(name);
    tapDownload();
    EXPECT_TRUE(settings->getDownloadByShowAsked());
    EXPECT_FALSE(settings->getAllEventsSelected());
    EXPECT_EQ(runTask(service<ShowRepositoryInterface>("database")->find()).size(), 3u);
    EXPECT_EQ(storedEventIds(), std::vector<std::string>{"/api/events/1"});
}

TEST_F(EventChoiceTest, ASecondPageThatFailsOrHangsShowsTheServerErrorOverTheFirstPage) {
    for (const PageFault& c : secondPageFaults()) {
        SCOPED_TRACE(c.name);
        serve(sameDayVenue(120, 1));
        failSecondPage(eventsPath, c.fault);
        storeZone("/api/zones/1", "Main entrance");
        open(QStringLiteral("/event_choice"));
        // The third request is the second page, the one that gets the fault; the count and the
        // first page have passed by then.
        ASSERT_TRUE(waitFor([this] { return server->requestsTo(eventsPath).size() == 3; }));
        time->advance(61s); // the held request gives up
        ASSERT_TRUE(waitFor([this] { return !list()->isLoading(); }));
        EXPECT_EQ(errorDialogText(), "Server connection error:\n\nPlease verify your internet connection");
        // The first page's 100 events stay listed although the count announced 120.
        EXPECT_EQ(list()->lists().events().size(), 100u);
        EXPECT_EQ(tileNames().size(), 100);
        // Loading alone stores neither events nor the period, whether it succeeds in part or
        // fails.
        EXPECT_TRUE(storedEventIds().empty());
        EXPECT_FALSE(settings->getSelectedPeriodStartDate().has_value());
        navigator->closeAllDialogs();
        server->clearFaults();
        // The next pass waits for exactly three requests, so the record has to start from zero
        // again.
        server->clearRequests();
    }
}

TEST_F(EventChoiceTest, AReloadWhileTheSecondPageIsHeldListsEachEventOnce) {
    serve(sameDayVenue(120, 1));
    failSecondPage(eventsPath, Fault::hang());
    storeZone("/api/zones/1", "Main entrance");
    open(QStringLiteral("/event_choice"));
    ASSERT_TRUE(waitFor([this] { return server->requestsTo(eventsPath).size() == 3; }));
    reload();
    ASSERT_TRUE(
        waitFor([this] { return server->requestsTo(eventsPath).size() == 6 && !list()->isLoading(); }));
    time->advance(61s); // the older load's held page fails now: nothing of it may show
    settle();
    std::set<std::string> ids;
    for (const Event& event : list()->lists().events())
        ids.insert(event.id);
    // Equal totals in the list and in the set rule out duplicates; adding the older load's first
    // page to the new events would give 220.
    EXPECT_EQ(list()->lists().events().size(), 120u);
    EXPECT_EQ(ids.size(), 120u);
    EXPECT_EQ(tileNames().size(), 120);
    EXPECT_EQ(errorDialogText(), "");
}

TEST_F(EventChoiceTest, ThePeriodSheetReloadsOnlyWhenTheDaysChange) {
    serve(sameDayVenue(3, 1));
    openEvents();
    QTest::mouseClick(find<QWidget>(QStringLiteral("eventGlobalFilter")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(list()->filtersOpen());
    const auto openCalendar = [this] {
        QTest::mouseClick(find<QWidget>(QStringLiteral("periodFilterCard")), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("periodCalendarEntry")), Qt::LeftButton);
        settle();
        return window->findChild<EventPeriodFilterCalendar*>();
    };
    // Taken after the first load, so any further request must come from a choice in the calendar.
    const std::size_t requests = server->requestsTo(eventsPath).size();
    EventPeriodFilterCalendar* calendar = openCalendar();
    ASSERT_NE(calendar, nullptr);
    calendar->chooseDay(QDate(2026, 6, 5));
    // The first choice sets one end of the period and the second the other, which also closes the
    // sheet; the same day twice makes a period of one day.
    calendar->chooseDay(QDate(2026, 6, 5));
    settle();
    EXPECT_EQ(window->findChild<EventPeriodFilterCalendar*>(), nullptr) << "the sheet closes";
    EXPECT_EQ(server->requestsTo(eventsPath).size(), requests) << "the same day at another time: no reload";
    // A period chosen in the calendar no longer counts as today, even when its only day is the
    // current one.
    EXPECT_FALSE(list()->isToday());

    calendar = openCalendar();
    ASSERT_NE(calendar, nullptr);
    // Chosen in reverse on purpose: the 7th and then the 6th must still give a period from the 6th
    // to the 7th.
    calendar->chooseDay(QDate(2026, 6, 7));
    calendar->chooseDay(QDate(2026, 6, 6));
    ASSERT_TRUE(waitFor([this] { return !list()->isLoading(); }));
    EXPECT_EQ(list()->startPeriodDate().date(), QDate(2026, 6, 6));
    EXPECT_EQ(list()->endPeriodDate().date(), QDate(2026, 6, 7));
    EXPECT_TRUE(queriesTo(eventsPath).last().contains("shows.startAt[before]=2026-06-07T23:59:59"));
    EXPECT_TRUE(queriesTo(eventsPath).last().contains("shows.endAt[after]=2026-06-06T00:00:00"));
}

// The search row leaves as the list scrolls down and floats back as soon as it scrolls up.
TEST_F(EventChoiceTest, TheSearchRowLeavesOnAScrollDownAndFloatsBackOnAnyScrollUp) {
    serve(sameDayVenue(20, 1));
    openEvents();
    ASSERT_EQ(tileNames().size(), 20);
    auto* header = find<QWidget>(QStringLiteral("eventSearchHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->height(), 60);
    QScrollBar* scroll = find<QScrollArea>(QStringLiteral("eventScroll"))->verticalScrollBar();
    // The steps scroll no further than 40 + 300 = 340, so with this much room the scroll bar does
    // not cut a step short.
    ASSERT_GT(scroll->maximum(), 500);
    // Each step takes its distance off the header's height, kept between 0 and 60: 60 - 40 = 20,
    // then 0, then 15 on scrolling back, 15 - 10 = 5, and 5 + 100 is held at 60.
    const struct {
        int by;
        int shown;
    } steps[] = {{40, 20}, {300, 0}, {-15, 15}, {10, 5}, {-100, 60}};
    for (const auto& step : steps) {
        scroll->setValue(scroll->value() + step.by);
        settle();
        EXPECT_EQ(header->height(), step.shown) << "scrolled by " << step.by;
        saveScreenshot(QStringLiteral("events-scrolled-%1").arg(scroll->value()));
    }
}

TEST_F(EventChoiceTest, TheScreenAtEachSize) {
    serve(sameDayVenue(4, 1));
    for (const QSize size : windowSizes) {
        openEvents(size);
        tapTile("Festival night 2");
        tapTile("Festival night 4");
        // The result of saving is not checked in this test, so a picture that is not written does
        // not fail it.
        saveScreenshot(QStringLiteral("events-%1").arg(size.width()));
        QTest::mouseClick(find<QWidget>(QStringLiteral("eventGlobalFilter")), Qt::LeftButton);
        settle();
        QTest::mouseClick(find<QWidget>(QStringLiteral("periodFilterCard")), Qt::LeftButton);
        settle();
        saveScreenshot(QStringLiteral("events-filters-%1").arg(size.width()));
        EXPECT_TRUE(find<MainActionButtonWidget>(QStringLiteral("eventDownloadButton"))->isVisible());
        QTest::mouseClick(find<QPushButton>(QStringLiteral("periodCalendarEntry")), Qt::LeftButton);
        settle();
        auto* sheet = window->findChild<BottomSheet*>();
        ASSERT_NE(sheet, nullptr);
        saveScreenshot(sheet, QStringLiteral("events-calendar-%1").arg(size.width()));
        // Closes the sheet without choosing a day, so the next size starts with no sheet left
        // open.
        sheet->reject();
        settle();
    }
}

} // namespace
} // namespace quorvel::test
