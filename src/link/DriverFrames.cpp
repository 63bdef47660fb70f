// Driver base: the frame scanner, the format check, the dispatcher into the slots, the
// control answers, the send-slot time-outs and the rules for building a frame to write.
// Every routine here runs with the record lock held.
#include "link/Driver.h"

#include <algorithm>

#include "base/Services.h"

namespace {

// Clock().now() counts in days, so millisecond spans are divided by this before they are added to
// it.
constexpr double kMsPerDay = 86400000.0;

// The index counts from 1, as FramesBuff is used throughout; 0 stands for an unknown kind.
int FrameTypeIndex(char c)
{
    for (int i = 0; i < kFrameTypeCount; ++i)
        if (kFrameTypeChars[i] == c)
            return i + 1;
    return 0;
}

// The signed difference holds while the two times lie less than 2^31 ms apart: a = 0xFFFFFFF0 and
// b = 0x10 give -32, so a is before b across the wrap.
bool Before(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; } // a < b on a wrapping clock

} // namespace

// Sorts a frame by its length first. Four characters make a control frame: the result is the
// answer character itself, or that plus 256 if it is none of the four known ones. A data frame is
// odd in length (colon, kind, hex pairs, checksum pair, CR) and gives 0 when sound, -1 on bad hex
// or a wrong sum. The remaining codes mark a shape that ProcessRxFrame drops without an answer.
int CheckFrame(const QByteArray &frame)
{
    const int len = int(frame.size());
    if (len <= 3)
        return -4;
    if (frame[0] != ':')
        return -3;
    const unsigned char third = static_cast<unsigned char>(frame[2]);
    if (len == 4) {
        if (third == '.' || third == '!' || third == '?' || third == '@')
            return third;
        return third + 256;
    }
    if (len % 2 == 0)
        return third + 0x200;
    if (len < 7)
        return -2;
    int sum = 0;
    // HexByteAt counts positions from 1, so pos 3 reads frame[2] and frame[3]. The last pair taken
    // is the checksum, which brings the sum to a multiple of 256: 01 + 02 + FD = 0x100.
    for (int pos = 3; pos + 1 <= len - 1; pos += 2) {
        const int b = HexByteAt(frame, pos);
        if (b < 0)
            return -1;
        sum += b;
    }
    return (sum & 0xFF) == 0 ? 0 : -1;
}

void TRF868ComDrv::DrvDataInitFrames(TRF868ComDrvData *pDrvData)
{
    if (!pDrvData)
        return;
    for (K5Frame &f : pDrvData->FramesBuff)
        f = K5Frame{};
}

// Can be zero or negative: AppendRx turns a zero byte into two characters, so the buffer may grow
// past the limit.
int TRF868ComDrv::RxRoom() const { return int(kRxBufFillLimit + 1 - DrvData->RxBuf.size()); }

void TRF868ComDrv::AppendRx(const char *bytes, int n)
{
    QByteArray &b = DrvData->RxBuf;
    for (int i = 0; i < n; ++i) {
        if (bytes[i] == 0)
            b.append("^0", 2); // a zero byte can never be part of a valid frame
        else
            b.append(bytes[i]);
    }
}

