#pragma once

#include <QObject>

namespace quorvel {

// Tells the program that the server ended the agent's session: it refused the renewal of the token, so
// nothing more can be sent until the agent logs in again.
class ServerSessionEnd : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void notifyEnded() { emit ended(); }

signals:
    void ended();
};

} // namespace quorvel
