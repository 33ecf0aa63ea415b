#pragma once

#include "core/domain/model/catalogue.h"
#include "ui/shell/menu_choice_card.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class GateRepositoryInterface;

// The menu's gate card: the stored gate's tile, which leads to the gate choice (after the classic password
// while the security pop-up is on and gates are available). It reports whether gates are available (one
// stored, or some in the local database) once it knows; taps before that are ignored.
class MenuGateWidget : public MenuChoiceCard {
    Q_OBJECT
public:
    MenuGateWidget(std::shared_ptr<GateRepositoryInterface> chosenGate,
                   std::shared_ptr<GateRepositoryInterface> localGates,
                   std::shared_ptr<SettingsManager> settings,
                   std::function<void(bool gatesAvailable)> onGateFound, QWidget* parent = nullptr);
    ~MenuGateWidget() override;

    bool isGateRead() const { return isRead(); }
    bool areGatesAvailable() const { return isFound(); }

protected:
    QCoro::Task<> read() override;
    void rebuild() override;
    // Opens the gate choice, which comes back to the menu.
    void change() override;

private:
    std::shared_ptr<GateRepositoryInterface> _chosenGate;
    std::shared_ptr<GateRepositoryInterface> _localGates;
    std::optional<Gate> _selectedGate;
};

} // namespace quorvel
