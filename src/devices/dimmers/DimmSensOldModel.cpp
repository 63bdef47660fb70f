/*
 * Turns a stored link record into editable fields for one dimmer action and packs those fields
 * back into link bytes 9-15. The constructor takes the dimmer's own ramps and low-level time,
 * loads the record when there is one, then runs LevelChange and Refresh. The Param bits of the
 * action table decide which fields an action uses, and the same bits gate showing, parsing,
 * stepping and packing. Setters change a field and go through LevelChange or Val2Click, which
 * settle fields that exclude one another and bring view_ up to date.
 */
#include "devices/dimmers/DimmSensOldModel.h"

#include "base/Codings.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

using namespace DimmSensOld;

namespace {
// In units of 0.1 s: 3 minutes, one hour and 15 minutes here, and minimums of 10 s and 2 s on the
// next line.
constexpr uint32_t kTimerDefault = 1800, kMaxTimerDefault = 36000, kAddTimeDefault = 9000;
constexpr uint32_t kMaxTimerMin = 100, kAddTimeMin = 20;

QString Percent(int32_t position) { return LevelToStr(position); }
} // namespace

const std::array<QString, 16> &DimmSensOld::RampTexts()
{
    static const std::array<QString, 16> texts = {
        QStringLiteral("<0,5"), QStringLiteral("0,5"),  QStringLiteral("1"),    QStringLiteral("2"),
        QStringLiteral("5"),    QStringLiteral("10"),   QStringLiteral("15"),   QStringLiteral("30"),
        QStringLiteral("45"),   QStringLiteral("1:00"), QStringLiteral("1:30"), QStringLiteral("1:55"),
        QStringLiteral("2:20"), QStringLiteral("2:55"), QStringLiteral("4:05"), QStringLiteral("5:00")};
    return texts;
}

// The last number of a row holds the Param bits: 0xD2 is PUserRamp, PPresetRamp, PLevel and PDelay
// (0x80 + 0x40 + 0x10 + 0x02), while 0xC0 leaves only the two ramp choices. ItemCount must follow
// the number of rows.
const std::vector<TSensSet> &TDimmSensModel::Table()
{
    static const std::vector<TSensSet> table = {
        {0x40, 0, 0, 0x01, 0xD0}, {0x41, 1, 1, 0xEE, 0xD2}, {0x45, 2, 0, 0x11, 0xD2},  {0x46, 3, 0, 0x11, 0xC0},
        {0x47, 4, 0, 0x11, 0xD2}, {0x48, 5, 0, 0x11, 0xF3}, {0x49, 6, 0, 0x11, 0xF3},  {0x4A, 7, 1, 0xEE, 0xF3},
        {0x4B, 8, 0, 0x11, 0xFC}, {0x4C, 9, 0, 0x01, 0xFC}, {0x4D, 10, 0, 0x11, 0xFC}, {0x4E, 11, 3, 0x300, 0x1C2},
    };
    return table;
}

TDimmSensModel::TDimmSensModel(TZRF8Element *Prvek, const TZRF8TxRec *TxRec) : TLevelSensModel(Prvek)
{
    // The dimmer's own ramps (configuration byte 3) and low-level time (bytes 5-6) of its first
    // channel; bytes the configuration does not hold count as 0.
    const TZRF8Object *first = Prvek ? Prvek->Objects : nullptr;
    if (first) {
        const TBytes &c = first->MemConfig;
        const uint8_t ramps = c.size() > 3 ? c[3] : 0;
        // Rise is the high half of the byte and decay the low half, so 0x5A gives rise 5 and decay
        // 10.
        CfgRise = uint8_t(ramps >> 4);
        CfgDecay = uint8_t(ramps & 0x0F);
        Time2Index = (uint32_t(c.size() > 5 ? c[5] : 0) << 8) | (c.size() > 6 ? c[6] : 0);
    }
    // Set before Load, which replaces them only when the record carries its own ramp.
    RiseIndex = CfgRise;
    DecayIndex = CfgDecay;
    if (TxRec)
        Load(*TxRec);
    // Has to run before Refresh: a level action stored with level 0 becomes 1 (0.5 %) here and
    // LevelTag follows, so Refresh does not put the 100 % of LevelTag in its place.
    LevelChange(Level);
    Refresh();
}

