/*
 * Carries radio telegrams between the communication kernel and the application. A 10 ms tick
 * fetches packets, decodes them and routes replies by message type, while sends compile a record
 * and hand its bytes to the kernel. DecodeState holds a telegram's progress: a send leaves it at
 * TRANSF, TOSEND or DRVOFF, a matching echo or answer moves the command to SENDED or REPLIED, and
 * the tick turns an overdue command into TXLOST or NOREPLY. The timer sleeps when HasWork finds
 * nothing, so new work has to wake it through KeepTicking or StartTimer.
 */
#include "messages/MessageLayer.h"

#include "link/CommunicationKernel.h"
#include "model/Element.h"
#include "model/Route.h"
#include "radio/PacketSecurity.h"
#include "base/Services.h"
#include "base/GuardEvent.h"
#include "base/LogCategories.h"
#include "messages/MessageLog.h"

#include <QTimer>

#include <cmath>
#include <exception>

namespace {

// Clock().now() counts in days, and 24 * 60 * 60 * 1000 gives the milliseconds in one.
constexpr double kMsPerDay = 86400000.0;
// Reply-time hint handed to the transceiver slot with every telegram.
constexpr uint32_t kReplyTimeHint = 50;

} // namespace

TRF868SnifferKernel::TRF868SnifferKernel(TRF868ComKernel *AKomKernel) : komKernel_(AKomKernel)
{
    InitZRF8Message(SearchCmdMsg);
    Detect.Init(-1);
    RxTimerLasttime = Clock().now();
}

TRF868SnifferKernel::~TRF868SnifferKernel() = default;

void TRF868SnifferKernel::StartTimer()
{
    if (!RxTimer) {
        RxTimer = std::make_unique<QTimer>();
        RxTimer->setInterval(10);
        QObject::connect(RxTimer.get(), &QTimer::timeout, [this] { RxTimerTimer(); });
    }
    // Records the wish for ticks apart from the timer itself, which stops whenever it is idle;
    // KeepTicking and the end of a tick restart it only while this is set.
    timerWanted_ = true;
    if (komKernel_)
        komKernel_->ClaimFrameType(FT_RADIO, true);
    // The first tick looks whether anything is under way.
    RxTimer->start();
}

void TRF868SnifferKernel::StopTimer()
{
    // Also works from a handler inside a tick: the end of RxTimerTimer tests this flag and then
    // leaves the timer stopped.
    timerWanted_ = false;
    if (komKernel_)
        komKernel_->ClaimFrameType(FT_RADIO, false);
    if (RxTimer)
        RxTimer->stop();
}

bool TRF868SnifferKernel::TimerActive() const { return RxTimer && RxTimer->isActive(); }

bool TRF868SnifferKernel::HasWork() const
{
    if (packetsLeft_ || !VirtualRx.isEmpty() || SearchSetup.State != 0 || Detect.State > 0 ||
        SearchCmdMsg.DecodeState == ZRF8_MSG_TOSEND || Detect.Msg.DecodeState == ZRF8_MSG_TOSEND)
        return true;
    // The engine's command until it is answered or has failed.
    const int32_t st = pRMCmdMsg ? pRMCmdMsg->DecodeState : 0;
    // TRANSF and SENDED count as work because their timeouts are tested only in CommandStep, which
    // needs the tick.
    return st == ZRF8_MSG_TOSEND || st == ZRF8_MSG_TRANSF || st == ZRF8_MSG_SENDED;
}

// A running timer is left alone, since starting it again would begin its 10 ms interval anew.
void TRF868SnifferKernel::KeepTicking()
{
    // Inside a tick, its end decides.
    if (timerWanted_ && RxTimer && !RxTimerLock && !RxTimer->isActive())
        RxTimer->start();
}

// ---------------------------------------------------------------- forwarders

