/*
 * Drives the agent, zone, gate and events cards through real clicks and key presses on a "/menu"
 * screen, then checks labels, icons, dialogs, routes, settings and the requests that reached the
 * fake server. A test first fills the stores and settings, then shows the menu, which builds a new
 * card that takes its repositories from the service locator and starts its reads. Stores therefore
 * have to be filled or swapped before the menu is shown. The zone and gate cards announce what
 * they found through a callback, and those tests record the calls in a vector.
 */
#include "tests/app/screens/shell/menu_cards_fixture.h"

#include "ui/setup/event_chosen_widget.h"
#include "ui/setup/show_chosen_widget.h"
#include "ui/shell/menu_agent_widget.h"
#include "ui/shell/menu_card_icon_button.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/menu_gate_widget.h"
#include "ui/shell/menu_zone_widget.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

const QString menuCardsAddIcon = QStringLiteral("assets/icones/add.svg");
const QString menuCardsModifyIcon = QStringLiteral("assets/icones/modify.svg");
// One text serves two situations: an upload that failed, and a tap made while an earlier upload is
// still running. Both the refusal table and the second-tap test compare against it.
const char* const menuCardsUnderWayOrFailed =
    "The upload of the unsynchronized elements is under way or has failed. Please reconnect and try again.";

// The stamps of a device whose reads fail: its uploads fail.
class UnreadableStampsForZoneCard final : public BarcodeAuditRepositoryInterface {
    // The co_return behind the throw is never reached, but it makes this function a coroutine. The
    // exception is therefore kept in the task and comes out where the task is awaited, as a real
    // read error would, not at the call itself.
    QCoro::Task<std::vector<BarcodeAudit>> findNotSynchronized() override {
        throw std::runtime_error("disk I/O error");
        co_return {};
    }
};

// ---- agent card ----

class MenuAgentCardTest : public MenuCardsTest {
protected:
    // Returns after the first frame without waiting for the stored user. A test that needs the
    // connected state has to wait for isUserStored itself. The pointer is good only while this
    // menu screen lives.
    MenuAgentWidget* showAgentCard() {
        showMenuWith([this] { return agentCard(); });
        return find<MenuAgentWidget>();
    }
    QLabel* nameLabel() const { return find<QLabel>(QStringLiteral("menuAgentName")); }
    // Opens the agent dialog by a tap on the card, types `name` over its text and confirms it.
    void renameAgent(MenuAgentWidget* card, const QString& name, const QString& expectedInitialText) {
        // The click goes to the card widget itself, 10 pixels from its left edge at half height,
        // and not to the name label or the modify button.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, card->height() / 2));
        QWidget* dialog = waitForDialog();
        // A fatal assertion here leaves only this helper; the calling test continues with its own
        // checks.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), "textInputDialog");
        EXPECT_TRUE(closesOnOutsideTap(dialog));
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("textInputField"));
        ASSERT_NE(field, nullptr);
        // The dialog puts the initial text in once its field has the focus.
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == expectedInitialText; }, 2000))
            << field->text().toStdString();
        // QTest types ASCII only: the accented name goes in as a paste would.
        field->selectAll();
        // insert replaces the selected text, so an empty name clears the field. That is how the
        // second rename submits nothing.
        field->insert(name);
        QTest::keyClick(field, Qt::Key_Return);
        // Waits until the dialog is gone, so the caller can compare label and settings directly
        // after the call.
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->openDialogCount() == 0; }, 5000));
    }
};

