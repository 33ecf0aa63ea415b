#include "tests/app/screens/keyboard/keyboard_rule_fixture.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace quorvel::test {
namespace {

namespace kw = keyboard_walk;

// A mark at least as strong as a ring one and a half pixels wide all round, in clear contrast with what it
// covers.
constexpr double kReadableMark = 1.5;

struct ScreenCase {
    const char* name;
    std::function<void(QSize)> open;
};

class KeyboardRuleScreensTest : public KeyboardRuleTest {
protected:
    // What a key may change: the screen, the dialogs and sheets over it, and what the window shows.
    struct Scene {
        QString route;
        QWidget* screen = nullptr;
        int dialogs = 0;
        QWidget* topDialog = nullptr;
        int topLevels = 0;
        std::string state;
        QImage picture;
    };
    Scene scene() const {
        Scene now;
        now.route = navigator->currentRouteName();
        now.screen = navigator->currentScreen();
        now.dialogs = navigator->openDialogCount();
        now.topDialog = navigator->topDialog();
        for (QWidget* widget : QApplication::topLevelWidgets())
            now.topLevels += widget->isVisible() ? 1 : 0;
        now.state = deviceState();
        now.picture = window->grab().toImage();
        return now;
    }
    static QString change(const Scene& before, const Scene& after) {
        if (before.route != after.route || before.screen != after.screen)
            return "screen " + after.route;
        if (before.dialogs != after.dialogs || before.topDialog != after.topDialog)
            return "dialog";
        if (before.topLevels != after.topLevels)
            return "sheet";
        if (before.state != after.state)
            return "state";
        if (kw::differ(before.picture, after.picture))
            return "picture";
        return {};
    }

    // Opens the case again, Tabs to its stop at `index` and presses `key`: what changed ("" for nothing).
    QString pressAt(const ScreenCase& c, QSize size, std::size_t index, const QString& name, Qt::Key key) {
        deviceInService();
        c.open(size);
        for (std::size_t step = 0; step <= index; ++step) {
            kw::press(window.get(), Qt::Key_Tab);
            settleKey();
        }
        QPointer<QWidget> control = QApplication::focusWidget();
        if (kw::nameOf(control) != name)
            return "not reached again: " + kw::nameOf(control);
        int presses = 0;
        QMetaObject::Connection counting;
        if (auto* button = qobject_cast<QAbstractButton*>(control.data()))
            // Pressed comes before the button's own handlers, which may replace it (a tab row rebuilt).
            counting = QObject::connect(button, &QAbstractButton::pressed, button, [&presses] { ++presses; });
        const Scene before = scene();
        kw::press(window.get(), key);
        // Past the keyboard reader's gap, which holds a person's keys for a moment.
        time->advance(std::chrono::milliseconds(300));
        settle();
        // What answers through the server or an animation shows a moment later.
        QString changed;
        (void)QTest::qWaitFor(
            [&] {
                changed = presses > 0 ? QStringLiteral("pressed") : change(before, scene());
                return !changed.isEmpty();
            },
            300);
        QObject::disconnect(counting);
        return changed;
    }
};

// Every screen at the three window sizes, by keyboard alone: each control a person can click is a Tab stop,
// each stop can be seen and shows a readable focus mark, and (at one size, each from the screen as it opens)
// Enter works each button, tab, card and toggle as Space does.
TEST_F(KeyboardRuleScreensTest, EveryScreensTabChainShowsEachStopWithItsMarkAndEnterActsAsSpace) {
    const std::vector<ScreenCase> cases{
        {"login", [this](QSize size) { openRoute("/login", size); }},
        {"tutorial", [this](QSize size) { openRoute("/tutorial", size); }},
        {"zone choice", [this](QSize size) { openRoute("/access_config_choice", size); }},
        {"event choice", [this](QSize size) { openRoute("/event_choice", size); }},
        {"résumé", [this](QSize size) { openRoute("/downloaded_tickets_resume", size); }},
        {"gate choice", [this](QSize size) { openRoute("/gate_choice", size); }},
        {"menu", [this](QSize size) { openRoute("/menu", size); }},
        {"information", [this](QSize size) { openRoute("/infos", size); }},
        {"settings", [this](QSize size) { openRoute("/settings", size); }},
        {"advanced settings", [this](QSize size) { openRoute("/advanced_settings", size); }},
        {"scan", [this](QSize size) { openRoute("/scan_tickets", size); }},
        {"scan with a ticket", [this](QSize size) { openScanWithTicket(size); }},
        {"unsent stamps", [this](QSize size) { openRoute("/barcode_audit_error_list", size); }},
        {"logs viewer", [this](QSize size) { openRoute("/logs_viewer", size); }},
    };
    for (const QSize size : windowSizes) {
        for (const ScreenCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()));
            deviceInService();
            c.open(size);
            const auto stops = kw::walk(window.get(), [this] { settleKey(); });
            // The window with a stop marked, to be looked at.
            EXPECT_TRUE(saveScreenshot(QStringLiteral("keyboard-%1-%2").arg(c.name).arg(size.width())));
            const QStringList untabbed = kw::unreachedButtons(*window, stops);
            EXPECT_TRUE(untabbed.isEmpty())
                << "clicked but never reached by Tab: " << untabbed.join(", ").toStdString();
            for (std::size_t index = 0; index < stops.size(); ++index) {
                const auto& stop = stops[index];
                SCOPED_TRACE(stop.name.toStdString());
                EXPECT_TRUE(stop.unseen.isEmpty()) << stop.unseen.toStdString();
                EXPECT_GE(kw::markRings(stop.focused, stop.unfocused), kReadableMark);
                if (size == tablet && stop.pressable) {
                    const QString space = pressAt(c, size, index, stop.name, Qt::Key_Space);
                    const QString enter = pressAt(c, size, index, stop.name, Qt::Key_Return);
                    EXPECT_FALSE(space.isEmpty()) << "Space does nothing";
                    EXPECT_FALSE(enter.isEmpty())
                        << "Enter does nothing, where Space " << space.toStdString();
                }
            }
        }
    }
}

