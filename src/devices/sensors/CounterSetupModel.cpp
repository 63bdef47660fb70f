/*
 * Edits the configuration of a two-channel counter on a shadow copy. The constructor loads names,
 * base bytes and up to 15 configuration bytes per object; the setters change the shadow and raise
 * one of three flags, and Apply writes back the parts whose flag is set. StateView, ReadStates and
 * SetCount bypass the shadow and work on the live objects at once. The functions in the Counter
 * namespace convert between bytes, numbers and typed text and keep no state.
 */
#include "devices/sensors/CounterSetupModel.h"

#include "base/Codings.h"
#include "devconfig/ElementSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <QLocale>
#include <cmath>
#include <cstring>

namespace Counter {

namespace {
// The mode is bits 5-2 of byte 2: 0x24 gives 9. A configuration that is too short counts as mode
// 0.
int32_t ModeOf(const std::vector<uint8_t> &config) { return config.size() >= 3 ? (config[2] >> 2) & 0x0F : 0; }

// A number with at most six decimals, without trailing zeros, in the locale's format.
QString Decimals6(double v)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString s = loc.toString(v, 'f', 6);
    const QChar dp = loc.decimalPoint().isEmpty() ? QLatin1Char('.') : loc.decimalPoint().at(0);
    // Zeros may be cut just behind a decimal point; without this test 100 would shrink to 1. With
    // it 2.500000 becomes 2.5 and 100.000000 becomes 100.
    if (s.contains(dp)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(dp))
            s.chop(1);
    }
    return s;
}

float FloatFromBits(uint32_t bits)
{
    float f = 0;
    // Copying the bytes keeps the bit pattern; a pointer cast would break C++ aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t BitsFromFloat(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A count from a value that is already >= 0: rounded half to even, none above 0xFFFFFFFF.
std::optional<uint32_t> RoundedCount(double v)
{
    if (!std::isfinite(v) || v < 0)
        return std::nullopt;
    const double r = std::nearbyint(v);
    // The limit is tested after rounding, so 4294967295.4 still passes. Converting a larger double
    // to uint32_t would be undefined.
    if (r > 4294967295.0)
        return std::nullopt;
    return uint32_t(r);
}
} // namespace

// The low byte of the word agrees with MessageType for the same mode, and bits 11-8 come from byte
// 8. Mode 4 with byte 8 = 0x0C gives 0x02020C05. Modes 0 and 3 contribute nothing but those four
// bits, and a foreign or short configuration gives 0.
uint32_t SensorTypeWord(const std::vector<uint8_t> &config)
{
    if (config.size() < 9 || config[0] != ObjType)
        return 0;
    const int32_t mode = ModeOf(config);
    uint32_t word = 0;
    if (mode == 1)
        word = 0x02020002;
    else if (mode == 2)
        word = 0x02020000;
    else if (mode >= 4)
        word = (mode & 1) ? 0x02020006 : 0x02020005;
    return word | (uint32_t(config[8] & 0x0F) << 8);
}

int32_t MessageType(const std::vector<uint8_t> &config)
{
    if (config.size() < 3 || config[0] != ObjType)
        return -1;
    const int32_t mode = ModeOf(config);
    switch (mode) {
    case 1:
        return 2;
    case 2:
        return 0;
    case 0:
    case 3:
        return -1;
    default:
        // From mode 4 on, bit 0 chooses what is sent: even modes give 5, odd ones 6.
        return (mode & 1) ? 6 : 5;
    }
}

// The sign carries the direction of the ratio: 1000 is shown as "1 : 1000" and -1000 as "1000 :
// 1".
QString MultiplierText(float m)
{
    if (m >= 0)
        return QStringLiteral("1 : ") + Decimals6(double(m));
    return Decimals6(-double(m)) + QStringLiteral(" : 1");
}