std::vector<TSensSetChoice> TDimmSensModel::Choices() const
{
    return SensSetChoicesAppend(Table(), QStringLiteral("ObjDimm/TxFnc/"));
}

int32_t TDimmSensModel::ItemCount() const { return 12; }

void TDimmSensModel::Load(const TZRF8TxRec &rec)
{
    auto b = [&rec](int32_t i) { return uint32_t(rec.GetRecData(i, 0xFF) & 0xFF); };
    const int32_t fnc = int32_t(b(8));
    SelectByFnc(fnc);
    Level = int32_t(b(9));
    // A record of an action without a level (0x46 and on) brings 100 % back when the user
    // chooses a level action again.
    LevelTag = b(9) == 0 && fnc >= 0x46 ? 200 : int32_t(b(9));
    const uint32_t t16 = (b(10) << 8) | b(11);
    // The top two bits of byte 12 mark the use of byte 15 and are masked off. Bytes 0x80, 0x07,
    // 0x08 give 0x708 = 1800, which is 180 s.
    const uint32_t t22 = ((b(12) & 0x3F) << 16) | (b(13) << 8) | b(14);
    // These three codes are the table rows with PMaxTimer and PAddTime, so the same bytes mean the
    // maximum timer and the added time.
    if (fnc >= 0x4B && fnc <= 0x4D) {
        MaxTimeIndex = t22;
        AddTimeIndex = t16;
    } else {
        TimeIndex = t22;
        DelayIndex = t16;
    }
    switch (b(12) >> 6) {
    case 0:
    case 1:
        bUserRamp = false;
        bVal2 = b(15) != 0;
        Level2Index = uint8_t(b(15));
        break;
    case 2:
        bUserRamp = true;
        RiseIndex = uint8_t(b(15) >> 4);
        DecayIndex = uint8_t(b(15) & 0x0F);
        // Byte 15 held the ramp, so no reduced level is known; 40 (20 %) is ready for when the
        // user ticks it.
        Level2Index = 40;
        break;
    default:
        // Neither marker: the window's preset ramp stands.
        break;
    }
}

void TDimmSensModel::Refresh()
{
    ShowTimes();
    const uint32_t p = P();
    // An action without a level zeroes Level but leaves LevelTag alone. With level 120, going from
    // 0x45 to 0x46 shows 0, and going back to 0x45 brings 120 again.
    if (p & (PLevel | PLevelShown)) {
        if (Level == 0 && LevelTag != Level)
            Level = LevelTag;
    } else {
        Level = 0;
    }
    view_.LevelEnabled = (p & PLevel) != 0;
    LevelChange(Level);
    Val2Click();
}

void TDimmSensModel::ShowTimes()
{
    const uint32_t p = P();
    // A zero time counts as not yet set and gets a default when the action first needs it.
    // DelayIndex has no default, because a delay of 0 is a valid choice.
    if ((p & PTimer) && TimeIndex == 0)
        TimeIndex = kTimerDefault;
    else if (!(p & PTimer) && (p & PMaxTimer) && MaxTimeIndex == 0)
        MaxTimeIndex = kMaxTimerDefault;
    if (!(p & PDelay) && (p & PAddTime) && AddTimeIndex == 0)
        AddTimeIndex = kAddTimeDefault;
    if (p & PTimer)
        timerKind_ = 1;
    else if (p & PMaxTimer)
        timerKind_ = 2;
    if (p & PDelay)
        delayKind_ = 1;
    else if (p & PAddTime)
        delayKind_ = 2;
}