// Cuts complete frames out of the receive buffer and hands them to the dispatcher; drops
// (and logs) everything that cannot be part of a frame.
int TRF868ComDrv::RxAnalyse()
{
    QByteArray &b = DrvData->RxBuf;
    int frames = 0;
    // Each turn cuts something off the front and looks again, or stops because the rest may be the
    // start of a frame still arriving.
    while (!b.isEmpty()) {
        SetStep(stepScanLoop);
        const qsizetype colon = b.indexOf(':');
        const qsizetype cr = b.indexOf('\r');
        if (colon == 0) {
            const qsizetype nextColon = b.indexOf(':', 1);
            const qsizetype nextCr = b.indexOf('\r', 1);
            // A new colon before any CR means the first frame lost its end. From ":X01:X.\r" the
            // leading ":X01" is dropped and ":X.\r" is kept as a frame.
            if (nextColon > 0 && (nextCr < 0 || nextColon < nextCr)) {
                SetStep(stepScanDropToNextColon);
                ComLogAdd(false, b.left(nextColon));
                b.remove(0, nextColon);
                continue;
            }
            if (nextCr > 0) {
                SetStep(stepScanFrame);
                const QByteArray frame = b.left(nextCr + 1);
                ComLogAdd(false, frame);
                // Removed before the dispatcher runs, so the buffer no longer holds a frame that
                // is being handled.
                b.remove(0, nextCr + 1);
                ProcessRxFrame(frame);
                // Counts frames cut out, whether or not the dispatcher accepts them.
                ++frames;
                continue;
            }
            if (b.size() >= kScanOverflow) {
                SetStep(stepScanOverflowAtColon);
                ComLogAdd(false, b);
                b.clear();
            }
            break;
        }
        // With a CR ahead of the colon this branch is passed over, and the rubbish is first
        // dropped up to that CR below.
        if (colon > 0 && (cr < 0 || cr > colon)) {
            SetStep(stepScanDropToColon);
            ComLogAdd(false, b.left(colon));
            b.remove(0, colon);
            continue;
        }
        if (cr >= 0) {
            SetStep(stepScanDropToCr);
            ComLogAdd(false, b.left(cr + 1));
            b.remove(0, cr + 1);
            continue;
        }
        if (b.size() >= kScanOverflow) {
            SetStep(stepScanOverflow);
            ComLogAdd(false, b.left(kScanDropChunk));
            b.remove(0, kScanDropChunk);
            continue;
        }
        break;
    }
    SetStep(stepScanReturn);
    return frames;
}

// Hands on at most one queued frame per slot and call, and only once the slot is free again; FT -1
// goes through all slots. The frame takes the whole way through ProcessRxFrame again, which now
// finds the slot free and fills it.
int TRF868ComDrv::RxPendingFrames(int FT)
{
    int handled = 0;
    for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
        if (FT != -1 && ft != FT)
            continue;
        K5Frame &f = DrvData->FramesBuff[ft];
        if (f.InFrameState != IN_FREE || f.InFrameNextData.isEmpty())
            continue;
        const qsizetype cr = f.InFrameNextData.indexOf('\r');
        if (cr < 0) {
            f.InFrameNextData.clear();
            continue;
        }
        const QByteArray frame = f.InFrameNextData.left(cr + 1);
        f.InFrameNextData.remove(0, cr + 1);
        if (ProcessRxFrame(frame) >= 0)
            ++handled;
    }
    return handled;
}

