/*
 * Shows the stored zone as a tile and lets the agent change it only after the waiting stamps have
 * been uploaded. The stored zone is read first, and its result decides the tile. A change then
 * runs as a chain: upload, keep the number left, and either move to the zone choice or open a
 * dialog whose button leads to the unsent stamps. Both coroutines check that the card still exists
 * before they touch its members.
 */
#include "ui/shell/menu_zone_widget.h"

#include "core/application/service/synchronization_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "ui/common/dialog_text_label.h"
#include "ui/l10n/localization.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/shell/upload_refusal_dialog.h"

#include <QPointer>

#include <utility>

namespace quorvel {

namespace {

const QString zoneChoiceRoute = QString(RouteName::accessConfigChoice);
const QString zoneCardUnsentStampsRoute = QString(RouteName::barcodeAuditErrorList);

} // namespace

MenuZoneWidget::MenuZoneWidget(std::shared_ptr<ZoneRepositoryInterface> chosenZone,
                               std::shared_ptr<SynchronizationManager> synchronization,
                               std::shared_ptr<SettingsManager> settings,
                               std::function<void(bool zoneFound)> onZoneFound, QWidget* parent)
    : MenuChoiceCard(std::move(settings), std::move(onZoneFound), parent), _chosenZone(std::move(chosenZone)),
      _synchronization(std::move(synchronization)) {
    setObjectName(QStringLiteral("menuZone"));
    setUp(S::of(this).zone(), QStringLiteral("menuZoneTitle"));
}

MenuZoneWidget::~MenuZoneWidget() = default;

QCoro::Task<> MenuZoneWidget::read() {
    QPointer<MenuZoneWidget> self(this);
    // Read as no zone when it fails: the agent can still choose one.
    auto find = readChosen<Zone>(_chosenZone, "MenuZoneWidget - the stored zone could not be read");
    std::optional<Zone> zone = co_await find;
    // The card may be destroyed during the read, and _selectedZone would go with it.
    if (!self) {
        co_return;
    }
    _selectedZone = std::move(zone);
    markRead(_selectedZone.has_value());
}

void MenuZoneWidget::rebuild() {
    // The tile's name and icon depend on the stored zone.
    const bool found = isFound();
    // An empty Zone stands in when none is stored, because dereferencing the empty optional would
    // be undefined behaviour.
    showTile(new AccessConfigChoiceWidget(
        found ? *_selectedZone : Zone{}, !found,
        found ? QStringLiteral("assets/icones/modify.svg") : QStringLiteral("assets/icones/add.svg"),
        [this](const Zone&) { onTileTapped(); }, this));
}

// Dropping the returned task does not cancel it: the coroutine goes on by itself and ends in
// _onTapAfterSynchronized() once the upload has answered.
void MenuZoneWidget::change() {
    auto check = _synchronizeBeforeTap();
}

QCoro::Task<> MenuZoneWidget::_synchronizeBeforeTap() {
    QPointer<MenuZoneWidget> self(this);
    // The manager outlives the card while its upload runs.
    std::shared_ptr<SynchronizationManager> manager = _synchronization;
    auto upload = manager->uploadBarcodeAudit();
    const std::int64_t left = co_await upload;
    if (!self) {
        co_return;
    }
    _synchronizedResult = left;
    // Only an answer of exactly 0 opens the way: 3 left, or a negative answer, gives false and
    // ends in the dialog.
    _changeAllowed = left == 0;
    _onTapAfterSynchronized();
}

void MenuZoneWidget::_onTapAfterSynchronized() {
    if (_changeAllowed) {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->replaceWith(zoneChoiceRoute);
        }
        return;
    }
    const S s = S::of(this);
    _showErrorDialog(s.warningTitle(),
                     upload_refusal::text(this, s.changeEventWarningImpossible(), _synchronizedResult));
}

void MenuZoneWidget::_showErrorDialog(const QString& title, const QString& text) {
    Navigator* navigator = Navigator::of(this);
    if (navigator == nullptr) {
        return;
    }
    // The dialog's button is pressed later, when the card may be gone, so the callback holds a
    // QPointer and not this.
    QPointer<MenuZoneWidget> self(this);
    upload_refusal::open(*navigator, S::of(this), title,
                         dialogTextLabel(text, QStringLiteral("menuZoneDialogText")), [self] {
                             if (self) {
                                 self->_tapOpenDialogButton();
                             }
                         });
}

void MenuZoneWidget::_tapOpenDialogButton() {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->replaceWith(zoneCardUnsentStampsRoute);
    }
}

} // namespace quorvel
