/*
 * Fills MenuChoiceCard with a gate: read() looks for the stored gate and falls back to counting
 * the local ones, rebuild() turns the result into a tile, and change() opens the gate choice.
 */
#include "ui/shell/menu_gate_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"
#include "ui/l10n/localization.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace quorvel {

MenuGateWidget::MenuGateWidget(std::shared_ptr<GateRepositoryInterface> chosenGate,
                               std::shared_ptr<GateRepositoryInterface> localGates,
                               std::shared_ptr<SettingsManager> settings,
                               std::function<void(bool gatesAvailable)> onGateFound, QWidget* parent)
    : MenuChoiceCard(std::move(settings), std::move(onGateFound), parent), _chosenGate(std::move(chosenGate)),
      _localGates(std::move(localGates)) {
    setObjectName(QStringLiteral("menuGate"));
    setUp(S::of(this).gate(), QStringLiteral("menuGateTitle"));
}

MenuGateWidget::~MenuGateWidget() = default;

QCoro::Task<> MenuGateWidget::read() {
    QPointer<MenuGateWidget> self(this);
    // Copied while the card still exists: the count below runs after a wait, when the card may be
    // gone and _localGates with it.
    std::shared_ptr<GateRepositoryInterface> databaseGates = _localGates;
    auto find = readChosen<Gate>(_chosenGate, "MenuGateWidget - the stored gate could not be read");
    std::optional<Gate> gate = co_await find;
    bool available = gate.has_value();
    // A stored gate skips the count. With none stored and 5 local ones, available becomes true
    // while gate stays empty, so the card is found but has no gate to name.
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
    // Set before markRead(), whose rebuild() reads _selectedGate.
    _selectedGate = std::move(gate);
    markRead(available);
}

void MenuGateWidget::rebuild() {
    // False before the read as well, since isFound() starts false, so the first tile is the
    // placeholder with the add icon.
    const bool named = isFound() && _selectedGate.has_value();
    Gate placeholder;
    placeholder.id = "0";
    showTile(new GateChoiceWidget(
        named ? *_selectedGate : placeholder, !named,
        named ? QStringLiteral("assets/icones/modify.svg") : QStringLiteral("assets/icones/add.svg"),
        [this](const Gate&) { onTileTapped(); }, this));
}

void MenuGateWidget::change() {
    // Recorded before leaving, so that the menu is already set as the previous screen when the
    // gate choice opens.
    settings().setPreviousScreen(RouteName::menu);
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->replaceWith(QString(RouteName::gateChoice));
    }
}

} // namespace quorvel
