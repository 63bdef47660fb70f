// The controller's configuration bytes: its power-on word, its dimming channels with their maps
// and active mask, the shadow copy a window restores on cancel, and the control-gear error scan.
#include "devices/dali/DaliAC.h"

#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>

// Each code family fills its own byte of the mask: 0x83 gives bit 3, 0x93 bit 11 and 0xC3 bit 19.
// An empty map byte (0) falls to the default and gives no bit, so both halves of a map entry can
// be ORed without testing them.
uint32_t AppChToMask(int32_t code)
{
    const int32_t n = code & 0x0F;
    if (n >= 8)
        return 0;
    switch (code & 0xF0) {
    case 0x80:
        return 1u << n;
    case 0x90:
        return 1u << (8 + n);
    case 0xC0:
        return 1u << (16 + n);
    default:
        return 0;
    }
}

int32_t TDALIAC::GetACCfgValue(int32_t address, int32_t ByteCount, int32_t DefaultResult, uint32_t ResultMask) const
{
    return DaliACObject ? DaliACObject->GetCfgValue(address, ByteCount, ResultMask, DefaultResult) : DefaultResult;
}

void TDALIAC::SetACCfgByte(int32_t address, int32_t nCfgValue, int32_t nValueMask)
{
    if (DaliACObject)
        DaliACObject->SetCfgByte(address, nCfgValue, nValueMask);
}

int32_t TDALIAC::GetNumOfInst() const { return DaliACObject ? GetACCfgValue(5, 1, 0, 0x0F) : 0; }

