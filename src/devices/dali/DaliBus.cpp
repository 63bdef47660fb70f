// The bus model: the 81 slots, their records in the element's extra store, the merge of a scan
// with the kept lamps, query results, address moves and the lamp commands of the DALI window.
#include "devices/dali/DaliBusModel.h"

#include "base/LanguageTexts.h"

#include "devices/dali/DaliTexts.h"
#include "model/Element.h"
#include "model/SubChannel.h"

namespace {

// Holds for each slot what was read from the bus beside what is wanted, and derives the slot's
// state from the difference. The constructor loads the stored records or falls back on the
// controller's table, and MB2ToLamps then refreshes the table entries, settles the states and
// recounts them. A scan runs from SetLampScanState through the answers in LampQueryResult to
// SetLampScanFin. SlotCommand changes the wanted side, LampWriteSAFin closes an address move once
// it is written, and SaveLampsToElement stores the result. The table entry must be synced before
// StateAnalyse, which compares against it.
const QString StateTag = QStringLiteral("\t #STATE=");
// What the installer confirmed with OK but the bus does not hold yet, after the value pairs (a
// reader of the pairs stops at these, as they are not hexadecimal): the wanted groups, the address
// the gear still answers at while its move waits, and the user flag.
const QString WantedTag = QStringLiteral("\t #GROUPS=");
const QString MoveTag = QStringLiteral("\t #MOVE=");
const QString FlagTag = QStringLiteral("\t #FLAG");

// The hexadecimal digits after tag in text (count of them), or -1 when the tag is absent or its
// digits are not hexadecimal.
int32_t taggedHex(const QString &text, const QString &tag, int32_t count)
{
    const qsizetype at = text.indexOf(tag);
    if (at < 0)
        return -1;
    bool ok = false;
    const int32_t v = text.mid(at + tag.size(), count).toInt(&ok, 16);
    // Fewer digits than asked for count as absent, so a record cut short does not yield a wrong
    // number.
    return ok && text.mid(at + tag.size(), count).size() == count ? v : -1;
}

// Record codes run downwards: slot 3 is kept under DaliBallast0 - 3.
int32_t recordCode(int32_t index) { return CfgPlusCode::DaliBallast0 - index; }

} // namespace

