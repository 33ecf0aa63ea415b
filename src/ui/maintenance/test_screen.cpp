#include "ui/maintenance/test_screen.h"

#include "ui/maintenance/tests_widget.h"

namespace quorvel {

TestScreen::TestScreen(QWidget* parent)
    : GlobalScreen(new TestsWidget, true, true, NavItem::none, parent),
      _tests(qobject_cast<TestsWidget*>(content())) {
    setObjectName(QStringLiteral("testScreen"));
}

} // namespace quorvel
