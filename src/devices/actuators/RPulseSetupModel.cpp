/*
 * Keeps a working copy of the names and of the first configuration bytes of both channels, and
 * follows the channels' live states beside it. Edits go into the copy and raise change flags, and
 * Apply carries only the flagged parts to the element. State reads and the test pulse bypass the
 * copy: they put requests on the element's objects at once and call DeviceWork::Left. They also
 * preset the counters that PollStates then advances, so polling does nothing until one of them has
 * run.
 */
#include "devices/actuators/RPulseSetupModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/TypedNote.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/LinkWindow.h"
#include "devices/actuators/RPulseElement.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <algorithm>

namespace RPulseSetup {

namespace {
// The fewest tenths from `min` up reaching the typed time less 0.04 s; 255 beyond 254.
std::optional<int32_t> Typed(const QString &text, int32_t min)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return std::nullopt;
    // Rounding goes up after 0.04 s is taken off: 0.54 s gives 5 tenths, 0.55 s gives 6. The
    // minimum is applied last, so a typed 0 becomes 1 for a width and stays 0 for a delay.
    const uint64_t q = std::max<uint64_t>(QuantizeSeconds(*s, TTimeQuant::CeilingLess40ms), uint64_t(min));
    // The comparison is made in 64 bits before narrowing, so a huge typed time ends at 255 instead
    // of wrapping to a small number.
    return q > 254 ? 255 : int32_t(q);
}

QString Fixed1(double v) { return QString::number(v, 'f', 1); }
} // namespace

std::optional<int32_t> TypedWidth(const QString &text, int32_t max)
{
    const std::optional<int32_t> v = Typed(text, 1);
    if (!v)
        return std::nullopt;
    // The limit itself is held at 1 or more, so a zero or negative max still yields a valid width.
    return std::min(*v, std::max(max, 1));
}

std::optional<int32_t> TypedDelay(const QString &text) { return Typed(text, 0); }

std::vector<uint8_t> TestCommand(int32_t width, int32_t delay)
{
    // Both values are cut to one byte; TestPulse passes them from the channel's byte copy, so
    // nothing is lost there.
    return {0x06, 0xC7, 0x00, 0x00, uint8_t(width), 0x00, uint8_t(delay)};
}

QStringList DiagnosticLines(const std::vector<uint8_t> &cfg, int32_t firmware)
{
    QStringList lines;
    lines << QStringLiteral("Diagnosticka data:");
    // The placeholders must all exist before the values are filled in, since the lines below are
    // assigned by index up to 11.
    for (int32_t i = 1; i < 12; ++i)
        lines << QStringLiteral("?");
    // The highest byte read below is 15, so a shorter memory gives placeholders throughout and not
    // a partial list.
    if (cfg.size() <= 15)
        return lines;
    // Temperatures are signed bytes: 0xF6 reads as -10.
    auto s8 = [&](int32_t at) { return int32_t(int8_t(cfg[size_t(at)])); };
    // The pair is joined high byte first and then taken as signed: 00 F0 is 240, shown as 24.0 V.
    auto s16 = [&](int32_t at) { return int32_t(int16_t(uint16_t((cfg[size_t(at)] << 8) | cfg[size_t(at + 1)]))); };
    auto hex = [](uint32_t v, int digits) {
        return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
    };
    const uint32_t maxTime = (uint32_t(cfg[0]) << 16) | (uint32_t(cfg[1]) << 8) | cfg[2];
    lines[1] = QStringLiteral("HWMaxTime = ") + Fixed1(maxTime * 0.1) + QStringLiteral(" s");
    lines[2] = QStringLiteral("T =") + QString::number(s8(3)) + QStringLiteral(" °C");
    lines[3] = QStringLiteral("Tmax =") + QString::number(s8(4)) + QStringLiteral(" °C");
    lines[4] = QStringLiteral("Tmin =") + QString::number(s8(5)) + QStringLiteral(" °C");
    lines[5] = QStringLiteral("U = ") + Fixed1(s16(6) * 0.1) + QStringLiteral(" V");
    lines[6] = QStringLiteral("Umax = ") + Fixed1(s16(8) * 0.1) + QStringLiteral(" V");
    lines[7] = QStringLiteral("Umin = ") + Fixed1(s16(10) * 0.1) + QStringLiteral(" V");
    // Bytes 12-15 change meaning with the firmware: below 0x116 they are four raw bytes, from
    // 0x116 on a voltage in tenths and a 16-bit count.
    if (firmware < 0x116) {
        const char *names[4] = {"ResC = ", "ResD = ", "ResE = ", "ResF = "};
        for (int32_t k = 0; k < 4; ++k)
            lines[8 + k] = QLatin1String(names[k]) + QStringLiteral("0x") + hex(cfg[size_t(12 + k)], 2);
    } else {
        lines[8] = QStringLiteral("Ufw116 = ") + Fixed1(s16(12) * 0.1) + QStringLiteral(" V");
        const uint32_t adc = (uint32_t(cfg[14]) << 8) | cfg[15];
        lines[10] = QStringLiteral("ADCfw116 = ") + QString::number(adc);
        // 4096 counts stand for 3.3 V, so 1024 is shown as 0x400 and 0.8 V.
        lines[11] = QStringLiteral(" (0x") + hex(adc, 3) + QStringLiteral(") >> ") + Fixed1(adc * 3.3 / 4096) +
                    QStringLiteral(" V");
    }
    return lines;
}

} // namespace RPulseSetup

