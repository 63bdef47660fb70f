/*
 * Keeps the edits of a thermostat's setup window apart from the device object until they are
 * confirmed, and turns that object's memories into bar positions and texts. The constructor copies
 * the relay object's configuration into a counted shadow array; the bar setters change this copy
 * through SetCfgByte, and the getters and labels read it back through CfgByte. Setters raise one
 * of three change flags, and Apply writes back just the parts whose flag is up. State reads and
 * relay commands bypass the shadow: they put request states on the live objects, and StateRows and
 * DebugText show what MemState then holds.
 */
#include "devices/heating/JvRegSetupModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/ReceiverState.h"
#include "model/AppSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kRelayType = 17;
constexpr int32_t kTempType = 80;
constexpr int32_t kRHType = 81;

// A state is there to show once it has been read and has at least five bytes.
bool StateKnown(const TZRF8Object *o)
{
    // Five bytes are needed because the relay's flags are in byte 4 and StateValue reads up to
    // byte 4.
    return o && o->MemStateState == ObjRequest::StateRead && o->MemState.size() >= 5;
}

// The IEEE single of state bytes 1-4, byte 1 most significant.
double StateValue(const TZRF8Object *o)
{
    const TBytes &s = o->MemState;
    // Bytes 41 C8 00 00 give 0x41C80000, which is 25.0. No size is checked here, so callers must
    // have asked StateKnown first.
    const uint32_t bits = (uint32_t(s[1]) << 24) | (uint32_t(s[2]) << 16) | (uint32_t(s[3]) << 8) | s[4];
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

TJvRegSetupModel::TJvRegSetupModel(TZRF8Element *Prvek, bool Online) : prvek_(Prvek), online_(Online)
{
    if (!prvek_)
        return;
    // Has to run before FWVer is compared. Version 0x0101 sets both flags, since it is also above
    // 0x0020; version 0x0020 sets only the light one.
    prvek_->GetFWParams(false);
    light_ = prvek_->FWVer >= LightFromVersion;
    tfOffline_ = prvek_->FWVer >= TFOfflineFromVersion;
    DeviceName = prvek_->Nazev(-1, false);
    Base.Load(prvek_);
    for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi) {
        if (o->ObjType != kRelayType)
            continue;
        regulators_.push_back(o);
        shadow_.fill(0);
        // At most 15 bytes are taken, so they fit behind the count in shadow_[0]. A longer
        // configuration keeps its remaining bytes untouched in the object, because Apply uses the
        // same limit.
        const size_t count = std::min<size_t>(o->MemConfig.size(), ShadowSize - 1);
        shadow_[0] = uint8_t(count);
        std::copy_n(o->MemConfig.begin(), count, shadow_.begin() + 1);
        // CfgByte works here because the shadow holds this very object's bytes at this point of
        // the loop.
        if (o->Index == 0)
            PwrOnRele1 = CfgByte(1) & 0x20;
    }
}

bool TJvRegSetupModel::DebugMode() { return AppSetup.DbgMode; }

TZRF8Object *TJvRegSetupModel::Obj(int32_t index) const { return prvek_ ? prvek_->ObjectOfIndex(index) : nullptr; }

TZRF8Object *TJvRegSetupModel::Relay() const
{
    TZRF8Object *o = Obj(0);
    // An object 0 of another type counts as no relay, so the state rows show "?" instead of
    // reading foreign bytes as flags.
    return o && o->ObjType == kRelayType ? o : nullptr;
}

TZRF8Object *TJvRegSetupModel::FloorObject() const
{
    TZRF8Object *o = Obj(light_ ? 1 : 3);
    return o && o->ObjType == kTempType ? o : nullptr;
}

void TJvRegSetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

void TJvRegSetupModel::SetManProg(bool on)
{
    Base.SetManProg(on);
    // Without this flag Apply would skip the base memory and the edit kept in Base would be lost;
    // the next three setters follow the same rule.
    ChangeConfig = true;
}

void TJvRegSetupModel::SetSearchIndex(int32_t index)
{
    Base.SetSearchIndex(index);
    ChangeConfig = true;
}

