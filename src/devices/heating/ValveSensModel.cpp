/*
 * Turns a stored link record into the values and control states of a settings page, and turns the
 * edited values back into seven parameter bytes. The constructor reads the level limits, loads the
 * record if one is given and computes the first view. The setters, StepTime and a successful
 * ParseTimes change the index fields and end in ShowParams, which rebuilds view_ and times_ from
 * those fields and the bits of P(). Several edits check the enabled flags left by the last
 * ShowParams, so the view must be current before the next edit. ParamBytes works from the fields,
 * not from the view.
 */
#include "devices/heating/ValveSensModel.h"

#include "base/Codings.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

using namespace ValveSens;

namespace {
// In 0.1 s: 6000 is 10 minutes, 36000 is one hour and 9000 is 15 minutes.
constexpr uint32_t kTimerDefault = 6000, kMaxTimerDefault = 36000, kAddTimeDefault = 9000, kTime2Default = 6000;
// Lower limits for typed and stepped times, also in 0.1 s: 10 s, 2 s and 1 s.
constexpr uint32_t kMaxTimerMin = 100, kAddTimeMin = 20, kTime2Min = 10;
} // namespace

const std::vector<TSensSet> &TValveSensModel::Table()
{
    // The first column is the function code that Load passes to SelectByFnc, the last one combines
    // the ValveSens bits. 0xC7 is level, timer, delay, reduced level and its time; 0x71 is level,
    // maximum timer, added time and reduced level; 0x0C is delay and level step. Load tests the
    // same codes by range, so a new or moved row needs a matching change there.
    static const std::vector<TSensSet> table = {
        {0x50, 0, 0, 0xFF, 0x05},  {0x51, 1, 1, 0xEE, 0x05},  {0x52, 2, 1, 0xEE, 0x05},   {0x53, 3, 0, 0xFF, 0x05},
        {0x54, 4, 0, 0xFF, 0x00},  {0x58, 5, 0, 0xFF, 0xC7},  {0x59, 6, 0, 0xFF, 0xC7},   {0x5A, 7, 1, 0xEE, 0xC7},
        {0x5B, 8, 0, 0xFF, 0x71},  {0x5C, 9, 0, 0x0F, 0x71},  {0x5D, 10, 0, 0xFF, 0x71},  {0x55, 11, 0, 0xFF, 0x0C},
        {0x56, 12, 0, 0xFF, 0x0C}, {0x57, 13, 1, 0xEE, 0x0C}, {0x5E, 14, 3, 0x300, 0xC7},
    };
    return table;
}

TValveSensModel::TValveSensModel(TZRF8Element *Prvek, const TZRF8TxRec *TxRec) : TLevelSensModel(Prvek)
{
    // The labels are set before ShowParams, because it keeps the previous label of a timer or
    // delay row that the action does not offer.
    times_[TimerEdit].LabelPath = QStringLiteral("Control/TimeSettings/Timer");
    times_[DelayEdit].LabelPath = QStringLiteral("Control/TimeSettings/Delay");
    times_[Time2Edit].LabelPath = QStringLiteral("Valve/Control/LowTimer");
    const TZRF8Object *first = Prvek ? Prvek->ObjectOfIndex(0) : nullptr;
    // Indexes 4 and 5 are read, so at least six bytes are needed; otherwise the limits stay at 0
    // and 200.
    if (first && first->MemConfig.size() > 5) {
        MinLevel = first->MemConfig[4];
        MaxLevel = first->MemConfig[5];
    }
    if (TxRec)
        Load(*TxRec);
    ShowParams();
}

std::vector<TSensSetChoice> TValveSensModel::Choices() const
{
    return SensSetChoicesOverwrite(Table(), ItemCount(), QStringLiteral("ObjValve/TxFnc/"));
}