std::optional<float> ParseMultiplier(const QString &text)
{
    QString t = text;
    // Spaces are removed everywhere, so the text made by MultiplierText, with its spaces around
    // the colon, can be parsed again.
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return std::nullopt;
    // An unreadable term counts as 1; a zero or negative one is refused.
    auto term = [](const QString &s, double &v) {
        if (!TextToFloat(s, v))
            v = 1;
        return std::isfinite(v) && v > 0;
    };
    double a = 1, b = 1;
    const int32_t colon = int32_t(t.indexOf(QLatin1Char(':')));
    if (colon < 0) {
        if (!term(t, a))
            return std::nullopt;
    } else if (!term(t.left(colon), a) || !term(t.mid(colon + 1), b)) {
        return std::nullopt;
    }
    // The larger term is divided by the smaller, so the size is at least 1 and the sign tells
    // which side was larger: "1:10" gives 10, "10:1" gives -10. A lone "5" counts as "5:1" and
    // gives -5.
    const double m = b >= a ? b / a : -(a / b);
    const float f = float(m);
    // Two finite terms can still give a ratio too large for a float, which is refused here.
    if (!std::isfinite(f) || f == 0)
        return std::nullopt;
    return f;
}

std::optional<uint32_t> QuantityToCount(const QString &text, float m)
{
    if (!std::isfinite(m) || m == 0)
        return std::nullopt;
    double q = 0;
    if (!TextToFloat(text, q) || !std::isfinite(q) || q < 0)
        return std::nullopt;
    // A positive multiplier is quantity per count, a negative one counts per quantity: with 1000 a
    // quantity of 5000 is 5 counts, with -1000 a quantity of 2 is 2000 counts.
    return RoundedCount(m > 0 ? q / double(m) : q * -double(m));
}

std::optional<uint32_t> ParseCount(const QString &text)
{
    bool ok = false;
    // Whole numbers are tried first. Other text, such as "12.5", goes through the float path and
    // is rounded, here to 12; a negative number fails both ways.
    const qulonglong n = text.trimmed().toULongLong(&ok, 10);
    if (ok)
        return n <= 0xFFFFFFFFull ? std::optional<uint32_t>(uint32_t(n)) : std::nullopt;
    double v = 0;
    if (!TextToFloat(text, v))
        return std::nullopt;
    return RoundedCount(v);
}

// Builds three fixed bytes, the count with its high byte first, then the complement of those four
// bytes. A count of 0x102 ends in 00 00 01 02 FF FF FE FD.
std::vector<uint8_t> SetCountCommand(uint32_t count)
{
    std::vector<uint8_t> cmd{0x0A, 0xC0, 0x00};
    for (int32_t s = 24; s >= 0; s -= 8)
        cmd.push_back(uint8_t(count >> s));
    for (int32_t s = 24; s >= 0; s -= 8)
        cmd.push_back(uint8_t(~(count >> s)));
    return cmd;
}

} // namespace Counter

namespace {
// Configuration bytes 1-8 of the presets, as hex text, for objects 0 and 1.
struct TPresetBytes {
    int32_t Value;
    const char *Obj0;
    const char *Obj1;
    const char *Name0; // null: names unchanged
    const char *Name1;
};
const TPresetBytes kPresets[] = {
    {255, "D4D10000803F000C", "D4C50000803F000C", "", ""},
    {0xFF01, "D4D10000803F000C", "D4C50000803F000C", nullptr, nullptr},
    {0xFF31, "D4E500007AC43403", "D4FD00007AC4340C", "T1", "T2"},
    {0x0F40, "D4D5000080C01503", "D4C50000803F000C", "Vodomer [litry]", ""},
    {0x0F41, "D4D500007AC51603", "D4C50000803F000C", "Vodomer [m^3]", ""},
};
} // namespace

// Without an element the model stays empty. An object that is missing or of another type keeps
// Length 0, which makes HasObject false and the setters leave it alone.
TTCntSetupModel::TTCntSetupModel(TZRF8Element *Prvek, bool Online) : prvek_(Prvek), online_(Online)
{
    if (!prvek_)
        return;
    const TZRF8Mem &base = prvek_->MemBase;
    const int32_t n = base.Usable();
    Base.Load(prvek_);
    // The word spans bytes 38 and 39, so both must be present before it is read.
    if (n > 39)
        ShadowWizard = uint16_t(base.Mem[38] | (base.Mem[39] << 8));
    DeviceName = prvek_->Nazev(-1, false);
    for (int32_t i = 0; i < Counter::Objects; ++i) {
        ChannelNames[size_t(i)] = prvek_->Nazev(i, false);
        // A channel without a name counts as not named by the user, which later lets a preset name
        // it.
        DefLabel[size_t(i)] = ChannelNames[size_t(i)].isEmpty();
        TZRF8Object *o = Obj(i);
        if (!o || o->MemConfig.empty() || o->MemConfig[0] != Counter::ObjType)
            continue;
        TRow &row = RowRef(i);
        // Length keeps the object's full size, which may exceed the 15 bytes held in the shadow.
        row.Length = int32_t(o->MemConfig.size());
        for (int32_t b = 0; b < 15 && b < row.Length; ++b)
            row.Bytes[size_t(b)] = o->MemConfig[size_t(b)];
    }
    ChangeLabels = ChangeConfig = ChangeObjConfig = false;
}