// Two digits at i as a byte ("7F" gives 127), or -1. A position outside the text reads as a null
// character, which is no digit, so callers need no length check.
int32_t TDaliLamp::HexByteAt(const QString &text, qsizetype i)
{
    int32_t v = 0;
    for (qsizetype k = i; k < i + 2; ++k) {
        const char16_t c = k >= 0 && k < text.size() ? text[k].unicode() : u'\0';
        const int32_t h = (c >= u'0' && c <= u'9')   ? c - u'0'
                          : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                          : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                                                     : -1;
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// One slot

TDaliLamp::TDaliLamp(int32_t aIndex) : index(aIndex) { clear(); }

// Gives -1 for an empty mask. With mask 0x0024 the result is 2 when FirstIndex is set; otherwise
// 16, which stands for more than one group.
int32_t TDaliLamp::Groups2Index(uint32_t mask, bool FirstIndex)
{
    mask &= 0xFFFF;
    if (mask == 0)
        return -1;
    int32_t first = 0;
    while (!(mask >> first & 1))
        ++first;
    if (FirstIndex)
        return first;
    // Clearing the lowest set bit leaves zero exactly when a single group was set.
    return (mask & (mask - 1)) == 0 ? first : 16;
}

// An entry names a group only with bits 7 and 0 set and bit 5 clear; the group is in bits 1-4. So
// 0x87 gives group 3, mask 0x0008. The result has at most one bit, however many groups the gear
// itself is in.
uint32_t TDaliLamp::MB2CGC2Groups(uint16_t record)
{
    return ((record & 0x80) && (record & 0x01) && !(record & 0x20)) ? 1u << ((record >> 1) & 0x0F) : 0;
}

// Folds the eight detailed states into three: 0 free, 1 not confirmed on the bus, 3 present.
// SaveDataToElement stores this beside the detailed state.
int32_t TDaliLamp::State() const
{
    switch (ConfigState) {
    case 1:
    case 2:
    case 7:
        return 1;
    case 3:
    case 4:
    case 5:
    case 6:
        return 3;
    default:
        return 0;
    }
}

void TDaliLamp::clear()
{
    ShortAddr = OldShortAddr = 0;
    NewLamp = false;
    ConfigState = 0;
    LockShort = false;
    MB2CGConfig = 0;
    ACHasMB2 = false;
    Name.clear();
    Values.fill(0);
    BWDCollCount = 0;
    // Group masks sit in bits 8-23, group 0 at bit 8, hence the 56: slot 64 gets 1 << 8. The
    // broadcast slot belongs to all sixteen groups.
    if (index == DaliSlot::Broadcast)
        GroupsRead = Groups = 0xFFFF00;
    else if (index >= DaliSlot::Group0 && index < DaliSlot::Broadcast)
        GroupsRead = Groups = 1u << (index - 56);
    else
        GroupsRead = Groups = 0;
}

// Forgets the values and groups but keeps the name, the addresses and the table entry. A used slot
// falls back to plain lost (1) or plain valid (3); a free slot is cleared entirely.
void TDaliLamp::LampReset()
{
    if (ConfigState == 0) {
        clear();
        return;
    }
    ConfigState = ConfigState <= 2 ? 1 : 3;
    if (index == DaliSlot::Broadcast)
        GroupsRead = Groups = 0xFFFF00;
    else if (index >= DaliSlot::Group0)
        GroupsRead = Groups = 1u << (index - 56);
    else
        GroupsRead = Groups = 0;
    Values.fill(0);
}

void TDaliLamp::LampDataMove(TDaliLamp *dstLamp, bool moveName, bool moveGroup, bool clearSrc)
{
    if (dstLamp) {
        // The address the gear really answers at must survive several moves before a write. A gear
        // on A3 planned for A5 and then for A9 keeps 7 (A3) as its old address, not 11 (A5).
        dstLamp->OldShortAddr = IsShortAddrByte(OldShortAddr) ? OldShortAddr : ShortAddr;
        dstLamp->LockShort = LockShort;
        dstLamp->ConfigState = ConfigState;
        dstLamp->NewLamp = NewLamp;
        dstLamp->GroupsRead = GroupsRead;
        dstLamp->Values = Values;
        // Without moveGroup or moveName the destination keeps its own wanted groups, table entry
        // or name, so the gear takes over the role of that slot.
        if (moveGroup) {
            dstLamp->Groups = Groups;
            dstLamp->MB2CGConfig = MB2CGConfig;
        }
        if (moveName)
            dstLamp->Name = Name;
        dstLamp->ShortAddr = uint8_t(2 * dstLamp->index + 1);
    }
    if (clearSrc) {
        // The marker is set after clear(), which would otherwise zero it. It tells a slot left by
        // a move from one that was free all along.
        clear();
        ShortAddr = DaliSlot::Moved;
    }
}

void TDaliLamp::MB2Sync(uint16_t nMB2CGConfig, bool deviceHasMB2)
{
    ACHasMB2 = deviceHasMB2;
    MB2CGConfig = deviceHasMB2 ? nMB2CGConfig : 0;
}

// The table entry a newly found gear should get, from the lowest group read: group 3 gives 0x81 +
// 6 = 0x87, no group gives 0x80. An entry already in use (bit 7) or a lamp that is not new returns
// the present entry, which the caller takes as nothing to add.
uint16_t TDaliLamp::MB2CGCNewData() const
{
    if (!NewLamp || (MB2CGConfig & 0x80))
        return MB2CGConfig;
    const int32_t g = Groups2Index(GroupsRead >> 8, true);
    return g >= 0 ? uint16_t(0x81 + 2 * g) : uint16_t(0x80);
}

// Puts each known gear in a waiting state, 2 if it was lost and 7 if it was present, so that
// ScanFin can tell who never answered. A free slot stays 0.
void TDaliLamp::ScanStarted()
{
    if (index >= DaliSlot::Group0)
        return;
    if (ConfigState == 1 || ConfigState == 2)
        ConfigState = 2;
    else if (ConfigState >= 3 && ConfigState <= 7)
        ConfigState = 7;
    else
        ConfigState = 0;
    BWDCollCount = 0;
}

// An answer moves a waiting or free slot to 6, present with its groups still to come. Only a slot
// that was free marks its gear as new. States 3 to 5 are left as they are, so repeated answers do
// no harm.
void TDaliLamp::ScanPresent()
{
    if (index >= DaliSlot::Group0)
        return;
    if (ConfigState == 0) {
        ConfigState = 6;
        NewLamp = true;
    } else if (ConfigState == 1 || ConfigState == 2 || ConfigState == 7) {
        ConfigState = 6;
    }
    ShortAddr = uint8_t(2 * index + 1);
}

// A negative mask leaves its half alone. 0x05 for groups 0-7 sets bits 8 and 10. The upper half
// completes the reading, so it must come last: it copies what was read into the wanted groups,
// replacing a change not yet written.
void TDaliLamp::ScanGroups(int32_t GrMask0700, int32_t GrMask1508)
{
    if (index >= DaliSlot::Group0)
        return;
    if (GrMask0700 >= 0)
        GroupsRead = (GroupsRead & ~0xFF00u) | uint32_t(GrMask0700 & 0xFF) << 8;
    if (GrMask1508 >= 0) {
        GroupsRead = (GroupsRead & ~0xFF0000u) | uint32_t(GrMask1508 & 0xFF) << 16;
        // Must run before the state is set to 3, because it recognises a new gear by state 0.
        ScanPresent();
        Groups = GroupsRead;
        ConfigState = 3;
        StateAnalyse(true);
    }
}

// Settles the waiting states: 2 and 7 never answered and become lost. A slot still at 6 answered,
// but its groups were not completed; it counts as valid with ten added to its read errors.
void TDaliLamp::ScanFin()
{
    if (index >= DaliSlot::Group0)
        return;
    if (ConfigState == 2 || ConfigState == 7) {
        ConfigState = 1;
    } else if (ConfigState == 6) {
        ConfigState = 3;
        BWDCollCount += 10;
    }
}

// Recomputes 3, 4 and 5 from the data each time, so a slot returns to 3 as soon as its differences
// are gone. A conflict with the controller's table (5) outranks a pending change (4). Since an
// entry holds one group, a gear wanted in two groups stays at 5 while the controller has a table.
int32_t TDaliLamp::StateAnalyse(bool wrNewState)
{
    int32_t s = ConfigState;
    switch (s) {
    case 0:
        // A free slot that the table still lists is a lost gear, not an empty place.
        s = (MB2CGConfig & 0x80) ? 1 : 0;
        break;
    case 3:
    case 4:
    case 5:
        if (ACHasMB2 && (MB2CGC2Groups(MB2CGConfig) & 0xFFFF) != ((Groups >> 8) & 0xFFFF))
            s = 5;
        else if (IsShortAddrByte(OldShortAddr) || Groups != GroupsRead)
            s = 4;
        else
            s = 3;
        break;
    default:
        break;
    }
    if (wrNewState)
        ConfigState = uint8_t(s);
    return s;
}

// The address to use on the bus now: the old one while a move waits, then the slot's own, or 0
// when there is neither.
uint8_t TDaliLamp::GetActiveShortAddress() const
{
    if (IsShortAddrByte(OldShortAddr))
        return OldShortAddr;
    return IsShortAddrByte(ShortAddr) ? ShortAddr : 0;
}

// Reads the stored answer to query 0x99, mapping 252, 254 and 255 to type 6 and 253 to type 8. A
// value never read is 0 and gives type 0.
int32_t TDaliLamp::GetDeviceType() const
{
    const int32_t t = int32_t(Values[0x99] & 0xFF);
    if (t == 252 || t == 254 || t == 255)
        return 6;
    return t == 253 ? 8 : t;
}

// Naming a gear ends its being new, so SetLampScanFin no longer adds a table entry for it.
void TDaliLamp::SetName(const QString &nName)
{
    Name = nName;
    NewLamp = false;
}

// An unnamed gear in slot 5 that still answers at A3 reads "A5<<A3 : (A5)" with both flags set.
QString TDaliLamp::GetName(bool withAddr, bool defName) const
{
    QString t;
    if (withAddr) {
        t = QStringLiteral("A%1").arg(index);
        t += IsShortAddrByte(OldShortAddr) ? QStringLiteral("<<A%1 : ").arg(OldShortAddr >> 1) : QStringLiteral(" : ");
    }
    if (!Name.isEmpty())
        t += Name;
    else if (defName)
        t += QStringLiteral("(A%1)").arg(index);
    return t;
}

QString TDaliLamp::StateHintText(int32_t state)
{
    return (state >= 0 && state <= 7) ? LngText(QStringLiteral("DALIConfig/LampState%1").arg(state)) : QString();
}

QString TDaliLamp::StateGridText(int32_t state)
{
    static const char *const codes[] = {"0-FREE",   "1-LOST", "2-SCAN LOST", "3-VALID",
                                        "4-CHANGE", "5-COLL", "6-RDGR",      "7-SCAN VALID"};
    return (state >= 0 && state <= 7) ? QString::fromLatin1(codes[state]) : QString();
}

// The low mode bits choose the parts of the first line: 4 name, 1 address, 2 state, 8 state with
// its label. 0x20 and 0x40 allow the group lines, of which the bus and controller ones appear only
// when they differ from the wanted groups. A waiting move and read errors are shown in any mode.
void TDaliLamp::GetHintString(int32_t aMode, const QString &separator, QString &text) const
{
    const QString hint = StateHintText(ConfigState);
    text.clear();
    if (aMode & 4)
        text += Name + QLatin1Char('\r');
    if (aMode & 1)
        text += QStringLiteral("A%1 ").arg(index);
    if (aMode & 2)
        text += QStringLiteral(": ") + hint;
    if (aMode & 8)
        text += LngText(QStringLiteral("DALIConfig/HintStatus")) + hint;
    text += QLatin1Char('\r');
    auto line = [&](const QString &l) { text += separator + l; };
    if (IsShortAddrByte(OldShortAddr))
        line(LngText(QStringLiteral("DALIConfig/HintShortAddr")) +
             QStringLiteral("A%1<<A%2").arg(index).arg(OldShortAddr >> 1));
    if (BWDCollCount > 0)
        line(LngText(QStringLiteral("DALIConfig/HintReadError")) + QStringLiteral("%1)").arg(BWDCollCount));
    const uint32_t wanted = (Groups >> 8) & 0xFFFF;
    if (aMode & 0x20) {
        line(LngText(QStringLiteral("DALIConfig/HintGroup")) + DaliGroupsToStr(wanted, false, true));
        if (((GroupsRead >> 8) & 0xFFFF) != wanted)
            line(LngText(QStringLiteral("DALIConfig/HintGroupInCG")) +
                 DaliGroupsToStr((GroupsRead >> 8) & 0xFFFF, false, true) + QLatin1Char('!'));
    }
    const uint32_t inAC = MB2CGC2Groups(MB2CGConfig);
    if ((aMode & 0x40) && ACHasMB2 && inAC != wanted)
        line(LngText(QStringLiteral("DALIConfig/HintGroupInAC")) + DaliGroupsToStr(inAC, false, true) +
             QLatin1Char('!'));
}

int32_t TDaliLamp::LoadDataFromElement(TZRF8Element *Prvek)
{
    if (!Prvek || !Prvek->CfgPlus || index >= DaliSlot::Group0 || !Prvek->CfgPlus->CodeExists(recordCode(index)))
        return -1;
    const int32_t v = Prvek->CfgPlus->GetValue(recordCode(index));
    const QString text = Prvek->CfgPlus->GetText(recordCode(index));
    ShortAddr = uint8_t(v & 0xFF);
    GroupsRead = Groups = uint32_t(v) & 0xFFFF00;
    const int32_t a = (v >> 24) & 0x7F;
    // The full state is in bits 28-30. When those are zero, bits 24-30 alone are 0, 1 or 3 and are
    // taken as the state: 0x33 gives 3 from the upper bits, 0x03 gives 3 directly.
    ConfigState = uint8_t((a == 0 || a == 1 || a == 3) ? a : (v >> 28) & 7);
    const int32_t tag = int32_t(text.indexOf(StateTag));
    Name = tag < 0 ? text : text.left(tag);
    Values.fill(0);
    OldShortAddr = 0;
    LockShort = false;
    if (tag >= 0) {
        const QString pairs = text.mid(tag + StateTag.size());
        // Four digits make one value: "9906" stores 6 for opcode 0x99. The first text that is not
        // hexadecimal ends the pairs.
        for (qsizetype i = 0; i + 4 <= pairs.size(); i += 4) {
            const int32_t op = HexByteAt(pairs, i);
            const int32_t val = HexByteAt(pairs, i + 2);
            if (op < 0 || val < 0)
                break;
            Values[size_t(op)] = uint32_t(val) + DaliValue::Valid;
        }
        // The changes kept for the write run.
        if (const int32_t wanted = taggedHex(pairs, WantedTag, 4); wanted >= 0)
            Groups = uint32_t(wanted) << 8;
        // A move from the slot's own address is dropped, as nothing would be left to do.
        if (const int32_t from = taggedHex(pairs, MoveTag, 2); IsShortAddrByte(from) && from != ShortAddr)
            OldShortAddr = uint8_t(from);
        LockShort = pairs.contains(FlagTag);
    }
    return v;
}

int32_t TDaliLamp::SaveDataToElement(TZRF8Element *Prvek) const
{
    if (!Prvek || !Prvek->CfgPlus || index >= DaliSlot::Group0)
        return -1;
    // A slot without an address has no record, so an old one is deleted.
    if (ShortAddr == 0) {
        Prvek->CfgPlus->Delete(recordCode(index));
        return -1;
    }
    // The address is in bits 0-7, the groups read in bits 8-23, the folded state from bit 24 and
    // the full state from bit 28. Slot 5 in group 0, state 3, gives 0x3300010B. Bit 31 stays
    // clear, so a saved record cannot be mistaken for the -1 that LoadDataFromElement returns for
    // none.
    const uint32_t v = ShortAddr | (GroupsRead & 0xFFFF00) | uint32_t(State()) << 24 | uint32_t(ConfigState & 7) << 28;
    QString text = Name, pairs;
    // Only valid answers are stored; errors, missing answers and values still to read are gone
    // after a reload.
    for (int32_t op = 0; op < 256; ++op)
        if (Values[size_t(op)] & DaliValue::Valid)
            pairs += QStringLiteral("%1%2")
                         .arg(op, 2, 16, QLatin1Char('0'))
                         .arg(Values[size_t(op)] & 0xFF, 2, 16, QLatin1Char('0'))
                         .toUpper();
    // A change not yet written stays with the record, so the write run still finds it after the
    // window was closed with OK.
    if ((Groups & 0xFFFF00) != (GroupsRead & 0xFFFF00))
        pairs += WantedTag + QStringLiteral("%1").arg(Groups >> 8 & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
    if (IsShortAddrByte(OldShortAddr))
        pairs += MoveTag + QStringLiteral("%1").arg(OldShortAddr, 2, 16, QLatin1Char('0')).toUpper();
    if (LockShort)
        pairs += FlagTag;
    if (!pairs.isEmpty())
        text += StateTag + pairs;
    Prvek->CfgPlus->SetValue(recordCode(index), int32_t(v), text);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The controller table entry of a slot

void TDALIAC::LampMB2Sync(TDaliLamp *aLamp, int32_t aIndex)
{
    if (!aLamp)
        return;
    // A negative index stands for the lamp's own slot. Gear and group slots have separate tables,
    // each counted from 0; the broadcast slot has no entry and is left untouched.
    if (aIndex < 0)
        aIndex = aLamp->index;
    uint16_t e = 0;
    if (aIndex < DaliSlot::Group0)
        e = GetCGConfigData(DaliMem6::CGC, aIndex, 0xFFFF);
    else if (aIndex < DaliSlot::Broadcast)
        e = GetCGConfigData(DaliMem6::GC, aIndex - DaliSlot::Group0, 0xFFFF);
    else
        return;
    aLamp->MB2Sync(e, HasMem6());
}

// ---------------------------------------------------------------------------------------------
// The bus

TDaliBusModel::TDaliBusModel(TZRF8Element *element) : Prvek(element), DaliACMB2(element)
{
    Lamps.reserve(DaliSlot::Count);
    // A lamp's position in the vector equals its index; the lookups by slot depend on it.
    for (int32_t i = 0; i < DaliSlot::Count; ++i)
        Lamps.emplace_back(i);
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        TDaliLamp &l = Lamps[size_t(i)];
        if (l.LoadDataFromElement(Prvek) != -1 || !Prvek)
            continue;
        // No record of its own: the controller's table tells whether a gear is there.
        syncLamp(i);
        // Entry 0x87 on slot 5 gives address byte 11, groups 0x0800 and state 3. Wanted and read
        // groups are set alike, so nothing counts as pending.
        if (l.MB2CGConfig != 0) {
            l.Groups = l.GroupsRead = TDaliLamp::MB2CGC2Groups(l.MB2CGConfig) << 8;
            l.ShortAddr = uint8_t(2 * i + 1);
            l.ConfigState = 3;
        }
    }
    MB2ToLamps();
}

void TDaliBusModel::syncLamp(int32_t slot)
{
    DaliACMB2.AnalyseMem6();
    DaliACMB2.LampMB2Sync(&Lamps[size_t(slot)], slot);
}

void TDaliBusModel::MB2ToLamps()
{
    DaliACMB2.AnalyseMem6();
    for (int32_t i = 0; i < DaliSlot::Broadcast; ++i)
        DaliACMB2.LampMB2Sync(&Lamps[size_t(i)], i);
    // The counters are rebuilt from zero on each call; free slots appear in none of them.
    LampsValid = LampsLost = LampsChange = LampsColission = 0;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        switch (Lamps[size_t(i)].StateAnalyse(true)) {
        case 3:
        case 6:
        case 7:
            ++LampsValid;
            break;
        case 1:
        case 2:
            ++LampsLost;
            break;
        case 4:
            ++LampsChange;
            break;
        case 5:
            ++LampsColission;
            break;
        default:
            break;
        }
    }
}

void TDaliBusModel::SetLampScanState()
{
    // Comes before ScanStarted so that a free slot listed in the table is already at 1 and waits
    // as a lost gear, instead of being taken for a new one when it answers.
    MB2ToLamps();
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        Lamps[size_t(i)].ScanStarted();
    LampsChanged = true;
}

void TDaliBusModel::SetLampScanFin()
{
    MB2ToLamps();
    bool written = false;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        TDaliLamp &l = Lamps[size_t(i)];
        l.ScanFin();
        const uint16_t n = l.MB2CGCNewData();
        // Only the lowest group read fits the entry: a new gear in groups 3 and 5 is offered 0x87.
        // The table is optimised once after the loop, and the lamps are then synced again because
        // their entries have changed.
        if (l.NewLamp && n != l.MB2CGConfig && DaliACMB2.AddCGConfigData(DaliMem6::CGC, i, n))
            written = true;
    }
    if (written) {
        DaliACMB2.OptimalizationMem6(true);
        MB2ToLamps();
    }
    LampsChanged = true;
}

void TDaliBusModel::LampQueryResult(int32_t slot, int32_t opcode, int32_t status, int32_t value)
{
    if (slot < 0 || slot > DaliSlot::Broadcast || opcode < 0 || opcode > 255)
        return;
    TDaliLamp &l = Lamps[size_t(slot)];
    // The type used here is the one known before this answer is stored, even when the answer is
    // itself the type (0x99).
    const uint32_t attr = DaliCmdAttributes(0x100u + uint32_t(opcode), l.GetDeviceType());
    // For a query, this byte of the attributes names another value whose flag bits 20-23 are
    // cleared once the result is in; 0 means there is none.
    const int32_t linked = (attr & DaliAttr::Query) ? int32_t(attr >> 8 & 0xFF) : 0;
    auto clearLinked = [&] {
        if (linked)
            l.Values[size_t(linked)] &= ~0xF00000u;
    };
    uint32_t &w = l.Values[size_t(opcode)];
    if (status == 0x20) {
        w = uint32_t(value & 0xFF) + DaliValue::Valid;
        l.BWDCollCount = 0;
        clearLinked();
        // With another type, requests for 0xE0 to 0xFE that still wait are withdrawn; values
        // already answered stay.
        if (opcode == 0x99 && value != 6 && value != 252 && value != 254)
            for (int32_t op = 0xE0; op <= 0xFE; ++op)
                if (l.Values[size_t(op)] == DaliValue::ToRead)
                    l.Values[size_t(op)] = 0;
    } else if (status == 0x10) {
        w = uint32_t(value & 0xFF) + DaliValue::NoAnswer;
        clearLinked();
    } else if (status & 0xC0) {
        // The low byte is kept, so the last value read survives a failed reading; only the flags
        // in bits 16-23 are replaced.
        w = (w & 0xFF00FFFFu) | DaliValue::Error;
        ++l.BWDCollCount;
        clearLinked();
    } else {
        return;
    }
    if ((opcode == 0x90 || opcode == 0x91) && status == 0x20) {
        l.ScanPresent();
    } else if (opcode == 0xC0 && status == 0x20) {
        l.ScanGroups(value, -1);
        LampsChanged = true;
    } else if (opcode == 0xC1 && status == 0x20) {
        l.ScanGroups(-1, value);
        LampsChanged = true;
    } else if (opcode == 0x22 && slot < DaliSlot::Group0) {
        // Unlike the cases above, this does not look at the status: any result accepted so far
        // clears the slot's bit.
        SetClearPerVarChanged(slot, 0);
    }
}

// A positive state sets the slot's bit, 0 clears it and a negative one only asks. The result is
// the bit afterwards.
bool TDaliBusModel::SetClearPerVarChanged(int32_t index, int32_t nBoolState)
{
    if (index < 0 || index >= DaliSlot::Group0)
        return false;
    // The mask must be 64 bits wide before the shift, as slots go beyond 31.
    const uint64_t bit = uint64_t(1) << index;
    if (nBoolState > 0)
        SearchPerVarChanged |= bit;
    else if (nBoolState == 0)
        SearchPerVarChanged &= ~bit;
    return SearchPerVarChanged & bit;
}

int32_t TDaliBusModel::GetFirstPerVarChanged() const
{
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (SearchPerVarChanged >> i & 1)
            return i;
    return -1;
}

int32_t TDaliBusModel::GetFreeLampIndex(int32_t recommendedSA, int32_t ignoreSA) const
{
    auto isFree = [&](int32_t i) {
        const uint8_t b = uint8_t(2 * i + 1);
        if (Lamps[size_t(i)].ConfigState != 0 || b == ignoreSA)
            return false;
        // An empty slot is still taken on the bus while a gear waits to move away from its
        // address. After planning A3 to A5, slot 3 is not free until the move is written.
        for (int32_t k = 0; k < DaliSlot::Group0; ++k)
            if (Lamps[size_t(k)].ConfigState != 0 && Lamps[size_t(k)].OldShortAddr == b)
                return false;
        return true;
    };
    // The recommended address is tried first, 0x0B meaning slot 5; without one the search begins
    // at slot 0.
    const int32_t first = TDaliLamp::IsShortAddrByte(recommendedSA) ? (recommendedSA >> 1) & 0x3F : 0;
    if (isFree(first))
        return first;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (isFree(i))
            return i;
    return -1;
}

int32_t DaliPendingBusChanges(TZRF8Element *element)
{
    if (!element || !TDALIAC(element).HasDaliACObj())
        return 0;
    // The temporary model is built from the element's stored records, so changes made in another
    // model and not saved yet are not counted.
    return TDaliBusModel(element).PendingBusChanges();
}

int32_t TDaliBusModel::PendingBusChanges() const
{
    int32_t n = 0;
    // A slot with both a waiting move and changed groups counts once.
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (const int32_t st = GetLampSAState(i); st == 1 || st == 2)
            ++n;
    return n;
}

// Results: 0 settled, 1 groups to write, 2 address to write, 3 occupied while a waiting move still
// uses this address, 4 vacated by a move, -1 empty. After planning A3 to A5, slot 5 gives 2 and
// slot 3 gives 4. The check for an address still in use comes first and hides the others.
int32_t TDaliBusModel::GetLampSAState(int32_t slot) const
{
    if (slot < 0 || slot >= DaliSlot::Group0)
        return -1;
    const TDaliLamp &l = Lamps[size_t(slot)];
    const uint8_t own = uint8_t(2 * slot + 1);
    for (int32_t k = 0; k < DaliSlot::Group0; ++k)
        if (Lamps[size_t(k)].OldShortAddr == own)
            return l.ShortAddr == own ? 3 : 4;
    if (l.ShortAddr == own) {
        if (TDaliLamp::IsShortAddrByte(l.OldShortAddr))
            return 2;
        return l.Groups != l.GroupsRead ? 1 : 0;
    }
    return l.ShortAddr == DaliSlot::Moved ? 4 : -1;
}

void TDaliBusModel::LampDataMove(int32_t srcLampIndex, int32_t dstLampIndex, bool moveName, bool moveGroup,
                                 bool clearSrc)
{
    if (srcLampIndex < 0 || srcLampIndex >= DaliSlot::Group0)
        return;
    TDaliLamp &src = Lamps[size_t(srcLampIndex)];
    const bool hasDst = dstLampIndex >= 0 && dstLampIndex < DaliSlot::Group0;
    src.LampDataMove(hasDst ? &Lamps[size_t(dstLampIndex)] : nullptr, moveName, moveGroup, clearSrc);
    if (hasDst) {
        TDaliLamp &dst = Lamps[size_t(dstLampIndex)];
        const uint16_t rec = dst.MB2CGConfig;
        // The entry the lamp now carries goes into the table of the new slot and is read back, so
        // that the state is judged on what the table holds.
        DaliACMB2.AddCGConfigData(DaliMem6::CGC, dstLampIndex, rec);
        syncLamp(dstLampIndex);
        dst.StateAnalyse(true);
    }
    if (clearSrc) {
        // Without this the old entry would remain, and StateAnalyse would report the emptied slot
        // as a lost gear.
        DaliACMB2.AddCGConfigData(DaliMem6::CGC, srcLampIndex, 0);
        syncLamp(srcLampIndex);
        src.StateAnalyse(true);
    }
    LampsChanged = true;
}

// Called with the new slot once the gear has taken its address. The old address must be fetched
// before it is zeroed, as it leads to the slot that was left.
void TDaliBusModel::LampWriteSAFin(int32_t slot)
{
    if (slot < 0 || slot >= DaliSlot::Group0)
        return;
    TDaliLamp &l = Lamps[size_t(slot)];
    SetClearPerVarChanged(slot, 1);
    const uint8_t old = l.OldShortAddr;
    l.OldShortAddr = 0;
    l.BWDCollCount = 0;
    l.StateAnalyse(true);
    if (TDaliLamp::IsShortAddrByte(old)) {
        TDaliLamp &o = Lamps[size_t(old >> 1)];
        // Only a slot still carrying the marker is released, and saving then deletes its record. A
        // gear placed there in the meantime keeps its address.
        if (o.ShortAddr == DaliSlot::Moved)
            o.ShortAddr = 0;
        o.StateAnalyse(true);
    }
    LampsChanged = true;
}

// The kind is in bits 24-30 and its arguments below: 0x02000500 asks for mask 0x0005, groups 0 and
// 2. False means a bad slot or an unknown kind; a known kind returns true even when it changed
// nothing, such as a refused move.
bool TDaliBusModel::SlotCommand(int32_t recIndex, uint32_t cmd)
{
    if (recIndex < 0 || recIndex >= DaliSlot::Group0)
        return false;
    TDaliLamp &l = Lamps[size_t(recIndex)];
    const uint32_t kind = cmd >> 24 & 0x7F;
    const int32_t low = int32_t(cmd & 0xFF);
    // mask: one bit per group 0-15.
    auto setGroups = [&](uint32_t mask) {
        // Only the wanted groups change. GroupsRead stays, and the difference is what marks the
        // slot as pending.
        l.Groups = (mask & 0xFFFF) << 8;
        // Bit 6 is kept, bit 7 set and the rest rebuilt, so groups 0 and 2 store 0x81 for the
        // lowest one.
        uint16_t rec = uint16_t((l.MB2CGConfig & 0xC0) | 0x80);
        const int32_t g = TDaliLamp::Groups2Index(l.Groups >> 8, true);
        if (g >= 0)
            rec = uint16_t(rec | (1 + 2 * g));
        l.MB2CGConfig = rec;
        DaliACMB2.AddCGConfigData(DaliMem6::CGC, recIndex, rec);
        syncLamp(recIndex);
        l.StateAnalyse(true);
        LampsChanged = true;
    };
    switch (kind) {
    case 0x01:
        // Only a gear not confirmed as present is removed; for states 3 to 6 the slot is merely
        // synced and analysed again.
        if (l.ConfigState <= 2 || l.ConfigState == 7) {
            l.clear();
            DaliACMB2.AddCGConfigData(DaliMem6::CGC, recIndex, 0);
            DaliACMB2.OptimalizationMem6(true);
        }
        syncLamp(recIndex);
        l.StateAnalyse(true);
        LampsChanged = true;
        break;
    case 0x02:
        setGroups(cmd >> 8 & 0xFFFF);
        break;
    case 0x03:
        // Settles differing groups by choosing a side: 0x81 the wanted ones, 0x82 those read from
        // the bus, 0x83 the controller's. A value up to 0x0F makes that group the only one; other
        // values do nothing.
        if (low == 0x81)
            setGroups(l.Groups >> 8);
        else if (low == 0x82)
            setGroups(l.GroupsRead >> 8);
        else if (low == 0x83)
            setGroups(TDaliLamp::MB2CGC2Groups(l.MB2CGConfig));
        else if (low <= 0x0F)
            setGroups(1u << low);
        break;
    case 0x04:
    case 0x05: {
        if (!TDaliLamp::IsShortAddrByte(low))
            break; // an even byte opens the lamp edit window, which the window layer handles
        const int32_t dst = low >> 1;
        // A move onto itself would end with the source cleared, losing the lamp.
        if (dst == recIndex)
            break;
        const bool withName = kind == 0x04;
        if (Lamps[size_t(dst)].ConfigState >= 3) {
            // The present gear at the destination moves aside first; without a free slot for it
            // the move is refused rather than overwriting that gear's record.
            const int32_t f = GetFreeLampIndex(int32_t(cmd >> 8 & 0xFF), low);
            if (f < 0)
                break;
            LampDataMove(dst, f, withName, true, false);
        }
        // Kind 0x04 takes name and groups along. With 0x05 the destination's name, wanted groups
        // and table entry stay, and just the gear behind them changes.
        LampDataMove(recIndex, dst, withName, withName, true);
        break;
    }
    default:
        return false;
    }
    return true;
}

void TDaliBusModel::SaveLampsToElement()
{
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        Lamps[size_t(i)].SaveDataToElement(Prvek);
}

// left and top serve both as margin and as gap between cells. Cell 12 in ten columns with margins
// of 4 and a size of 56 by 20 lies at 4 + 60 * 2 = 124 and 4 + 24 * 1 = 28.
std::pair<int32_t, int32_t> TDaliBusModel::AddrUsedPanelPos(int32_t i, int32_t columns, int32_t left, int32_t top,
                                                            int32_t width, int32_t height)
{
    // Also keeps the division below from failing when the panel has no usable width and the column
    // count is 0.
    if (columns <= 0)
        columns = 10;
    return {left + (left + width) * (i % columns), top + (top + height) * (i / columns)};
}