void TValveSensModel::Load(const TZRF8TxRec &rec)
{
    // The mask keeps each value within 0-255, so the shifts below cannot pick up sign or higher
    // bits.
    auto b = [&rec](int32_t i) { return uint32_t(rec.GetRecData(i, 0xFF) & 0xFF); };
    const int32_t fnc = int32_t(b(8));
    SelectByFnc(fnc);
    // Byte 9 holds either a level or a level step, depending on the action. Both fields take it
    // first, then the one this action does not use gets its default, so switching to another
    // action starts from a sensible value.
    LevelIndex = LevelDeltaIndex = int32_t(b(9));
    if (fnc >= 0x55 && fnc <= 0x57)
        LevelIndex = 200;
    else
        LevelDeltaIndex = 20;
    // This action has no parameter bits, so its byte 9 is not taken as a level.
    if (fnc == 0x54)
        LevelIndex = 200;
    // Bits 5-0 of byte 11 are the top of the timer; bit 7 is the separate reduced-level flag and
    // is masked out. Bytes 0x80, 0x17, 0x70 give 0x1770 = 6000, which is 600 s, with the reduced
    // level used.
    const uint32_t t22 = ((b(11) & 0x3F) << 16) | (b(12) << 8) | b(13);
    const uint32_t t16 = (b(14) << 8) | b(15);
    Level2Used = (b(11) & 0x80) != 0;
    Level2Index = Level2Used ? int32_t(b(10)) : 100;
    // For these actions the 22-bit value is the maximum timer and bytes 14-15 are the added time,
    // so the delay reading below must not be reached.
    if (fnc >= 0x5B && fnc <= 0x5D) {
        MaxTimeIndex = t22;
        AddTimeIndex = t16;
        Time2Index = t16;
        TimeIndex = kTimerDefault;
        DelayIndex = 0;
        return;
    }
    TimeIndex = t22;
    MaxTimeIndex = kMaxTimerDefault;
    AddTimeIndex = kAddTimeDefault;
    if (Level2Used) {
        DelayIndex = 0;
        // A time of 0 means the reduced level is held without time. Time2Index still gets the
        // default, so clearing the no-time box brings up a usable time.
        Timer2Used = t16 != 0;
        Time2Index = t16 != 0 ? t16 : kTime2Default;
    } else {
        DelayIndex = t16;
        Time2Index = kTime2Default;
    }
}

void TValveSensModel::ShowParams()
{
    const uint32_t p = P();
    TView &v = view_;
    // The level slider.
    if (p & PLevel) {
        levelKind_ = 1;
        v.Level = LevelIndex;
    } else if (p & PLevelDelta) {
        levelKind_ = 2;
        v.Level = LevelDeltaIndex;
    } else {
        // levelKind_ is left alone here, so the disabled slider keeps the caption and range
        // marking it had last.
        v.Level = 0;
    }
    v.LevelEnabled = (p & (PLevel | PLevelDelta)) != 0;
    v.LevelText = LevelToStr(v.Level);
    v.LevelCaptionPath =
        levelKind_ == 2 ? QStringLiteral("Valve/Control/LevelDelta") : QStringLiteral("Valve/Control/Level");
    v.LevelRange = levelKind_ != 2;

    // The timer or maximum timer.
    TTimeView &timer = times_[TimerEdit];
    if (p & PTimer) {
        // The default goes into the field, not just into the text, so ParamBytes sends 6000 as
        // well when the record held 0.
        if (TimeIndex == 0)
            TimeIndex = kTimerDefault;
        timer = {QStringLiteral("Control/TimeSettings/Timer"), TenthsText(TimeIndex), true, true, true};
    } else if (p & PMaxTimer) {
        if (MaxTimeIndex == 0)
            MaxTimeIndex = kMaxTimerDefault;
        timer = {QStringLiteral("Control/TimeSettings/TimerMax"), TenthsText(MaxTimeIndex), true, true, true};
    } else {
        timer = {timer.LabelPath, QString(), false, false, false};
    }
    // The delay (not while the reduced level takes its bytes) or the added time.
    TTimeView &delay = times_[DelayEdit];
    if ((p & PDelay) && !ReducedInUse()) {
        delay = {QStringLiteral("Control/TimeSettings/Delay"), TenthsText(DelayIndex), true, true, true};
    } else if (p & PAddTime) {
        if (AddTimeIndex == 0)
            AddTimeIndex = kAddTimeDefault;
        delay = {QStringLiteral("Control/TimeSettings/AddTime"), TenthsText(AddTimeIndex), true, true, true};
    } else {
        delay = {delay.LabelPath, QString(), false, true, false};
    }
    // The reduced level and its own time.
    TTimeView &time2 = times_[Time2Edit];
    time2 = {QStringLiteral("Valve/Control/LowTimer"), QString(), false, true, false};
    if (p & PLevel2) {
        v.Level2BoxVisible = true;
        v.Level2BoxChecked = Level2Used;
        v.NoTimeVisible = Level2Used;
        if (p & PAddTime) {
            // The added time takes bytes 14-15: the reduced level has no time of its own.
            v.NoTimeEnabled = false;
            v.NoTimeChecked = false;
            // The edit stays disabled and shows the added time for information only.
            time2.Text = TenthsText(AddTimeIndex);
        } else {
            v.NoTimeEnabled = Level2Used;
            v.NoTimeChecked = !Timer2Used;
            // Needs the box ticked, a time wanted and an action that has room for it. ParseTimes
            // and StepTime skip this edit while the flag is false.
            time2.Enabled = Timer2Used && Level2Used && (p & PTime2);
            time2.SpinVisible = time2.Enabled;
            if (time2.Enabled) {
                if (Time2Index < kTime2Min)
                    Time2Index = kTime2Default;
                time2.Text = TenthsText(Time2Index);
            }
        }
        v.Time2Visible = !v.NoTimeChecked;
        v.Level2 = Level2Index;
        v.Level2Enabled = Level2Used;
        v.Level2PanelVisible = Level2Used;
    } else {
        v.Level2BoxVisible = v.Level2BoxChecked = false;
        v.NoTimeVisible = v.NoTimeEnabled = v.NoTimeChecked = false;
        v.Time2Visible = false;
        v.Level2PanelVisible = false;
        v.Level2 = Level2Index;
        v.Level2Enabled = false;
    }
    // Comes last because it combines the two visibility flags set in either branch above.
    time2.Visible = v.Time2Visible && v.Level2PanelVisible;
    v.Level2Text = LevelToStr(v.Level2);
}

