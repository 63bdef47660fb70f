/*
 * Edits a two-channel analog element's configuration in private copies and writes it back only on
 * Apply. The constructor copies four object images and the element's configuration memory; images
 * 0 and 1 hold the channels' value settings, images 2 and 3 the same channels' percent settings.
 * Getters decode bit fields and floats from these copies, while setters change just their own bits
 * and raise a change flag for that image or for the configuration memory. Apply uses those flags
 * to decide what is stored. A preset overwrites the value image, the percent image and the
 * parameter floats of a channel together.
 */
#include "devices/sensors/AnalogSetupModel.h"

#include "model/Element.h"
#include "model/Object.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace {

// Each row holds a type code and three hex masks: 10 bytes for the value object, 12 for the
// percent object and 24 for the six parameter floats. An "xx" pair leaves the byte already there,
// so byte 0 of both objects survives a preset.
const TAnalogPreset kPresets[] = {
    {AnalogInput::TypeNone, "xx800060080000000000", "xx80680A000000000000C842",
     "0000803F000000000000803F000000000000000000000000"},
    {AnalogInput::TypeU10V, "xx94216008000000000E", "xx80680A0000000000002041",
     "0000803F000000000000003F000090400000B04000000000"},
    {AnalogInput::TypeU3V, "xx94316008000000000E", "xx80680A0000000000004040",
     "0000803F00000000CDCCCC3DCDCCAC3F3333D33F00000000"},
    {AnalogInput::TypeR10k, "xx944360080000000012", "xx80680A0000000000401C46",
     "0000803F000000000000C84200A08C4500E0AB4500000000"},
    {AnalogInput::TypeR2k, "xx945460080000000012", "xx80680A000000000000FA44",
     "0000803F000000000000C842000061440080894400000000"},
    {AnalogInput::TypeI20mA, "xx9492600800000000CF", "xx80680A000000000000A041",
     "0000803F000000000000803F000010410000304100000000"},
    {AnalogInput::TypeTest, "xx94E11008000000000E", "xx80680A0000000000002041",
     "0000803F000000000000003F000090400000B04000000000"},
    {AnalogInput::TypePT1000, "xx945C61080000000004", "xx80680A000000000000C842",
     "0000803F000000000000003F000040400000A04000000000"},
    {AnalogInput::TypeNI1000, "xx945C62080000000004", "xx80680A000000000000C842",
     "0000803F000000000000003F000040400000A04000000000"},
};

// Returns -1 for a character that is no hex digit, which WriteMaskBytes takes as "keep this
// nibble".
int32_t HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

// Copies bytes instead of casting the pointer because the floats may lie at unaligned offsets,
// such as 5 in the value object.
float GetFloat(const uint8_t *p)
{
    float f = 0;
    std::memcpy(&f, p, 4);
    return f;
}

// Returns true only when something was written, so callers raise their flag just for real changes.
// The byte comparison makes 0.0 and -0.0 differ; a NaN never equals itself and so always counts as
// a change.
bool PutFloat(uint8_t *p, float v)
{
    if (GetFloat(p) == v && std::memcmp(p, &v, 4) == 0)
        return false;
    std::memcpy(p, &v, 4);
    return true;
}

// Offset of parameter k of channel c. A channel takes 72 bytes from offset 8: 48 of table points,
// then six 4-byte floats. Channel 1, parameter 2 is at 56 + 72 + 8 = 136.
int32_t ParamAt(int32_t c, int32_t k) { return 0x38 + 72 * c + 4 * k; }

} // namespace

