/*
 * Holds one link between a sender and a dimmer as plain settings and computes what a window shows
 * of them. Load unpacks a record in either of two layouts, told apart by the top two bits of byte
 * 12. SensInputChanged and ActionGroupClick pick the row of ActionTable whose flags decide which
 * settings count; the setters change settings and end in ShowParams, which rebuilds the view.
 * RecV2Used names the layout ParamBytes writes, and settings that need V3 switch it through
 * UseV3Record. Apply writes the record once the link is valid.
 */
#include "devices/dimmers/DimmSensModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devices/dimmers/DimmCoding.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

using namespace DimmSens;

namespace {

// Positions of the two 0x4E rows in ActionTable. Load compares them with the row number, so a row
// added before them has to move both.
constexpr int32_t kRowDirectV2 = 12, kRowDirectV3 = 13;

uint8_t Code1(uint32_t tenths) { return ValueToTimeCode(tenths, 1); }

QString Hex(uint32_t v, int width) { return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper(); }

// What each sender state uses in curve mode 0-7: states 8, 2, 1/4 and the remaining values.
const char *const kModeUses[8][4] = {{"N", "N", "N", "N"}, {"L", "L", "L", "L"}, {"N", "N", "N", "L"},
                                     {"N", "N", "0", "L"}, {"N", "L", "N", "N"}, {"N", "L", "0", "N"},
                                     {"N", "L", "N", "-"}, {"N", "L", "0", "-"}};

} // namespace

// The limits are what the coding yields for its top code 255, so they follow the time coding and
// need no number of their own.
uint32_t DimmSens::V3DelayMax() { return TimeCodeToValue(255, 0, 0); }
uint32_t DimmSens::V3TimerMax() { return TimeCodeToValue(255, 1, 0); }

const std::vector<TSensSet> &TDimmSens2Model::ActionTable()
{
    // Functions 0x4A and 0x4E have two rows each. Load tells the 0x4A rows apart by PTimer and the
    // 0x4E rows by their position.
    static const std::vector<TSensSet> table = {
        {0x40, 0, 0, 0x001, 0x02D0},  {0x45, 1, 0, 0x011, 0x10D2},  {0x46, 2, 0, 0x011, 0x02C0},
        {0x47, 3, 0, 0x011, 0x12D2},  {0x48, 4, 0, 0x011, 0x14F3},  {0x49, 5, 0, 0x011, 0x12F3},
        {0x4B, 6, 0, 0x011, 0x04FC},  {0x4C, 7, 0, 0x001, 0x02FC},  {0x4D, 8, 0, 0x011, 0x02FC},
        {0x41, 9, 1, 0x0EE, 0x32D2},  {0x4A, 10, 1, 0x0EE, 0x12D2}, {0x4A, 11, 1, 0x0EE, 0x12F3},
        {0x4E, 12, 3, 0x300, 0x01C2}, {0x4E, 13, 3, 0xBFF, 0x0810},
    };
    return table;
}

TDimmSens2Model::TDimmSens2Model(TZRF8Element *Prvek, TZRF8TxRec *TxRec, bool nDefV2, bool nDefV3)
    : DefV2(nDefV2), DefV3(nDefV3), prvek_(Prvek)
{
    // The ramps start from byte 3 of the first object, 0x35 giving rise 3 and decay 5. This has to
    // precede Load, which overwrites them only for a record with a ramp of its own.
    if (prvek_ && prvek_->Objects && prvek_->Objects->MemConfig.size() > 3) {
        RiseIndex = uint8_t(prvek_->Objects->MemConfig[3] >> 4);
        DecayIndex = uint8_t(prvek_->Objects->MemConfig[3] & 0x0F);
    }
    if (TxRec)
        Load(*TxRec);
    DirectInputText = [](int32_t state) { return QString::number(state); };
}

QString TDimmSens2Model::Text(const QString &path) const { return LngText(prvek_ ? prvek_->lngSoubor : nullptr, path); }

std::vector<TSensSetChoice> TDimmSens2Model::Choices() const
{
    std::vector<TSensSetChoice> out;
    const auto &t = ActionTable();
    // Items without a row are skipped, and the list follows the item index, not the order of the
    // rows.
    for (int32_t item = 0; item <= 16; ++item) {
        const TSensSet *row = FindSensSetByIndex(t, item);
        if (!row)
            continue;
        QString path = QStringLiteral("ObjDimm/TxFnc/TxFnc") + Hex(uint32_t(row->FNC), 2);
        if (row->FNC == 0x4A && !(row->Param & PTimer))
            path = QStringLiteral("ObjRelay/TxFnc/TxFnc21");
        QString caption;
        // A device without the third definition keeps this entry in the list, but only as a dash.
        if (row->FNC == 0x4E && (row->Param & PDirect))
            caption = DefV3 ? Text(QStringLiteral("ObjDimm/TxFnc/TxFnc4E2")) : QStringLiteral("-");
        else
            caption = Text(path);
        out.push_back({QStringLiteral("    ") + caption, item, row->IconIndex});
    }
    return out;
}

bool TDimmSens2Model::RecordHasTimer(const TZRF8TxRec &rec) const
{
    auto b = [&rec](int32_t i) { return rec.GetRecData(i, 0xFF); };
    // V3 holds the time as one code in byte 14, V2 as 22 bits in the low six bits of byte 12 and
    // bytes 13-14. Load needs the answer to choose between the two 0x4A rows.
    if (b(12) >= 0xC0)
        return b(14) != 0;
    return (b(12) & 0x3F) != 0 || b(13) != 0 || b(14) != 0;
}

