#pragma once

#include "core/domain/model/catalogue.h"
#include "ui/shell/menu_choice_card.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class SynchronizationManager;
class ZoneRepositoryInterface;

// The menu's zone card: the stored zone's tile, which leads to the zone choice once every waiting stamp is
// uploaded (after the classic password while the security pop-up is on and a zone is stored). It reports
// whether a zone is stored once it has read it; taps before that are ignored.
class MenuZoneWidget : public MenuChoiceCard {
    Q_OBJECT
public:
    MenuZoneWidget(std::shared_ptr<ZoneRepositoryInterface> chosenZone,
                   std::shared_ptr<SynchronizationManager> synchronization,
                   std::shared_ptr<SettingsManager> settings, std::function<void(bool zoneFound)> onZoneFound,
                   QWidget* parent = nullptr);
    ~MenuZoneWidget() override;

    bool isZoneRead() const { return isRead(); }
    bool isZoneFound() const { return isFound(); }
    // The last upload's answer (-1 until one ended) and whether it allowed the change.
    std::int64_t synchronizedResult() const { return _synchronizedResult; }
    bool isChangeAllowed() const { return _changeAllowed; }

protected:
    QCoro::Task<> read() override;
    void rebuild() override;
    // Uploads the waiting stamps first: the zone changes only when none is left.
    void change() override;

private:
    QCoro::Task<> _synchronizeBeforeTap();
    void _onTapAfterSynchronized();
    void _showErrorDialog(const QString& title, const QString& text);
    void _tapOpenDialogButton();

    std::shared_ptr<ZoneRepositoryInterface> _chosenZone;
    std::shared_ptr<SynchronizationManager> _synchronization;
    std::optional<Zone> _selectedZone;
    std::int64_t _synchronizedResult = -1;
    bool _changeAllowed = false;
};

} // namespace quorvel
