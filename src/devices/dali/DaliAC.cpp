// The controller model's lifecycle, memory 6 and its tables, and the assignments of groups and
// control gear to the controller's dimming channels.
#include "devices/dali/DaliAC.h"

#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>
#include <utility>

namespace {

// Count mask of a table's count byte: the group table counts at most 16 entries.
uint8_t countMask(int32_t t) { return t == DaliMem6::GC ? 0x0F : 0x3F; }

// Entries a table may hold: one per DALI group, one per short address.
int32_t maxEntries(int32_t t) { return t == DaliMem6::GC ? DaliMem6::MaxGroups : DaliMem6::MaxGear; }

// Drops bit 15 and the flag bit 6, so a stored 0x00E2 compares equal to the identity 0xA2.
constexpr uint16_t IdentityMask = 0x7FBF;

} // namespace

// The scan stops at the first object of type 8, so objects behind it in the list are not counted
// in AppObjCount.
TDALIAC::TDALIAC(TZRF8Element *element) : Prvek(element)
{
    if (Prvek) {
        for (TZRF8Object *o = Prvek->Objects; o; o = o->Dalsi) {
            const int32_t type = o->DejTyp(true);
            if (type == 4) {
                ++AppObjCount;
            } else if (type == 20) {
                ++AppObjCount;
                IsDeviceQW = true;
            } else if (type == 8) {
                DaliACObject = o;
                break;
            }
        }
    }
    // Must be -1 before the first analysis: that value makes AnalyseMem6 take the status from the
    // image's present state instead of treating it as a transition.
    Mem6Status = -1;
    AnalyseMem6();
    InitDDMap();
    ShadowDaliAcCfgClear();
}

// Higher levels ask for more: 0 and 1 accept a controller or application objects, 2 needs the type
// 8 object, 3 also driver version 0x605. A null model or an unknown level gives false.
bool TDALIAC::IsDaliDevice(const TDALIAC *ac, int32_t rqLevel)
{
    if (!ac)
        return false;
    switch (rqLevel) {
    case 0:
    case 1:
        return ac->DaliACObject || ac->AppObjCount > 0;
    case 2:
        return ac->DaliACObject != nullptr;
    case 3:
        return ac->DaliACObject && ac->IsDrvVersion(0x605);
    default:
        return false;
    }
}

// Callers may index up to minLength - 1; null means there is no element or its configuration is
// shorter than that.
const uint8_t *TDALIAC::elementCfg(int32_t minLength) const
{
    if (!Prvek || Prvek->MemConfig.Usable() < minLength)
        return nullptr;
    return Prvek->MemConfig.Mem.data();
}

// The high byte comes first: configuration bytes 6 and 5 give 0x605. Without a type 8 object or
// five bytes of configuration the result is 0.
uint16_t TDALIAC::GetDaliDrvVersion() const
{
    const uint8_t *cfg = DaliACObject ? elementCfg(5) : nullptr;
    return cfg ? uint16_t(cfg[2] * 256 + cfg[3]) : 0;
}

bool TDALIAC::ChangeAssignedGroupAvailable() const { return Prvek && Prvek->GetFC(0xFF8000) == 0x320000; }

uint32_t TDALIAC::GetDaliLinkID()
{
    if (AnalyseMem6() < 8)
        return 0;
    const uint8_t *m = mem6();
    return uint32_t(m[4]) | uint32_t(m[5]) << 8 | uint32_t(m[6]) << 16 | uint32_t(m[7]) << 24;
}

// ---------------------------------------------------------------------------------------------
// Memory 6

uint8_t *TDALIAC::mem6() { return Prvek ? Prvek->MemType6.Mem.data() : nullptr; }
const uint8_t *TDALIAC::mem6() const { return Prvek ? Prvek->MemType6.Mem.data() : nullptr; }

// Does no bounds check, so the caller must have made sure that address + 2 lies within Mem6Size.
// The low byte is stored first.
uint16_t TDALIAC::word(int32_t address) const
{
    const uint8_t *m = mem6();
    return uint16_t(m[address] | m[address + 1] << 8);
}