// A dialog or sheet opened by keyboard from its control on a screen.
struct DialogCase {
    const char* name;
    std::vector<QSize> sizes;
    // Shows the screen the dialog opens over, as the agent finds it.
    std::function<void(QSize)> open;
    // The objectName of the control that opens it; empty: the screen opens it by itself.
    QString opener;
};

class KeyboardRuleDialogsTest : public KeyboardRuleTest {
protected:
    // The open dialog, or the open sheet.
    QWidget* openDialog() const {
        if (QWidget* dialog = navigator->topDialog())
            return dialog;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<BottomSheet*>(widget); sheet && sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }
    bool tabToObject(const QString& objectName) {
        for (int step = 0; step < 60; ++step) {
            if (QWidget* now = QApplication::focusWidget(); now && now->objectName() == objectName)
                return true;
            kw::press(window.get(), Qt::Key_Tab);
            settleKey();
        }
        return false;
    }
    // A stamp made here that the server does not take: the log-out is refused while it waits.
    void waitingStamp() {
        server->addFault("POST", "/api/scan/barcode_audits", Fault::status(503).always());
        server->addFault("POST", "/api/scan/barcode_audit_raws", Fault::status(503).always());
        database->insertOrUpdateAllBarcodeAudits(
            {BarcodeAudit::fromJson(Json{{"id", "91"},
                                         {"ticket", "/api/tickets/1"},
                                         {"device", "/api/scan/devices/1"},
                                         {"barcode", "VALID-1"},
                                         {"type", 1},
                                         {"status", 0},
                                         {"compostedAt", "2026-01-01T08:00:00Z"}})});
    }
    // What the device holds makes a complete configuration of a zone the server lists: the zone choice
    // asks whether to keep it.
    void existingConfiguration() {
        runTask(service<ZoneRepositoryInterface>("keyValue")
                    ->insert(Zone::fromJson(venue.records(venue_endpoint::zones).front())));
        settings->setIsUserNewConnection(true);
        settings->setSelectedPeriodStartDate(DateTime::parse("2026-06-01T00:00:00Z"));
        settings->setSelectedPeriodEndDate(DateTime::parse("2026-06-30T00:00:00Z"));
    }
    void checkDialog(const DialogCase& c, QSize size) {
        deviceInService();
        c.open(size);
        QPointer<QWidget> opener;
        if (!c.opener.isEmpty()) {
            ASSERT_TRUE(tabToObject(c.opener)) << "no Tab reaches " << c.opener.toStdString();
            opener = QApplication::focusWidget();
            kw::press(window.get(), Qt::Key_Return);
            letItSettle();
        }
        QPointer<QWidget> dialog = openDialog();
        ASSERT_TRUE(dialog && dialog->isVisible()) << "Enter opened nothing";
        const std::string state = deviceState();
        const QString route = navigator->currentRouteName();

        QWidget* dialogWindow = dialog->window();
        const auto stops = kw::walk(dialogWindow, [this] { settleKey(); });
        EXPECT_TRUE(saveScreenshot(dialogWindow,
                                   QStringLiteral("keyboard-dialog-%1-%2").arg(c.name).arg(size.width())));
        EXPECT_FALSE(stops.empty());
        const QStringList untabbed = kw::unreachedButtons(*dialog, stops);
        EXPECT_TRUE(untabbed.isEmpty()) << "never reached by Tab: " << untabbed.join(", ").toStdString();
        for (const auto& stop : stops) {
            SCOPED_TRACE(stop.name.toStdString());
            EXPECT_TRUE(stop.control && (stop.control == dialog || dialog->isAncestorOf(stop.control)))
                << "Tab left the dialog";
            EXPECT_TRUE(stop.unseen.isEmpty()) << stop.unseen.toStdString();
            EXPECT_GE(kw::markRings(stop.focused, stop.unfocused), kReadableMark);
        }

        kw::press(dialogWindow, Qt::Key_Escape);
        letItSettle();
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "Escape left it open";
        EXPECT_EQ(deviceState(), state) << "Escape changed what the device holds";
        EXPECT_EQ(navigator->currentRouteName(), route);
        QWidget* focused = QApplication::focusWidget();
        if (!c.opener.isEmpty())
            EXPECT_TRUE(opener && focused == opener)
                << "the focus went to " << kw::nameOf(focused).toStdString();
        else
            EXPECT_TRUE(focused && navigator->currentScreen()->isAncestorOf(focused))
                << "the focus went to " << kw::nameOf(focused).toStdString();
    }