TZRF8Object *TTCntSetupModel::Obj(int32_t i) const { return prvek_ ? prvek_->ObjectOfIndex(i) : nullptr; }

bool TTCntSetupModel::HasObject(int32_t i) const { return (i == 0 || i == 1) && Row(i).Length > 0; }

// From mode 4 on, the four bits hold three independent choices. Mode 11 splits into mode value 6
// (4 plus bit 1), condition 8 (bits 3-2) and send value 1 (bit 0). Modes 0 and 1 stand for
// themselves, and -1 means that no choice fits.
int32_t TTCntSetupModel::ModeValue(int32_t i) const
{
    const int32_t m = Mode(i);
    if (m > 3)
        return 4 + (m & 2);
    return m <= 1 ? m : -1;
}

int32_t TTCntSetupModel::ConditionValue(int32_t i) const { return Mode(i) > 3 ? Mode(i) & 12 : -1; }

int32_t TTCntSetupModel::SendValue(int32_t i) const { return Mode(i) > 3 ? Mode(i) & 1 : -1; }

uint32_t TTCntSetupModel::MultiplierBits(int32_t i) const
{
    const TRow &r = Row(i);
    return uint32_t(r.At(3)) | (uint32_t(r.At(4)) << 8) | (uint32_t(r.At(5)) << 16) | (uint32_t(r.At(6)) << 24);
}

float TTCntSetupModel::Multiplier(int32_t i) const { return Counter::FloatFromBits(MultiplierBits(i)); }

int32_t TTCntSetupModel::TransmissionValue(int32_t i) const
{
    const TRow &r = Row(i);
    // Both bits of 0x90 must be set for a transmission choice. Adding 16 keeps a choice whose top
    // bits are 00 apart from 0, which means off; top bits 11 give 192 + 16 = 208.
    return (r.At(1) & 0x90) == 0x90 ? (r.At(2) & 0xC0) + 16 : 0;
}

// Returns an input number, 1 or 2. With bit 1 of the mode set it is the object's own number, i +
// 1; with the bit clear it is the other one.
int32_t TTCntSetupModel::ConditionInput(int32_t i) const
{
    const bool other = Mode(i) & 2;
    if (i == 0)
        return other ? 1 : 2;
    return other ? 2 : 1;
}

// The byte setters all end here. Bytes outside the shadow or the object's real length are dropped
// silently, and the flag rises even when the value is unchanged. There is one flag for both
// objects.
void TTCntSetupModel::SetByte(int32_t i, int32_t b, uint8_t v)
{
    TRow &r = RowRef(i);
    if (b < 0 || b >= 15 || b >= r.Length)
        return;
    r.Bytes[size_t(b)] = v;
    ChangeObjConfig = true;
}

void TTCntSetupModel::SetMode(int32_t i, int32_t mode)
{
    // The mask 0xC3 keeps bits 7-6, which hold the transmission choice, and bits 1-0.
    SetByte(i, 2, uint8_t((Row(i).At(2) & 0xC3) | ((mode & 0x0F) << 2)));
}

void TTCntSetupModel::SetModeValue(int32_t i, int32_t v)
{
    if (v < 0)
        return;
    if (v > 3) {
        int32_t m = Mode(i);
        // Coming from a simple mode, 4 is the starting point, since bits 3-2 must not both be zero
        // in this group. Mode 1 with value 6 becomes 6, while mode 9 with value 6 becomes 11 and
        // keeps its condition and send bits.
        if (m < 4)
            m = 4;
        SetMode(i, (m & ~2) | (v & 2));
    } else {
        SetMode(i, v);
    }
}

