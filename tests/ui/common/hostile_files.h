#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::test {

// Files that a text from outside may name in an <img src>: a picture and a FIFO, in a folder watched for
// every file opened in it. A window that reads the FIFO would wait for a writer for ever: a watchdog opens
// its writing end as soon as a reader waits, so the window goes on, and the test sees the read instead of
// hanging.
class HostileFiles {
public:
    HostileFiles() {
        QFile picture(picturePath());
        picture.open(QIODevice::WriteOnly);
        picture.write(QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLv"
            "AAAAAElFTkSuQmCC"));
        picture.close();
        ::mkfifo(QFile::encodeName(fifoPath()).constData(), 0600);
        _watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(_watch, QFile::encodeName(_folder.path()).constData(), IN_OPEN);
        _watchdog = std::thread([this] {
            while (!_stopping) {
                const int writer = ::open(QFile::encodeName(fifoPath()).constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) { // only succeeds while a reader waits
                    ++_releasedReaders;
                    ::close(writer);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~HostileFiles() {
        _stopping = true;
        _watchdog.join();
        ::close(_watch);
    }
    HostileFiles(const HostileFiles&) = delete;
    HostileFiles& operator=(const HostileFiles&) = delete;

    QString picturePath() const { return _folder.filePath(QStringLiteral("picture.png")); }
    QString fifoPath() const { return _folder.filePath(QStringLiteral("fifo")); }

    // A text naming one of the files as a picture, after `before`, as a buyer or a server could write it.
    QString naming(const QString& before, bool fifo) const {
        return before + QStringLiteral("<img src=\"%1\">").arg(fifo ? fifoPath() : picturePath());
    }

    // The files opened in the folder since the last call, and readers of the FIFO the watchdog let go.
    QStringList opened() {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t read = ::read(_watch, buffer, sizeof buffer);
            if (read <= 0) {
                break;
            }
            for (ssize_t at = 0; at < read;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                names << QString::fromLocal8Bit(event->len > 0 ? event->name : "?");
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        for (int released = _releasedReaders.exchange(0); released > 0; --released) {
            names << QStringLiteral("a reader of the FIFO, held until the watchdog let it go");
        }
        return names;
    }

private:
    QTemporaryDir _folder;
    int _watch = -1;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _releasedReaders{0};
    std::thread _watchdog;
};

} // namespace quorvel::test
