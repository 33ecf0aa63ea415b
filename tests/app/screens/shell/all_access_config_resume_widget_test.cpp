/*
 * Checks the configuration summary that folds between a 60 pixel header and a 700 pixel panel.
 * showResume builds it on a bare screen over the stored zone and gate, notes whether it was
 * loading at birth, and waits for the load to end. The tests store the configuration first,
 * because the load starts with the widget, then compare its height, its tiles and the flag changes
 * it reported to its parent.
 */
#include "tests/app/screens/shell/menu_fixture.h"

#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/shell/all_access_config_resume_widget.h"
#include "ui/shell/circular_progress_indicator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::test {
namespace {

// The summary on a screen of its own, as the scan screen holds it; the screen keeps the expanded flag.
class ConfigResumeTest : public MenuTest {
protected:
    AllAccessConfigResumeWidget* showResume(bool expanded, QSize size = tablet) {
        window->resize(size);
        window->show();
        auto* screen = new QWidget;
        auto* layout = new QVBoxLayout(screen);
        resume = new AllAccessConfigResumeWidget(
            {service<ZoneRepositoryInterface>("keyValue"),
             service<GateRepositoryInterface>("keyValue"),
             {service<EventRepositoryInterface>("database"),
              service<ZoneEventRepositoryInterface>("database"), service<ShowRepositoryInterface>("database"),
              service<SettingsManager>()}},
            [this](bool value) {
                // Reports are kept in order, so a test sees both how often the widget called back
                // and with which value.
                reported.push_back(value);
                kept = value;
            },
            expanded, screen);
        layout->addWidget(resume);
        // The stretch takes the spare height, so the measured height is the widget's own.
        layout->addStretch(1);
        // Read before the event loop runs: the wait below lets the load finish and the ring go,
        // and the loading state could no longer be seen.
        loadingAtCreation = resume->isLoading() && resume->findChild<CircularProgressIndicator*>() != nullptr;
        navigator->resetTo(screen, QStringLiteral("/scan_tickets"));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !resume->isLoading(); }, 5000));
        settle();
        return resume;
    }
    void tapHeader() {
        QTest::mouseClick(resume->findChild<QPushButton*>("configResumeHeader"), Qt::LeftButton);
        settle();
    }

    QPointer<AllAccessConfigResumeWidget> resume;
    std::vector<bool> reported;
    bool kept = false;
    bool loadingAtCreation = false;
};

TEST_F(ConfigResumeTest, CollapsedItShowsTheHeaderAndATapExpandsItWithTheConfiguration) {
    storeZone();
    storeGate();
    showResume(false);
    EXPECT_TRUE(loadingAtCreation) << "a loading ring until the stored configuration is read";
    EXPECT_EQ(resume->findChild<CircularProgressIndicator*>(), nullptr);
    EXPECT_EQ(resume->height(), 60);
    EXPECT_EQ(resume->findChild<QLabel*>("configResumeTitle")->text(), "My configuration");
    EXPECT_NE(resume->findChild<QLabel*>("configResumeArrowDown"), nullptr);
    EXPECT_EQ(resume->findChild<AccessConfigChoiceWidget*>(), nullptr);

    tapHeader();
    // One entry after one tap; comparing the whole list would also catch a second report.
    EXPECT_EQ(reported, std::vector<bool>{true});
    EXPECT_EQ(resume->height(), 700);
    EXPECT_NE(resume->findChild<QLabel*>("configResumeArrowUp"), nullptr);
    auto* zone = resume->findChild<AccessConfigChoiceWidget*>();
    auto* gate = resume->findChild<GateChoiceWidget*>();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(zone->zone().name.value_or(""), "Hall A");
    EXPECT_EQ(gate->gate().name.value_or(""), "North");
    EXPECT_NE(resume->findChild<MenuEventsWidget*>(), nullptr);

    // The tiles only show the configuration.
    QTest::mouseClick(zone, Qt::LeftButton);
    QTest::mouseClick(gate, Qt::LeftButton);
    settle();
    EXPECT_EQ(route(), "/scan_tickets");
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_TRUE(resume->isExpanded());
    // Still the single report from the header tap: the clicks on the tiles neither folded the
    // panel nor called back.
    EXPECT_EQ(reported, std::vector<bool>{true});

    tapHeader();
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_EQ(resume->height(), 60);
}

TEST_F(ConfigResumeTest, TheParentsFlagWinsAndAMissingGateLeavesItsTileOut) {
    storeZone();
    showResume(true, mobile);
    EXPECT_EQ(resume->height(), 700);
    EXPECT_NE(resume->findChild<AccessConfigChoiceWidget*>(), nullptr);
    // Only the zone was stored, so the gate's tile is absent while the zone's is there.
    EXPECT_EQ(resume->findChild<GateChoiceWidget*>(), nullptr);
    resume->setExpanded(false);
    settle();
    EXPECT_EQ(resume->height(), 60);
    EXPECT_TRUE(reported.empty()) << "the parent's own change is not reported back";
}

} // namespace
} // namespace quorvel::test