void TDimmSens2Model::Load(const TZRF8TxRec &rec)
{
    auto b = [&rec](int32_t i) { return uint32_t(rec.GetRecData(i, 0xFF) & 0xFF); };
    const uint32_t fnc = b(8);
    RecV2Used = b(12) < 0xC0;
    const auto &t = ActionTable();
    // For a function code that no row carries, cur_ and selected_ both end as -1, and IsLinkValid
    // fails until an action is chosen.
    cur_ = -1;
    for (size_t i = 0; i < t.size(); ++i) {
        if (uint32_t(t[i].FNC) != fnc)
            continue;
        if (fnc == 0x4A && ((t[i].Param & PTimer) != 0) != RecordHasTimer(rec))
            continue;
        if (fnc == 0x4E && int32_t(i) != (RecV2Used ? kRowDirectV2 : kRowDirectV3))
            continue;
        cur_ = int32_t(i);
        break;
    }
    selected_ = cur_ >= 0 ? t[size_t(cur_)].Index : -1;
    Outputs = uint8_t(b(7));
    Locked = (b(3) & LinkFlag::Locked) != 0;

    if (RecV2Used) {
        // For function 0x46 a stored level of 0 is read as 200, which is 100 %; the V3 branch does
        // the same.
        ValIndex = uint8_t(b(9) == 0 && fnc == 0x46 ? 200 : b(9));
        // V2 times are plain tenths of a second: 0x00, 0x07 and 0x08 give 0x0708 = 1800, three
        // minutes.
        const uint32_t time22 = ((b(12) & 0x3F) << 16) | (b(13) << 8) | b(14);
        const uint32_t time16 = (b(10) << 8) | b(11);
        // These three functions use the long field as the maximum time and the short one as the
        // added time; for the others they are timer and delay.
        if (fnc >= 0x4B && fnc <= 0x4D) {
            MaxTimeIndex = time22;
            AddTimeIndex = time16;
        } else {
            TimeIndex = time22;
            DelayIndex = time16;
        }
        // Byte 15 has two uses. With bit 7 of byte 12 clear it is the reduced level, where 0 means
        // none; with bits 7-6 = 10 it is the ramp byte. A V2 record can therefore hold one of the
        // two, not both.
        if (!(b(12) & 0x80)) {
            if (b(15) != 0) {
                bVal2 = true;
                Val2Index = uint8_t(b(15));
            }
        } else if ((b(12) & 0xC0) == 0x80) {
            RiseIndex = uint8_t(b(15) >> 4);
            DecayIndex = uint8_t(b(15) & 0x0F);
            bUserRamp = true;
        }
        return;
    }
    if (fnc == 0x4E) {
        // This value is wider than a byte, with its high part in byte 11. ValIndex follows only
        // for a low byte of 1-254; 0 and 255 leave it as it was.
        ValDefIndex = b(9) + 256 * b(11);
        if ((ValDefIndex & 0xFF) >= 1 && (ValDefIndex & 0xFF) <= 254)
            ValIndex = uint8_t(ValDefIndex & 0xFF);
        Val2Index = uint8_t(b(10));
        DirectCfg = uint16_t((b(12) << 8) | b(13));
        bVal2 = (b(12) & 0x08) != 0;
        TimeIndex = TimeCodeToValue(uint8_t(b(14)), 2, 0);
        // 0xFF stands for the time from the setup and leaves Time2Index alone; ParamBytes writes
        // 0xFF for FromSetup in turn.
        if (b(15) != 0xFF)
            Time2Index = TimeCodeToValue(uint8_t(b(15)), 2, 0);
        return;
    }
    ValIndex = uint8_t(b(9) == 0 && fnc == 0x46 ? 200 : b(9));
    ValDefIndex = b(9);
    Val2Index = uint8_t(b(10));
    // Byte 11 counts only when this bit is set. Otherwise the ramps taken from the device in the
    // constructor stay.
    bUserRamp = (b(12) & 0x20) != 0;
    if (bUserRamp) {
        RiseIndex = uint8_t(b(11) >> 4);
        DecayIndex = uint8_t(b(11) & 0x0F);
    }
    bLastOnVal = (b(12) & 0x10) != 0;
    bVal2 = (b(12) & 0x08) != 0;
    if (fnc == 0x41 || fnc == 0x42 || fnc == 0x4A)
        bSaveEN = (b(12) & 0x04) != 0;
    // Only bits 9-8, the switch-off mode that SetOff changes, come from the record here; the rest
    // of DirectCfg keeps its value.
    DirectCfg = uint16_t((DirectCfg & ~0x300u) | ((b(12) & 0x03) << 8));
    if (fnc >= 0x4B && fnc <= 0x4D) {
        AddTimeIndex = TimeCodeToValue(uint8_t(b(13) & 0x7F), 1, 0);
        MaxTimeIndex = TimeCodeToValue(uint8_t(b(14)), 2, 0);
    } else if (fnc >= 0x45 && fnc <= 0x47) {
        DelayIndex = TimeCodeToValue(uint8_t(b(13) & 0x7F), 1, 0);
        // Functions 0x45-0x47 have no reduced level in use. Clearing the flag also keeps byte 15
        // from being read as a time below.
        bVal2 = false;
    } else {
        DelayIndex = TimeCodeToValue(uint8_t(b(13) & 0x7F), 1, 0);
        TimeIndex = TimeCodeToValue(uint8_t(b(14)), 2, 0);
    }
    if (bVal2 && b(15) != 0xFF)
        Time2Index = TimeCodeToValue(uint8_t(b(15)), 2, 0);
}