int32_t TRF868SnifferKernel::ComOpen(bool ShowStatusForm) { return komKernel_ ? komKernel_->Open(ShowStatusForm) : -1; }
int32_t TRF868SnifferKernel::ComClose() { return komKernel_ ? komKernel_->Close() : -1; }
bool TRF868SnifferKernel::ComOpened() { return komKernel_ && komKernel_->Opened(); }
int32_t TRF868SnifferKernel::IsRadioLocked() { return komKernel_ ? komKernel_->IsRadioLocked() : -1; }
int32_t TRF868SnifferKernel::GetInterfaceID() { return komKernel_ ? komKernel_->GetDeviceID() : -1; }
uint32_t TRF868SnifferKernel::GetSniffTime() { return komKernel_ ? komKernel_->GetSniffTime() : 0; }

// A positive FCFGI wins. Otherwise a positive kernel default is used, and failing that the
// absolute value: -5 gives 9 when the default is 9, but 5 when the default is 0.
int32_t TRF868SnifferKernel::CFGI()
{
    if (FCFGI <= 0 && komKernel_) {
        const int32_t def = komKernel_->GetDefaultCFGI();
        if (def > 0)
            return def;
    }
    return FCFGI < 0 ? -FCFGI : FCFGI;
}

// ---------------------------------------------------------------- codec

TZRF8CodecContext TRF868SnifferKernel::CodecContext()
{
    TZRF8CodecContext ctx;
    if (komKernel_)
        TxMsgMaxLen = komKernel_->GetMsgMaxLen();
    ctx.TxMsgMaxLen = TxMsgMaxLen;
    ctx.CFGI = CFGI();
    ctx.PendingCmd = pRMCmdMsg;
    // The callback captures this object, so a context must not outlive it.
    ctx.OnBug = [this](int32_t, TZRF8Message *msg, const QString &text) { Bug(msg, text); };
    return ctx;
}

void TRF868SnifferKernel::Bug(PZRF8Message msg, const QString &text)
{
    if (!OnBug)
        return;
    // A handler that throws is only counted; reporting it through Bug again would call the same
    // handler.
    if (!GuardEvent(lcMessages(), "OnBug", [&] { OnBug(this, 1, msg, text); }))
        ++ExceptCount;
}

int32_t TRF868SnifferKernel::CompileZRF8Message(PZRF8Message AMsg)
{
    return ::CompileZRF8Message(AMsg, CodecContext());
}

int32_t TRF868SnifferKernel::CompileZRF8MessageRoute(PZRF8Message AMsg)
{
    return ::CompileZRF8MessageRoute(AMsg, CodecContext().TxMsgMaxLen);
}

int32_t TRF868SnifferKernel::SetZRF8MessageState(PZRF8Message AMsg, int32_t nState, bool setTimes)
{
    return ::SetZRF8MessageState(AMsg, nState, setTimes, setTimes ? GetSniffTime() : 0);
}

int32_t TRF868SnifferKernel::AddRouteData(PZRF8Message AMsg, int32_t rID1, int32_t rID2, int32_t rID3, int32_t rID4)
{
    return ::AddRouteData(AMsg, rID1, rID2, rID3, rID4);
}

// With OnlyDecode set, or after a decoding error, the record is not routed, so it cannot affect
// the outstanding command, search or detection.
int32_t TRF868SnifferKernel::DecodeRAWData(PZRF8Message AMsg, bool OnlyDecode)
{
    const int32_t state = ::DecodeRAWData(AMsg, CodecContext());
    if (OnlyDecode || !AMsg || state < 0)
        return state;
    const uint8_t type = AMsg->MsgType;
    if (type >= 0x90 && type <= 0xBF) {
        RMReplyProcess(AMsg);
    } else if (type == 0xC0) {
        // Bytes 2 and 3 must repeat those of the detection telegram, so other replies of this type
        // are ignored.
        if (Detect.State > 0 && AMsg->MsgData[2] == Detect.Msg.MsgData[2] && AMsg->MsgData[3] == Detect.Msg.MsgData[3])
            DetectReplyProcess(AMsg);
    } else if (type >= 0x84 && type <= 0x87) {
        SearchReplyProcess(AMsg);
    }
    // Read afresh from the record, because RMReplyProcess may have moved it on to SENDED or
    // REPLIED.
    return AMsg->DecodeState;
}

