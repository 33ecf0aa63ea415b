#include "ui/setup/existing_configuration_dialog_widget.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "tests/ui/setup/gauge_stand_ins.h"
#include "ui/setup/gauge_slot_widget.h"

#include <QLabel>
#include <QPushButton>

namespace quorvel {
namespace {

EventPtr namedEvent(const char* id, std::optional<std::string> name) {
    auto event = std::make_shared<Event>();
    event->id = id;
    event->name = std::move(name);
    return event;
}

ShowPtr namedShow(const char* id, std::optional<std::string> name) {
    auto show = std::make_shared<Show>();
    show->id = id;
    show->name = std::move(name);
    return show;
}

class ExistingConfigurationDialogTest : public test::CommonWidgetTest {
protected:
    void SetUp() override {
        CommonWidgetTest::SetUp();
        standIns = std::make_unique<test::GaugeStandIns>();
    }
    ExistingConfigurationDialogWidget* open(bool byShow, bool allEvents, bool sameZone = false) {
        // 3 and 9 March 2024, local time.
        const DateTime start = DateTime::parse("2024-03-03T10:00:00.000");
        const DateTime end = DateTime::parse("2024-03-09T22:00:00.000");
        // Both lists hold one named entry and one without a usable name: a null optional for the
        // event, an empty string for the show. The list test expects a bare bullet for either.
        dialog = new ExistingConfigurationDialogWidget(
            start, end, {namedEvent("e1", "Jazz night"), namedEvent("e2", std::nullopt)},
            {namedShow("s1", "Friday show"), namedShow("s2", "")}, byShow, allEvents,
            [this] {
                // The callback closes the dialog as well as recording the press, so a press that
                // reaches it leaves both a word in `calls` and an open count of 0.
                calls.push_back("keep");
                navigator->closeDialog(dialog);
            },
            [this] {
                calls.push_back("delete");
                navigator->closeDialog(dialog);
            },
            sameZone, test::GaugeStandIns::services());
        navigator->openDialog(dialog, false);
        // Lets the posted layout work run, so that the tests can read positions and sizes straight
        // after `open`.
        QCoreApplication::processEvents();
        return dialog;
    }

    // Turns null once the dialog is deleted, so a closed dialog is not reached through a stale
    // pointer.
    QPointer<ExistingConfigurationDialogWidget> dialog;
    std::vector<std::string> calls;
    std::unique_ptr<test::GaugeStandIns> standIns;
};

TEST_F(ExistingConfigurationDialogTest, ListsShowsEventsOrAllEventsByTheFlags) {
    // The show flag wins: with it set, both values of `allEvents` list the shows. Only without it
    // does `allEvents` choose between the single italic line and the event names.
    const struct {
        bool byShow;
        bool allEvents;
        QStringList lines;
        bool italic;
    } cases[] = {
        {true, true, {"• Friday show", "• "}, false},
        {true, false, {"• Friday show", "• "}, false},
        {false, true, {"All events"}, true},
        {false, false, {"• Jazz night", "• "}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.byShow) + std::to_string(c.allEvents));
        open(c.byShow, c.allEvents);
        EXPECT_EQ(dialog->listedLines(), c.lines);
        auto* first = dialog->findChild<QLabel*>("existingConfigurationLine");
        EXPECT_EQ(first->styleSheet().contains("italic"), c.italic);
        navigator->closeAllDialogs();
        // Carries out pending deferred deletions now, so that the next round does not start with
        // the old dialog still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ExistingConfigurationDialogTest, ShowsTheMessageThePeriodAndSpreadsDeleteAndKeep) {
    // The first round presses DELETE and the second KEEP, which gives the order expected of
    // `calls` at the end.
    for (const bool sameZone : {false, true}) {
        open(false, false, sameZone);
        EXPECT_EQ(dialog->title(), "Existing configuration");
        EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitle")->palette().color(QPalette::WindowText),
                  QColor(Qt::black));
        EXPECT_EQ(dialog->findChild<QLabel*>("existingConfigurationMessage")->text(),
                  sameZone ? "A configuration already exists for this zone. Would you like to reuse it?"
                           : "A configuration already exists. Would you like to reuse it?");
        EXPECT_EQ(dialog->findChild<QLabel*>("existingConfigurationDates")->text(), "03/03/24 - 03/09/24");
        auto* remove = dialog->findChild<QPushButton*>("warningActionButton");
        auto* keep = dialog->findChild<QPushButton*>("secondaryActionButton");
        EXPECT_EQ(remove->text(), "DELETE");
        EXPECT_EQ(keep->text(), "KEEP");
        QWidget* actions = dialog->findChild<QWidget*>("dialogActions");
        EXPECT_EQ(remove->mapTo(actions, QPoint(0, 0)).x(), 10);
        // Mapping the point at `width()` gives the edge just past the button's last pixel, so a
        // margin of 10 on the right compares exactly with the 10 on the left.
        EXPECT_EQ(keep->mapTo(actions, QPoint(keep->width(), 0)).x(), actions->width() - 10);
        EXPECT_EQ(keep->height(), 70);
        // Not closed by a tap outside: only its actions close it.
        QTest::mouseClick(window->findChild<QWidget*>("dialogOverlay"), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(navigator->openDialogCount(), 1);
        QTest::mouseClick(sameZone ? keep : remove, Qt::LeftButton);
        EXPECT_EQ(navigator->openDialogCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"delete", "keep"}));
}

TEST_F(ExistingConfigurationDialogTest, TheGaugeStandsAboveThePeriodOnMobileAndInTheRightThirdOtherwise) {
    open(false, false);
    // Positions are mapped into the dialog's own coordinates, since widgets with different parents
    // cannot be compared by their `geometry()`.
    const auto placeOf = [this](const char* name) {
        QWidget* widget = dialog->findChild<QWidget*>(name);
        return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    };
    QRect gauge = placeOf("gaugeSlot");
    QRect period = placeOf("existingConfigurationPeriod");
    EXPECT_LT(gauge.bottom(), period.top());
    const QUuid mobileKey = dialog->findChild<GaugeSlotWidget*>()->refreshKey();

    window->resize(1280, 720);
    QCoreApplication::processEvents();
    // A second pass delivers what handling the resize posted in its turn.
    QCoreApplication::processEvents();
    // Exactly one slot may remain, or the lookups by type and name below could find the one from
    // the narrow layout.
    ASSERT_EQ(dialog->findChildren<GaugeSlotWidget*>().size(), 1);
    EXPECT_NE(dialog->findChild<GaugeSlotWidget*>()->refreshKey(), mobileKey);
    gauge = placeOf("gaugeSlot");
    period = placeOf("existingConfigurationPeriod");
    const QRect column = placeOf("existingConfigurationBody");
    EXPECT_EQ(gauge.top(), period.top());
    EXPECT_EQ(gauge.right(), column.right());
    // The gauge takes a third of what is left after a gap of 10: a column of 910 would give it
    // 300. The tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(gauge.width(), (column.width() - 10) / 3.0, 1.0);
    EXPECT_LT(period.right(), gauge.left());
}

} // namespace
} // namespace quorvel