// ---- Sender and actions ----

void TDimmSens2Model::SensInputChanged(uint32_t inputType, uint32_t btnMask)
{
    sensInputType_ = inputType;
    sensBtns_ = btnMask;
    UpdateActions();
}

bool TDimmSens2Model::ItemEnabled(int32_t item) const
{
    return item >= 0 && item < int32_t(enabled_.size()) && enabled_[size_t(item)];
}

void TDimmSens2Model::ActionGroupClick(int32_t item)
{
    selected_ = item;
    UpdateActions();
}

void TDimmSens2Model::UpdateActions()
{
    const auto &t = ActionTable();
    for (int32_t item = 0; item < int32_t(enabled_.size()); ++item) {
        enabled_[size_t(item)] = false;
        for (size_t r = 0; r < t.size(); ++r) {
            if (t[r].Index != item || !(t[r].SITMask & sensInputType_))
                continue;
            enabled_[size_t(item)] = true;
            // cur_ moves only when the selected item has a row for this sender. Otherwise it stays
            // on the former row, which is why IsLinkValid checks both the row's mask and the item.
            if (item == selected_)
                cur_ = int32_t(r);
            break;
        }
    }
    ShowParams();
}

bool TDimmSens2Model::IsLinkValid(bool outputTicked) const
{
    const TSensSet *row = CurSensSet();
    return row && (row->SITMask & sensInputType_) && selected_ >= 0 && ItemEnabled(selected_) && outputTicked;
}

bool TDimmSens2Model::UseV3Record()
{
    if (!DefV3)
        return false;
    // Asking has a side effect: the record is written in the V3 layout from here on. In conditions
    // such as `value == 0 && !UseV3Record()` the order therefore matters, since the switch may
    // happen only when the first part holds.
    RecV2Used = false;
    return true;
}

// ---- Parameters ----

uint32_t TDimmSens2Model::EffectiveP() const
{
    const TSensSet *row = CurSensSet();
    uint32_t p = row ? row->Param : 0;
    if (p & PDirect) {
        // Bits 13-12 are the source. Only sources 2 and 3 have a timer and a reduced level, so a
        // configuration of 0x1000 loses those flags and 0x2000 keeps them.
        const uint32_t source = (DirectCfg >> 12) & 3;
        if (source != 2 && source != 3)
            p &= ~uint32_t(PTimer | PVal2 | POffAtTimerEnd);
        if (sensInputType_ & 0xF00)
            p &= ~uint32_t(PLevel);
    }
    return p;
}

QString TDimmSens2Model::LowLevelFromSetup() const
{
    if (!prvek_)
        return Text(QStringLiteral("Control/TimeSettings/DifferentValues"));
    bool any = false, differ = false;
    uint32_t time = 0;
    // Compares the setup times of the ticked outputs. No ticked output gives the same text as
    // times that disagree, and an agreed time of 0 means permanently. V3 devices hold the time as
    // a code, the others as plain tenths.
    for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi) {
        if (o->Index < 0 || o->Index > 7 || !((Outputs >> o->Index) & 1))
            continue;
        uint32_t t = 0;
        if (DefV3)
            t = TimeCodeToValue(uint8_t(o->GetCfgValue(6, 1, 0xFF, 0)), 1, 0);
        else
            t = uint32_t(o->GetCfgValue(5, 2, 0xFFFF, 0));
        if (any && t != time)
            differ = true;
        any = true;
        time = t;
    }
    if (!any || differ)
        return Text(QStringLiteral("Control/TimeSettings/DifferentValues"));
    if (time == 0)
        return Text(QStringLiteral("Control/TimeSettings/TimePermanently"));
    return SecondsToTimeStr(1, false, time / 10.0);
}

void TDimmSens2Model::ShowDirect(uint32_t &p)
{
    TView &v = view_;
    v.Sources = {{Text(QStringLiteral("Control/FncDirect/SetValue2")), 0x2000},
                 {Text(QStringLiteral("Control/FncDirect/SetValue1")), 0x1000},
                 {Text(QStringLiteral("Control/FncDirect/SetValue3")), 0x3000}};
    v.Source = DirectCfg & 0x3000;
    const bool sourceChosen = v.Source != 0;
    const int32_t mode = (DirectCfg >> 4) & 7;

    // The curves come first because they set CurveNameN and CurveNameL, which ShowDirectStates
    // puts into its rows.
    ShowDirectCurves(mode, sourceChosen);
    ShowDirectModes(mode);
    ShowDirectStates(mode, p);
}

