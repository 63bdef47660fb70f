// A scriptable stand-in for the IP gateway's Modbus TCP server, for the gateway window's link
// and sequences: holding registers 0..65535 over function 3 (read), 6 (write one) and 16 (write
// several), the lock protocol (configuration registers from 99 on take writes only while the lock
// register holds the unlock code; 0x0B runs the application again), a log of every request, and
// faults per request: an exception answer, no answer, a dropped connection, or a stopped server.
// Written from the wire format; it shares no code with the program's Modbus client.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class TSimModbusGateway : public QObject {
    Q_OBJECT
public:
    // Exception: exception 4 (server device failure); NoSuchRegister: exception 2 (illegal data
    // address), as from a gateway without that register.
    enum class Fault { None, Exception, NoAnswer, Drop, NoSuchRegister };
    struct Request {
        int fc = 0;
        int reg = 0;
        int count = 0;
        std::vector<uint16_t> words;
        Fault fault = Fault::None;
    };

    explicit TSimModbusGateway(uint16_t unlockCode, QObject *parent = nullptr);
    ~TSimModbusGateway() override;
    bool Listen(); // on 127.0.0.1, a free port
    void Stop();   // closes the port and every connection
    quint16 Port() const { return port_; }

    std::array<uint16_t, 65536> Regs{};
    // The n-th request from now (1 = the next one) gets the fault.
    void FailNth(int n, Fault f) { nth_[served_ + n] = f; }
    // Every request the rule picks gets the fault, at most times times (-1 without limit).
    void FailWhen(std::function<bool(const Request &)> rule, Fault f, int times = -1);
    // Lock enforcement (on by default).
    bool EnforceLock = true;
    const std::vector<Request> &Log() const { return log_; }
    void ClearLog() { log_.clear(); }

private:
    void OnData(QTcpSocket *s);
    QByteArray Serve(Request &req, const QByteArray &pdu);
    bool Writable(int reg) const;

    QTcpServer server_;
    quint16 port_ = 0;
    uint16_t unlock_;
    std::map<QTcpSocket *, QByteArray> buffers_;
    std::vector<Request> log_;
    std::map<int, Fault> nth_;
    struct Rule {
        std::function<bool(const Request &)> pick;
        Fault fault;
        int left;
    };
    std::vector<Rule> rules_;
    int served_ = 0;
};
