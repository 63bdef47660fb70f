// The rules of the retransmission, destination and priority link editors.
#include "links/LinkEditorRules.h"

#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"

#include <algorithm>

// Turns the bytes of a link record into the choices of three link editors (retransmission,
// destination, priority) and back. A record is read into a byte array, a Load function decodes it,
// the choices change in memory, and an Apply function encodes them into bytes that WriteLinkBytes
// can put back into the record. Byte 3 carries the same four flags in all three kinds, and byte 8
// tells them apart: 1 for retransmission, 0 for destination, 5 to 7 and 12 to 15 for priority. The
// priority rules keep their state between calls, so Load has to run before the setters and Apply.
TLinkBytes ReadLinkBytes(const TZRF8TxRec &rec)
{
    TLinkBytes b{};
    for (int32_t i = 0; i < TXREC_SLOT; ++i)
        b[size_t(i)] = uint8_t(rec.GetRecData(i, 0xFF));
    return b;
}

void WriteLinkBytes(TZRF8TxRec &rec, const TLinkBytes &bytes)
{
    // Only bytes that differ are set, so applying unchanged choices makes no SetRecData call at
    // all.
    for (int32_t i = 0; i < TXREC_SLOT; ++i)
        if (rec.GetRecData(i, 0xFF) != bytes[size_t(i)])
            rec.SetRecData(i, bytes[size_t(i)]);
}