// ---------------------------------------------------------------- sending

int32_t TRF868SnifferKernel::SendZRF8Message(PZRF8Message AMsg)
{
    if (!AMsg || AMsg->RAWData.isEmpty() ||
        (AMsg->DecodeState != ZRF8_MSG_COMP && AMsg->DecodeState != ZRF8_MSG_TOSEND))
        return ZRF8_MSG_ERR;
    // Login keys and new passwords reach the communication log masked, as in the message log.
    QByteArray logForm;
    {
        // Masking works on a copy because the original bytes still have to go on air. With nothing
        // to mask, logForm stays empty.
        TZRF8Message masked = *AMsg;
        if (MaskMessageSecrets(&masked))
            logForm = masked.RAWData;
    }
    const int32_t r =
        komKernel_ ? komKernel_->SendPacket(FT_RADIO, AMsg->RAWData, int32_t(AMsg->Tag), kReplyTimeHint, logForm) : -1;
    // The tick follows what was sent (or sends it again while the slot is busy).
    KeepTicking();
    // The kernel's result picks the state: positive means handed over, zero means the slot is busy
    // and a tick tries again, negative means no working driver.
    if (r > 0)
        return SetZRF8MessageState(AMsg, ZRF8_MSG_TRANSF, true);
    if (r == 0)
        return SetZRF8MessageState(AMsg, ZRF8_MSG_TOSEND, false);
    return SetZRF8MessageState(AMsg, ZRF8_MSG_DRVOFF, true);
}

int32_t TRF868SnifferKernel::RMSendCmd(PZRF8Message AMsg)
{
    if (!AMsg)
        return ZRF8_MSG_ERR;
    // The layer keeps the record it was first given: the engine sends through its one record.
    if (pRMCmdMsg && pRMCmdMsg != AMsg)
        return ZRF8_MSG_BUSY;
    pRMCmdMsg = AMsg;
    // The compile result is not tested here, because SendZRF8Message accepts only a record in
    // state COMP or TOSEND.
    if (AMsg->DecodeState <= ZRF8_MSG_RQ)
        CompileZRF8Message(AMsg);
    return SendZRF8Message(AMsg);
}

// The input is a length byte L, L data bytes, then optionally CntH, CntL and up to three RetrData
// bytes. With L = 5 and 10 bytes in all, extra is 4: both counters and two RetrData bytes are
// filled.
int32_t TRF868SnifferKernel::TxSendState(const QByteArray &AMsgData, uint32_t ARxTime)
{
    if (AMsgData.isEmpty())
        return ZRF8_MSG_ERR;
    const int L = uint8_t(AMsgData[0]);
    if (L > 47 || AMsgData.size() < L + 1 || L < 1)
        return ZRF8_MSG_ERR;
    TZRF8Message msg;
    InitZRF8Message(msg);
    for (int i = 0; i <= L; ++i)
        msg.MsgData[i] = uint8_t(AMsgData[i]);
    msg.MsgType = msg.MsgData[1] & 0x0F;
    const int extra = int(AMsgData.size()) - (L + 1);
    if (extra >= 2) {
        msg.CntH = uint8_t(AMsgData[L + 1]);
        msg.CntL = uint8_t(AMsgData[L + 2]);
        // Puts the low three bits of CntL into bits 4 to 6 and keeps the rest: 0x81 with CntL 0x0D
        // becomes 0xD1.
        msg.MsgData[1] = uint8_t((msg.MsgData[1] & 0x8F) | ((msg.CntL & 7) << 4));
        for (int i = 0; i < std::min(3, extra - 2); ++i)
            msg.RetrData[i] = uint8_t(AMsgData[L + 3 + i]);
    }
    msg.Time = ARxTime;
    if (CompileZRF8Message(&msg) != ZRF8_MSG_COMP)
        return ZRF8_MSG_ERR;
    return SendZRF8Message(&msg);
}

