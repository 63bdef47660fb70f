/*
 * Holds an editable copy of one roller drive's settings and writes it back to the element's memory
 * when Apply is called. The constructor fills the copy from the first channel, the base setup and
 * the first button record; the typing, stepping and selecting methods then change the copy and
 * raise a change flag that Apply reads. One button record is decoded at a time, so StoreShown must
 * encode it before ShowRecord loads another. Movement bypasses this: Move sends commands at once,
 * and Poll brings the reported position back and decides whether another read is wanted.
 */
#include "devices/actuators/RollDesignSetupModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/LinkWindow.h"
#include "devices/actuators/RollCoding.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>
#include <cmath>

using namespace RollCoding;

namespace {

constexpr int32_t kCfgBytes = 9; // bytes 3-8 need a configuration of at least 9 bytes

// Gives the scale, upper limit and writable bits of a configuration byte, shared by typing and
// stepping so both keep the same limits. False means the tag has no byte here, and callers then
// change nothing.
bool CfgRule(int32_t tag, double &unitsPerSecond, int32_t &max, uint8_t &mask)
{
    mask = 0xFF;
    max = 255;
    switch (tag) {
    case TRollDesignSetupModel::TagHyst:
        unitsPerSecond = UnitsPerSecond;
        max = 127;
        mask = 0x7F;
        return true;
    case TRollDesignSetupModel::TagInclScale:
    case TRollDesignSetupModel::TagStepOn:
    case TRollDesignSetupModel::TagStepOff:
        unitsPerSecond = UnitsPerSecond;
        return true;
    // These two count in whole units: one unit is one second or one step, not 50 ms.
    case TRollDesignSetupModel::TagPosScale:
    case TRollDesignSetupModel::TagStepMax:
        unitsPerSecond = 1.0;
        return true;
    default:
        return false;
    }
}

// A typed value: the fewest units reaching it, at most max; typedUnits gets the units before
// they were held to max (-1 for a negative value), for what is told of it.
std::optional<uint32_t> Ceil(const QString &text, double unitsPerSecond, uint32_t max, double &typedUnits)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return std::nullopt;
    // Rounding up means the stored time is not shorter than the typed one: 0.12 s at 20 units per
    // second is 2.4 units and becomes 3. The same function serves percentages with 2 units per
    // percent, so 33.3 becomes 67, shown as 33.5.
    const uint64_t n = QuantizeSeconds(*s, TTimeQuant::Ceiling, unitsPerSecond);
    // Taken before the limit is applied, so the note can tell that 300 units were typed although
    // 255 were stored.
    typedUnits = *s < 0 ? -1.0 : double(n);
    return uint32_t(std::min<uint64_t>(n, max));
}

QString Caption(const TZRF8Element *e, const char *key)
{
    return LngText(e ? e->lngSoubor : nullptr, QLatin1String(key));
}

// The action code each choice writes, by whether both buttons trigger.
int32_t ItemCode(int32_t item, bool both)
{
    switch (item) {
    case 0:
        return both ? 0x31 : 0x30;
    case 1:
        return both ? 0x34 : 0x33;
    case 3:
        return 0x38;
    case 4:
        return 0x39;
    case 5:
        return both ? 0x3A : 0x30;
    case 6:
        return 0x3C;
    case 7:
        return 0x3D;
    // Item 2 and the missing selection (-1) both end here with the stop code.
    default:
        return 0x30;
    }
}

// The reverse of ItemCode, but several codes share an item, so a record is not necessarily stored
// with the code it was read with: 0x36 reads as item 3 and is written as 0x38. A code outside the
// list reads as item 2, stop.
int32_t CodeItem(int32_t code)
{
    switch (code) {
    case 0x31:
    case 0x32:
        return 0;
    case 0x33:
    case 0x34:
    case 0x35:
        return 1;
    case 0x36:
    case 0x38:
        return 3;
    case 0x37:
    case 0x39:
        return 4;
    case 0x3A:
    case 0x3B:
        return 5;
    case 0x3C:
        return 6;
    case 0x3D:
        return 7;
    default:
        return 2;
    }
}

} // namespace