void TJvRegSetupModel::SetRetrActive(bool on)
{
    Base.SetRetrWordActive(on);
    ChangeConfig = true;
}

void TJvRegSetupModel::SetRetrItem(int32_t value)
{
    Base.SetRetrWordItem(value);
    ChangeConfig = true;
}

// The stored count is at most 15, so i + 1 stays inside the 16-byte array. Before any relay object
// is loaded the count is 0 and every byte reads as 0.
int32_t TJvRegSetupModel::CfgByte(int32_t i) const { return i >= 0 && i < shadow_[0] ? shadow_[size_t(i) + 1] : 0; }

void TJvRegSetupModel::SetCfgByte(int32_t i, int32_t v)
{
    // Bytes beyond what the object has are not written: OK copies only the object's own.
    if (i < 0 || i >= shadow_[0])
        return;
    shadow_[size_t(i) + 1] = uint8_t(v);
    ChangeObjConfig = true;
}

std::pair<int32_t, int32_t> TJvRegSetupModel::BarRange(TJvRegBar bar) const
{
    switch (bar) {
    case TJvRegBar::Load:
        return {0, 23};
    case TJvRegBar::OfflineTime:
        return {DebugMode() ? 60 : 1200, 7200};
    case TJvRegBar::FloorLimit:
    case TJvRegBar::OfflineTemp:
        return {0, 1000};
    case TJvRegBar::Hysteresis:
        return {0, 25};
    case TJvRegBar::FloorErr:
        return {1, 1080};
    case TJvRegBar::DutyCycle:
        return {0, 100};
    }
    return {0, 0};
}

int32_t TJvRegSetupModel::BarPosition(TJvRegBar bar) const
{
    // The stored value is converted to bar steps by integer division, so a period of 90 s gives
    // position 1. The clamp affects only the position: an offline time of 0 shows as 1200 outside
    // debug mode, while the shadow keeps 0 until the bar is set.
    int32_t v = 0;
    switch (bar) {
    case TJvRegBar::Load:
        v = Load();
        break;
    case TJvRegBar::OfflineTime:
        v = OfflineTime();
        break;
    case TJvRegBar::FloorLimit:
        v = FloorLimit() / 10;
        break;
    case TJvRegBar::OfflineTemp:
        v = OfflineTemp() / 10;
        break;
    case TJvRegBar::Hysteresis:
        v = Hysteresis() / 10;
        break;
    case TJvRegBar::FloorErr:
        v = FloorErrPeriod() / 60;
        break;
    case TJvRegBar::DutyCycle:
        v = DutyCycle();
        break;
    }
    const auto [lo, hi] = BarRange(bar);
    return std::clamp(v, lo, hi);
}

void TJvRegSetupModel::SetBar(TJvRegBar bar, int32_t position)
{
    const auto [lo, hi] = BarRange(bar);
    const int32_t p = std::clamp(position, lo, hi);
    // Writes the high byte first. A floor limit at position 285 becomes 2850, or 0x0B22, so byte 5
    // gets 0x0B and byte 6 gets 0x22. The largest value passed, 1080 * 60 = 64800, still fits 16
    // bits.
    auto set16 = [this](int32_t at, int32_t v) {
        SetCfgByte(at, (v >> 8) & 0xFF);
        SetCfgByte(at + 1, v & 0xFF);
    };
    switch (bar) {
    case TJvRegBar::Load:
        SetCfgByte(10, p);
        break;
    case TJvRegBar::OfflineTime:
        set16(3, p);
        break;
    case TJvRegBar::FloorLimit:
        set16(5, p * 10);
        break;
    case TJvRegBar::OfflineTemp:
        set16(7, p * 10);
        break;
    case TJvRegBar::Hysteresis:
        // The range ends at 25, so the product is at most 250 and fits the single byte; a wider
        // range would overflow it.
        SetCfgByte(9, p * 10);
        break;
    case TJvRegBar::FloorErr:
        set16(11, p * 60);
        break;
    case TJvRegBar::DutyCycle:
        // Bit 7 is not part of the duty and is carried over: 0x9E with a new position of 50
        // becomes 0xB2.
        SetCfgByte(13, (CfgByte(13) & 0x80) | p);
        break;
    }
}

