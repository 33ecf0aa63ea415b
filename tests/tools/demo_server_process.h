#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTest>

#include <string>

namespace quorvel::test {

// The built quorvel-demo-server, started as a process on a free port of 127.0.0.1.
class DemoServerProcess {
public:
    static QString caFile() { return QStringLiteral(QUORVEL_DEMO_TLS_DIR "/ca.pem"); }
    static QByteArray caCertificate() {
        QFile file(caFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A port nobody listens on just now.
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    ~DemoServerProcess() { stop(); }

    // Starts the server and waits for its start text; false when it ended or never said where it listens.
    bool start(QStringList arguments) {
        _output.clear();
        _process.setProgram(QStringLiteral(QUORVEL_DEMO_SERVER_PROGRAM));
        _process.setArguments(arguments);
        _process.start();
        const bool listening = QTest::qWaitFor(
            [&] {
                _output += _process.readAllStandardOutput();
                return (_output.contains("Sample barcodes") && _output.contains("0000000000000")) ||
                       _process.state() == QProcess::NotRunning;
            },
            120'000);
        return listening && _process.state() == QProcess::Running;
    }

    // Runs the server to its end (for the starts that must fail); gives its exit code.
    int runToEnd(QStringList arguments) {
        _process.setProgram(QStringLiteral(QUORVEL_DEMO_SERVER_PROGRAM));
        _process.setArguments(arguments);
        _process.start();
        if (!_process.waitForFinished(120'000)) {
            _process.kill();
            _process.waitForFinished();
            return -1;
        }
        _output = _process.readAllStandardOutput();
        return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
    }

    void stop() {
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            if (!_process.waitForFinished(10'000)) {
                _process.kill();
                _process.waitForFinished();
            }
        }
    }

    const QByteArray& output() const { return _output; }
    QByteArray errors() { return _process.readAllStandardError(); }

private:
    QProcess _process;
    QByteArray _output;
};

} // namespace quorvel::test