TLevelSensModel::TTimeView TDimmSensModel::TimeView(TTimeEdit edit) const
{
    const uint32_t p = P();
    TTimeView v;
    switch (edit) {
    case TimerEdit:
        v.LabelPath = timerKind_ == 2 ? QStringLiteral("Control/TimeSettings/TimerMax")
                                      : QStringLiteral("Control/TimeSettings/Timer");
        v.Enabled = (p & (PTimer | PMaxTimer)) != 0;
        v.Text = TenthsText(!(p & PTimer) && (p & PMaxTimer) ? MaxTimeIndex : TimeIndex);
        break;
    case DelayEdit:
        v.LabelPath = delayKind_ == 2 ? QStringLiteral("Control/TimeSettings/AddTime")
                                      : QStringLiteral("Control/TimeSettings/Delay");
        v.Enabled = (p & (PDelay | PAddTime)) != 0;
        v.Text = TenthsText(!(p & PDelay) && (p & PAddTime) ? AddTimeIndex : DelayIndex);
        break;
    default:
        // Read-only: the text is the one Val2Click made from the channel's configuration.
        v.LabelPath = QStringLiteral("Control/TimeSettings/LowTimer");
        v.Text = view_.Time2Text;
        v.Enabled = false;
        v.SpinVisible = false;
        break;
    }
    return v;
}

// Returns false without a chosen action, or with the offending edit in bad when a text does not
// parse. The timer is handled first, so an accepted timer stays stored even when the delay text
// then fails.
bool TDimmSensModel::ParseTimes(const TTimeTexts &texts, TTimeEdit *bad)
{
    const uint32_t p = P();
    if (!CurSensSet())
        return false;
    auto fail = [bad](TTimeEdit e) {
        if (bad)
            *bad = e;
        return false;
    };
    if (p & (PTimer | PMaxTimer)) {
        const std::optional<uint64_t> t = ParseTenths(texts[TimerEdit]);
        if (!t)
            return fail(TimerEdit);
        // The lower limit of 1 keeps a typed 0 from being taken by ShowTimes as a time not set.
        if (p & PTimer)
            TimeIndex = Clamp(*t, 1, TimerMax);
        else
            MaxTimeIndex = Clamp(*t, kMaxTimerMin, TimerMax);
    }
    if (p & (PDelay | PAddTime)) {
        const std::optional<uint64_t> t = ParseTenths(texts[DelayEdit]);
        if (!t)
            return fail(DelayEdit);
        if (p & PDelay) {
            DelayIndex = Clamp(*t, 0, DelayMax);
        } else {
            AddTimeIndex = Clamp(*t, kAddTimeMin, DelayMax);
            // The added time must stay below the maximum timer, which was already updated above;
            // an equal or larger one drops to a step below it.
            if (AddTimeIndex >= MaxTimeIndex)
                AddTimeIndex = StepTenths(MaxTimeIndex, false, 0, DelayMax);
        }
    }
    ShowTimes();
    return true;
}

// Keeps the added time below the maximum timer by moving the other value: stepping the maximum
// down pushes the added time down, stepping the added time up pushes the maximum up.
void TDimmSensModel::StepTime(TTimeEdit edit, bool up)
{
    const uint32_t p = P();
    if (edit == TimerEdit) {
        if (p & PTimer) {
            TimeIndex = StepTenths(TimeIndex, up, 1, TimerMax);
        } else if (p & PMaxTimer) {
            MaxTimeIndex = StepTenths(MaxTimeIndex, up, kMaxTimerMin, TimerMax);
            if (AddTimeIndex >= MaxTimeIndex)
                AddTimeIndex = StepTenths(MaxTimeIndex, false, 0, DelayMax);
        }
    } else if (edit == DelayEdit) {
        if (p & PDelay) {
            DelayIndex = StepTenths(DelayIndex, up, 0, DelayMax);
        } else if (p & PAddTime) {
            AddTimeIndex = StepTenths(AddTimeIndex, up, kAddTimeMin, DelayMax);
            if (MaxTimeIndex <= AddTimeIndex)
                MaxTimeIndex = StepTenths(AddTimeIndex, true, kMaxTimerMin, TimerMax);
        }
    }
    ShowTimes();
}

void TDimmSensModel::LevelChange(int32_t position)
{
    position = std::clamp(position, 0, 200);
    // A level action cannot hold 0, so the lowest is 1 (0.5 %). LevelTag is written only here,
    // which keeps the last real level while an action without one is chosen.
    if (P() & PLevel) {
        if (position == 0)
            position = 1;
        LevelTag = position;
    }
    Level = position;
    view_.Level = position;
    view_.LevelText = Percent(position);
}

