#pragma once

#include "ui/maintenance/pmp_check.h"

#include <QList>
#include <QMetaObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quorvel {

class AccessControlApiClientInterface;
class BarcodeAuditDownloader;
class BarcodeAuditRepositoryInterface;
class Clock;
class CurrentDeviceManager;
class DatabaseBrowserInterface;
class ScanReaderManager;
class SettingsManager;
class SynchronizationManager;
class TicketRepositoryInterface;
class ZoneRuleRepositoryInterface;
struct DeploymentConfig;

// The developers' page: the built-in reader, a read-only database browser, a login with the deployment's
// test account, a synchronisation, a test stamp and an external check. Its texts are fixed, not messages.
// objectNames: testsInitReader, testsActivateReader, testsReaderState, testsBarcodeRead, testsAccessDatabase,
// testsConnect, testsSynchro, testsUploadStamp, testsPmp, testsPmpBusy.
class TestsWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<ScanReaderManager> scanReader;
        std::shared_ptr<SettingsManager> settings;
        // Its test page entries are read at each press.
        std::shared_ptr<DeploymentConfig> deployment;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<AccessControlApiClientInterface> client;
        std::shared_ptr<CurrentDeviceManager> currentDevice;
        std::shared_ptr<DatabaseBrowserInterface> databaseBrowser;
        std::shared_ptr<TicketRepositoryInterface> localTickets;
        std::shared_ptr<ZoneRuleRepositoryInterface> localZoneRules;
        std::shared_ptr<BarcodeAuditRepositoryInterface> localStamps;
        // Made anew at each press: each holds the locks and counts of its own run.
        std::function<std::shared_ptr<SynchronizationManager>()> newSynchronization;
        std::function<std::shared_ptr<BarcodeAuditDownloader>()> newStampUploader;
        PmpCheck externalCheck;
    };

    explicit TestsWidget(Services services, QWidget* parent = nullptr);
    ~TestsWidget() override;

    // The page's own refresh from its state; each one also (re)checks the reader's subscription.
    void redraw();

    bool isReaderActive() const { return _readerActive; }
    bool isBusy() const { return _busy; }
    const QString& lastRead() const { return _lastRead; }

signals:
    // After a button's work has ended (or stopped early).
    void connectEnded();
    void uploadStarted();
    void pmpEnded();

private:
    void _initScanReader();
    void _onBarcodeRead(const QString& text);
    void _activateScanReader();
    void _accessDatabase();
    QCoro::Task<> _connect();
    QCoro::Task<> _testSynchro();
    QCoro::Task<> _testUpload();
    QCoro::Task<> _testPmp();

    QPushButton* button(const QString& name, const QString& label, std::function<void()> action);

    Services _services;
    QList<QMetaObject::Connection> _subscription;
    bool _readerActive = false;
    bool _busy = false;
    QString _lastRead;

    QPushButton* _activate = nullptr;
    QLabel* _readerState = nullptr;
    QLabel* _barcodeRead = nullptr;
    QStackedWidget* _pmp = nullptr;
};

} // namespace quorvel
