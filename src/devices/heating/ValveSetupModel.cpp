/*
 * Edits a device's valve channel configuration on private copies and handles the live state and
 * level command of channel 0. The constructor copies each object's configuration into cfg_; the
 * setters change those copies through SetByte, which marks the channel, and Apply writes the
 * marked channels back to the objects. State, SendLevel, ReadState and Tick work on the live
 * object instead and do not wait for Apply. newLevel_ links the two sides of the level control:
 * the user sets it, and Tick replaces it with the device's level when follow_ reports that it may.
 */
#include "devices/heating/ValveSetupModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/ElementSetup.h"
#include "devices/dimmers/DimmCoding.h"
#include "model/AppSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>

namespace {

// The period list's usual codes: 10, 15, 30, 45 s; 1, 2, 5, 10, 15, 30, 45 min; 1 h, 2 h.
constexpr int32_t kUsualCodes[] = {10, 15, 30, 45, 129, 130, 133, 138, 143, 158, 173, 188, 248};

} // namespace

TValveSetupModel::TValveSetupModel(TZRF8Element *Prvek, bool Online)
    : prvek_(Prvek), online_(Online), follow_(MaxChannels, Online)
{
    // Without an element there are no channels or tabs, and the object lookups give null.
    if (!prvek_)
        return;
    DeviceName = prvek_->Nazev(-1, false);
    for (int32_t c = 0; c < MaxChannels; ++c) {
        TZRF8Object *o = prvek_->ObjectOfIndex(c);
        if (!o)
            continue;
        channels_.push_back(c);
        TBytes &cfg = cfg_[size_t(c)];
        // Filling with zeros to the full seven bytes makes a shorter configuration read as 0 at
        // its end and gives SetByte room for indexes 0-6.
        cfg.assign(CfgSize, 0);
        std::copy_n(o->MemConfig.begin(), std::min<size_t>(o->MemConfig.size(), CfgSize), cfg.begin());
        names_[size_t(c)] = prvek_->Nazev(c, false);
    }
    Base.Load(prvek_);
    // The level control starts at the level the device reported, if a state of at least five bytes
    // is there; otherwise it stays at 0.
    if (const TZRF8Object *o = Obj(0); o && o->MemState.size() >= 5)
        newLevel_ = std::min<int32_t>(o->MemState[1], 200);
    // The window always opens on the page of all channels when it has one, else on the first.
    buildTabs(false);
    // Like the tabs, this needs the copies filled, since it looks at the kind of channel 0.
    refreshDiag();
}

void TValveSetupModel::buildTabs(bool all)
{
    std::array<bool, TDimmSetupModel::Channels> shown{};
    // Normally only enabled channels with a kind are shown; with all set, every object the device
    // has gets a tab.
    for (int32_t c = 0; c < MaxChannels; ++c)
        shown[size_t(c)] = all ? HasChannel(c) : Exists(c);
    tabs_ = TDimmSetupModel::BuildTabs(shown, all, -1, selected_);
}

void TValveSetupModel::SelectTab(int32_t value)
{
    // A value without a tab is ignored and the current page stays.
    if (std::find(tabs_.begin(), tabs_.end(), value) != tabs_.end())
        selected_ = value;
}

void TValveSetupModel::Advance()
{
    // Also makes AdvanceVisible false, so the step is offered once per window.
    advanced_ = true;
    buildTabs(true);
    refreshDiag();
}

void TValveSetupModel::refreshDiag()
{
    if (DiagAvailable())
        DimmDiagGridUpdate4(prvek_, diag_);
}

bool TValveSetupModel::ServiceView() { return (AppSetup.DbgFcnEn & DBGFCN_ADVANCED) != 0 || AppSetup.DbgMode; }

bool TValveSetupModel::HasChannel(int32_t c) const
{
    return std::find(channels_.begin(), channels_.end(), c) != channels_.end();
}

TZRF8Object *TValveSetupModel::Obj(int32_t c) const
{
    return prvek_ && c >= 0 && c < MaxChannels ? prvek_->ObjectOfIndex(c) : nullptr;
}