// Takes the edits in the order timer, delay, reduced time and stops at the first one that does not
// parse, naming it in bad if given. Values outside the limits are clamped, not refused.
bool TValveSensModel::ParseTimes(const TTimeTexts &texts, TTimeEdit *bad)
{
    if (!CurSensSet())
        return false;
    const uint32_t p = P();
    auto fail = [bad](TTimeEdit e) {
        if (bad)
            *bad = e;
        return false;
    };
    // Every enabled edit must parse: a timer that does not is refused like the others, so OK
    // never writes a time the user did not see taken.
    if (times_[TimerEdit].Enabled) {
        const std::optional<uint64_t> t = ParseTenths(texts[TimerEdit]);
        if (!t)
            return fail(TimerEdit);
        // The lower limit is 1 because ShowParams would replace a 0 by the 10 minute default.
        if (p & PTimer)
            TimeIndex = Clamp(*t, 1, TimerMax);
        else if (p & PMaxTimer)
            MaxTimeIndex = Clamp(*t, kMaxTimerMin, TimerMax);
    }
    if (times_[DelayEdit].Enabled) {
        const std::optional<uint64_t> t = ParseTenths(texts[DelayEdit]);
        if (!t)
            return fail(DelayEdit);
        if ((p & PDelay) && !ReducedInUse()) {
            DelayIndex = Clamp(*t, 0, DelayMax);
        } else if (p & PAddTime) {
            AddTimeIndex = Clamp(*t, kAddTimeMin, DelayMax);
            // The maximum was taken just before, so the comparison uses the new one. An added time
            // of 36000 against a maximum of 36000 already counts as too long and is set one step
            // down from the maximum.
            if (AddTimeIndex >= MaxTimeIndex)
                AddTimeIndex = StepTenths(MaxTimeIndex, false, 0, DelayMax);
        }
    }
    if (times_[Time2Edit].Enabled) {
        const std::optional<uint64_t> t = ParseTenths(texts[Time2Edit]);
        if (!t)
            return fail(Time2Edit);
        if (p & PTime2)
            Time2Index = Clamp(*t, kTime2Min, DelayMax);
    }
    ShowParams();
    return true;
}

