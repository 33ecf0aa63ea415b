#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/model/catalogue.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace quorvel {

class CommonSearchFilterWidget;
class GateDownloader;
class GatePriceDownloader;
class GatePriceRepositoryInterface;
class GateRepositoryInterface;
class SettingsManager;
class SynchronizationGateInterface;
class ZoneRepositoryInterface;

// The gates of the chosen zone to pick from. They are read from the local database; when it holds none, the
// gates and their gate prices are downloaded once by themselves (and again on the refresh icon), with a bar
// for the gate prices. A gate cannot be chosen until its gate prices are in.
class GateListWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<ZoneRepositoryInterface> chosenZone; // whose gates are listed
        // Where a tap keeps the gate this device scans at.
        std::shared_ptr<GateRepositoryInterface> chosenGate;
        // Where the gates' synchronisation stands; each download of the gates starts it again.
        std::shared_ptr<SynchronizationGateInterface> gateCursor;
        std::shared_ptr<GateRepositoryInterface> localGates;
        std::shared_ptr<GatePriceRepositoryInterface> localGatePrices;
        std::shared_ptr<GateDownloader> gateDownloader;
        std::shared_ptr<GatePriceDownloader> gatePriceDownloader;
        std::shared_ptr<SettingsManager> settings;
    };

    explicit GateListWidget(Services services, QWidget* parent = nullptr);
    ~GateListWidget() override;

    const std::vector<Gate>& shownGates() const { return _shownGates; }
    bool isLoading() const { return _loading; }
    bool isDownloadingGates() const { return _downloadingGates; }
    bool isDownloadingGatePrices() const { return _downloadingGatePrices; }
    // The gate-price bar's current and total.
    std::pair<int, int> gatePriceCounts() const { return {_gatePricesCurrent, _gatePricesTotal}; }

protected:
    bool event(QEvent* event) override;

private:
    QCoro::Task<> initState();
    QCoro::Task<> _loadGatesFromLocalDb();
    QCoro::Task<> _downloadDatasFromApi(bool retry = false);
    QCoro::Task<> _downloadGates(Json criteria, bool retry);
    QCoro::Task<> _downloadScanGatePrices(bool retry);
    void _updateGateList(QString text);
    void _onSelectGate(const Gate& gate);
    void _onReloadPressed();
    void _showDownloadErrorDialog();
    void _onTapRetryButton();
    void _onTapCancelDialogButton();
    void _closeErrorDialog();
    void setIsLoading(bool value);
    void setIsDownloading(bool value);
    void setIsDownloadingGatePrices(bool value);
    void _rebuildHeader();
    void _rebuildBody();

    Services _services;

    std::vector<Gate> _allGates;
    std::vector<Gate> _shownGates;
    QString _searchText;
    std::optional<Zone> _selectedZone;
    bool _zoneRead = false;
    bool _started = false;
    bool _dialogShown = false;
    QPointer<QWidget> _errorDialog;
    bool _loading = false;
    bool _downloadingGates = false;
    bool _downloadTried = false;
    bool _downloadingGatePrices = false;
    int _gatePricesCurrent = 0;
    int _gatePricesTotal = 0;
    bool _gatesSubscribed = false;
    bool _gatePricesSubscribed = false;

    QVBoxLayout* _headerSlot;
    CommonSearchFilterWidget* _search = nullptr;
    QVBoxLayout* _bodySlot;
    QWidget* _body = nullptr;
    bool _mobileHeader = false;
    bool _headerBuilt = false;
};

} // namespace quorvel
