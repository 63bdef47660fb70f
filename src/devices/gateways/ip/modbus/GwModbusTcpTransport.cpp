// The Modbus module: the gateway's Modbus TCP road over Qt's client.
#include "devices/gateways/ip/modbus/GwModbusTcpTransport.h"

#include <QModbusDataUnit>
#include <QModbusPdu>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QTimer>
#include <QVariant>

TGwModbusTcpTransport::TGwModbusTcpTransport(QObject *parent)
    : QObject(parent), client_(new QModbusTcpClient(this)), connectTimer_(new QTimer(this))
{
    // Our own three-try rule repeats a refused request; the client must not repeat on its own.
    client_->setTimeout(GwTiming::RequestTimeoutMs);
    client_->setNumberOfRetries(0);
    connectTimer_->setSingleShot(true);
    connect(connectTimer_, &QTimer::timeout, this, [this] { ConnectFailed(QStringLiteral("connect time-out")); });
    connect(client_, &QModbusClient::stateChanged, this, [this](QModbusDevice::State s) {
        if (!connecting_)
            return;
        if (s == QModbusDevice::ConnectedState) {
            connecting_ = false;
            connectTimer_->stop();
            Issue();
        } else if (s == QModbusDevice::UnconnectedState) {
            ConnectFailed(client_->errorString());
        }
    });
    connect(client_, &QModbusDevice::errorOccurred, this, [this](QModbusDevice::Error e) {
        if (connecting_ && e == QModbusDevice::ConnectionError)
            ConnectFailed(client_->errorString());
    });
}

TGwModbusTcpTransport::~TGwModbusTcpTransport()
{
    queue_.clear();
    client_->disconnect(this);
    client_->disconnectDevice();
}

void TGwModbusTcpTransport::SetTarget(const QString &host, int port, int unitID)
{
    if (host != host_ || port != port_) {
        host_ = host;
        port_ = port;
        if (client_->state() != QModbusDevice::UnconnectedState && !active_)
            client_->disconnectDevice();
    }
    unit_ = unitID;
}

void TGwModbusTcpTransport::Disconnect()
{
    if (!active_)
        client_->disconnectDevice();
}

void TGwModbusTcpTransport::Send(const TGwRequest &req, std::function<void(const TGwReply &)> done)
{
    queue_.push_back({req, std::move(done)});
    if (!active_)
        Next();
}

void TGwModbusTcpTransport::Next()
{
    if (queue_.empty()) {
        active_ = false;
        return;
    }
    active_ = true;
    if (client_->state() == QModbusDevice::ConnectedState) {
        Issue();
        return;
    }
    if (client_->state() != QModbusDevice::UnconnectedState)
        client_->disconnectDevice();
    client_->setConnectionParameter(QModbusDevice::NetworkAddressParameter, host_);
    client_->setConnectionParameter(QModbusDevice::NetworkPortParameter, port_);
    connecting_ = true;
    connectTimer_->start(GwTiming::ConnectTimeoutMs);
    if (!client_->connectDevice())
        ConnectFailed(client_->errorString());
}

void TGwModbusTcpTransport::ConnectFailed(const QString &why)
{
    if (!connecting_)
        return;
    connecting_ = false;
    connectTimer_->stop();
    // Later answers of this attempt must not reach the next request.
    QTimer::singleShot(0, this, [this, why] {
        if (client_->state() != QModbusDevice::UnconnectedState)
            client_->disconnectDevice();
        TGwReply r;
        r.outcome = TGwOutcome::ConnectionFailed;
        r.error = why.isEmpty() ? QStringLiteral("connection failed") : why;
        Finish(r);
    });
}

void TGwModbusTcpTransport::Issue()
{
    const TGwRequest &req = queue_.front().req;
    QModbusReply *reply = nullptr;
    if (req.kind == TGwRequest::ReadHolding) {
        reply = client_->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, req.reg, quint16(req.count)), unit_);
    } else if (req.kind == TGwRequest::WriteSingle) {
        // Function 6: one register; Qt sends a one-register write unit as a single write.
        QModbusRequest pdu(QModbusRequest::WriteSingleRegister, quint16(req.reg), quint16(req.words.at(0)));
        reply = client_->sendRawRequest(pdu, unit_);
    } else {
        QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, req.reg, quint16(req.words.size()));
        for (size_t i = 0; i < req.words.size(); ++i)
            unit.setValue(qsizetype(i), req.words[i]);
        // Function 16 even for one word would need a raw request; the sequences write one word
        // with function 6.
        reply = client_->sendWriteRequest(unit, unit_);
    }
    if (!reply) {
        TGwReply r;
        r.outcome = TGwOutcome::ConnectionFailed;
        r.error = client_->errorString();
        Finish(r);
        return;
    }
    auto handle = [this, reply] {
        TGwReply r;
        switch (reply->error()) {
        case QModbusDevice::NoError:
            r.outcome = TGwOutcome::Done;
            if (queue_.front().req.kind == TGwRequest::ReadHolding) {
                const QModbusDataUnit u = reply->result();
                std::vector<uint16_t> words;
                for (qsizetype i = 0; i < u.valueCount(); ++i)
                    words.push_back(u.value(i));
                r = GwReadAnswer(queue_.front().req, std::move(words));
            }
            break;
        case QModbusDevice::ProtocolError:
            r.outcome = TGwOutcome::Refused;
            r.error = reply->errorString();
            // The Modbus client reports an exception answer as a protocol error whose PDU holds
            // the exception code as its one data byte. Read the byte rather than through
            // QModbusPdu::isException(): the client leaves an exception answer's function code
            // sign-extended (0x86 as 0xFFFFFF86), a value outside the accessor's enum.
            if (const QByteArray d = reply->rawResult().data(); d.size() == 1)
                r.exception = int(quint8(d.at(0)));
            break;
        case QModbusDevice::TimeoutError:
            r.outcome = TGwOutcome::Refused;
            r.error = reply->errorString();
            r.noAnswer = true;
            break;
        default:
            r.outcome = TGwOutcome::ConnectionFailed;
            r.error = reply->errorString();
            break;
        }
        reply->deleteLater();
        Finish(r);
    };
    if (reply->isFinished())
        QTimer::singleShot(0, this, handle);
    else
        connect(reply, &QModbusReply::finished, this, handle);
}

void TGwModbusTcpTransport::Finish(const TGwReply &r)
{
    if (queue_.empty())
        return;
    auto done = std::move(queue_.front().done);
    queue_.pop_front();
    if (r.outcome == TGwOutcome::ConnectionFailed && client_->state() != QModbusDevice::UnconnectedState)
        client_->disconnectDevice();
    // The next request goes out before the answer is told, so a listener that sends again
    // queues behind it rather than overtaking it.
    active_ = false;
    if (done)
        done(r);
    if (!active_ && !queue_.empty())
        Next();
}

extern "C" Q_DECL_EXPORT TGwTransport *FendralMakeGwModbusTcpTransport() { return new TGwModbusTcpTransport(); }
