/*
 * Shows the ticket gauge in a framed dialog with a close and a refresh button. The constructor
 * hands the frame both buttons, a title, an empty box and the look, then puts a GaugeSlotWidget
 * into that box. The box's height follows the window's through windowSizeChanged. Refreshing swaps
 * the whole slot for one built from the kept services and a fresh key, so nothing in the old gauge
 * is updated in place.
 */
#include "ui/setup/gauge_dialog_widget.h"

#include "ui/common/dialog_host.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/styled_action_button.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/s.h"
#include "ui/setup/gauge_slot_widget.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr qreal kGaugeShareOfWindowHeight = 0.62;
constexpr int kGaugeMaximumHeight = 450;
constexpr int kRefreshIconSize = 32;

// A default S stands in when maybeOf finds none for this position, so the callers have texts
// either way.
S gaugeDialogMessages(const QObject* position) {
    return S::maybeOf(position).value_or(S{});
}

DialogFrameWidget::Look gaugeLook() {
    DialogFrameWidget::Look look;
    look.titleInset = 10;
    look.contentInset = 20;
    look.contentShareOfWindow = 0;
    look.actions = DialogFrameWidget::ActionsPlacement::centre;
    return look;
}

QWidget* buildGaugeBox() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("gaugeBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    return box;
}

// The refresh button: an outlined main-style button showing the refresh icon.
StyledActionButton* buildRefreshButton(std::function<void()> refresh) {
    auto* button =
        new StyledActionButton(QString(), std::move(refresh), true, true, CustomTheme::outlinedButton());
    button->setObjectName(QStringLiteral("refreshButton"));
    button->setIcon(QIcon(
        svg_icon::pixmap(QStringLiteral("assets/icones/refresh.svg"), kRefreshIconSize, CustomTheme::white)));
    button->setIconSize(QSize(kRefreshIconSize, kRefreshIconSize));
    // The button has an icon but no text, so the accessible name is what a screen reader can
    // announce.
    button->setAccessibleName(gaugeDialogMessages(nullptr).refresh());
    return button;
}

} // namespace

GaugeWidget::Services GaugeDialogWidget::windowGauge(const WindowServices& window) {
    return {.chosenZone = window.chosenZone,
            .chosenGate = window.chosenGate,
            .localTickets = window.localTickets,
            .settings = window.settings,
            .timers = window.timers};
}

// The cap takes over at a window height of 726: 725 gives 449.5, floored to 449, while 726 gives
// 450.12, cut to 450.
int GaugeDialogWidget::contentHeightFor(int windowHeight) {
    return std::min(static_cast<int>(std::floor(windowHeight * kGaugeShareOfWindowHeight)),
                    kGaugeMaximumHeight);
}

GaugeDialogWidget::GaugeDialogWidget(GaugeWidget::Services services, QWidget* parent)
    : DialogFrameWidget({new SecondaryActionButtonWidget(gaugeDialogMessages(parent).close(),
                                                         [this] {
                                                             // The host is looked up at the press, not at
                                                             // construction; without one the press does nothing.
                                                             if (DialogHost* host = DialogHost::of(this))
                                                                 host->closeDialog(this);
                                                         }),
                         buildRefreshButton([this] { _refresh(); })},
                        gaugeDialogMessages(parent).settingsScanAppBarTypeGauge(), buildGaugeBox(),
                        gaugeLook(), parent),
      _refreshKey(QUuid::createUuid()), _services(std::move(services)) {
    setObjectName(QStringLiteral("gaugeDialog"));
    // The slot gets a copy of _services, because _refresh needs them again for the next one.
    _gauge = new GaugeSlotWidget(_services, _refreshKey, content());
    content()->layout()->addWidget(_gauge);
}

void GaugeDialogWidget::windowSizeChanged(const QSize& windowSize) {
    content()->setFixedHeight(contentHeightFor(windowSize.height()));
}

void GaugeDialogWidget::_refresh() {
    // A new key makes a new gauge, which counts again.
    _refreshKey = QUuid::createUuid();
    auto* rebuilt = new GaugeSlotWidget(_services, _refreshKey, content());
    delete content()->layout()->replaceWidget(_gauge, rebuilt); // the old gauge's layout item
    // replaceWidget only takes the old slot out of the layout, so it is deleted here; pointers
    // obtained earlier from gauge() end with it.
    delete _gauge;
    _gauge = rebuilt;
}

} // namespace quorvel
