#include "ui/shell/menu_zone_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/service_locator.h"
#include "core/platform/type_name.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/dialog_text_label.h"
#include "ui/common/password_level.h"
#include "ui/l10n/localization.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/shell/menu_card_title.h"
#include "ui/shell/navigator.h"
#include "ui/shell/upload_refusal_dialog.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace quorvel {

namespace {

const QString zoneChoiceRoute = QStringLiteral("/access_config_choice");
const QString zoneCardUnsentStampsRoute = QStringLiteral("/barcode_audit_error_list");

} // namespace

MenuZoneWidget::MenuZoneWidget(std::function<void(bool zoneFound)> onZoneFound, QWidget* parent)
    : QWidget(parent), _onZoneFound(std::move(onZoneFound)),
      _zones(ServiceLocator::instance().get<ZoneRepositoryInterface>("keyValue")),
      _settingsManager(ServiceLocator::instance().get<SettingsManager>()),
      _synchronizationManager(ServiceLocator::instance().get<SynchronizationManager>()),
      _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("menuZone"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(8);
    _layout->addWidget(menuCardTitle(S::of(this).zone(), QStringLiteral("menuZoneTitle"), this));
    rebuild();
    // The stored zone is read once the first frame is drawn.
    QMetaObject::invokeMethod(
        this, [this] { auto read = _readSelectedZone(); }, Qt::QueuedConnection);
}

MenuZoneWidget::~MenuZoneWidget() = default;

QCoro::Task<> MenuZoneWidget::_readSelectedZone() {
    QPointer<MenuZoneWidget> self(this);
    std::shared_ptr<ZoneRepositoryInterface> zones = _zones;
    std::optional<Zone> zone;
    try {
        auto read = zones->findOne(std::string());
        zone = co_await read;
    } catch (...) {
        // Read as no zone: the agent can still choose one.
        log::w("MenuZoneWidget - the stored zone could not be read", errorText(std::current_exception()));
    }
    if (!self) {
        co_return;
    }
    _selectedZone = std::move(zone);
    _zoneFound = _selectedZone.has_value();
    _zoneRead = true;
    rebuild();
    if (_onZoneFound) {
        _onZoneFound(_zoneFound);
    }
}

void MenuZoneWidget::rebuild() {
    // The tile's name and icon depend on the stored zone: a new tile in place of the old one.
    auto* tile = new AccessConfigChoiceWidget(
        _zoneFound ? *_selectedZone : Zone{}, !_zoneFound,
        _zoneFound ? QStringLiteral("assets/icones/modify.svg") : QStringLiteral("assets/icones/add.svg"),
        [this](const Zone&) { _onTap(); }, this);
    if (_tile != nullptr) {
        delete _layout->replaceWidget(_tile, tile); // the old layout item is ours
        delete _tile;
    } else {
        _layout->addWidget(tile);
    }
    _tile = tile;
}

bool MenuZoneWidget::securityPopUpEnable() {
    if (!_securityPopUpEnable) {
        _securityPopUpEnable = _settingsManager->getSecurityPopUpEnable();
    }
    return *_securityPopUpEnable;
}

void MenuZoneWidget::_onTap() {
    // Until the stored zone is known the card cannot tell whether the password is due.
    if (!_zoneRead) {
        return;
    }
    if (securityPopUpEnable() && _zoneFound) {
        _showCheckPasswordDialog();
    } else {
        auto check = _synchronizeBeforeTap();
    }
}

void MenuZoneWidget::_showCheckPasswordDialog() {
    QPointer<MenuZoneWidget> self(this);
    openPasswordDialog(this, PasswordLevel::classic, [self] {
        if (self) {
            auto check = self->_synchronizeBeforeTap();
        }
    });
}

QCoro::Task<> MenuZoneWidget::_synchronizeBeforeTap() {
    QPointer<MenuZoneWidget> self(this);
    // The manager outlives the card while its upload runs.
    std::shared_ptr<SynchronizationManager> manager = _synchronizationManager;
    auto upload = manager->uploadBarcodeAudit();
    const std::int64_t left = co_await upload;
    if (!self) {
        co_return;
    }
    _synchronizedResult = left;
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
                     upload_refusal::text(s, s.changeEventWarningImpossible(), _synchronizedResult));
}

void MenuZoneWidget::_showErrorDialog(const QString& title, const QString& text) {
    Navigator* navigator = Navigator::of(this);
    if (navigator == nullptr) {
        return;
    }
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
