#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>

class QWidget;

namespace quorvel {

// Stand-in of the log-out flow shared by the side bar and the menu card, until the real one arrives.
class LogoutFlow : public QObject {
    Q_OBJECT
public:
    explicit LogoutFlow(QWidget* host);
    QCoro::Task<> isSynchronized();
    void onTapWithSynchronizing();
    std::int64_t stampsLeft() const;
    bool isSynchronizedFlag() const;

signals:
    void synchronizationChanged(bool synchronised);
};

} // namespace quorvel
