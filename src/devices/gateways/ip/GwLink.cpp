// The gateway window's road to the gateway and its register transfers.
#include "devices/gateways/ip/GwLink.h"

#include "devices/gateways/ip/PCBSetupModel.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"

#include <cmath>
#include <type_traits>

// Higher bits are cut off, so the result is four digits for any input.
QString GwHex4(uint32_t v) { return QString::number(v & 0xFFFF, 16).toUpper().rightJustified(4, u'0'); }
QString GwHex8(uint32_t v) { return QString::number(v, 16).toUpper().rightJustified(8, u'0'); }

QString GwWordsText(const std::vector<uint16_t> &w)
{
    // Each word is followed by ", ", the last one too; LogWrite and the read log show it that way.
    QString s;
    for (uint16_t x : w)
        s += GwHex4(x) + QStringLiteral(", ");
    return s;
}

TGwLink::TGwLink(TPCBSetupModel &model)
    : m_(model), transport_(MakeGwModbusTcpTransport()), runner_(std::make_unique<TGwRunner>())
{
}

TGwLink::~TGwLink()
{
    // An unfinished sequence goes first: its frame refers to the transport and the image.
    runner_.reset();
}

// ---------------------------------------------------------------- the road

void TGwLink::SetModbusHost(const QString &text)
{
    QString t = text.isEmpty() ? m_.IPAddressText : text;
    t = t.trimmed();
    // Reset first, so that a port from an earlier text does not survive a text without one.
    port_ = 502;
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    // A ":" separates the port only from the eighth character on (an IPv4 address is longer).
    if (colon >= 7) {
        bool ok = false;
        const int p = t.mid(colon + 1, 6).toInt(&ok);
        // A port that is no number leaves 502 in force, but the part from the colon on is still
        // cut off the host below.
        if (ok)
            port_ = p;
        t = t.left(colon);
    }
    host_ = t;
}

void TGwLink::AimTransport()
{
    // Takes host and port afresh from the model, replacing what an earlier SetModbusHost set. The
    // target is handed to the current transport, so after a change of transport this has to run
    // again before a transfer.
    SetModbusHost(QString());
    transport_->SetTarget(host_, port_, m_.UnitID());
}

void TGwLink::SetTransport(std::unique_ptr<TGwTransport> t)
{
    // While a virtual unit answers, the new transport is just parked and takes over when
    // SetVirtualUnit(0) is called.
    if (m_.VirtualUnit != 0)
        realTransport_ = std::move(t);
    else
        transport_ = std::move(t);
}

void TGwLink::SetVirtualUnit(uint32_t value)
{
    // A running sequence waits for an answer of the road it started on.
    if (value == m_.VirtualUnit || Busy())
        return;
    if (value != 0) {
        // Parked just on the way from the gateway to a virtual unit. Going from one virtual unit
        // to another replaces the virtual transport and leaves the parked one alone.
        if (!realTransport_)
            realTransport_ = std::move(transport_);
        transport_ = std::make_unique<TGwVirtualTransport>(m_.ModbusTemp, value, m_.Prvek.ID & 0xFFFFFF);
    } else if (realTransport_) {
        transport_ = std::move(realTransport_);
    }
    m_.VirtualUnit = value;
    m_.Notify();
}

// ---------------------------------------------------------------- transfers

