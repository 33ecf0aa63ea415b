#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

class AccessControlApiClientInterface;
class GateRepositoryInterface;
class Navigator;
class SettingsManager;
class SynchronizationManager;
class TokenRepositoryInterface;
class UserRepositoryInterface;

// The log-out shared by the side bar and the menu's disconnect card: upload the waiting stamps and refuse
// while any are left, ask for confirmation (and the classic password while the security pop-up is on),
// then forget the user, token and gate (and the account a next login would resume) and open the login screen.
// Owned by its host widget; every step after a wait goes on only while the host is still there.
class LogoutFlow : public QObject {
    Q_OBJECT
public:
    // How the host moves to another screen: the card by route name through the route table, the side bar
    // with the route's page built on the spot and shown without a transition.
    enum class Moves { byRouteName, builtOnTheSpot };

    // What a log-out uploads through and forgets, from the screen that starts it.
    struct Services {
        std::shared_ptr<SynchronizationManager> synchronization;
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<UserRepositoryInterface> signedInUser;
        std::shared_ptr<TokenRepositoryInterface> sessionToken;
        std::shared_ptr<GateRepositoryInterface> chosenGate;
        // Null where the program has no server client: the token then stays in use, which is logged.
        std::shared_ptr<AccessControlApiClientInterface> server;
    };

    LogoutFlow(QWidget* host, Services services, Moves moves = Moves::byRouteName);
    ~LogoutFlow() override;

    // Uploads the waiting stamps through the host's own manager and keeps the number left.
    QCoro::Task<> isSynchronized();
    // The whole flow from a tap; returns at once.
    void onTapWithSynchronizing();

    // The answer of the last upload: -1 before the first, or when an upload was under way or failed.
    std::int64_t stampsLeft() const { return _stampsLeft; }
    bool isSynchronizedFlag() const { return _isSynchronized; }

signals:
    void synchronizationChanged(bool synchronised);

private:
    QCoro::Task<> _synchronizeBeforeTap();
    void _onTapAfterSynchronized();
    void _showErrorDialog();
    void _showConfirmationDialog();
    void _onConfirmed();
    void _showCheckPasswordDialog();
    void _onValidPassword();
    QCoro::Task<> _deleteSavedDatas();

    bool securityPopUpEnable();
    QString refusalText() const;
    // Null when the host has left its window.
    Navigator* navigator() const;
    void moveTo(const QString& routeName);

    QPointer<QWidget> _host;
    Services _services;
    Moves _moves;
    std::int64_t _stampsLeft = -1;
    bool _isSynchronized = false;
    std::optional<bool> _securityPopUpEnable; // read at first use, then kept
};

} // namespace quorvel
