#include "devices/gateways/ip/GwTransport.h"

#include "devices/gateways/ip/GwImage.h"

#include <QModbusDataUnit>
#include <QModbusPdu>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariant>

TGwReply GwReadAnswer(const TGwRequest &req, std::vector<uint16_t> words)
{
    TGwReply r;
    r.outcome = TGwOutcome::Done;
    r.words = std::move(words);
    if (int32_t(r.words.size()) != req.count) {
        r.outcome = TGwOutcome::Refused;
        r.error = QStringLiteral("short answer");
    }
    return r;
}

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

TGwVirtualTransport::TGwVirtualTransport(const TGwRegImage &image, uint32_t variantVersion, int32_t rfID,
                                         QObject *parent)
    : QObject(parent), image_(image), varVer_(variantVersion)
{
    written_[98] = 0x0B;
    written_[96] = 1;
    written_[88] = uint16_t((uint32_t(rfID) >> 16) & 0xFF);
    written_[89] = uint16_t(uint32_t(rfID) & 0xFFFF);
}

uint16_t TGwVirtualTransport::Word(int32_t reg)
{
    switch (reg) {
    case 90:
        return uint16_t(varVer_ >> 16);
    case 92:
        return uint16_t(varVer_ & 0xFFFF);
    case 74:
        return QRandomGenerator::global()->bounded(4) == 0 ? 1 : 0;
    default:
        break;
    }
    const auto it = written_.find(reg);
    return it != written_.end() ? it->second : image_[reg];
}

void TGwVirtualTransport::Send(const TGwRequest &req, std::function<void(const TGwReply &)> done)
{
    // Test values of the battery: the voltage varies between reads, the limit stays.
    static constexpr uint32_t kVbatt[] = {0x40050000, 0x40066666, 0x40111213, 0x40212223, 0x404214CD};
    TGwReply r;
    r.outcome = TGwOutcome::Done;
    if (req.kind == TGwRequest::ReadHolding) {
        for (int32_t i = 0; i < req.count; ++i) {
            const int32_t reg = req.reg + i;
            if (reg == 70 || reg == 72) {
                const uint32_t v = reg == 70 ? kVbatt[QRandomGenerator::global()->bounded(5)] : 0x40066666u;
                r.words.push_back(uint16_t(v >> 16));
                if (i + 1 < req.count) {
                    r.words.push_back(uint16_t(v & 0xFFFF));
                    ++i;
                }
                continue;
            }
            r.words.push_back(Word(reg));
        }
    } else {
        for (size_t i = 0; i < req.words.size(); ++i)
            written_[req.reg + int32_t(i)] = req.words[i];
    }
    QTimer::singleShot(0, this, [done = std::move(done), r] { done(r); });
}

QString GwExceptionName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("illegal function");
    case 2:
        return QStringLiteral("illegal data address");
    case 3:
        return QStringLiteral("illegal data value");
    case 4:
        return QStringLiteral("server device failure");
    case 5:
        return QStringLiteral("acknowledge");
    case 6:
        return QStringLiteral("server device busy");
    case 8:
        return QStringLiteral("memory parity error");
    case 10:
        return QStringLiteral("gateway path unavailable");
    case 11:
        return QStringLiteral("gateway target device failed to respond");
    default:
        return QString();
    }
}

QString GwFailureText(const TGwReply &r)
{
    switch (r.outcome) {
    case TGwOutcome::Done:
        return QString();
    case TGwOutcome::Refused:
        if (r.exception > 0) {
            const QString name = GwExceptionName(r.exception);
            return QStringLiteral("Modbus exception ") + QString::number(r.exception) +
                   (name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')'));
        }
        if (r.noAnswer)
            return QStringLiteral("no answer");
        return r.error.isEmpty() ? QStringLiteral("refused") : r.error;
    case TGwOutcome::ConnectionFailed:
        return QStringLiteral("no connection: ") + (r.error.isEmpty() ? QStringLiteral("connection failed") : r.error);
    }
    return QString();
}