void TTCntSetupModel::SetConditionValue(int32_t i, int32_t v)
{
    // Values up to 3 have neither condition bit set and would drop the mode below 4, so they are
    // ignored.
    if (v > 3)
        SetMode(i, (Mode(i) & ~12) | (v & 12));
}

void TTCntSetupModel::SetSendValue(int32_t i, int32_t v)
{
    if (v >= 0)
        SetMode(i, (Mode(i) & ~1) | (v & 1));
}

void TTCntSetupModel::SetMultiplierBits(int32_t i, uint32_t bits)
{
    // All-zero bits are the float 0, which cannot serve as a divisor, so the stored multiplier is
    // kept.
    if (bits == 0)
        return;
    // The low byte goes first: 1.0 is 0x3F800000 and is stored in bytes 3-6 as 00 00 80 3F.
    for (int32_t k = 0; k < 4; ++k)
        SetByte(i, 3 + k, uint8_t(bits >> (8 * k)));
}

bool TTCntSetupModel::SetTypedMultiplier(int32_t i, const QString &text)
{
    // Text that cannot be used returns false and leaves the stored multiplier as it was.
    const std::optional<float> m = Counter::ParseMultiplier(text);
    if (!m)
        return false;
    SetMultiplierBits(i, Counter::BitsFromFloat(*m));
    return true;
}

void TTCntSetupModel::SetPrefixValue(int32_t i, int32_t v)
{
    // Byte 7 is shared: the prefix has bits 7-5 and the unit bits 4-0, so each setter keeps the
    // other's part.
    if (v >= 0)
        SetByte(i, 7, uint8_t((Row(i).At(7) & 0x1F) | (v & 0xE0)));
}

void TTCntSetupModel::SetUnitValue(int32_t i, int32_t v)
{
    if (v >= 0)
        SetByte(i, 7, uint8_t((Row(i).At(7) & 0xE0) | (v & 0x1F)));
}

void TTCntSetupModel::SetTransmissionValue(int32_t i, int32_t v)
{
    if (v < 0)
        return;
    if (v == 0) {
        SetByte(i, 1, uint8_t(Row(i).At(1) & ~0x10));
        return;
    }
    SetByte(i, 1, uint8_t(Row(i).At(1) | 0x10));
    // The mask drops the 16 that TransmissionValue adds: 208 stores 0xC0 again. Switching off
    // leaves these two bits as they are.
    SetByte(i, 2, uint8_t((Row(i).At(2) & 0x3F) | (v & 0xC0)));
}

void TTCntSetupModel::SetRepeat(int32_t i, bool on)
{
    SetByte(i, 1, uint8_t(on ? Row(i).At(1) | 0x04 : Row(i).At(1) & ~0x04));
}

void TTCntSetupModel::SetAck(int32_t i, bool on)
{
    SetByte(i, 1, uint8_t(on ? Row(i).At(1) | 0x08 : Row(i).At(1) & ~0x08));
}

// The two water entries share one text key, so callers must tell them apart by value.
const std::vector<TTCntSetupModel::TPreset> &TTCntSetupModel::Presets()
{
    static const std::vector<TPreset> presets = {
        {QStringLiteral("ObjData/Config/ProtocolCS"), 0},     {QStringLiteral("ObjData/Config/ProtocolFactory"), 255},
        {QStringLiteral("T2CNT/Config/Preset01"), 0xFF01},    {QStringLiteral("T2CNT/Config/PresetElectrical"), 0xFF31},
        {QStringLiteral("T2CNT/Config/PresetWater"), 0x0F40}, {QStringLiteral("T2CNT/Config/PresetWater"), 0x0F41},
    };
    return presets;
}