QString TJvRegSetupModel::TempText(int32_t hundredths)
{
    // The sign goes in front of the whole number: -50 is -0.5 °C, which "0 div 100" would lose.
    const int32_t a = std::abs(hundredths);
    QString s = hundredths < 0 ? QStringLiteral("-") : QString();
    // The second decimal is added only when it is not zero: 2505 gives "25.0" and then "5", while
    // 2550 stops at "25.5".
    s += QString::number(a / 100) + QLatin1Char('.') + QString::number((a % 100) / 10);
    if (a % 10 != 0)
        s += QString::number(a % 10);
    return s + QStringLiteral(" \u00B0C");
}

QString TJvRegSetupModel::FloorFailureText(const QString &pattern) const
{
    const int32_t p = FloorErrPeriod();
    // The seven stored bits can hold up to 127, so the duty is limited before it is used as a
    // percentage.
    const int32_t d = std::clamp(DutyCycle(), 0, 100);
    QString text = pattern;
    auto fill = [&text](const QString &key, const QString &value) {
        const qsizetype at = text.indexOf(key);
        if (at >= 0)
            text.replace(at, key.size(), value);
    };
    fill(QStringLiteral("%1"), QString::number(d) + QStringLiteral(" %"));
    // Whole seconds, rounded down: a period of 3600 s at 30 % heats for 1080 s.
    fill(QStringLiteral("%2"), SecondsToTimeStr(0, true, double(p * d / 100)));
    fill(QStringLiteral("%3"), SecondsToTimeStr(0, true, double(p)));
    return text;
}

void TJvRegSetupModel::SetPwrOn(bool on)
{
    PwrOnRele1 = on;
    ChangeObjConfig = true;
}

std::vector<TJvRegSetupModel::TStateRow> TJvRegSetupModel::StateRows() const
{
    const pugi::xml_document *doc = prvek_ ? prvek_->lngSoubor : nullptr;
    auto l = [doc](const char *path) { return LngText(doc, QLatin1String(path)); };
    const QString unknown = QStringLiteral("?");
    std::vector<TStateRow> rows;
    const TZRF8Object *relay = Relay();
    const bool relayKnown = StateKnown(relay);
    const int32_t reg = relayKnown ? relay->MemState[4] : 0;
    rows.push_back({QStringLiteral("JVREG/State/RequiredRelayState"),
                    !relayKnown ? unknown : l((reg & 0x01) ? "State/RelayOn" : "State/RelayOff")});
    // The forced-off bit is tested before the output bit and wins over it. State 0x0B therefore
    // shows the relay as required on but actually forced off, while 0x09 shows it on in both rows.
    rows.push_back({QStringLiteral("JVREG/State/ActRelayState"), !relayKnown    ? unknown
                                                                 : (reg & 0x02) ? l("State/RelayForcedOff")
                                                                 : (reg & 0x08) ? l("State/RelayOn")
                                                                                : l("State/RelayOff")});
    auto value = [&](const TZRF8Object *o, const QString &unit, bool floor) {
        if (!StateKnown(o))
            return unknown;
        QString s = FloatToStrAuto(StateValue(o)) + unit;
        if (o->MemState[0] & 0x20)
            s += QLatin1Char(' ') + l("JVREG/State/InvalidSensor");
        if (floor && (o->MemState[0] & 0x02))
            s += QLatin1Char(' ') + l("JVREG/State/FloorOverFlow");
        return s;
    };
    rows.push_back({QStringLiteral("JVREG/Info/FloorTemp"), value(FloorObject(), QStringLiteral(" \u00B0C"), true)});
    if (!light_) {
        // Index 1 is the room sensor only in the full variant; in the light one FloorObject
        // already uses that index.
        const TZRF8Object *room = Obj(1);
        rows.push_back({QStringLiteral("JVREG/Info/AmbientTemp"),
                        value(room && room->ObjType == kTempType ? room : nullptr, QStringLiteral(" \u00B0C"), false)});
        const TZRF8Object *rh = nullptr;
        for (TZRF8Object *o = prvek_ ? prvek_->Objects : nullptr; o && !rh; o = o->Dalsi)
            if (o->ObjType == kRHType)
                rh = o;
        rows.push_back({QStringLiteral("JVREG/Info/AmbientRH"), value(rh, QStringLiteral(" %"), false)});
    }
    return rows;
}

