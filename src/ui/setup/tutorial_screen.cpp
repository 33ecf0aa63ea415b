#include "ui/setup/tutorial_screen.h"

#include "ui/setup/tutorial_widget.h"

namespace quorvel {

TutorialScreen::TutorialScreen(QWidget* parent)
    : GlobalScreen(new TutorialWidget, true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("tutorialScreen"));
}

TutorialWidget* TutorialScreen::tutorial() const {
    return qobject_cast<TutorialWidget*>(content());
}

} // namespace quorvel
