#include "ui/shell/menu_gate_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/service_locator.h"
#include "core/platform/type_name.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/password_level.h"
#include "ui/l10n/localization.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/shell/menu_card_title.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace quorvel {

MenuGateWidget::MenuGateWidget(std::function<void(bool gatesAvailable)> onGateFound, QWidget* parent)
    : QWidget(parent), _onGateFound(std::move(onGateFound)),
      _storedGates(ServiceLocator::instance().get<GateRepositoryInterface>("keyValue")),
      _databaseGates(ServiceLocator::instance().get<GateRepositoryInterface>("database")),
      _settingsManager(ServiceLocator::instance().get<SettingsManager>()), _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("menuGate"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(8);
    _layout->addWidget(menuCardTitle(S::of(this).gate(), QStringLiteral("menuGateTitle"), this));
    rebuild();
    // The gates are read once the first frame is drawn.
    QMetaObject::invokeMethod(
        this, [this] { auto read = _getGatesInfos(); }, Qt::QueuedConnection);
}

MenuGateWidget::~MenuGateWidget() = default;

QCoro::Task<> MenuGateWidget::_getGatesInfos() {
    QPointer<MenuGateWidget> self(this);
    std::shared_ptr<GateRepositoryInterface> storedGates = _storedGates;
    std::shared_ptr<GateRepositoryInterface> databaseGates = _databaseGates;
    std::optional<Gate> gate;
    try {
        auto read = storedGates->findOne(std::string());
        gate = co_await read;
    } catch (...) {
        log::w("MenuGateWidget - the stored gate could not be read", errorText(std::current_exception()));
    }
    bool available = gate.has_value();
    if (!available) {
        try {
            auto count = databaseGates->totalItems();
            const std::int64_t localGates = co_await count;
            available = localGates >= 1;
        } catch (...) {
            // Counted as none: the menu hides the card.
            log::w("MenuGateWidget - the local gates could not be counted",
                   errorText(std::current_exception()));
        }
    }
    if (!self) {
        co_return;
    }
    _selectedGate = std::move(gate);
    _gatesAvailable = available;
    _gateRead = true;
    rebuild();
    if (_onGateFound) {
        _onGateFound(_gatesAvailable);
    }
}

void MenuGateWidget::rebuild() {
    const bool named = _gatesAvailable && _selectedGate.has_value();
    Gate placeholder;
    placeholder.id = "0";
    auto* tile = new GateChoiceWidget(
        named ? *_selectedGate : placeholder, !named,
        named ? QStringLiteral("assets/icones/modify.svg") : QStringLiteral("assets/icones/add.svg"),
        [this](const Gate&) { _onTap(); }, this);
    if (_tile != nullptr) {
        delete _layout->replaceWidget(_tile, tile); // the old layout item is ours
        delete _tile;
    } else {
        _layout->addWidget(tile);
    }
    _tile = tile;
}

bool MenuGateWidget::securityPopUpEnable() {
    if (!_securityPopUpEnable) {
        _securityPopUpEnable = _settingsManager->getSecurityPopUpEnable();
    }
    return *_securityPopUpEnable;
}

void MenuGateWidget::_onTap() {
    // Until the gates are known the card cannot tell whether the password is due.
    if (!_gateRead) {
        return;
    }
    if (securityPopUpEnable() && _gatesAvailable) {
        _showCheckPasswordDialog();
    } else {
        _onTapChange();
    }
}

void MenuGateWidget::_showCheckPasswordDialog() {
    QPointer<MenuGateWidget> self(this);
    openPasswordDialog(this, PasswordLevel::classic, [self] {
        if (self) {
            self->_onTapChange();
        }
    });
}

void MenuGateWidget::_onTapChange() {
    // The gate choice comes back to the menu.
    _settingsManager->setPreviousScreen("/menu");
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->replaceWith(QStringLiteral("/gate_choice"));
    }
}

} // namespace quorvel