// Follows one name through three places that have to agree: the label on the card, the stored
// agent and the last part of the x-app-info. The default agent is set to a different name from the
// start, so a fallback to it can be recognised.
TEST_F(MenuAgentCardTest, TheTypedNameIsCleanedStoredAndEndsTheAppInfoAndAnEmptyOneGivesTheDefaultAgent) {
    storeLoggedInAgent();
    settings->setDefaultAgent("north_gate");
    settings->setAgent("Paul");
    settings->setHttpXAppInfo("quorvel#2.4.0#GATE-PC-3#Paul");
    MenuAgentWidget* card = showAgentCard();
    ASSERT_NE(card, nullptr);
    // The user is read asynchronously, and until it is known the card does not offer the rename.
    // The first tap has to come after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isUserStored(); }, 5000));
    EXPECT_EQ(nameLabel()->text(), "Paul");
    EXPECT_TRUE(nameLabel()->font().bold());
    EXPECT_TRUE(find<MenuCardIconButton>(QStringLiteral("menuAgentModify"))->isVisible());

    renameAgent(card, QString::fromUtf8("Jé r-ôme"), "Paul");
    // Accented letters, the space and the hyphen are dropped, not replaced: from "Jé r-ôme" only
    // J, r, m and e remain.
    EXPECT_EQ(nameLabel()->text(), "Jrme");
    EXPECT_EQ(settings->getAgent(false), "Jrme");
    // Only the part after the last # changes; the three parts before it stay as they were set
    // above.
    EXPECT_EQ(settings->getHttpXAppInfo(), "quorvel#2.4.0#GATE-PC-3#Jrme");

    // An empty name: the default agent shows, the dialog starts with it, and it ends the x-app-info.
    renameAgent(card, QString(), "Jrme");
    EXPECT_EQ(nameLabel()->text(), "north_gate");
    // The stored agent really is empty. The default name is filled in for the label and the app
    // info, but it is not written back as the agent.
    EXPECT_EQ(settings->getAgent(false), "");
    EXPECT_EQ(settings->getHttpXAppInfo(), "quorvel#2.4.0#GATE-PC-3#north_gate");
    // The modify button has to open the same dialog as a tap on the card. Its field now starts
    // with the default agent, because that is the name being shown.
    QTest::mouseClick(find<MenuCardIconButton>(QStringLiteral("menuAgentModify")), Qt::LeftButton);
    QWidget* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("textInputField"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == "north_gate"; }, 2000))
        << field->text().toStdString();
    EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-agent-dialog")));
    // A tap outside closes it and changes nothing.
    QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    // Read without waiting: a tap on the overlay, which is the dialog's parent, has to close the
    // dialog within the click.
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_EQ(nameLabel()->text(), "north_gate");
}

// The agent name alone does not make the card connected. "Paul" is in the settings, but no user is
// stored, so the name must not appear and must survive the taps unchanged.
TEST_F(MenuAgentCardTest, WithoutAUserTheCardSaysUnconnectedAndTapsDoNothing) {
    settings->setAgent("Paul");
    MenuAgentWidget* card = showAgentCard();
    ASSERT_NE(card, nullptr);
    // There is no change to wait for here, since the flag is expected to stay false. A further
    // settle gives the read time to end before the checks.
    settle();
    EXPECT_FALSE(card->isUserStored());
    EXPECT_EQ(nameLabel()->text(), "UNCONNECTED - Connect");
    EXPECT_TRUE(nameLabel()->font().italic());
    EXPECT_FALSE(find<MenuCardIconButton>(QStringLiteral("menuAgentModify"))->isVisible());
    EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-agent-unconnected")));

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, card->height() / 2));
    QTest::mouseClick(nameLabel(), Qt::LeftButton);
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_EQ(settings->getAgent(false), "Paul");
}

// ---- zone card ----

class MenuZoneCardTest : public MenuCardsTest {
protected:
    // Waits for the zone to be read, because the card ignores taps before that. The check is
    // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value; the test on card keeps a missing card from being dereferenced.
    MenuZoneWidget* showZoneCard() {
        showMenuWith([this] { return zoneCard([this](bool found) { reports.push_back(found); }); });
        auto* card = find<MenuZoneWidget>();
        EXPECT_TRUE(card && QTest::qWaitFor([&] { return card->isZoneRead(); }, 5000));
        return card;
    }
    // Looked up at each use and not kept, since showing the menu again builds a new card with a
    // new tile.
    AccessConfigChoiceWidget* tile() const { return find<AccessConfigChoiceWidget>(); }
    void tapTile() { QTest::mouseClick(tile(), Qt::LeftButton); }

    std::vector<bool> reports;
};

// Shows the menu twice, first with no zone and then with one. Comparing the whole vector also
// proves that a card reports exactly once per build, and not merely that the last value was right.
TEST_F(MenuZoneCardTest, TheStoredZoneShowsWithTheModifyIconAndNoneAsAnEmptyAddTile) {
    showZoneCard();
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_EQ(tile()->findChild<QLabel*>(QStringLiteral("choiceName"))->text(), "");
    EXPECT_EQ(tile()->property("trailingIcon").toString(), menuCardsAddIcon);
    EXPECT_EQ(find<QLabel>(QStringLiteral("menuZoneTitle"))->text(), "Zone");
    EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-zone-none")));

    storeZone();
    // The first card's false is removed, so that the second comparison sees only what the new card
    // reports.
    reports.clear();
    showZoneCard();
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_EQ(tile()->zone().id, "/api/zones/1");
    EXPECT_EQ(tile()->findChild<QLabel*>(QStringLiteral("choiceName"))->text(), "Hall A");
    EXPECT_EQ(tile()->property("trailingIcon").toString(), menuCardsModifyIcon);
    EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-zone-stored")));
}

