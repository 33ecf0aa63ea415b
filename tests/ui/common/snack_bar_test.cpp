#include "tests/ui/common/common_widget_fixture.h"
#include "ui/common/snack_bar.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

class SnackBarTest : public CommonWidgetTest {};

// The program's window holds the application, which holds the navigator (the host's view around it): a
// message shown on the window finds the window's services below it as well as above, and leaves after its
// time.
TEST_F(SnackBarTest, AMessageOnAWindowWhoseApplicationHoldsTheNavigatorIsShownAndLeaves) {
    auto host = std::make_unique<QWidget>();
    host->resize(800, 600);
    auto* application = new QWidget(host.get());
    auto* layout = new QVBoxLayout(host.get());
    layout->addWidget(application);
    auto* inner = new Navigator(application);
    inner->setServices(ScreenHarness::windowServicesFromLocator());
    host->show();

    QPointer<SnackBar> bar = SnackBar::showOn(host.get(), QStringLiteral("Saved"), CustomTheme::teal, 3s);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), "Saved");
    time->advance(3s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!bar || !bar->isVisible());
}

} // namespace
} // namespace quorvel::test