    void openAdvancedBackupTab(QSize size) {
        openRoute("/advanced_settings", size);
        click(QStringLiteral("advancedTabBackup"));
        letItSettle();
    }
};

// Each dialog by keyboard alone: its Tab chain reaches each of its buttons, shows each stop with its mark and
// never leaves it; Escape closes it and changes nothing; the focus goes back to the control that opened it.
TEST_F(KeyboardRuleDialogsTest, EveryDialogKeepsTheTabInsideReachesItsButtonsAndEscapeGivesTheFocusBack) {
    const std::vector<QSize> all{mobile, tablet, desktop};
    const std::vector<QSize> wide{tablet, desktop};
    const std::vector<DialogCase> cases{
        {"log-out confirmation", wide, [this](QSize size) { openRoute("/menu", size); }, "navLogout"},
        {"log-out refusal", wide,
         [this](QSize size) {
             waitingStamp();
             openRoute("/menu", size);
         },
         "navLogout"},
        {"gauge", all, [this](QSize size) { openRoute("/scan_tickets", size); }, "navGauge"},
        {"settings password", all,
         [this](QSize size) {
             openRoute("/menu", size);
             click(QStringLiteral("menuTabSetup"));
             letItSettle();
         },
         "menuEntry/settings"},
        {"résumé password", all,
         [this](QSize size) {
             settings->setSecurityPopUpEnable(true);
             runTask(service<GateRepositoryInterface>("database")
                         ->insertOrUpdateAll({Gate::fromJson(Json{{"@id", "/api/gates/1"}, {"name", "A"}})}));
             openRoute("/downloaded_tickets_resume", size);
         },
         "scanButton"},
        {"agent name", all, [this](QSize size) { openRoute("/settings", size); }, "agentNameRow"},
        {"settings choice sheet", all, [this](QSize size) { openRoute("/settings", size); },
         "settingChooser"},
        {"restore", all, [this](QSize size) { openAdvancedBackupTab(size); }, "backupRestoreCardButton"},
        {"reset confirmation", all, [this](QSize size) { openAdvancedBackupTab(size); },
         "resetAllSettingsButton"},
        {"ticket details", all, [this](QSize size) { openScanWithTicket(size); }, "scanTicketDetailsButton"},
        // Details longer than the dialog: Tab brings the stops below the fold into view.
        {"long ticket details",
         {tablet},
         [this](QSize size) { openScanWithLongTicket(size); },
         "scanTicketDetailsButton"},
        {"existing configuration", all,
         [this](QSize size) {
             existingConfiguration();
             openRoute("/access_config_choice", size);
         },
         ""},
    };
    for (const DialogCase& c : cases) {
        for (const QSize size : c.sizes) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()));
            checkDialog(c, size);
            closeSheets();
            navigator->closeAllDialogs();
        }
    }
}