// The curve list by what the sender and the settings allow, the chosen curve's names and whether
// it fits the sender.
void TDimmSens2Model::ShowDirectCurves(int32_t mode, bool sourceChosen)
{
    TView &v = view_;
    // With 1 only the plain curves are offered; 0x70 and above add the entries by sender state. A
    // mode of 2 or more already uses those, so they are offered whatever the settings say. With
    // beta or debug settings they depend on the sender: types 0x300 get them, and so does a sender
    // with all four low button bits.
    int32_t cf = 1;
    if (mode >= 2)
        cf = 0x71;
    else if (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER)
        cf = 0x171;
    else if (AppSetup.BetaFcn || AppSetup.DbgMode)
        cf = (sensInputType_ & 0x300) ? 0x71 : (sensInputType_ & 0xC00) ? 1 : ((sensBtns_ & 15) == 15 ? 0x71 : 1);
    v.CurveTag = cf;
    const int32_t objects = prvek_ ? prvek_->ObjNum : 0;
    auto curveKind = [this](int32_t k) { return TZRF8CfgRecList::SearchCfgRecAndReadByte(prvek_, 0, 1, k, 1, -1); };
    v.Curves = {{Text(QStringLiteral("Control/FncDirect/SetCrvNone")), 0}};
    if (cf >= 0x70)
        v.Curves.push_back({Text(QStringLiteral("Control/FncDirect/SetCrvNoneAndOFF")), 0x70});
    for (int32_t i : {1, 8, 9, 10, 11, 12, 13, 14, 15}) {
        // Entry 1 stands for curve x and entries 8-15 for curves 1-8. The object count ends the
        // list: with 4 objects the last curve offered is 3.
        const int32_t k = i == 1 ? 0 : i - 7;
        if (k >= objects && k > 0)
            break;
        const QString number = k == 0 ? QStringLiteral("x") : QString::number(k);
        QString suffix;
        if (k >= 1) {
            const int32_t kind = curveKind(k);
            suffix = kind < 0    ? QStringLiteral("   [-]")
                     : kind == 0 ? QStringLiteral("   [% -> %]")
                                 : QStringLiteral("   [lux -> %]");
        }
        // The low nibble of an item value is the entry and the bits above it the mode, so entry 9
        // gives 0x09, 0x19 and, by state, 0x79.
        v.Curves.push_back(
            {Text(QStringLiteral("Control/FncDirect/SetCrvN")).replace(QLatin1Char('%'), number) + suffix, i});
        v.Curves.push_back(
            {Text(QStringLiteral("Control/FncDirect/SetCrvL")).replace(QLatin1Char('%'), number) + suffix, i + 0x10});
        if (cf >= 0x70)
            v.Curves.push_back(
                {Text(QStringLiteral("Control/FncDirect/SetCrvByState")).replace(QLatin1Char('%'), number), i + 0x70});
    }
    int32_t chosen = DirectCfg & 0x7F;
    // Modes 2-7 share the one by-state entry of this list, so 0x49 is shown as 0x79; the mode list
    // shows which of them it is.
    if (mode >= 2)
        chosen = (chosen & 0x0F) | 0x70;
    v.Curve = chosen;
    v.CurveVisible = sourceChosen;

    // The curve's names and whether it fits the sender.
    const int32_t n = DirectCfg & 0x0F;
    int32_t record = 0;
    if (n == 0) {
        v.CurveNameN = v.CurveNameL = Text(QStringLiteral("Control/FncDirect/SetCrvNone"));
    } else if (n >= 2 && n <= 7) {
        v.CurveNameN = v.CurveNameL = QStringLiteral("!!!");
    } else {
        // Entry 1 is checked against record 1, the entries from 8 on against record n - 7, so 9
        // means record 2.
        record = n == 1 ? 1 : n - 7;
        const QString number = n == 1 ? QStringLiteral("x") : QString::number(record);
        auto name = [&](const char *path) {
            QString s = Text(QString::fromLatin1(path)).replace(QLatin1Char('%'), number);
            if (s.size() == 2)
                s = Text(QStringLiteral("Regli/Config/RegType1")) + QLatin1Char(' ') + s;
            return s;
        };
        v.CurveNameN = name("Control/FncDirect/CrvxNname");
        v.CurveNameL = name("Control/FncDirect/CrvxLname");
    }
    v.Warning.clear();
    // Has to be set before the test below, which gives no warning while the mode list is shown.
    v.ModeVisible = mode >= 2 && sourceChosen;
    if (record > 0 && !v.ModeVisible) {
        const int32_t kind = curveKind(record);
        // Senders of types 0xC00 need a curve whose kind is not 0, the others a curve of kind 0.
        // An undefined curve is reported before a wrong kind.
        const bool lightSender = (sensInputType_ & 0xC00) != 0;
        if (kind < 0)
            v.Warning = Text(QStringLiteral("Control/FncDirect/UndefinedCrv"));
        else if ((lightSender && kind == 0) || (!lightSender && kind != 0))
            v.Warning = Text(QStringLiteral("Control/FncDirect/InvalidTypeCrv"));
    }
}

// Curve modes M1-M6.
void TDimmSens2Model::ShowDirectModes(int32_t mode)
{
    TView &v = view_;
    const int32_t n = DirectCfg & 0x0F;
    const QString none = Text(QStringLiteral("Control/FncDirect/SetCrvNone"));
    const QString zero = LevelToStr(0);
    const QString modeX = Text(QStringLiteral("Control/FncDirect/CrvModeX"));
    // The strings name the use for state 8, state 2, state 1 or 4 and the remaining values. They
    // have to agree with rows 2-7 of kModeUses: M1 is mode 2, M6 is mode 7.
    const struct {
        const char *name;
        int32_t value;
        const char *uses;
    } modes[] = {{" M1 (", 0x20, "N/N/N/L"}, {" M2 (", 0x30, "N/N/0/L"}, {" M3 (", 0x40, "N/L/N/N"},
                 {" M4 (", 0x50, "N/L/0/N"}, {" M5 (", 0x60, "N/L/N/-"}, {" M6 (", 0x70, "N/L/0/-"}};
    v.Modes.clear();
    for (const auto &m : modes) {
        QString uses = QString::fromLatin1(m.uses);
        uses.replace(QLatin1Char('0'), zero).replace(QLatin1Char('-'), none);
        // The curve number is part of the value because SetDirectMode replaces all seven low bits:
        // M3 with curve 9 gives 0x49.
        v.Modes.push_back({modeX + QString::fromLatin1(m.name) + uses + QLatin1Char(')'), m.value + n});
    }
    v.Mode = mode >= 2 ? (DirectCfg & 0x7F) : -1;
    v.ModeEnabled = n != 0;
}

