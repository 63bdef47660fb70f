/*
 * Turns the light object's configuration bytes into ready-to-show control values, writes edits
 * back into those bytes, and splits a measured light level into environment, own-luminaire and
 * side-light parts. The page works on the shadow bytes in the model it was built with: an edit
 * changes them in place and raises ChangeObjLight, and the next Update decodes them again. Update
 * also copies the decoded multipliers into LightCorr, so it must run before StoreLightState or
 * Recompute for the balance to use current values. ToolView only formats what the last balance
 * left behind.
 */
#include "devices/lightreg/TrVz2LightCfg.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace TrVz2Light;

float HalfSingleToFloat(uint16_t half)
{
    const uint32_t bits = uint32_t(half) << 16;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint16_t FloatToHalfSingle(float value)
{
    // Dropping the low 16 bits leaves 7 mantissa bits, so values from 1 to 2 are kept in steps of
    // 1/128 and other ranges scale with their exponent: 0.1 becomes 0x3DCC, about 0.0996.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return uint16_t(bits >> 16);
}

// The track is linear in the bit pattern, not in the value: 0x3F80 - 0x3E00 = 384. Anything below
// 0.125, zero included, lands on position 0.
int32_t MulTrackPosition(uint16_t half) { return std::clamp(int32_t(half) - 0x3E00, 0, MulTrackMax); }

uint16_t MulTrackHalf(int32_t position)
{
    // Clamping first keeps the result within 0x3E00..0x4200. The sum is simply 0x3E00 + p: 512
    // gives 0x4000, which is 2.0.
    const int32_t p = std::clamp(position, 0, MulTrackMax);
    return uint16_t((((p >> 8) + 0x3E) << 8) | (p & 0xFF));
}

float LightRefFromTrack(int32_t p)
{
    // Five linear pieces that meet at their ends (100, 500, 1000 and 5000 lx), with steps growing
    // from 0.5 to 50 lx. Position 650 gives 500 + 5 * 50 = 750 lx.
    if (p < 200)
        return float(p) * 0.5f;
    if (p < 600)
        return float(100 + (p - 200));
    if (p < 700)
        return float(500 + 5 * (p - 600));
    if (p < 1100)
        return float(1000 + 10 * (p - 700));
    return float(5000 + 50 * (p - 1100));
}

// ---- Light balance ----

void TLIGHTCORRREC::Clear() { LightSingle.fill(1.0f); }

void TLIGHTCORRREC::Compute(bool withSideLight, int32_t index)
{
    auto &v = LightSingle;
    if (index < 0)
        index = withSideLight ? 0 : 1;
    index = std::min(index, 2);
    const float lsm = v[size_t(index)];
    // Without a usable sensor value (1 lx or less) the present LCORR3 is kept, which also avoids
    // dividing by zero. Reference 500 over 300 lx gives 213 / 128 = 1.6640625.
    v[10] = lsm;
    // LCORR3 from the reference, in 1/128 steps as the device keeps it (ties to even).
    v[12] = lsm > 1.0f ? std::nearbyint(v[11] / lsm * 128.0f) / 128.0f : v[6];
    v[7] = v[size_t(index)] * v[6];
    // Side light is the difference between the two side sensors, entered as zero or a negative
    // amount.
    v[9] = withSideLight ? -1.0f * std::fabs(v[1] - v[2]) * v[5] : 0.0f;
    // The own luminaire gets the remainder, so the three parts add up to the actual light. With
    // LS0 300, LS1 400, LS2 200, actual 500, LCORR3 1.0 and LCORR2 0.065, the parts are 300
    // environment, -13 side light and 213 own light.
    v[8] = v[3] - v[9] - v[7];
    if (v[3] > 0) {
        v[14] = 100.0f * v[8] / v[3];
        v[15] = std::fabs(100.0f * v[9] / v[3]);
        v[13] = v[11] / v[3];
    } else {
        // No shares can be formed without actual light; the ratio falls back to LCORR3.
        v[14] = 0;
        v[15] = 0;
        v[13] = v[6];
    }
}

QString TLIGHTCORRREC::GetString(int32_t index, bool withUnit) const
{
    if (index < 0 || index > 15)
        return QStringLiteral("?");
    QString s = FloatToStrAuto6(double(LightSingle[size_t(index)]));
    if (withUnit)
        s += index >= 14 ? QStringLiteral(" %") : index >= 12 ? QStringLiteral(" x") : QStringLiteral(" lx");
    return s;
}

// ---- Page ----

TTrVz2LightCfg::TTrVz2LightCfg(TTrVz2SetupModel &model) : m_(model) { LightCorr.Clear(); }

void TTrVz2LightCfg::SetHalf(int32_t n, uint16_t v)
{
    SetCfg(n, uint8_t(v >> 8));
    SetCfg(n + 1, uint8_t(v & 0xFF));
}

int32_t TTrVz2LightCfg::StateFlags() const
{
    // The fallback 0x10 reads as "only sensor 0" in Update, so a missing or short state counts as
    // a device without side sensors.
    const TZRF8Object *o = m_.LightObj;
    return o && o->MemState.size() >= 5 ? o->MemState[0] : 0x10;
}

TTrVz2LightInit TTrVz2LightCfg::Init(const pugi::xml_document *doc) const
{
    TTrVz2LightInit in;
    auto L = [doc](const QString &path) { return LngText(doc, path); };
    const bool r2 = m_.UsesRegli2Config(false);
    const bool dev = IsDbgFcnEnabled();

    if (r2 && m_.HasFeature(FeatCorrTable)) {
        in.SourceLabelPath = QStringLiteral("Light/Config/LightCorrMode");
        in.SourceItems.emplace_back(L(QStringLiteral("Light/Config/LightCM0")), 0);
        // Regulator n is stored as n + 1 because value 1 belongs to the developers' item.
        for (int32_t n = 1; n <= m_.PocetRegli; ++n)
            in.SourceItems.emplace_back(
                L(QStringLiteral("Light/Config/LightCMRegX")).replace(QStringLiteral("%R"), QString::number(n)), n + 1);
        if (AppSetup.DbgMode && (dev || m_.DaliSensor))
            in.SourceItems.emplace_back(L(QStringLiteral("Light/Config/LightCM1")), 1);
        // With "none" as the sole entry there is nothing to choose, so the list stays hidden.
        in.SourceShown = in.SourceItems.size() > 1;
    } else if (r2) {
        in.SourceLabelPath = QStringLiteral("Light/Config/LightSensType");
        in.SourceItems.emplace_back(L(QStringLiteral("Light/Config/LightSensIn")), 2);
        in.SourceItems.emplace_back(L(QStringLiteral("Light/Config/LightSensOut")), 1);
        if (AppSetup.DbgMode) {
            in.SourceItems.emplace_back(QStringLiteral("(DBG 3)"), 3);
            in.SourceItems.emplace_back(QStringLiteral("(DBG 8)"), 8);
        }
        in.SourceShown = true;
    } else {
        in.SourceLabelPath = QStringLiteral("-");
    }
    in.GroupVisible = in.SourceShown || m_.HasFeature(FeatLightCorr1);

    if (dev) {
        // Developers see which device value each row is.
        in.MulLabels = {L(QStringLiteral("LightDebug/Mul0")), L(QStringLiteral("LightDebug/Mul1")),
                        L(QStringLiteral("LightDebug/Mul2")), L(QStringLiteral("LightDebug/Mul3"))};
    } else {
        const QString m = L(QStringLiteral("Light/Config/LightMultiplier"));
        in.MulLabels = {m, m + QStringLiteral(" 1"), m + QStringLiteral(" 2"), m + QStringLiteral(" 3")};
    }
    // The DALI light sensor's window names LCORR3 as a plain multiplier, also for developers.
    if (m_.DaliSensor)
        in.MulLabels[3] = L(QStringLiteral("Light/Config/LightMultiplier"));
    if (m_.HasFeature(FeatSideLight) && (r2 || m_.HasFeature(FeatLightCorr1)))
        in.MulHintPaths[2] = QStringLiteral("Light/Config/LightCorr/M2Hint");
    if (r2 && m_.HasFeature(FeatLightCorr1) && m_.HasFeature(FeatCorrTable)) {
        in.MulHintPaths[1] = QStringLiteral("Light/Config/LightCorr/M1Hint");
        in.MulHintPaths[2] = QStringLiteral("Light/Config/LightCorr/M2Hint");
        in.MulHintPaths[3] = QStringLiteral("Light/Config/LightCorr/M3Hint");
    }
    in.GeneratorVisible = m_.HasFeature(FeatCorrTable);

    if (r2) {
        in.PeriodLabelPath = QStringLiteral("Light/Config/LightTxSpeed");
        // Item values are bits 5-4 left in place, so they compare directly with Period from Update
        // and go to SetPeriod unshifted.
        in.PeriodItems.emplace_back(L(QStringLiteral("Light/Config/LightTxSpeedInfo")), 0x00);
        in.PeriodItems.emplace_back(L(QStringLiteral("Light/Config/LightTxSpeedMonitor")), 0x10);
        in.PeriodItems.emplace_back(L(QStringLiteral("Light/Config/LightTxSpeedCrvReg")), 0x20);
        if (dev)
            in.PeriodItems.emplace_back(L(QStringLiteral("Light/Config/LightTxSpeedFast")), 0x30);
    }
    in.TxGroupVisible = m_.Prvek() && m_.Prvek()->IDNum > 1;
    return in;
}

TTrVz2LightView TTrVz2LightCfg::Update()
{
    TTrVz2LightView v;
    const auto &sh = m_.NastaveniLight;
    v.DebugCfg = QStringLiteral("LigCfg:") + BytesToHexStr(sh.data(), int32_t(sh.size()), QStringLiteral(" "));
    v.StateFlags = StateFlags();
    const bool r2 = m_.UsesRegli2Config(false);
    const bool dev = IsDbgFcnEnabled();
    const int32_t len = ShadowLen();

    const uint8_t b1 = Cfg(1), b2 = Cfg(2);
    v.Tx = b1 & 0x10;
    v.TxEnabled = b1 & 0x80;
    v.TxRepeat = b1 & 0x04;
    v.TxAck = b1 & 0x08;
    // Repeat and acknowledgement need both the enabled and the transmit bit; the period below
    // needs repeat as well. 0x90 therefore frees the boxes but hides the period, and 0x94 shows
    // it.
    v.TxFlagsEnabled = (b1 & 0x90) == 0x90;
    v.PeriodVisible = r2 && (b1 & 0x94) == 0x94;
    v.Period = b2 & 0x30;

    auto text = [](float f) { return FloatToFixed(double(f), 4, 3) + QStringLiteral(" x"); };
    auto mulRow = [&](TLightMulRow &row, uint16_t half, bool on, float fallback, float below) {
        float f = on ? HalfSingleToFloat(half) : fallback;
        // An implausibly small stored value is shown as the fallback without touching the shadow:
        // LCORR bytes 00 00 appear as 1.000 at position 384.
        if (f < below)
            f = fallback;
        row.Value = f;
        row.Text = text(f);
        row.Position = MulTrackPosition(FloatToHalfSingle(f));
        row.Enabled = on;
    };

    // LCORR3: environment; the DALI light sensor edits it wherever it has the 16-bit input.
    mulRow(v.Mul3, Half(7), m_.DaliSensor ? m_.HasFeature(FeatLight2) : r2, 0.0f, 0.0f);
    v.Mul3.Visible = v.Mul3.LabelVisible =
        m_.HasFeature(FeatLight2) && (m_.Regli2Used || m_.HasFeature(FeatLightCorr1));
    LightCorr.LightSingle[6] = v.Mul3.Value;
    v.DebugRows.push_back({2, QStringLiteral("LightCorr3"), v.Mul3.Text});

    // LCORR2: side light, kept in thousandths on its track.
    const bool side = m_.HasFeature(FeatSideLight) && (m_.DaliSensor ? m_.Regli2Used || m_.HasFeature(FeatLight2) : r2);
    {
        // Handled apart from mulRow because this track is linear. The default 0x3D85 decodes to
        // 0.0649414, and rounding puts it at position 65.
        float f = side ? HalfSingleToFloat(Half(5)) : 0.0f;
        if (f < 0)
            f = 0;
        v.Mul2.Value = f;
        v.Mul2.Text = text(f);
        v.Mul2.Position = std::clamp(int32_t(std::lround(double(f) / 0.001)), 0, Mul2TrackMax);
        v.Mul2.Enabled = side;
        if (m_.DaliSensor) {
            // The label goes with the editing; the controls keep the page's first visibility.
            v.Mul2.LabelVisible = side;
            v.Mul2.Visible = m_.HasFeature(FeatSideLight) && (m_.Regli2Used || m_.HasFeature(FeatLightCorr1));
        } else {
            const int32_t sensors = v.StateFlags & 0x70;
            // Newer firmware with only sensor 0 has no side light to correct.
            v.Mul2.Visible = v.Mul2.LabelVisible = side && !(m_.VerzeMaster >= 306 && sensors == 0x10);
            // Warns of a side-light correction in use while not all three sensor bits are set.
            v.Mul2.Red = v.Mul2.Visible && sensors != 0x70 && f > 0;
        }
    }
    LightCorr.LightSingle[5] = v.Mul2.Value;
    v.DebugRows.push_back({3, QStringLiteral("LightCorr2"), v.Mul2.Text});

    // LCORR: the older multiplier.
    const bool lcorr = m_.Regli2Used && m_.HasFeature(FeatLCorr);
    mulRow(v.Mul, Half(3), lcorr, 1.0f, 0.1f);
    v.Mul.Visible = v.Mul.LabelVisible = r2 && m_.HasFeature(FeatLCorr);
    // Becomes 1.0 on devices without LCORR, even where LCORR1 uses the same bytes.
    LightCorr.LightSingle[4] = v.Mul.Value;
    if (lcorr)
        v.DebugRows.push_back({4, QStringLiteral("LightCorr"), v.Mul.Text});

    // Own-light source.
    if (m_.HasFeature(FeatLight2)) {
        v.Source = b2 & 0x0F;
        v.SourceEnabled = true;
        v.TableApplies = v.Source > 0 && m_.HasFeature(FeatCorrTable);
    }

    // LCORR1: the influence of the own luminaire, shown while its correction applies.
    const bool l1 = r2 && m_.HasFeature(FeatLightCorr1) && m_.HasFeature(FeatCorrTable);
    // Decoded even while the row is hidden, so the value is ready once a source is chosen.
    mulRow(v.Mul1, Half(3), l1, 1.0f, 0.1f);
    v.Mul1.Visible = v.Mul1.LabelVisible = l1 && v.TableApplies;
    if (l1)
        v.DebugRows.push_back({4, QStringLiteral("LightCorr1"), v.Mul1.Text});

    if (r2 && m_.HasFeature(FeatCorrTable)) {
        v.TableShown = len > 8 && v.TableApplies;
        // The LCORR3 tool is offered only while the correction table is not shown, and needs the
        // device online.
        v.ToolVisible =
            !m_.DaliSensor && !v.TableShown && m_.Regli2Used && m_.HasFeature(FeatLight2) && len > 8 && m_.Online();
        v.CalibBtnVisible = v.TableShown && dev;
        v.HexPanelVisible = v.TableShown && dev;
    }

    v.AlsItem = b1 & 3;
    v.AlsVisible = m_.Regli2Used && m_.VerzeMaster > 262;
    v.DebugRows.push_back({1, LngText(QStringLiteral("LightDebug/AlsSensor")), QString::number(v.AlsItem)});
    return v;
}

void TTrVz2LightCfg::StoreLightState(float ls0, float ls1, float ls2, float actual)
{
    if (m_.DaliSensor)
        return;
    auto &v = LightCorr.LightSingle;
    v[0] = ls0;
    v[1] = ls1;
    v[2] = ls2;
    v[3] = actual;
    LastLightValue = actual;
    Recompute();
}

void TTrVz2LightCfg::Recompute()
{
    // The index passed is never negative, so Compute's own choice of starting sensor does not come
    // into play here.
    LightCorr.Compute(m_.HasFeature(FeatSideLight), m_.HasFeature(FeatBalanceLS1) ? 1 : 0);
}

TLightToolView TTrVz2LightCfg::ToolView() const
{
    TLightToolView t;
    // Clear leaves the reference at 1.0, which counts as "not set": until SetReference supplies
    // more, the tool shows "?" and no apply button.
    t.ApplyVisible = LightCorr.LightSingle[11] > 1.0f;
    t.Reference = t.ApplyVisible ? LightCorr.GetString(11, true) : QStringLiteral("?");
    t.Device = LightCorr.GetString(10, false);
    t.Light = LightCorr.GetString(3, false);
    t.Result = LightCorr.GetString(12, false);
    t.Ratio = LightCorr.GetString(13, false);
    return t;
}

// ---- Edits ----

void TTrVz2LightCfg::SetSource(int32_t value)
{
    // A negative value, as from an empty selection, leaves the byte alone. The mask keeps the
    // transmit period: 0x21 with value 3 becomes 0x23.
    if (m_.UsesRegli2Config(false) && value >= 0)
        SetCfg(2, uint8_t((Cfg(2) & 0xF0) | (value & 0x0F)));
    m_.ChangeObjLight = true;
}

void TTrVz2LightCfg::SetMulTrack(int32_t position)
{
    if (m_.UsesRegli2Config(false))
        SetHalf(3, MulTrackHalf(position));
    m_.ChangeObjLight = true;
}

void TTrVz2LightCfg::SetMulDefault()
{
    if (m_.UsesRegli2Config(false))
        SetHalf(3, MulDefault);
    m_.ChangeObjLight = true;
}

void TTrVz2LightCfg::SetMul2Track(int32_t position)
{
    // Bytes 5-6 are written only if the shadow's length byte says they exist. Truncation makes
    // high positions settle lower: 999 is stored as 0.99609375 and comes back as 996.
    if (m_.HasFeature(FeatSideLight) && ShadowLen() > 6)
        SetHalf(5, FloatToHalfSingle(float(std::clamp(position, 0, Mul2TrackMax)) * 0.001f));
    m_.ChangeObjLight = true;
}

void TTrVz2LightCfg::SetMul2Default()
{
    if (m_.HasFeature(FeatSideLight) && ShadowLen() > 6)
        SetHalf(5, Mul2Default);
    m_.ChangeObjLight = true;
}

void TTrVz2LightCfg::SetMul3Track(int32_t position)
{
    if (m_.HasFeature(FeatLight2) && ShadowLen() > 8)
        SetHalf(7, MulTrackHalf(position));
    m_.ChangeObjLight = true;
}

bool TTrVz2LightCfg::Mul3DefaultChanges() const { return !m_.DaliSensor || Half(7) != MulDefault; }

void TTrVz2LightCfg::SetMul3Default()
{
    // Returning before the flag is set keeps an ignored click from marking the shadow changed.
    if (!Mul3DefaultChanges())
        return;
    if (m_.HasFeature(FeatLight2) && ShadowLen() > 8)
        SetHalf(7, MulDefault);
    m_.ChangeObjLight = true;
}

void TTrVz2LightCfg::SetMul3FromReference()
{
    // Entry 12 must be fresh, so Recompute has to follow a new reference before this is called.
    // The balance uses the new LCORR3 only after the next Update.
    if (m_.HasFeature(FeatLight2) && ShadowLen() > 8)
        SetHalf(7, FloatToHalfSingle(LightCorr.LightSingle[12]));
    m_.ChangeObjLight = true;
}

void TTrVz2LightCfg::SetTx(bool tx, bool repeat, bool ack, bool txClicked)
{
    // Transmitting is meant to be repeated unless the user says otherwise.
    if (txClicked && tx)
        repeat = true;
    // Clears just the three transmit bits; the enabled bit and the sensor choice survive. From
    // 0x81, clicking transmit on gives 0x95.
    uint8_t b = uint8_t(Cfg(1) & ~0x1C);
    b |= uint8_t((tx ? 0x10 : 0) | (repeat ? 0x04 : 0) | (ack ? 0x08 : 0));
    SetCfg(1, b);
    m_.ChangeObjLight = true;
}

void TTrVz2LightCfg::SetPeriod(int32_t value)
{
    if (m_.UsesRegli2Config(false) && value >= 0)
        SetCfg(2, uint8_t((Cfg(2) & ~0x30) | (value & 0x30)));
    m_.ChangeObjLight = true;
}

void TTrVz2LightCfg::SetAls(int32_t item)
{
    // Only the sensor choice changes: 0x94 with item 2 becomes 0x96.
    if (m_.UsesRegli2Config(false) && item >= 0)
        SetCfg(1, uint8_t((Cfg(1) & ~0x03) | (item & 0x03)));
    m_.ChangeObjLight = true;
}