TAnalogSetupModel::TAnalogSetupModel(TZRF8Element *element, bool online) : Online(online), element_(element)
{
    Base.SetElementExt(element, online, -1);
    if (!element)
        return;
    element->GetFWParams(true);
    for (int32_t i = 0; i < 4; ++i) {
        const TZRF8Object *o = element->ObjectOfIndex(i);
        if (!o)
            continue;
        // The smaller of the two sizes bounds the copy, so a short image fills only the start of
        // the working copy and a long one is cut.
        const int32_t n = std::min<int32_t>(int32_t(o->MemConfig.size()), ObjBytes);
        ObjLength[size_t(i)] = n;
        std::copy_n(o->MemConfig.begin(), n, NastaveniKanalu[size_t(i)].begin());
    }
    const int32_t nc = std::min<int32_t>(int32_t(element->MemConfig.Mem.size()), CfgBytes);
    std::copy_n(element->MemConfig.Mem.begin(), nc, CfgMem.begin());
}

// A channel counts as present when byte 0 is nonzero and bit 7 of byte 1 is set; the length test
// ensures both bytes really came from the object.
bool TAnalogSetupModel::Present(int32_t c) const
{
    return c >= 0 && c < 2 && ObjLength[size_t(c)] >= 2 && NastaveniKanalu[size_t(c)][0] != 0 &&
           (NastaveniKanalu[size_t(c)][1] & 0x80);
}

std::vector<int32_t> TAnalogSetupModel::Channels() const
{
    std::vector<int32_t> out;
    for (int32_t c = 0; c < 2; ++c)
        if (Present(c))
            out.push_back(c);
    return out;
}

// Joins the low nibble of byte 3, as bits 8-11, with byte 2 less its bit 3, which is the compare
// inversion. Bytes 0x5C and 0x61 give 0x154.
int32_t TAnalogSetupModel::InputTypeCode(int32_t c) const
{
    const auto &o = NastaveniKanalu[size_t(c)];
    return ((o[3] & 0x0F) << 8) | (o[2] & 0xF7);
}

// The low nibble of byte 3 also holds the transformation, so choosing a function or table alters
// the full code. When no preset has the full code, the low byte alone names the input type.
int32_t TAnalogSetupModel::KnownInputType(int32_t c) const
{
    const int32_t code = InputTypeCode(c);
    return PresetOf(code) ? code : (code & 0xFF);
}

void TAnalogSetupModel::SetInputType(int32_t c, int32_t code)
{
    B(c, 2) = uint8_t((B(c, 2) & 0x08) | (code & 0xF7));
    // A code with upper bits sets the transformation along with the type. One without them keeps
    // the current function or table and drops only a thermometer characteristic that no longer
    // fits.
    if (code >> 8)
        B(c, 3) = uint8_t((B(c, 3) & 0xF0) | ((code >> 8) & 0x0F));
    else if ((Transformation(c) == AnalogInput::TrPT1000 || Transformation(c) == AnalogInput::TrNI1000) &&
             (code & 7) < 3)
        B(c, 3) = uint8_t(B(c, 3) & 0xF0); // a thermometer's characteristic means nothing on U or I
    ChangeObjConfig[size_t(c)] = true;
}

const TAnalogPreset *TAnalogSetupModel::PresetOf(int32_t code)
{
    for (const TAnalogPreset &p : kPresets)
        if (p.Code == code)
            return &p;
    return nullptr;
}

// Looks up the type now set in the copy, so SetInputType has to come first. Transformation, unit,
// correction and percent levels are replaced too; with an unknown type nothing changes and false
// is returned.
bool TAnalogSetupModel::ApplyInputPreset(int32_t c)
{
    const TAnalogPreset *p = PresetOf(KnownInputType(c));
    if (!p)
        return false;
    WriteMaskBytes(NastaveniKanalu[size_t(c)].data(), ObjBytes, p->Value);
    WriteMaskBytes(NastaveniKanalu[size_t(c + 2)].data(), ObjBytes, p->Percent);
    WriteMaskBytes(CfgMem.data() + ParamAt(c, 0), 24, p->Params);
    // The recorded lengths grow to cover the bytes the masks just filled, 10 and 12.
    ObjLength[size_t(c)] = std::max<int32_t>(ObjLength[size_t(c)], 10);
    ObjLength[size_t(c + 2)] = std::max<int32_t>(ObjLength[size_t(c + 2)], 12);
    ChangeObjConfig[size_t(c)] = ChangeObjConfig[size_t(c + 2)] = true;
    ChangeCfgMem = true;
    return true;
}

