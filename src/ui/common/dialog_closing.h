#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

namespace quorvel {

// Lets a coroutine await the closing of a dialog opened without blocking. Whoever closes the dialog calls
// finish(); later calls do nothing.
class DialogClosing : public QObject {
    Q_OBJECT
public:
    void finish();
    bool isFinished() const { return _finished; }
    // Completes once finish() was called (at once when it was already).
    QCoro::Task<> wait();

signals:
    void finished();

private:
    bool _finished = false;
};

} // namespace quorvel