QString TRollDesignSetupModel::ClockText(double x)
{
    // Written as a negated comparison so that NaN also gives "0", as do zero and negative values.
    if (!(x > 0))
        return QStringLiteral("0");
    QString r;
    bool anything = false;
    // Each larger unit is split off and subtracted before the next: 3725.5 gives "1:", then 125.5
    // left gives "02:", then 5.5 gives "05.5", together "1:02:05.5". Padding starts once a larger
    // unit has been written.
    const int64_t h = int64_t(std::floor(x / 3600.0));
    if (h > 0) {
        r += QString::number(h) + QLatin1Char(':');
        x -= 3600.0 * double(h);
        anything = true;
    }
    const int64_t m = int64_t(std::floor(x / 60.0));
    if (m > 0) {
        if (m < 10 && anything)
            r += QLatin1Char('0');
        r += QString::number(m) + QLatin1Char(':');
        x -= 60.0 * double(m);
        anything = true;
    } else if (anything) {
        // Without this placeholder 3605 s would read "1:05", one minute and five seconds, instead
        // of "1:00:05".
        r += QStringLiteral("00:");
    }
    // What the hours and minutes leave behind carries the binary residue of the subtraction.
    x = std::round(x * 1e6) / 1e6;
    // Whole minutes still need their seconds field: 120 gives "2:00".
    if (x <= 0)
        return r + (anything ? QStringLiteral("00") : QStringLiteral("0"));
    QString s = FloatToGeneral(x);
    if (x < 10 && anything)
        s.prepend(QLatin1Char('0'));
    return r + s;
}

TRollDesignSetupModel::TRollDesignSetupModel(TZRF8Element *Prvek, bool Online) : prvek_(Prvek), online_(Online)
{
    if (!prvek_)
        return;
    DeviceName = prvek_->Nazev(-1, false);
    ChannelName = prvek_->Nazev(0, false);
    if (TZRF8Object *o = first()) {
        // Without enough configuration bytes the copy stays zero and cfgOk_ stays false, which
        // empties the texts and makes typing, stepping and Apply leave the channel bytes alone.
        cfgOk_ = int32_t(o->MemConfig.size()) >= kCfgBytes;
        if (cfgOk_)
            std::copy_n(o->MemConfig.begin(), kCfgBytes, cfg_.begin());
        const TChannelState s = RollCoding::ReadState(o->MemState);
        // The movement targets start at the reported position, so an untouched target asks for no
        // other place than the one last read.
        ActPos = StatePos = s.Pos;
        ActIncl = StateIncl = s.Incl;
    }
    Base.Load(prvek_);
    buttons_ = TLocalButtonRecords(prvek_);
    loadShown();
    ChangeLabels = ChangeConfig = ChangeObjConfig = false;
}

TZRF8Object *TRollDesignSetupModel::first() const { return prvek_ ? prvek_->Objects : nullptr; }

// ---- Channel configuration ----

uint8_t TRollDesignSetupModel::Cfg(int32_t tag) const
{
    // The range check also protects the array index, as tags are used directly as byte numbers.
    if (tag < TagHyst || tag > TagStepMax)
        return 0;
    return tag == TagHyst ? cfg_[3] & 0x7F : cfg_[size_t(tag)];
}

QString TRollDesignSetupModel::CfgText(int32_t tag) const
{
    if (!cfgOk_)
        return QString();
    switch (tag) {
    case TagPosScale:
        return ClockText(Cfg(tag));
    case TagStepMax:
        return QString::number(Cfg(tag));
    case TagHyst:
    case TagInclScale:
    case TagStepOn:
    case TagStepOff:
        return ClockText(Cfg(tag) / UnitsPerSecond);
    default:
        return QString();
    }
}

bool TRollDesignSetupModel::TypeCfg(int32_t tag, const QString &text)
{
    double ups = 0;
    int32_t max = 0;
    uint8_t mask = 0;
    if (!cfgOk_ || !CfgRule(tag, ups, max, mask))
        return false;
    double units = 0;
    const auto v = Ceil(text, ups, uint32_t(max), units);
    if (!v)
        return false;
    // Bits outside the mask survive: with byte 3 at 0x85, typing 0.5 s (10 units) gives 0x80 |
    // 0x0A = 0x8A.
    cfg_[size_t(tag)] = uint8_t((cfg_[size_t(tag)] & ~mask) | (*v & mask));
    ChangeObjConfig = true;
    // The order must follow the tag values 3 to 8, because the index is tag - TagHyst; TagPosScale
    // (5) picks entry 2.
    static const char *const keys[] = {"Roll/Config/InclHyst",   "Roll/Config/InclScale",   "Roll/Config/PosScale",
                                       "Roll/Config/StepOnTime", "Roll/Config/StepOffTime", "Roll/Config/StepMax"};
    note_ = TypedRangeNote(Caption(prvek_, keys[tag - TagHyst]), text, units, 0, max, CfgText(tag));
    return true;
}

