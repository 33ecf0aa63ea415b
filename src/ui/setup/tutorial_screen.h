#pragma once

#include "ui/setup/tutorial_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// The tutorial route's screen: the tutorial in the frame, with the bottom bar, the actions and no item.
class TutorialScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit TutorialScreen(TutorialWidget::Services services, QWidget* parent = nullptr);

    TutorialWidget* tutorial() const;
};

} // namespace quorvel