int32_t TValveSetupModel::Byte(int32_t c, int32_t i) const
{
    // A channel the device lacks has an empty copy and reads as 0. Its kind is then 0, so it
    // counts neither as a valve nor as existing.
    const TBytes &cfg = cfg_[size_t(c & 3)];
    return i < int32_t(cfg.size()) ? cfg[size_t(i)] : 0;
}

// Marks the channel even when the value is the same as before. For channel 0 the mark also makes
// State leave out the PWM timing. The index is not checked here; the setters pass 1-6.
void TValveSetupModel::SetByte(int32_t c, int32_t i, int32_t v)
{
    if (!HasChannel(c))
        return;
    cfg_[size_t(c)][size_t(i)] = uint8_t(v);
    changedObj_[size_t(c)] = true;
}

void TValveSetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    // One flag covers all names: Apply then writes the device name and every channel name.
    ChangeLabels = true;
}

QString TValveSetupModel::ChannelName(int32_t c) const { return names_[size_t(c & 3)]; }

void TValveSetupModel::SetChannelName(int32_t c, const QString &name)
{
    if (!HasChannel(c))
        return;
    names_[size_t(c)] = name;
    ChangeLabels = true;
}

// With a maximum of 150, a request for 180 is stored as 149, which is 74.5 %.
void TValveSetupModel::SetMinLevel(int32_t c, int32_t level)
{
    level = std::clamp(level, 0, 200);
    // A stored maximum of 0 leaves no room below it: the minimum stays 0 instead of wrapping.
    if (level >= MaxLevel(c))
        level = std::max(MaxLevel(c) - 1, 0);
    SetByte(c, 4, level);
}

// With a minimum of 60, a request for 40 is stored as 61. With a minimum of 200 the maximum is 200
// too, as there is no room above it.
void TValveSetupModel::SetMaxLevel(int32_t c, int32_t level)
{
    level = std::clamp(level, 0, 200);
    if (level <= MinLevel(c))
        level = std::min(MinLevel(c) + 1, 200);
    SetByte(c, 5, level);
}

void TValveSetupModel::SetActiveLevel(int32_t c, int32_t level) { SetByte(c, 6, std::clamp(level, 0, 200)); }

bool TValveSetupModel::MinZeroBoxEnabled(int32_t c) const
{
    const int32_t bits = Byte(c, 2) & 0x0C;
    // When neither option is set, the box can be ticked. Once 0 is allowed, it can be cleared only
    // in the service view. While 0 is substituted, the box is locked.
    return bits == 0x0C || (bits == 0x08 && ServiceView());
}

void TValveSetupModel::SetMinBoxes(int32_t c, bool usedZero, bool zeroEnabled)
{
    // Substitution takes precedence over zeroEnabled. With byte 2 at 0x2C, false and true give
    // 0x28: only bits 3-2 change and the period bit stays.
    const int32_t bits = usedZero ? 0x00 : zeroEnabled ? 0x08 : 0x0C;
    SetByte(c, 2, (Byte(c, 2) & ~0x0C) | bits);
}

void TValveSetupModel::SetMaxBoxes(int32_t c, bool usedFull, bool fullEnabled)
{
    // The coding runs opposite to the minimum's: both bits set mean substitute, both clear mean
    // neither.
    const int32_t bits = usedFull ? 0x03 : fullEnabled ? 0x02 : 0x00;
    SetByte(c, 2, (Byte(c, 2) & ~0x03) | bits);
}

void TValveSetupModel::SetPeriodCode(int32_t c, int32_t code)
{
    if (code < 0 || code > 255 || !HasChannel(c))
        return;
    if (code > 0) {
        SetByte(c, 3, code);
        SetByte(c, 2, Byte(c, 2) | 0x20);
    } else {
        // Bit 6 goes too, because the output mode is offered only with a slow period; left set, it
        // would keep the active level group visible.
        SetByte(c, 2, Byte(c, 2) & ~0x60);
    }
}