namespace {
// The awaiters have constructors and the answer lands in the sequence's own frame (see GwCo.h on
// aggregate temporaries in a co_await).
class TTransferAwaiter {
public:
    // Request and reply are held by reference. Both live in the frame of Transfer, which stays
    // suspended until the answer is in.
    TTransferAwaiter(TGwTransport &transport, const TGwRequest &req, std::weak_ptr<bool> token, TGwReply &reply)
        : transport_(transport), req_(req), token_(std::move(token)), reply_(reply)
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        // The callback captures copies and not the awaiter, since the awaiter goes away with its
        // frame. The token is checked before the handle or the reply is touched, because both are
        // dangling once the sequence is dropped.
        transport_.Send(req_, [out = &reply_, h, tok = token_](const TGwReply &r) {
            // Filled before the resume, as Transfer returns the reply as soon as it continues.
            if (auto t = tok.lock(); !t || !*t)
                return; // the sequence was dropped with its window
            *out = r;
            h.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    TGwTransport &transport_;
    const TGwRequest &req_;
    std::weak_ptr<bool> token_;
    TGwReply &reply_;
};

class TPauseAwaiter {
public:
    TPauseAwaiter(QObject *context, int ms, std::weak_ptr<bool> token)
        : context_(context), ms_(ms), token_(std::move(token))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { GwResumeLater(context_, ms_, h, token_); }
    void await_resume() const noexcept {}

private:
    QObject *context_;
    int ms_;
    std::weak_ptr<bool> token_;
};
// Holds the types to that rule at compile time. TGwRequest is included because ReadRegsToImage
// builds one inside its co_await expression.
static_assert(!std::is_aggregate_v<TTransferAwaiter> && !std::is_aggregate_v<TPauseAwaiter> &&
              !std::is_aggregate_v<TGwRequest>);
} // namespace

// One attempt, without retry, log or image. The request is taken by value so that it lives in this
// frame while the awaiter refers to it.
TGwCo<TGwReply> TGwLink::Transfer(TGwRequest req)
{
    TGwReply reply;
    co_await TTransferAwaiter(*transport_, req, runner_->Token(), reply);
    co_return reply;
}

TGwCo<int> TGwLink::Pause(int32_t ms)
{
    // The list keeps the pause as asked for, before scaling: with a scale of 0.1, Pause(200)
    // records 200 and waits 20 ms.
    m_.PausesAsked.push_back(ms);
    co_await TPauseAwaiter(&m_, int(std::lround(ms * m_.PauseScale)), runner_->Token());
    co_return 0;
}

// The try counter belongs to the caller and is not reset here, so transfers that share one also
// share its three tries. Called with n at 3 or more, it sends nothing and returns a failure.
TGwCo<TGwLink::TTry> TGwLink::Tries(TGwRequest req, int32_t &n, QString failLog)
{
    TTry t;
    while (n < 3) {
        t.reply = co_await Transfer(req);
        if (t.reply.outcome == TGwOutcome::Done) {
            t.ok = true;
            // Just reads change the image, by as many words as the reply carries. Callers can then
            // take their values from the image.
            if (req.kind == TGwRequest::ReadHolding)
                for (size_t i = 0; i < t.reply.words.size(); ++i)
                    m_.ModbusTemp[req.reg + int32_t(i)] = t.reply.words[i];
            co_return t;
        }
        if (!failLog.isEmpty())
            m_.Log(failLog);
        // Kept for FailureReason; a later success does not clear it.
        lastFailReg_ = req.reg;
        lastFail_ = t.reply;
        // A connection failure uses up all tries at once, whereas a refusal costs one.
        n = t.reply.outcome == TGwOutcome::ConnectionFailed ? 3 : n + 1;
    }
    co_return t;
}

// n and suffix are references used across the transfer, so they must live until the coroutine has
// ended.
TGwCo<bool> TGwLink::WriteWord(int32_t reg, uint16_t value, int32_t &n, const QString &suffix)
{
    TGwRequest req{TGwRequest::WriteSingle, reg, 1, {value}};
    const TTry t = co_await Tries(req, n);
    LogWrite(reg, {value}, suffix, t);
    co_return t.ok;
}

// A write is logged whether it went through or not: one that failed its tries says so, with
// the reason, so the log never reads as if the gateway had taken it.
void TGwLink::LogWrite(int32_t reg, const std::vector<uint16_t> &words, const QString &suffix, const TTry &t)
{
    QString line = QStringLiteral("Write ") + QString::number(reg) + QStringLiteral(" - ") +
                   (words.size() == 1 ? GwHex4(words[0]) : GwWordsText(words)) + suffix;
    if (!t.ok) {
        // Takes off the blank that a word list or the suffix may end with, so the error part
        // follows after a single one.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        line += QStringLiteral(" - Error! (") + GwFailureText(t.reply) + QLatin1Char(')');
    }
    m_.Log(line);
}

// Gives the value, or -1 when the tries failed, -2 when an earlier read had used up ModbusRWCnt,
// and -3 for a register out of range. After -1 the counter stands at 3, so later reads are skipped
// until someone resets it. The transport must already be aimed.
TGwCo<int> TGwLink::ReadReg(int32_t reg, bool pair, QString logText)
{
    if (m_.ModbusRWCnt >= 3)
        co_return -2;
    m_.ModbusRWCnt = 0;
    if (reg <= 0 || reg >= 0xFFFE)
        co_return -3;
    int32_t result = -1;
    const TGwRequest req{TGwRequest::ReadHolding, reg, pair ? 2 : 1, {}};
    const TTry t = co_await Tries(req, m_.ModbusRWCnt);
    if (t.ok) {
        // The top bit of a pair is masked so that a value cannot pass for an error code.
        // 0x80000005 is returned as 5, while the image and the log keep the full number.
        result = pair ? int32_t(m_.ModbusTemp.GetImageLong(reg) & 0x7FFFFFFF) : m_.ModbusTemp[reg];
        m_.Progress(reg);
    }
    if (!logText.isEmpty()) {
        const QString v = result < 0 ? QStringLiteral(" error!")
                          : pair     ? GwHex8(m_.ModbusTemp.GetImageLong(reg))
                                     : GwHex4(uint32_t(result));
        m_.Log(QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - ") + v + QStringLiteral(" - ") +
               logText);
    }
    co_return result;
}

// count means pairs when pairs is set: 10 pairs from register 100 are 20 registers, the last being
// 119. Error codes and counter work as in ReadReg.
TGwCo<int> TGwLink::ReadRegBlock(int32_t reg, bool pairs, int32_t count, QString logText)
{
    if (m_.ModbusRWCnt >= 3)
        co_return -2;
    m_.ModbusRWCnt = 0;
    const int32_t n = pairs ? 2 * count : count;
    if (reg <= 0 || count <= 0 || reg + n >= 0xFFFE)
        co_return -3;
    int32_t result = -1;
    const TGwRequest req{TGwRequest::ReadHolding, reg, n, {}};
    const TTry t = co_await Tries(req, m_.ModbusRWCnt);
    if (t.ok) {
        // Tells success by not being negative; the block's values are to be read from the image.
        result = int32_t(m_.ModbusTemp.GetImageLong(reg) & 0x7FFFFFFF);
        m_.Progress(reg + n - 1);
    }
    if (!logText.isEmpty()) {
        QString v;
        if (result < 0)
            v = QStringLiteral(" error!");
        else
            for (int32_t i = 0; i < count; ++i)
                v += (pairs ? GwHex8(m_.ModbusTemp.GetImageLong(reg + 2 * i)) : GwHex4(m_.ModbusTemp[reg + i])) +
                     QLatin1Char(',');
        m_.Log(QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - ") + v + QStringLiteral(" - ") +
               logText);
    }
    co_return result;
}

// Uses a counter of its own, so it neither heeds nor changes ModbusRWCnt. A range outside the
// image gives 0 without anything being sent.
TGwCo<int> TGwLink::ReadRegsToImage(int32_t reg, int32_t count)
{
    if (reg < 0 || count <= 0 || reg + count > TGwRegImage::kSize)
        co_return 0;
    AimTransport();
    int32_t n = 0;
    const TTry t = co_await Tries({TGwRequest::ReadHolding, reg, count, {}}, n);
    if (t.ok) {
        m_.Log(QStringLiteral("Read ") + QString::number(reg) + QStringLiteral(" - ") + GwWordsText(t.reply.words));
        co_return 1;
    }
    m_.Log(QStringLiteral("Read ") + QString::number(reg) + QLatin1Char(':') + QString::number(reg + count - 1) +
           QStringLiteral(" - ") + QStringLiteral(" Error!!!"));
    co_return t.reply.outcome == TGwOutcome::ConnectionFailed ? -1 : 0;
}

TGwCo<int> TGwLink::WriteRegsFromImage(int32_t reg, int32_t count)
{
    if (reg < 0 || count <= 0 || reg + count > TGwRegImage::kSize)
        co_return 0;
    AimTransport();
    int32_t n = 0;
    // The words are copied before the transfer, so each try and the log line carry the same values
    // even if the image changes meanwhile.
    std::vector<uint16_t> words;
    for (int32_t i = 0; i < count; ++i)
        words.push_back(m_.ModbusTemp[reg + i]);
    const TGwRequest req{count == 1 ? TGwRequest::WriteSingle : TGwRequest::WriteMultiple, reg, count, words};
    const TTry t = co_await Tries(req, n);
    LogWrite(reg, words, QString(), t);
    if (t.ok)
        co_return 1;
    co_return t.reply.outcome == TGwOutcome::ConnectionFailed ? -1 : 0;
}

// ---------------------------------------------------------------- running

bool TGwLink::Run(TGwCo<int> co)
{
    return runner_->Start(std::move(co), [this](int r) {
        // Stored before the notifications, so listeners already find the new result in the model.
        m_.LastResult = r;
        m_.Notify();
        emit m_.sequenceFinished(r);
    });
}

namespace {
// The system's reason inside one of our sentences: Qt words its reasons as sentences of their own
// ("Reply aborted due to connection closure."), and our text closes the sentence itself.
QString ReasonWithoutStop(const QString &reason)
{
    QString r = reason.trimmed();
    while (r.endsWith(QLatin1Char('.')))
        r.chop(1);
    return r;
}
} // namespace

// The order of the cases matters: a reply without connection or answer has no exception worth
// naming. Each text gets its special placeholders first and the common ones at the end.
QString TGwLink::FailureReason() const
{
    const TGwReply &r = lastFail_;
    const QString where = host_ + QLatin1Char(':') + QString::number(port_);
    const QString reg = QString::number(lastFailReg_);
    QString t;
    if (r.outcome == TGwOutcome::ConnectionFailed) {
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailConnect"));
        const QString why = ReasonWithoutStop(r.error);
        // In this text %2 stands for the reason, so it is filled here, before the replacement at
        // the end would put the register number there.
        t.replace(QStringLiteral("%2"), why.isEmpty() ? QStringLiteral("?") : why);
    } else if (r.noAnswer) {
        // Registers 90 and 92 hold the variant and version the map is chosen by, so exception 2
        // (illegal data address) on them says nothing about the map and falls through to the next
        // case.
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailNoAnswer"));
    } else if (r.exception == 2 && lastFailReg_ != 90 && lastFailReg_ != 92) {
        // A register the map names and the gateway lacks: the map is not the gateway's.
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailNoRegister"));
        t.replace(QStringLiteral("%4"), QString::number(m_.ModbusAppVariant));
        t.replace(QStringLiteral("%5"), GwVersionText(m_.ModbusAppVersion));
    } else if (r.exception > 0) {
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailException"));
        const QString name = GwExceptionName(r.exception);
        t.replace(QStringLiteral("%3"),
                  QString::number(r.exception) +
                      (name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')')));
    } else {
        t = LngText(QStringLiteral("TRIP/Config/ModbusSheet/FailAnswer"));
        t.replace(QStringLiteral("%3"), ReasonWithoutStop(r.error));
    }
    t.replace(QStringLiteral("%1"), where);
    t.replace(QStringLiteral("%2"), reg);
    return t;
}
