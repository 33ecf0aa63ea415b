// Text from the server, a buyer or the scanner that names a file in an <img src> is shown as text on every
// screen that shows it: no file is read, and a FIFO named there holds nothing up.
#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "app/menu_services.h"
#include "tests/ui/common/hostile_files.h"
#include "ui/scan/survey_option_widget.h"
#include "ui/scan/ticket_search_detail_widget.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/event_choice_card.h"
#include "ui/setup/event_chosen_widget.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/setup/show_chosen_widget.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/menu_gate_widget.h"
#include "ui/shell/menu_zone_widget.h"

#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

namespace quorvel::test {
namespace {

// Stores records whose texts name files in an <img> tag, brings up the screens that show them, and
// checks through `files` that none was opened. A new screen is covered by showing it and calling
// expectNothingRead() on it.
class HostileTextTest : public ScanScreenTest {
protected:
    // The event, show, venue, price, holder, owner, subscription number and barcode of one ticket each name
    // a file; so do the stored zone and gate.
    void storeHostileVenue() {
        // The names are changed before anything is stored, because the event is stored from inside
        // this show and the ticket later takes a copy of the whole. A change made further down
        // would miss the rows already written.
        Json show = showJson("1");
        show["name"] = files.naming("Gala", false).toStdString();
        show["event"]["name"] = files.naming("Fair", true).toStdString();
        show["venue"] = Json{{"@id", "/api/venues/1"}, {"name", files.naming("Hall", false).toStdString()}};
        database->insertOrUpdateAllEvents({Event::fromJson(show["event"])});
        database->insertOrUpdateAllShows({Show::fromJson(show)});
        database->insertOrUpdateAllPrices({Price::fromJson(
            Json{{"@id", "/api/prices/1"}, {"name", files.naming("Adult", true).toStdString()}})});
        // The ticket carries the same text that the test scans, so the lookup finds it and the
        // result panel has something to show.
        Json ticket = ticketJson("66", {barcode().toStdString()});
        ticket["show"] = show;
        ticket["subNumber"] = files.naming("SUB", false).toStdString();
        ticket["holder"] = Json{{"id", "/api/holders/66"},
                                {"firstname", files.naming("Eve", true).toStdString()},
                                {"lastname", files.naming("Mallory", false).toStdString()},
                                {"email", files.naming("eve@mail.test", true).toStdString()}};
        ticket["owner"] = Json{{"id", "/api/owners/66"},
                               {"firstname", files.naming("Oscar", false).toStdString()},
                               {"lastname", files.naming("Owner", true).toStdString()}};
        database->insertOrUpdateAllTickets({Ticket::fromJson(ticket)});
    }
    // Built anew at each call: once for the stored ticket and once for the scan. Both have to give
    // the same text or the ticket is not found.
    QString barcode() const { return files.naming("QV", false); }
    Zone hostileZone() const {
        return Zone::fromJson(
            Json{{"@id", "/api/zones/5"}, {"name", files.naming("Main", true).toStdString()}});
    }
    Gate hostileGate() const {
        return Gate::fromJson(
            Json{{"@id", "/api/gates/2"}, {"name", files.naming("North", true).toStdString()}});
    }

    // Nothing was read from the folder, and every label that shows such a text shows it as text.
    void expectNothingRead(const QWidget& shown, const char* where) {
        SCOPED_TRACE(where);
        // Pending events are handled first, so that labels still being filled or painted have had
        // their chance to open a file.
        settle();
        // Joined into one string so that a failure prints the names of the files that were opened.
        EXPECT_EQ(files.opened().join(QStringLiteral(", ")).toStdString(), "");
        int showing = 0;
        for (const auto* label : shown.findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("<img"))) {
                ++showing;
                // A QLabel left on its default format guesses from the text, takes "<img" for rich
                // text and loads the picture. Only labels holding the raw tag are checked.
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            }
        }
        // Without this, a screen that shows none of the texts would pass with nothing checked.
        EXPECT_GT(showing, 0);
    }

    HostileFiles files;
};