// Returns 1 when the frame was stored, queued or taken as a register report, 0 when nothing was
// kept for a reader, and -1 when a radio frame's time byte cannot be read.
int TRF868ComDrv::ProcessRxFrame(QByteArray frame)
{
    TRF868ComDrvData &d = *DrvData;
    DrvRxFrameHook(frame);
    if (frame.size() <= 3)
        return 0;
    const int ft = FrameTypeIndex(frame[1]);
    if (ft == 0)
        return 0;
    if (d.DrvState == dstIdentifying && ft != FT_S)
        return 0;
    const int check = CheckFrame(frame);
    // Without a sound shape there is nothing to answer; a bad sum or bad hex, by contrast, is
    // refused with '!' below.
    if (check == -4 || check == -3 || check == -2 || check >= 256)
        return 0;
    if (check == -1) {
        QueueControlAnswer(ft, '!');
        return 0;
    }
    K5Frame &f = d.FramesBuff[ft];
    if (check > 0) {
        ControlAnswerReceived(f, ft, check);
        return 0;
    }

    d.LastRxFrameTime = Clock().now();
    // Leaves out the colon, the kind, the two checksum characters and the CR: a frame of 9
    // characters keeps 4 of payload.
    const QByteArray payload = frame.mid(2, frame.size() - 5);
    if (ft == FT_S && RegisterReport(payload) == 1)
        return 1;

    if (f.InFrameState == IN_OFF) {
        QueueControlAnswer(ft, '?');
        return 0;
    }
    if (f.InFrameState != IN_FREE) {
        // The whole frame is queued, CR included, since RxPendingFrames splits the queue at the
        // CRs. A radio frame's time increment is not added yet; that happens when the frame is
        // taken out. A full queue is answered with '@', busy.
        if (f.InFrameNextData.size() + frame.size() <= kRxQueueMax) {
            f.InFrameNextData += frame;
            QueueControlAnswer(ft, '.');
            return 1;
        }
        QueueControlAnswer(ft, '@');
        return 0;
    }
    if (ft != FT_RADIO) {
        f.InFrameRxTime = d.SniffTime;
        f.InFrameData = payload;
        f.InFrameLastChange = d.LockTime;
        f.InFrameState = IN_RX;
        QueueControlAnswer(ft, '.');
        return 1;
    }
    // Radio frames end with the transceiver's time increment; a single byte is a pure tick.
    const bool ackRadio = d.Reg(4) == 'U';
    if (payload.size() > 2) {
        const int t = HexByteAt(payload, int(payload.size()) - 1);
        if (t < 0)
            return -1;
        // Added before the stamp, so that the frame carries the time including its own increment.
        d.SniffTime += uint32_t(t);
        f.InFrameRxTime = d.SniffTime;
        f.InFrameData = payload;
        f.InFrameLastChange = d.LockTime;
        f.InFrameState = IN_RX;
        if (ackRadio)
            QueueControlAnswer(ft, '.');
        return 1;
    }
    // A pure tick only moves SniffTime; the slot stays free.
    const int t = HexByteAt(payload, 1);
    if (t >= 0)
        d.SniffTime += uint32_t(t);
    if (ackRadio)
        QueueControlAnswer(ft, '.');
    return 0;
}

// A control answer of the transceiver to the frame of kind ft: accepted ('.'), refused ('!'),
// switched off ('?') or busy. It concerns only a frame that is out and waiting for it.
void TRF868ComDrv::ControlAnswerReceived(K5Frame &f, int ft, int check)
{
    TRF868ComDrvData &d = *DrvData;
    if (f.OutFrameState != OUT_SEND)
        return;
    switch (check) {
    case '.': {
        // BuildFrame set OutFrameLastChange when it made the frame, so this is the time from there
        // to the answer; the unsigned difference holds across a wrap.
        uint32_t ms = d.LockTime - f.OutFrameLastChange;
        if (ms == 0)
            ms = 1; // a zero measurement would reset the statistics
        LatencyUpdate(ms);
        f.OutReplyTimeLast = int32_t(ms);
        // A minimum of 0 means that nothing has been measured yet.
        if (f.OutReplyTimeMin == 0 || int32_t(ms) < f.OutReplyTimeMin)
            f.OutReplyTimeMin = int32_t(ms);
        if (int32_t(ms) > f.OutReplyTimeMax)
            f.OutReplyTimeMax = int32_t(ms);
        f.OutFrameLastChange = d.LockTime;
        f.OutFrameState = OUT_LOCK;
        break;
    }
    case '!':
        // BuildFrame has already counted this try, so 0 means that the refused one was the last.
        if (ft == FT_S && f.OutFrameCounter <= 0)
            RegisterRejected();
        f.OutFrameLastChange = d.LockTime;
        // With tries left CheckTxData offers the frame again; without, FramesProcess frees the
        // slot.
        f.OutFrameState = OUT_WAIT;
        break;
    case '?':
        f.OutFrameLastChange = d.LockTime;
        f.OutFrameState = OUT_OFF;
        break;
    default: // the busy answer
        f.OutFrameLastChange = d.LockTime;
        f.OutFrameState = OUT_BUSY;
        break;
    }
}

