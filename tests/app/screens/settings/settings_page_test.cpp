/*
 * Works the settings pages in a real window by clicks and key presses, then compares what the
 * agent sees with the settings object, the stored document, the recorded sounds and the backup
 * files. A test opens a route, picks a tab with changeTab, acts on a row found by its object name
 * and calls settle() so that queued work runs before it looks at the result. The document and the
 * backups are written asynchronously, so the tests that read them first wait with runTask or
 * qWaitFor.
 */
#include "tests/app/screens/settings/settings_fixture.h"
#include "tests/ui/settings/slider_drag.h"
#include "ui/common/text_input_dialog_widget.h"
#include "ui/settings/setting_bool_widget.h"
#include "ui/settings/setting_edit_widget.h"
#include "ui/settings/setting_enum_widget.h"
#include "ui/settings/setting_slider_widget.h"

namespace quorvel::test {
namespace {

class SettingsPageTest : public SettingsTest {
protected:
    // The search covers the whole window, not just the current screen, so a page that was built
    // but never shown is counted too. A count of 0 after a refused password therefore means that
    // no page was built at all.
    int pagesBuilt() const { return window->findChildren<SettingsWidget*>().size(); }
    int advancedPagesBuilt() const { return window->findChildren<AdvancedSettingsWidget*>().size(); }
    // Replaces the agent name through the row's dialog. A failed ASSERT_ returns from this helper
    // only and the calling test goes on. The new name may be stored after the return, which is why
    // callers wait for it with qWaitFor.
    void typeAgentName(const QString& text) {
        tap("agentNameRow");
        auto* dialog = qobject_cast<TextInputDialogWidget*>(navigator->topDialog());
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>();
        // keyClicks adds to the text already in the field, so the old name has to go first.
        field->clear();
        QTest::keyClicks(field, text);
        QTest::mouseClick(dialog->findChild<QPushButton*>("mainActionButton"), Qt::LeftButton);
        settle();
    }
};

TEST_F(SettingsPageTest, EachPageOpensFromTheMenuOnlyBehindItsPassword) {
    storeUser({{"ROLE_SCAN_UPDATE_ADVANCED_SETTINGS"}});
    struct Case {
        const char* entry;
        const char* password; // empty: Escape
        bool opens;
    };
    // The classic password appears with both entries: it opens /settings and is refused by
    // /advanced_settings, which shows that the two entries do not share a password.
    const Case cases[] = {
        {"/settings", classicPassword, true},
        {"/settings", "wrong", false},
        {"/settings", "", false},
        {"/advanced_settings", advancedPassword, true},
        {"/advanced_settings", classicPassword, false},
        {"/advanced_settings", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " '" + c.password + "'");
        openMenu(tablet);
        pressTab("menuTabSetup");
        tapEntry(c.entry);
        ASSERT_NE(passwordDialog(), nullptr);
        if (*c.password) {
            answerPassword(c.password);
        } else {
            QTest::keyClick(passwordDialog(), Qt::Key_Escape);
            settle();
        }
        const bool advanced = QString(c.entry) == "/advanced_settings";
        EXPECT_EQ(advanced ? advancedPagesBuilt() : pagesBuilt(), c.opens ? 1 : 0);
        EXPECT_EQ(route(), c.opens ? QString(c.entry) : QStringLiteral("/menu"));
        // A refused password may leave a dialog open; closing it keeps the next case's
        // passwordDialog() from finding the old one.
        navigator->closeAllDialogs();
    }
}

TEST_F(SettingsPageTest, WithoutTheAdvancedRoleTheMenuOffersNoAdvancedSettings) {
    storeUser({{"ROLE_SCAN_UPDATE_SETTINGS"}});
    openMenu(tablet);
    pressTab("menuTabSetup");
    // This check shows that the Setup tab did list its entries, so the missing advanced entry
    // below is not just the effect of an empty menu.
    EXPECT_TRUE(entries().contains("/settings*"));
    EXPECT_FALSE(entries().contains("/advanced_settings*"));
}

TEST_F(SettingsPageTest, TheFirstOpeningShowsItsChoiceRowsOnlyAfterTheFirstFrameLaterOnesAtOnce) {
    window->resize(mobile);
    window->show();
    // The navigator is used directly because openPage() lets the labels fill before it returns,
    // and the state before that is what is looked at here.
    navigator->resetTo(navigator->buildScreen("/settings"), "/settings");
    // Delivers posted Show events and nothing else, so other queued work, such as filling the
    // labels, is still waiting when the next lines look.
    QApplication::sendPostedEvents(nullptr, QEvent::Show);
    EXPECT_EQ(find<QWidget>("externalCheckLevelRow"), nullptr);
    EXPECT_EQ(find<QWidget>("pmpCheckLevelRow"), nullptr);
    // This row needs no choice labels; finding it proves that the page itself is already built
    // while the two rows above are absent.
    EXPECT_NE(find<QWidget>("automaticStampRow"), nullptr);
    settle();
    EXPECT_NE(find<QWidget>("externalCheckLevelRow"), nullptr);
    EXPECT_NE(find<QWidget>("manualSearchDefaultFilterRow"), nullptr);

    // There is no settle() after this second opening, so the row can only be there if the page
    // built it at once from labels kept since the first. SetUp() resets those labels, which makes
    // the opening above a true first one.
    navigator->resetTo(navigator->buildScreen("/settings"), "/settings");
    EXPECT_NE(find<QWidget>("externalCheckLevelRow"), nullptr) << "the labels stay for the process";
}

TEST_F(SettingsPageTest, EachChangeIsStoredAtOnce) {
    // Starting from 3 makes the switch-off a real change and shows that switching on again gives
    // 1, not the earlier 3.
    settings->setPmpCheckLevel(3);
    openPage("/settings");
    settle();

    struct Case {
        const char* what;
        SettingsTab tab;
        std::function<void()> change;
        std::function<std::int64_t()> stored;
        std::int64_t expected;
        std::vector<std::string> played;
    };
    auto stored = settings;
    // The order matters, as each case starts from what the one before it stored: the same tap on
    // pmpCheckLevelRow first takes 3 to 0, then 0 to 1.
    const Case cases[] = {
        {"buzzer",
         SettingsTab::alerts,
         [this] { choose("alertSoundTypeRow", 2); },
         [stored] { return stored->getDisconnectAlertPopupSoundType(); },
         2,
         {"source:assets/sounds/buzzer.wav", "play:assets/sounds/buzzer.wav"}},
        {"disabled",
         SettingsTab::alerts,
         [this] { choose("alertSoundTypeRow", 0); },
         [stored] { return stored->getDisconnectAlertPopupSoundType(); },
         0,
         {}},
        {"PMP off from 3",
         SettingsTab::scan,
         [this] { tap("pmpCheckLevelRow"); },
         [stored] { return stored->getPmpCheckLevel(); },
         0,
         {}},
        {"PMP on again",
         SettingsTab::scan,
         [this] { tap("pmpCheckLevelRow"); },
         [stored] { return stored->getPmpCheckLevel(); },
         1,
         {}},
        {"default filter: barcode",
         SettingsTab::scan,
         [this] { choose("manualSearchDefaultFilterRow", 3); },
         [stored] { return stored->getManualSearchDefaultFilter(); },
         3,
         {}},
        {"scan top bar: counter",
         SettingsTab::display,
         [this] { choose("scanAppBarTypeRow", 2); },
         [stored] { return stored->getScanAppBarType(); },
         2,
         {}},
        {"download by show off",
         SettingsTab::performance,
         [this] { tap("downloadByShowRow"); },
         [stored] { return std::int64_t(stored->getDownloadByShowEnable()); },
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settingsPage()->changeTab(c.tab);
        settle();
        // Sounds from the tab change or the previous case are dropped, so the comparison covers
        // this change alone. An empty list in the table demands silence.
        sounds->clear();
        c.change();
        EXPECT_EQ(c.stored(), c.expected);
        EXPECT_EQ(*sounds, c.played);
    }
}

TEST_F(SettingsPageTest, AnEmptyAgentNameIsStoredEmptyAndTheRowShowsTheDefaultAgent) {
    settings->setDefaultAgent("GATE_PC_3");
    settings->setAgent("Bob");
    openPage("/settings");
    auto* row = find<SettingEditWidget>("agentNameRow");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->shownText(), "Bob");
    typeAgentName("");
    // getAgent(false) gives the stored name without falling back on the default agent: it is empty
    // here although GATE_PC_3 is set.
    EXPECT_TRUE(QTest::qWaitFor([this] { return settings->getAgent(false).empty(); }, 5000));
    settle();
    // The key stays in the store with an empty string as its value; it is not removed.
    EXPECT_EQ(store()->value(setting_key::deviceAgent), Json(""));
    EXPECT_EQ(row->shownText(), "GATE_PC_3");
    // The two spaces and the # do not reach the stored name: "Eve  #2" becomes "Eve2".
    typeAgentName("Eve  #2");
    EXPECT_TRUE(QTest::qWaitFor([this] { return settings->getAgent(false) == "Eve2"; }, 5000));
    settle();
    EXPECT_EQ(row->shownText(), "Eve2");
}

TEST_F(SettingsPageTest, ThePageSizeSliderStoresEveryValueItPassesAndTheDocumentHoldsTheLast) {
    openPage("/settings");
    settingsPage()->changeTab(SettingsTab::performance);
    settle();
    auto* row = find<SettingSliderWidget>("downloadTicketNumberRow");
    ASSERT_NE(row, nullptr);
    std::vector<std::int64_t> stored;
    // Qt calls slots in the order they were connected. The row was built earlier, so if it stores
    // on this same signal, its value is already in the settings when this lambda reads it.
    QObject::connect(row->slider(), &QSlider::valueChanged, row,
                     [&] { stored.push_back(settings->getAccessControlApiPageSize()); });
    // Slider position p stands for (p + 1) * 100 tickets: position 0 gives 100, and the drag to 4
    // passes 200, 300 and 400 before 500.
    dragSliderTo(row->slider(), 0);
    dragSliderTo(row->slider(), 4);
    EXPECT_EQ(stored, (std::vector<std::int64_t>{100, 200, 300, 400, 500}));
    // The setting changes at once but the document is written later, so the file is read only
    // after pending writes are done.
    EXPECT_TRUE(runTask(store()->written()));
    const Json document = documentJson();
    EXPECT_TRUE(document.is_object());
    EXPECT_EQ(document.at("quorvel.ACCESS_CONTROL_API_PAGE_SIZE"), 500);
}

TEST_F(SettingsPageTest, LeavingThePageGivesOneAutomaticBackupTwoSecondsLater) {
    settings->setAutomaticStamp(true);
    // Waits until the change is in the document, so this write is not still under way when the
    // page is left.
    runTask(store()->written());
    openPage("/settings");
    settingsPage()->changeTab(SettingsTab::display);
    settle();
    navigator->replaceWith("/infos");
    settle();
    // 1900 ms and then 200 ms more, 2100 ms in all, put the two-second delay between the two
    // checks.
    advance(std::chrono::milliseconds(1900));
    EXPECT_TRUE(backupFiles().isEmpty());
    advance(std::chrono::milliseconds(200));
    // Virtual time only starts the backup; the file itself is written in real time, hence a real
    // wait of up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return backupFiles().size() == 1; }, 5000));
    EXPECT_TRUE(backupFiles().first().contains("_auto_"));
}

TEST_F(SettingsPageTest, TheDisplayTabEndsWithTheSurveysOnlyOnTheMobileLayout) {
    for (QSize size : {mobile, tablet, desktop}) {
        SCOPED_TRACE(size.width());
        openPage("/settings", size);
        settingsPage()->changeTab(SettingsTab::display);
        settle();
        EXPECT_EQ(find<QWidget>("surveyZoneRow") != nullptr, size == mobile);
        // This row is expected at each size and proves that the display tab was really shown when
        // surveyZoneRow is absent.
        EXPECT_EQ(find<QWidget>("countTicketRefundedOnGaugeRow") != nullptr, true);
    }
    openPage("/settings", tablet);
    settingsPage()->changeTab(SettingsTab::alerts);
    settle();
    auto* breadcrumb = find<BreadcrumbWidget>();
    ASSERT_NE(breadcrumb, nullptr);
    EXPECT_EQ(breadcrumb->labels(), (QStringList{"Settings", "Alerts"}));
}

} // namespace
} // namespace quorvel::test