// The sender's states with the curve or value each uses.
void TDimmSens2Model::ShowDirectStates(int32_t mode, uint32_t &p)
{
    TView &v = view_;
    const QString none = Text(QStringLiteral("Control/FncDirect/SetCrvNone"));
    const QString zero = LevelToStr(0);
    uint32_t present = sensBtns_ & 15;
    // For these sender types the button mask is ignored and all four state bits count as present.
    // The level flag goes as well, as in EffectiveP.
    if (sensInputType_ & 0xF00) {
        present = 15;
        p &= ~uint32_t(PLevel);
    }
    const int32_t m = std::clamp(mode, 0, 7);
    const struct {
        bool shown;
        int32_t state;
    } rows[3] = {{(present & 8) != 0, 8}, {(present & 2) != 0, 2}, {(present & 5) != 0, (present & 1) ? 1 : 4}};
    for (int32_t r = 0; r < 3; ++r) {
        auto &row = v.States[size_t(r)];
        row.Label = rows[r].shown ? DirectInputText(rows[r].state) : QString();
        // A state for which DirectInputText gives no text is hidden, even when the sender has it.
        row.Visible = rows[r].shown && !row.Label.isEmpty();
        row.Uses = QString::fromLatin1(kModeUses[m][r]);
    }
    // With no state, one state, or just 1 and 4, which share a row, there are no remaining values
    // to list.
    const bool single = present == 0 || present == 1 || present == 2 || present == 4 || present == 5 || present == 8;
    v.States[3].Visible = !single;
    v.States[3].Label = Text(QStringLiteral("Control/FncDirect/RemainingValues"));
    v.States[3].Uses = QString::fromLatin1(kModeUses[m][3]);
    for (auto &row : v.States) {
        if (row.Uses == QLatin1String("0"))
            row.Uses = zero;
        else if (row.Uses == QLatin1String("-"))
            row.Uses = none;
        else
            row.Uses = row.Uses == QLatin1String("N") ? v.CurveNameN : v.CurveNameL;
    }
}

const TDimmSens2Model::TView &TDimmSens2Model::ShowParams()
{
    // A call that arrives while the view is being built, for example from DirectInputText, gets
    // the view as it stands instead of starting over.
    if (init_)
        return view_;
    init_ = true;
    TView v;
    const TSensSet *row = CurSensSet();
    uint32_t p = row ? row->Param : 0;
    view_ = v;
    if (p & PDirect) {
        // A PDirect row needs the V3 layout, so showing it already switches the record when the
        // device allows it. The other 0x4E row sets the V2 layout below.
        UseV3Record();
        view_.Direct = true;
        p = EffectiveP();
        ShowDirect(p);
    } else {
        if (row && row->FNC == 0x4E)
            RecV2Used = true;
        ShowLevelParams(p);
        ShowReducedParams(p);
    }
    // Stored after the Show functions, since ShowDirect may clear flags in p.
    view_.P = p;
    view_.Debug = DebugLine(p);
    init_ = false;
    return view_;
}

// The ramp, the level, the delay or added time, and the timer or maximum timer.
void TDimmSens2Model::ShowLevelParams(uint32_t p)
{
    TView &w = view_;
    // Ramp.
    w.UserRampChosen = bUserRamp;
    // Without a ramp of its own the link shows the first object's ramp byte, or 0x33 when there is
    // none.
    w.RampByte =
        bUserRamp ? RiseIndex * 16 + DecayIndex
                  : (prvek_ && prvek_->Objects && prvek_->Objects->MemConfig.size() > 3 ? prvek_->Objects->MemConfig[3]
                                                                                        : 0x33);
    // 0x36 is ApplyEnabled, Enabled, ShowFade and OfferRamps; 0x26 lacks Enabled, so the lists are
    // shown disabled. Subtracting 3 turns 0x36 into 0x33, which trades ShowFade for OfferZero.
    uint32_t flags = (bUserRamp ? 0x30 : 0x20) + 6;
    if (!DefV3)
        flags -= 3;
    w.RampFlags = flags;
    // Level.
    const int32_t levelFlags = DefV3 ? 0x17 : 0x13;
    w.Level.Flags = levelFlags;
    w.Level.Visible = true;
    w.Level.Enabled = (p & PLevel) != 0;
    w.Level.Value = (p & (PLevel | PLevelShown)) ? ValIndex : -1;
    // Delay or added time.
    if (p & PDelay) {
        w.Delay = {QStringLiteral("Control/TimeSettings/Delay"),
                   0,
                   DelayIndex,
                   QStringLiteral("0"),
                   DefV3 ? V3DelayMax() : V2DelayMax,
                   true,
                   true};
    } else if (p & PAddTime) {
        // Zero is replaced in the model itself and not only in the view, so ParamBytes stores 9000
        // tenths, 15 minutes.
        if (AddTimeIndex == 0)
            AddTimeIndex = 9000;
        w.Delay = {QStringLiteral("Control/TimeSettings/AddTime"),
                   0,
                   AddTimeIndex,
                   QString(),
                   DefV3 ? V3DelayMax() : V2DelayMax,
                   true,
                   true};
    } else {
        w.Delay = {QStringLiteral("Control/TimeSettings/Delay"), 0, 0, QString(), 0, false, false};
    }
    // Timer or maximum timer.
    if (p & PTimer) {
        // Zero becomes 1800 tenths, three minutes. For function 0x4A a stored zero would make Load
        // choose the row without a timer.
        if (TimeIndex == 0)
            TimeIndex = 1800;
        w.Timer = {QStringLiteral("Control/TimeSettings/Timer"),
                   1,
                   TimeIndex,
                   QString(),
                   DefV3 ? V3TimerMax() : V2TimerMax,
                   true,
                   true};
    } else if (p & PMaxTimer) {
        // Here zero becomes 36000 tenths, one hour.
        if (MaxTimeIndex == 0)
            MaxTimeIndex = 36000;
        w.Timer = {QStringLiteral("Control/TimeSettings/TimerMax"),
                   1,
                   MaxTimeIndex,
                   QString(),
                   DefV3 ? V3TimerMax() : V2TimerMax,
                   true,
                   true};
    } else {
        w.Timer = {QStringLiteral("Control/TimeSettings/Timer"), 1, 0, QString(), 0, false, false};
    }
}