// The waiting stamp makes an upload visible: if the order were wrong, a request would reach the
// server while the password dialog is still open.
TEST_F(MenuZoneCardTest, WithTheSecurityPopUpAndAZoneTheClassicPasswordComesBeforeAnyUpload) {
    settings->setSecurityPopUpEnable(true);
    storeZone();
    seed(*localStamps, {stamp(1)});
    showZoneCard();
    // Drops what was requested while the menu was built, so the empty lists below speak only of
    // what follows a tap.
    server.clearRequests();

    // A wrong password, then a tap outside: nothing goes to the server and the menu stays.
    for (bool tapOutside : {false, true}) {
        SCOPED_TRACE(tapOutside ? "tap outside" : "wrong password");
        tapTile();
        CheckPasswordDialogWidget* password = waitForPasswordDialog();
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->level(), PasswordLevel::classic);
        EXPECT_TRUE(closesOnOutsideTap(password));
        EXPECT_TRUE(server.requests().empty()) << "the upload waits for the password";
        if (tapOutside) {
            QTest::mouseClick(password->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            // The advanced password counts as wrong here, because the dialog asks for the classic
            // level. The dialog closes on it all the same, so both passes end with no dialog open.
            answerPassword(password, advancedPassword);
        }
        EXPECT_EQ(navigator->openDialogCount(), 0);
        // Lets the event loop run briefly, so that an upload started by mistake would have time to
        // show up in the requests.
        QTest::qWait(5);
        EXPECT_TRUE(server.requests().empty());
        EXPECT_EQ(navigator->currentRouteName(), menuRoute);
        // -1 stands here for no result, as no upload has run. A failed upload gives the same value
        // in the refusal test.
        EXPECT_EQ(find<MenuZoneWidget>()->synchronizedResult(), -1);
    }

    // The classic password: the stamp goes up, then the zone choice opens with no further dialog.
    tapTile();
    CheckPasswordDialogWidget* password = waitForPasswordDialog();
    ASSERT_NE(password, nullptr);
    answerPassword(password, classicPassword);
    // The route changes only after the upload has ended, so once it is reached the number of stamp
    // requests can be read without another wait.
    ASSERT_TRUE(waitForRoute(zoneChoiceRoute));
    EXPECT_EQ(server.requestsTo(FakeStampEndpoints::stampPath).size(), 1u);
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_TRUE(stored("selected_zone")) << "the menu deletes nothing";
}

