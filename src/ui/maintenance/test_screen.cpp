/*
 * Gives a new TestsWidget to GlobalScreen as its content, then reads it back typed through
 * content().
 */
#include "ui/maintenance/test_screen.h"

namespace quorvel {

TestScreen::TestScreen(TestsWidget::Services services, QWidget* parent)
    : GlobalScreen(new TestsWidget(std::move(services)), true, true, NavItem::none, parent),
      _tests(qobject_cast<TestsWidget*>(content())) {
    setObjectName(QStringLiteral("testScreen"));
}

} // namespace quorvel