void TDALIAC::setWord(int32_t address, uint16_t value)
{
    uint8_t *m = mem6();
    m[address] = uint8_t(value & 0xFF);
    m[address + 1] = uint8_t(value >> 8);
}

// Tables may use the image up to 176 bytes; bytes beyond belong to nothing this model knows.
int32_t TDALIAC::usableEnd() const { return std::min(Mem6Size, DaliMem6::TableEnd); }

// Changes only the memory's own state. Mem6Status follows in the next AnalyseMem6, which is why
// callers run the analysis right after it.
void TDALIAC::setMem6State(int32_t state)
{
    if (Prvek)
        Prvek->MemType6.State = state;
}

// Rebuilds the cached starts and counts from the directory in bytes 8-15, then moves Mem6Status
// according to the memory's state. Returns the end of the furthest table, or 0 when there is no
// usable image. Anything that edits the directory has to call it again, or the caches go stale.
int32_t TDALIAC::AnalyseMem6()
{
    Mem6Size = (Prvek && Prvek->MemType6.Length > 0) ? Prvek->MemType6.Usable() : 0;
    uint8_t *addr[4] = {&GCAddr, &CGCAddr, &xxAddr, &yyAddr};
    uint8_t *count[4] = {&GCCount, &CGCCount, &xxCount, &yyCount};
    if (Mem6Size <= DaliMem6::Header) {
        Mem6Size = 0;
        Mem6Used = 0;
        for (int32_t k = 0; k < 4; ++k)
            *addr[k] = *count[k] = 0;
        // An image that appears later is then judged as seen for the first time.
        Mem6Status = -1;
        return 0;
    }
    TZRF8Mem &m = Prvek->MemType6;
    if (m.DataAllocType != MemAlloc::Header)
        m.DataAllocType = MemAlloc::Header;
    const uint8_t *b = m.Mem.data();
    Mem6Used = DaliMem6::Header;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t t = 8 + 2 * k;
        const int32_t start = b[t];
        // The count byte holds the last index, not the number of entries: start 32 with count byte
        // 3 means four entries in bytes 32-39, so the table ends at 40. A start outside the image
        // makes the table absent.
        if (start >= DaliMem6::Header && start < Mem6Size) {
            *addr[k] = uint8_t(start);
            *count[k] = uint8_t((b[t + 1] & countMask(t)) + 1);
            Mem6Used = std::max(Mem6Used, start + 2 * *count[k]);
        } else {
            *addr[k] = *count[k] = 0;
        }
    }
    const int32_t state = m.State;
    if (Mem6Status == -1) {
        Mem6Status = (state == MemState::Changed || state == MemState::ToWrite) ? 3 : 0;
    } else if (state == MemState::Changed) {
        Mem6Status = 3;
    } else if (state == MemState::Known) {
        Mem6Status = 1;
    } else if (state == MemState::ToWrite) {
        Mem6Status = 4;
    } else if (state == MemState::Read) {
        // Settling runs once per completed transfer, because status 2 blocks it on later calls.
        // Status 0, an image with no transfer or edit followed so far, stays 0.
        if (Mem6Status != 0 && Mem6Status != 2) {
            Mem6Status = 2;
            settleCGChanged();
        }
    }
    return Mem6Used;
}

// Decides which gear change flags survive once the image is back in the Read state. With no
// followed write, or no refusal of memory 6 since its mark, all of them are cleared.
void TDALIAC::settleCGChanged()
{
    if (!mem6WriteFollowed_ || !Prvek) {
        ClearCGChanged(255);
        return;
    }
    // Dropped first so that one write is judged only once.
    mem6WriteFollowed_ = false;
    std::vector<TDeviceRefusal> refused;
    for (const TDeviceRefusal &r : DeviceRefusalsSince(*Prvek, mem6WriteFrom_, true))
        if (r.of == RefusalOf::Memory && r.index == MemID::Type6)
            refused.push_back(r);
    if (refused.empty()) {
        ClearCGChanged(255);
        return;
    }
    // The device refused the write and what it holds was read back over the edit: a gear's
    // change is done only where the device holds the entry that was to be written.
    for (int32_t a = 0; a < DaliMem6::MaxGear; ++a)
        if (CGChanged.test(size_t(a)) && GetCGConfigData(DaliMem6::CGC, a, 0xFFFF) == mem6Wanted_[size_t(a)])
            CGChanged.reset(size_t(a));
    mem6Refused_.insert(mem6Refused_.end(), refused.begin(), refused.end());
}