// A word of 0x8150 puts 0x50 in byte 8 and 0x81 in byte 9. The -1 that DaliPOnApply gives for
// nothing to write has to be stopped before this call: here it would store 0xFF in both bytes.
void TDALIAC::SetPOnConfig(int32_t Value)
{
    SetACCfgByte(8, Value & 0xFF, 0xFF);
    SetACCfgByte(9, (Value >> 8) & 0xFF, 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Dimming channels

// Bounded to the eight entries of the maps and the active mask, whatever the device reports.
int32_t TDALIAC::GetNumOfDDimm() const
{
    int32_t n = DaliACObject ? GetACCfgValue(7, 1, 0, 0x0F) : 0;
    // Without a controller, or with one that reports zero channels, the number of application
    // objects stands in.
    if (n == 0)
        n = AppObjCount;
    return std::clamp(n, 0, DaliMaxDD);
}

bool TDALIAC::IsDDActive(int32_t ddindex) const
{
    if (ddindex < 0)
        return false;
    // The count is at most 8, so testing it first keeps the shift inside the active byte.
    if (DaliACObject)
        return ddindex < GetNumOfDDimm() && (GetACCfgValue(6, 1, 0, 0xFF) >> ddindex & 1);
    // Without a controller object the flag is bit 7 of bytes 8, 10, 12 and 14 of the element's
    // configuration, hence the limit of four channels.
    const uint8_t *cfg = elementCfg(16);
    return ddindex < 4 && cfg && (cfg[8 + 2 * ddindex] & 0x80);
}

// The result is the channel's new state, not success: false means either switched off or refused.
// The state becomes Changed even when the bit already had the wanted value.
bool TDALIAC::SetDDActive(int32_t ddindex, bool nActive)
{
    if (ddindex < 0 || ddindex >= GetNumOfDDimm() || !DaliACObject || DaliACObject->MemConfig.size() < 7)
        return false;
    uint8_t &b = DaliACObject->MemConfig[6];
    if (nActive)
        b = uint8_t(b | 1u << ddindex);
    else
        b = uint8_t(b & ~(1u << ddindex));
    DaliACObject->MemConfigState = MemState::Changed;
    return nActive;
}

// Counts the unbroken run of active channels from 0, not the set bits: an active byte of 0x0B
// (channels 0, 1 and 3) gives 2.
int32_t TDALIAC::GetNumOfDDActive() const
{
    const int32_t n = GetNumOfDDimm();
    if (!DaliACObject)
        return n;
    int32_t i = 0;
    while (i < n && IsDDActive(i))
        ++i;
    return i;
}

void TDALIAC::SetNumOfDDActive(int32_t nNoDDA)
{
    if (!DaliACObject)
        return;
    const int32_t n = GetNumOfDDimm();
    // Every channel is written, so gaps in the active byte close: 2 of 4 channels leaves bits
    // 0011. Zero or less switches them all off.
    for (int32_t i = 0; i < n; ++i)
        SetDDActive(i, i < nNoDDA);
}

int32_t TDALIAC::GetDDMapIndex() const { return DaliACObject ? (GetACCfgValue(7, 1, 0, 0xFF) & 0xC0) >> 6 : 0; }

void TDALIAC::SetDDMap(int32_t nDDMap)
{
    // The mask spares bits 0-5, whose low nibble holds the channel count; index 2 is written as
    // 0x80.
    if (DaliACObject)
        SetACCfgByte(7, std::clamp(nDDMap, 0, 3) * 64, 0xC0);
}

// Each map entry packs up to two application channel codes: 0xC180 is level code 0x80 in the low
// byte and colour code 0xC1 in the high byte, and 0 is an unused place. IsDeviceQW and AppObjCount
// must be set before the call, since they choose the branch and the size of the fallback.
void TDALIAC::InitDDMap()
{
    for (auto &map : DaliACDDMap)
        map.fill(0);
    IsDeviceWithDT8 = false;
    using Row = std::array<uint16_t, 4>;
    // The rows have four places; the upper four of each map keep the zeros filled in above.
    auto set4 = [this](const Row &m0, const Row &m1, const Row &m2, const Row &m3) {
        const Row *rows[4] = {&m0, &m1, &m2, &m3};
        for (int32_t m = 0; m < 4; ++m)
            std::copy(rows[m]->begin(), rows[m]->end(), DaliACDDMap[size_t(m)].begin());
    };
    const int32_t fc = Prvek ? Prvek->GetFC(0xFF8000) : 0;
    const bool newFW = Prvek && Prvek->FWVer >= 0x516;
    if (IsDeviceQW) {
        set4({0x82, 0x83, 0x84, 0x85}, {0x82, 0x83, 0x92, 0x93}, {0x82, 0x92, 0x83, 0x93}, {0x82, 0x82, 0x82, 0x82});
    } else if (newFW && fc == 0x3B0000) {
        set4({0xC080, 0xC181, 0xC282, 0xC383}, {0xC180, 0xC382, 0, 0}, {0xC280, 0xC381, 0, 0},
             {0x80, 0x81, 0x82, 0x83});
        IsDeviceWithDT8 = true;
    } else if (newFW && (fc == 0x3A0000 || fc == 0x320000)) {
        set4({0x80, 0x81, 0x82, 0x83}, {0xC180, 0xC382, 0, 0}, {0xC280, 0xC381, 0, 0}, {0x80, 0x81, 0x82, 0x83});
    } else if (newFW && fc == 0x390000) {
        set4({0xC080, 0xC181, 0, 0}, {0xC180, 0, 0, 0}, {0xC180, 0, 0, 0}, {0x80, 0x81, 0, 0});
        IsDeviceWithDT8 = true;
    } else if (newFW && fc == 0x330000) {
        set4({0x80, 0, 0, 0}, {0xC180, 0, 0, 0}, {0xC280, 0, 0, 0}, {0x80, 0, 0, 0});
    } else {
        // A device not matched above gets the same plain map four times, so its map index makes no
        // difference.
        const int32_t n = std::min(AppObjCount, DaliMaxDD);
        for (auto &map : DaliACDDMap)
            for (int32_t k = 0; k < n; ++k)
                map[size_t(k)] = uint16_t(0x80 + k);
    }
}

// For entry 0xC180, mode 1 gives 0x80, mode 2 gives 0xC1, mode 3 gives 0xC100 and other modes the
// whole entry. With a controller, an index outside 0-7 gives 0; without one, the maps are ignored
// and the index is not checked.
uint16_t TDALIAC::GetDimmAppCh(int32_t ddindex, int32_t aMode) const
{
    uint16_t e = 0;
    if (!DaliACObject)
        e = uint16_t(0x80 + ddindex);
    else if (ddindex >= 0 && ddindex < DaliMaxDD)
        e = DaliACDDMap[size_t(GetDDMapIndex())][size_t(ddindex)];
    switch (aMode) {
    case 1:
        return e & 0xFF;
    case 2:
        return e >> 8;
    case 3:
        return e & 0xFF00;
    default:
        return e;
    }
}

int32_t TDALIAC::GetDimmOfAppCh(int32_t nAppCh, bool ignoreSubType) const
{
    // Otherwise a search for 0 would match the empty half of a map entry.
    if (nAppCh < 0x80)
        return -1;
    const int32_t n = GetNumOfDDimm();
    if (!DaliACObject) {
        const int32_t dd = nAppCh & 0x0F;
        return dd < n ? dd : -1;
    }
    // 0x8F drops bits 4-6, so 0x82, 0x92 and 0xC2 all count as the same channel. The lowest
    // dimming channel that matches in either half wins.
    const int32_t mask = ignoreSubType ? 0x8F : 0xFF;
    for (int32_t dd = 0; dd < n; ++dd) {
        const uint16_t e = GetDimmAppCh(dd, 0);
        if (((e & 0xFF) & mask) == (nAppCh & mask) || ((e >> 8) & mask) == (nAppCh & mask))
            return dd;
    }
    return -1;
}

// Activates each dimming channel that serves a wanted application channel and gives it a group if
// it has no command address yet. The effects are in the active byte and the group table; the
// result is -1 in every case.
int32_t TDALIAC::CheckAssignedCmdAddr(uint32_t appChMask, bool delUnused)
{
    if (!DaliACObject)
        return -1;
    const int32_t n = GetNumOfDDimm();
    for (int32_t dd = 0; dd < n; ++dd) {
        const bool used =
            ((AppChToMask(GetDimmAppCh(dd, 1)) | AppChToMask(GetDimmAppCh(dd, 2))) & appChMask & 0x7FFFFFFF) != 0;
        if (used) {
            if (!IsDDActive(dd))
                SetDDActive(dd, true);
            if (GetAssignedCmdAddr(0, 0xA0 + dd, true) == DaliNoCmdAddr) {
                int32_t g = 0;
                const uint32_t first = GetAssignedCmdAddr(0, 0xA0, true) & 0xFF;
                // The form 10xxxxxx is a group address with its number in bits 1-4: when channel 0
                // has 0x86 (group 3), channel 2 is given group 5. A missing address reads 0xFF
                // here, fails the test and leaves the numbering at group 0.
                if ((first & 0xC0) == 0x80)
                    g = int32_t((first >> 1) & 0x0F);
                // Past group 15 there is no DALI group to give: the channel stays without address.
                if (g + dd < DaliMem6::MaxGroups)
                    AddCGConfigData(DaliMem6::GC, g + dd, uint16_t(0xA0 + dd));
            }
        } else if (delUnused && IsDDActive(dd)) {
            // Only the active bit goes; the channel's group entry is not touched here.
            SetDDActive(dd, false);
        }
    }
    return -1;
}

// Packs one channel into a word: bit 31 active, bit 30 the flag from its object's configuration,
// bits 24-27 the object index, bits 8-23 one bit per group, bits 0-7 the command address. Active
// channel 0x81 on group address 0x86, flag clear, gives 0x81000886. Mode bit 0 rejects inactive
// channels, mode bit 1 those without the flag.
uint32_t TDALIAC::GetDimmConfig(int32_t ddindex, int32_t aMode)
{
    if (ddindex < 0 || ddindex >= GetNumOfDDimm())
        return 0;
    uint32_t r = 0;
    if (IsDDActive(ddindex))
        r = 0x80000000u;
    else if (aMode & 1)
        return 0;
    const int32_t c = GetDimmAppCh(ddindex, 1);
    if (c >= 0x80) {
        r += uint32_t(c & 0x0F) * 0x1000000u;
        const TZRF8Object *o = Prvek ? Prvek->ObjectOfIndex(c & 0x0F) : nullptr;
        if (o && o->MemConfig.size() > 1 && (o->MemConfig[1] & 0x80))
            r |= 0x40000000u;
    }
    if ((aMode & 2) && !(r & 0x40000000u))
        return 0;
    uint32_t a = GetAssignedCmdAddr(0, 0xA0 + ddindex, true);
    if (a != DaliNoCmdAddr) {
        a &= 0xFE;
        if ((a & 0xC0) == 0x80)
            r |= 1u << (8 + ((a >> 1) & 0x0F));
        r |= a;
    } else if (aMode & 1) {
        // Marks a missing address; without mode bit 0 the low byte stays 0, the same as for
        // command address 0.
        r |= 0xFF;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Shadow copy

void TDALIAC::ShadowDaliAcCfgClear()
{
    ShadowDaliAcMemState = -1;
    ShadowDaliAcCfg.fill(0);
}

void TDALIAC::ShadowDaliAcCfgCreate()
{
    ShadowDaliAcCfgClear();
    if (!DaliACObject)
        return;
    const TBytes &cfg = DaliACObject->MemConfig;
    ShadowDaliAcMemState = DaliACObject->MemConfigState;
    ShadowDaliAcCfg[0] = uint8_t(cfg.size() & 0xFF);
    // Byte 0 of the copy holds the length, which leaves room for 31 configuration bytes.
    const size_t n = std::min<size_t>(cfg.size(), 31);
    std::copy(cfg.begin(), cfg.begin() + ptrdiff_t(n), ShadowDaliAcCfg.begin() + 1);
}

void TDALIAC::ShadowDaliAcCfgRestore()
{
    if (!DaliACObject || ShadowDaliAcMemState <= 0 || DaliACObject->MemConfig.size() < 2 || ShadowDaliAcCfg[0] < 2)
        return;
    TBytes &cfg = DaliACObject->MemConfig;
    const size_t n = std::min<size_t>(cfg.size(), 31);
    std::copy(ShadowDaliAcCfg.begin() + 1, ShadowDaliAcCfg.begin() + 1 + ptrdiff_t(n), cfg.begin());
    // The state goes back with the bytes, so a Changed mark set by the undone edits disappears
    // too.
    DaliACObject->MemConfigState = ShadowDaliAcMemState;
}

// ---------------------------------------------------------------------------------------------
// Control-gear error scan and state

int32_t TDALIAC::cmdCGErrStart(int32_t ddMask, uint32_t advCmd)
{
    // The state leaves Read below, so a second start gives 0 until the state has been read again.
    if (!IsDaliDevice(this, 3) || DaliACObject->MemStateState != MemState::Read)
        return 0;
    const int32_t mask = ddMask < 0 ? (1 << GetNumOfDDimm()) - 1 : ddMask;
    DaliACObject->CMD = {8,
                         0x80,
                         uint8_t(mask & 0xFF),
                         uint8_t(advCmd & 0xFF),
                         uint8_t(advCmd >> 8 & 0xFF),
                         uint8_t(advCmd >> 16 & 0xFF),
                         uint8_t(advCmd >> 24 & 0xFF),
                         0,
                         0};
    DaliACObject->MemStateState = MemState::Write;
    DeviceWork::Left();
    // With 10 known gear and a nonzero mask the base is 8400; a low command byte of 5 asks for
    // 6400, and the larger value is returned.
    const int32_t base = (mask & 0xFF) ? 4400 + 400 * GetNumOfKnownCG(true) : 4400;
    int32_t adv = base;
    const uint32_t low = advCmd & 0xFF;
    if (low >= 0x80)
        adv = 4800;
    else if (low >= 1)
        adv = 4400 + 400 * int32_t(advCmd & 0x7F);
    return std::max(base, adv);
}

bool TDALIAC::stIsRead(bool onlyBaseState) const
{
    if (!DaliACObject || DaliACObject->MemStateState != MemState::Read || DaliACObject->MemState.size() < 8)
        return false;
    return !onlyBaseState || !(DaliACObject->MemState[0] & 0x10);
}

// Gives -1 while the state is not usable, else the gear's error bit: index 13 is bit 5 of byte 7.
// A negative index or one past the data held reads as no error.
int32_t TDALIAC::stCGErr(int32_t aShortIndex) const
{
    if (!stIsRead(true))
        return -1;
    if (aShortIndex < 0)
        return 0;
    const size_t i = size_t(6 + aShortIndex / 8);
    if (i >= DaliACObject->MemState.size())
        return 0;
    return (DaliACObject->MemState[i] >> (aShortIndex % 8)) & 1;
}