TRPulseSetupModel::TRPulseSetupModel(TZRF8Element *Prvek, bool Online) : prvek_(Prvek), online_(Online)
{
    if (!prvek_)
        return;
    prvek_->GetFWParams(true);
    // The width is stored in a single byte, so a device limit of 600 tenths becomes 255 and a
    // limit of 0 becomes 1.
    maxWidth_ = std::clamp(TZRF8ElementRPulse::LongestPulse(prvek_), 1, 255);
    DeviceName = prvek_->Nazev(-1, false);
    for (int32_t i = 0; i < Channels; ++i) {
        TChannel &c = ch_[size_t(i)];
        c.Name = prvek_->Nazev(i, false);
        TZRF8Object *o = Obj(i);
        // A channel without an object still has its name, but keeps Present false and zero bytes.
        if (!o)
            continue;
        c.Present = true;
        c.Length = int32_t(o->MemConfig.size());
        // A configuration shorter than five bytes leaves the rest of the copy at zero, while
        // Length keeps the real size.
        for (int32_t b = 0; b < 5 && b < c.Length; ++b)
            c.Bytes[size_t(b)] = o->MemConfig[size_t(b)];
    }
    Base.Load(prvek_);
}

TZRF8Object *TRPulseSetupModel::Obj(int32_t i) const { return prvek_ ? prvek_->ObjectOfIndex(i) : nullptr; }

void TRPulseSetupModel::SetWidth(int32_t i, int32_t tenths)
{
    TChannel &c = ch_[size_t(i == 1 ? 1 : 0)];
    c.Bytes[2] = uint8_t(std::clamp(tenths, 1, maxWidth_));
    // The flag is raised even when the value is the same, which is why TakeTyped compares before
    // it calls the setter.
    ChangeObjConfig[size_t(i == 1 ? 1 : 0)] = true;
}

void TRPulseSetupModel::SetDelay(int32_t i, int32_t tenths)
{
    TChannel &c = ch_[size_t(i == 1 ? 1 : 0)];
    // Clamping before the cast keeps a step down from 0 at 0; the cast alone would turn -1 into
    // 255.
    c.Bytes[3] = uint8_t(std::clamp(tenths, 0, 255));
    ChangeObjConfig[size_t(i == 1 ? 1 : 0)] = true;
}

bool TRPulseSetupModel::TakeTyped(int32_t i, const QString &width, const QString &delay, QStringList *notes)
{
    const std::optional<int32_t> w = RPulseSetup::TypedWidth(width, maxWidth_);
    const std::optional<int32_t> d = RPulseSetup::TypedDelay(delay);
    // The notes are built before the setters run, so Width(i) and Delay(i) are still the values
    // that remain when a text cannot be read.
    if (notes) {
        // The longest time a field takes, in tenths, and whether the typed text went beyond it.
        const auto note = [&](const char *field, const QString &text, const std::optional<int32_t> &taken, int32_t max,
                              int32_t kept) {
            const QString name = LngText(i == 1 ? "RPulse/Config/CfgCh2" : "RPulse/Config/CfgCh1") +
                                 QStringLiteral(" - ") + LngText(QLatin1String(field));
            if (!taken) {
                *notes << TypedNotTimeNote(name, text, TenthsText(kept));
                return;
            }
            // The raw text is measured again because the taken value is already clamped: with a
            // limit of 50, typed 7 seconds is 70 and gets a note.
            const std::optional<double> s = EditTimeToSeconds(text);
            if (s && QuantizeSeconds(*s, TTimeQuant::CeilingLess40ms) > uint64_t(max))
                *notes << TypedClampedNote(name, text, TenthsText(*taken));
        };
        note("RPulse/Config/PulseWidth", width, w, std::max(maxWidth_, 1), Width(i));
        note("RPulse/Config/Delay", delay, d, 255, Delay(i));
    }
    // Each field is stored on its own, so a readable width is taken even if the delay is not. An
    // unchanged value is skipped so that Apply leaves the channel alone.
    if (w && *w != Width(i))
        SetWidth(i, *w);
    if (d && *d != Delay(i))
        SetDelay(i, *d);
    return w && d;
}

QString TRPulseSetupModel::TenthsText(int32_t tenths) { return SecondsToTimeStr(1, false, tenths / 10.0); }

void TRPulseSetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

void TRPulseSetupModel::SetChannelName(int32_t i, const QString &name)
{
    ch_[size_t(i == 1 ? 1 : 0)].Name = name;
    ChangeLabels = true;
}

