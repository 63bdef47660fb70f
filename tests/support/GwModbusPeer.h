// Debian's pymodbus server as the gateway for tests: a process of its own on a free port of
// 127.0.0.1, started with a register image, ready once it accepts a connection.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <map>

class TGwModbusPeer {
public:
    // The system's own Python carries the Debian package (scripts/setup installs it).
    static bool Available() { return QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/pymodbus")); }

    ~TGwModbusPeer() { Stop(); }

    bool Start(const std::map<int, uint16_t> &regs)
    {
        QFile img(dir_.filePath(QStringLiteral("image.txt")));
        if (!img.open(QIODevice::WriteOnly))
            return false;
        for (const auto &[r, v] : regs)
            img.write(QByteArray::number(r) + ' ' + QByteArray::number(v) + '\n');
        img.close();
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            port_ = probe.serverPort();
        }
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(FENDRAL_SOURCE_DIR "/tests/support/gw_modbus_peer.py"), QStringLiteral("--port"),
                     QString::number(port_), QStringLiteral("--image"), img.fileName()});
        if (!proc_.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && proc_.state() == QProcess::Running) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port_);
            if (s.waitForConnected(200))
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    void Stop()
    {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.terminate();
            if (!proc_.waitForFinished(3000))
                proc_.kill();
            proc_.waitForFinished(1000);
        }
    }
    quint16 Port() const { return port_; }

private:
    QTemporaryDir dir_;
    QProcess proc_;
    quint16 port_ = 0;
};
