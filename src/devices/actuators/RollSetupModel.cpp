/*
 * Keeps copies of a roller drive's channel settings and writes them to the element only in Apply,
 * while movement commands go out at once. The constructor fills ch_ and picks the tabs; ShowTab
 * sets shown_, and the channel edits work on that channel alone, changing none when it is -1.
 * CfgRule and ActRule give typed entries and spin steps one common range. Configuration edits end
 * in markObj, whose flags decide what Apply copies back; run time and targets set no flag and
 * serve Move. Move and the read calls arm a countdown that Poll works off.
 */
#include "devices/actuators/RollSetupModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/LinkWindow.h"
#include "devices/actuators/RollCoding.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/Route.h"

#include <algorithm>

using namespace RollCoding;

namespace {

// Mask marks the bits an edit owns; the rest of the byte is kept. Min and Max bound the stored
// number, not the shown one: one step is stored as 2.
struct TCfgRule {
    double UnitsPerSecond;
    uint8_t Mask;
    int32_t Min; // stored
    int32_t Max; // stored
};

// The stored range of each configuration byte; the step count stores its steps + 1.
bool CfgRule(int32_t tag, TCfgRule &r)
{
    switch (tag) {
    case TRollSetupModel::TagHyst:
        r = {UnitsPerSecond, 0x7F, 1, 127};
        return true;
    case TRollSetupModel::TagInclScale:
    case TRollSetupModel::TagStepOn:
    case TRollSetupModel::TagStepOff:
        r = {UnitsPerSecond, 0xFF, 1, 255};
        return true;
    case TRollSetupModel::TagPosScale:
        r = {1.0, 0xFF, 1, 255};
        return true;
    case TRollSetupModel::TagStepMax:
        r = {1.0, 0xFF, 2, 255};
        return true;
    default:
        // Movement tags end here, so CommitCfg and StepCfg refuse them before a tag is used as an
        // index into Cfg.
        return false;
    }
}

// UnitsPerSecond is the factor applied to the typed number, for percents too: 50 % times 2 is 100
// half percents.
struct TActRule {
    double UnitsPerSecond;
    int32_t Min, Max;
};

bool ActRule(int32_t tag, TActRule &r)
{
    switch (tag) {
    case TRollSetupModel::TagGoTime:
        r = {UnitsPerSecond, 10, 11940};
        return true;
    case TRollSetupModel::TagActPos:
    case TRollSetupModel::TagActIncl:
        r = {2.0, 0, 255};
        return true;
    default:
        return false;
    }
}

} // namespace

TRollSetupModel::TRollSetupModel(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex)
    : prvek_(Prvek), online_(Online)
{
    // Without an element there are no tabs and shown_ stays -1, so the edits find no channel to
    // work on.
    if (!prvek_)
        return;
    const TZRF8Mem &base = prvek_->MemBase;
    const int32_t n = base.Usable();
    // High byte first: 0x02 and 0x20 give 0x220. With fewer than 16 usable bytes the version is
    // -1, which is below both limits that follow, so extended_ stays false.
    verze_ = n >= 16 ? (base.Mem[14] << 8 | base.Mem[15]) : -1;
    const int32_t fc = FamilyCode();
    extended_ = (fc == 0x24 && verze_ >= 0x220) || (fc == 0x3C && verze_ >= 0x100);
    DeviceName = prvek_->Nazev(-1, false);
    for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi) {
        if (o->Index < 0 || o->Index >= MaxChannels)
            continue;
        TChannel &c = ch_[size_t(o->Index)];
        c.Obj = o;
        c.Name = prvek_->Nazev(o->Index, false);
        // A shorter configuration leaves the rest of Cfg at zero, so CfgLen must be checked before
        // a byte counts as present.
        c.CfgLen = int32_t(std::min<size_t>(o->MemConfig.size(), CfgSize));
        std::copy_n(o->MemConfig.begin(), c.CfgLen, c.Cfg.begin());
        // The qualifier is needed: the member function ReadState would otherwise hide the one in
        // RollCoding.
        const TChannelState s = RollCoding::ReadState(o->MemState);
        c.ActPos = c.StatePos = s.Pos;
        c.ActIncl = c.StateIncl = s.Incl;
        // Seconds to 50 ms units: a travel time of 30 gives 600. A later edit of the travel time
        // does not change this run time.
        c.GoTimer = uint32_t(c.Cfg[5]) * 20;
    }
    int32_t startTab = -1;
    for (int32_t i = 0; i < MaxTabs; ++i) {
        const TChannel &c = ch_[size_t(i)];
        if (c.Obj && c.CfgLen > 1 && c.Cfg[0] != 0 && (c.Cfg[1] & 0x80)) {
            // StartObjIndex is a channel index, not a tab number: with channels 0 and 2 as tabs,
            // index 2 opens tab 1. If that channel has no tab, the first tab opens.
            if (i == StartObjIndex)
                startTab = int32_t(tabs_.size());
            tabs_.push_back(i);
        }
    }
    Base.Load(prvek_);
    ShowTab(startTab >= 0 ? startTab : 0);
    ChangeLabels = ChangeConfig = ChangeObjConfig = false;
}

