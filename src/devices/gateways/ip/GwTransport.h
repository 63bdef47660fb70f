// The Modbus TCP road to the gateway: read holding registers (function 3), write single register
// (6), write multiple registers (16). A request answers asynchronously with one of three outcomes:
// done, refused (the gateway answered with an exception, or did not answer within the request
// time-out) or a connection failure (the gateway could not be reached or dropped the connection).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QTimer;
class TGwRegImage;

// Not an aggregate: sequences build requests inside co_await expressions (see GwCo.h).
struct TGwRequest {
    enum Kind { ReadHolding, WriteSingle, WriteMultiple };
    TGwRequest() = default;
    TGwRequest(Kind k, int32_t r, int32_t c, std::vector<uint16_t> w) : kind(k), reg(r), count(c), words(std::move(w))
    {
    }
    Kind kind = ReadHolding;
    int32_t reg = 0;
    int32_t count = 1;           // registers to read
    std::vector<uint16_t> words; // words to write
};

enum class TGwOutcome { Done, Refused, ConnectionFailed };

struct TGwReply {
    TGwOutcome outcome = TGwOutcome::ConnectionFailed;
    std::vector<uint16_t> words; // read words
    QString error;
    int exception = 0;     // a refusal: the Modbus exception code the gateway answered with
    bool noAnswer = false; // a refusal: no answer within the request time-out
};

// Why a request failed, for the log: "no answer", "Modbus exception 2 (illegal data address)",
// "no connection: Connection refused"; empty for one that was done.
QString GwFailureText(const TGwReply &r);
// The standard name of a Modbus exception code ("illegal data address"), empty for another code.
QString GwExceptionName(int code);
// A read the gateway answered without an exception: its words, refused as a short answer when
// their count is not the count asked for (the sequences index the words they asked for).
inline TGwReply GwReadAnswer(const TGwRequest &req, std::vector<uint16_t> words)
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

class TGwTransport {
public:
    virtual ~TGwTransport() = default;
    virtual void SetTarget(const QString &host, int port, int unitID) = 0;
    // done is called once, later, from the event loop.
    virtual void Send(const TGwRequest &req, std::function<void(const TGwReply &)> done) = 0;
};

// The client settings of the gateway window.
namespace GwTiming {
constexpr int ConnectTimeoutMs = 5000;
constexpr int RequestTimeoutMs = 3000;
} // namespace GwTiming

// The Modbus TCP road: Qt's Modbus client in the Modbus module beside the program
// ("fendral_modbus.so", which alone needs Qt's Modbus and network libraries), loaded at the first
// request. It connects when a request finds it unconnected and keeps the connection for the next
// one; requests wait their turn, one at a time. Where the module cannot be loaded, every request
// fails as a connection failure whose reason names it. moduleFile: the module's file, beside the
// program unless a path.
inline constexpr char kGwModbusModuleFile[] = "fendral_modbus.so";
std::unique_ptr<TGwTransport> MakeGwModbusTcpTransport(const QString &moduleFile = QLatin1String(kGwModbusModuleFile));
// The module's maker: a new Modbus TCP transport.
inline constexpr char kGwModbusTransportMaker[] = "FendralMakeGwModbusTcpTransport";
using TGwModbusTransportMaker = TGwTransport *(*)();

// A virtual test unit: answers every request without a network. The identity and battery
// registers follow the unit's variant and version; the lock register reads "running"; the radio
// ID is the gateway element's; the clock registers (year at 80 to second at 85, where every map
// puts them) hold a clock that runs with the program's, set by a write of them as a gateway's is;
// other writes are kept; any other register reads as the image holds it.
class TGwVirtualTransport final : public QObject, public TGwTransport {
    Q_OBJECT
public:
    TGwVirtualTransport(const TGwRegImage &image, uint32_t variantVersion, int32_t rfID, QObject *parent = nullptr);
    void SetTarget(const QString &, int, int) override {}
    void Send(const TGwRequest &req, std::function<void(const TGwReply &)> done) override;
    uint16_t Word(int32_t reg);

private:
    const TGwRegImage &image_;
    uint32_t varVer_;
    std::map<int32_t, uint16_t> written_;
    std::vector<uint16_t> pendingPair_;
    // The unit's clock: the program's clock moved by what a write set (days).
    double clockOffset_ = 0;
    uint16_t ClockWord(int32_t reg) const;
    void ClockWritten(int32_t first, const std::vector<uint16_t> &words);
};
