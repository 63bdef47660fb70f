// Driver base: the transceiver's configuration registers. Reports are filed into the value
// table, requests go out one at a time through the "S" send slot, the sniffer mode the program
// wants is kept, and a freshly opened transceiver counts as identified once its firmware,
// hardware type and (from firmware 7) device ID are known.
// Every routine here runs with the record lock held.
#include "link/Driver.h"

namespace {

constexpr int kRegFirmware = 6;
constexpr int kRegHwType = 7;
constexpr int kRegSniffer = 4;
constexpr int kFwAllRegisters = 8; // first firmware with the all-registers read
constexpr int kFwNeedsId = 7;      // first firmware whose identification needs registers 19-23

void SetReported(TRF868ComDrvData &d, int reg, int value)
{
    d.Reg(reg) = value;
    int32_t &rq = d.RegRq(reg);
    if (rq == RQ_READ || rq == value)
        rq = RQ_NONE;
}

} // namespace

void TRF868ComDrv::DrvDataInitSetBuff(TRF868ComDrvData *pDrvData, int SetRead)
{
    if (!pDrvData)
        return;
    TRF868ComDrvData &d = *pDrvData;
    switch (SetRead) {
    case 0:
    case 1:
        for (int r = REG_ALL; r < kRegCount; ++r) {
            d.Reg(r) = REG_UNKNOWN;
            d.RegRq(r) = RQ_NONE;
        }
        if (SetRead == 1) {
            d.Reg(REG_ALL) = kRegCount;
            for (int r : {REG_ALL, 4, 6, 7, 19, 20, 21, 22, 23})
                d.RegRq(r) = RQ_READ;
        }
        break;
    case 2:
        for (int r = 0; r < kRegCount; ++r)
            if (d.Reg(r) == REG_UNKNOWN && d.RegRq(r) == RQ_NONE)
                d.RegRq(r) = RQ_READ;
        break;
    case 3:
        for (int r = 0; r < kRegCount; ++r)
            if ((r <= 5 || (r >= 8 && r <= 18)) && d.RegRq(r) == RQ_NONE)
                d.RegRq(r) = RQ_READ;
        break;
    case 4:
        for (int r = REG_ALL; r < kRegCount; ++r) {
            d.Reg(r) = REG_UNKNOWN;
            d.RegRq(r) = RQ_READ;
        }
        d.Reg(REG_ALL) = kRegCount;
        break;
    case 5:
        if (d.Reg(REG_ALL) > 0 && d.RegRq(REG_ALL) == RQ_NONE)
            d.RegRq(REG_ALL) = RQ_READ;
        if (d.RegRq(kRegSniffer) == RQ_NONE)
            d.RegRq(kRegSniffer) = RQ_READ;
        break;
    default:
        break;
    }
}

// An "S" data frame: 1 when it was used up by the identification, else 0 (it goes on to the
// receive slot).
int TRF868ComDrv::RegisterReport(const QByteArray &payloadHex)
{
    TRF868ComDrvData &d = *DrvData;
    K5Frame &s = d.FramesBuff[FT_S];
    const int r = HexByteAt(payloadHex, 1);
    const int v = HexByteAt(payloadHex, 3);
    if ((s.OutFrameState == OUT_SEND || s.OutFrameState == OUT_LOCK) && r >= 0 && r == HexByteAt(s.OutFrameData, 1)) {
        s.OutFrameRxTime = 0;
        s.OutFrameLastChange = d.LockTime;
        s.OutFrameState = OUT_FREE;
    }
    if (r == kRegFirmware && v >= 0 && v < kFwAllRegisters) {
        d.Reg(REG_ALL) = 0;
        d.RegRq(REG_ALL) = RQ_NONE;
    }
    if (r == 0xFF) {
        const int bytes = int(payloadHex.size() / 2);
        d.Reg(REG_ALL) = bytes;
        for (int i = 0; i < bytes - 1 && i < kRegCount; ++i) {
            const int value = HexByteAt(payloadHex, 3 + 2 * i);
            if (value >= 0)
                SetReported(d, i, value);
        }
    } else if (r >= 0 && r < kRegCount && v >= 0) {
        SetReported(d, r, v);
    }

    if (d.DrvState != dstIdentifying)
        return 0;
    const int fw = d.Reg(kRegFirmware);
    if (fw >= 0 && d.Reg(kRegHwType) >= 0) {
        bool idKnown = true;
        for (int reg = 19; reg <= 23; ++reg)
            idKnown = idKnown && d.Reg(reg) >= 0;
        if (fw < kFwNeedsId || idKnown) {
            Opened();
            d.GoReopen = false;
            DrvDataInitSetBuff(&d, 2);
        }
    }
    QueueControlAnswer(FT_S, '.');
    return 1;
}