// The password needs both conditions, a stored zone and the security pop-up. Each case takes one
// of them away and expects the upload to start straight from the tap.
TEST_F(MenuZoneCardTest, WithoutAStoredZoneOrWithoutTheSecurityPopUpTheUploadCheckRunsAtOnce) {
    struct Case {
        const char* name;
        bool zoneStored;
        bool securityPopUp;
    };
    const Case cases[] = {
        {"no zone stored, security pop-up on", false, true},
        {"a zone stored, security pop-up off", true, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Does nothing when no zone is stored, as in the first pass. It gives every case the same
        // start, whatever the case before it left.
        forgetZone();
        if (c.zoneStored)
            storeZone();
        settings->setSecurityPopUpEnable(c.securityPopUp);
        // The number grows over the passes, giving stamp 1 and then stamp 2, so the second pass
        // does not seed a stamp that has already gone up. The first one is no longer waiting by
        // then, and one request is expected again.
        seed(*localStamps, {stamp(++number)});
        // Also brings the second pass back to the menu, since the first one ended on the zone
        // choice. The zone must already be stored or forgotten, because the new card reads it as
        // it opens.
        showZoneCard();
        server.clearRequests();
        tapTile();
        ASSERT_TRUE(waitForRoute(zoneChoiceRoute));
        EXPECT_EQ(server.requestsTo(FakeStampEndpoints::stampPath).size(), 1u) << "the waiting stamp went up";
        EXPECT_EQ(navigator->openDialogCount(), 0);
    }
}

// A change is allowed only when nothing is left to upload. A positive result is the number of
// stamps still waiting and -1 means the upload failed; both refuse the change, with different
// texts.
TEST_F(MenuZoneCardTest, StampsLeftOrAFailedUploadRefuseTheChange) {
    // The server's own detail must not appear in the dialog, which speaks of the stamps left and
    // not of why they were refused.
    const Json refused{{"status", 422}, {"detail", "Ticket not valid for this zone"}};
    struct Case {
        const char* name;
        int waiting;
        bool unreadable;
        std::int64_t result;
        QString details;
    };
    // One and several stamps have separate wordings, so both are listed. The last case seeds no
    // stamps: its store fails on reading, which gives -1 before anything can be counted.
    const Case cases[] = {
        {"three left", 3, false, 3,
         "There is 3 Unsynchronized elements found while offline. Please reconnect and sync."},
        {"one left", 1, false, 1,
         "There is 1 unsynchronized element found while offline. Please reconnect and sync."},
        {"the upload fails", 0, true, -1, menuCardsUnderWayOrFailed},
    };
    settings->setSecurityPopUpEnable(false);
    storeZone();
    // The answer is repeated for every post, so the stamps stay waiting after the attempt and the
    // result equals the number seeded.
    server.addFault("POST", FakeStampEndpoints::stampPath, Fault::json(422, refused).always());
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass gets its own store. The three stamps refused in the first case must not be
        // counted in the second, which expects 1 and not 4.
        managerStamps = c.unreadable ? std::make_shared<UnreadableStampsForZoneCard>() : makeLocalStamps();
        for (int i = 0; i < c.waiting; ++i)
            seed(*managerStamps, {stamp(++number)});
        MenuZoneWidget* card = showZoneCard();
        tapTile();
        DialogFrameWidget* refusal = waitForDialog();
        ASSERT_NE(refusal, nullptr);
        // Unlike the password dialog, the refusal has to be answered with one of its buttons.
        EXPECT_FALSE(closesOnOutsideTap(refusal));
        EXPECT_EQ(refusal->title(), "WARNING");
        const auto* text = refusal->findChild<QLabel*>(QStringLiteral("menuZoneDialogText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), "Impossible to change:\n" + c.details);
        // Entries have the form object name, colon, caption, so this checks at once which buttons
        // exist, their order and their texts.
        EXPECT_EQ(buttonsOf(refusal),
                  QStringList({"secondaryActionButton:Visualize", "mainActionButton:Ok"}));
        EXPECT_EQ(card->synchronizedResult(), c.result);
        EXPECT_FALSE(card->isChangeAllowed());
        if (c.waiting == 3) {
            EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-zone-refusal")));
        }
        press(refusal, "mainActionButton");
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_EQ(navigator->currentRouteName(), menuRoute);
    }

    // Visualize leads to the unsent stamps.
    tapTile();
    DialogFrameWidget* refusal = waitForDialog();
    ASSERT_NE(refusal, nullptr);
    press(refusal, "secondaryActionButton");
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_EQ(navigator->currentRouteName(), unsentStampsRoute);
    server.clearFaults();
}

// The first upload is held open by a server that does not answer, which leaves a stable moment for
// the second tap. The second tap must be refused at once and not wait for the first.
TEST_F(MenuZoneCardTest, ASecondTapWhileTheUploadRunsIsRefusedAsUnderWay) {
    settings->setSecurityPopUpEnable(false);
    seed(*localStamps, {stamp(1)});
    showZoneCard();
    server.addFault("POST", FakeStampEndpoints::stampPath, Fault::hang());
    tapTile();
    // Without this wait the second tap could come before the first upload has reached the server,
    // and the test would not be about an upload under way.
    ASSERT_TRUE(server.waitForRequests(1));
    tapTile();
    DialogFrameWidget* refusal = waitForDialog();
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->findChild<QLabel*>(QStringLiteral("menuZoneDialogText"))->text(),
              QString("Impossible to change:\n") + menuCardsUnderWayOrFailed);
    press(refusal, "mainActionButton");
    time->advance(60s); // the held post gives up; the stamp stays waiting
    ASSERT_TRUE(waitForUploadsToEnd());
    // Gives the first tap's continuation a turn of the event loop. Its upload ended with the stamp
    // still waiting, so it must not open the zone choice late.
    QTest::qWait(1);
    EXPECT_EQ(navigator->currentRouteName(), menuRoute);
    server.clearFaults();
}

// Until the read ends the card cannot tell whether a password is needed. Acting on the tap would
// treat the zone as absent and start an upload without asking, so the tap has to be dropped.
TEST_F(MenuZoneCardTest, ATapBeforeTheStoredZoneIsReadDoesNothing) {
    settings->setSecurityPopUpEnable(true);
    auto held = std::make_shared<HeldRecordRepository<ZoneRepositoryInterface, Zone>>(
        Zone::fromJson(Json{{"@id", "/api/zones/1"}, {"name", "Hall A"}}));
    // Replaces the key-value store before the menu is shown, because the card takes its repository
    // from the locator at the moment it is built.
    ServiceLocator::instance().registerSingleton<ZoneRepositoryInterface>(held, "keyValue");
    seed(*localStamps, {stamp(1)});
    // showZoneCard is not used here: it waits for the zone to be read, which cannot happen before
    // the release further down.
    showMenuWith([this] { return zoneCard([this](bool found) { reports.push_back(found); }); });
    server.clearRequests();
    ASSERT_NE(tile(), nullptr);
    EXPECT_FALSE(find<MenuZoneWidget>()->isZoneRead());
    tapTile();
    settle();
    QTest::qWait(5);
    EXPECT_EQ(navigator->openDialogCount(), 0) << "no password asked";
    EXPECT_TRUE(server.requests().empty()) << "no upload";
    EXPECT_EQ(navigator->currentRouteName(), menuRoute);
    EXPECT_TRUE(reports.empty());

    // Finishes the future on which findOne is suspended. The record then arrives through the event
    // loop, hence the wait that follows.
    held->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<MenuZoneWidget>()->isZoneRead(); }, 5000));
    EXPECT_EQ(reports, std::vector<bool>{true});
    tapTile();
    EXPECT_NE(waitForPasswordDialog(), nullptr) << "now the zone is known to be stored";
}