void TAnalogSetupModel::SetTransformation(int32_t c, int32_t t)
{
    B(c, 3) = uint8_t((B(c, 3) & 0xF0) | (t & 0x0F));
    ChangeObjConfig[size_t(c)] = true;
}

std::vector<int32_t> TAnalogSetupModel::TransformItems(int32_t c) const
{
    std::vector<int32_t> items{AnalogInput::TrNone};
    // Bit 3 is already masked out of the type code, so this tests the low three bits of byte 2
    // whatever the compare inversion is.
    if ((InputTypeCode(c) & 0x0F) == 4) {
        items.push_back(AnalogInput::TrPT1000);
        items.push_back(AnalogInput::TrNI1000);
    }
    items.push_back(AnalogInput::TrFcn);
    items.push_back(AnalogInput::TrTable1);
    if ((CfgMem[0] & 0x7F) <= 8)
        items.push_back(AnalogInput::TrTable2);
    return items;
}

// The prefix is passed in place in bits 5-7, not as a shifted index, and shares byte 9 with the
// unit in bits 0-4.
void TAnalogSetupModel::SetUnitPrefix(int32_t c, int32_t prefix)
{
    B(c, 9) = uint8_t((B(c, 9) & 0x1F) | (prefix & 0xE0));
    ChangeObjConfig[size_t(c)] = true;
}

void TAnalogSetupModel::SetUnit(int32_t c, int32_t unit)
{
    B(c, 9) = uint8_t((B(c, 9) & 0xE0) | (unit & 0x1F));
    ChangeObjConfig[size_t(c)] = true;
}

// Packs mode bits from two bytes into one code: byte 1 masked with 0x14 goes to the high byte,
// byte 4 masked with 0x0C to the low one. Bytes 0x94 and 0x08 give 0x1408; SetTxMode splits it the
// same way.
int32_t TAnalogSetupModel::TxMode(int32_t c) const
{
    return ((NastaveniKanalu[size_t(c)][1] & 0x14) << 8) | (NastaveniKanalu[size_t(c)][4] & 0x0C);
}

void TAnalogSetupModel::SetTxMode(int32_t c, int32_t code)
{
    B(c, 1) = uint8_t((B(c, 1) & ~0x14) | ((code >> 8) & 0x14));
    B(c, 4) = uint8_t((B(c, 4) & ~0x0C) | (code & 0x0C));
    ChangeObjConfig[size_t(c)] = true;
}

// The period index fills the high nibble of byte 3, next to the transformation, and is cut to
// 0-15.
void TAnalogSetupModel::SetTxPeriod(int32_t c, int32_t index)
{
    B(c, 3) = uint8_t((B(c, 3) & 0x0F) | ((index & 0x0F) << 4));
    ChangeObjConfig[size_t(c)] = true;
}

// Same code layout as TxMode, but the percent object keeps its low mode bits in byte 2, whose high
// nibble is the period.
int32_t TAnalogSetupModel::PercTxMode(int32_t c) const
{
    const auto &o = NastaveniKanalu[size_t(c + 2)];
    return ((o[1] & 0x14) << 8) | (o[2] & 0x0C);
}

void TAnalogSetupModel::SetPercTxMode(int32_t c, int32_t code)
{
    B(c + 2, 1) = uint8_t((B(c + 2, 1) & ~0x14) | ((code >> 8) & 0x14));
    B(c + 2, 2) = uint8_t((B(c + 2, 2) & ~0x0C) | (code & 0x0C));
    ChangeObjConfig[size_t(c + 2)] = true;
}

void TAnalogSetupModel::SetPercTxPeriod(int32_t c, int32_t index)
{
    B(c + 2, 2) = uint8_t((B(c + 2, 2) & 0x0F) | ((index & 0x0F) << 4));
    ChangeObjConfig[size_t(c + 2)] = true;
}