void TRollDesignSetupModel::StepCfg(int32_t tag, bool up)
{
    double ups = 0;
    int32_t max = 0;
    uint8_t mask = 0;
    if (!cfgOk_ || !CfgRule(tag, ups, max, mask))
        return;
    // Steps by one stored unit in a signed integer, so stepping down from 0 stays at 0 instead of
    // wrapping to 255.
    const int32_t v = std::clamp(int32_t(Cfg(tag)) + (up ? 1 : -1), 0, max);
    cfg_[size_t(tag)] = uint8_t((cfg_[size_t(tag)] & ~mask) | (v & mask));
    ChangeObjConfig = true;
}

// ---- Names, byte 27, retransmission ----

void TRollDesignSetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

void TRollDesignSetupModel::SetChannelName(const QString &name)
{
    ChannelName = name;
    ChangeLabels = true;
}

// ---- Movement ----

bool TRollDesignSetupModel::TypeAct(int32_t which, const QString &text)
{
    // The run time has 16 bits in 50 ms units; position and tilt are half percents up to PosMax.
    // These values serve Move alone, so no change flag is raised and Apply does not write them.
    const uint32_t max = which == 2 ? 0xFFFF : uint32_t(PosMax);
    double units = 0;
    const auto v = Ceil(text, which == 2 ? UnitsPerSecond : 2.0, max, units);
    if (!v)
        return false;
    if (which == 2)
        GoTimer = *v;
    else
        (which == 0 ? ActPos : ActIncl) = uint8_t(*v);
    const char *key = which == 2   ? "Roll/Config/GoTime"
                      : which == 0 ? "Roll/Config/Position"
                                   : "Roll/Config/Inclination";
    note_ = TypedRangeNote(Caption(prvek_, key), text, units, 0, max, ActText(which));
    return true;
}

void TRollDesignSetupModel::StepAct(int32_t which, bool up)
{
    const int32_t d = up ? 1 : -1;
    if (which == 2)
        GoTimer = uint32_t(std::clamp(int32_t(GoTimer) + d, 0, 0xFFFF));
    else
        SetAct(which, (which == 0 ? ActPos : ActIncl) + d);
}

void TRollDesignSetupModel::SetAct(int32_t which, int32_t value)
{
    if (which == 2)
        GoTimer = uint32_t(std::clamp(value, 0, 0xFFFF));
    else
        (which == 0 ? ActPos : ActIncl) = uint8_t(std::clamp(value, 0, PosMax));
}

QString TRollDesignSetupModel::ActText(int32_t which) const
{
    if (which == 2)
        return ClockText(GoTimer / UnitsPerSecond);
    // Half percents shown with one decimal: 67 gives "33.5".
    return QString::number((which == 0 ? ActPos : ActIncl) * 0.5, 'f', 1);
}

bool TRollDesignSetupModel::Move(TMove m)
{
    TZRF8Object *o = first();
    // Nothing is sent offline, without a channel, or while Poll is working through the states.
    if (!online_ || stateInit_ || !o)
        return false;
    switch (m) {
    case TMove::Stop:
        SendCommand(*o, CmdStop());
        break;
    case TMove::StepDown:
        SendCommand(*o, CmdStep(false));
        break;
    case TMove::StepUp:
        SendCommand(*o, CmdStep(true));
        break;
    case TMove::RunDown:
        SendCommand(*o, CmdRun(false, GoTimer));
        break;
    case TMove::RunUp:
        SendCommand(*o, CmdRun(true, GoTimer));
        break;
    case TMove::GoTo:
        SendCommand(*o, CmdGoTo(ActPos, ActIncl));
        // The drive may still report standing just after the command. Two such reports are let
        // pass in Poll before the reported position may overwrite the targets the user has just
        // set.
        forceRead_ = 2;
        break;
    }
    // A movement asks for a later read to follow it; Stop withdraws a read that was still wanted.
    laterRead_ = m != TMove::Stop;
    return true;
}

