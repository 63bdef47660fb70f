/*
 * Answers Modbus TCP requests from an array of registers on the Qt event loop. Each accepted
 * socket gets a receive buffer; OnData cuts complete frames out of it, picks a fault for the
 * request, logs it, and has Serve form the answer unless the fault replaces or withholds it.
 * Requests are counted across connections, so numbered faults don't depend on which client asks.
 * Listen must succeed before clients can connect, and may follow Stop to reopen the same port.
 */
#include "tests/sim/SimModbusGateway.h"

#include <QHostAddress>

namespace {
// The uint8_t casts prevent sign extension: 00 80 gives 128. The caller makes sure that at + 1
// lies inside b.
uint16_t Be16(const QByteArray &b, int at) { return uint16_t((uint8_t(b[at]) << 8) | uint8_t(b[at + 1])); }
void PutBe16(QByteArray &b, uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}
} // namespace

TSimModbusGateway::TSimModbusGateway(uint16_t unlockCode, QObject *parent) : QObject(parent), unlock_(unlockCode)
{
    Regs[98] = 0x0B;
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = server_.nextPendingConnection()) {
            // The entry is made before any data arrives, so that Stop also finds silent
            // connections.
            buffers_[s];
            connect(s, &QTcpSocket::readyRead, this, [this, s] { OnData(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                buffers_.erase(s);
                s->deleteLater();
            });
        }
    });
}

TSimModbusGateway::~TSimModbusGateway() { Stop(); }

bool TSimModbusGateway::Listen()
{
    // Port 0 on the first call lets the system choose; the stored number is asked for again later.
    if (!server_.listen(QHostAddress::LocalHost, port_))
        return false;
    port_ = server_.serverPort();
    return true;
}

void TSimModbusGateway::Stop()
{
    server_.close();
    for (auto &[s, b] : buffers_) {
        // Without this, abort's disconnected signal would erase from buffers_ during the loop.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    buffers_.clear();
}

void TSimModbusGateway::FailWhen(std::function<bool(const Request &)> rule, Fault f, int times)
{
    rules_.push_back({std::move(rule), f, times});
}

bool TSimModbusGateway::Writable(int reg) const
{
    // Only the configuration (99..890) waits for the unlock code; the objects' data registers
    // are written while the application runs.
    if (!EnforceLock || reg < 99 || reg > 890)
        return true;
    return Regs[98] == unlock_;
}

void TSimModbusGateway::OnData(QTcpSocket *s)
{
    QByteArray &buf = buffers_[s];
    buf += s->readAll();
    while (buf.size() >= 7) {
        // The length field counts the unit byte and the PDU: a read request has 6, so the frame is
        // 12 bytes.
        const int len = Be16(buf, 4);
        if (buf.size() < 6 + len)
            return;
        const QByteArray head = buf.left(7);
        const QByteArray pdu = buf.mid(7, len - 1);
        buf.remove(0, 6 + len);

        Request req;
        req.fc = pdu.isEmpty() ? 0 : uint8_t(pdu[0]);
        if (pdu.size() >= 5) {
            req.reg = Be16(pdu, 1);
            req.count = req.fc == 6 ? 1 : Be16(pdu, 3);
            if (req.fc == 6)
                req.words.push_back(Be16(pdu, 3));
            if (req.fc == 16)
                for (int i = 0; i < req.count && 6 + 2 * i + 1 < pdu.size(); ++i)
                    req.words.push_back(Be16(pdu, 6 + 2 * i));
        }
        // Counted before the lookup, so FailNth(1, ...) hits the next request.
        ++served_;
        Fault f = Fault::None;
        if (auto it = nth_.find(served_); it != nth_.end()) {
            f = it->second;
            nth_.erase(it);
        }
        // A numbered fault wins over the rules, then the first matching rule; only the rule that
        // strikes uses up a count.
        for (Rule &r : rules_)
            if (f == Fault::None && r.left != 0 && r.pick(req)) {
                f = r.fault;
                if (r.left > 0)
                    --r.left;
            }
        req.fault = f;
        log_.push_back(req);
        if (f == Fault::NoAnswer)
            continue;
        if (f == Fault::Drop) {
            // This leaves buf dangling, so the function has to return without another loop pass.
            buffers_.erase(s);
            s->disconnect(this);
            s->abort();
            s->deleteLater();
            return;
        }
        QByteArray answer = f == Fault::Exception || f == Fault::NoSuchRegister ? QByteArray() : Serve(req, pdu);
        if (answer.isEmpty()) { // an exception: slave device failure
            answer.append(char(req.fc | 0x80));
            // A refusal by Serve gets code 2, as NoSuchRegister does.
            answer.append(char(f == Fault::Exception ? 4 : 2));
        }
        QByteArray frame = head.left(4);
        PutBe16(frame, uint16_t(answer.size() + 1));
        frame.append(head[6]);
        frame += answer;
        s->write(frame);
    }
}

// The answer PDU, or empty for an exception.
QByteArray TSimModbusGateway::Serve(Request &req, const QByteArray &)
{
    QByteArray a;
    switch (req.fc) {
    case 3:
        // 125 registers make 250 data bytes, which fits the one-byte count.
        if (req.count < 1 || req.count > 125 || req.reg + req.count > 65536)
            return {};
        a.append(char(3));
        a.append(char(2 * req.count));
        for (int i = 0; i < req.count; ++i)
            PutBe16(a, Regs[size_t(req.reg + i)]);
        return a;
    case 6:
        if (!Writable(req.reg) && req.reg != 98)
            return {};
        Regs[size_t(req.reg)] = req.words.at(0);
        a.append(char(6));
        PutBe16(a, uint16_t(req.reg));
        PutBe16(a, req.words.at(0));
        return a;
    case 16:
        if (req.count < 1 || int(req.words.size()) != req.count || req.reg + req.count > 65536)
            return {};
        // The whole block is checked before anything is stored, so a refused write changes no
        // register.
        for (int i = 0; i < req.count; ++i)
            if (!Writable(req.reg + i))
                return {};
        for (int i = 0; i < req.count; ++i)
            Regs[size_t(req.reg + i)] = req.words[size_t(i)];
        a.append(char(16));
        PutBe16(a, uint16_t(req.reg));
        PutBe16(a, uint16_t(req.count));
        return a;
    default:
        return {};
    }
}