// One ticket is followed through the result panel, its details and the search card, then the same
// records through the tiles and cards. Each place is checked while it is on screen.
TEST_F(HostileTextTest, NoScreenReadsAFileThatATextNamesAsAPicture) {
    storeHostileVenue();
    ASSERT_TRUE(openScan(tablet));
    scan(barcode());
    expectNothingRead(*window, "the result panel");

    ASSERT_NE(openTicketDetails(), nullptr);
    expectNothingRead(*window, "the ticket details");
    navigator->closeAllDialogs();
    settle();

    QTest::keyClicks(scanField(), QStringLiteral("Mallory"));
    // The search waits on virtual time, so the clock is moved by hand. The wait below runs on real
    // time, for the card to load its data.
    time->advance(std::chrono::seconds(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const auto cards = window->findChildren<TicketSearchDetailWidget*>();
            return !cards.isEmpty() && cards.front()->isLoaded();
        },
        5000));
    expectNothingRead(*window, "the search card");

    // The set-up tiles and the menu's cards, over the same records.
    runTask(ServiceLocator::instance().get<ZoneRepositoryInterface>("keyValue")->insert(hostileZone()));
    // The zone and the gate are stored before the menu's cards are built, as those cards read the
    // chosen ones.
    runTask(ServiceLocator::instance().get<GateRepositoryInterface>("keyValue")->insert(hostileGate()));
    // Owns the widgets added below through its layout, so they go with it at the end of the test.
    QWidget cards;
    auto* column = new QVBoxLayout(&cards);
    column->addWidget(new AccessConfigChoiceWidget(hostileZone(), false, {}, {}));
    column->addWidget(new GateChoiceWidget(hostileGate(), false, {}, {}));
    // Read back from the database, so the widgets get the texts as they come out of storage.
    const auto event = database->findEventById("/api/events/1");
    const auto show = database->findShowById("/api/shows/1");
    ASSERT_TRUE(event && show);
    column->addWidget(new EventChosenWidget(*event));
    column->addWidget(new ShowChosenWidget(*show));
    column->addWidget(new EventChoiceCard(
        {80, 40, 24}, {files.naming("Fair", true), files.naming("Hall", false), std::nullopt}, false, false));
    const MenuWidget::Services menu = menuServices();
    auto* zoneCard = new MenuZoneWidget(menu.chosenZone, menu.synchronization, menu.settings, [](bool) {});
    auto* gateCard = new MenuGateWidget(menu.chosenGate, menu.localGates, menu.settings, [](bool) {});
    column->addWidget(zoneCard);
    column->addWidget(gateCard);
    column->addWidget(new MenuEventsWidget(menu.chosenEvents, true));
    SurveyOption answer;
    answer.id = "/api/survey_options/1";
    answer.value = files.naming("Yes", true).toStdString();
    auto* option = new SurveyOptionWidget(answer, {}, {});
    column->addWidget(option);
    cards.resize(600, 1400);
    cards.show();
    // Both cards read their record after they are built; checked earlier, they would not show the
    // names yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return zoneCard->isZoneRead() && gateCard->isGateRead(); }, 5000));
    // Qt also guesses the format of a tooltip's text, so the tooltip has to be up while the files
    // are checked.
    QToolTip::showText(option->mapToGlobal(QPoint(2, 2)), option->toolTip(), option);
    expectNothingRead(cards, "the set-up tiles, the menu's cards and a survey option's tooltip");
    QToolTip::hideText();
}

// The gate is stored before the scan screen opens, because the confirmation appears at the opening
// and only for a gate already chosen.
TEST_F(HostileTextTest, TheGateConfirmationShowsTheGatesNameAsText) {
    runTask(ServiceLocator::instance().get<GateRepositoryInterface>("keyValue")->insert(hostileGate()));
    ASSERT_TRUE(openScan(tablet));
    ASSERT_NE(find<QWidget>(QStringLiteral("gateConfirmationDialog")), nullptr);
    expectNothingRead(*window, "the gate confirmation");
}

} // namespace
} // namespace quorvel::test