// Hands the collected refusals over and leaves the list empty, so each is delivered once.
std::vector<TDeviceRefusal> TDALIAC::TakeMem6Refusals() { return std::exchange(mem6Refused_, {}); }

void TDALIAC::ReadFromDevice()
{
    if (Prvek && Mem6Size > 0) {
        // Known followed by an analysis sets Mem6Status to 1, which lets the later Read state
        // count as a finished transfer.
        setMem6State(MemState::Known);
        AnalyseMem6();
        DeviceWork::Left();
    }
}

void TDALIAC::WriteToDevice()
{
    if (Prvek && Mem6Size > 0) {
        // Settles a transfer that has already finished before the snapshot and mark of the new
        // write replace those of the previous one.
        AnalyseMem6();
        for (int32_t a = 0; a < DaliMem6::MaxGear; ++a)
            mem6Wanted_[size_t(a)] = GetCGConfigData(DaliMem6::CGC, a, 0xFFFF);
        // The mark is taken before the state becomes ToWrite, so a refusal of this write cannot
        // fall in front of it.
        mem6WriteFrom_ = DeviceRefusalMark();
        mem6WriteFollowed_ = true;
        setMem6State(MemState::ToWrite);
        AnalyseMem6();
        DeviceWork::Left();
    }
}

// An index of 64 or more, such as the 255 used in settling, clears all flags; a negative one does
// nothing.
void TDALIAC::ClearCGChanged(int32_t index)
{
    if (index >= 64)
        CGChanged.reset();
    else if (index >= 0)
        CGChanged.reset(size_t(index));
}

void TDALIAC::SetCGChanged(int32_t index)
{
    if (index >= 64)
        CGChanged.set();
    else if (index >= 0)
        CGChanged.set(size_t(index));
}

// ---------------------------------------------------------------------------------------------
// Tables

uint8_t TDALIAC::GetCGConfigIndex(int32_t cType, int32_t recIndex) const
{
    if (Mem6Size < DaliMem6::Header)
        return 0;
    const int32_t t = cType & 0x0F;
    if (t < DaliMem6::GC || t > DaliMem6::YY || (t & 1))
        return 0;
    const uint8_t *m = mem6();
    int32_t start = m[t];
    if (start < DaliMem6::Header) {
        if (cType < DaliMem6::Place || recIndex == 255)
            return 0;
        // Where the table would go: after the last present table before it in directory order.
        start = DaliMem6::Header;
        // With the group table at 32 and count byte 3, an absent next table would start at 32 + 2
        // + 6 = 40.
        for (int32_t e = DaliMem6::GC; e < t; e += 2)
            if (m[e] >= DaliMem6::Header)
                start = m[e] + 2 + 2 * (m[e + 1] & 0x3F);
    }
    const int32_t last = m[t + 1] & countMask(t);
    if (recIndex == 255)
        recIndex = last;
    if (recIndex < 0 || (cType < DaliMem6::Place && recIndex > last))
        return 0;
    // Computed in 64 bits so that a huge index cannot wrap; the limit below also keeps the result
    // within one byte.
    const int64_t address = int64_t(start) + 2 * int64_t(recIndex);
    return address >= DaliMem6::TableEnd ? 0 : uint8_t(address);
}

// An absent entry reads as 0, the same as a stored zero. The address is checked against the image
// too, since GetCGConfigIndex only knows the table limit.
uint16_t TDALIAC::GetCGConfigData(int32_t cType, int32_t recIndex, uint16_t DataMask) const
{
    const int32_t a = GetCGConfigIndex(cType, recIndex);
    if (a < DaliMem6::Header || a + 2 > Mem6Size)
        return 0;
    return word(a) & DataMask;
}

