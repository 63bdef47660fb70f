/*
 * Keeps the tables behind the gateway's configuration: numbered PIDs and the radio channels that
 * refer to them, both convertible to and from TAB-separated lines. UpdateDataFromObj copies a
 * project channel into configuration words and puts value types into its PID slots; PIDsDefine
 * then creates PIDs from the templates and puts their numbers there, and PIDsFree takes them back.
 * A slot above RPIGate::kMaxSmallValue is thus a PID number, a smaller one only a type. PIDs stay
 * sorted by number, on which searching depends, while channels are ordered by row.
 */
#include "devices/gateways/RPIGateModel.h"

#include "devices/gateways/RPIGateTsv.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>

using namespace RPIGateTsv;

namespace {

const QString kPID = QStringLiteral("PID");
const QString kK5logd = QStringLiteral("k5logd");
const QString kZoxmle = QStringLiteral("zoxmle");
const QString kK5ch = QStringLiteral("k5ch");
constexpr int32_t kK5chFormat = 90;
constexpr int32_t kDescriptionMax = 200;

// One PID of a channel template.
struct TPIDTemplate {
    // Index into the channel's PIDs array; 0 is taken by "Status", so the tables use 1 to 5.
    int32_t Slot;
    // Value type, which also selects the number range: type 2 takes PIDs from 20000 to 29999.
    int32_t Type;
    const char *Name;
    const char *Unit;
    const char *ItemType; // nullptr: no item
    const char *ItemText;
    const char *Icon;
};

// Slot 0 ("Status") comes first for every template.
const TPIDTemplate kMsg0[] = {{1, 1, "Buttons", "", nullptr, nullptr, nullptr},
                              {2, 3, "On1", "", "Contact", "On1 [%d %%]", ""},
                              {3, 3, "Off1", "", nullptr, nullptr, nullptr},
                              {4, 3, "On2", "", nullptr, nullptr, nullptr},
                              {5, 3, "Off2", "", nullptr, nullptr, nullptr}};
const TPIDTemplate kMsg2[] = {{1, 3, "On1", "", nullptr, nullptr, nullptr},
                              {2, 3, "On2", "", nullptr, nullptr, nullptr},
                              {3, 1, "CState", "", nullptr, nullptr, nullptr}};
const TPIDTemplate kMsg4[] = {{1, 1, "CState", "", nullptr, nullptr, nullptr},
                              {2, 2, "Level 1", "%", "Dimmer", "Vystup č.1 [%d %%]", "slider"},
                              {3, 2, "Level 2", "%", nullptr, nullptr, nullptr}};
const TPIDTemplate kMsg5[] = {{1, 1, "CState", "", nullptr, nullptr, nullptr},
                              {2, 1, "Value ", "", nullptr, nullptr, nullptr},
                              {4, 3, "Valid ", "", nullptr, nullptr, nullptr}};

// Slot 2 of message type 6, by the object type of the measured value.
TPIDTemplate MeasuredValue(int32_t objType)
{
    switch (objType) {
    case 80:
        return {2, 2, "Teplota", "°C", "Number", "Teplota [%.1f °C]", "temperature"};
    case 81:
        return {2, 2, "Vlhkost", "%", "Number", "Vlhkost [%.1f _proc]", ""};
    case 82:
        return {2, 2, "Obsah CO2", "ppm", "Number", "Obsah CO2 [%.0f ppm]", ""};
    case 83:
        return {2, 2, "Osvětlení", "lux", "Number", "Osvětlení [%.0f lux]", ""};
    default:
        // An unknown quantity still gets a PID of type 2, but no item.
        return {2, 2, "Value", "", nullptr, nullptr, nullptr};
    }
}

// Pads with zeros but does not cut, so callers mask the value to the wanted width first; 0x1A2B
// with 6 digits gives "001A2B".
QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// ---- TZOXMLE ----

const std::vector<QString> &TZOXMLE::ETypes()
{
    static const std::vector<QString> types = {QStringLiteral("SW"),   QStringLiteral("ACT"),    QStringLiteral("ROLL"),
                                               QStringLiteral("DIMM"), QStringLiteral("TMPSET"), QStringLiteral("SIG"),
                                               QStringLiteral("TEMP"), QStringLiteral("HUMI")};
    return types;
}

// ---- TRPIGATEPID ----

int32_t TRPIGATEPID::TypeFromPID(int32_t pid)
{
    // The leading digit of the number is the type: 23456 gives 2. Numbers outside 10000 to 49999
    // give 0.
    if (pid >= 10000 && pid <= 49999)
        return pid / 10000;
    return 0;
}

// A negative nPID keeps the number and a negative nValueType derives the type from it, which is
// why PID is set first. The item is destroyed, so pointers to it end here, and Defined stays false
// until NewSetting.
void TRPIGATEPID::Init(int32_t nPID, int32_t nValueType)
{
    Defined = false;
    if (nPID >= 0)
        PID = uint16_t(nPID);
    ValueType = uint8_t(nValueType >= 0 ? nValueType : TypeFromPID(PID));
    OwnerMask = ChangeMask = 0;
    MinValue.clear();
    MaxValue.clear();
    Step.clear();
    Resolution.clear();
    Scale.clear();
    PrefixName.clear();
    PostFixName.clear();
    RW.clear();
    OHItem.reset();
    LogEnabled = false;
    ZoXml.ZoXmlEClear();
}

// A negative type keeps the one given by Init. This has to run before AddOHItem, which reads RW.
void TRPIGATEPID::NewSetting(int32_t nValueType, uint16_t nOwnerMask, uint16_t nChangeMask, const QString &nPrefixName,
                             const QString &nPostFixName, const QString &nRW)
{
    if (nValueType >= 0)
        ValueType = uint8_t(nValueType);
    OwnerMask = nOwnerMask;
    ChangeMask = nChangeMask;
    PrefixName = nPrefixName;
    PostFixName = nPostFixName;
    RW = nRW;
    Defined = true;
}

void TRPIGATEPID::NewDistance(const QString &nMinValue, const QString &nMaxValue, const QString &nStep,
                              const QString &nResolution, const QString &nScale)
{
    MinValue = nMinValue;
    MaxValue = nMaxValue;
    Step = nStep;
    Resolution = nResolution;
    Scale = nScale;
}

TOPENHABITEM *TRPIGATEPID::AddOHItem(std::unique_ptr<TOPENHABITEM> item)
{
    // The PID takes ownership and a former item is destroyed. PID numbers already in the given
    // item are overwritten by RW: with "R" on PID 20001 the item reads 20001 and writes 0, meaning
    // none.
    OHItem = item ? std::move(item) : std::make_unique<TOPENHABITEM>();
    OHItem->PIDRD = RW.contains(QLatin1Char('R')) ? PID : 0;
    OHItem->PIDWR = RW.contains(QLatin1Char('W')) ? PID : 0;
    return OHItem.get();
}

int32_t TRPIGATEPID::EncodeTSVLine(QString &line, const QString &kind) const
{
    if (kind == kPID) {
        TsvInit(line, kPID);
        TsvSetIntField(line, 1, PID);
        TsvSetIntField(line, 2, ValueType);
        TsvSetIntField(line, 3, OwnerMask);
        TsvSetIntField(line, 4, ChangeMask);
        TsvSetField(line, 5, MinValue);
        TsvSetField(line, 6, MaxValue);
        TsvSetField(line, 7, Step);
        TsvSetField(line, 8, Resolution);
        TsvSetField(line, 9, Scale);
        TsvSetField(line, 10, PrefixName);
        TsvSetField(line, 11, PostFixName);
        return TsvSetField(line, 12, RW) + 1;
    }
    if (kind == kK5logd) {
        TsvInit(line, kK5logd);
        TsvSetIntField(line, 1, 1);
        TsvSetIntField(line, 2, PID);
        TsvSetField(line, 3, QStringLiteral("???"));
        return TsvSetField(line, 4, PrefixName) + 1;
    }
    if (kind == kZoxmle) {
        // The element ID and name keep fields 2 and 4, where gateways have read them; the PID and
        // the range follow the enabled flag.
        TsvInit(line, kZoxmle);
        TsvSetIntField(line, 1, 2);
        TsvSetIntField(line, 2, ZoXml.EID);
        TsvSetField(line, 3, ZoXml.EType);
        TsvSetField(line, 4, ZoXml.Name);
        TsvSetField(line, 5, ZoXml.Enabled ? QStringLiteral("1") : QStringLiteral("0"));
        TsvSetIntField(line, 6, PID);
        return TsvSetField(line, 7, ZoXml.Range) + 1;
    }
    line.clear();
    return -1;
}

int32_t TRPIGATEPID::DecodeTSVLine(const QString &line)
{
    if (TsvGetField(line, 0, QString()) != kPID)
        return -1;
    // Kept in 64 bits so that the range test comes before narrowing; 70000 would otherwise turn
    // into 4464. A rejected line leaves the record as it was.
    const int64_t pid = TsvGetIntField(line, 1, -1);
    const int64_t type = TsvGetIntField(line, 2, -1);
    if (pid < 0 || pid > 0xFFFF || type <= 0)
        return -1;
    Init(int32_t(pid), int32_t(type));
    // Init has just cleared these members, so a missing field ends up empty or 0 instead of
    // keeping an old value.
    OwnerMask = uint16_t(TsvGetIntField(line, 3, OwnerMask));
    ChangeMask = uint16_t(TsvGetIntField(line, 4, ChangeMask));
    MinValue = TsvGetField(line, 5, MinValue);
    MaxValue = TsvGetField(line, 6, MaxValue);
    Step = TsvGetField(line, 7, Step);
    Resolution = TsvGetField(line, 8, Resolution);
    Scale = TsvGetField(line, 9, Scale);
    PrefixName = TsvGetField(line, 10, PrefixName);
    PostFixName = TsvGetField(line, 11, PostFixName);
    RW = TsvGetField(line, 12, RW);
    return ValueType;
}

// ---- TRPIGatePIDList ----

TRPIGATEPID *TRPIGatePIDList::Search(int32_t pid) const
{
    const auto it = std::lower_bound(list_.begin(), list_.end(), pid,
                                     [](const std::unique_ptr<TRPIGATEPID> &p, int32_t n) { return p->PID < n; });
    return it != list_.end() && (*it)->PID == pid ? it->get() : nullptr;
}

// Walks up from the start of the type's range to the first gap, which needs the sorted list: with
// 20000, 20001 and 20003 taken, type 2 gives 20002. A full range returns the type itself, which
// InsertNewPID recognises because it is not above kMaxSmallValue.
int32_t TRPIGatePIDList::SearchFreePID(int32_t type) const
{
    if (type < 1 || type > 4)
        return type;
    int32_t candidate = type * 10000;
    const int32_t last = candidate + 9999;
    for (const auto &p : list_) {
        if (p->PID < candidate)
            continue;
        if (p->PID > candidate)
            break;
        if (++candidate > last)
            return type;
    }
    return candidate;
}

TRPIGATEPID *TRPIGatePIDList::Insert(std::unique_ptr<TRPIGATEPID> pid)
{
    const auto it = std::upper_bound(list_.begin(), list_.end(), pid->PID,
                                     [](uint16_t n, const std::unique_ptr<TRPIGATEPID> &p) { return n < p->PID; });
    // The records are held by pointer, so the returned address stays valid when later insertions
    // move the list's entries.
    return list_.insert(it, std::move(pid))->get();
}

// A PIDindex above kMaxSmallValue asks for exactly that number; otherwise the first free number of
// the type is taken, and with a negative nPIDType PIDindex itself is the type. InsertNewPID(1, 0)
// thus makes PID 10000 in an empty list. The result is null when the range is full.
TRPIGATEPID *TRPIGatePIDList::InsertNewPID(int32_t nPIDType, int32_t PIDindex)
{
    if (nPIDType < 0)
        nPIDType = PIDindex > RPIGate::kMaxSmallValue ? TRPIGATEPID::TypeFromPID(PIDindex) : PIDindex;
    int32_t number = PIDindex;
    if (PIDindex > RPIGate::kMaxSmallValue) {
        if (TRPIGATEPID *existing = Search(PIDindex)) {
            // An existing PID is reset and reused, not doubled; its number does not change, so its
            // place in the sorted list stays right.
            existing->Init(PIDindex, nPIDType);
            return existing;
        }
    } else {
        number = SearchFreePID(nPIDType);
        if (number <= RPIGate::kMaxSmallValue)
            return nullptr;
    }
    auto p = std::make_unique<TRPIGATEPID>();
    p->Init(number, nPIDType);
    return Insert(std::move(p));
}

// Compares addresses, not numbers, and destroys the PID with its item, so pointers to either are
// invalid afterwards.
bool TRPIGatePIDList::Delete(const TRPIGATEPID *pid)
{
    for (auto it = list_.begin(); it != list_.end(); ++it)
        if (it->get() == pid) {
            list_.erase(it);
            return true;
        }
    return false;
}

// ---- TRPIGATEK5CH ----

void TRPIGATEK5CH::UpdateDataFromObj(TZRF8Object *aKanal)
{
    Kanal = aKanal;
    Prvek = aKanal ? aKanal->Parent : nullptr;
    if (!Kanal || !Prvek)
        return;
    const uint32_t deviceID = uint32_t(Prvek->ID) & 0xFFFFFF;
    // Bits 0 to 23 are the device ID and 24 to 27 the channel index: device 0x123456, channel 2
    // gives 0x02123456. Find and GetUnicatePIDName rely on this layout.
    Cfg[0] = deviceID + ((uint32_t(Kanal->Index) & 15) << 24);
    const int32_t m = Prvek->DejTyp(Kanal, false);
    // Bit 28 marks a filled word, bits 24 to 27 hold the message type and the rest the channel's
    // ID: type 4 with ID 0x0000AB gives 0x140000AB. Type 13 and types outside 0 to 14 leave the
    // word 0.
    Cfg[1] =
        (m >= 0 && m <= 14 && m != 13) ? (uint32_t(Kanal->ID) & 0xFFFFFF) + ((uint32_t(m) & 15) << 24) + 0x10000000 : 0;
    Cfg[2] = 0;
    // Bits 24 to 30 carry the object type, which PIDsDefine reads back to choose the template of a
    // measured value.
    Cfg[3] = ((uint32_t(Prvek->DejTyp(Kanal, true)) & 0x7F) << 24) | 0x858F;
    Popis = Prvek->Nazev(Kanal->Index, false);
    // These calls overwrite slots with value types. PIDs made earlier must be released by PIDsFree
    // first, since it finds them through the numbers in the slots; the same holds before
    // PIDsDefine.
    switch (MsgType()) {
    case 0:
        SetPIDsType(1, 1, 3, 3, 3, 3);
        break;
    case 2:
        SetPIDsType(1, 3, 3, -1, -1, -1);
        break;
    case 4:
        SetPIDsType(1, 1, 2, 2, -1, -1);
        break;
    case 5:
        SetPIDsType(1, 1, 1, 0, 3, -1);
        break;
    case 6:
        SetPIDsType(1, 1, 2, 0, 3, 1);
        break;
    default:
        SetPIDsType(1, 0, 0, 0, 0, 0);
        break;
    }
}

// A negative argument leaves its slot unchanged.
void TRPIGATEK5CH::SetPIDsType(int32_t Pid0, int32_t Pid1, int32_t Pid2, int32_t Pid3, int32_t Pid4, int32_t Pid5)
{
    const int32_t v[6] = {Pid0, Pid1, Pid2, Pid3, Pid4, Pid5};
    for (int i = 0; i < 6; ++i)
        if (v[i] >= 0)
            PIDs[i] = uint16_t(v[i]);
}

// Creates the PIDs for the channel's message type and stores their numbers in the slots, with
// DrvMask as the owner mask. Cfg must be filled before, because the item names and the template of
// a measured value come from it.
int32_t TRPIGATEK5CH::PIDsDefine(TRPIGatePIDList &PIDarray, uint16_t DrvMask)
{
    auto make = [&](const TPIDTemplate &t) {
        PIDs[t.Slot] = uint16_t(t.Type);
        TRPIGATEPID *p = PIDarray.InsertNewPID(t.Type, 0);
        if (!p)
            return; // the range is full: the slot keeps its value type
        PIDs[t.Slot] = p->PID;
        p->NewSetting(-1, DrvMask, 0, QString::fromUtf8(t.Name), QString::fromUtf8(t.Unit), QStringLiteral("R"));
        if (t.ItemType) {
            p->AddOHItem();
            p->OHItem->Config(true, p->PID, 0, QString::fromUtf8(t.ItemType), GetUnicatePIDName(t.Slot),
                              QString::fromUtf8(t.ItemText), QString::fromUtf8(t.Icon), QString(), QStringLiteral("*"));
        }
    };
    make({0, 1, "Status", "", nullptr, nullptr, nullptr});
    auto each = [&](const auto &table) {
        for (const TPIDTemplate &t : table)
            make(t);
    };
    switch (MsgType()) {
    case 0:
        each(kMsg0);
        break;
    case 2:
        each(kMsg2);
        break;
    case 4:
        each(kMsg4);
        break;
    case 5:
        each(kMsg5);
        break;
    case 6:
        make({1, 1, "CState", "", nullptr, nullptr, nullptr});
        make(MeasuredValue(int32_t((Cfg[3] >> 24) & 0x7F)));
        make({4, 3, "Valid ", "", nullptr, nullptr, nullptr});
        break;
    default:
        // No template: the channel refers to no PID, so the "Status" PID made above is freed
        // instead of keeping its number taken and never being written.
        if (PIDs[0] > RPIGate::kMaxSmallValue)
            PIDarray.Delete(PIDarray.Search(PIDs[0]));
        // Slot 0 has to lose the number of the deleted PID, or it would refer to whatever PID
        // takes that number next.
        SetPIDsType(1, 0, 0, 0, 0, 0);
        break;
    }
    return 0;
}

// With TypeStore each PID number is replaced by its value type; without it the slots become 0. The
// type is read before Delete destroys the PID, and for a number missing from the list it is
// derived: 20005 gives 2.
void TRPIGATEK5CH::PIDsFree(TRPIGatePIDList &PIDarray, bool TypeStore)
{
    for (uint16_t &slot : PIDs) {
        if (slot > RPIGate::kMaxSmallValue) {
            const TRPIGATEPID *p = PIDarray.Search(slot);
            const int32_t type = p ? p->ValueType : TRPIGATEPID::TypeFromPID(slot);
            if (p)
                PIDarray.Delete(p);
            slot = TypeStore ? uint16_t(type) : 0;
        } else if (!TypeStore) {
            slot = 0;
        }
    }
}

// With Cfg[0] 0x02123456, bit 28 of Cfg[1] set and slot 1 the name is "RF123456t2b": device, t or
// r, channel, and a letter counting slots from a. A non-zero low half of Cfg[2] is added as four
// more digits.
QString TRPIGATEK5CH::GetUnicatePIDName(int32_t PidIndex) const
{
    QString n = QStringLiteral("RF") + Hex(Cfg[0] & 0xFFFFFF, 6) +
                ((Cfg[1] & 0x10000000) ? QLatin1Char('t') : QLatin1Char('r')) + Hex((Cfg[0] >> 24) & 7, 1) +
                QChar(char16_t(97 + PidIndex));
    if (Cfg[2] & 0xFFFF)
        n += Hex(Cfg[2] & 0xFFFF, 4);
    return n;
}

// Format 90 announces ten numbers, as 90 & 15 is 10: four words of Cfg and six PIDs in fields 2 to
// 11, then the description in field 12. DecodeTSVLine derives the positions from this code, so
// layout and code must change together.
int32_t TRPIGATEK5CH::EncodeTSVLine(QString &line) const
{
    TsvInit(line, kK5ch);
    TsvSetIntField(line, 1, kK5chFormat);
    for (int i = 0; i < 4; ++i)
        TsvSetHexField(line, 2 + i, Cfg[i], 8);
    int32_t last = 0;
    for (int i = 0; i < 6; ++i)
        last = TsvSetIntField(line, 6 + i, PIDs[i]);
    if (!Popis.isEmpty())
        last = TsvSetField(line, 12, QLatin1Char('=') + Popis);
    return last + 1;
}

int32_t TRPIGATEK5CH::DecodeTSVLine(const QString &line)
{
    const int64_t code = TsvGetIntField(line, 1, -1);
    if (TsvGetField(line, 0, QString()) != kK5ch || code < 4)
        return -1;
    // The low four bits count the numbers in the line; those beyond the count read as 0, and the
    // description follows at field 2 + n.
    const int32_t n = int32_t(code & 15);
    auto num = [&](int32_t k) { return k < n ? uint32_t(TsvGetIntField(line, 2 + k, 0)) : 0u; };
    for (int i = 0; i < 4; ++i)
        Cfg[i] = num(i);
    if (code > 80) {
        for (int i = 0; i < 6; ++i)
            PIDs[i] = uint16_t(num(4 + i));
    } else {
        // Codes up to 80 pack two PIDs into one number, the even slot in the low half: 0x4E212711
        // gives 10001 and 20001.
        for (int i = 0; i < 3; ++i) {
            const uint32_t v = num(4 + i);
            PIDs[2 * i] = uint16_t(v & 0xFFFF);
            PIDs[2 * i + 1] = uint16_t(v >> 16);
        }
    }
    const QString name = TsvGetField(line, 2 + n, QString());
    Popis = (name.startsWith(QLatin1Char('=')) ? name.mid(1) : name).left(kDescriptionMax);
    return int32_t(Cfg[0] & 0x0FFFFFFF);
}

// ---- TRPIGateChannelList ----

TRPIGATEK5CH *TRPIGateChannelList::Insert(std::unique_ptr<TRPIGATEK5CH> ch, int32_t nRowIndex)
{
    TRPIGATEK5CH *c = ch.get();
    // Rows at or after the wanted one move up and the channel goes in before the first of them:
    // inserting at 2 into rows 1, 2, 3 turns the old ones into 1, 3, 4. A row of 0 or less appends
    // after the highest.
    if (nRowIndex > 0) {
        auto at = list_.end();
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if ((*it)->RowIndex >= nRowIndex) {
                if (at == list_.end())
                    at = it;
                ++(*it)->RowIndex;
            }
        c->RowIndex = nRowIndex;
        list_.insert(at, std::move(ch));
    } else {
        int32_t last = 0;
        for (const auto &x : list_)
            last = std::max(last, x->RowIndex);
        c->RowIndex = last + 1;
        list_.push_back(std::move(ch));
    }
    return c;
}

// Hands the channel back to the caller instead of destroying it and closes the gap in the rows.
// That step needs the channel's own RowIndex, so it becomes -1 only at the end.
std::unique_ptr<TRPIGATEK5CH> TRPIGateChannelList::Delete(const TRPIGATEK5CH *ch)
{
    for (auto it = list_.begin(); it != list_.end(); ++it)
        if (it->get() == ch) {
            std::unique_ptr<TRPIGATEK5CH> out = std::move(*it);
            list_.erase(it);
            for (auto &x : list_)
                if (x->RowIndex > out->RowIndex)
                    --x->RowIndex;
            out->RowIndex = -1;
            return out;
        }
    return nullptr;
}

// The target row is counted before the removal. Going from 2 to 5, Delete turns the old row 5 into
// 4, so inserting at 4 puts the channel right before it; moving to a lower row needs no
// correction. The old row is read first because Delete resets it.
void TRPIGateChannelList::Move(const TRPIGATEK5CH *ch, int32_t row)
{
    const int32_t from = ch->RowIndex;
    std::unique_ptr<TRPIGATEK5CH> c = Delete(ch);
    if (c)
        Insert(std::move(c), from < row ? row - 1 : row);
}

// Arguments of 0 or less match any channel or row. A positive nExpID must carry bit 0x40000000, or
// nothing matches; its low 28 bits are compared with Cfg[0], so 0x42123456 finds device 0x123456,
// channel 2.
TRPIGATEK5CH *TRPIGateChannelList::Find(int32_t nExpID, int32_t nRowIndex) const
{
    for (const auto &c : list_) {
        const bool keyOK =
            nExpID <= 0 || ((nExpID & 0x40000000) != 0 && (c->Cfg[0] & 0x0FFFFFFF) == (uint32_t(nExpID) & 0x0FFFFFFF));
        const bool rowOK = nRowIndex <= 0 || c->RowIndex == nRowIndex;
        if (keyOK && rowOK)
            return c.get();
    }
    return nullptr;
}
