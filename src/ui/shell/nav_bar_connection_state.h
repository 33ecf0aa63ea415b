#pragma once

#include "ui/shell/lost_connection_alert.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace quorvel {

class NetworkConnectionManager;
struct WindowServices;

// What the bottom and the side bar share: their copy of the online flag, their background from it, and the
// lost-connection alert raised when the flag falls while the bar's screen is on top. Each bar starts from
// the flag's value when it is set up, so a fall before its screen was shown raises nothing. A fall while a
// modal sheet is open raises the alert once the sheet has closed, if the server is still out of reach.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateConnectionStatus(bool connected);
    void raiseAlert();
    void waitForSheet(QWidget* sheet);
    void sheetClosed();

    QWidget* _bar;
    std::shared_ptr<NetworkConnectionManager> _network;
    LostConnectionAlert _alert;
    bool _connected = true;
    QPointer<QWidget> _waitedSheet;
};

} // namespace quorvel