// The reduced level with its time, the switch-off level, the last on value and the save flag.
void TDimmSens2Model::ShowReducedParams(uint32_t p)
{
    TView &w = view_;
    const int32_t levelFlags = DefV3 ? 0x17 : 0x13;
    // Reduced level.
    w.Val2BoxEnabled = (p & PVal2) != 0;
    w.Val2BoxChecked = bVal2;
    w.Val2Shown = w.Val2BoxEnabled && bVal2;
    w.Val2 = {levelFlags, w.Val2Shown, w.Val2Shown, Val2Index};
    w.Time2 = {QStringLiteral("Control/TimeSettings/LowTimer"),
               1,
               Time2Index,
               QString(),
               DefV3 ? V3TimerMax() : V2DelayMax,
               DefV3 && w.Val2Shown,
               true};
    w.Time2SetupVisible = w.Val2Shown && Time2Index == FromSetup;
    if (w.Time2SetupVisible)
        w.Time2Setup = QStringLiteral("(") + LowLevelFromSetup() + QLatin1Char(')');
    // Switch-off level.
    const bool timerSet = (p & PTimer) && TimeIndex != 0;
    // At the timer's end a switch-off level is offered only when a timer is set and no reduced
    // level follows for the time from the setup.
    const bool offered = (p & POffLevel) || ((p & POffAtTimerEnd) && timerSet && (!bVal2 || Time2Index != FromSetup));
    // Level and mode travel as one value: level 60 with mode 0x100 gives 0x13C, the form SetOff
    // takes apart. A device without V3 gets a fixed 0 here.
    if (offered && DefV3)
        w.Off = {0x11F, true, true, int32_t(Val2Index) + int32_t(DirectCfg & 0x300)};
    else if (offered)
        w.Off = {0x111, true, false, 0};
    else
        w.Off = {DefV3 ? 0x11F : 0x111, true, false, -1};
    // Last on value and overwrite by holding.
    w.LastOnEnabled = (p & PLastOn) && DefV3;
    w.LastOnVisible = bLastOnVal;
    w.LastOnChecked = bLastOnVal;
    w.SaveEnVisible = (p & PSaveEn) && (sensInputType_ & 0x0E);
    // The V2 layout has no bit for this flag and shows it as set. A locked link shows it clear,
    // and the box cannot be changed then.
    w.SaveEnChecked = (bSaveEN || RecV2Used || !DefV3) && !Locked;
    w.SaveEnEnabled = DefV3 && !Locked;
}

// The developer's line: the indexes and the flags in use.
QString TDimmSens2Model::DebugLine(uint32_t p) const
{
    QString d = QStringLiteral("D=%1,T=%2,V=%3h").arg(DelayIndex).arg(TimeIndex).arg(Hex(ValIndex, 2));
    if (bVal2)
        d += QStringLiteral("[V2use]");
    d += QStringLiteral(",T2=%1,V2=%2h,DC=%3h").arg(Time2Index).arg(Hex(Val2Index, 2)).arg(Hex(DirectCfg & 0x33FF, 4));
    if (bUserRamp && (p & PRampMark))
        d += QStringLiteral("[UR]");
    if (bLastOnVal && (p & PLastOn))
        d += QStringLiteral("[LOV]");
    if (bSaveEN && (p & PSaveEn))
        d += QStringLiteral("[Save]");
    d += RecV2Used ? QStringLiteral("[defV2]") : QStringLiteral("[defV3]");
    return d;
}

// ---- Edits ----

void TDimmSens2Model::SetLevel(int32_t value)
{
    // A negative value stands for 100 %. ValIndex takes one byte, ValDefIndex the whole value: for
    // 0x164 ParamBytes later writes 0x64 to byte 9 and 0x01 to byte 11.
    ValIndex = uint8_t(value < 0 ? 200 : value);
    if (EffectiveP() & PDirect)
        ValDefIndex = uint32_t(value < 0 ? 200 : value);
    ShowParams();
}

