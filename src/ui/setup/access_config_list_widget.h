#pragma once

#include "core/domain/model/catalogue.h"
#include "ui/setup/access_config_choice_setup.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

// The zone choice: the server's active zones, searched and sorted by name; a tap stores the zone (after
// wiping the previous zone's setup) and opens the event choice, or offers to keep a complete setup of the
// stored zone. A load started while one runs replaces it: the older load's pages are dropped.
// objectNames: accessConfigRefresh, accessConfigLoading, accessConfigList, accessConfigNoResult; each zone
// tile is an AccessConfigChoiceWidget with the property "zoneId".
class AccessConfigListWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<ZoneRepositoryInterface> serverZones;
        // The stored setup a choice replaces.
        AccessConfigChoiceSetup::Services storedSetup;
    };

    explicit AccessConfigListWidget(Services services, QWidget* parent = nullptr);
    ~AccessConfigListWidget() override;

    bool isLoading() const { return _loading; }
    const std::vector<Zone>& allZones() const { return _allZones; }
    const std::vector<Zone>& shownZones() const { return _shownZones; }
    const QString& searchText() const { return _searchText; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> _loadAccessConfigs();
    void _onReloadPressed();
    void _updateAccessConfigList(const QString& text);
    QCoro::Task<> _onSelectZone(Zone zone);
    QCoro::Task<> _checkAndShowExistingConfiguration(bool fromSelection);
    void _showExistingConfigurationDialog(const Zone& stored, bool fromSelection, std::vector<Event> events,
                                          std::vector<Show> shows);
    QCoro::Task<> _deleteExistingConfiguration(Zone stored, bool fromSelection);
    QCoro::Task<> _wipeAndChooseAgain(Zone zone, std::optional<Zone> previous);
    // Wipes the previous configuration; when rows of it are left, tells the agent and gives false.
    QCoro::Task<bool> _wipeOrSayWhy(std::optional<Zone> previous);
    void setIsLoading(bool loading);
    void rebuildList();
    void replaceScreen(const QString& route);

    std::shared_ptr<ZoneRepositoryInterface> _serverZones;
    std::shared_ptr<AccessConfigChoiceSetup> _setup;
    bool _loading = false;
    bool _selecting = false;
    std::uint64_t _loadGeneration = 0;
    QString _searchText;
    std::vector<Zone> _allZones;
    std::vector<Zone> _shownZones;
    QStackedWidget* _body = nullptr;
    QWidget* _list;
    QVBoxLayout* _listLayout;
    QLabel* _noResult;
};

} // namespace quorvel