void TRollDesignSetupModel::ReadState()
{
    TZRF8Object *o = first();
    if (online_ && !stateInit_ && o)
        RequestState(*o);
}

void TRollDesignSetupModel::LaterRead()
{
    // The request is used up here; Poll raises it again if the drive is still moving or has just
    // stopped.
    laterRead_ = false;
    ReadState();
}

bool TRollDesignSetupModel::Poll()
{
    // While this is set, Move and ReadState do nothing, so it must be cleared before Poll returns.
    stateInit_ = true;
    bool all = true;
    for (TZRF8Object *o = prvek_ ? prvek_->Objects : nullptr; o; o = o->Dalsi) {
        // A state that has not arrived is skipped and turns the result false, which keeps the
        // polling going. The values shown so far stay as they are.
        if (o->MemStateState != MemState::Read) {
            all = false;
            continue;
        }
        const TChannelState s = RollCoding::ReadState(o->MemState);
        StatePos = s.Pos;
        StateIncl = s.Incl;
        Moving = s.Moving;
        MovingUp = s.Up;
        if (!s.Moving) {
            // With no reads owed, a standing drive's position becomes the new target. Otherwise
            // one owed read is used up and another is requested: after GoTo, forceRead_ goes 2, 1,
            // 0 over two standing reports, and the third updates the targets.
            if (forceRead_ == 0) {
                ActPos = s.Pos;
                ActIncl = s.Incl;
            } else {
                --forceRead_;
                laterRead_ = true;
            }
        } else {
            // One more read is owed after movement ends, so the targets take over the position
            // from the second standing report, not the first.
            forceRead_ = 1;
            laterRead_ = true;
        }
    }
    stateInit_ = false;
    return all;
}

// ---- Button records ----

void TRollDesignSetupModel::loadShown()
{
    const TLocalButtonRecords::TRecord &rec = buttons_.Record(txI_);
    input_ = TLocalButtonRecords::ReadInput(rec);
    startStep_ = rec[9] & StartStepBit;
    // The mode sits in the low four bits, apart from the start step bit: 0x25 is time mode (5)
    // with initial stepping (0x20). Any other mode, including the 0 of a stop record, is read as
    // positions.
    if ((rec[9] & 0x0F) == ModeTime) {
        byPosition_ = false;
        // High byte first: 0x02 0x58 is 600 units, or 30 s.
        TimeIndex = TLocalButtonRecords::BigEndian(rec, 12, 2);
        ReversTimeIndex = rec[14];
        // Bytes 12-15 hold either times or positions, so the group not stored gets defaults: 100 %
        // here, and 1800 units (90 s) in the other branch.
        pos_ = {PosMax, PosMax, PosMax, PosMax};
    } else {
        byPosition_ = true;
        TimeIndex = 1800;
        ReversTimeIndex = 0;
        pos_ = {rec[12], rec[13], rec[14], rec[15]};
    }
    // The buttons must be read before this, as updateItems drops an action that does not suit
    // them.
    item_ = CodeItem(rec[8]);
    updateItems();
}

// With both buttons, the two-button actions 0, 1 and 5 are offered; with one button, everything
// except 0 and 5; with none, nothing. Item 1 therefore survives ticking or clearing the second
// button.
bool TRollDesignSetupModel::ItemEnabled(int32_t item) const
{
    if (item < 0 || item >= Items)
        return false;
    const bool both = item == 0 || item == 1 || item == 5;
    if (input_.OnButton && input_.OffButton)
        return both;
    if (input_.OnButton || input_.OffButton)
        return item != 0 && item != 5;
    return false;
}

void TRollDesignSetupModel::updateItems()
{
    // The dropped choice is not remembered: ticking the button again leaves -1, and an active
    // record stays invalid until an action is selected.
    if (item_ >= 0 && !ItemEnabled(item_))
        item_ = -1;
}

void TRollDesignSetupModel::SetActive(bool on)
{
    input_.Active = on;
    ChangeConfig = true;
}

