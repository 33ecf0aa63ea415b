#include "tests/app/screens/keyboard/keyboard_rule_fixture.h"
#include "ui/common/dialog_frame_widget.h"
#include "ui/setup/gauge_widget.h"
#include "ui/shell/dialog_overlay.h"
#include "ui/theme/focus_ring.h"

#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace quorvel::test {
namespace {

namespace kw = keyboard_walk;

struct ScreenCase {
    const char* name;
    std::function<void(QSize)> open;
    // The window sizes it is checked at; none given: all three.
    std::vector<QSize> sizes = {};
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
        // Each result card a stop that Enter or Space picks; the mobile layout searches in a dialog.
        {"scan with search results",
         [this](QSize size) { openScanWithSearchResults(size); },
         {tablet, desktop}},
        // What the résumé and its veil cover is no stop, whichever way Tab comes to it.
        {"scan with My configuration open",
         [this](QSize size) { openScanWithMyConfiguration(size); },
         {tablet, desktop}},
    };
    for (const QSize size : windowSizes) {
        for (const ScreenCase& c : cases) {
            if (!c.sizes.empty() && std::find(c.sizes.begin(), c.sizes.end(), size) == c.sizes.end())
                continue;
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
    // The objectName of the control the focus opens on and keeps while the dialog settles: never an answer
    // that deletes, resets or stamps.
    QString firstFocus;
    // What the agent does in it before its Tab chain is walked (a search typed); none: nothing.
    std::function<void()> then = {};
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
    // What the device holds makes a complete configuration of a zone the server lists: the zone choice
    // asks whether to keep it.
    void existingConfiguration() {
        runTask(service<ZoneRepositoryInterface>("keyValue")
                    ->insert(Zone::fromJson(venue.records(venue_endpoint::zones).front())));
        settings->setIsUserNewConnection(true);
        settings->setSelectedPeriodStartDate(DateTime::parse("2026-06-01T00:00:00Z"));
        settings->setSelectedPeriodEndDate(DateTime::parse("2026-06-30T00:00:00Z"));
    }
    // Whether `control` belongs to a dialog or a sheet.
    static bool inDialog(const QWidget* control) {
        for (const QWidget* at = control; at; at = at->parentWidget()) {
            if (qobject_cast<const DialogOverlay*>(at) || qobject_cast<const BottomSheet*>(at))
                return true;
        }
        return false;
    }
    // Until the gauges in `dialog` have counted: each count redraws them.
    bool gaugesCounted(const QWidget& dialog) {
        return QTest::qWaitFor(
            [this, &dialog] {
                // A gauge built late counts after its own delay.
                time->advance(std::chrono::milliseconds(100));
                const auto gauges = dialog.findChildren<GaugeWidget*>();
                return std::none_of(gauges.begin(), gauges.end(),
                                    [](const GaugeWidget* gauge) { return gauge->isLoading(); });
            },
            10000);
    }
    void checkDialog(const DialogCase& c, QSize size) {
        deviceInService();
        // Each control of a dialog that holds the focus from the moment it opens.
        std::vector<std::pair<QPointer<QWidget>, QString>> held;
        auto watching = std::make_unique<QObject>();
        QObject::connect(qApp, &QApplication::focusChanged, watching.get(), [&held](QWidget*, QWidget* now) {
            if (now && inDialog(now))
                held.emplace_back(now, now->objectName() + " (" + kw::nameOf(now) + ")");
        });
        c.open(size);
        QPointer<QWidget> opener;
        if (!c.opener.isEmpty()) {
            ASSERT_TRUE(tabToObject(c.opener)) << "no Tab reaches " << c.opener.toStdString();
            opener = QApplication::focusWidget();
            held.clear();
            kw::press(window.get(), Qt::Key_Return);
            letItSettle();
        } else {
            // The screen opens it itself once what it loads has come (the server's list, then the stored
            // set-up), which a loaded machine brings later than the settling of its opening.
            (void)QTest::qWaitFor(
                [this] {
                    QWidget* shown = openDialog();
                    return shown && shown->isVisible();
                },
                10'000);
        }
        QPointer<QWidget> dialog = openDialog();
        ASSERT_TRUE(dialog && dialog->isVisible()) << "Enter opened nothing";
        EXPECT_TRUE(gaugesCounted(*dialog)) << "its gauge never counted";
        settle();
        watching.reset();
        // Where it opened, and nowhere since but on its way out (a field that takes the focus after the first
        // frame): one Enter there answers nothing that deletes or stamps.
        QWidget* first = kw::keyTarget(window.get());
        EXPECT_TRUE(first && first->objectName() == c.firstFocus)
            << "it opened with the focus on " << kw::nameOf(first).toStdString();
        auto* frame = qobject_cast<DialogFrameWidget*>(dialog.data());
        const QAbstractButton* wayOut = frame ? frame->wayOut() : nullptr;
        for (const auto& [control, name] : held)
            EXPECT_TRUE(name.startsWith(c.firstFocus + " (") || (control && control == wayOut))
                << "the focus was on " << name.toStdString();
        if (c.then)
            c.then();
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
        {"log-out confirmation", wide, [this](QSize size) { openRoute("/menu", size); }, "navLogout",
         "secondaryActionButton"},
        {"log-out refusal", wide,
         [this](QSize size) {
             waitingStamp();
             openRoute("/menu", size);
         },
         "navLogout", "secondaryActionButton"},
        {"gauge", all, [this](QSize size) { openRoute("/scan_tickets", size); }, "navGauge",
         "secondaryActionButton"},
        {"settings password", all,
         [this](QSize size) {
             openRoute("/menu", size);
             click(QStringLiteral("menuTabSetup"));
             letItSettle();
         },
         "menuEntry/settings", "passwordField"},
        {"résumé password", all,
         [this](QSize size) {
             settings->setSecurityPopUpEnable(true);
             runTask(service<GateRepositoryInterface>("database")
                         ->insertOrUpdateAll({Gate::fromJson(Json{{"@id", "/api/gates/1"}, {"name", "A"}})}));
             openRoute("/downloaded_tickets_resume", size);
         },
         "scanButton", "passwordField"},
        {"agent name", all, [this](QSize size) { openRoute("/settings", size); }, "agentNameRow",
         "textInputField"},
        {"settings choice sheet", all, [this](QSize size) { openRoute("/settings", size); }, "settingChooser",
         "settingChoice1"},
        {"restore", all, [this](QSize size) { openAdvancedBackupTab(size); }, "backupRestoreCardButton",
         "backupCancelButton"},
        {"reset confirmation", all, [this](QSize size) { openAdvancedBackupTab(size); },
         "resetAllSettingsButton", "resetCancelButton"},
        {"ticket details", wide, [this](QSize size) { openScanWithTicket(size); }, "scanTicketDetailsButton",
         "ticketDetailsScroll"},
        // A sheet of its own on the mobile layout, which holds the keys itself.
        {"ticket details sheet",
         {mobile},
         [this](QSize size) { openScanWithTicket(size); },
         "scanTicketDetailsButton",
         "bottomSheet"},
        // Details longer than the dialog: Tab brings the stops below the fold into view.
        {"long ticket details",
         {tablet},
         [this](QSize size) { openScanWithLongTicket(size); },
         "scanTicketDetailsButton",
         "ticketDetailsScroll"},
        {"existing configuration", all,
         [this](QSize size) {
             existingConfiguration();
             openRoute("/access_config_choice", size);
         },
         "", "secondaryActionButton"},
        // With results listed: each card is a stop with its mark.
        {"manual search",
         {mobile},
         [this](QSize size) {
             searchablePeople();
             openRoute("/scan_tickets", size);
         },
         "navSearch",
         "manualSearchText",
         [this] { searchInDialog(); }},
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
        {"the period calendar closed by Escape",
         [this] {
             openRoute("/event_choice", tablet);
             click(QStringLiteral("eventGlobalFilter"));
             letItSettle();
         },
         "periodFilterCard",
         [this] {
             kw::press(window.get(), Qt::Key_Return);
             settle();
             ASSERT_TRUE(tabToObject(QStringLiteral("periodCalendarEntry")));
             kw::press(window.get(), Qt::Key_Return);
             letItSettle();
             ASSERT_NE(openDialog(), nullptr);
             kw::press(window.get(), Qt::Key_Escape);
             letItSettle();
         },
         "periodFilterCard"},
        {"back from the logs viewer",
         [this] {
             openRoute("/advanced_settings", tablet);
             click(QStringLiteral("advancedTabLogs"));
             letItSettle();
         },
         "viewLogsButton",
         [this] {
             kw::press(window.get(), Qt::Key_Return);
             letItSettle();
             ASSERT_TRUE(tabToObject(QStringLiteral("logsBackButton")));
             kw::press(window.get(), Qt::Key_Return);
             letItSettle();
         },
         "viewLogsButton"},
        // The sheet opens on the option chosen; an arrow moves from it and applies nothing.
        {"a Down arrow in the settings choice sheet",
         [this] {
             settings->setExternalCheckLevel(1);
             openRoute("/settings", tablet);
         },
         "settingChooser",
         [this] {
             kw::press(window.get(), Qt::Key_Return);
             letItSettle();
             kw::press(window.get(), Qt::Key_Down);
             letItSettle();
             EXPECT_EQ(settings->getExternalCheckLevel(), 1) << "the arrow applied an option";
         },
         "settingChoice2"},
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

// A part made or rebuilt after its neighbours keeps its place in the Tab chain, and each control a person can
// work is a stop there: Tab goes from one control to the next one on the screen.
TEST_F(KeyboardRuleDialogsTest, TabGoesOnToTheNextControlOfTheScreenAfterAPartIsRebuilt) {
    struct Case {
        const char* name;
        std::function<void()> open;
        QString from; // the control the agent Tabs from
        QString next; // the next stop
    };
    const auto openFilledLogin = [this] {
        openRoute("/login", tablet);
        auto* login = find<QLineEdit>(QStringLiteral("loginField"));
        auto* password = find<QLineEdit>(QStringLiteral("passwordField"));
        ASSERT_TRUE(login && password);
        login->setText(QStringLiteral("agent@venue.test"));
        password->setText(QStringLiteral("Door7secret"));
        letItSettle();
    };
    const std::vector<Case> cases{
        {"Connect, once the fields are filled", openFilledLogin, "agentField", "connectButton"},
        // After the fields, out of the way of the keys typed into them.
        {"the password's eye, after the rebuilt Connect", openFilledLogin, "connectButton",
         "passwordFieldEyeButton"},
        // The gate card reads its gate after the events card is made.
        {"the menu's gate card", [this] { openRoute("/menu", tablet); }, "menuZone/accessConfigChoice",
         "menuGate/gateChoice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deviceInService();
        runTask(service<GateRepositoryInterface>("keyValue")
                    ->insert(Gate::fromJson(Json{{"@id", "/api/gates/1"}, {"name", "A"}})));
        c.open();
        bool reached = false;
        for (int step = 0; step < 60 && !reached; ++step) {
            reached = kw::nameOf(QApplication::focusWidget()).endsWith(c.from);
            if (!reached) {
                kw::press(window.get(), Qt::Key_Tab);
                settleKey();
            }
        }
        ASSERT_TRUE(reached) << "no Tab reaches " << c.from.toStdString();
        kw::press(window.get(), Qt::Key_Tab);
        settleKey();
        const QString now = kw::nameOf(QApplication::focusWidget());
        EXPECT_TRUE(now.endsWith(c.next)) << "Tab went to " << now.toStdString();
    }
}

// Opening and closing "My configuration" leaves the scan screen's Tab chain as it was; open, its tiles that
// do nothing are no stops, nor, going back, what it covers.
TEST_F(KeyboardRuleDialogsTest, MyConfigurationClosedLeavesTheScanScreensTabChainAsItWas) {
    const std::vector<std::pair<const char*, std::function<void()>>> closings{
        {"by Escape", [this] { kw::press(window.get(), Qt::Key_Escape); }},
        {"by its header", [this] { kw::press(window.get(), Qt::Key_Return); }},
    };
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        deviceInService();
        openRoute("/scan_tickets", tablet);
        // The chain once round, from the scan field.
        auto chain = [this] {
            QStringList names;
            for (const auto& stop : kw::walk(window.get(), [this] { settleKey(); }))
                names << stop.name;
            const auto field = std::find_if(names.begin(), names.end(), [](const QString& name) {
                return name.endsWith("/searchField");
            });
            std::rotate(names.begin(), field, names.end());
            return names;
        };
        const QStringList before = chain();
        ASSERT_TRUE(tabToObject(QStringLiteral("configResumeHeader")));
        kw::press(window.get(), Qt::Key_Return);
        letItSettle();
        // Open, its zone tile does nothing when tapped: no stop either.
        for (const auto& stop : kw::walk(window.get(), [this] { settleKey(); }))
            EXPECT_FALSE(stop.name.endsWith(QStringLiteral("/accessConfigChoice")))
                << stop.name.toStdString();
        // Back from it, round the side bar, Shift+Tab passes over what it covers too.
        for (int step = 0; step < 12; ++step) {
            kw::press(window.get(), Qt::Key_Backtab);
            settleKey();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(kw::whyUnseen(*focused, *window).toStdString(), "")
                << kw::nameOf(focused).toStdString();
        }
        ASSERT_TRUE(tabToObject(QStringLiteral("configResumeHeader")));
        close();
        letItSettle();
        ASSERT_TRUE(tabToObject(QStringLiteral("configResumeHeader")));
        EXPECT_EQ(chain().join(QStringLiteral("\n")).toStdString(),
                  before.join(QStringLiteral("\n")).toStdString());
    }
}

// A ticket is picked from the search's result cards by keyboard alone: Tab to its card, then Enter or Space.
TEST_F(KeyboardRuleDialogsTest, ATicketIsPickedFromTheSearchByKeyboardInBothLayouts) {
    for (const QSize size : windowSizes) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            SCOPED_TRACE(std::to_string(size.width()) + (key == Qt::Key_Space ? " Space" : " Enter"));
            deviceInService();
            if (size == mobile) {
                searchablePeople();
                openRoute("/scan_tickets", size);
                ASSERT_TRUE(tabToObject(QStringLiteral("navSearch")));
                kw::press(window.get(), Qt::Key_Return);
                letItSettle();
                searchInDialog(QStringLiteral("ysolde"));
            } else {
                openScanWithSearchResults(size, QStringLiteral("ysolde"));
            }
            ASSERT_TRUE(tabToObject(QStringLiteral("ticketSearchCard")));
            kw::press(window.get(), key);
            letItSettle();
            waitForLookup();
            letItSettle();
            EXPECT_EQ(navigator->topDialog(), nullptr);
            ASSERT_TRUE(currentTicket());
            EXPECT_EQ(currentTicket()->id, "/api/tickets/40");
            // A new search starts from the scan screen.
            navigator->closeAllDialogs();
        }
    }
}

// A text link draws its focus ring inside its own edges: the ring (its teal line and the white one inside)
// leaves the words clear.
TEST_F(KeyboardRuleDialogsTest, TheFocusRingOfTheFiltersCloseLinkLeavesItsWordsClear) {
    deviceInService();
    openRoute("/event_choice", tablet);
    click(QStringLiteral("eventGlobalFilter"));
    letItSettle();
    auto* close = find<QWidget>(QStringLiteral("eventFiltersClose"));
    ASSERT_TRUE(close && close->isVisible());
    const QImage words = close->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect inked;
    for (int y = 0; y < words.height(); ++y) {
        for (int x = 0; x < words.width(); ++x) {
            if (qGray(words.pixel(x, y)) < 128)
                inked |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(inked.isEmpty());
    const int ring = FocusRing::kWidth + 2;
    EXPECT_TRUE(close->rect().adjusted(ring, ring, -ring, -ring).contains(inked))
        << "the words at " << inked.x() << "," << inked.y() << " " << inked.width() << "x" << inked.height()
        << " in " << close->width() << "x" << close->height();
}

// Backwards too, a stop below the fold// Backwards too, a stop below the fold of a dialog's scrolling content
// comes into view with the focus.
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
