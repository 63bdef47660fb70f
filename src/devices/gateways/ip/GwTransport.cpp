/*
 * Answers register requests either through a Modbus TCP module loaded at the first request or from
 * a simulated unit held in memory, and turns failed replies into log text. On the module road, the
 * target is kept until a transport exists to receive it, and a failed load is remembered as the
 * answer to later requests. In the simulated unit, a write changes stored words and, where it
 * touches the clock registers, a clock offset. A read then prefers computed values, next earlier
 * writes, and last the register image.
 */
#include "devices/gateways/ip/GwTransport.h"

#include "devices/gateways/ip/GwImage.h"

#include "base/DateTime.h"
#include "base/OnDemandModule.h"
#include "base/Services.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QVariant>

namespace {

// Stands for the module's transport until the first request loads the module: the window and its
// sequences hold a transport from the start, and most windows never send.
class TGwModbusOnDemand final : public QObject, public TGwTransport {
public:
    explicit TGwModbusOnDemand(QString moduleFile) : file_(std::move(moduleFile)) {}
    void SetTarget(const QString &host, int port, int unitID) override
    {
        // Kept even when a transport exists, because a target set before the first request has to
        // be replayed once the module is loaded.
        host_ = host;
        port_ = port;
        unit_ = unitID;
        if (real_)
            real_->SetTarget(host, port, unitID);
    }
    void Send(const TGwRequest &req, std::function<void(const TGwReply &)> done) override
    {
        // A non-empty why_ marks a failed load and stops another attempt, so the fallback text
        // below matters: with an empty reason the load would be tried again on each request.
        if (!real_ && why_.isEmpty()) {
            QString error;
            if (auto make =
                    reinterpret_cast<TGwModbusTransportMaker>(OnDemandSymbol(file_, kGwModbusTransportMaker, error)))
                real_.reset(make());
            if (real_)
                real_->SetTarget(host_, port_, unit_);
            else
                why_ = error.isEmpty() ? QStringLiteral("the Modbus module gave no transport") : error;
        }
        if (real_) {
            real_->Send(req, std::move(done));
            return;
        }
        // Told later, from the event loop, as every transport tells its answers.
        QTimer::singleShot(0, this, [done = std::move(done), why = why_] {
            TGwReply r;
            r.outcome = TGwOutcome::ConnectionFailed;
            r.error = why;
            if (done)
                done(r);
        });
    }

private:
    QString file_;
    std::unique_ptr<TGwTransport> real_;
    QString why_; // why the module could not be loaded
    QString host_;
    int port_ = 502;
    int unit_ = 1;
};

} // namespace

std::unique_ptr<TGwTransport> MakeGwModbusTcpTransport(const QString &moduleFile)
{
    return std::make_unique<TGwModbusOnDemand>(moduleFile);
}

// The image is held by reference and must outlive this object. The radio ID is split over two
// registers: 0x123456 puts 0x12 in 88 and 0x3456 in 89, and bits above the lowest 24 are dropped.
TGwVirtualTransport::TGwVirtualTransport(const TGwRegImage &image, uint32_t variantVersion, int32_t rfID,
                                         QObject *parent)
    : QObject(parent), image_(image), varVer_(variantVersion)
{
    written_[98] = 0x0B;
    written_[96] = 1;
    written_[88] = uint16_t((uint32_t(rfID) >> 16) & 0xFF);
    written_[89] = uint16_t(uint32_t(rfID) & 0xFFFF);
}

namespace {
constexpr int32_t kClockFirst = 80, kClockLast = 85; // year, month, day, hour, minute, second
} // namespace

// reg must lie in 80 to 85, since it indexes the decoded parts directly: 83 gives t[3], the hour.
uint16_t TGwVirtualTransport::ClockWord(int32_t reg) const
{
    int t[6] = {};
    int ms = 0;
    DecodeDateTime(Clock().now() + clockOffset_, t[0], t[1], t[2], t[3], t[4], t[5], ms);
    return uint16_t(t[reg - kClockFirst]);
}

// Keeps the difference from the program's clock rather than the time itself, so the set clock goes
// on running.
void TGwVirtualTransport::ClockWritten(int32_t first, const std::vector<uint16_t> &words)
{
    int t[6] = {};
    for (int32_t r = kClockFirst; r <= kClockLast; ++r) {
        // Parts outside the write come from the current clock: two words written at 83 replace
        // hour and minute, while date and second stay as they read now.
        const int32_t i = r - first;
        t[r - kClockFirst] = i >= 0 && size_t(i) < words.size() ? words[size_t(i)] : ClockWord(r);
    }
    TDateTime d = 0, tm = 0;
    // A date or time no clock can hold leaves the clock as it was.
    if (TryEncodeDate(t[0], t[1], t[2], d) && TryEncodeTime(t[3], t[4], t[5], 0, tm))
        clockOffset_ = d + tm - Clock().now();
}

// The order decides what a write can change: the clock range and registers 90, 92 and 74 are
// answered before the stored words, so a value stored for them doesn't show up here. Version
// 0x00020005 reads as 2 at 90 and 5 at 92.
uint16_t TGwVirtualTransport::Word(int32_t reg)
{
    if (reg >= kClockFirst && reg <= kClockLast)
        return ClockWord(reg);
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

// The reply is complete before the timer is set, so later writes don't alter it. done must hold a
// callable, as it is called unchecked.
void TGwVirtualTransport::Send(const TGwRequest &req, std::function<void(const TGwReply &)> done)
{
    // Test values of the battery: the voltage varies between reads, the limit stays.
    static constexpr uint32_t kVbatt[] = {0x40050000, 0x40066666, 0x40111213, 0x40212223, 0x404214CD};
    TGwReply r;
    r.outcome = TGwOutcome::Done;
    if (req.kind == TGwRequest::ReadHolding) {
        for (int32_t i = 0; i < req.count; ++i) {
            const int32_t reg = req.reg + i;
            // A 32-bit value goes out high word first and uses up two registers: four registers
            // from 70 give both pairs. A read ending on 70 or 72 gets the high word alone, which
            // keeps the word count equal to the count asked for.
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
        // True when the write overlaps 80 to 85: three words at 78 reach 80 and count, two words
        // end at 79 and don't.
        if (req.reg <= kClockLast && req.reg + int32_t(req.words.size()) > kClockFirst)
            ClockWritten(req.reg, req.words);
    }
    // Bound to this object, so a reply still waiting when the transport is destroyed is dropped
    // and done isn't called.
    QTimer::singleShot(0, this, [done = std::move(done), r] { done(r); });
}

// Codes without a name here, such as 7, give an empty string, which makes GwFailureText leave out
// the parentheses.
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

// For a refusal, an exception code outranks a missing answer, and both outrank the error text;
// "short answer" from GwReadAnswer arrives by that last way.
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
