/*
 * Presents the set-up steps and, on a first viewing, a button that leads on. Whether the tutorial
 * was seen is read from the settings in the constructor and decides if the button exists at all;
 * the rest of the class checks that pointer. Pressing the button stores the seen mark and then
 * replaces the route. The icon is sized apart from the rest, on construction, on show and on each
 * resize.
 */
#include "ui/setup/tutorial_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/s.h"
#include "ui/setup/initial_focus.h"
#include "ui/setup/tutorial_stepper_widget.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kTutorialStepperWidth = 300;
constexpr QSize kTutorialButtonSize{300, 70};
const QString kZoneChoiceRoute = QString(RouteName::accessConfigChoice);

} // namespace

TutorialWidget::TutorialWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("tutorialWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Read before the layout is built, since it decides whether the button is added. A later
    // change of the setting does not alter a widget that already exists.
    _seen = _services.settings->getIsTutorialAlreadySeen();
    const S s = S::of(this);

    _icon = new PlainLabel(this);
    _icon->setObjectName(QStringLiteral("tutorialIcon"));
    _icon->setAlignment(Qt::AlignCenter);

    auto* stepper = new CustomStepperWidget({{s.pageTutorialFirstStep(), s.pageTutorialLabelZone()},
                                             {s.pageTutorialSecondStep(), s.pageTutorialTextEvent()},
                                             {s.pageTutorialThirdStep(), s.pageTutorialTextScan()}},
                                            this);
    stepper->setFixedWidth(kTutorialStepperWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    // The equal stretches between the parts share the spare height, so icon, steps and button
    // spread evenly on a tall screen.
    layout->addStretch(1);
    layout->addWidget(_icon, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(stepper, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The button opens the zone choice without the lock that guards a change of zone: only the first
    // showing after a connection has it. Once seen, the agent leaves through the navigation bars.
    if (!_seen) {
        _button = new MainActionButtonWidget(
            s.tutorialButton(), [this] { _tapButton(); }, true, true, this);
        _button->setObjectName(QStringLiteral("tutorialButton"));
        _button->setFixedSize(kTutorialButtonSize);
        layout->addWidget(_button, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    _applyLayoutSizes();
}

void TutorialWidget::_tapButton() {
    // Stored before the navigation, so the mark is kept even when no navigator is found and the
    // screen stays.
    _services.settings->setIsTutorialAlreadySeen(true);
    if (Navigator* navigator = Navigator::of(this))
        navigator->replaceWith(kZoneChoiceRoute);
}

// Picks the icon height for the current layout, 50 on mobile and 60 otherwise.
void TutorialWidget::_applyLayoutSizes() {
    const int height = ResponsiveLayout::isMobile(this) ? 50 : 60;
    // Resizes come often, so the SVG is rendered again just when the height changes. The stored
    // height starts at 0, which matches neither size, so the first call does draw the icon.
    if (height == _iconHeight)
        return;
    _iconHeight = height;
    _icon->setPixmap(svg_icon::pixmap(QStringLiteral("assets/icones/tutorial.svg"), height, CustomTheme::teal,
                                      devicePixelRatioF()));
}

void TutorialWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _applyLayoutSizes();
}

void TutorialWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _applyLayoutSizes();
    // A widget can be shown many times; the flag keeps later showings from pulling the focus back
    // to the button. Without a button no focus is given here.
    if (_button && !_initialFocusGiven) {
        _initialFocusGiven = true;
        giveInitialFocus(_button);
    }
}

} // namespace quorvel