void TRollDesignSetupModel::SetOnButton(bool on)
{
    input_.OnButton = on;
    updateItems();
    ChangeConfig = true;
}

void TRollDesignSetupModel::SetOffButton(bool on)
{
    input_.OffButton = on;
    updateItems();
    ChangeConfig = true;
}

void TRollDesignSetupModel::SelectItem(int32_t item)
{
    if (!ItemEnabled(item))
        return;
    item_ = item;
    ChangeConfig = true;
}

void TRollDesignSetupModel::SetByPosition(bool on)
{
    byPosition_ = on;
    ChangeConfig = true;
}

bool TRollDesignSetupModel::StartStepApplies() const
{
    // With no selection ItemCode gives 0x30, so this is false; item 1 gives 0x33 or 0x34 and is
    // true.
    return ItemCode(item_, input_.OnButton && input_.OffButton) > 0x32;
}

void TRollDesignSetupModel::SetStartStep(bool on)
{
    if (!StartStepApplies())
        return;
    startStep_ = on;
    ChangeConfig = true;
}

bool TRollDesignSetupModel::TypeTime(const QString &text)
{
    double units = 0;
    // The limit of 65535 units is 3276.75 s, shown as "54:36.75".
    const auto v = Ceil(text, UnitsPerSecond, 0xFFFF, units);
    if (!v)
        return false;
    TimeIndex = *v;
    ChangeConfig = true;
    note_ = TypedRangeNote(Caption(prvek_, "Roll/Control/TimeSettings/Time"), text, units, 0, 0xFFFF, TimeText());
    return true;
}

bool TRollDesignSetupModel::TypeReversTime(const QString &text)
{
    double units = 0;
    // One byte holds this time, so it ends at 255 units, or 12.75 s.
    const auto v = Ceil(text, UnitsPerSecond, 0xFF, units);
    if (!v)
        return false;
    ReversTimeIndex = *v;
    ChangeConfig = true;
    note_ =
        TypedRangeNote(Caption(prvek_, "Roll/Control/TimeSettings/ReversTime"), text, units, 0, 0xFF, ReversTimeText());
    return true;
}

bool TRollDesignSetupModel::TypeParam(int32_t which, const QString &text)
{
    double units = 0;
    const auto v = Ceil(text, 2.0, PosMax, units);
    if (!v)
        return false;
    // SetParam also raises ChangeConfig, so it is not set here.
    SetParam(which, int32_t(*v));
    // "Open - Position", "Close - Tilt": the group and the field.
    const bool open = which == OpenPos || which == OpenIncl;
    const bool pos = which == OpenPos || which == ClosePos;
    const QString field = Caption(prvek_, open ? "Roll/Control/Open" : "Roll/Control/Close") + QStringLiteral(" - ") +
                          Caption(prvek_, pos ? "Roll/Config/Position" : "Roll/Config/Inclination");
    note_ = TypedRangeNote(field, text, units, 0, PosMax, ParamText(which));
    return true;
}

void TRollDesignSetupModel::StepTime(bool up)
{
    // The conversion to a signed value matters: 0 - 1 in uint32_t would wrap to a huge number and
    // be held to the upper limit.
    TimeIndex = uint32_t(std::clamp(int32_t(TimeIndex) + (up ? 1 : -1), 0, 0xFFFF));
    ChangeConfig = true;
}

void TRollDesignSetupModel::StepReversTime(bool up)
{
    ReversTimeIndex = uint32_t(std::clamp(int32_t(ReversTimeIndex) + (up ? 1 : -1), 0, 0xFF));
    ChangeConfig = true;
}

void TRollDesignSetupModel::StepParam(int32_t which, bool up) { SetParam(which, Param(which) + (up ? 1 : -1)); }

QString TRollDesignSetupModel::TimeText() const { return ClockText(TimeIndex / UnitsPerSecond); }

QString TRollDesignSetupModel::ReversTimeText() const { return ClockText(ReversTimeIndex / UnitsPerSecond); }

QString TRollDesignSetupModel::ParamText(int32_t which) const { return QString::number(Param(which) * 0.5, 'f', 1); }