// ---- gate card ----

class MenuGateCardTest : public MenuCardsTest {
protected:
    // Waits until the card knows both whether a gate is stored and, where it matters, whether
    // local gates exist. A failing count has to end this wait too, with false as the report.
    MenuGateWidget* showGateCard() {
        showMenuWith([this] { return gateCard([this](bool available) { reports.push_back(available); }); });
        auto* card = find<MenuGateWidget>();
        EXPECT_TRUE(card && QTest::qWaitFor([&] { return card->isGateRead(); }, 5000));
        return card;
    }
    GateChoiceWidget* tile() const { return find<GateChoiceWidget>(); }
    void tapTile() { QTest::mouseClick(tile(), Qt::LeftButton); }
    // Gates are named by number, so a count of 2 gives G1 "Gate 1" and G2 "Gate 2". A count of 0
    // passes an empty list and stores nothing.
    void storeLocalGates(int count) {
        std::vector<Gate> gates;
        for (int i = 1; i <= count; ++i)
            gates.push_back(
                Gate::fromJson(Json{{"id", "G" + std::to_string(i)}, {"name", "Gate " + std::to_string(i)}}));
        run(ServiceLocator::instance().get<GateRepositoryInterface>("database")->insertOrUpdateAll(gates));
    }

    std::vector<bool> reports;
};

// Availability and the tile are separate matters. Two local gates make a change possible and
// report true, yet the tile stays empty with the add icon, because no gate has been chosen.
TEST_F(MenuGateCardTest, GatesAreAvailableWhenOneIsStoredOrTheLocalDatabaseHoldsSome) {
    struct Case {
        const char* name;
        bool stored;
        int localGates;
        bool countFails;
        bool available;
        QString tileName;
        QString icon;
    };
    const Case cases[] = {
        {"a gate stored", true, 0, false, true, "North", menuCardsModifyIcon},
        {"none stored, two local gates", false, 2, false, true, "", menuCardsAddIcon},
        {"none at all", false, 0, false, false, "", menuCardsAddIcon},
        {"none stored, the count fails", false, 0, true, false, "", menuCardsAddIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetGate();
        // Puts the real stores back, so that a failing one registered by an earlier case cannot
        // remain. It has to come before deleteAll, which goes through the locator.
        db::registerDatabaseRepositories(ServiceLocator::instance(), localDatabase);
        run(ServiceLocator::instance().get<GateRepositoryInterface>("database")->deleteAll());
        if (c.stored)
            storeGate();
        storeLocalGates(c.localGates);
        // The failing store is swapped in last, since clearing and filling need the real one, but
        // still before the card is built and picks it up.
        if (c.countFails)
            ServiceLocator::instance().registerSingleton<GateRepositoryInterface>(
                std::make_shared<FailingDatabaseRepository<GateRepositoryInterface, Gate>>(), "database");
        reports.clear();
        showGateCard();
        EXPECT_EQ(reports, std::vector<bool>{c.available});
        EXPECT_EQ(tile()->findChild<QLabel*>(QStringLiteral("choiceName"))->text(), c.tileName);
        EXPECT_EQ(tile()->property("trailingIcon").toString(), c.icon);
        // With no gate stored the tile still holds a gate object, recognised by the id "0".
        if (!c.stored) {
            EXPECT_EQ(tile()->gate().id, "0");
        }
        EXPECT_EQ(find<QLabel>(QStringLiteral("menuGateTitle"))->text(), "Gate");
        if (c.stored) {
            EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-gate-stored")));
        }
    }
}

// No gate is stored here, only one in the local database, and that is enough to require the
// password. For the zone card it is a stored zone that brings the password.
TEST_F(MenuGateCardTest, WithTheSecurityPopUpAndLocalGatesTheClassicPasswordComesBeforeTheGateChoice) {
    settings->setSecurityPopUpEnable(true);
    // A value other than "/menu" shows whether the tap has overwritten it: it must survive the
    // wrong password and change only when the gate choice opens.
    settings->setPreviousScreen("/downloaded_tickets_resume");
    storeLocalGates(1);
    showGateCard();
    EXPECT_EQ(tile()->property("trailingIcon").toString(), menuCardsAddIcon);

    tapTile();
    CheckPasswordDialogWidget* password = waitForPasswordDialog();
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->level(), PasswordLevel::classic);
    EXPECT_TRUE(closesOnOutsideTap(password));
    answerPassword(password, advancedPassword);
    QTest::qWait(1);
    EXPECT_EQ(navigator->currentRouteName(), menuRoute);
    EXPECT_EQ(settings->getPreviousScreen(), "/downloaded_tickets_resume");

    tapTile();
    password = waitForPasswordDialog();
    ASSERT_NE(password, nullptr);
    answerPassword(password, classicPassword);
    ASSERT_TRUE(waitForRoute(gateChoiceRoute));
    EXPECT_EQ(settings->getPreviousScreen(), "/menu");
    EXPECT_TRUE(server.requests().empty()) << "a gate change uploads nothing";
}

