/*
 * Places the tutorial widget inside the common screen frame and gives typed access to it.
 */
#include "ui/setup/tutorial_screen.h"

namespace quorvel {

TutorialScreen::TutorialScreen(TutorialWidget::Services services, QWidget* parent)
    : GlobalScreen(new TutorialWidget(std::move(services)), true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("tutorialScreen"));
}

// Null if the frame's content is not a tutorial widget.
TutorialWidget* TutorialScreen::tutorial() const {
    return qobject_cast<TutorialWidget*>(content());
}

} // namespace quorvel