// Code 45 gives 45 s, code 130 gives (130 - 128) * 60 = 120 s, and a negative code gives 0.
int32_t TValveSetupModel::PeriodSeconds(int32_t code)
{
    // 128 is listed as "128 s": it is taken as 128 seconds, not as 0 minutes.
    return code > 128 ? (code - 128) * 60 : std::max(code, 0);
}

QString TValveSetupModel::PeriodText(int32_t code)
{
    if (code <= 0)
        return QStringLiteral("(16 kHz)");
    if (code > 128) {
        // 188 is 128 + 60 minutes and 248 is 128 + 120 minutes, so these two are shown in hours.
        if (code == 188)
            return QStringLiteral("1 h");
        if (code == 248)
            return QStringLiteral("2 h");
        return QString::number(code - 128) + QStringLiteral(" min");
    }
    return QString::number(code) + QStringLiteral(" s");
}

std::vector<int32_t> TValveSetupModel::PeriodCodes(int32_t c) const
{
    const int32_t current = PeriodCode(c);
    const bool all = ServiceView();
    std::vector<int32_t> codes;
    // Walking all codes in order keeps the list sorted and free of duplicates, even when the
    // current code is also a usual one. Code 0 is not a usual code, so outside the service view it
    // is listed only while in use.
    for (int32_t code = 0; code <= 255; ++code)
        if (all || code == current ||
            std::find(std::begin(kUsualCodes), std::end(kUsualCodes), code) != std::end(kUsualCodes))
            codes.push_back(code);
    return codes;
}

bool TValveSetupModel::OutputModeVisible(int32_t c) const
{
    return (Byte(c, 2) & 0x20) && (ServiceView() || OutputModeLow(c));
}

void TValveSetupModel::SetOutputModeLow(int32_t c, bool low)
{
    SetByte(c, 2, low ? (Byte(c, 2) | 0x40) : (Byte(c, 2) & ~0x40));
}

void TValveSetupModel::SetPwrOn(int32_t c, bool on) { SetByte(c, 1, on ? (Byte(c, 1) | 0x20) : (Byte(c, 1) & ~0x20)); }

void TValveSetupModel::SetWatchdog(int32_t c, bool on, int32_t mode)
{
    // When switched on, a mode other than 1 or 3 becomes 2, so the stored bits cannot read as off.
    const int32_t m = !on ? 0 : (mode == 1 || mode == 3) ? mode : 2;
    SetByte(c, 1, (Byte(c, 1) & ~0x03) | m);
}

TValveSetupModel::TStateView TValveSetupModel::State() const
{
    TStateView v;
    const TZRF8Object *o = Obj(0);
    if (!o)
        return v;
    // Set before the state length is checked: ReadAll depends on this flag and must be able to
    // fetch a state that is still unknown.
    v.ControlsEnabled = online_ && o->MemConfig.size() >= 3 && (o->MemConfig[1] & 0x80);
    const TBytes &st = o->MemState;
    if (st.size() < 5) {
        v.LevelText = QStringLiteral("? %");
        return v;
    }
    v.Known = true;
    v.Level = std::min<int32_t>(st[1], 200);
    v.LevelText = LevelToStr(v.Level);
    // The timing follows the configuration the device runs: not while this window changed it.
    if (!changedObj_[0] && (Byte(0, 2) & 0x20)) {
        // Code 130 is a period of 120 s; level 50 (25 %) then gives 30 s on and 90 s off. At 0 and
        // 200 there is no switching to describe, so that part is left out.
        const double p = PeriodSeconds(Byte(0, 3));
        auto time = [](double s) { return SecondsToTimeStr(1, false, s); };
        if (v.Level > 0 && v.Level < 200)
            v.LevelHint = QStringLiteral("ON (") + time(p * v.Level / 200.0) + QStringLiteral(") / OFF (") +
                          time(p * (200 - v.Level) / 200.0) + QLatin1Char(')');
        // Byte 5 counts in 1/200 of the period: 100 in a 120 s period is 60 s. Periods under a
        // minute do not show it.
        if (st.size() >= 6 && p > 59)
            v.LevelHint +=
                QStringLiteral(" ActualTime: ") + time(p * st[5] / 200.0) + QStringLiteral("/ MaxTime: ") + time(p);
    }
    // For another kind the status stays -1 and both flags stay false.
    if (IsValve(0)) {
        v.Status = st[0] & 0x03;
        v.StatusError = st[0] & 0x02;
        v.PwmOn = st[0] & 0x40;
    }
    return v;
}

