/*
 * Checks that the version label shows the text set through setAppVersionText(), in white inside a
 * white outline on a dark bar. That text is shared state outside the widget, so the fixture
 * remembers it and puts it back after the test.
 */
#include "ui/common/app_version_widget.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "ui/theme/custom_theme.h"

namespace quorvel {
namespace {

class AppVersionWidgetTest : public test::CommonWidgetTest {
protected:
    void TearDown() override {
        setAppVersionText(_before);
        CommonWidgetTest::TearDown();
    }

private:
    // Initialised when the fixture is constructed, before the test body runs, so it holds the text
    // from before the test changed it.
    QString _before = appVersionText();
};

TEST_F(AppVersionWidgetTest, ShowsTheVersionInWhiteInsideAWhiteOutline) {
    setAppVersionText(QStringLiteral("v 2.8.1"));
    QWidget bar(window.get());
    // Without this a plain child widget does not paint its Window colour, and the pixel checks
    // would not see the dark bar.
    bar.setAutoFillBackground(true);
    QPalette dark = bar.palette();
    dark.setColor(QPalette::Window, CustomTheme::topBarDark);
    bar.setPalette(dark);
    auto* version = new AppVersionWidget(&bar);
    version->adjustSize();
    bar.resize(version->width() + 20, version->height() + 20);
    // With the label at (10, 10), its left outline falls on image column 10, and column 12 is
    // already inside it.
    version->move(10, 10);
    bar.show();

    EXPECT_EQ(version->text(), "v 2.8.1");
    EXPECT_EQ(version->font().pixelSize(), 14);
    EXPECT_EQ(version->palette().color(QPalette::WindowText), Qt::white);
    EXPECT_GE(version->contentsMargins().left(), 5);
    EXPECT_GE(version->contentsMargins().right(), 5);

    const QImage image = bar.grab().toImage();
    const int middle = 10 + version->height() / 2;
    EXPECT_GT(image.pixelColor(10, middle).lightness(), 200);         // the outline
    EXPECT_EQ(image.pixelColor(12, middle), CustomTheme::topBarDark); // inside, before the text
    EXPECT_EQ(image.pixelColor(10 + version->width() / 2, 10 + 2), CustomTheme::topBarDark);
}

} // namespace
} // namespace quorvel
