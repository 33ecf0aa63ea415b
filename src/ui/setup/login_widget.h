#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QLineEdit;

namespace quorvel {

class LoginConnectArea;
class LoginFieldWidget;
class LoginHiddenAreaWidget;
class ScanReaderManager;
class SettingsManager;

// The login form: login, password and agent name, the connection to the server, and the hidden area that
// asks for the secret code of the advanced settings.
class LoginWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoginWidget(QWidget* parent = nullptr);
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
    void _checkActivateAuthenticateButton();
    void _onAuthenticatePressed();
    QCoro::Task<> _connect();
    void _showErrorDialog(const QString& title, const QString& text);
    void _showEditorSecretCodeDialog();
    void _onValidSecretCode();
    void _setLoading(bool loading);
    void _applyLayoutSizes();

    std::shared_ptr<SettingsManager> _settings;
    std::shared_ptr<ScanReaderManager> _reader;
    QLabel* _logo = nullptr;
    LoginFieldWidget* _loginField = nullptr;
    LoginFieldWidget* _passwordField = nullptr;
    LoginFieldWidget* _agentField = nullptr;
    LoginConnectArea* _connectArea = nullptr;
    LoginHiddenAreaWidget* _hiddenArea = nullptr;
    QLabel* _versionLine = nullptr;
    bool _connectEnabled = false;
    bool _loading = false;
    int _logoHeight = 0;
    QString _versionText;
    QString _buildText;
    QString _environmentText;
};

} // namespace quorvel
