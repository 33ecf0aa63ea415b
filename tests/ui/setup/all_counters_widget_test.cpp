/*
 * Checks the counters card: a half ring of scanned against remaining tickets, the total inside it
 * and a legend line for each share. The ring is a full pie whose lower half is an invisible white
 * slice, so the two visible shares add up to 50, not 100. The tests cover the split with its
 * extreme counts, the geometry at two widths, and how a legend line wraps and is cut.
 */
#include "ui/setup/all_counters_widget.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "ui/setup/count_ticket_widget.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

namespace quorvel {
namespace {

class AllCountersTest : public test::CommonWidgetTest {
protected:
    // Puts the counters in a holder of the given width inside the fixture's window, which owns it.
    // The margins are zero so that the counters are offered the full width, and events are
    // processed so that the layout is done before anything is measured.
    AllCountersWidget* show(std::int64_t total, std::int64_t scanned, int width) {
        auto* place = new QWidget(window.get());
        place->setGeometry(0, 0, width, 500);
        auto* layout = new QVBoxLayout(place);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* counters = new AllCountersWidget(total, scanned, place);
        layout->addWidget(counters);
        layout->addStretch(1);
        place->show();
        QCoreApplication::processEvents();
        return counters;
    }
    // The name must exist: the result of the lookup is used without a check.
    static QString line(AllCountersWidget* counters, const char* name) {
        return counters->findChild<CountTicketWidget*>(name)->text();
    }
};

// Each share is its part of the total times 50: 200 of 800 gives 12.5, and the other 600 give
// 37.5. A total of 0 cannot be divided by and counts as all remaining. With 5 scanned of 3 the
// ring stops at 50, while the text still shows 3 - 5 = -2.
TEST_F(AllCountersTest, TheRingSplitsTheUpperHalfBetweenScannedAndRemaining) {
    const QColor dark = AllCountersWidget::scannedColour;
    const QColor light = AllCountersWidget::remainingColour;
    struct Case {
        std::int64_t total, scanned;
        double scannedHalf, remainingHalf;
        const char* scannedLine;
        const char* remainingLine;
    };
    const Case cases[] = {
        {0, 0, 0, 50, "0 Scanned", "0 Remaining"},       // nothing may enter: all light
        {800, 800, 50, 0, "800 Scanned", "0 Remaining"}, // every ticket in: all dark
        {800, 200, 12.5, 37.5, "200 Scanned", "600 Remaining"},
        {3, 5, 50, 0, "5 Scanned", "-2 Remaining"}, // more entries than tickets: the share stops at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.scanned));
        AllCountersWidget* counters = show(c.total, c.scanned, 400);
        const QList<QPieSlice*> slices = counters->series()->slices();
        ASSERT_EQ(slices.size(), 3);
        EXPECT_DOUBLE_EQ(slices[0]->value(), c.scannedHalf);
        EXPECT_DOUBLE_EQ(slices[1]->value(), c.remainingHalf);
        EXPECT_DOUBLE_EQ(slices[2]->value(), 50);
        EXPECT_EQ(slices[0]->brush().color(), dark);
        EXPECT_EQ(slices[1]->brush().color(), light);
        EXPECT_EQ(slices[2]->brush().color(), QColor(Qt::white)) << "the lower half melts into the card";
        EXPECT_EQ(counters->findChild<QLabel*>("allCountersTotalLabel")->text(), "Total");
        EXPECT_EQ(counters->findChild<QLabel*>("allCountersTotal")->text(), QString::number(c.total));
        EXPECT_EQ(line(counters, "scannedCount"), c.scannedLine);
        EXPECT_EQ(line(counters, "remainingCount"), c.remainingLine);
        EXPECT_EQ(counters->findChild<CountTicketWidget*>("scannedCount")->colour(), dark);
        EXPECT_EQ(counters->findChild<CountTicketWidget*>("remainingCount")->colour(), light);
        // Deletes the holder, and the counters with it, so that the next case is laid out in an
        // empty window.
        delete counters->parentWidget();
    }
}

TEST_F(AllCountersTest, TheChartStartsAtTheLeftAnimatesLinearlyAndShowsOnlyItsUpperPart) {
    AllCountersWidget* counters = show(10, 4, 400);
    QPieSeries* series = counters->series();
    // Qt counts pie angles clockwise from the top, so -90 is the left end. A full turn from there
    // draws the first 50 of 100 over the upper half, from left to right.
    EXPECT_EQ(series->pieStartAngle(), -90);
    EXPECT_EQ(series->pieEndAngle(), 270);
    QChart* chart = counters->chartView()->chart();
    EXPECT_TRUE(chart->animationOptions().testFlag(QChart::SeriesAnimations));
    EXPECT_EQ(chart->animationDuration(), 150);
    EXPECT_EQ(chart->animationEasingCurve().type(), QEasingCurve::Linear);
    EXPECT_EQ(series->slices()[0]->pen().color(), QColor(Qt::white));
    EXPECT_EQ(series->slices()[0]->pen().widthF(), 3);

    // 400 offered on the mobile layout of the 800 x 600 window: a diameter of 220.
    EXPECT_EQ(counters->sizes().diameter, 220);
    auto* seen = counters->findChild<QWidget*>("allCountersChart");
    // Half the diameter plus 4 pixels: 110 + 4. The chart view keeps its full 220 by 220 and this
    // widget shows just its top.
    EXPECT_EQ(seen->size(), QSize(220, 114));
    EXPECT_EQ(counters->chartView()->size(), QSize(220, 220));
    // Both sizes are fractions of the radius, 110. The hole reaches 80.9 and the ring adds 23.1,
    // so the outer edge is at 104 and stays clear of the border.
    EXPECT_NEAR(series->holeSize(), 80.9 / 110, 1e-9);
    EXPECT_NEAR(series->pieSize(), (80.9 + 23.1) / 110, 1e-9);
    // The total stands inside the ring, within the part that shows.
    auto* total = counters->findChild<QLabel*>("allCountersTotal");
    EXPECT_LE(total->geometry().bottom(), seen->height());
    // The centre is at 110 and the hole's radius of 80.9 is rounded up to 81, so the label must
    // not begin left of 29.
    EXPECT_GE(total->geometry().left(), 110 - 81);

    // A wider place on a wider window: the desktop cap.
    window->resize(1920, 1080);
    // Both the window and the holder must grow: the window selects the layout and the holder
    // offers the width. Of the 1000 offered, 300 are used, and the visible part is 150 + 4 high.
    counters->parentWidget()->resize(1000, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(counters->sizes().diameter, 300);
    EXPECT_EQ(seen->size(), QSize(300, 154));
}

// The text is far too long for two lines of 220 pixels, so the second is cut and closed with the
// ellipsis character. A short text stays on one line, with the count and the legend joined by a
// space.
TEST_F(AllCountersTest, ALongLegendWrapsOnTwoLinesAndEndsWithAnEllipsis) {
    auto* place = new QWidget(window.get());
    place->setGeometry(0, 0, 220, 200);
    auto* line = new CountTicketWidget(
        "12345", "tickets remaining to be scanned at this entrance before the show begins tonight", Qt::red,
        place);
    line->setGeometry(0, 0, 220, line->heightForWidth(220));
    place->show();
    const QStringList lines = line->shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("12345 tickets"));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    auto* shortLine = new CountTicketWidget("3", "Scanned", Qt::red, place);
    shortLine->resize(220, 40);
    EXPECT_EQ(shortLine->shownLines(), QStringList{"3 Scanned"});
}

} // namespace
} // namespace quorvel