// A negative value or one with a zero low byte just clears the preset word and leaves bytes and
// names alone. An unknown value returns false before anything has changed.
bool TTCntSetupModel::ApplyPreset(int32_t v)
{
    if (v < 0 || (v & 0xFF) == 0) {
        ShadowWizard = 0;
        ChangeConfig = true;
        return true;
    }
    const TPresetBytes *p = nullptr;
    for (const TPresetBytes &row : kPresets)
        if (row.Value == v)
            p = &row;
    if (!p)
        return false;
    const char *hex[2] = {p->Obj0, p->Obj1};
    const char *names[2] = {p->Name0, p->Name1};
    for (int32_t i = 0; i < Counter::Objects; ++i) {
        if (!HasObject(i))
            continue;
        const QByteArray bytes = QByteArray::fromHex(hex[i]);
        // The text starts at configuration byte 1, because byte 0 holds the object type and must
        // stay. A shorter object takes as many bytes as it has.
        for (int32_t b = 0; b < bytes.size() && 1 + b < Row(i).Length; ++b)
            SetByte(i, 1 + b, uint8_t(bytes[b]));
    }
    for (int32_t i = 0; i < Counter::Objects; ++i) {
        // The factory preset clears both names whatever they were; the others name only the
        // channels whose names the user has not given.
        if (v == 255)
            DefLabel[size_t(i)] = true;
        else if (!names[i] || !DefLabel[size_t(i)])
            continue;
        const QString name = QString::fromUtf8(names[i]);
        if (ChannelNames[size_t(i)] != name) {
            ChannelNames[size_t(i)] = name;
            ChangeLabels = true;
        }
    }
    ChangeObjConfig = true;
    // The factory preset is recorded as 0, like no preset at all.
    ShadowWizard = uint16_t(v == 255 ? 0 : v);
    ChangeConfig = true;
    return true;
}

void TTCntSetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

void TTCntSetupModel::SetChannelName(int32_t i, const QString &name)
{
    if (i < 0 || i >= Counter::Objects)
        return;
    ChannelNames[size_t(i)] = name;
    // From now on the name is the user's, and presets other than the factory one leave it alone.
    DefLabel[size_t(i)] = false;
    ChangeLabels = true;
}

void TTCntSetupModel::SetManProg(bool on)
{
    // This setter and the four after it pass the value to Base and raise ChangeConfig. A change
    // made directly on Base would not by itself make Apply write it.
    Base.SetManProg(on);
    ChangeConfig = true;
}

void TTCntSetupModel::SetManControl(bool on)
{
    Base.SetManControl(on);
    ChangeConfig = true;
}

void TTCntSetupModel::SetSearchIndex(int32_t index)
{
    Base.SetSearchIndex(index);
    ChangeConfig = true;
}

void TTCntSetupModel::SetRetrActive(bool on)
{
    Base.SetRetrWordActive(on);
    ChangeConfig = true;
}

void TTCntSetupModel::SetRetrItem(int32_t value)
{
    Base.SetRetrWordItem(value);
    ChangeConfig = true;
}

bool TTCntSetupModel::ConfigDiffers(int32_t i) const
{
    const TZRF8Object *o = Obj(i);
    // Since the change flag is common, an edit to one object makes both count as different.
    return o && HasObject(i) && (o->MemConfigState != MemState::Read || ChangeObjConfig);
}

TTCntSetupModel::TStateView TTCntSetupModel::StateView(int32_t i) const
{
    TStateView v;
    const TZRF8Object *o = Obj(i);
    if (!o || !HasObject(i))
        return v;
    v.Present = true;
    const TBytes &s = o->MemState;
    // Byte 0 holds the input state in bits 3-2 and the counting flag in bit 6; bytes 1-4 are the
    // quantity, 5 its unit and 6-9 the count, high byte first.
    if (s.size() >= 10) {
        v.HasState = true;
        const int32_t in = (s[0] >> 2) & 3;
        v.Input = in == 1 ? TInputState::Passive : in == 2 ? TInputState::Active : TInputState::Undetermined;
        v.Counting = s[0] & 0x40;
        v.Count = (uint32_t(s[6]) << 24) | (uint32_t(s[7]) << 16) | (uint32_t(s[8]) << 8) | s[9];
        const uint32_t q = (uint32_t(s[1]) << 24) | (uint32_t(s[2]) << 16) | (uint32_t(s[3]) << 8) | s[4];
        // The quantity field can hold either an integer or float bits. If it equals the count it
        // is shown as an integer; otherwise its bits are read as a float, so 0x3F800000 shows as
        // 1.
        v.Quantity = q == v.Count ? QString::number(q) : Counter::Decimals6(double(Counter::FloatFromBits(q)));
        v.QuantityUnit = s[5];
    }
    const bool idle = online_ && o->MemStateState == MemState::Read && prvek_ && prvek_->CMDIState == stCMDIOff;
    v.SetCountEnabled = idle;
    bool differs = false;
    // The second object also waits for the first one's configuration, not just for its own.
    for (int32_t k = 0; k <= i; ++k)
        differs |= ConfigDiffers(k);
    // A quantity needs a multiplier that can divide it.
    const float m = Multiplier(i);
    const bool usable = !QuantityMode(i) || (std::isfinite(m) && m != 0);
    v.SetQuantityEnabled = idle && !differs && usable;
    return v;
}