namespace {

// Byte 3 with the four flag bits of the choice and the message type kept.
uint8_t Flags(uint8_t byte3, bool enabled, bool locked, bool security, bool ack)
{
    // The low four bits pass through: 0x8D with only enabled and ack set gives 0x0D + 0x80 + 0x10
    // = 0x9D.
    return uint8_t((byte3 & 0x0F) | (enabled ? 0x80 : 0) | (locked ? 0x40 : 0) | (security ? 0x20 : 0) |
                   (ack ? 0x10 : 0));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Retransmission

TRetrLinkChoice RetrLinkLoad(const TLinkBytes &rec, int32_t receiverID)
{
    TRetrLinkChoice c;
    c.Enabled = rec[3] & 0x80;
    c.Locked = rec[3] & 0x40;
    c.Security = rec[3] & 0x20;
    c.Ack = rec[3] & 0x10;
    // The low five bits of byte 11 do not count here, so a record whose group bits are all zero
    // loads as not manual.
    c.Manual = rec[10] != 0 || (rec[11] & 0xE0) != 0;
    if (c.Manual) {
        // The group has 11 bits, the upper eight in byte 10 and the lower three on top of byte 11:
        // 154 and 0x4A give 154 * 8 + 2 = 1234.
        c.Group = rec[10] * 8 + (rec[11] >> 5);
        static constexpr int32_t fromBits[4] = {1, 2, 3, 1};
        c.Retr = fromBits[(rec[11] >> 3) & 3];
    } else {
        // Without a manual group the values shown are derived from the receiver's ID: its low 11
        // bits, and its low two bits for Retr.
        c.Group = receiverID & 0x7FF;
        static constexpr int32_t fromID[4] = {1, 2, 3, 3};
        c.Retr = fromID[receiverID & 3];
    }
    return c;
}

bool RetrLinkApply(const TRetrLinkChoice &choice, TLinkBytes &rec)
{
    // Both checks come before the first write, so a refused choice leaves the bytes as they were.
    if (choice.Manual && (choice.Group < RETR_GROUP_MIN || choice.Group > RETR_GROUP_MAX))
        return false;
    // Retr indexes the three-entry code table below, so it must be 1 to 3.
    if (choice.Manual && (choice.Retr < 1 || choice.Retr > 3))
        return false;
    // The 0x10 flag is cleared here whatever choice.Ack holds.
    rec[3] = Flags(rec[3], choice.Enabled, choice.Locked, choice.Security, false);
    rec[7] = 0;
    rec[8] = 1;
    rec[9] = 0x42;
    if (choice.Manual) {
        static constexpr uint8_t retrCode[3] = {1, 10, 20};
        rec[10] = uint8_t(choice.Group >> 3);
        // The codes 1, 10 and 20 stay below 32, clear of the group bits, and their bits 3 and 4
        // read 0, 1 and 2, which RetrLinkLoad maps back to 1, 2 and 3.
        rec[11] = uint8_t(((choice.Group << 5) & 0xFF) + retrCode[choice.Retr - 1]);
    } else {
        rec[10] = 0;
        rec[11] = 0;
    }
    return true;
}

TRetrOwnState RetrOwnState(const TZRF8Element &receiver)
{
    // Byte 29 is read only when at least 32 bytes are usable.
    if (receiver.MemBase.Usable() < 32)
        return TRetrOwnState::NotLoaded;
    return (receiver.MemBase.Mem[29] & 0xC0) == 0x40 ? TRetrOwnState::Active : TRetrOwnState::Inactive;
}

void RetrSwitchOwnOn(TZRF8Element &receiver)
{
    if (receiver.MemBase.Usable() < 32)
        return;
    uint8_t &b = receiver.MemBase.Mem[29];
    // Bits 2 to 5 are kept, bits 7 and 0 cleared, bits 6 and 1 set, so 0x85 becomes 0x46 and
    // RetrOwnState then answers Active.
    b = uint8_t((b & 0x3C) | 0x42);
    receiver.MemBase.State = MemState::Changed;
}

// ---------------------------------------------------------------------------------------
// Destination

TDestLinkChoice DestLinkLoad(const TLinkBytes &rec)
{
    return {bool(rec[3] & 0x80), bool(rec[3] & 0x40), bool(rec[3] & 0x20), bool(rec[3] & 0x10)};
}

void DestLinkApply(const TDestLinkChoice &choice, TLinkBytes &rec)
{
    rec[3] = Flags(rec[3], choice.Enabled, choice.Locked, choice.Security, choice.Ack);
    rec[7] = 0;
    rec[8] = 0;
}

// ---------------------------------------------------------------------------------------
// Priority

std::vector<TPrioVarType> PrioVarTypes(bool debugMode)
{
    // Each value packs one hex digit per row, row 0 lowest, then the type number in bits 16 to 19
    // and a template number from bit 20. An entry's position must equal its type number, because
    // Load uses the stored number as an index.
    std::vector<TPrioVarType> t = {
        {QStringLiteral(" TYPE 0 (Single states)"), 0x01248},
        {QStringLiteral(" TYPE 1 (Double states)"), 0x1A35C},
        {QStringLiteral(" TYPE 2 (Comparators)  "), 0x2A659},
        {QStringLiteral(" TYPE 3 (3-btns single states)"), 0x3A258},
        {QStringLiteral(" TYPE 4 (3-btns double states)"), 0x4A75D},
        {QStringLiteral(" TYPE 5 (Light regulators)"), 0x5F258},
        {QStringLiteral(" TYPE 6 (Left half)"), 0x60C48},
        {QStringLiteral(" TYPE 7 (Right half)"), 0x70312},
    };
    // Templates go after the eight types so that the type positions do not shift.
    if (debugMode) {
        t.push_back({QStringLiteral(" ------ Templates ------ "), 0xFF1248});
        t.push_back({QStringLiteral(" TEMPLATE 1 (Central keyboard-> DIMM)"), 0x101248});
        t.push_back({QStringLiteral(" TEMPLATE 2 (Central percent->DIMM"), 0x201248});
        t.push_back({QStringLiteral(" TEMPLATE 3 (Light reg. state(movement)->DIMM)"), 0x35F258});
    }
    return t;
}

std::vector<int32_t> PrioOutputValues(int32_t multiFncType)
{
    // 255 stands for no output: Apply keeps function 13 or 14 only when some row has another
    // value.
    if (multiFncType == 13) {
        std::vector<int32_t> v = {255, 254, 252};
        for (int32_t l = 200; l >= 0; --l)
            v.push_back(l);
        return v;
    }
    if (multiFncType == 14)
        return {255, 251, 200, 0};
    return {255};
}

TPrioRxChoices PrioRxChoices(int32_t inputType, int32_t buttonMask)
{
    if ((inputType & 0xFF) == 0 || buttonMask == 0)
        return {};
    // Bits 0 and 2 form one group, bits 1 and 3 the other. Mask 3 touches both and gets only the
    // third choice; mask 5 stays in one and gets the first two.
    if ((buttonMask & 0x5) && (buttonMask & 0xA))
        return {false, false, true};
    return {true, true, false};
}

int32_t PrioInputMask(int32_t inputType, int32_t buttonMask) { return (inputType & 0xF00) ? 15 : buttonMask; }

int32_t PrioCommonChannelType(const std::vector<int32_t> &checkedTypes)
{
    // 0 means nothing is checked and 255 means mixed types; SetChannelType turns both into
    // function 12.
    if (checkedTypes.empty())
        return 0;
    for (int32_t t : checkedTypes)
        if (t != checkedTypes.front())
            return 255;
    return checkedTypes.front();
}

void TSensPriorityRules::Load(const TLinkBytes &rec, bool developerMaximum, bool debugMode)
{
    *this = TSensPriorityRules();
    Types = PrioVarTypes(debugMode);
    Enabled = rec[3] & 0x80;
    Locked = rec[3] & 0x40;
    Security = rec[3] & 0x20;
    Ack = rec[3] & 0x10;
    Channels = rec[7];
    const int32_t fn = rec[8];
    switch (fn) {
    case 5:
        // Set and Clear share function 5; only a zero in byte 10 marks Clear.
        Mode = rec[10] != 0 ? TPrioMode::Set : TPrioMode::Clear;
        break;
    case 6:
        Mode = TPrioMode::SetClear;
        break;
    case 7:
        Mode = TPrioMode::TxOnly;
        break;
    case 12:
    case 13:
    case 14:
    case 15:
        Mode = TPrioMode::Variable;
        MultiFncType = fn;
        break;
    default:
        // An unknown function stops the load here, and CanApply then refuses, so the record is not
        // rewritten from defaults.
        ReadOnly = true;
        return;
    }
    MaxPriority = developerMaximum ? 20 : 15;
    // The limit rises to the record's own priorities, so a stored 18 stays selectable under a
    // limit of 15. From function 12 up, byte 10 also holds the type and is not compared.
    MaxPriority = std::max<int32_t>(MaxPriority, rec[9]);
    if (fn < 12)
        MaxPriority = std::max<int32_t>(MaxPriority, rec[10]);
    TxPriority = rec[9];
    if (fn < 12) {
        RxPriority = rec[10];
        return;
    }
    // Byte 10 is packed here: 0x5A means priority 10 and type 5.
    RxPriority = rec[10] & 0x0F;
    TypeIndex = (rec[10] >> 4) & 7;
    for (size_t r = 0; r < 4; ++r) {
        RowPriority[r] = rec[11] & (Rows[r] | (Rows[r] << 4));
        RowOutput[r] = fn >= 13 ? rec[12 + r] : 255;
    }
}

void TSensPriorityRules::Click(TPrioMode box, bool checked)
{
    if (checked) {
        Mode = box;
        // Clear must bring the priority to 0, since Load recognises it by that alone.
        if (box == TPrioMode::Clear)
            RxPriority = 0;
    } else if (Mode == box) {
        // Unchecking the active box falls back to TxOnly; unchecking another one changes nothing.
        Mode = TPrioMode::TxOnly;
    }
    if (Mode == TPrioMode::Variable && TypeIndex < 0 && !Types.empty())
        TypeIndex = 0;
}

void TSensPriorityRules::ChooseType(int32_t entryIndex)
{
    if (entryIndex < 0 || entryIndex >= int32_t(Types.size()))
        return;
    const uint32_t value = Types[size_t(entryIndex)].Value;
    const uint32_t tpl = (value >> 20) & 0xFF;
    if (tpl == 0) {
        TypeIndex = entryIndex;
        return;
    }
    if (tpl == 0xFF) // the separator
        return;
    // The low 20 bits of a template equal the value of its base type: 0x35F258 leads to 0x5F258,
    // entry 5.
    auto type =
        std::find_if(Types.begin(), Types.end(), [&](const TPrioVarType &t) { return t.Value == (value & 0xFFFFF); });
    if (type == Types.end())
        return;
    TypeIndex = int32_t(type - Types.begin());
    if (tpl == 1 || tpl == 2) {
        RxPriority = std::max(RxPriority, 1);
        TxPriority = std::max(TxPriority, RxPriority);
        RowPriority = {0x08, 0x04, 0x20, 0x10};
        RowOutput = tpl == 1 ? std::array<int32_t, 4>{200, 0, 252, 100} : std::array<int32_t, 4>{254, 0, 252, 254};
    } else if (tpl == 3) {
        RowPriority = {0, 0, 0, 0};
        RowOutput = {200, 0, 100, 254};
    }
}

void TSensPriorityRules::SetTxPriority(int32_t p)
{
    TxPriority = std::clamp(p, 0, MaxPriority);
    // The transmit priority never ends below the receive one: with RxPriority 5, asking for 3
    // gives 5.
    TxPriority = std::max(TxPriority, RxPriority);
}

void TSensPriorityRules::SetRxPriority(int32_t p)
{
    RxPriority = std::clamp(p, 0, MaxPriority);
    // Raising the receive priority pulls the transmit one up; lowering it leaves that alone.
    TxPriority = std::max(TxPriority, RxPriority);
}

void TSensPriorityRules::SetChannelType(int32_t channelType)
{
    if (channelType == 1)
        MultiFncType = 14;
    else if (channelType == 3 || channelType == 4 || channelType == 5)
        MultiFncType = 13;
    else
        MultiFncType = 12;
}

int32_t TSensPriorityRules::RowState(int32_t r) const
{
    if (TypeIndex < 0 || TypeIndex >= int32_t(Types.size()) || r < 0 || r > 3)
        return 0;
    // For 0x1A35C, rows 0 to 3 give 0xC, 5, 3 and 0xA.
    return int32_t((Types[size_t(TypeIndex)].Value >> (4 * r)) & 0xF);
}

bool TSensPriorityRules::CanApply(bool anyVisibleChannelChecked, bool variableVisible) const
{
    if (ReadOnly)
        return false;
    if (Mode == TPrioMode::Variable && !variableVisible)
        return false;
    // TxOnly is the one mode that needs no checked channel.
    return Mode == TPrioMode::TxOnly || anyVisibleChannelChecked;
}

TLinkBytes TSensPriorityRules::Apply(const TLinkBytes &rec, const std::array<bool, 4> &rowVisible,
                                     bool variableVisible) const
{
    TLinkBytes out = rec;
    out[3] = Flags(rec[3], Enabled, Locked, Security, Ack);
    out[7] = Channels;
    // Function 7 also remains when the mode is Variable but that part is not visible.
    int32_t fn = 7;
    if (Mode == TPrioMode::Set || Mode == TPrioMode::Clear) {
        fn = 5;
    } else if (Mode == TPrioMode::SetClear) {
        fn = 6;
    } else if (Mode == TPrioMode::Variable && variableVisible) {
        uint8_t set = 0;
        bool anyOutput = false;
        for (size_t r = 0; r < 4; ++r) {
            if (rowVisible[r])
                set |= uint8_t(RowPriority[r]);
            // Hidden rows are written as 255 and add no priority bits, whatever they still hold in
            // memory.
            const int32_t v = OutputColumn() && rowVisible[r] ? RowOutput[r] : 255;
            out[12 + r] = uint8_t(v);
            anyOutput = anyOutput || v != 255;
        }
        out[11] = set;
        // With no output in any row the function drops to 12, for which Load sets every row to
        // 255.
        fn = anyOutput ? MultiFncType : 12;
    }
    out[8] = uint8_t(fn);
    out[9] = uint8_t(TxPriority);
    out[10] = uint8_t(RxPriority);
    if (fn > 11) {
        const uint32_t type = TypeIndex >= 0 ? (Types[size_t(TypeIndex)].Value >> 16) & 0xF : 0;
        // The priority has only four bits beside the type: 18 with type 5 is stored as 0x5F.
        out[10] = uint8_t(std::min(RxPriority, 15) | int32_t(type << 4));
    } else {
        // Functions below 12 do not use bytes 11 to 15, so row data from an earlier variable link
        // is wiped.
        for (size_t i = 11; i < 16; ++i)
            out[i] = 0;
    }
    return out;
}