int32_t TRollSetupModel::FamilyCode() const { return prvek_ ? (ConvertVirtualIDtoFull(prvek_->ID) >> 16) & 0xFF : 0; }

QString TRollSetupModel::TabCaption(int32_t tab, const QString &channelWord) const
{
    if (tab < 0 || tab >= int32_t(tabs_.size()))
        return QString();
    const TChannel &c = ch_[size_t(tabs_[size_t(tab)])];
    const QString caption = channelWord + QLatin1Char(' ') + QString::number(tabs_[size_t(tab)] + 1);
    return c.ChangeLabel || c.ChangeObjConfig ? QLatin1Char('*') + caption : caption;
}

// A number outside the tabs gives -1. The constructor relies on this, as it passes 0 even when
// tabs_ is empty.
void TRollSetupModel::ShowTab(int32_t t) { shown_ = t >= 0 && t < int32_t(tabs_.size()) ? tabs_[size_t(t)] : -1; }

// The two flags go together: the channel's own makes Apply write its bytes and puts the star on
// its tab, the model's tells that some channel has changed.
void TRollSetupModel::markObj(TChannel &c)
{
    c.ChangeObjConfig = true;
    ChangeObjConfig = true;
}

QString TRollSetupModel::FieldName(int32_t tag) const
{
    const char *key = nullptr;
    switch (tag) {
    case TagHyst:
        key = "Roll/Config/InclHyst";
        break;
    case TagInclScale:
        key = "Roll/Config/InclScale";
        break;
    case TagPosScale:
        key = "Roll/Config/PosScale";
        break;
    case TagStepOn:
        key = "Roll/Config/StepOnTime";
        break;
    case TagStepOff:
        key = "Roll/Config/StepOffTime";
        break;
    case TagStepMax:
        key = "Roll/Config/StepMax";
        break;
    case TagGoTime:
        key = "Roll/Config/GoTime";
        break;
    case TagActPos:
        key = "Roll/Config/Position";
        break;
    case TagActIncl:
        key = "Roll/Config/Inclination";
        break;
    default:
        return QString();
    }
    return LngText(prvek_ ? prvek_->lngSoubor : nullptr, QLatin1String(key));
}

QString TRollSetupModel::CfgText(int32_t tag) const
{
    const TChannel *c = ShownChannel();
    if (!c)
        return QString();
    switch (tag) {
    case TagPosScale:
        return SecondsToTimeStr(0, false, c->Cfg[5]);
    case TagHyst:
        return UnitsText(c->Cfg[3] & 0x7F);
    case TagInclScale:
    case TagStepOn:
    case TagStepOff:
        return UnitsText(c->Cfg[size_t(tag)]);
    case TagStepMax:
        return QString::number(c->Cfg[8] == 0 ? 0 : c->Cfg[8] - 1);
    default:
        return QString();
    }
}