// The transceiver refused an "S" request five times: that register is given up; a refused
// all-registers read switches to reading the registers one by one. While identifying, giving
// up a register the identification needs ends the attempt.
void TRF868ComDrv::RegisterRejected()
{
    TRF868ComDrvData &d = *DrvData;
    const int r = HexByteAt(d.FramesBuff[FT_S].OutFrameData, 1);
    if (r == 0xFF) {
        if (d.Reg(REG_ALL) != 0) {
            d.Reg(REG_ALL) = 0;
            d.RegRq(REG_ALL) = RQ_READ;
        }
    } else if (r >= 0 && r < kRegCount) {
        d.Reg(r) = REG_UNKNOWN;
        d.RegRq(r) = RQ_NONE;
        // A register the identification cannot do without would stay unknown for good, and
        // the link would wait for it forever: the attempt ends as with a silent transceiver.
        const int fw = d.Reg(kRegFirmware);
        const bool needed = r == kRegFirmware || r == kRegHwType || (r >= 19 && r <= 23 && fw >= kFwNeedsId);
        if (d.DrvState == dstIdentifying && needed)
            DelayToReopen();
    }
}

void TRF868ComDrv::QueueRegisterRequest(const QByteArray &payloadHex)
{
    K5Frame &s = DrvData->FramesBuff[FT_S];
    s.OutFrameData = payloadHex;
    s.OutFrameRxTime = kRegisterLockMs;
    s.OutFrameCounter = kSendTries;
    s.OutFrameLastChange = DrvData->LockTime;
    s.OutFrameTag = 0;
    s.OutFrameState = OUT_WAIT;
}

void TRF868ComDrv::SetBuffProcess()
{
    TRF868ComDrvData &d = *DrvData;
    K5Frame &s = d.FramesBuff[FT_S];
    const bool identifying = d.DrvState == dstIdentifying;
    if (d.GoClose)
        return; // the link is about to close (or reopen): no new request
    auto slotFree = [&s] { return s.OutFrameState == OUT_FREE || s.OutFrameState == OUT_OFF; };

    if (!identifying && slotFree() && s.InFrameState != IN_RX) {
        if (d.GoSnifferMode) {
            const int wanted = d.Reg(kRegFirmware) < kFwAllRegisters ? 'U' : 'T';
            if (d.Reg(kRegSniffer) == wanted) {
                if (d.Reg(0) >= 0 && (d.Reg(0) & 0x01))
                    d.RegRq(0) = d.Reg(0) & ~0x01;
                if (d.Reg(3) >= 0 && (d.Reg(3) & 0x02))
                    d.RegRq(3) = d.Reg(3) & ~0x02;
            } else {
                d.RegRq(kRegSniffer) = wanted;
            }
        } else if (d.Reg(kRegSniffer) == 'U' || d.Reg(kRegSniffer) == 'T') {
            d.RegRq(kRegSniffer) = 0;
        }
        for (int r = 0; r < kRegCount; ++r) {
            const int32_t v = d.RegRq(r);
            if (v >= 0 && v <= 255) {
                QueueRegisterRequest(ByteToHex(r) + ByteToHex(v));
                d.RegRq(r) = RQ_READ; // read it back
                break;
            }
        }
    }

    if (!slotFree() || s.InFrameState == IN_RX)
        return;
    if (d.RegRq(REG_ALL) == RQ_READ && d.Reg(REG_ALL) <= 0) {
        d.RegRq(REG_ALL) = RQ_NONE;
        if (!identifying)
            DrvDataInitSetBuff(&d, 3);
    }
    if (identifying && d.RegRq(kRegFirmware) == RQ_READ) {
        QueueRegisterRequest(ByteToHex(kRegFirmware));
        d.RegRq(kRegFirmware) = RQ_NONE;
        return;
    }
    if (d.RegRq(REG_ALL) == RQ_READ && d.Reg(REG_ALL) > 0) {
        QueueRegisterRequest(QByteArray("FF"));
        d.RegRq(REG_ALL) = RQ_NONE;
        return;
    }
    for (int r = 0; r < kRegCount; ++r) {
        if (d.RegRq(r) == RQ_READ) {
            QueueRegisterRequest(ByteToHex(r));
            d.RegRq(r) = RQ_NONE;
            return;
        }
    }
}
