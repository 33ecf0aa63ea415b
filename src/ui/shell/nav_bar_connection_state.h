#pragma once

#include "ui/shell/lost_connection_alert.h"

#include <QColor>
#include <QObject>

#include <memory>

class QWidget;

namespace quorvel {

class NetworkConnectionManager;
struct WindowServices;

// What the bottom and the side bar share: their copy of the online flag, their background from it, and the
// lost-connection alert raised when the flag falls while the bar's screen is on top. Each bar starts from
// the flag's value when it is set up, so a fall before its screen was shown raises nothing, nor does a fall
// while a dialog or a sheet is open over it.
class NavBarConnectionState : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<NetworkConnectionManager> network;
        LostConnectionAlert::Services alert;

        // The window's connection monitor, and what the alert needs.
        static Services fromWindow(const WindowServices& window);
    };

    // `bar` is the parent and the alert's host.
    NavBarConnectionState(QWidget* bar, Services services);
    ~NavBarConnectionState() override;

    // Starts the monitor (once for the process), copies the flag and follows it.
    void setUp();

    bool isConnected() const { return _connected; }
    QColor barBackground() const;

signals:
    // The flag's copy changed: the bar redraws.
    void changed();

private:
    void updateConnectionStatus(bool connected);
    void raiseAlert();

    QWidget* _bar;
    std::shared_ptr<NetworkConnectionManager> _network;
    LostConnectionAlert _alert;
    bool _connected = true;
};

} // namespace quorvel