// Writes one entry, creating or lengthening its table and shifting what lies behind it. Returns
// the entry's address, or 0 if it cannot be placed.
uint8_t TDALIAC::AddCGConfigData(int32_t cType, int32_t recIndex, uint16_t wrData)
{
    if (Mem6Size < DaliMem6::Header)
        return 0;
    const int32_t t = cType & 0x0F;
    // The count byte has room for indexes 0-63 only, and the group table one entry per group.
    if (recIndex < 0 || recIndex >= maxEntries(t))
        return 0;
    const int32_t a = GetCGConfigIndex(t + DaliMem6::Place, recIndex);
    if (a < DaliMem6::Header || a + 2 > Mem6Size)
        return 0;
    // An unchanged value leaves the state and flags alone. Since absent entries read as 0, writing
    // 0 past the end of a table does not lengthen it.
    if (GetCGConfigData(t, recIndex, 0xFFFF) == wrData)
        return uint8_t(a);
    uint8_t *m = mem6();
    int32_t last = GetCGConfigIndex(t, 255);
    if (last == 0) {
        const int32_t s = GetCGConfigIndex(t + DaliMem6::Place, 0);
        if (s < DaliMem6::Header)
            return 0;
        m[t] = uint8_t(s);
        m[t + 1] = uint8_t((m[t + 1] & 0xC0) | recIndex);
        // Pretends that a last entry lies just before the start, so entry 0 counts as new space.
        // For start 40 and index 2, the address is 44, last is 38 and the shift is 6 bytes.
        last = s - 2;
    }
    if (a <= last) {
        setWord(a, wrData);
    } else {
        const int32_t d = a - last;
        const int32_t end = usableEnd();
        // Copies from the top down, because going upwards would overwrite bytes not yet moved.
        // Bytes pushed past the end are lost.
        for (int32_t i = end - 1; i >= last + 2 + d; --i)
            m[i] = m[i - d];
        for (int32_t e = DaliMem6::GC; e <= DaliMem6::YY; e += 2) {
            // Only tables starting behind the grown one move; one whose start would reach the end
            // is removed from the directory.
            if (e == t || m[e] < DaliMem6::Header || m[e] <= last)
                continue;
            const int32_t moved = m[e] + d;
            m[e] = moved >= end ? 0 : uint8_t(moved);
        }
        // Skipped indexes must read as unassigned rather than keep the bytes that were shifted
        // away.
        std::fill(m + last + 2, m + a, uint8_t(0));
        setWord(a, wrData);
        m[t + 1] = uint8_t((m[t + 1] & 0xC0) | recIndex);
    }
    if (t == DaliMem6::CGC && recIndex < 64)
        CGChanged.set(size_t(recIndex));
    setMem6State(MemState::Changed);
    AnalyseMem6();
    return uint8_t(a);
}

// Cuts trailing zero entries from the four tables and returns their number as a negative value.
// With onlyWhenChange set and Mem6Status other than 3, it only reports that number.
int32_t TDALIAC::OptimalizationMem6(bool onlyWhenChange)
{
    AnalyseMem6();
    if (Mem6Size <= DaliMem6::Header)
        return 0;
    const uint8_t counts[4] = {GCCount, CGCCount, xxCount, yyCount};
    const uint8_t starts[4] = {GCAddr, CGCAddr, xxAddr, yyAddr};
    int32_t used[4] = {0, 0, 0, 0};
    int32_t sum = 0;
    for (int32_t k = 0; k < 4; ++k) {
        // Zeros in front of a used entry stay, because an entry's index is its group or short
        // address.
        for (int32_t i = counts[k] - 1; i >= 0; --i) {
            const int32_t a = starts[k] + 2 * i;
            if (a + 2 <= Mem6Size && word(a) != 0) {
                used[k] = i + 1;
                break;
            }
        }
        sum -= counts[k] - used[k];
    }
    if (sum == 0 || (onlyWhenChange && Mem6Status != 3))
        return sum;
    uint8_t *m = mem6();
    const int32_t end = usableEnd();
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t r = 2 * (counts[k] - used[k]);
        if (r <= 0)
            continue;
        const int32_t t = 8 + 2 * k;
        // The start as it stands now: an earlier table's shrink in this pass has lowered it.
        const int32_t s = m[t];
        if (used[k] == 0) {
            m[t] = 0;
            m[t + 1] &= 0xC0;
        } else {
            m[t + 1] = uint8_t((m[t + 1] & 0xC0) | (used[k] - 1));
        }
        // Relies on tables lying in directory order, the order in which AddCGConfigData places new
        // ones.
        for (int32_t e = t + 2; e <= DaliMem6::YY; e += 2)
            if (m[e] > s)
                m[e] = uint8_t(m[e] - r);
        // For a table at 32 with 7 of 10 entries used, r is 6: bytes from 52 on move down to 46
        // and the freed end is zeroed.
        for (int32_t i = s + 2 * used[k]; i < end; ++i)
            m[i] = i + r < end ? m[i + r] : 0;
    }
    setMem6State(MemState::Changed);
    AnalyseMem6();
    return sum;
}