// With security on but no gates anywhere, the tap still leads to the gate choice and not to a
// refusal; it merely skips the password.
TEST_F(MenuGateCardTest, WithoutTheSecurityPopUpOrWithoutGatesTheChangeFollowsAtOnce) {
    struct Case {
        const char* name;
        bool securityPopUp;
        bool gateStored;
    };
    const Case cases[] = {{"security off, a gate stored", false, true},
                          {"security on, no gates", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setSecurityPopUpEnable(c.securityPopUp);
        // Set again in each pass, because the pass before left "/menu" there and the final check
        // would otherwise pass without any write.
        settings->setPreviousScreen("/scan_tickets");
        if (c.gateStored)
            storeGate();
        showGateCard();
        tapTile();
        ASSERT_TRUE(waitForRoute(gateChoiceRoute));
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_EQ(settings->getPreviousScreen(), "/menu");
        // The second case needs an empty store, so the gate goes at the end of the pass that
        // stored it. findOne is dereferenced directly because the gate was stored a few lines
        // earlier.
        if (c.gateStored)
            run(key_value::GateRepository(keyValues).remove(
                *run(key_value::GateRepository(keyValues).findOne({}))));
    }
}

// An early tap must leave no trace: no dialog, no route change, and the previous screen still
// empty. After the release the report is true from the stored gate alone, as no local gates were
// added.
TEST_F(MenuGateCardTest, ATapBeforeTheGatesAreKnownDoesNothing) {
    settings->setSecurityPopUpEnable(true);
    auto held = std::make_shared<HeldRecordRepository<GateRepositoryInterface, Gate>>(
        Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "North"}}));
    ServiceLocator::instance().registerSingleton<GateRepositoryInterface>(held, "keyValue");
    showMenuWith([this] { return gateCard([this](bool available) { reports.push_back(available); }); });
    ASSERT_NE(tile(), nullptr);
    tapTile();
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0) << "no password asked";
    EXPECT_EQ(navigator->currentRouteName(), menuRoute);
    EXPECT_EQ(settings->getPreviousScreen(), "");

    held->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<MenuGateWidget>()->isGateRead(); }, 5000));
    EXPECT_EQ(reports, std::vector<bool>{true});
    tapTile();
    EXPECT_NE(waitForPasswordDialog(), nullptr);
}

// ---- events card ----

class MenuEventsCardTest : public MenuCardsTest {
protected:
    // Does not wait for the events to load, since some tests expect none; the others wait on
    // events() or shows() themselves. The flag is captured by value because the fixture keeps the
    // builder after this call returns.
    MenuEventsWidget* showEventsCard(bool loadFlag) {
        showMenuWith([loadFlag] { return eventsCard(loadFlag); });
        settle();
        return find<MenuEventsWidget>();
    }
    QString count() const { return find<QLabel>(QStringLiteral("menuEventsCount"))->text(); }
    QString buttonIcon() const {
        return find<MenuCardIconButton>(QStringLiteral("menuEventsButton"))->iconAsset();
    }
    // Lists the tiles in the order of the list's children, so a comparison also checks the
    // sorting. The dimmed property becomes a suffix, as in "Fair E1 (dimmed)". Tiles of a folded
    // list are found too, as the search ignores visibility.
    template <class Tile> QStringList tileNames() const {
        QStringList names;
        for (Tile* tile : find<QWidget>(QStringLiteral("menuEventsList"))->findChildren<Tile*>())
            names << tile->template findChild<QLabel*>(QStringLiteral("chosenName"))->text() +
                         (tile->property("dimmed").toBool() ? " (dimmed)" : "");
        return names;
    }

