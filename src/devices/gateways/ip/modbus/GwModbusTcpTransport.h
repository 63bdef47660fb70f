// The Modbus module's transport: Modbus TCP over Qt's client. It connects when a request finds it
// unconnected and keeps the connection for the next one; requests wait their turn, one at a time.
// Built into the Modbus module only (Qt's Modbus and network libraries are loaded with it).
#pragma once

#include "devices/gateways/ip/GwTransport.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QModbusTcpClient;
class QTimer;

class TGwModbusTcpTransport final : public QObject, public TGwTransport {
    Q_OBJECT
public:
    explicit TGwModbusTcpTransport(QObject *parent = nullptr);
    ~TGwModbusTcpTransport() override;
    void SetTarget(const QString &host, int port, int unitID) override;
    void Send(const TGwRequest &req, std::function<void(const TGwReply &)> done) override;
    void Disconnect();

private:
    struct Pending {
        TGwRequest req;
        std::function<void(const TGwReply &)> done;
    };
    void Next();
    void Issue();
    void Finish(const TGwReply &r);
    void ConnectFailed(const QString &why);

    QModbusTcpClient *client_ = nullptr;
    QTimer *connectTimer_ = nullptr;
    QString host_;
    int port_ = 502;
    int unit_ = 1;
    std::deque<Pending> queue_;
    bool active_ = false;
    bool connecting_ = false;
};