// ---------------------------------------------------------------------------------------------
// Assignments

uint32_t TDALIAC::GetAssignedCmdAddr(int32_t MasterID, int32_t LocalID, bool OnlyFirst)
{
    if (!DaliACObject) {
        const uint8_t *cfg = elementCfg(16);
        // Without a controller object the channel's address comes from the configuration: 0xA2 is
        // channel 2, enabled by bit 7 of byte 12 and addressed by byte 13.
        if (cfg && (LocalID & 0xBF) >= 0xA0) {
            const int32_t n = LocalID & 0x1F;
            if (n < 4 && (cfg[8 + 2 * n] & 0x80))
                return 0xFFFFFF00u | cfg[9 + 2 * n];
        }
        return DaliNoCmdAddr;
    }
    if (AnalyseMem6() == 0)
        return DaliNoCmdAddr;
    uint32_t result = DaliNoCmdAddr;
    int32_t filled = 0;
    // Only the entry is masked, so the IDs passed in must already have bits 6 and 15 clear. An ID
    // of 0 cannot match, as bit 7 is required.
    auto matches = [&](uint16_t e) {
        const int32_t id = e & IdentityMask;
        return (e & 0x80) && (id == MasterID || id == LocalID);
    };
    auto put = [&](uint8_t b) {
        result = (result & ~(0xFFu << (8 * filled))) | uint32_t(b) << (8 * filled);
        ++filled;
        return filled >= 4 || OnlyFirst;
    };
    for (int32_t g = 0; g < GCCount; ++g)
        if (GCAddr + 2 * g + 2 <= Mem6Size && matches(word(GCAddr + 2 * g)) && put(uint8_t(0x80 + 2 * g)))
            return result;
    for (int32_t a = 0; a < CGCCount; ++a)
        if (CGCAddr + 2 * a + 2 <= Mem6Size && matches(word(CGCAddr + 2 * a)) && put(uint8_t(2 * a)))
            return result;
    return result;
}

// Releases every entry that names this master, then assigns the addresses packed in newCmdAddr, so
// the new set replaces the old one.
uint32_t TDALIAC::ChangeAssignedCmdAddr(int32_t MasterXConfig, uint32_t newCmdAddr, bool clearDirectCG)
{
    (void)clearDirectCG;
    const int32_t id = MasterXConfig & IdentityMask;
    if (AnalyseMem6() > 0) {
        for (int32_t g = 0; g < GCCount; ++g) {
            const uint16_t e = GetCGConfigData(DaliMem6::GC, g, 0xFFFF);
            if ((e & 0x80) && (e & IdentityMask) == id)
                AddCGConfigData(DaliMem6::GC, g, 0);
        }
        for (int32_t a = 0; a < CGCCount; ++a) {
            const uint16_t e = GetCGConfigData(DaliMem6::CGC, a, 0xFFFF);
            // Bit 7 stays set, so GetNumOfKnownCG still counts the released gear.
            if ((e & 0x80) && (e & IdentityMask) == id)
                AddCGConfigData(DaliMem6::CGC, a, uint16_t(e & 0xC0));
        }
    }
    // Takes the lowest byte first and shifts 0xFF in from the top, so the loop ends once all bytes
    // are used. For 0xFFFF0A82 it assigns group 1, then gear 5.
    for (uint32_t v = newCmdAddr; v != DaliNoCmdAddr; v = (v >> 8) | 0xFF000000u) {
        const uint32_t b = v & 0xFF;
        if ((b & 1) || b > 0xBE)
            continue;
        const int32_t r = int32_t(b / 2);
        if (r >= 64) {
            // 0xA0-0xBE name no DALI group: the group table holds 16 entries only.
            if (r - 64 < DaliMem6::MaxGroups)
                AddCGConfigData(DaliMem6::GC, r - 64, uint16_t(MasterXConfig));
        } else {
            // A short address is driven directly: the gear's entry names the controller and
            // keeps its flag bit 6.
            const uint16_t e = GetCGConfigData(DaliMem6::CGC, r, 0xFFFF);
            // An old entry of 0xC0 and master 0xA2 give 0xE2.
            AddCGConfigData(DaliMem6::CGC, r, uint16_t((e & 0x40) | (MasterXConfig & 0xFFBF) | 0x80));
        }
    }
    // Reads the tables back, so the caller gets what was really stored, not what was asked for.
    return GetAssignedCmdAddr(id, 0, false);
}

