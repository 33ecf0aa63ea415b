/*
 * Checks how a window's size selects the mobile, tablet or desktop layout and what happens when
 * that selection changes. The bounds are tested on the bare size function, then font sizes and
 * layout queries on a widget inside a resized window, and last a live switch between layouts. In
 * the switch each builder moves the same content into its own frame, so the content has to outlive
 * the frame it leaves.
 */
#include "ui/common/responsive_layout.h"

#include "tests/ui/common/common_widget_fixture.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {
namespace {

using Kind = ResponsiveLayout::Kind;

// The longer side decides and each lower bound belongs to the larger layout: 1023.9 is mobile and
// 1024 tablet, 1783.9 is tablet and 1784 desktop. A window of 900 x 1100 is a tablet by its
// height, and an empty size falls to mobile.
TEST(ResponsiveLayoutKindTest, TheLongestSideOfTheWindowChoosesTheLayout) {
    const struct {
        QSizeF size;
        Kind kind;
    } cases[] = {
        {{1023.9, 600}, Kind::mobile}, {{600, 1023.9}, Kind::mobile}, {{1024, 600}, Kind::tablet},
        {{1783.9, 900}, Kind::tablet}, {{1784, 900}, Kind::desktop},  {{900, 1784}, Kind::desktop},
        {{900, 1100}, Kind::tablet},   {{0, 0}, Kind::mobile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height()).toStdString());
        EXPECT_EQ(ResponsiveLayout::kindFor(c.size), c.kind);
    }
}

class ResponsiveLayoutTest : public test::CommonWidgetTest {
protected:
    // Events are processed so that the resize reaches the widgets. The size is then asserted,
    // because a window may refuse a size, and the results would then belong to another layout.
    void resizeWindow(int width, int height) {
        window->resize(width, height);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->size(), QSize(width, height));
    }
};

TEST_F(ResponsiveLayoutTest, FontSizesAndLayoutTestsFollowTheWindow) {
    // The label is given no size of its own, so the answers have to come from the window around
    // it.
    auto* inner = new QLabel;
    navigator->resetTo(inner, QStringLiteral("/screen"));
    const struct {
        QSize size;
        // The expected result for a base size of 20: unchanged on mobile, 24 on tablet, 28 on
        // desktop.
        qreal fontSize;
        bool mobile, tablet, desktop;
    } cases[] = {
        {{800, 600}, 20, true, false, false},
        {{1200, 800}, 24, false, true, false},
        {{900, 1100}, 24, false, true, false},
        {{1900, 1000}, 28, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontSize);
        resizeWindow(c.size.width(), c.size.height());
        EXPECT_DOUBLE_EQ(ResponsiveLayout::getResponsiveFontSize(inner, 20), c.fontSize);
        EXPECT_EQ(ResponsiveLayout::isMobile(inner), c.mobile);
        EXPECT_EQ(ResponsiveLayout::isTablet(inner), c.tablet);
        EXPECT_EQ(ResponsiveLayout::isDesktop(inner), c.desktop);
    }
}

TEST_F(ResponsiveLayoutTest, AWindowResizeSwitchesTheLayoutAndMovedContentSurvives) {
    // A screen's content lives across layouts: each builder places it in a frame of its own.
    QPointer<QLabel> content = new QLabel(QStringLiteral("content"));
    std::vector<Kind> built;
    const auto builderFor = [&](Kind kind) {
        // The kind is copied because the parameter is gone once builderFor() returns; the list and
        // the content are referenced and live until the test ends.
        return [&, kind](QWidget* parent) -> QWidget* {
            built.push_back(kind);
            auto* frame = new QWidget(parent);
            frame->setObjectName(QStringLiteral("frame%1").arg(static_cast<int>(kind)));
            auto* layout = new QVBoxLayout(frame);
            // Adding the label to the new layout moves it out of the previous frame, which can
            // then be deleted without taking the label along.
            layout->addWidget(content);
            return frame;
        };
    };
    auto* responsive =
        new ResponsiveLayout(builderFor(Kind::mobile), builderFor(Kind::tablet), builderFor(Kind::desktop));
    navigator->resetTo(responsive, QStringLiteral("/screen"));
    QCoreApplication::processEvents();
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.back(), Kind::mobile);
    EXPECT_EQ(responsive->kind(), Kind::mobile);

    const struct {
        QSize size;
        Kind kind;
    } steps[] = {
        {{1200, 800}, Kind::tablet},  {{1300, 900}, Kind::tablet}, {{1800, 1000}, Kind::desktop},
        {{1783, 1000}, Kind::tablet}, {{700, 500}, Kind::mobile},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.size.width());
        const std::size_t buildsBefore = built.size();
        const Kind before = responsive->kind();
        resizeWindow(step.size.width(), step.size.height());
        // The replaced frame has to be deleted for real before the checks, or neither the
        // content's survival nor the single child would prove anything.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(responsive->kind(), step.kind);
        // A resize within a layout builds nothing anew.
        EXPECT_EQ(built.size(), buildsBefore + (before == step.kind ? 0 : 1));
        EXPECT_EQ(built.back(), step.kind);
        ASSERT_FALSE(content.isNull());
        EXPECT_EQ(content->parentWidget(), responsive->current());
        EXPECT_TRUE(content->isVisible());
        // One direct child means that the old frame is gone and the frames do not pile up.
        EXPECT_EQ(responsive->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }
}

} // namespace
} // namespace quorvel