// Recomputes the reduced level and the ramps together, since both share link byte 15. The reduced
// level is settled first because using it bars the own ramp. RiseIndex and DecayIndex survive
// that, so choosing the own ramp again shows the former values.
void TDimmSensModel::Val2Click()
{
    const uint32_t p = P();
    TView &v = view_;
    v.Val2BoxEnabled = (p & PVal2) != 0;
    if (!v.Val2BoxEnabled)
        bVal2 = false;
    v.Val2BoxChecked = bVal2;
    v.Val2Used = bVal2;
    if (v.Val2Used) {
        if (Level2Index == 0)
            Level2Index = 40;
        v.Val2Position = Level2Index;
    } else {
        v.Val2Position = 0;
    }
    v.Val2Text = v.Val2Position == 0 ? QStringLiteral("- %") : Percent(v.Val2Position);
    v.Time2Text = v.Val2Used && Time2Index > 0 ? TenthsText(Time2Index) : QStringLiteral("-");
    v.DefaultRampEnabled = (p & PPresetRamp) != 0;
    v.UserRampEnabled = (p & PUserRamp) && !v.Val2Used;
    if (!v.UserRampEnabled && bUserRamp)
        bUserRamp = false;
    v.UserRampChosen = bUserRamp;
    v.RampCombosEnabled = bUserRamp;
    v.Rise = bUserRamp ? RiseIndex : CfgRise;
    v.Decay = bUserRamp ? DecayIndex : CfgDecay;
}

void TDimmSensModel::SetLevel(int32_t position)
{
    if (view_.LevelEnabled)
        LevelChange(position);
}

void TDimmSensModel::SetVal2Checked(bool checked)
{
    if (P() & PVal2)
        bVal2 = checked;
    Val2Click();
}

// Position 0 does not switch the reduced level off: Val2Click turns a used 0 into 40 (20 %).
void TDimmSensModel::SetVal2(int32_t position)
{
    if (view_.Val2Used)
        Level2Index = uint8_t(std::clamp(position, 0, 200));
    Val2Click();
}

void TDimmSensModel::SetUserRamp(bool own)
{
    // Going back to the preset is accepted at any time; the own ramp only when the last Val2Click
    // left it enabled.
    if (!own || view_.UserRampEnabled)
        bUserRamp = own;
    Val2Click();
}

void TDimmSensModel::SetRise(int32_t index)
{
    if (view_.RampCombosEnabled && index >= 0 && index < 16)
        RiseIndex = uint8_t(index);
    Val2Click();
}

void TDimmSensModel::SetDecay(int32_t index)
{
    if (view_.RampCombosEnabled && index >= 0 && index < 16)
        DecayIndex = uint8_t(index);
    Val2Click();
}

// Values are taken only where the action has the matching bit, so leftovers in the fields from
// another action do not reach the link; unused bytes are 0.
std::array<uint8_t, 7> TDimmSensModel::ParamBytes() const
{
    std::array<uint8_t, 7> b{}; // bytes 9-15
    const uint32_t p = P();
    const uint32_t t16 = (p & PDelay) ? DelayIndex : (p & PAddTime) ? AddTimeIndex : 0;
    const uint32_t t22 = (p & PTimer) ? TimeIndex : (p & PMaxTimer) ? MaxTimeIndex : 0;
    const bool ownRamp = bUserRamp && (p & PUserRamp);
    const bool val2 = bVal2 && (p & PVal2);
    b[0] = uint8_t((p & (PLevel | PLevelShown)) ? std::clamp(Level, 0, 200) : 0);
    b[1] = uint8_t(std::min(t16, DelayMax) >> 8);
    b[2] = uint8_t(std::min(t16, DelayMax));
    const uint32_t t = std::min(t22, TimerMax);
    // With an own ramp and TimeIndex 1800 (0x708), bytes 12-14 become 0x80, 0x07, 0x08. Load finds
    // the ramp again by that top bit.
    b[3] = uint8_t(((t >> 16) & 0x3F) | (ownRamp ? 0x80 : 0));
    b[4] = uint8_t(t >> 8);
    b[5] = uint8_t(t);
    // Rise 5 and decay 10 pack to 0x5A; the own ramp goes before the reduced level.
    b[6] = ownRamp ? uint8_t(RiseIndex * 16 + DecayIndex) : val2 ? Level2Index : 0;
    return b;
}