void TAnalogSetupModel::SetCompareInverted(int32_t c, bool on)
{
    B(c, 2) = uint8_t(on ? (B(c, 2) | 0x08) : (B(c, 2) & ~0x08));
    ChangeObjConfig[size_t(c)] = true;
}

// The correction is a float in bytes 5-8 of the value object, just before the unit byte.
float TAnalogSetupModel::Correction(int32_t c) const { return GetFloat(NastaveniKanalu[size_t(c)].data() + 5); }

bool TAnalogSetupModel::SetCorrection(int32_t c, float v)
{
    if (!PutFloat(NastaveniKanalu[size_t(c)].data() + 5, v))
        return false;
    ChangeObjConfig[size_t(c)] = true;
    return true;
}

float TAnalogSetupModel::Param(int32_t c, int32_t k) const { return GetFloat(CfgMem.data() + ParamAt(c, k)); }

bool TAnalogSetupModel::SetParam(int32_t c, int32_t k, float v)
{
    if (!PutFloat(CfgMem.data() + ParamAt(c, k), v))
        return false;
    ChangeCfgMem = true;
    return true;
}

// The percent object holds the bottom level in bytes 4-7 and the top level in bytes 8-11.
float TAnalogSetupModel::PercLevel(int32_t c, bool top) const
{
    return GetFloat(NastaveniKanalu[size_t(c + 2)].data() + (top ? 8 : 4));
}

bool TAnalogSetupModel::SetPercLevel(int32_t c, bool top, float v)
{
    if (!PutFloat(NastaveniKanalu[size_t(c + 2)].data() + (top ? 8 : 4), v))
        return false;
    ChangeObjConfig[size_t(c + 2)] = true;
    return true;
}

// Works nibble by nibble: mask "x4" on 0x95 gives 0x94. It stops at the end of the mask or after
// size bytes, and an unpaired last character is ignored.
void TAnalogSetupModel::WriteMaskBytes(uint8_t *dest, int32_t size, const char *mask)
{
    for (int32_t i = 0; mask[2 * i] && mask[2 * i + 1] && i < size; ++i) {
        const int32_t hi = HexDigit(mask[2 * i]), lo = HexDigit(mask[2 * i + 1]);
        uint8_t b = dest[i];
        if (hi >= 0)
            b = uint8_t((b & 0x0F) | (hi << 4));
        if (lo >= 0)
            b = uint8_t((b & 0xF0) | lo);
        dest[i] = b;
    }
}

// Gives the table index 0 or 1, or -1 when the transformation uses no table; this relies on the
// second table's code directly following TrTable1.
int32_t TAnalogSetupModel::TableUsed(int32_t c) const
{
    const int32_t t = Transformation(c) - AnalogInput::TrTable1;
    return (t == 0 || t == 1) ? t : -1;
}

void TAnalogSetupModel::SetCfgBytes(const TBytes &cfg)
{
    const int32_t n = std::min<int32_t>(int32_t(cfg.size()), CfgBytes);
    // The comparison must precede the copy, or a difference could no longer be seen. An input
    // shorter than the copy leaves the remaining bytes as they were.
    if (!std::equal(cfg.begin(), cfg.begin() + n, CfgMem.begin()))
        ChangeCfgMem = true;
    std::copy_n(cfg.begin(), n, CfgMem.begin());
}