void TDimmSens2Model::SetDelay(uint32_t tenths)
{
    const uint32_t p = EffectiveP();
    if (p & PDelay)
        DelayIndex = tenths;
    else if (p & PAddTime)
        AddTimeIndex = tenths;
    ShowParams();
}

void TDimmSens2Model::SetTimer(uint32_t tenths)
{
    const uint32_t p = EffectiveP();
    if (p & PTimer) {
        TimeIndex = tenths == 0 ? 1800 : tenths;
    } else if (p & PMaxTimer) {
        MaxTimeIndex = tenths == 0 ? 36000 : tenths;
        // Lowering the maximum pulls a larger added time down with it.
        if (AddTimeIndex > MaxTimeIndex)
            AddTimeIndex = MaxTimeIndex;
    }
    ShowParams();
}

void TDimmSens2Model::SetVal2Checked(bool checked)
{
    if (checked && (EffectiveP() & PVal2)) {
        bVal2 = true;
        // On a device without V3, ramp and reduced level share byte 15, so ticking one gives up
        // the other; SetUserRamp does the same the other way round.
        if (!UseV3Record())
            bUserRamp = false;
    } else if (!checked) {
        bVal2 = false;
    }
    ShowParams();
}

void TDimmSens2Model::SetTime2(uint32_t tenths)
{
    // V2 records have no field for this time, so without V3 the setting stays unchanged.
    if ((EffectiveP() & PVal2) && UseV3Record())
        Time2Index = tenths;
    ShowParams();
}

void TDimmSens2Model::SetVal2(int32_t value)
{
    // In the V2 layout a reduced level of 0 would read back as none, so 40, which is 20 %, takes
    // its place. A device with V3 switches the layout and keeps the 0.
    if (value == 0 && !UseV3Record())
        value = -1;
    Val2Index = uint8_t(value < 0 ? 40 : value);
    // Mode 0x100 takes the switch-off level from Val2Index too, so that mode is dropped when the
    // value is set as the reduced level.
    if ((DirectCfg & 0x300) == 0x100)
        DirectCfg = uint16_t(DirectCfg & ~0x300u);
    ShowParams();
}

void TDimmSens2Model::SetOff(int32_t listValue)
{
    // Bits 9-8 are the mode and the low byte is the level: 0x13C sets mode 0x100 and level 60,
    // which is 30 %. Other modes leave Val2Index alone, and without V3 the mode is forced to 0.
    const uint16_t mode = uint16_t(UseV3Record() ? (listValue & 0x300) : 0);
    DirectCfg = uint16_t((DirectCfg & ~0x300u) | mode);
    if (mode == 0x100)
        Val2Index = uint8_t(listValue & 0xFF);
    ShowParams();
}

void TDimmSens2Model::SetOffTrack(int32_t position)
{
    // A position above 0 is a level of its own and means mode 0x100; position 0 clears the mode
    // and keeps Val2Index.
    if (position > 0 && UseV3Record()) {
        DirectCfg = uint16_t((DirectCfg & ~0x300u) | 0x100);
        Val2Index = uint8_t(std::min(position, 200));
    } else {
        DirectCfg = uint16_t(DirectCfg & ~0x300u);
    }
    ShowParams();
}

void TDimmSens2Model::SetUserRamp(bool own)
{
    bUserRamp = own && (EffectiveP() & PUserRamp);
    if (bUserRamp && !UseV3Record())
        bVal2 = false;
    ShowParams();
}

void TDimmSens2Model::SetRampChoice(int32_t itemValue)
{
    // With nothing chosen the result is -1 and both ramps stay as they are.
    const int32_t ramp = RampComboValue(RiseIndex * 16 + DecayIndex, itemValue);
    if (ramp >= 0) {
        RiseIndex = uint8_t(ramp >> 4);
        DecayIndex = uint8_t(ramp & 0x0F);
    }
    ShowParams();
}

void TDimmSens2Model::SetSaveEn(bool checked)
{
    if (EffectiveP() & PSaveEn) {
        // Setting the flag needs no other layout, since V2 shows it as set anyway; clearing it
        // needs the V3 bit.
        if (checked)
            bSaveEN = true;
        else if (UseV3Record())
            bSaveEN = false;
    }
    ShowParams();
}

void TDimmSens2Model::SetLastOnVal(bool checked)
{
    if (EffectiveP() & PLastOn) {
        // The reverse of SetSaveEn: clearing works in either layout, while setting needs V3.
        if (!checked)
            bLastOnVal = false;
        else if (UseV3Record())
            bLastOnVal = true;
    }
    ShowParams();
}

void TDimmSens2Model::SetDirectSource(int32_t value)
{
    if (EffectiveP() & PDirect)
        DirectCfg = uint16_t((DirectCfg & ~0x3000u) | (uint32_t(value) & 0x3000));
    ShowParams();
}

void TDimmSens2Model::SetDirectCurve(int32_t value)
{
    if (EffectiveP() & PDirect) {
        int32_t v = value & 0x7F;
        const int32_t mode = (DirectCfg >> 4) & 7;
        // The by-state entry stands for modes 2-7, so picking it keeps a mode already chosen: 0x79
        // with mode 4 stores 0x49. From mode 0 or 1 it is stored as given, as mode 7.
        if ((v & 0x70) == 0x70 && (v & 0x0F) != 0 && mode >= 2)
            v = (v & 0x0F) | (mode << 4);
        DirectCfg = uint16_t((DirectCfg & ~0x7Fu) | uint32_t(v));
    }
    ShowParams();
}

