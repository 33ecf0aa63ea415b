#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class TestsWidget;

// The screen of "/test": the developers' tests page in the screen frame. Its route is locked by the advanced
// password; no button leads to it.
class TestScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit TestScreen(QWidget* parent = nullptr);

    TestsWidget* tests() const { return _tests; }

private:
    TestsWidget* _tests;
};

} // namespace quorvel
