/*
 * Checks that the résumé laid over the scan screen paints the configuration it is handed and reads
 * none by itself. The stores are filled with a different zone and gate, so a value taken from them
 * would show up as a wrong name. Each test builds the overlay through the fixture, lets the screen
 * settle, then reads the result back from the tiles found under it. A missing configuration must
 * give a loading ring until one is set.
 */
#include "tests/app/screens/shell/menu_fixture.h"

#include "core/application/service/config_resume.h"
#include "ui/scan/scan_resume_overlay.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/event_chosen_widget.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/setup/show_chosen_widget.h"
#include "ui/shell/circular_progress_indicator.h"

#include <QLabel>

namespace quorvel::test {
namespace {

// The scan screen's résumé alone on a screen, open. The stores hold another configuration ("Hall A",
// "North", no events): whatever the overlay shows of them it read itself.
class ScanResumeOverlayTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        storeZone();
        storeGate();
    }
    ScanResumeOverlay* showOverlay(std::optional<ConfigResume> resume) {
        auto* screen = new QWidget;
        // The overlay is a child of the screen and goes away with it. The fixture holds it through
        // a QPointer, which turns null at that moment instead of dangling.
        overlay = new ScanResumeOverlay(
            std::move(resume), [](bool) {}, true, screen);
        showScreen(screen, QStringLiteral("/scan_tickets"), tablet);
        settle();
        return overlay;
    }
    // Looks for the ring's existence, not its visibility: a ring that is hidden but still a child
    // counts as loading.
    bool loading() const { return overlay->findChild<CircularProgressIndicator*>() != nullptr; }
    std::optional<std::string> zoneShown() const {
        auto* tile = overlay->findChild<AccessConfigChoiceWidget*>();
        // A nameless zone and a missing tile both give nullopt, so this alone does not tell
        // whether the tile is there. An empty name is a third thing and compares equal to "".
        return tile ? tile->zone().name : std::nullopt;
    }
    std::optional<std::string> gateShown() const {
        auto* tile = overlay->findChild<GateChoiceWidget*>();
        return tile ? tile->gate().name : std::nullopt;
    }
    // The chosen events' tiles, or the shows' ones, in their order on screen.
    std::vector<std::string> entriesShown() const {
        std::vector<std::string> ids;
        // Events come first and shows after, whatever the screen does. The cases fill one of the
        // two lists at most, so the result is still the order of one kind of tile.
        for (auto* tile : overlay->findChildren<EventChosenWidget*>())
            ids.push_back(tile->eventRecord().id);
        for (auto* tile : overlay->findChildren<ShowChosenWidget*>())
            ids.push_back(tile->show().id);
        return ids;
    }

    static Zone zone(const std::string& name) {
        return Zone::fromJson(Json{{"@id", "/api/zones/9"}, {"name", name}});
    }
    static Gate gate(const std::string& name) {
        return Gate::fromJson(Json{{"@id", "/api/gates/9"}, {"name", name}});
    }
    static Event event(const std::string& id) {
        return Event::fromJson(Json{{"id", id}, {"name", "Fair " + id}});
    }
    static Show show(const std::string& id, const std::string& eventId) {
        return Show::fromJson(Json{{"id", id},
                                   {"name", "Show " + id},
                                   {"event", Json{{"id", eventId}}},
                                   {"startAt", "2026-07-01T18:00:00Z"},
                                   {"endAt", "2026-07-01T20:00:00Z"},
                                   {"status", 1}});
    }

    QPointer<ScanResumeOverlay> overlay;
};

TEST_F(ScanResumeOverlayTest, ItPaintsExactlyTheConfigurationItIsGiven) {
    struct Case {
        const char* name;
        ConfigResume given;
        std::optional<std::string> zone;
        std::optional<std::string> gate;
        std::vector<std::string> entries;
    };
    // The flag in the third member is false with events and true with shows, and the matching list
    // is the one filled. E2 is given before E1 so that an overlay sorting its entries would be
    // caught.
    const Case cases[] = {
        // Given order kept: the loader has already put the externally checked ones last.
        {"events",
         {zone("Hall B"), gate("South"), {false, {event("E2"), event("E1")}, {}}},
         "Hall B",
         "South",
         {"E2", "E1"}},
        {"shows",
         {zone("Hall B"), std::nullopt, {true, {}, {show("S1", "E1")}}},
         "Hall B",
         std::nullopt,
         {"S1"}},
        // No zone stored: the zone tile without a name, as before any read.
        {"nothing stored", {}, "", std::nullopt, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Opens a new overlay for every case, so no tile of the case before can be counted.
        showOverlay(test.given);
        EXPECT_FALSE(loading());
        EXPECT_EQ(zoneShown(), test.zone);
        EXPECT_EQ(gateShown(), test.gate);
        EXPECT_EQ(entriesShown(), test.entries);
        // The counter must agree with the tiles: "2" for the two events, "1" for the show and "0"
        // when nothing is stored.
        EXPECT_EQ(overlay->resume()->findChild<QLabel*>("menuEventsCount")->text(),
                  QString::number(test.entries.size()));
    }
}

TEST_F(ScanResumeOverlayTest, WithoutAConfigurationItShowsALoadingRingUntilItIsGivenOne) {
    showOverlay(std::nullopt);
    EXPECT_TRUE(loading());
    EXPECT_EQ(overlay->findChild<AccessConfigChoiceWidget*>(), nullptr);
    // A second round of settling gives a hidden read of the stores the time to finish. The ring
    // must still be there afterwards, although a zone and a gate are stored.
    settle();
    EXPECT_TRUE(loading()) << "it reads nothing itself";

    // Given to the same overlay, which has to replace its ring with the tiles in place. "Hall B"
    // and "South" differ from what the stores hold, so they can only come from this call.
    overlay->setResume({zone("Hall B"), gate("South"), {false, {event("E1")}, {}}});
    settle();
    EXPECT_FALSE(loading());
    EXPECT_EQ(zoneShown(), "Hall B");
    EXPECT_EQ(gateShown(), "South");
    EXPECT_EQ(entriesShown(), std::vector<std::string>{"E1"});
}

} // namespace
} // namespace quorvel::test