bool TRollSetupModel::CommitCfg(int32_t tag, const QString &text, QString *note)
{
    TChannel *c = shownCh();
    TCfgRule r;
    if (!c || !CfgRule(tag, r) || tag >= c->CfgLen)
        return false;
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return false;
    const bool steps = tag == TagStepMax;
    // For the step count the bound is in steps, one below the stored maximum: a typed 300 is held
    // to 254 and stored as 255.
    const int64_t max = steps ? r.Max - 1 : r.Max;
    const uint64_t n = QuantizeSeconds(*s, TTimeQuant::Ceiling, r.UnitsPerSecond);
    // The upper bound is applied while the number is still unsigned, so a huge n cannot turn
    // negative in the cast.
    int64_t v = int64_t(std::min<uint64_t>(n, uint64_t(max)));
    v = std::clamp<int64_t>(v, 1, max) + (steps ? 1 : 0);
    uint8_t &b = c->Cfg[size_t(tag)];
    // With a hysteresis byte of 0x85, a typed 0.5 s is 10 units and gives 0x8A: bit 7 survives.
    b = uint8_t((b & ~r.Mask) | (uint8_t(v) & r.Mask));
    markObj(*c);
    // n is unsigned, so a negative entry is passed as -1. The note gets n as it was before
    // clamping, and CfgText must run after the write to give the value that was set.
    if (note)
        *note = TypedRangeNote(FieldName(tag), text, *s < 0 ? -1.0 : double(n), 1, double(max), CfgText(tag));
    return true;
}

void TRollSetupModel::StepCfg(int32_t tag, bool up)
{
    TChannel *c = shownCh();
    TCfgRule r;
    if (!c || !CfgRule(tag, r) || tag >= c->CfgLen)
        return;
    uint8_t &b = c->Cfg[size_t(tag)];
    // The clamp stops 255 from wrapping to 0, and lifts a stored step count of 0 to 2, shown as 1.
    // The channel is marked as changed even when the value was already at its limit.
    const int32_t v = std::clamp((b & r.Mask) + (up ? 1 : -1), r.Min, r.Max);
    b = uint8_t((b & ~r.Mask) | (v & r.Mask));
    markObj(*c);
}

bool TRollSetupModel::Reverse() const
{
    const TChannel *c = ShownChannel();
    return c && (c->Cfg[2] & 0x80);
}

void TRollSetupModel::SetReverse(bool on)
{
    TChannel *c = shownCh();
    if (!c || !extended_ || c->CfgLen < 3)
        return;
    c->Cfg[2] = uint8_t(on ? c->Cfg[2] | 0x80 : c->Cfg[2] & ~0x80);
    markObj(*c);
}

bool TRollSetupModel::PowerOnVisible() const
{
    const TChannel *c = ShownChannel();
    return c && extended_ && c->CfgLen >= CfgSize;
}

int32_t TRollSetupModel::PowerOnAction() const
{
    const TChannel *c = ShownChannel();
    if (!c)
        return -1;
    const int32_t a = c->Cfg[2] & 0x30;
    return a == 0x10 ? -1 : a;
}

int32_t TRollSetupModel::PriorityModes() const
{
    const TChannel *c = ShownChannel();
    // Bit 5 is set in both run actions, 0x20 and 0x30, and clear in 0x00 and 0x10.
    return c && (c->Cfg[2] & 0x20) ? 4 : 2;
}

int32_t TRollSetupModel::PriorityMode() const
{
    const TChannel *c = ShownChannel();
    if (!c)
        return -1;
    const int32_t m = c->Cfg[9] >> 6;
    return m < PriorityModes() ? m : -1;
}

int32_t TRollSetupModel::PriorityValue() const
{
    const TChannel *c = ShownChannel();
    return c ? c->Cfg[9] & 0x3F : 0;
}

void TRollSetupModel::SetPowerOn(int32_t action, int32_t mode, int32_t value)
{
    TChannel *c = shownCh();
    if (!c || !PowerOnVisible())
        return;
    // The action is written before the mode because PriorityModes reads the new byte 2. An action
    // of -1 or 0x10 leaves the stored bits as they are.
    if (action == 0x00 || action == 0x20 || action == 0x30) {
        if ((c->Cfg[2] & 0x30) != action) {
            c->Cfg[2] = uint8_t((c->Cfg[2] & ~0x30) | action);
            markObj(*c);
            // A stop offers only the first two modes: a mode of a run falls back to 0, also
            // one stored beside an action the list does not name (no mode shown, none passed).
            if (action < 0x20 && (mode > 1 || (mode < 0 && (c->Cfg[9] >> 6) > 1)))
                mode = 0;
        }
    }
    // Example: byte 9 is 0xC5 and the action goes from 0x20 to a stop with mode 3 passed. The mode
    // has become 0, so byte 9 turns into 0x05 if the value stays 5. A mode of -1 or one not
    // offered leaves bits 7-6 alone.
    if (mode >= 0 && mode < PriorityModes() && (c->Cfg[9] >> 6) != mode) {
        c->Cfg[9] = uint8_t((c->Cfg[9] & 0x3F) | (mode << 6));
        markObj(*c);
    }
    value = std::clamp(value, 0, 63);
    if ((c->Cfg[9] & 0x3F) != value) {
        c->Cfg[9] = uint8_t((c->Cfg[9] & 0xC0) | value);
        markObj(*c);
    }
}

void TRollSetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

void TRollSetupModel::SetChannelName(const QString &name)
{
    if (TChannel *c = shownCh()) {
        c->Name = name;
        c->ChangeLabel = true;
    }
    // Apply writes the device name on this flag, so renaming a channel also writes the device name
    // again.
    ChangeLabels = true;
}

QString TRollSetupModel::ActText(int32_t tag) const
{
    const TChannel *c = ShownChannel();
    if (!c)
        return QString();
    switch (tag) {
    case TagGoTime:
        return UnitsText(c->GoTimer);
    case TagActPos:
        return HalfPercentText(c->ActPos);
    case TagActIncl:
        return HalfPercentText(c->ActIncl);
    default:
        return QString();
    }
}

namespace {
// The positions are single bytes and cannot be bound to a uint32_t reference, so they come back as
// a copy in scratch. Changes therefore have to go through StoreAct.
uint32_t &ActField(TRollSetupModel::TChannel &c, int32_t tag, uint32_t &scratch)
{
    scratch = tag == TRollSetupModel::TagActPos ? c.ActPos : c.ActIncl;
    return tag == TRollSetupModel::TagGoTime ? c.GoTimer : scratch;
}
// Positions are cut to one byte here, so the caller must clamp v first: 256 would be stored as 0.
void StoreAct(TRollSetupModel::TChannel &c, int32_t tag, uint32_t v)
{
    if (tag == TRollSetupModel::TagGoTime)
        c.GoTimer = v;
    else if (tag == TRollSetupModel::TagActPos)
        c.ActPos = uint8_t(v);
    else
        c.ActIncl = uint8_t(v);
}
} // namespace

bool TRollSetupModel::CommitAct(int32_t tag, const QString &text, QString *note)
{
    TChannel *c = shownCh();
    TActRule r;
    if (!c || !ActRule(tag, r))
        return false;
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return false;
    // The allowance absorbs a small excess: 50.1 % is 100.2 half percents, less 0.4 is 99.8, which
    // gives 100. For 50.3 % it is 100.6 less 0.4, or 100.2, which gives 101.
    const uint64_t n = QuantizeSeconds(*s, TTimeQuant::CeilingLessFourTenthsUnit, r.UnitsPerSecond);
    StoreAct(*c, tag, uint32_t(std::clamp<uint64_t>(n, uint64_t(r.Min), uint64_t(r.Max))));
    if (note)
        *note = TypedRangeNote(FieldName(tag), text, *s < 0 ? -1.0 : double(n), r.Min, r.Max, ActText(tag));
    return true;
}

void TRollSetupModel::StepAct(int32_t tag, bool up)
{
    TChannel *c = shownCh();
    TActRule r;
    if (!c || !ActRule(tag, r))
        return;
    uint32_t scratch = 0;
    // Signed arithmetic lets a step down from 0 reach -1 and be clamped to 0; unsigned it would
    // wrap to the top of the range.
    const int64_t v = int64_t(ActField(*c, tag, scratch)) + (up ? 1 : -1);
    StoreAct(*c, tag, uint32_t(std::clamp<int64_t>(v, r.Min, r.Max)));
}

void TRollSetupModel::SetActFromBar(int32_t tag, int32_t halfPercent)
{
    TChannel *c = shownCh();
    if (c && (tag == TagActPos || tag == TagActIncl))
        StoreAct(*c, tag, uint32_t(std::clamp(halfPercent, 0, PosMax)));
}