void TValveSensModel::StepTime(TTimeEdit edit, bool up)
{
    const uint32_t p = P();
    if (!times_[size_t(edit)].Enabled)
        return;
    if (edit == TimerEdit) {
        if (p & PTimer) {
            TimeIndex = StepTenths(TimeIndex, up, 1, TimerMax);
        } else if (p & PMaxTimer) {
            MaxTimeIndex = StepTenths(MaxTimeIndex, up, kMaxTimerMin, TimerMax);
            // The value being stepped wins: lowering the maximum pulls the added time down with
            // it, and raising the added time below pushes the maximum up.
            if (AddTimeIndex >= MaxTimeIndex)
                AddTimeIndex = StepTenths(MaxTimeIndex, false, 0, DelayMax);
        }
    } else if (edit == DelayEdit) {
        if ((p & PDelay) && !ReducedInUse()) {
            DelayIndex = StepTenths(DelayIndex, up, 0, DelayMax);
        } else if (p & PAddTime) {
            AddTimeIndex = StepTenths(AddTimeIndex, up, kAddTimeMin, DelayMax);
            if (MaxTimeIndex <= AddTimeIndex)
                MaxTimeIndex = StepTenths(AddTimeIndex, true, kMaxTimerMin, TimerMax);
        }
    } else if (edit == Time2Edit) {
        Time2Index = StepTenths(Time2Index, up, kTime2Min, DelayMax);
    }
    ShowParams();
}

void TValveSensModel::SetLevel(int32_t position)
{
    const uint32_t p = P();
    // Positions are half percents, so 200 is 100 %.
    position = std::clamp(position, 0, 200);
    if (p & PLevel)
        LevelIndex = position;
    else if (p & PLevelDelta)
        LevelDeltaIndex = position;
    ShowParams();
}

void TValveSensModel::SetLevel2(int32_t position)
{
    // Level2Enabled comes from the last ShowParams, so SetLevel2Used(true) has to come before a
    // level is accepted.
    if ((P() & PLevel2) && view_.Level2Enabled)
        Level2Index = std::clamp(position, 0, 200);
    ShowParams();
}

void TValveSensModel::SetLevel2Used(bool used)
{
    // Only the flag changes. The reduced level and the delay keep their values, so toggling the
    // box twice restores the page.
    if (P() & PLevel2)
        Level2Used = used;
    ShowParams();
}

void TValveSensModel::SetNoTime(bool ticked)
{
    // NoTimeEnabled is false for actions with an added time, so the tick is ignored there.
    if ((P() & PLevel2) && view_.NoTimeEnabled)
        Timer2Used = !ticked;
    ShowParams();
}

// The reverse of Load. Fields the action does not use are written as 0, so values left from
// another action do not go out. For an action with bits 0xC7, level 200, timer 6000 and reduced
// level 100 without time, the result is 200, 100, 0x80, 0x17, 0x70, 0, 0.
std::array<uint8_t, 7> TValveSensModel::ParamBytes() const
{
    std::array<uint8_t, 7> b{}; // bytes 9-15
    const uint32_t p = P();
    const bool reduced = ReducedInUse();
    b[0] = uint8_t((p & PLevel) ? LevelIndex : (p & PLevelDelta) ? LevelDeltaIndex : 0);
    b[1] = uint8_t(reduced ? Level2Index : 0);
    // The limit keeps the value within 22 bits, so it cannot run into the flag in bit 7.
    const uint32_t t22 = std::min((p & PTimer) ? TimeIndex : (p & PMaxTimer) ? MaxTimeIndex : 0, TimerMax);
    b[2] = uint8_t(((t22 >> 16) & 0x3F) | (reduced ? 0x80 : 0));
    b[3] = uint8_t(t22 >> 8);
    b[4] = uint8_t(t22);
    uint32_t t16 = 0;
    // One 16-bit slot serves three values, so the order decides: the added time wins even with the
    // reduced level in use, and the delay goes out only when neither of them claims the slot.
    if (p & PAddTime)
        t16 = AddTimeIndex;
    else if (reduced)
        t16 = Timer2Used ? Time2Index : 0;
    else if (p & PDelay)
        t16 = DelayIndex;
    // A larger value is cut to 65535 (6553.5 s) instead of wrapping in the two bytes.
    t16 = std::min(t16, DelayMax);
    b[5] = uint8_t(t16 >> 8);
    b[6] = uint8_t(t16);
    return b;
}