// The focus outlives what rebuilds the control that held it: the agent's next key acts where the agent was.
TEST_F(KeyboardRuleDialogsTest, TheFocusStaysWithTheAgentWhenItsControlIsRebuiltOrItsDialogFails) {
    struct Case {
        const char* name;
        std::function<void()> open;
        QString start; // the control the agent Tabs to
        std::function<void()> act;
        QString expected; // where the focus is then
    };
    const std::vector<Case> cases{
        {"the filter card opened by Enter", [this] { openRoute("/event_choice", tablet); },
         "eventGlobalFilter", [this] { kw::press(window.get(), Qt::Key_Return); }, "periodFilterCard"},
        {"the filter cards closed by their Close link",
         [this] {
             openRoute("/event_choice", tablet);
             click(QStringLiteral("eventGlobalFilter"));
         },
         "eventFiltersClose", [this] { kw::press(window.get(), Qt::Key_Return); }, "eventGlobalFilter"},
        {"a menu tab pressed by Enter", [this] { openRoute("/menu", tablet); }, "menuTabSetup",
         [this] { kw::press(window.get(), Qt::Key_Return); }, "menuTabSetup"},
        {"a resize from the side bar to the bottom bar", [this] { openRoute("/logs_viewer", tablet); },
         "navGauge",
         [this] {
             window->resize(mobile);
             letItSettle();
         },
         "navGauge"},
        {"a wrong password",
         [this] {
             settings->setSecurityPopUpEnable(true);
             runTask(service<GateRepositoryInterface>("database")
                         ->insertOrUpdateAll({Gate::fromJson(Json{{"@id", "/api/gates/1"}, {"name", "A"}})}));
             openRoute("/downloaded_tickets_resume", tablet);
         },
         "scanButton",
         [this] {
             kw::press(window.get(), Qt::Key_Return);
             letItSettle();
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wrong"));
             kw::press(window.get(), Qt::Key_Return);
             (void)QTest::qWaitFor([this] { return navigator->openDialogCount() == 0; }, 5000);
             letItSettle();
         },
         "scanButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deviceInService();
        c.open();
        ASSERT_TRUE(tabToObject(c.start)) << "no Tab reaches " << c.start.toStdString();
        c.act();
        settle();
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused && focused->objectName() == c.expected && focused->isVisible())
            << "the focus went to " << kw::nameOf(focused).toStdString();
        navigator->closeAllDialogs();
    }
}

// Backwards too, a stop below the fold of a dialog's scrolling content comes into view with the focus.
TEST_F(KeyboardRuleDialogsTest, ShiftTabBringsAStopBelowTheFoldIntoView) {
    deviceInService();
    openScanWithLongTicket(tablet);
    ASSERT_TRUE(tabToObject(QStringLiteral("scanTicketDetailsButton")));
    kw::press(window.get(), Qt::Key_Return);
    letItSettle();
    ASSERT_TRUE(tabToObject(QStringLiteral("ticketDetailsCloseButton")));
    // The agent reads the details from their top, then goes back from Close.
    auto* details = find<QScrollArea>(QStringLiteral("ticketDetailsScroll"));
    ASSERT_NE(details, nullptr);
    details->verticalScrollBar()->setValue(0);
    settle();
    for (int step = 0; step < 5 && QApplication::focusWidget()->objectName() != "scanMarkDownButton";
         ++step) {
        kw::press(window.get(), Qt::Key_Backtab);
        settleKey();
    }
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused->objectName(), "scanMarkDownButton");
    const QString unseen = kw::whyUnseen(*focused, *window);
    EXPECT_TRUE(unseen.isEmpty()) << unseen.toStdString();
}

} // namespace
} // namespace quorvel::test