    static Event event(const std::string& id) {
        return Event::fromJson(Json{{"id", id}, {"name", "Fair " + id}});
    }
    // The event is given as a plain id here, whereas a show carries it as a nested object; both
    // forms have to lead to the same event.
    static ZoneEvent zoneEvent(const std::string& id, const std::string& eventId, bool external) {
        return ZoneEvent::fromJson(
            Json{{"id", id}, {"zone", "/api/zones/1"}, {"event", eventId}, {"isExternalCheck", external}});
    }
    static Show show(const std::string& id, const std::string& name, const std::string& eventId) {
        return Show::fromJson(Json{{"id", id},
                                   {"name", name},
                                   {"event", Json{{"id", eventId}}},
                                   {"startAt", "2026-07-01T18:00:00Z"},
                                   {"endAt", "2026-07-01T20:00:00Z"},
                                   {"status", 1}});
    }
    // E1 checked by the server, E2 without zone events, E3 scanned here, E4 whose last zone event is
    // scanned here although an earlier one is checked by the server (grouped with the scanned ones, dimmed
    // all the same).
    void storeChosenEvents() {
        // ZE4a has to be stored before ZE4b: the grouping of E4 depends on which of its zone
        // events comes last.
        const auto repository = ServiceLocator::instance().get<EventRepositoryInterface>("database");
        run(repository->insertOrUpdateAll({event("E1"), event("E2"), event("E3"), event("E4")}));
        run(ServiceLocator::instance()
                .get<ZoneEventRepositoryInterface>("database")
                ->insertOrUpdateAll({zoneEvent("ZE1", "E1", true), zoneEvent("ZE3", "E3", false),
                                     zoneEvent("ZE4a", "E4", true), zoneEvent("ZE4b", "E4", false)}));
    }
};

// Four events are in the database, so the count of 0 comes from the load flag and not from empty
// tables. In this state a tap leaves the menu, while with events listed it folds the list.
TEST_F(MenuEventsCardTest, BeforeTheDownloadTheCardCountsNothingAndATapOpensTheEventChoice) {
    storeChosenEvents();
    MenuEventsWidget* card = showEventsCard(false);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(buttonIcon(), menuCardsAddIcon);
    EXPECT_EQ(find<QLabel>(QStringLiteral("menuEventsTitle"))->text(), "Select. evts");
    EXPECT_TRUE(tileNames<EventChosenWidget>().isEmpty());
    EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-events-empty")));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(waitForRoute(eventChoiceRoute));
}

TEST_F(MenuEventsCardTest, ExternallyCheckedEventsComeLastAndATapFoldsTheList) {
    storeChosenEvents();
    MenuEventsWidget* card = showEventsCard(true);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->events().size() == 4; }, 5000));
    EXPECT_EQ(count(), "4");
    // E2 has no zone event, E3 has a local one and E4 ends with the local ZE4b, so these three
    // keep their order. E1 has only an external one and moves to the end. E4 is dimmed without
    // moving, because of ZE4a.
    EXPECT_EQ(tileNames<EventChosenWidget>(),
              QStringList({"Fair E2", "Fair E3", "Fair E4 (dimmed)", "Fair E1 (dimmed)"}));
    // Index 2 is E4 after the sorting, the one event with two zone events.
    ASSERT_EQ(card->events()[2].zoneEvents->size(), 2u);
    EXPECT_EQ(card->events()[2].zoneEvents->at(0)->id, "ZE4a") << "zone events in database order";
    EXPECT_EQ(buttonIcon(), "assets/icones/arrow_up.svg");
    EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-events-expanded")));

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(card->isExpanded());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("menuEventsList"))->isVisible());
    EXPECT_EQ(buttonIcon(), "assets/icones/arrow_down.svg");
    EXPECT_EQ(count(), "4");
    EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-events-collapsed")));
    // The button has to undo what the tap on the card did, so both act on the same expanded state.
    QTest::mouseClick(find<MenuCardIconButton>(QStringLiteral("menuEventsButton")), Qt::LeftButton);
    EXPECT_TRUE(card->isExpanded());
    EXPECT_EQ(tileNames<EventChosenWidget>().size(), 4);
    EXPECT_EQ(navigator->currentRouteName(), menuRoute);
}