void TDimmSens2Model::SetDirectMode(int32_t value)
{
    if (EffectiveP() & PDirect)
        DirectCfg = uint16_t((DirectCfg & ~0x7Fu) | (uint32_t(value) & 0x7F));
    ShowParams();
}

void TDimmSens2Model::SetLocked(bool locked)
{
    // The view needs the new value for the save flag's box; ParamBytes does not store the lock.
    Locked = locked;
    ShowParams();
}

// ---- OK ----

std::array<uint8_t, 7> TDimmSens2Model::ParamBytes() const
{
    std::array<uint8_t, 7> b{}; // bytes 9-15
    const TSensSet *row = CurSensSet();
    const uint32_t p = EffectiveP();
    // A level the action neither edits nor shows is written as 0, so a value left from another
    // action does not reach the record.
    const uint8_t level = (p & (PLevel | PLevelShown)) ? ValIndex : 0;
    const bool ownRamp = bUserRamp && (p & PUserRamp);
    const bool val2 = bVal2 && (p & PVal2);
    if (RecV2Used) {
        // Times are capped to their fields, 0xFFFF being 6553.5 s. Index 0 here is record byte 9,
        // so a delay of 300 = 0x012C puts 0x01 into byte 10 and 0x2C into byte 11.
        const uint32_t t16 = std::min<uint32_t>((p & PDelay) ? DelayIndex : (p & PAddTime) ? AddTimeIndex : 0, 0xFFFF);
        const uint32_t t22 = std::min<uint32_t>((p & PTimer)      ? TimeIndex
                                                : (p & PMaxTimer) ? MaxTimeIndex
                                                                  : 0,
                                                V2TimerMax);
        b[0] = level;
        b[1] = uint8_t(t16 >> 8);
        b[2] = uint8_t(t16);
        // An own ramp sets bit 7 alone, giving the top bits 10 by which Load reads byte 15 as a
        // ramp.
        b[3] = uint8_t(((t22 >> 16) & 0x3F) | (ownRamp ? 0x80 : 0));
        b[4] = uint8_t(t22 >> 8);
        b[5] = uint8_t(t22);
        b[6] = ownRamp ? uint8_t(RiseIndex * 16 + DecayIndex) : val2 ? Val2Index : 0;
        return b;
    }
    if (row && row->FNC == 0x4E) {
        // The two top bits mark the V3 layout. Bit 0x2000 is set for sources 2 and 3; for the
        // others the reduced-level bit is cleared and the timer code is that of 0.
        uint16_t cfg = uint16_t(DirectCfg | 0xC000);
        cfg = uint16_t(val2 ? (cfg | 0x0800) : (cfg & ~0x0800));
        const bool source2 = (cfg & 0x2000) != 0;
        if (!source2)
            cfg = uint16_t(cfg & ~0x0800);
        b[0] = (p & PDirect) ? uint8_t(ValDefIndex) : 0;
        b[1] = Val2Index;
        b[2] = uint8_t(ValDefIndex >> 8);
        b[3] = uint8_t(cfg >> 8);
        b[4] = uint8_t(cfg);
        b[5] = Code1(source2 && (p & PTimer) ? TimeIndex : 0);
        b[6] = source2 && val2 && Time2Index != FromSetup ? Code1(Time2Index) : 0xFF;
        return b;
    }
    b[0] = level;
    b[1] = Val2Index;
    b[2] = uint8_t(RiseIndex * 16 + DecayIndex);
    // Val2Index and the ramps are stored even when not in use, and these bits tell Load whether
    // they count. An own ramp with a reduced level gives 0xC0 | 0x20 | 0x08 = 0xE8.
    b[3] = uint8_t(0xC0 | (ownRamp ? 0x20 : 0) | (bLastOnVal && (p & PLastOn) ? 0x10 : 0) | (val2 ? 0x08 : 0) |
                   (bSaveEN && (p & PSaveEn) ? 0x04 : 0) |
                   ((p & (POffLevel | POffAtTimerEnd)) ? ((DirectCfg >> 8) & 0x03) : 0));
    b[4] = Code1((p & PDelay) ? DelayIndex : (p & PAddTime) ? AddTimeIndex : 0);
    b[5] = Code1((p & PTimer) ? TimeIndex : (p & PMaxTimer) ? MaxTimeIndex : 0);
    b[6] = val2 && Time2Index != FromSetup ? Code1(Time2Index) : 0xFF;
    return b;
}

bool TDimmSens2Model::Apply(TZRF8TxRec &rec, const TLinkRecordEdit &frame) const
{
    const TSensSet *row = CurSensSet();
    // The checks come before the first write, so a refused link leaves the record as it was.
    if (!row || !IsLinkValid(frame.Outputs != 0) || !LayoutAllowed())
        return false;
    TLinkRecordEdit edit = frame;
    // The function code comes from the chosen row, not from the caller, and goes into a copy
    // because `frame` is constant.
    edit.Fnc = row->FNC;
    const std::array<uint8_t, 7> b = ParamBytes();
    for (int32_t i = 0; i < 7; ++i)
        rec.SetRecData(9 + i, b[size_t(i)]);
    ApplyLinkRecordEdit(rec, edit);
    return true;
}