void TValveSetupModel::SetNewLevel(int32_t level)
{
    newLevel_ = std::clamp(level, 0, 200);
    // Ends following for channel 0, so that Tick does not replace the level the user has just
    // chosen.
    follow_.StopFollow(0);
}

bool TValveSetupModel::TypedLevel(const QString &text, QString *note)
{
    int32_t n = 0;
    // Text that is refused leaves the level alone and following as it was. Accepted text goes
    // through SetNewLevel, just like the slider.
    if (!DimmTypedLevel(text, n, LngText(prvek_ ? prvek_->lngSoubor : nullptr, QStringLiteral("Valve/State/NewLevel")),
                        note))
        return false;
    SetNewLevel(n);
    return true;
}

bool TValveSetupModel::SendLevel()
{
    TZRF8Object *o = Obj(0);
    if (!online_ || !o)
        return false;
    // newLevel_ is kept within 0-200 wherever it is set, so the byte conversion loses nothing.
    return follow_.SendCommand(o, 0, TBytes{3, 1, uint8_t(newLevel_), 0}, 1800, 0, newLevel_);
}

bool TValveSetupModel::ReadState()
{
    TZRF8Object *o = Obj(0);
    // The checks run in this order so that nothing is requested offline or without the object. The
    // diagnostics are reloaded only after the state read was accepted, and their own result does
    // not affect the return value.
    if (!online_ || !o || !follow_.ReadState(o, 0))
        return false;
    // The configuration memory holds the drive's diagnostic data: read it with the state.
    DimmReload();
    return true;
}

bool TValveSetupModel::ReadAll() { return State().ControlsEnabled && ReadState(); }

bool TValveSetupModel::DimmReload()
{
    if (!online_ || !prvek_)
        return false;
    prvek_->MemConfig.State = MemState::ReadRequested;
    DeviceWork::Left();
    // Refills the grid right after the request; Tick refills it again on each call, so words that
    // arrive later appear there.
    refreshDiag();
    return true;
}

bool TValveSetupModel::Tick()
{
    refreshDiag();
    // All four channels are ticked, with a null object for those the device lacks, but only
    // channel 0 drives the level control.
    for (int32_t c = 0; c < MaxChannels; ++c)
        follow_.Tick(Obj(c), c, false);
    TZRF8Object *o = Obj(0);
    if (!o || !follow_.TakeFollow(0))
        return false;
    // A shorter state leaves newLevel_ as it is, though the method still returns true.
    if (o->MemState.size() >= 5)
        newLevel_ = std::min<int32_t>(o->MemState[1], 200);
    return true;
}

void TValveSetupModel::Apply()
{
    if (!prvek_)
        return;
    if (ChangeLabels) {
        prvek_->NastavNazev(-1, DeviceName);
        for (int32_t c : channels_)
            prvek_->NastavNazev(c, names_[size_t(c)]);
    }
    for (int32_t c : channels_) {
        TZRF8Object *o = Obj(c);
        // Channels the user did not touch are skipped, so their configuration is not marked for
        // writing.
        if (!o || !changedObj_[size_t(c)])
            continue;
        // The object's configuration keeps its own length: one of five bytes takes bytes 0-4 of
        // the copy, and bytes beyond the seventh stay as they are.
        const size_t n = std::min<size_t>(o->MemConfig.size(), CfgSize);
        std::copy_n(cfg_[size_t(c)].begin(), n, o->MemConfig.begin());
        o->MemConfigState = MemState::Changed;
    }
    if (Base.Changed) {
        TCommonBaseSetup setup;
        Base.AddTo(setup, *prvek_, Base.ManControl);
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    prvek_->ZmenaZobrazeni = true;
}
