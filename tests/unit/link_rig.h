// Test rig for the transceiver driver: the real serial driver over an in-memory byte stream,
// its steps run by the worker thread's own cycle with a virtual sleep, so tests move time.
#pragma once

#include "link/Driver.h"
#include "link/SerialDriver.h"
#include "link/TcpDriver.h"
#include "link/DriverThread.h"
#include "base/Services.h"

#include <QList>
#include <map>
#include <memory>
#include <mutex>

// Both directions of an in-memory line; thread-safe so a live worker thread may use it.
struct TMemLine {
    std::mutex m;
    QByteArray toDriver;   // what the transceiver side sends
    QByteArray fromDriver; // what the driver wrote
    bool failReads = false;
    bool failWrites = false;
    bool connected = true; // for the TCP driver
};

class TMemLink final : public TByteLink {
public:
    explicit TMemLink(std::shared_ptr<TMemLine> l) : line(std::move(l)) {}
    int InQueue() override
    {
        std::lock_guard<std::mutex> g(line->m);
        return line->failReads ? -1 : int(line->toDriver.size());
    }
    int Read(char *buf, int max) override
    {
        std::lock_guard<std::mutex> g(line->m);
        if (line->failReads)
            return -1;
        const int n = std::min(max, int(line->toDriver.size()));
        std::copy_n(line->toDriver.constData(), n, buf);
        line->toDriver.remove(0, n);
        return n;
    }
    int Write(const char *buf, int n) override
    {
        std::lock_guard<std::mutex> g(line->m);
        if (line->failWrites || !line->connected)
            return -1;
        line->fromDriver.append(buf, n);
        return n;
    }
    bool Connected() override
    {
        std::lock_guard<std::mutex> g(line->m);
        return line->connected;
    }

private:
    std::shared_ptr<TMemLine> line;
};

// ":" + type + payload + checksum + CR, written here from the wire rules so the tests do not
// lean on the code they test.
inline QByteArray Fr(char type, const QByteArray &payloadHex)
{
    int sum = 0;
    for (int i = 0; i + 1 < payloadHex.size(); i += 2)
        sum += payloadHex.mid(i, 2).toInt(nullptr, 16);
    return QByteArray(":") + type + payloadHex +
           QByteArray::number((256 - sum % 256) % 256, 16).rightJustified(2, '0').toUpper() + '\r';
}

// Splits written text into frames (each without its CR).
inline QList<QByteArray> Frames(const QByteArray &written)
{
    QList<QByteArray> out;
    for (const QByteArray &f : written.split('\r'))
        if (!f.isEmpty())
            out << f;
    return out;
}

template <typename Drv>
struct TDrvRig {
    TManualClock clock;
    TRF868ComDrvData data;
    std::unique_ptr<Drv> drv;
    std::shared_ptr<TMemLine> line = std::make_shared<TMemLine>();
    uint32_t lastSleep = 0;
    int created = 0;
    bool available = true;
    std::map<int, int> regs;    // the register values the scripted answers report
    QList<QByteArray> requests; // "S" payloads the driver sent while answering

    explicit TDrvRig(const QByteArray &setup)
    {
        SetClock(&clock);
        drv = std::make_unique<Drv>(&data, 1);
        drv->Init(-1);
        data.DrvSetupString = setup;
        InstallFactory();
        drv->DrvLock();
    }
    ~TDrvRig()
    {
        drv->DrvUnlock();
        drv.reset();
        SetClock(nullptr);
    }
    void InstallFactory();
    void Cycle(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            lastSleep =
                TRF868ComDrvThread::RunDriverCycle(*drv, lastSleep, 5, [this](uint32_t ms) { clock.advance(ms); });
    }
    void Feed(const QByteArray &b)
    {
        std::lock_guard<std::mutex> g(line->m);
        line->toDriver += b;
    }
    QByteArray Written()
    {
        std::lock_guard<std::mutex> g(line->m);
        QByteArray w = line->fromDriver;
        line->fromDriver.clear();
        return w;
    }
    TDRVSTATE State()
    {
        std::lock_guard<std::recursive_mutex> g(data.Lock);
        return data.DrvState;
    }
    int Reg(int r)
    {
        std::lock_guard<std::recursive_mutex> g(data.Lock);
        return data.Reg(r);
    }
    // Answers every "S" request in what the driver wrote with a report of that register
    // (a write first stores the value); other frames are returned.
    QList<QByteArray> AnswerRegisters(const QByteArray &written)
    {
        QList<QByteArray> others;
        for (const QByteArray &f : Frames(written)) {
            if (!f.startsWith(":S") || f.size() < 6) {
                others << f;
                continue;
            }
            const QByteArray payload = f.mid(2, f.size() - 4);
            requests << payload;
            const int r = payload.left(2).toInt(nullptr, 16);
            if (payload.size() == 4 && r < 24)
                regs[r] = payload.mid(2, 2).toInt(nullptr, 16);
            if (r == 0xFF) {
                QByteArray all("FF");
                for (int i = 0; i < 24; ++i)
                    all += QByteArray::number(regs.count(i) ? regs[i] : 0, 16).rightJustified(2, '0').toUpper();
                Feed(Fr('S', all));
            } else {
                Feed(Fr('S', payload.left(2) +
                                 QByteArray::number(regs.count(r) ? regs[r] : 0, 16).rightJustified(2, '0').toUpper()));
            }
        }
        return others;
    }
    // Runs cycles, answering register requests and draining the "S" receive slot like the
    // kernel does, until the predicate holds or the cycles run out.
    template <typename P>
    bool RunUntil(P pred, int maxCycles = 400)
    {
        for (int i = 0; i < maxCycles; ++i) {
            if (pred())
                return true;
            Cycle();
            AnswerRegisters(Written());
            QByteArray msg;
            uint32_t t = 0;
            drv->GetPacket(FT_S, msg, t);
        }
        return pred();
    }
    bool OpenAndIdentify()
    {
        if (drv->Open(false) <= 0)
            return false;
        return RunUntil([this] { return State() == dstOpened; });
    }
};

template <>
inline void TDrvRig<TRF868ComDrvSerial>::InstallFactory()
{
    drv->PortFactory = [this](const QString &, int) -> std::unique_ptr<TByteLink> {
        if (!available)
            return nullptr;
        ++created;
        return std::make_unique<TMemLink>(line);
    };
}

template <>
inline void TDrvRig<TRF868ComDrvTcpIp>::InstallFactory()
{
    drv->ClientFactory = [this](const QString &, int, int) -> std::unique_ptr<TByteLink> {
        if (!available)
            return nullptr;
        ++created;
        {
            std::lock_guard<std::mutex> g(line->m);
            line->connected = true;
        }
        return std::make_unique<TMemLink>(line);
    };
}

using TSerialRig = TDrvRig<TRF868ComDrvSerial>;
using TTcpRig = TDrvRig<TRF868ComDrvTcpIp>;
