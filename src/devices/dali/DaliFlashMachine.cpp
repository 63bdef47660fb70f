// Flashing a lamp: the flash asked by a frame and its marker, by the driver through its reply
// cache or timed here.
#include "devices/dali/DaliFlashMachine.h"

#include "devices/dali/DaliFlashCfg.h"
#include "devices/dali/DaliSearch.h"

namespace {

// TDateTime counts in days, and a day has 86400000 ms.
double msSince(TDateTime t) { return (Now() - t) * 86400000.0; }

} // namespace

// Bits 9-15 of the word hold the address. Codes 1 to 3 become commands with the frame's bit 8 set,
// other codes a direct arc power with it clear: for word 0x0600, code 3 gives 0x0705 and code 100
// gives 0x0664.
uint16_t TDaliFlashMachine::ConvertARCtoFWD(int32_t code, uint32_t addressWord)
{
    const uint32_t addr = (addressWord >> 9 & 0x7F) * 2;
    switch (code) {
    case 1:
        return uint16_t((addr + 1) << 8 | 0x00);
    case 2:
        return uint16_t((addr + 1) << 8 | 0x06);
    case 3:
        return uint16_t((addr + 1) << 8 | 0x05);
    default:
        return uint16_t(addr << 8 | uint32_t(code & 0xFF));
    }
}

void TDaliFlashMachine::Clear()
{
    RCFlash_FlashingState = 0;
    RCFlashData = {0, 0, 0};
}

// With nAdvance 0 or less the marker is taken from nFlashCmd itself: 0x41000705 is frame 0x0705
// with marker kind 0x41.
int32_t TDaliFlashMachine::Command(int32_t nFlashCmd, int32_t nAdvance)
{
    // A zero frame is DIRECT ARC POWER 0 to A0: valid when the marker comes separately.
    if (nFlashCmd < 0 || (nFlashCmd == 0 && nAdvance <= 0))
        return dali.AState;
    const uint32_t frame = uint32_t(nFlashCmd | (nAdvance > 0 ? nAdvance : 0)) & 0xFFFF;
    const uint32_t marker = uint32_t(nAdvance > 0 ? nAdvance : nFlashCmd);
    int32_t code = 256;
    if (!(frame & 0x100))
        code = int32_t(frame & 0xFF);
    else if ((frame & 0xFF) == 0x00)
        code = 1;
    else if ((frame & 0xFF) == 0x05)
        code = 3;
    else if ((frame & 0xFF) == 0x06)
        code = 2;
    if (!(marker & 0x40000000)) {
        dali.SetSearchStateWithCmd(256, int32_t(frame));
        return dali.AState;
    }
    uint32_t w0 = (DaliFlashCfgWord0() & ~0xFF00u) | (frame & 0xFE00) | 0xC00000;
    uint32_t w1 = DaliFlashCfgWord1();
    const uint32_t kind = marker >> 24 & 0x7F;
    // A single level: the count byte stays 0, so the timed run sends just the final level. Frame
    // 0x0705 gives 0x00C00603.
    if (kind == 0x40) {
        w0 = uint32_t(code & 0xFF) + (frame & 0xFE00) + 0xC00000;
        w1 = uint32_t(code & 0xFF) * 257;
    } else if (kind == 0x42) {
        // The configured flash, but ending at the frame's level: front word 0x0AC10003 and frame
        // 0x0700 give 0x0AC10601.
        w0 = (w0 & ~0xFFu) | uint32_t(code & 0xFF);
    }
    // RCFlash_FlashingState is left alone, so the timed run can still end a flash running at
    // another address.
    RCFlashData[1] = w0;
    RCFlashData[2] = w1;
    RCFlashTime = Now();
    dali.SetSearchStateWithCmd(0x400, 0);
    return dali.AState;
}

void TDaliFlashMachine::Receive(uint8_t selector, uint32_t low, uint32_t high)
{
    if (selector != 0 || dali.RCType != 4)
        return;
    RCFlashTime = Now();
    // A reply while the record is still being sent: clearing these bits makes Step stop sending it
    // and go on to asking for the status.
    if ((RCFlashData[0] & 0xFFE0) == 0x84E0) {
        RCFlashData[0] &= ~0xE0u;
        RCFlashTime = Now() - 10.0 / 86400.0; // the first status request goes out at once
    }
    RCFlashData[1] = low;
    RCFlashData[2] = high;
    RCFlash_FlashingState = low;
}

void TDaliFlashMachine::Step()
{
    if (dali.AState == 0x400) {
        if (dali.isDaliDrvWithRCFLASH()) {
            dali.RCSetType(0x84, 0);
            RCFlashData[0] = dali.RCFWDNewSendIndex(0xC084E0, true);
            RCFlash_FlashingState = RCFlashData[1];
            RCFlashTime = Now();
            dali.AState = 0x401;
        } else {
            if (RCFlash_FlashingState == 0)
                RCFlash_FlashingState = RCFlashData[1];
            dali.AState = 0x480;
        }
        return;
    }
    if (!dali.Volny())
        return;
    if (dali.AState == 0x401) {
        if ((RCFlashData[0] & 0xFFE0) == 0x84E0) {
            dali.SendCmdExt(-1, RCFlashData);
        } else if (RCFlash_FlashingState != 0) {
            if (msSince(RCFlashTime) > 4000.0) {
                RCFlashData[0] = 0xDE;
                dali.SendCmdExt(-1, RCFlashData);
            }
        } else {
            dali.SearchFinish(false);
        }
    } else if (dali.AState == 0x480) {
        timedStep();
        if (RCFlash_FlashingState == 0)
            dali.SearchFinish(false);
    }
}

// The word counts itself down: bits 22-23 run 3 first level, 2 wait, 1 second level, 0 wait, and
// the next subtraction borrows from the count. 0x0AC00003 passes 0x0A800003, 0x0A400003 and
// 0x0A000003 to 0x09C00003; after ten rounds 0x00C00003 is below 0x1000000 and the final level is
// sent.
void TDaliFlashMachine::timedStep()
{
    const uint32_t s = RCFlash_FlashingState, w = RCFlashData[1], w1 = RCFlashData[2];
    if (s == 0)
        return;
    auto level = [&](int32_t code, int32_t progress) {
        dali.NewRqDaliCmd = ConvertARCtoFWD(code, s);
        // Until DaliRqStep returns more than 0 the caller leaves without advancing, so the same
        // level is tried again at the next step.
        return dali.DaliRqStep(0x17, progress) > 0;
    };
    if ((s ^ w) & 0xFE00) {
        // A flash for another address replaces the running one, which ends at its final level.
        if (level(int32_t(s & 0xFF), 10))
            RCFlash_FlashingState = w;
        return;
    }
    uint32_t next = 0;
    if (w < 0x1000000) {
        if (!level(int32_t(s & 0xFF), 90))
            return;
        next = 0;
    } else if (w & 0x400000) {
        const bool first = w & 0x800000;
        if (!level(int32_t(first ? w1 & 0xFF : w1 >> 8 & 0xFF), first ? 20 : 50))
            return;
        next = w - 0x400000;
    } else {
        if (msSince(RCFlashTime) <= double(w1 >> 16 & 0x3FFF))
            return;
        next = w - 0x400000;
    }
    // Both are set alike, so the address test above stays quiet until Command stores a word for
    // another address.
    RCFlashData[1] = next;
    RCFlash_FlashingState = next;
    RCFlashTime = Now();
}