// The shows take their state from the zone events of their event. S1 is stored first but belongs
// to the externally checked E1, so it comes last and dimmed; S2 belongs to E3 and moves ahead of
// it.
TEST_F(MenuEventsCardTest, ByShowTheShowsAreListedWithTheirEventsZoneEvents) {
    storeChosenEvents();
    const auto shows = ServiceLocator::instance().get<ShowRepositoryInterface>("database");
    run(shows->insertOrUpdateAll({show("S1", "Opening night", "E1"), show("S2", "Matinee", "E3")}));
    // Set before the card is shown, since the test expects the card to be in show mode as soon as
    // it is there.
    settings->setDownloadByShowAsked(true);
    MenuEventsWidget* card = showEventsCard(true);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isByShow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->shows().size() == 2; }, 5000));
    EXPECT_EQ(count(), "2");
    EXPECT_EQ(tileNames<ShowChosenWidget>(), QStringList({"Matinee", "Opening night (dimmed)"}));
    EXPECT_TRUE(tileNames<EventChosenWidget>().isEmpty());
}

// Stores 101 events, one more than the limit, so that a missing limit shows as 101 in the list,
// the count and the tiles.
TEST_F(MenuEventsCardTest, OnlyTheFirstHundredEventsAreListed) {
    std::vector<Event> events;
    for (int i = 0; i < 101; ++i) {
        // The ids run from E000 to E100. Four characters and the terminator need 5 of the 8 bytes,
        // and the zero padding keeps text order equal to number order.
        char id[8];
        std::snprintf(id, sizeof id, "E%03d", i);
        events.push_back(event(id));
    }
    run(ServiceLocator::instance().get<EventRepositoryInterface>("database")->insertOrUpdateAll(events));
    MenuEventsWidget* card = showEventsCard(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->events().empty(); }, 5000));
    EXPECT_EQ(card->events().size(), 100u);
    EXPECT_EQ(count(), "100");
    EXPECT_EQ(tileNames<EventChosenWidget>().size(), 100);
}

// A read error has to look like an empty result: the exception must not escape the card, and no
// dialog may open.
TEST_F(MenuEventsCardTest, AFailingLoadLeavesTheListEmpty) {
    ServiceLocator::instance().registerSingleton<EventRepositoryInterface>(
        std::make_shared<FailingDatabaseRepository<EventRepositoryInterface, Event>>(), "database");
    MenuEventsWidget* card = showEventsCard(true);
    // Nothing observable marks the end of a failed load, so the test runs the event loop for a
    // short fixed time.
    QTest::qWait(5);
    EXPECT_TRUE(card->events().empty());
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(navigator->openDialogCount(), 0);
}

// Checks that the cards do not disturb each other when they read at the same time from the same
// locator, settings and stores.
TEST_F(MenuCardsTest, TheFourCardsOnOneScreenEachReadTheirOwnState) {
    storeLoggedInAgent();
    settings->setAgent("north_gate");
    run(ServiceLocator::instance()
            .get<EventRepositoryInterface>("database")
            ->insertOrUpdateAll({Event::fromJson(Json{{"id", "E1"}, {"name", "Summer fair"}}),
                                 Event::fromJson(Json{{"id", "E2"}, {"name", "Night concert"}})}));
    std::vector<std::string> reports;
    showMenuWith([this, &reports] {
        // The menu takes a single widget from the builder, so the four cards are wrapped in one
        // container.
        auto* cards = new QWidget;
        auto* column = new QVBoxLayout(cards);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(agentCard());
        column->addWidget(
            zoneCard([&reports](bool found) { reports.push_back(found ? "zone" : "no zone"); }));
        column->addWidget(
            gateCard([&reports](bool available) { reports.push_back(available ? "gate" : "no gate"); }));
        column->addWidget(eventsCard(true));
        return cards;
    });
    // Waits for both callbacks and both events together, as the reads end independently. The
    // callbacks write to a local vector, so the test must not move on before they have run.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return reports.size() == 2 && find<MenuEventsWidget>()->events().size() == 2; }, 5000));
    // The zone and gate reads may finish in either order. Sorting turns "zone", "gate" into
    // "gate", "zone", so one comparison fits both.
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{"gate", "zone"}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("menuAgentName"))->text(), "north_gate");
    EXPECT_EQ(find<QLabel>(QStringLiteral("menuEventsCount"))->text(), "2");
    EXPECT_TRUE(saveScreenshot(QStringLiteral("cards-all")));
}

} // namespace
} // namespace quorvel::test