bool TRPulseSetupModel::ChannelOn(int32_t i) const
{
    const TZRF8Object *o = Obj(i);
    return o && o->MemState.size() >= 4 && (o->MemState[0] & 1);
}

void TRPulseSetupModel::ResetCmdiState()
{
    if (prvek_ && (prvek_->CMDIState == 4 || prvek_->CMDIState == 7))
        prvek_->CMDIState = stCMDIOff;
}

void TRPulseSetupModel::ReadAllStates()
{
    if (!online_ || !prvek_)
        return;
    const uint32_t now = Clock().msec();
    for (int32_t i = 0; i < Channels; ++i)
        if (TZRF8Object *o = Obj(i)) {
            o->MemStateState = MemState::ReadRequested;
            ch_[size_t(i)].ReadStateTime = now;
            // Starting at 1, a single reading equal to the last known level settles the channel; a
            // different level resets the count to 0.
            ch_[size_t(i)].ReadStateStable = 1;
        }
    prvek_->MemConfig.State = MemState::ReadRequested;
    ResetCmdiState();
    DeviceWork::Left();
}

bool TRPulseSetupModel::TestPulse(int32_t i)
{
    TZRF8Object *o = Obj(i);
    if (!online_ || !o)
        return false;
    o->CMD = RPulseSetup::TestCommand(Width(i), Delay(i));
    o->MemStateState = MemState::Write;
    TChannel &c = ch_[size_t(i == 1 ? 1 : 0)];
    // Backdating by 1800 ms puts the channel past the 1000 ms wait in PollStates, so its first
    // state after the command is handled without delay.
    c.ReadStateTime = Clock().msec() - 1800;
    // The count starts at 0 because the pulse is expected to change the level, so two matching
    // comparisons are needed before polling stops.
    c.ReadStateStable = 0;
    ResetCmdiState();
    DeviceWork::Left();
    return true;
}

void TRPulseSetupModel::PollStates()
{
    if (!online_)
        return;
    const uint32_t now = Clock().msec();
    for (int32_t i = 0; i < Channels; ++i) {
        TZRF8Object *o = Obj(i);
        TChannel &c = ch_[size_t(i)];
        // A request still under way is left alone. The unsigned subtraction gives the right
        // interval even when the millisecond counter wraps.
        if (!o || o->MemStateState != MemState::Read || now - c.ReadStateTime <= 1000)
            continue;
        c.ReadStateTime = now;
        // A settled channel asks for no more reads; this is also the initial state, with the count
        // at 2.
        if (c.ReadStateStable > 1)
            continue;
        // A state too short for byte 1 reads as -1, and repeated short states count as equal too.
        const int32_t level = o->MemState.size() >= 2 ? o->MemState[1] : -1;
        if (level == c.ReadStateLastLevel) {
            ++c.ReadStateStable;
        } else {
            c.ReadStateLastLevel = level;
            c.ReadStateStable = 0;
        }
        // With a last level of 0, readings of 1, 1, 1 take the count to 0, 1 and 2; the third one
        // ends the reading.
        if (c.ReadStateStable < 2) {
            o->MemStateState = MemState::ReadRequested;
            DeviceWork::Left();
        }
    }
}

QStringList TRPulseSetupModel::DiagnosticLines() const
{
    if (!prvek_)
        return RPulseSetup::DiagnosticLines({}, 0);
    const TZRF8Mem &cfg = prvek_->MemConfig;
    // Only the usable part of the memory is passed on, so the length check in
    // RPulseSetup::DiagnosticLines judges that part alone.
    const std::vector<uint8_t> bytes(cfg.Mem.begin(), cfg.Mem.begin() + cfg.Usable());
    return RPulseSetup::DiagnosticLines(bytes, prvek_->GetMemData(0, 14, 2, 0xFFFF));
}

void TRPulseSetupModel::Apply()
{
    if (!prvek_)
        return;
    // One flag covers all names, so changing one writes all three.
    if (ChangeLabels) {
        prvek_->NastavNazev(-1, DeviceName);
        prvek_->NastavNazev(0, ch_[0].Name);
        prvek_->NastavNazev(1, ch_[1].Name);
    }
    for (int32_t i = 0; i < Channels; ++i) {
        TZRF8Object *o = Obj(i);
        if (!o || !ChangeObjConfig[size_t(i)])
            continue;
        // Bytes from 5 on stay as the channel has them.
        for (int32_t b = 0; b < 5 && b < int32_t(o->MemConfig.size()); ++b)
            o->MemConfig[size_t(b)] = ch_[size_t(i)].Bytes[size_t(b)];
        o->MemConfigState = MemState::Changed;
    }
    if (ChangeConfig || Base.Changed) {
        TCommonBaseSetup setup;
        Base.AddTo(setup, *prvek_, Base.ManControl);
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    // This is set even when no change flag was raised.
    prvek_->ZmenaZobrazeni = true;
}