uint32_t TDALIAC::ChangeAssignedGroup(int32_t MasterXConfig, uint32_t newGroupIndex, bool clearDirectCG)
{
    // Master 2 with group 3 becomes identity 0xA2 and address 0xFFFFFF86. Values outside these
    // ranges pass through as a ready identity or packed addresses.
    const int32_t master = (MasterXConfig >= 0 && MasterXConfig < 8) ? 0xA0 + MasterXConfig : MasterXConfig;
    const uint32_t addr = newGroupIndex < 16 ? (0xFFFFFF00u | (0x80 + 2 * newGroupIndex)) : newGroupIndex;
    return ChangeAssignedCmdAddr(master, addr, clearDirectCG);
}

int32_t TDALIAC::GetLocalIDbyAddr(int32_t aDaliAddr, bool asLocalID, bool onlyDDEnabled)
{
    // Index 0 is a valid channel, so a missing one has to be -1 there.
    const int32_t none = asLocalID ? 0 : -1;
    int32_t c = 0;
    if (DaliACObject) {
        AnalyseMem6();
        int32_t b = aDaliAddr & 0xFF;
        if (b < 0x80) {
            const int32_t e = GetCGConfigData(DaliMem6::CGC, b / 2, 0xFFFF) & IdentityMask;
            if (!(e & 0x80))
                return none;
            // Bit 5 means the entry names a channel itself; otherwise bit 0 means it names a
            // group. An entry 0x87 leads to group 3, whose own entry then supplies the channel.
            if (e & 0x20)
                c = e;
            else if (e & 0x01)
                b = 0x80 + (e & 0x1F);
            else
                return none;
        }
        if (c == 0 && b >= 0x80 && b <= 0x9F) {
            const int32_t e = GetCGConfigData(DaliMem6::GC, (b / 2) & 0x0F, 0xFFFF) & IdentityMask;
            if ((e & 0xA0) != 0xA0)
                return none;
            c = e;
        }
    } else if (const uint8_t *cfg = elementCfg(16)) {
        const int32_t n = std::min(GetNumOfDDimm(), 4);
        for (int32_t i = 0; i < n; ++i)
            if (cfg[9 + 2 * i] == aDaliAddr) {
                c = 0xA0 + i;
                break;
            }
    }
    if ((c & 0xA0) != 0xA0 || (c & 0x100))
        return none;
    if (onlyDDEnabled && !IsDDActive(c & 0x1F))
        return none;
    return asLocalID ? c : c & 0x1F;
}

// Counts either gear that leads to an active channel or gear whose entry has bit 7 set.
int32_t TDALIAC::GetNumOfKnownCG(bool onlyAssignedToLocal)
{
    int32_t n = 0;
    AnalyseMem6();
    for (int32_t a = 0; a < 64; ++a) {
        if (onlyAssignedToLocal ? GetLocalIDbyAddr(2 * a, false, true) >= 0
                                : (GetCGConfigData(DaliMem6::CGC, a, 0xFFFF) & 0x80) != 0)
            ++n;
    }
    return n;
}
