#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace quorvel::test {

// Takes every thread of Qt's global pool until it is destroyed, as a long job there would: whatever needs the
// global pool waits meanwhile. So that nothing hangs for good, the threads are given back after 30 s at the
// latest. Nothing may be painted while it holds: the raster engine waits for the global pool.
class GlobalPoolHold {
public:
    GlobalPoolHold() : _threads(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int thread = 0; thread < _threads; ++thread) {
            QThreadPool::globalInstance()->start([this] {
                _taken.release();
                (void)_given.tryAcquire(1, 30000);
            });
        }
        _taken.acquire(_threads);
    }
    ~GlobalPoolHold() {
        _given.release(_threads);
        QThreadPool::globalInstance()->waitForDone();
    }
    GlobalPoolHold(const GlobalPoolHold&) = delete;
    GlobalPoolHold& operator=(const GlobalPoolHold&) = delete;

private:
    const int _threads;
    QSemaphore _taken;
    QSemaphore _given;
};

} // namespace quorvel::test