void TTCntSetupModel::ReadStates()
{
    if (!online_ || !prvek_)
        return;
    // Objects whose state value is above MemState::Read are skipped, so a request already set
    // there is not replaced.
    for (int32_t i = 0; i < Counter::Objects; ++i)
        if (TZRF8Object *o = Obj(i); o && HasObject(i) && o->MemStateState <= MemState::Read)
            o->MemStateState = MemState::ReadRequested;
    if (prvek_->CMDIState > 3)
        prvek_->CMDIState = stCMDIOff;
    DeviceWork::Left();
}

QString TTCntSetupModel::CountPromptText(int32_t i) const { return QString::number(StateView(i).Count); }

// The reverse of QuantityToCount: a count of 5 with multiplier 1000 prompts 5000, and 2500 with
// -1000 prompts 2.5.
QString TTCntSetupModel::QuantityPromptText(int32_t i) const
{
    const uint32_t count = StateView(i).Count;
    if (!QuantityMode(i))
        return QString::number(count);
    const double m = double(Multiplier(i));
    return Counter::Decimals6(m >= 0 ? count * m : count / -m);
}

std::optional<uint32_t> TTCntSetupModel::CountForQuantity(int32_t i, const QString &text) const
{
    // Outside quantity mode the typed text is the count itself and no multiplier is applied.
    if (QuantityMode(i))
        return Counter::QuantityToCount(text, Multiplier(i));
    return Counter::ParseCount(text);
}

bool TTCntSetupModel::SetCount(int32_t i, uint32_t count)
{
    TZRF8Object *o = Obj(i);
    if (!o || !HasObject(i))
        return false;
    // The command is in place before the state asks for a write. It goes to the live object
    // directly, so it does not wait for Apply.
    o->CMD = Counter::SetCountCommand(count);
    o->MemStateState = MemState::Write;
    DeviceWork::Left();
    return true;
}

void TTCntSetupModel::Apply()
{
    if (!prvek_)
        return;
    // Labels are written as a set: the device name under -1 and both channel names, even if one of
    // them changed.
    if (ChangeLabels) {
        prvek_->NastavNazev(-1, DeviceName);
        prvek_->NastavNazev(0, ChannelNames[0]);
        prvek_->NastavNazev(1, ChannelNames[1]);
    }
    if (ChangeObjConfig) {
        for (int32_t i = 0; i < Counter::Objects; ++i) {
            TZRF8Object *o = Obj(i);
            if (!o || !HasObject(i))
                continue;
            // Bytes beyond the shadow's 15 stay as they are.
            for (int32_t b = 0; b < 15 && b < int32_t(o->MemConfig.size()); ++b)
                o->MemConfig[size_t(b)] = Row(i).Bytes[size_t(b)];
            // Each present object is marked as changed, including one whose bytes are the same,
            // because ChangeObjConfig does not say which was edited.
            o->MemConfigState = MemState::Changed;
        }
    }
    if (ChangeConfig) {
        TCommonBaseSetup setup;
        // Manual control as its box holds it (the box is hidden: as read).
        Base.AddTo(setup, *prvek_, Base.ManControl);
        // The preset word is stored low byte first, as the constructor reads it: 0xFF31 puts 0x31
        // in byte 38 and 0xFF in byte 39.
        setup.Extra = {{38, uint8_t(ShadowWizard & 0xFF)}, {39, uint8_t(ShadowWizard >> 8)}};
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    // Set whether or not a flag was raised.
    prvek_->ZmenaZobrazeni = true;
}
