#pragma once

#include "core/domain/model/catalogue.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class GateRepositoryInterface;
class SettingsManager;

// The menu's gate card: the stored gate's tile, which leads to the gate choice (after the classic password
// while the security pop-up is on and gates are available). It reports whether gates are available (one
// stored, or some in the local database) once it knows; taps before that are ignored.
class MenuGateWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuGateWidget(std::function<void(bool gatesAvailable)> onGateFound, QWidget* parent = nullptr);
    ~MenuGateWidget() override;

    bool isGateRead() const { return _gateRead; }
    bool areGatesAvailable() const { return _gatesAvailable; }

private:
    QCoro::Task<> _getGatesInfos();
    void _onTap();
    void _showCheckPasswordDialog();
    void _onTapChange();
    void rebuild();
    bool securityPopUpEnable();

    std::function<void(bool)> _onGateFound;
    std::shared_ptr<GateRepositoryInterface> _storedGates;
    std::shared_ptr<GateRepositoryInterface> _databaseGates;
    std::shared_ptr<SettingsManager> _settingsManager;
    std::optional<bool> _securityPopUpEnable; // read at the first tap, then kept
    bool _gateRead = false;
    bool _gatesAvailable = false;
    std::optional<Gate> _selectedGate;
    QVBoxLayout* _layout;
    QWidget* _tile = nullptr;
};

} // namespace quorvel
