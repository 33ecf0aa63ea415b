#pragma once

#include "ui/maintenance/tests_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// The screen of "/test": the developers' tests page in the screen frame. Its route is locked by the advanced
// password; no button leads to it.
class TestScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit TestScreen(TestsWidget::Services services, QWidget* parent = nullptr);

    TestsWidget* tests() const { return _tests; }

private:
    TestsWidget* _tests;
};

} // namespace quorvel
