/*
 * Turns the state bytes of three device objects into display values and builds the commands placed
 * in object 2's command buffer. ReadStates or Send leaves a request in an object's MemStateState;
 * Tick, called repeatedly, watches for the answer, asks once more and counts confirmations until
 * ButtonsEnabled lets the page act again. PirState, LightDebugText and RegliState decode whatever
 * bytes are held at that moment. The control methods edit one shared array, ControlRegliCmd, which
 * is sent when Send is called with Go.
 */
#include "devices/lightreg/TrVzStateModel.h"

#include "base/Codings.h"
#include "devconfig/LinkWindow.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVzSetupModel.h"
#include "model/DeviceWork.h"
#include "model/Object.h"

#include <algorithm>

using namespace TrVzSetup;

namespace {
constexpr uint8_t kStateRead = 8, kReadRequest = 1, kSendAndRead = 64;

// Each byte gives two uppercase digits and a space, the last one included: 0x0C, 0xFD become "0C
// FD ".
QString HexBytes(const TBytes &b)
{
    QString t;
    for (uint8_t x : b)
        t += QStringLiteral("%1 ").arg(x, 2, 16, QLatin1Char('0')).toUpper();
    return t;
}

// "?" keeps a byte that is not there apart from a bit that is clear.
QString Bit(const TBytes &b, size_t i, int32_t mask)
{
    return b.size() > i ? ((b[i] & mask) ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("?");
}

// A time left: "- s" for code 0, else the time without decimals and " s".
QString TimeLeftText(int32_t code)
{
    return code == 0 ? QStringLiteral("- s") : TimeCodeText(code, 0) + QStringLiteral(" s");
}

// Reads at most two characters after the first "0x", so "0x38 text" gives 56. Without "0x", ok
// stays false and the fallback is returned, as it is for characters that are not hexadecimal.
int32_t HexAfter0x(const QString &item, int32_t fallback)
{
    const qsizetype at = item.indexOf(QStringLiteral("0x"));
    bool ok = false;
    const int32_t v = at < 0 ? -1 : item.mid(at + 2, 2).toInt(&ok, 16);
    return ok ? v : fallback;
}
} // namespace

// The setup model is kept by reference and must outlive this object.
TTrVzStateModel::TTrVzStateModel(TTrVzSetupModel &setup) : s_(setup)
{
    // Never is half the smallest int64, so subtracting it from an ordinary clock value does not
    // overflow and exceeds ConfirmMs: a state already read counts its first confirmation on the
    // first Tick.
    ReadStateTime.fill(Never);
    ReadStateStable.fill(0);
    pendingSince_.fill(Never);
    ResetControl();
}

void TTrVzStateModel::ReadStates(int64_t nowMs)
{
    if (!s_.Online())
        return;
    for (int32_t i = 0; i < Objects; ++i) {
        TZRF8Object *o = s_.Obj(i);
        if (!o)
            continue;
        o->MemStateState = kReadRequest;
        // The settle time runs from the request. With prompt answers to a request at 0 ms, Tick
        // counts the first confirmation just after 3000 ms, asks again, and counts the second just
        // after 6000 ms.
        ReadStateTime[size_t(i)] = nowMs;
        ReadStateStable[size_t(i)] = 0;
        pendingSince_[size_t(i)] = nowMs;
        givenUp_[size_t(i)] = false;
    }
    DeviceWork::Left();
}

void TTrVzStateModel::Tick(int64_t nowMs)
{
    if (!s_.Online())
        return;
    for (int32_t i = 0; i < Objects; ++i) {
        const auto k = size_t(i);
        TZRF8Object *o = s_.Obj(i);
        if (!o) {
            // An absent object counts as settled; otherwise ButtonsEnabled could never become true
            // on a device without it.
            ReadStateStable[k] = 2;
            continue;
        }
        if (o->MemStateState != kStateRead) {
            // A wait that was not started here gets its start time now, so the time-out has
            // something to count from.
            if (pendingSince_[k] == Never) {
                pendingSince_[k] = nowMs;
            } else if (ReadStateStable[k] < 2 && nowMs - pendingSince_[k] > ReadTimeoutMs) {
                // Giving up sets the full count of two so that this object no longer holds back
                // the buttons; givenUp_ records that no answer confirmed it.
                ReadStateStable[k] = 2;
                givenUp_[k] = true;
            }
            continue;
        }
        // A late answer also clears the given-up mark, while the count stays at two.
        pendingSince_[k] = Never;
        givenUp_[k] = false;
        if (nowMs - ReadStateTime[k] <= ConfirmMs)
            continue;
        ReadStateTime[k] = nowMs;
        if (ReadStateStable[k] < 2)
            ++ReadStateStable[k];
        // Only the first confirmation triggers another read. At two the object rests until
        // ReadStates or Send sets its count back to zero.
        if (ReadStateStable[k] < 2) {
            o->MemStateState = kReadRequest;
            pendingSince_[k] = nowMs;
            DeviceWork::Left();
        }
    }
}

bool TTrVzStateModel::ButtonsEnabled() const
{
    return s_.Online() && std::all_of(ReadStateStable.begin(), ReadStateStable.end(), [](int32_t v) { return v >= 2; });
}

// ---------------------------------------------------------------------------------------------
// The state display

TTrVzStateModel::TPirState TTrVzStateModel::PirState() const
{
    TPirState p;
    const TZRF8Object *o = s_.Obj(0);
    const TBytes st = o ? o->MemState : TBytes{};
    if (st.size() > 4)
        p.DebugText = QStringLiteral("Pir.State[]= ") + HexBytes(st);
    if (st.size() > 1) {
        // Bits 4-6 belong to sensors 0-2 and bit 7 to the light sensor: 0x90 marks sensor 0 and
        // the light sensor as failed.
        for (int32_t i = 0; i < 3; ++i)
            p.SensorFailed[size_t(i)] = (st[1] >> (4 + i)) & 1;
        p.LightSensorFailed = (st[1] & 0x80) != 0;
    }
    // The whole byte decides visibility, but the time code is its low seven bits, so 0x80 is shown
    // with code 0.
    if (st.size() > 5 && st[5] != 0) {
        p.TimeLeftVisible = true;
        p.TimeLeftCode = st[5] & 0x7F;
        p.TimeLeftHint =
            QStringLiteral("~ ") + SecondsToTimeStr(0, false, RegliTimeSeconds(p.TimeLeftCode)) + QStringLiteral(" s");
    }
    auto value = [&st](size_t i, const char *range) {
        return st.size() > i ? QString::number(st[i]) + QString::fromLatin1(range) : QStringLiteral("?");
    };
    QString timeLeft = QStringLiteral("?");
    if (st.size() >= 6)
        timeLeft = st[5] == 0 ? QStringLiteral("0 ==> OFF ")
                              : QStringLiteral("%1 ==> %2 s").arg(st[5]).arg(RegliTimeSeconds(st[5] & 0x7F));
    p.Grid = {
        {QStringLiteral("PIR - BPIR"), Bit(st, 0, 0x80)},
        {QStringLiteral("PIR - PIR_S"), Bit(st, 0, 0x08)},
        {QStringLiteral("PIR - PIR_S0"), Bit(st, 1, 0x01)},
        {QStringLiteral("PIR - PIR_S1"), Bit(st, 1, 0x02)},
        {QStringLiteral("PIR - PIR_S2"), Bit(st, 1, 0x04)},
        {QStringLiteral("PIR - PIR_OV"), Bit(st, 1, 0x08)},
        {QStringLiteral("PIR - EPIR0"), Bit(st, 1, 0x10)},
        {QStringLiteral("PIR - EPIR1"), Bit(st, 1, 0x20)},
        {QStringLiteral("PIR - EPIR2"), Bit(st, 1, 0x40)},
        {QStringLiteral("PIR - NOSEN"), Bit(st, 1, 0x80)},
        {QStringLiteral("PIR - Trimer TIME"), value(2, "  (0-127)")},
        {QStringLiteral("PIR - Trimer Light"), value(3, "  (0-255)")},
        {QStringLiteral("PIR - Trimer MODE"), value(4, "  (0-255)")},
        {QStringLiteral("PIR - Time to OFF"), timeLeft},
    };
    return p;
}

QString TTrVzStateModel::LightDebugText() const
{
    const TZRF8Object *o = s_.Obj(1);
    return QStringLiteral("Light.State[]= ") + (o ? HexBytes(o->MemState) : QString());
}

TTrVzStateModel::TRegliState TTrVzStateModel::RegliState() const
{
    TRegliState r;
    const TZRF8Object *o = s_.Obj(2);
    const TBytes st = o ? o->MemState : TBytes{};
    // Byte 9 is the highest one read below, so this single check covers every index; a shorter
    // state returns with Valid false.
    if (st.size() < 10) {
        r.DebugText = QStringLiteral("Regli.State[]= ??");
        return r;
    }
    r.Valid = true;
    r.DebugText = QStringLiteral("Regli.State[]= ") + HexBytes(st);
    r.Motion = (st[0] & 0x40) != 0;
    r.LightHigh = (st[0] & 0x20) != 0;
    // Value 3 means dimming and leaves Auto and Level at their defaults. Otherwise bit 2 is Auto
    // and bits 1-0 the level: 5 gives Auto with level 1.
    const int32_t mode = st[0] & 7;
    r.Dimm = mode == 3;
    if (!r.Dimm) {
        r.Auto = (mode & 4) != 0;
        r.Level = mode & 3;
    }
    for (size_t i = 0; i < 2; ++i) {
        r.Out[i] = st[1 + i];
        r.OutText[i] = HalfPercentText(st[1 + i]) + QStringLiteral(" %");
    }
    // The minimum comes from the setup window's shadow, not from the state bytes, so it follows
    // edits not yet applied.
    r.MinLevel = TTrVzSetupModel::Cfg(s_.NastaveniRegLi, 8);
    r.DimmText = HalfPercentText(st[3]) + QStringLiteral(" %");
    r.PirControlForbidden = (st[4] & 0x80) != 0;
    r.OffsetForbidden = (st[5] & 0x80) != 0;
    r.NormalTimeText = TimeLeftText(st[4] & 0x7F);
    r.LowTimeText = TimeLeftText(st[5] & 0x7F);
    r.WantedVisible = !r.Dimm && (r.Level == 1 || r.Level == 2);
    r.Wanted = st[9];
    r.WantedText = Float8ToStr(st[9]) + QStringLiteral(" lx");
    // Three bytes, highest first: 0x01, 0x02, 0x03 make 0x010203.
    const uint32_t raw = uint32_t(st[6]) << 16 | uint32_t(st[7]) << 8 | st[8];
    r.ActualText = Float24ToStr(raw) + QStringLiteral(" lx");
    r.ActualCode = LuxToCode(Float24ToDouble(raw), 248);
    // From version 67 exactly one of the two PIR switch buttons shows, chosen by the forbidden
    // bit; below it neither does.
    const bool newer = s_.VerzeSlave > 66;
    r.PirControlBoxVisible = r.PirControlForbidden || newer;
    r.PirRegDisabledOnVisible = !r.PirControlForbidden && newer;
    r.PirRegDisabledOffVisible = r.PirControlForbidden && newer;
    r.OffsetButtonsVisible = r.OffsetForbidden || newer;
    return r;
}

// ---------------------------------------------------------------------------------------------
// The control group

void TTrVzStateModel::ResetControl()
{
    // Starts with regulator mode 0, own levels unused and no time action; the stored output level
    // 0xA0 is 160 half percent, or 80 %.
    ControlRegliCmd = {0x0C, 0x01, 0x18, 0xC5, 0x00, 0x30, 0xB9, 0xA0, 0x00, 0x00, 15, 12, 0x00};
}

TTrVzStateModel::TControl TTrVzStateModel::Control() const
{
    const auto &c = ControlRegliCmd;
    TControl v;
    v.Enabled = s_.Online();
    const int32_t b8 = c[8];
    if (v.Enabled)
        v.Mode = b8 & 7;
    v.UserVal = v.Enabled && (b8 & 8);
    v.Light = c[6];
    v.LightText = Float8ToStr(uint8_t(c[6]));
    v.OutText = HalfPercentText(c[7]);
    // Offline the items become -1, yet the texts and edit visibility still follow the stored
    // command.
    const std::array<int32_t, 2> items = {(b8 >> 4) & 3, (b8 >> 6) & 3};
    const std::array<int32_t, 2> codes = {c[10] & 0x7F, c[11] & 0x7F};
    for (size_t i = 0; i < 2; ++i) {
        v.TimeItem[i] = v.Enabled ? items[i] : -1;
        v.TimeEditVisible[i] = items[i] == 3;
        v.TimeText[i] = codes[i] == 0 ? QStringLiteral("-") : TimeCodeText(codes[i], 0);
    }
    return v;
}

void TTrVzStateModel::ControlBoxClick(int32_t mode, int32_t lowItem, int32_t highItem, bool userVal, int32_t lightBar)
{
    if (!s_.Online())
        return;
    // An item of -1 (none) is stored as 0. Normal-time item 3, low-time item 1, mode 5 and own
    // levels give 192 + 16 + 5 + 8 = 221.
    ControlRegliCmd[8] = 64 * (std::max(highItem, 0) & 3) + 16 * (std::max(lowItem, 0) & 3) + (std::max(mode, 0) & 7) +
                         (userVal ? 8 : 0);
    ControlRegliCmd[6] = std::clamp(lightBar, 16, 248);
}

void TTrVzStateModel::ApplyControlEdits(const QString &out, const QString &light, const QString &lowTime,
                                        const QString &highTime)
{
    if (!s_.Online())
        return;
    auto &c = ControlRegliCmd;
    // Typed values count only while the control byte uses them, so ControlBoxClick must have
    // stored the current choices first. Unreadable text leaves its byte unchanged.
    if (c[8] & 8) {
        if (const int32_t half = PercentTextToHalf(out); half >= 0)
            c[7] = half;
        double lux = 0;
        if (TextToFloat(light, lux))
            c[6] = LuxToCode(lux, 248);
    }
    auto time = [](const QString &text, int32_t &b) {
        // Only the seven code bits are replaced; bit 7 survives.
        if (const std::optional<double> s = EditTimeToSeconds(text))
            b = (b & 0x80) | RegliSecondsToCode(*s, 0);
    };
    if (((c[8] >> 4) & 3) == 3)
        time(lowTime, c[10]);
    if (((c[8] >> 6) & 3) == 3)
        time(highTime, c[11]);
}

void TTrVzStateModel::StepControl(TControlValue which, int32_t dir)
{
    if (!s_.Online())
        return;
    auto &c = ControlRegliCmd;
    switch (which) {
    case TControlValue::Out:
        c[7] = std::clamp(c[7] + dir, 0, 200);
        break;
    case TControlValue::Light:
        c[6] = std::clamp(c[6] + dir, 16, 248);
        break;
    case TControlValue::LowTime:
        c[10] = (c[10] & 0x80) | std::clamp((c[10] & 0x7F) + dir, 0, 127);
        break;
    case TControlValue::HighTime:
        c[11] = (c[11] & 0x80) | std::clamp((c[11] & 0x7F) + dir, 0, 127);
        break;
    }
}

void TTrVzStateModel::SetFunctionCode(const QString &item) { ControlRegliCmd[5] = HexAfter0x(item, 0x30); }

void TTrVzStateModel::SetButtonCode(const QString &item) { ControlRegliCmd[2] = HexAfter0x(item, 0x18); }

// ---------------------------------------------------------------------------------------------
// Commands

TBytes TTrVzStateModel::CommandBytes(TButton button, int32_t identSeconds) const
{
    // These switch commands have fixed contents and take nothing from ControlRegliCmd, so edits in
    // the control group do not affect them.
    auto switchCmd = [](uint8_t fc) { return TBytes{0x0C, 0x01, 0x18, 0xC5, 0x00, fc, 0, 0, 0, 0, 0, 0, 0}; };
    switch (button) {
    case TButton::IdentGo:
        // The seconds must fit one byte: 300 is sent as 255, and 0 or less gives the same bytes as
        // IdentStop.
        return {0x02, 0xFD, uint8_t(std::clamp(identSeconds, 0, 255))};
    case TButton::IdentStop:
        return {0x02, 0xFD, 0x00};
    case TButton::PirRegDisabledOn:
        return switchCmd(0x38);
    case TButton::PirRegDisabledOff:
        return switchCmd(0x34);
    case TButton::OffsetAllowed:
        return switchCmd(0x31);
    case TButton::OffsetForbidden:
        return switchCmd(0x32);
    case TButton::Go:
        break;
    }
    TBytes b;
    for (int32_t v : ControlRegliCmd)
        b.push_back(uint8_t(v));
    return b;
}

bool TTrVzStateModel::Send(TButton button, int32_t identSeconds, int64_t nowMs)
{
    TZRF8Object *o = s_.Obj(2);
    if (!s_.Online() || !o)
        return false;
    o->CMD = CommandBytes(button, identSeconds);
    o->MemStateState = kSendAndRead;
    // Tick waits until more than 3000 ms have passed since ReadStateTime. Setting it back by 1800
    // leaves 1200 ms from sending, by 1000 leaves 2000 ms; the second confirmation takes the full
    // 3000 ms.
    const bool ident = button == TButton::IdentGo || button == TButton::IdentStop;
    // The state is confirmed about 1.2 s (identification) or 2 s after the read-back.
    ReadStateTime[2] = nowMs - (ident ? 1800 : 1000);
    // Zero disables the buttons until Tick has settled the regulator again; the other two objects
    // keep their counts.
    ReadStateStable[2] = 0;
    pendingSince_[2] = nowMs;
    givenUp_[2] = false;
    LastCommandText = QStringLiteral("CMD:") + HexBytes(o->CMD);
    DeviceWork::Left();
    return true;
}