bool TAnalogSetupModel::Apply()
{
    if (!element_)
        return false;
    // The base settings go first; if they are refused, no object or configuration memory is
    // written below.
    if (Base.ApplyShadow(0) != SetupApply::Ok)
        return false;
    for (int32_t i = 0; i < 4; ++i) {
        TZRF8Object *o = element_->ObjectOfIndex(i);
        if (!o || !ChangeObjConfig[size_t(i)])
            continue;
        // A changed object also forces the configuration memory to be stored and marked, so this
        // loop has to run before the flag is tested.
        ChangeCfgMem = true;
        const int32_t n = std::min<int32_t>(int32_t(o->MemConfig.size()), ObjBytes);
        std::copy_n(NastaveniKanalu[size_t(i)].begin(), n, o->MemConfig.begin());
        o->MemConfigState = MemState::Changed;
    }
    if (ChangeCfgMem) {
        const int32_t n = std::min<int32_t>(int32_t(element_->MemConfig.Mem.size()), CfgBytes);
        std::copy_n(CfgMem.begin(), n, element_->MemConfig.Mem.begin());
        element_->MemConfig.State = MemState::Changed;
    }
    element_->ZmenaZobrazeni = 1;
    return true;
}

namespace {
QString HexBytes(const uint8_t *p, int32_t n, const QString &sep)
{
    QStringList out;
    for (int32_t i = 0; i < n; ++i)
        out << QStringLiteral("%1").arg(p[i], 2, 16, QLatin1Char('0')).toUpper();
    return out.join(sep);
}
} // namespace

// Three lines of hex: both object images with the first nine configuration bytes, then the eight
// table points as 2 + 4 bytes, then the six parameters. Brackets mark configuration bytes c and 4
// + c, the ones picked out for this channel.
QString TAnalogSetupModel::DebugText(int32_t c) const
{
    if (c < 0 || c > 1)
        return QString();
    const auto &oa = NastaveniKanalu[size_t(c)];
    const auto &op = NastaveniKanalu[size_t(c + 2)];
    QStringList cfg;
    for (int32_t i = 0; i <= 8; ++i) {
        const QString b = HexBytes(&CfgMem[size_t(i)], 1, QString());
        cfg << ((i == c || i == 4 + c) ? QLatin1Char('[') + b + QLatin1Char(']') : b);
    }
    // Channel c's block: 8 table points of 6 bytes, then the parameter block.
    const int32_t table = 8 + 72 * c, params = 0x38 + 72 * c;
    QStringList points;
    for (int32_t k = 0; k < 8; ++k) {
        const uint8_t *pt = &CfgMem[size_t(table + 6 * k)];
        points << HexBytes(pt, 2, QString()) + QLatin1Char(':') + HexBytes(pt + 2, 4, QString());
    }
    QStringList values;
    for (int32_t k = 0; k < 6; ++k)
        values << HexBytes(&CfgMem[size_t(params + 4 * k)], 4, QString());
    return QStringLiteral("OA:") + HexBytes(oa.data(), 10, QStringLiteral(" ")) + QStringLiteral("             OP:") +
           HexBytes(op.data(), 12, QStringLiteral(" ")) + QStringLiteral("      CFG:") + cfg.join(QLatin1Char(' ')) +
           QLatin1Char('\n') + points.join(QLatin1Char(',')) + QLatin1Char('\n') + values.join(QLatin1Char(','));
}

// Prints the current bytes as a mask-writing statement, with which choosing the value object,
// percent object or parameters. Object masks start with "xx" and continue from byte 1, the same
// form as the preset table's; other values of which give an empty string.
QString TAnalogSetupModel::DebugPresetLine(int32_t c, int32_t which) const
{
    if (c < 0 || c > 1)
        return QString();
    switch (which) {
    case 0:
        return QStringLiteral("   WriteMaskBytes(NastaveniKanalu[index,0],'xx") +
               HexBytes(&NastaveniKanalu[size_t(c)][1], 9, QString()) + QStringLiteral("');");
    case 1:
        return QStringLiteral("   WriteMaskBytes(NastaveniKanalu[2+index,0],'xx") +
               HexBytes(&NastaveniKanalu[size_t(c + 2)][1], 11, QString()) + QStringLiteral("');");
    case 2:
        return QStringLiteral("   WriteMaskBytes(CfgMem[$38+72*index],'") +
               HexBytes(&CfgMem[size_t(0x38 + 72 * c)], 24, QString()) + QStringLiteral("');");
    default:
        return QString();
    }
}
