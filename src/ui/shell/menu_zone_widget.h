#pragma once

#include "core/domain/model/catalogue.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class SettingsManager;
class SynchronizationManager;
class ZoneRepositoryInterface;

// The menu's zone card: the stored zone's tile, which leads to the zone choice once every waiting stamp is
// uploaded (after the classic password while the security pop-up is on and a zone is stored). It reports
// whether a zone is stored once it has read it; taps before that are ignored.
class MenuZoneWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuZoneWidget(std::function<void(bool zoneFound)> onZoneFound, QWidget* parent = nullptr);
    ~MenuZoneWidget() override;

    bool isZoneRead() const { return _zoneRead; }
    bool isZoneFound() const { return _zoneFound; }
    // The last upload's answer (-1 until one ended) and whether it allowed the change.
    std::int64_t synchronizedResult() const { return _synchronizedResult; }
    bool isChangeAllowed() const { return _changeAllowed; }

private:
    QCoro::Task<> _readSelectedZone();
    void _onTap();
    void _showCheckPasswordDialog();
    QCoro::Task<> _synchronizeBeforeTap();
    void _onTapAfterSynchronized();
    void _showErrorDialog(const QString& title, const QString& text);
    void _tapOpenDialogButton();
    void rebuild();
    bool securityPopUpEnable();

    std::function<void(bool)> _onZoneFound;
    std::shared_ptr<ZoneRepositoryInterface> _zones;
    std::shared_ptr<SettingsManager> _settingsManager;
    std::shared_ptr<SynchronizationManager> _synchronizationManager;
    std::optional<bool> _securityPopUpEnable; // read at the first tap, then kept
    bool _zoneRead = false;
    bool _zoneFound = false;
    std::optional<Zone> _selectedZone;
    std::int64_t _synchronizedResult = -1;
    bool _changeAllowed = false;
    QVBoxLayout* _layout;
    QWidget* _tile = nullptr;
};

} // namespace quorvel