void TRollDesignSetupModel::SetParam(int32_t which, int32_t halfPercent)
{
    // The mask keeps the index inside the four entries, and the clamp keeps the value within the
    // byte before the narrowing cast.
    pos_[size_t(which & 3)] = uint8_t(std::clamp(halfPercent, 0, PosMax));
    ChangeConfig = true;
}

// An inactive record may be incomplete and still be stored; an active one needs a button and an
// action that suits the buttons.
bool TRollDesignSetupModel::ShownValid() const
{
    if (!input_.Active)
        return true;
    return (input_.OnButton || input_.OffButton) && item_ >= 0 && ItemEnabled(item_);
}

bool TRollDesignSetupModel::StoreShown()
{
    if (!ShownValid())
        return false;
    TLocalButtonRecords::TRecord &rec = buttons_.Record(txI_);
    rec[3] = input_.Active ? 0xC0 : 0x00;
    // Conversion goes to bits 4-5, the off button to 0x05 and the on button to 0x0A: conversion 1
    // with the on button alone gives 0x1A, with both buttons 0x1F.
    rec[4] = uint8_t((input_.Conversion & 3) * 16 + (input_.OffButton ? 0x05 : 0) + (input_.OnButton ? 0x0A : 0));
    rec[7] = 1;
    const int32_t code = ItemCode(item_, input_.OnButton && input_.OffButton);
    rec[8] = uint8_t(code);
    rec[10] = rec[11] = 0;
    // Stop has no parameters, so times and positions entered for it are lost once the record is
    // loaded again. An inactive record without an action also takes this path.
    if (code == FncStop) {
        std::fill(rec.begin() + 9, rec.end(), uint8_t(0));
        return true;
    }
    const uint8_t step = StartStep() ? StartStepBit : 0;
    if (!byPosition_) {
        rec[9] = uint8_t(ModeTime | step);
        TLocalButtonRecords::SetBigEndian(rec, 12, 2, TimeIndex);
        rec[14] = uint8_t(ReversTimeIndex);
        return true;
    }
    std::copy(pos_.begin(), pos_.end(), rec.begin() + 12);
    if (TwoPositions(code)) {
        rec[9] = uint8_t(ModeOpenClose | step);
    } else {
        rec[9] = uint8_t(ModeOnePos | step);
        // A closing action uses the second pair, so the opening pair is cleared, and the other way
        // round. "Close" (0x39) with 200, 200, 0, 50 leaves 0, 0, 0, 50.
        if (code == 0x37 || code == 0x39 || code == 0x3D)
            rec[12] = rec[13] = 0;
        else
            rec[14] = rec[15] = 0;
    }
    return true;
}

bool TRollDesignSetupModel::ShowRecord(int32_t i)
{
    if (i < 0 || i >= TLocalButtonRecords::Count)
        return false;
    // The edits must reach the record before loadShown overwrites the fields. If they are not
    // valid, the current record stays shown and the switch is refused.
    if (!StoreShown())
        return false;
    txI_ = i;
    loadShown();
    return true;
}

bool TRollDesignSetupModel::Apply()
{
    if (!prvek_)
        return false;
    // Comes before the writes below, so a refusal leaves the element untouched.
    if (buttons_.Available() && !StoreShown())
        return false;
    if (ChangeLabels) {
        prvek_->NastavNazev(-1, DeviceName);
        prvek_->NastavNazev(0, ChannelName);
    }
    if (ChangeObjConfig && cfgOk_) {
        for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi) {
            if (int32_t(o->MemConfig.size()) < kCfgBytes)
                continue;
            // Bit 7 comes from the channel being written, not from the first channel's copy.
            o->MemConfig[3] = uint8_t((o->MemConfig[3] & 0x80) | (cfg_[3] & 0x7F));
            for (int32_t b = 4; b < kCfgBytes; ++b)
                o->MemConfig[size_t(b)] = cfg_[size_t(b)];
            o->MemConfigState = MemState::Changed;
        }
    }
    // The base bytes and the button records are written together when either has changed.
    if (ChangeConfig || Base.Changed) {
        TCommonBaseSetup setup;
        Base.AddTo(setup, *prvek_, true);
        ApplyCommonBaseSetup(*prvek_, setup);
        buttons_.WriteTo(*prvek_);
    }
    prvek_->ZmenaZobrazeni = true;
    return true;
}