QString TJvRegSetupModel::DebugText() const
{
    const TZRF8Object *relay = Relay();
    if (!StateKnown(relay))
        return QString();
    const int32_t s = relay->MemState[4];
    auto bit = [s](int n) { return QString::number((s >> n) & 1); };
    // The upper-casing covers just the two digits, so the "0x" stays lower case. For 0x4A the bits
    // FloorError, RelayOut and FloorOver are 1.
    return QStringLiteral("JvRegState = 0x") + QStringLiteral("%1").arg(s, 2, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral(" (FloorError=") + bit(6) + QStringLiteral(", DutyCycle=") + bit(5) +
           QStringLiteral(", OffRegOut=") + bit(4) + QStringLiteral(", RelayOut=") + bit(3) +
           QStringLiteral(", Offline=") + bit(2) + QStringLiteral(", FloorOver=") + bit(1) +
           QStringLiteral(", RegOut=") + bit(0) + QLatin1Char(')');
}

bool TJvRegSetupModel::ReadStates()
{
    if (!online_ || !prvek_)
        return false;
    for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi)
        if (o->MemStateState <= ObjRequest::StateRead)
            o->MemStateState = ObjRequest::ReadState;
    pollRunning_ = true;
    DeviceWork::Left();
    return true;
}

bool TJvRegSetupModel::Control(TControl c)
{
    if (!online_ || !prvek_)
        return false;
    for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi) {
        if (o->ObjType == kRelayType && o->Index == 0) {
            if (c == TControl::Read) {
                if (o->MemStateState <= ObjRequest::StateRead)
                    o->MemStateState = ObjRequest::ReadState;
                continue;
            }
            o->CMD.clear();
            // Unlike a read, an on or off command is set whatever request the relay has at that
            // moment. The sensors are asked for their state in the same pass.
            o->MemCMD = TBytes{c == TControl::On ? ShortCmd::On : ShortCmd::Off};
            o->MemStateState = ObjRequest::SendAndRead;
            prvek_->SetCMDIHoldTime(TReceiverStateFollow::HoldAfterCommandMs);
        } else if ((o->ObjType == kTempType || o->ObjType == kRHType) && o->MemStateState <= ObjRequest::StateRead) {
            o->MemStateState = ObjRequest::ReadState;
        }
    }
    pollRunning_ = true;
    DeviceWork::Left();
    return true;
}

void TJvRegSetupModel::Apply()
{
    if (!prvek_)
        return;
    if (ChangeLabels)
        prvek_->NastavNazev(-1, DeviceName);
    if (ChangeObjConfig) {
        for (TZRF8Object *o : regulators_) {
            const size_t n = std::min<size_t>(o->MemConfig.size(), ShadowSize - 1);
            std::copy_n(shadow_.begin() + 1, n, o->MemConfig.begin());
            // SetPwrOn changes only PwrOnRele1, not the shadow, so the bit must be merged after
            // the copy or the old one would return. With the box off, 0x21 becomes 0x01.
            if (o->Index == 0 && o->MemConfig.size() > 1)
                o->MemConfig[1] = uint8_t((o->MemConfig[1] & ~0x20) | (PwrOnRele1 ? 0x20 : 0));
            o->MemConfigState = MemState::Changed;
        }
    }
    if (ChangeConfig) {
        TCommonBaseSetup setup;
        // ManControl is passed on unchanged, as this model has no setter for it.
        Base.AddTo(setup, *prvek_, Base.ManControl);
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    prvek_->ZmenaZobrazeni = true;
}
