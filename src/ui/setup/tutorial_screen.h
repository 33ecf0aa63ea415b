#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class TutorialWidget;

// The tutorial route's screen: the tutorial in the frame, with the bottom bar, the actions and no item.
class TutorialScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit TutorialScreen(QWidget* parent = nullptr);

    TutorialWidget* tutorial() const;
};

} // namespace quorvel