// ---------------------------------------------------------------- receive tick

void TRF868SnifferKernel::RxTimerTimer()
{
    // A handler that runs an event loop must not start a tick inside this one.
    if (RxTimerLock)
        return;
    RxTimerLock = true;
    if (RxTimer)
        RxTimer->stop();
    const double now = Clock().now();
    // If the clock was set back, the difference is held at zero, as a negative one would not fit
    // the unsigned period.
    RxTimerLastPeriodMs = uint32_t(std::lround(std::max(0.0, now - RxTimerLasttime) * kMsPerDay));
    RxTimerLasttime = now;

    packetsLeft_ = false;
    for (int n = 0; n < kPacketsPerTick; ++n) {
        QByteArray packet;
        uint32_t time = 0;
        int32_t r = komKernel_ ? komKernel_->GetPacket(FT_RADIO, packet, time) : 0;
        if (r <= 0) {
            if (VirtualRx.isEmpty())
                break;
            packet = VirtualRx;
            // Cleared before processing, so a handler can place another virtual packet without
            // losing it.
            VirtualRx.clear();
            time = GetSniffTime();
            r = 1;
        }
        ProcessPacket(packet, time);
        // Further packets only while the kernel says more are waiting.
        if (r <= 1)
            break;
        // True only when the last permitted round ends with more packets waiting; HasWork then
        // keeps the timer going.
        packetsLeft_ = n + 1 == kPacketsPerTick;
    }

    // A telegram that found the transceiver slot busy goes out at the next tick (state TOSEND),
    // the search command and the detection telegram as well as the engine's command.
    if (SearchCmdMsg.DecodeState == ZRF8_MSG_TOSEND)
        SendZRF8Message(&SearchCmdMsg);
    if (Detect.Msg.DecodeState == ZRF8_MSG_TOSEND)
        SendZRF8Message(&Detect.Msg);
    if (SearchSetup.State != 0)
        SearchStep();
    if (Detect.State > 0)
        DetectStep();
    // Runs after the packets, so an answer fetched in this tick is counted before the command's
    // timeout is tested.
    CommandStep();

    RxTimerLock = false;
    // With nothing under way the timer waits for a send, a start or the kernel's notice.
    if (RxTimer && timerWanted_ && HasWork())
        RxTimer->start();
}

void TRF868SnifferKernel::ProcessPacket(const QByteArray &packet, uint32_t time)
{
    // The record in flight is ours until a handler of OnNewMessage takes it.
    std::unique_ptr<TZRF8Message> owned = NewZRF8Message(time);
    PZRF8Message msg = owned.get();
    if (!msg) {
        Bug(nullptr, QStringLiteral("No memory for a message record."));
        return;
    }
    TPassBytes pass{};
    if (!DefaultPass.isEmpty())
        PassDataFromText(DefaultPass, pass);
    // The pass bytes must be in the record before DecodeRAWData runs, as the codec context does
    // not carry them.
    std::copy(pass.begin(), pass.end(), msg->PassData);

    if (SplitReceivedPacket(packet, msg) < 0) {
        msg->DecodeState = ZRF8_DEC_RAW_LENGTH;
        Bug(msg, QStringLiteral("SniffData= ") + QString::fromLatin1(packet));
    } else if (!GuardEvent(lcMessages(), "DecodeRAWData", [&] { DecodeRAWData(msg, false); })) {
        ++ExceptCount;
        Bug(msg, QStringLiteral("Exception in DecodeRaw (") + QString::fromLatin1(packet) + QStringLiteral(")"));
    }

    // Records with an error state go on to the handler unless OnlyValidMessage is set.
    if (msg->DecodeState < 0 && OnlyValidMessage)
        return;
    ListenCheck(msg);
    if (OnNewMessage) {
        // The handler gets the owning pointer itself and may move the record out; if it does not,
        // the record is freed on return.
        if (!GuardEvent(lcMessages(), "OnNewMessage", [&] { OnNewMessage(this, owned); })) {
            ++ExceptCount;
            Bug(msg, QStringLiteral("Exception v OnNewMessage (") + QString::fromLatin1(packet) + QStringLiteral(")"));
        }
    }
}