void TRF868ComDrv::QueueControlAnswer(int FT, char ch)
{
    TRF868ComDrvData &d = *DrvData;
    if (d.DisableControlFrame)
        return;
    if (GetTxLatency(6) > kControlLatencyGate)
        return;
    if (FT == FT_RADIO && d.Reg(4) == 'T')
        return;
    K5Frame &f = d.FramesBuff[FT];
    if (ch != '.' && ch == f.ControlFrame)
        f.ControlCounter += 1;
    else
        f.ControlCounter = 0;
    // This is the latest moment for the answer, not the earliest: CheckTxCtrlRq passes over a
    // request whose time has gone by. A slot holds one answer, so a newer one replaces an unsent
    // one.
    f.ControlRqTime = Clock().now() + kControlAnswerMs / kMsPerDay;
    f.ControlFrame = ch;
    // A peer that keeps sending the same refused frame gets every seventh answer dropped.
    if (f.ControlCounter >= kControlRepeatDrop) {
        f.ControlRqTime = 0;
        f.ControlCounter = 0;
    }
}

void TRF868ComDrv::FramesProcess()
{
    TRF868ComDrvData &d = *DrvData;
    const uint32_t timeout = GetTxLatency(5);
    const uint32_t now = d.LockTime;
    for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
        K5Frame &f = d.FramesBuff[ft];
        // Right across the wrap of the clock: now = 5 and a change at 0xFFFFFFFB give 10 ms.
        const uint32_t age = now - f.OutFrameLastChange;
        switch (f.OutFrameState) {
        case OUT_WAIT:
            if (f.OutFrameCounter <= 0) {
                f.OutFrameState = OUT_FREE;
                f.OutFrameLastChange = now;
            }
            break;
        case OUT_SEND:
            if (int32_t(age) > int32_t(timeout)) {
                f.OutFrameLastChange = now;
                // BuildFrame lowers the counter with each frame, so a counter of 3 allows three
                // unanswered tries; the time-out of the third switches the slot off.
                if (f.OutFrameCounter > 0) {
                    f.OutFrameState = OUT_WAIT;
                } else {
                    f.OutFrameState = OUT_OFF;
                    d.RegRq(6) = RQ_READ;
                    if (ft == FT_S)
                        DelayToReopen();
                }
            }
            break;
        case OUT_BUSY:
            if (int32_t(age) > int32_t(kBusyRetryMs)) {
                f.OutFrameState = OUT_WAIT;
                f.OutFrameLastChange = now;
            }
            break;
        case OUT_LOCK:
            // Even with OutFrameRxTime 0 the slot is held until the clock has moved by at least 1
            // ms, as the age must be greater.
            if (int32_t(age) > int32_t(f.OutFrameRxTime)) {
                f.OutFrameState = OUT_FREE;
                f.OutFrameRxTime = 0;
                f.OutFrameLastChange = now;
            }
            break;
        default:
            break;
        }
    }
}

// The transceiver stopped answering: while identifying the attempt ends; otherwise the
// interface is recreated once, and a second loss closes the link.
void TRF868ComDrv::DelayToReopen()
{
    TRF868ComDrvData &d = *DrvData;
    SetStep(stepDelayToReopen);
    if (d.DrvState == dstIdentifying) {
        // GoReopen still set means that this identifying follows an earlier loss, so the link
        // counts as lost rather than never identified.
        d.ErrCode = d.GoReopen ? ERR_LOST : ERR_NOIDENT;
        d.GoOpen = false;
        d.GoClose = true;
    } else if (d.GoReopen) {
        d.GoReopen = false;
        d.ErrCode = ERR_LOST;
        d.GoClose = true;
    } else {
        d.GoReopen = d.GoOpen = d.GoClose = true;
        SetStepAndPause(stepDelayToReopen, kReopenPauseMs);
    }
}

int TRF868ComDrv::CheckTxCtrlRq() const
{
    bool any = false;
    for (int ft = 1; ft <= kFrameTypeCount; ++ft)
        any = any || DrvData->FramesBuff[ft].ControlRqTime != 0;
    if (!any)
        return -1; // the idle cycle does not read the wall clock
    const double now = Clock().now();
    int best = -1;
    double bestTime = 0;
    for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
        const K5Frame &f = DrvData->FramesBuff[ft];
        // Of the answers still in time, the one that runs out first goes first.
        if (f.ControlRqTime != 0 && f.ControlRqTime > now && (best < 0 || f.ControlRqTime < bestTime)) {
            best = ft;
            bestTime = f.ControlRqTime;
        }
    }
    return best;
}

