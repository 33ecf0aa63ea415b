#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvel {

class Navigator;
class ServerSessionEnd;

// When the server ends the agent's session, the agent is told so and taken to the login screen. The zone,
// events, gate, downloaded data and the stamps waiting for upload stay for after the login.
class SessionEndNotice : public QObject {
    Q_OBJECT
public:
    SessionEndNotice(ServerSessionEnd& source, Navigator& navigator);

private:
    void _tell();

    QPointer<Navigator> _navigator;
    QPointer<QWidget> _dialog; // one notice, however many requests were refused
};

} // namespace quorvel