void TRF868SnifferKernel::CommandStep()
{
    PZRF8Message cmd = pRMCmdMsg;
    if (!cmd)
        return;
    // The handler receives the command record itself, with the failure as its state, where
    // RMReplyProcess passes the received message.
    auto failed = [&](int32_t state) {
        SetZRF8MessageState(cmd, state, true);
        if (OnRMMessage && !GuardEvent(lcMessages(), "OnRMMessage", [&] { OnRMMessage(this, cmd); }))
            ++ExceptCount;
    };
    switch (cmd->DecodeState) {
    case ZRF8_MSG_TOSEND:
        SendZRF8Message(cmd);
        break;
    case ZRF8_MSG_TRANSF: {
        const uint32_t lat = komKernel_ ? komKernel_->GetTxLatency(5) : 0;
        // Measured on the computer's clock, in days: a latency of 40 and a ReplyTimeout of 200
        // allow 240 ms after RealTime.
        if (Clock().now() > cmd->RealTime + double(lat + cmd->ReplyTimeout) / kMsPerDay)
            failed(ZRF8_MSG_TXLOST);
        break;
    }
    case ZRF8_MSG_SENDED:
        // Transceiver time wraps at 2^32: compare by difference.
        if (int32_t(GetSniffTime() - (cmd->Time + cmd->ReplyTimeout)) > 0)
            failed(ZRF8_MSG_NOREPLY);
        break;
    default:
        break;
    }
}

void TRF868SnifferKernel::RMReplyProcess(PZRF8Message msg)
{
    PZRF8Message cmd = pRMCmdMsg;
    // The mask 0xFC ignores the two lowest type bits, so a 0x90 command matches 0x90 to 0x93 but
    // not 0x94. Bit 0 then tells an answer from an echo.
    if (cmd && cmd != msg && cmd->DecodeState >= ZRF8_MSG_TOSEND && cmd->DevID == msg->DevID &&
        cmd->DevID2 == msg->DevID2 && ((cmd->MsgType ^ msg->MsgType) & 0xFC) == 0) {
        // The command's Tag lets the handler relate this message to the command.
        msg->Tag = cmd->Tag;
        if (msg->MsgType & 1) {
            // The device's answer; an echo that comes later no longer lowers the state.
            if (cmd->DecodeState != ZRF8_MSG_REPLIED) {
                SetZRF8MessageState(cmd, ZRF8_MSG_REPLIED, true);
                // The command has been on air and answered: the radio is free for the next one,
                // which need not wait for the rest of the slot's lock time.
                if (komKernel_)
                    komKernel_->EndSendLock(FT_RADIO);
            }
            SetZRF8MessageState(msg, ZRF8_MSG_REPLIED, true);
        } else {
            if (cmd->DecodeState < ZRF8_MSG_SENDED)
                SetZRF8MessageState(cmd, ZRF8_MSG_SENDED, true);
            SetZRF8MessageState(msg, ZRF8_MSG_SENDED, true);
        }
    } else if (int32_t(msg->DevID2) != (CFGI() & 0xFF)) {
        return;
    }
    if (OnRMMessage && !GuardEvent(lcMessages(), "OnRMMessage", [&] { OnRMMessage(this, msg); }))
        ++ExceptCount;
}

void BindTransceiverStateToModel(TRF868ComKernel &kernel)
{
    // The handler captures nothing and writes only the model's globals, so it does not depend on
    // the caller's lifetime.
    kernel.OnTransceiverState = [](TRF868ComKernel *, bool linkOpen, int32_t transceiverID) {
        TransceiverLinkOpen = linkOpen;
        TransceiverDeviceID = transceiverID;
    };
}