// For n from 0 up gives the n-th waiting slot, for a negative n the last one, and -1 if there is
// none. With slots 1 and 2 waiting, n = 0 gives 1, n = 1 gives 2, n = 2 gives -1 and n = -1 gives
// 2.
int TRF868ComDrv::CheckTxData(int n) const
{
    int found = -1;
    int skip = n;
    for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
        const K5Frame &f = DrvData->FramesBuff[ft];
        if (f.OutFrameState != OUT_WAIT || f.OutFrameCounter <= 0)
            continue;
        if (n < 0) {
            found = ft;
            continue;
        }
        if (skip == 0)
            return ft;
        --skip;
    }
    return n < 0 ? found : -1;
}

// Returns the length of the frame in out, 0 while the line is still taken, or -2 or -3 for data
// that cannot be sent, which leaves the slot's state and counter as they were. With control frames
// disabled it returns 1 and out stays empty.
int TRF868ComDrv::BuildFrame(int FT, bool control, QByteArray &out, QByteArray &logOut)
{
    TRF868ComDrvData &d = *DrvData;
    out.clear();
    logOut.clear();
    // TxDisabledTime comes from the frame built before: 100 characters block the line for 100 *
    // 190 / 1000 + 6 = 25 ms.
    if (Before(d.LockTime, d.TxDisabledTime))
        return 0;
    K5Frame &f = d.FramesBuff[FT];
    QByteArray frame;
    frame.reserve(kMaxDataHex + 8);
    frame += ':';
    frame += kFrameTypeChars[FT - 1];
    if (control) {
        SetStep(stepSendCtrl);
        if (d.DisableControlFrame) {
            SetStep(stepSendCtrlDisabled);
            f.ControlRqTime = 0;
            return 1;
        }
        frame += f.ControlFrame;
        frame += '\r';
        f.ControlRqTime = 0;
        SetStep(stepSendCtrlCompiled);
    } else {
        SetStep(stepSendData);
        const int n = int(f.OutFrameData.size());
        if (n == 0 || n % 2 != 0 || n > kMaxDataHex) {
            SetStep(stepSendDataInvalid);
            return -2;
        }
        int sum = 0;
        for (int pos = 1; pos < n; pos += 2) {
            const int b = HexByteAt(f.OutFrameData, pos);
            if (b < 0) {
                SetStep(stepSendDataInvalid);
                return -3;
            }
            sum += b;
        }
        const QByteArray head = frame;
        frame += f.OutFrameData.toUpper();
        // The outer mask matters when the sum is a multiple of 256: 0x100 - 0 must become 00.
        frame += ByteToHex((0x100 - (sum & 0xFF)) & 0xFF);
        frame += '\r';
        if (!f.OutFrameLogData.isEmpty()) {
            // The log's copy carries the masked payload with its own checksum: the real checksum
            // would tell the sum of the secret bytes.
            int logSum = 0;
            for (int pos = 1; pos < f.OutFrameLogData.size(); pos += 2)
                logSum += std::max(0, HexByteAt(f.OutFrameLogData, pos));
            logOut = head + f.OutFrameLogData.toUpper() + ByteToHex((0x100 - (logSum & 0xFF)) & 0xFF) + '\r';
        }
        // Starts both the latency measurement and the answer time-out. Reached only after the data
        // has passed its checks, so invalid data does not use up a try.
        f.OutFrameLastChange = d.LockTime;
        f.OutFrameState = OUT_SEND;
        f.OutFrameCounter -= 1;
        SetStep(stepSendDataCompiled);
    }
    // Nothing more is written until this frame has left the line (57600 Bd, 11 bits a
    // character) plus a short gap.
    d.TxDisabledTime = d.LockTime + uint32_t(frame.size()) * 190 / 1000 + 6;
    // Fillers go ahead of the colon and take no part in the checksum. An empty logOut stays empty,
    // so it cannot be taken for a masked copy.
    if (d.AddFillers) {
        frame.prepend(d.AddFillers);
        if (!logOut.isEmpty())
            logOut.prepend(d.AddFillers);
    }
    out = frame;
    return int(frame.size());
}
