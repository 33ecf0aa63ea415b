#pragma once

#include "core/application/service/login_connection.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QLineEdit;

namespace quorvel {

class BackupTriggerInterface;
class LoginConnectArea;
class LoginFieldWidget;
class LoginHiddenAreaWidget;
class ScanReaderManager;
class SettingsManager;
class TimerSource;
struct DeploymentConfig;

// The login form: login, password and agent name, the connection to the server, and the hidden area that
// asks for the secret code of the advanced settings.
class LoginWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<ScanReaderManager> scanReader;   // fills the focused field
        std::shared_ptr<TimerSource> timers;             // the hidden area's taps run out
        std::shared_ptr<DeploymentConfig> deployment;    // names the server environment under the form
        std::shared_ptr<BackupTriggerInterface> backups; // a backup is asked for when the form opens
        // Each connection runs over these.
        LoginConnection::Services connection;
    };

    explicit LoginWidget(Services services, QWidget* parent = nullptr);
    ~LoginWidget() override;

    bool isLoading() const { return _loading; }
    bool isConnectEnabled() const { return _connectEnabled; }
    QString versionText() const { return _versionText; }
    QString buildText() const { return _buildText; }
    QString environmentText() const { return _environmentText; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _initBarcodeReader();
    void _loadAppInfo();
    void _onBarcodeRead(const QString& text);
    bool _isFormField(const QWidget* widget) const;
    // A scanner typed a badge into `field`, which keeps it.
    void _onBadgeTyped(QWidget* field);
    void _checkActivateAuthenticateButton();
    void _onAuthenticatePressed();
    QCoro::Task<> _connect();
    void _showErrorDialog(const QString& title, const QString& text);
    void _showEditorSecretCodeDialog();
    void _onValidSecretCode();
    void _setLoading(bool loading);
    void _applyLayoutSizes();

    Services _services;
    QLabel* _logo = nullptr;
    LoginFieldWidget* _loginField = nullptr;
    LoginFieldWidget* _passwordField = nullptr;
    LoginFieldWidget* _agentField = nullptr;
    LoginConnectArea* _connectArea = nullptr;
    LoginHiddenAreaWidget* _hiddenArea = nullptr;
    QLabel* _versionLine = nullptr;
    bool _connectEnabled = false;
    bool _loading = false;
    bool _initialFocusGiven = false;
    QPointer<QWidget> _focusBeforeConnect;
    int _logoHeight = 0;
    QString _versionText;
    QString _buildText;
    QString _environmentText;
};

} // namespace quorvel