bool TRollSetupModel::Move(TMove m)
{
    TChannel *c = shownCh();
    // stateInit_ is set while Poll runs, so a call made from inside Poll sends nothing.
    if (!online_ || stateInit_ || !c || !c->Obj)
        return false;
    TBytes cmd;
    switch (m) {
    case TMove::Stop:
        cmd = CmdStop();
        break;
    case TMove::StepDown:
        cmd = CmdStep(false);
        break;
    case TMove::StepUp:
        cmd = CmdStep(true);
        break;
    case TMove::RunDown:
        cmd = CmdRun(false, c->GoTimer);
        break;
    case TMove::RunUp:
        cmd = CmdRun(true, c->GoTimer);
        break;
    case TMove::GoTo:
        cmd = CmdGoTo(c->ActPos, c->ActIncl);
        break;
    }
    SendCommand(*c->Obj, cmd);
    // Two rounds are needed, so a drive still reported as standing right after the command is not
    // taken as arrived. Clearing pollMs_ puts the first round more than 2 s after the command.
    c->ReadCnt = 2;
    pollMs_ = 0;
    return true;
}

void TRollSetupModel::ReadState()
{
    TChannel *c = shownCh();
    if (!online_ || stateInit_ || !c || !c->Obj)
        return;
    RequestState(*c->Obj);
    // One round with the drive at rest is enough here; if it turns out to be moving, Poll raises
    // the count again.
    c->ReadCnt = 1;
    pollMs_ = 0;
}

void TRollSetupModel::ReadAllStates()
{
    if (!online_)
        return;
    for (TChannel &c : ch_)
        if (c.Obj) {
            RequestState(*c.Obj);
            c.ReadCnt = 1;
        }
}

bool TRollSetupModel::Poll(int32_t elapsedMs)
{
    stateInit_ = true;
    pollMs_ += elapsedMs;
    bool settled = false;
    for (int32_t i = 0; i < MaxChannels; ++i) {
        TChannel &c = ch_[size_t(i)];
        // A channel whose state is not marked as read keeps its count and waits for a later round.
        if (!c.Obj || c.Obj->MemStateState != MemState::Read)
            continue;
        const TChannelState s = RollCoding::ReadState(c.Obj->MemState);
        c.StatePos = s.Pos;
        c.StateIncl = s.Incl;
        c.Moving = s.Moving;
        c.MovingUp = s.Up;
        c.Counters = CountersLine(s);
        // The reported state above is refreshed at every tick, but the countdown runs only when
        // the ticks add up to more than 2000 ms, for all channels together. With ticks of 500 ms
        // that is the fifth.
        if (pollMs_ > 2000 && c.ReadCnt > 0) {
            // Movement holds the count up: 2 drops to 1 below and another state is requested. The
            // first round that finds the drive at rest then brings it to 0.
            if (s.Moving)
                c.ReadCnt = 2;
            if (--c.ReadCnt == 0) {
                // The targets take the reached position and overwrite what was typed but not sent;
                // the run time stays.
                c.ActPos = s.Pos;
                c.ActIncl = s.Incl;
                settled |= i == shown_;
            } else {
                RequestState(*c.Obj);
            }
        }
    }
    if (pollMs_ > 2000)
        pollMs_ = 0;
    stateInit_ = false;
    return settled;
}

void TRollSetupModel::Apply()
{
    if (!prvek_)
        return;
    if (ChangeLabels)
        prvek_->NastavNazev(-1, DeviceName);
    for (int32_t i = 0; i < MaxChannels; ++i) {
        TChannel &c = ch_[size_t(i)];
        if (!c.Obj)
            continue;
        if (c.ChangeLabel)
            prvek_->NastavNazev(i, c.Name);
        if (c.ChangeObjConfig) {
            // Only bytes the channel's memory has are written, and those after the tenth are left
            // alone.
            const int32_t n = int32_t(std::min<size_t>(c.Obj->MemConfig.size(), CfgSize));
            std::copy_n(c.Cfg.begin(), n, c.Obj->MemConfig.begin());
            c.Obj->MemConfigState = MemState::Changed;
        }
    }
    if (ChangeConfig || Base.Changed) {
        TCommonBaseSetup setup;
        Base.AddTo(setup, *prvek_, Base.ManControl);
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    prvek_->ZmenaZobrazeni = true;
}
