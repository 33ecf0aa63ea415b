/*
 * Lays out breadcrumb trails at chosen widths and checks the order, colour and position of their
 * items. place() gives a trail the height it asks for at that width, and lineCentres() then tells
 * how many lines it broke into. The checks go by the geometry of the child widgets, not by
 * rendered pixels.
 */
#include "ui/common/breadcrumb_widget.h"

#include "tests/ui/common/common_widget_fixture.h"

#include <QLabel>

#include <algorithm>
#include <map>
#include <set>

namespace quorvel {
namespace {

class BreadcrumbWidgetTest : public test::CommonWidgetTest {
protected:
    // The trail placed in a box `width` wide, as high as it asks at that width.
    BreadcrumbWidget* place(const QStringList& labels, int width) {
        auto* trail = new BreadcrumbWidget(labels, window.get());
        // The height depends on the width, since a narrower trail needs more lines, so it is asked
        // for with the same width that is set.
        trail->setGeometry(0, 0, width, trail->heightForWidth(width));
        trail->show();
        QApplication::processEvents();
        return trail;
    }

    // Items on one line share a vertical centre even when icons and labels differ in height, so
    // the number of distinct centres is the number of lines.
    static std::set<int> lineCentres(const QWidget* trail) {
        std::set<int> centres;
        for (const QWidget* item : trail->findChildren<QWidget*>())
            centres.insert(item->geometry().center().y());
        return centres;
    }
};

TEST_F(BreadcrumbWidgetTest, WithoutLabelsShowsTheHomeIconAlone) {
    BreadcrumbWidget* trail = place({}, 400);

    const QList<QLabel*> items = trail->findChildren<QLabel*>();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front()->objectName(), "breadcrumbHome");
    EXPECT_FALSE(items.front()->pixmap().isNull());
    EXPECT_EQ(items.front()->x(), 5); // the trail's inset
}

TEST_F(BreadcrumbWidgetTest, ShowsHomeThenEachLabelWithChevronsBetweenOnOneLine) {
    BreadcrumbWidget* trail = place({"Informations", "User"}, 600);

    QList<QLabel*> items = trail->findChildren<QLabel*>();
    // findChildren() does not follow the position on screen, so the items are sorted by x to read
    // the trail from left to right.
    std::sort(items.begin(), items.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    QStringList names;
    // Icons carry no text and are listed by object name, which lets one list check both order and
    // kind.
    for (QLabel* item : items)
        names << (item->objectName() == "breadcrumbLabel" ? item->text() : item->objectName());
    EXPECT_EQ(names, QStringList({"breadcrumbHome", "breadcrumbChevron", "Informations", "breadcrumbChevron",
                                  "User"}));
    EXPECT_EQ(lineCentres(trail).size(), 1u) << "items of one line are centred on each other";
    for (QLabel* label : trail->findChildren<QLabel*>("breadcrumbLabel"))
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
}

TEST_F(BreadcrumbWidgetTest, ALongTrailGoesOnToFurtherLinesInANarrowPlace) {
    const QStringList labels{"Advanced settings", "Performance", "Stamps not sent", "Choose your gate"};
    // At 2000 pixels the same labels fit on one line, which gives the height the wrapped trail is
    // measured against.
    const int oneLineHeight = place(labels, 2000)->height();
    BreadcrumbWidget* trail = place(labels, 220);

    EXPECT_GT(trail->height(), 2 * oneLineHeight);
    EXPECT_GE(lineCentres(trail).size(), 3u);
    for (const QWidget* item : trail->findChildren<QWidget*>()) {
        EXPECT_GE(item->x(), 5) << item->objectName().toStdString();
        EXPECT_LE(item->geometry().right(), 220 - 5) << item->objectName().toStdString();
    }
    // Every line starts at the left inset.
    std::map<int, int> lineStarts;
    for (const QWidget* item : trail->findChildren<QWidget*>()) {
        const int centre = item->geometry().center().y();
        // Keeps the leftmost x of each line. The count() test matters because operator[] creates a
        // missing entry as 0, and the minimum with 0 would hide a line that starts too far right.
        // For items at 5 and 40 on one line, 5 remains.
        lineStarts[centre] = lineStarts.count(centre) ? std::min(lineStarts[centre], item->x()) : item->x();
    }
    for (const auto& [centre, start] : lineStarts)
        EXPECT_EQ(start, 5) << "line at " << centre;
}

} // namespace
} // namespace quorvel
