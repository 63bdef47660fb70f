/*
 * Holds the contents of a regulator link's special action and converts them between record bytes
 * and the choices of an editor. Load unpacks bytes 9 to 15 according to the function in byte 8 and
 * the layout, and Write packs them again. In between, one table of descriptors drives the
 * configuration write: it yields the parameters, then the values of the chosen parameter, and item
 * numbers carry the very bits that go back into WriteCfg. Context, above all its Version, must be
 * set before the lists are built, because it decides which rows exist.
 */
#include "devices/lightreg/TrVzRegliAction79.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"

#include <QStringList>

#include <algorithm>
#include <QStringList>

using namespace RegliSpecial;

namespace {

QString Lng(const QString &path) { return LngText(path); }

QString Joined(const char *a, const char *b)
{
    return Lng(QString::fromLatin1(a)) + QLatin1Char(' ') + Lng(QString::fromLatin1(b));
}

QString ParamName(int32_t n)
{
    return Lng(QStringLiteral("Regli/Control/SpecialWriteCfg/ParamName") + QString::number(n));
}

QString ParamNameWith(int32_t n, const char *unitPath)
{
    return ParamName(n) + QLatin1Char(' ') + Lng(QString::fromLatin1(unitPath));
}

QString Hex(uint32_t v, int32_t digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

// Adds an item unless its value is listed already.
void PutItem(TRegliItems &items, const QString &text, int32_t value)
{
    // Several table rows lead to the same parameter or value; the first text given for a number is
    // the one that stays.
    if (std::none_of(items.begin(), items.end(), [value](const auto &i) { return i.second == value; }))
        items.emplace_back(text, value);
}

// Bits of a descriptor that go into an item's number: the kind (29-28) and bits 15-10. The sender
// mask leaves out bits 11-10, which PutSenderItems fills itself, and kValueBits adds the measured
// flag in bit 23.
constexpr uint32_t kPlainValueMask = 0x3000FC00;
constexpr uint32_t kSenderValueMask = 0x3000F000;
constexpr uint32_t kValueBits = 0x3080FC00;

} // namespace

namespace RegliSpecial {

const std::array<TWriteCfgRow, WriteCfgRows> &WriteCfgTable()
{
    // Bits 31-30 of a descriptor are the lowest version that knows the row, bits 29-28 the kind,
    // bits 21-16 the parameter index, bits 14-12 the sender scale. 0x92410C00 thus needs version 2
    // and is kind 1, index 1. The second number holds, from its top byte down, the lowest value,
    // the highest value and the starting value: 0x80FFFF runs from 128 to 255 and starts at 255.
    // Row order is also list order, so measured and sender rows stay ahead of plain ones.
    static const std::array<TWriteCfgRow, WriteCfgRows> table = {{
        {0x00000000, 0x000000}, // none
        {0x52C10000, 0x00C8C8}, // name 1, percent: measured
        {0x92410C00, 0x00C8C8}, //   from the sender
        {0x52410000, 0x00C8C8}, //   levels
        {0x50C20000, 0x00FFB0}, // name 2, light level: measured
        {0x90421C00, 0x00FFB0}, //   from the sender, x 10 lux
        {0x50420000, 0x00F8B0}, //   light codes
        {0x91520C00, 0x000801}, // name 2, curve: from the sender
        {0x51520000, 0x000801}, //   curves
        {0x52E20000, 0x00C8C8}, // name 2, percent: measured
        {0x92620C00, 0x00C8C8}, //   from the sender
        {0x52620000, 0x00C8C8}, //   levels
        {0x50C60000, 0x00FFB0}, // name 6, light level
        {0x90461C00, 0x00FFB0},
        {0x50460000, 0x00F8B0},
        {0x91560C00, 0x000801}, // name 6, curve
        {0x51560000, 0x000801},
        {0x52E60000, 0x00C8C8}, // name 6, percent
        {0x92660C00, 0x00C8C8},
        {0x52660000, 0x00C8C8},
        {0x50C30000, 0x00FFB0}, // name 3, light level
        {0x90431C00, 0x00FFB0},
        {0x50430000, 0x00F8B0},
        {0x91530C00, 0x000801}, // name 3, curve
        {0x51530000, 0x000801},
        {0x52E30000, 0x00C8C8}, // name 3, percent
        {0x92630C00, 0x00C8C8},
        {0x52630000, 0x00C8C8},
        {0x50C70000, 0x00FFB0}, // name 7, light level
        {0x90471C00, 0x00FFB0},
        {0x50470000, 0x00F8B0},
        {0x91570C00, 0x000801}, // name 7, curve
        {0x51570000, 0x000801},
        {0x52E70000, 0x00C8C8}, // name 7, percent
        {0x92670C00, 0x00C8C8},
        {0x52670000, 0x00C8C8},
        {0x95045C00, 0x00FF00}, // name 4, percent: from the sender, V-100
        {0x55040000, 0x00FF00}, //   offsets
        {0xA2090C00, 0x00C800}, // minimum level: from the sender
        {0xA2090000, 0x00C800}, //   levels
        {0xA40A4C00, 0x47C8C8}, // maximum level: from the sender
        {0xA40A0000, 0x80FFFF}, //   values 255-128
        {0xA60E2C00, 0x00FF2F}, // dimm time: from the sender, x 1 s
        {0xA60E3C00, 0x00FF2F}, //   from the sender, x 1 min
        {0xA60E0000, 0x00FF2F}, //   time codes
        {0xA6102C00, 0x00FF41}, // normal-level time
        {0xA6103C00, 0x00FF41},
        {0xA6100000, 0x00FF41},
        {0xA60F2C00, 0x00FF4B}, // low-level time
        {0xA60F3C00, 0x00FF4B},
        {0xA60F0000, 0x00FF4B},
        {0xA7040C07, 0x000700}, // automatic set-up: from the sender
        {0xA7040007, 0x000700}, //   variants
        {0, 0},
        {0, 0},
        {0, 0},
    }};
    return table;
}

uint32_t RowDescriptor(int32_t row, int32_t version)
{
    if (row < 0 || row >= WriteCfgRows)
        return 0;
    const uint32_t d = WriteCfgTable()[size_t(row)].Descriptor;
    // A row above the given version reads as 0, just like an empty row, so callers need one test
    // for both. 0x92410C00 shifted by 30 gives 2 and is hidden from version 1.
    return int32_t(d >> 30) > version ? 0 : d;
}

QString SpecialParamText(uint32_t key)
{
    // Key 0 stands for no configuration write.
    if (key == 0)
        return QStringLiteral("-");
    const int32_t kind = int32_t((key >> 28) & 3);
    const int32_t index = int32_t((key >> 16) & 0x3F);
    const int32_t keyByte = int32_t(key & 0xFF);
    if (kind == 1) {
        switch (index) {
        case 0x01:
        case 0x04:
            return ParamNameWith(index, "Regli/Control/SpecialWriteCfg/PercentValue");
        case 0x02:
        case 0x03:
        case 0x06:
        case 0x07:
            return ParamNameWith(index, "Regli/Control/SpecialWriteCfg/LightLevel");
        case 0x12:
        case 0x13:
        case 0x16:
        case 0x17:
            // The low four bits are the name's number and the rest tells the unit: index 0x12 is
            // name 2 as a curve, 0x22 is name 2 as a percentage.
            return ParamNameWith(index & 0xF, "Regli/Control/SpecialWriteCfg/CurveIndex");
        case 0x22:
        case 0x23:
        case 0x26:
        case 0x27:
            return ParamNameWith(index & 0xF, "Regli/Control/SpecialWriteCfg/PercentValue");
        default:
            break;
        }
    } else if (kind == 2) {
        switch (index) {
        case 0x04:
            if (keyByte <= 7)
                return Lng(QStringLiteral("Regli/Config/AutoSetup"));
            break;
        case 0x09:
            return Joined("Regli/Config/MinLevel", "Regli/Control/SpecialWriteCfg/PercentValue");
        case 0x0A:
            return Joined("Regli/Config/MaxLevel", "Regli/Control/SpecialWriteCfg/PercentValue");
        // No table row has this index, so the text serves a key that came in from a loaded record.
        case 0x0B:
            return ParamNameWith(4, "Regli/Control/SpecialWriteCfg/PercentValue");
        case 0x0E:
            return Lng(QStringLiteral("Regli/Control/SetDimmTime"));
        case 0x0F:
            return Lng(QStringLiteral("Regli/Control/SetLowTime"));
        case 0x10:
            return Lng(QStringLiteral("Regli/Control/SetHighTime"));
        default:
            break;
        }
    }
    // An unknown key is shown by its index and low byte: index 0x04 with low byte 0x09 gives
    // 0x0409.
    return QStringLiteral("0x") + Hex(uint32_t(index << 8) + uint32_t(keyByte), 4);
}

QString SpecialModeText(int32_t mode)
{
    // Mode -1 asks for the heading, whose four parts stand in the same order as the parts of the
    // text built below.
    if (mode == -1)
        return QStringList{Lng(QStringLiteral("Regli/Control/RegliMode")), Lng(QStringLiteral("Control/SetDimmTime")),
                           Lng(QStringLiteral("Control/SetHighTime")), Lng(QStringLiteral("Control/SetLowTime"))}
            .join(QStringLiteral(" / "));
    if (mode == 0)
        return QStringLiteral("-");
    const int32_t m = mode & 7;
    const QString modeText =
        m > 5 ? QStringLiteral("?") : Lng(QStringLiteral("Regli/Control/RegliMode") + QString::number(m));
    auto timer = [](int32_t bits) {
        return Lng(QStringLiteral("Regli/Control/SetXXXTime") + QString::number(bits & 3));
    };
    // Bits 2-0 are the mode and bits 9-8, 7-6 and 5-4 the three timers. 0x0A1 gives mode 1 and
    // timer settings 0, 2 and 2.
    return QStringList{modeText, timer(mode >> 8), timer(mode >> 6), timer(mode >> 4)}.join(QStringLiteral(" / "));
}

int32_t NextModePreset(int32_t mode)
{
    // The presets form a ring of twelve states that starts at 0 and returns there from 0x005. A
    // combination outside the ring also goes to 0, so repeated calls get into the ring from there.
    switch (mode & ModeBits) {
    case 0x000:
        return 0x002; // off
    case 0x002:
        return 0x152; // off, all three timers reset
    case 0x152:
        return 0x001; // automatic
    case 0x001:
        return 0x0A1; // automatic, normal and low timers with their configured times
    case 0x0A1:
        return 0x021; // automatic, low timer configured
    case 0x021:
        return 0x150; // all timers reset
    case 0x150:
        return 0x0A0; // normal and low timers configured
    case 0x0A0:
        return 0x020; // low timer configured
    case 0x020:
        return 0x003; // low level
    case 0x003:
        return 0x004; // normal level
    case 0x004:
        return 0x005; // dimming
    default:
        return 0;
    }
}

} // namespace RegliSpecial

// ---- record bytes ----

void TTrVzRegliSpecial::Load(const std::array<uint8_t, 16> &rec, TLayout layout)
{
    // Everything is cleared first, because most branches fill only some fields and nothing of the
    // previous record may remain.
    On = Off = 0;
    WriteCfg = 0;
    WriteCfgValue = 0;
    Mode = 0;
    CheckCS = 0;
    const int32_t fnc = rec[8];
    switch (layout) {
    case TLayout::Older:
        if (fnc == FncSpecial)
            On = Off = rec[10];
        break;
    case TLayout::Second:
        if (fnc == FncSpecial) {
            On = Off = rec[10];
            // Bits 5-4 of byte 10 are the kind, and without them no write is stored. Bytes 10, 11,
            // 15 and 13 make up WriteCfg from the top down: 0x10, 0x41, 0x0C and 0x00 become
            // 0x10410C00. On keeps the kind bits as well, and Write masks them out again.
            if (rec[10] & 0x30) {
                WriteCfg = (uint32_t(rec[10] & 0x30) << 24) + (uint32_t(rec[11]) << 16) +
                           (uint32_t(rec[15] & 0xFC) << 8) + rec[13];
                WriteCfgValue = rec[12];
            }
            // Byte 15 is shared: its low two bits are bits 9-8 of the mode, and the upper six
            // belong to WriteCfg.
            Mode = uint16_t(((rec[15] & 3) << 8) + rec[14]);
            CheckCS = rec[9] & 0x1F;
        } else if (fnc == FncSpecialOnOff) {
            On = rec[10];
            Off = rec[11];
        }
        break;
    case TLayout::First:
        // Every action of this layout keeps the coupling and offset bits in byte 9.
        On = rec[9] & 0x0F;
        if (fnc == FncSpecial)
            On = uint8_t(On | (rec[10] & 0xF0));
        Off = On;
        // 0x7A writes its two sides into bytes 10 and 11: read them back from there, so that a
        // record opened again keeps its transmit requests and its off side.
        if (fnc == FncSpecialOnOff) {
            On = uint8_t(On | (rec[10] & 0xC0));
            Off = rec[11];
        }
        break;
    }
}

void TTrVzRegliSpecial::Write(std::array<uint8_t, 16> &rec, int32_t fnc, TLayout layout, uint8_t stdx) const
{
    // For another function the record stays untouched. Byte 8 is not written here either, so the
    // caller has to set the function.
    if (fnc != FncSpecial && fnc != FncSpecialOnOff)
        return;
    // Unused bytes must end up as zero, and the or into byte 15 further down relies on this too.
    for (int32_t i = 10; i <= 15; ++i)
        rec[size_t(i)] = 0;
    switch (layout) {
    case TLayout::Older:
        // Only the older 0x79: byte 10 holds eight plain bits.
        rec[9] = uint8_t(0xA0 | (rec[9] & 0x0F));
        rec[10] = On;
        break;
    case TLayout::First:
        // The low nibble of On goes into byte 9, where Load looks for it in this layout, and bits
        // 7-6 travel in byte 10.
        rec[9] = uint8_t(0xA0 | (On & 0x0F));
        rec[10] = uint8_t(On & 0xCF);
        rec[11] = fnc == FncSpecialOnOff ? Off : 0;
        break;
    case TLayout::Second:
        if (fnc == FncSpecialOnOff) {
            rec[9] = uint8_t(0xC0 | (stdx & 0x0F));
            rec[10] = uint8_t(On & 0xCF);
            rec[11] = Off;
            break;
        }
        {
            // Condition, key byte, value bits and mode are written for version 2 only; for other
            // versions bytes 13 to 15 stay 0 even when the fields hold something.
            const bool v2 = Context.Version == 2;
            const int32_t kind = WriteKind();
            rec[9] = uint8_t(0xC0 | (v2 ? CheckCS & 0x1F : 0));
            // The kind takes bits 5-4, which the mask has just cleared of On. WriteKind has
            // already limited it to the version.
            rec[10] = uint8_t((On & 0xCF) | (kind << 4));
            if (kind) {
                rec[11] = uint8_t(WriteCfg >> 16);
                rec[12] = WriteCfgValue;
                if (v2) {
                    rec[13] = uint8_t(WriteCfg);
                    rec[15] = uint8_t((WriteCfg >> 8) & 0xFC);
                }
            }
            if (v2 && (Mode & ModeBits) != 0) {
                // Mode 0x152 becomes 0x52 here and a 1 in the low bits of byte 15. That byte must
                // be or-ed, since its upper bits may already hold part of WriteCfg.
                rec[14] = uint8_t(Mode & 0xF7);
                rec[15] = uint8_t(rec[15] | ((Mode >> 8) & 3));
            }
        }
        break;
    }
}

// ---- on and off side ----

void TTrVzRegliSpecial::SetOnBit(uint8_t bit, bool on) { On = uint8_t(on ? On | bit : On & ~bit); }

void TTrVzRegliSpecial::SetOffBit(uint8_t bit, bool on) { Off = uint8_t(on ? Off | bit : Off & ~bit); }

// ---- configuration write ----

int32_t TTrVzRegliSpecial::WriteKind() const
{
    // The stored kind may be higher than the version allows, for instance after loading a foreign
    // record, so it is limited on reading and WriteCfg itself is kept. A negative version counts
    // as 0.
    return std::min(int32_t((WriteCfg >> 28) & 3), std::max(Context.Version, 0));
}

void TTrVzRegliSpecial::SetKindBoxes(bool kind1, bool kind2)
{
    // The boxes act as bits 0 and 1 of the kind. Both ticked make 3, which version 2 cuts to 2 and
    // version 1 to 1.
    const int32_t kind = std::min((kind1 ? 1 : 0) + (kind2 ? 2 : 0), Context.Version);
    // An unchanged kind keeps the chosen parameter. A new one drops the old index and value bits
    // and starts at index 1, so kind 1 turns an empty WriteCfg into 0x10010000.
    if (uint32_t(kind) != ((WriteCfg >> 28) & 3))
        WriteCfg = (uint32_t(kind) << 28) | (WriteCfg & 0xCF000000) | 0x10000;
}

TRegliItems TTrVzRegliSpecial::ParamItems() const
{
    TRegliItems items;
    for (int32_t row = 0; row < WriteCfgRows; ++row) {
        // Rows hidden by the version give key 0 and fall together in the single "-" item.
        const uint32_t key = RowDescriptor(row, Context.Version) & KeyMask;
        PutItem(items, SpecialParamText(key), int32_t(key));
    }
    const int32_t current = int32_t(CurrentKey());
    // A key from the record that this version does not offer is added in "?( )", so that the
    // current choice can still be found in the list.
    if (std::none_of(items.begin(), items.end(), [current](const auto &i) { return i.second == current; }))
        items.emplace_back(QStringLiteral("?(") + SpecialParamText(uint32_t(current)) + QLatin1Char(')'), current);
    return items;
}

// Without a kind the key is 0 whatever index bits are left over, such as the index 1 that
// SetKindBoxes leaves behind.
uint32_t TTrVzRegliSpecial::CurrentKey() const { return (WriteCfg & KindMask) ? WriteCfg & KeyMask : 0; }

void TTrVzRegliSpecial::ChooseParam(uint32_t key)
{
    WriteCfgValue = 0;
    for (int32_t row = 0; row < WriteCfgRows; ++row) {
        const uint32_t d = RowDescriptor(row, Context.Version);
        // Sender rows are passed over, so a new parameter starts with its measured row or, lacking
        // one, with its plain row and that row's starting value.
        if ((d & KeyMask) != key || IsSenderRow(d))
            continue;
        // Drops the version and bits 27-24, which describe the row and have no place in the
        // record: 0x52C10000 is stored as 0x10C10000.
        WriteCfg = d & 0x30FFFFFF;
        if (!IsMeasuredRow(d))
            WriteCfgValue = uint8_t(WriteCfgTable()[size_t(row)].Range);
        return;
    }
    // A key that no visible row has is kept as it is, with value 0.
    WriteCfg = key;
}

QString TTrVzRegliSpecial::SenderValueText(int32_t n, bool quoted) const
{
    // Without a callback the bare number stands in. An empty text stays empty and gets no quotes.
    QString text = Context.SenderText ? Context.SenderText(n) : QString::number(n);
    if (quoted && !text.isEmpty())
        text = QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

TRegliItems TTrVzRegliSpecial::ValueItems() const
{
    TRegliItems items;
    const uint32_t key = CurrentKey();
    if (key == 0)
        return items;
    for (int32_t row = 0; row < WriteCfgRows; ++row) {
        const uint32_t d = RowDescriptor(row, Context.Version);
        if (d == 0 || (d & KeyMask) != key)
            continue;
        // The measured value has the same number for every parameter, so it appears at most once,
        // and its text does not depend on the row.
        if (IsMeasuredRow(d))
            PutItem(items, Lng(QStringLiteral("Regli/Control/SpecialWriteCfg/MeasValue")), int32_t(MeasuredValue));
        else if (IsSenderRow(d))
            PutSenderItems(items, d);
        else
            PutPlainItems(items, d, WriteCfgTable()[size_t(row)].Range);
    }
    const int32_t current = CurrentValue();
    if (std::none_of(items.begin(), items.end(), [current](const auto &i) { return i.second == current; }))
        items.emplace_back(QStringLiteral("?(") + Hex(uint32_t(current), 8) + QLatin1Char(')'), current);
    return items;
}

// The values a sender's own value stands for, by what its input type offers: number, text, range.
void TTrVzRegliSpecial::PutSenderItems(TRegliItems &items, uint32_t d) const
{
    const uint32_t input = Context.SensInputType;
    static const char *const scales[8] = {"", " >> x 10 lux",           " >> x 1 s", " >> x 1 min",
                                          "", " >> V-100 (-50%..+50%)", "",          ""};
    // Bits 14-12 pick the scale: 0x90421C00 gives 1, the one for tens of lux.
    const QString scale = QString::fromLatin1(scales[(d >> 12) & 7]);
    std::array<QString, 4> texts;
    std::array<int32_t, 4> ranges{0, 15, 0, 0};
    texts[1] = SenderValueText(-1, true);
    const QString lowest = QStringLiteral(" - ") + Lng(QStringLiteral("Base/Sens/AV/LowestByte"));
    // The first matching bit wins, so the order of these tests decides when several are set. Slot
    // 1, with range 0-15, is offered for any input type; a range left at 0 means that the slot is
    // not offered.
    if (input & 0x400) {
        texts[3] = SenderValueText(-2, true) + lowest;
        ranges[3] = 255;
    } else if (input & 0x800) {
        texts[3] = SenderValueText(-3, true) + lowest;
        ranges[3] = 255;
    } else if (input & 0x200) {
        texts[2] = SenderValueText(-2, true);
        texts[3] = SenderValueText(-3, true);
        ranges[2] = ranges[3] = 255;
    } else if (input & 0x100) {
        texts[2] = SenderValueText(-2, true);
        ranges[2] = 255;
    }
    for (int32_t m = 1; m <= 3; ++m) {
        if (ranges[size_t(m)] == 0)
            continue;
        // The slot number goes into bits 11-10. For 0x90421C00 and slot 3, 0x10001000 plus 0xC00
        // gives 0x10001C00, the number CurrentValue builds for the same choice.
        PutItem(items,
                Lng(QStringLiteral("Regli/Control/SpecialWriteCfg/ValueFromTx")) + QStringLiteral("  ") +
                    texts[size_t(m)] + QStringLiteral(" (0-") + QString::number(ranges[size_t(m)]) + QLatin1Char(')') +
                    scale,
                int32_t((d & kSenderValueMask) + uint32_t(m << 10)));
    }
}

// A row's own values (light, curve, level, maximum, offset, time or automatic mode) between the
// bounds its range word holds.
void TTrVzRegliSpecial::PutPlainItems(TRegliItems &items, uint32_t d, uint32_t range) const
{
    const int32_t low = int32_t((range >> 16) & 0xFF), high = int32_t((range >> 8) & 0xFF);
    const int32_t base = int32_t(d & kPlainValueMask);
    auto put = [&](const QString &text, int32_t v) { PutItem(items, text, base + (v & 0xFF)); };
    switch (ValueTypeOf(d)) {
    case VtLight:
        // The light codes have fixed bounds here and do not use the row's range word.
        for (int32_t c = 248; c >= 16; --c)
            put(Float8ToStr(uint8_t(c)) + QStringLiteral(" lux"), c);
        break;
    case VtCurve: {
        // Curves come in pairs: one below five objects, two at exactly five, four above that. Two
        // pairs list curves 2, 3, 0, 1.
        const int32_t n = Context.ObjectCount < 5 ? 1 : Context.ObjectCount == 5 ? 2 : 4;
        for (int32_t m = n; m >= 1; --m) {
            put(RegliCurveText(2 * m - 2), 2 * m - 2);
            put(RegliCurveText(2 * m - 1), 2 * m - 1);
        }
        break;
    }
    case VtLevel: {
        const bool minimumRow = ((d >> 16) & 0x3F) == 0x09 && ((d >> 28) & 3) == 2;
        // Codes 208 and 209, or 208 to 215 with the four-channel feature, lie above the ordinary
        // maximum of 200 and so cannot collide with a level. The minimum-level parameter does not
        // get them.
        if (Context.Regli29Used() && !minimumRow) {
            const int32_t top = (Context.Features & LightReg::FeatFourQW) ? 3 : 0;
            for (int32_t m = top; m >= 0; --m) {
                put(RegliLevelCodeText(209 + 2 * m, true), 209 + 2 * m);
                put(RegliLevelCodeText(208 + 2 * m, true), 208 + 2 * m);
            }
        }
        for (int32_t v = high; v >= low; --v)
            put(LevelToStr(v), v);
        break;
    }
    case VtMaxLevel:
        // The level is the low seven bits plus 73, so code 255 shows level 200 and code 128 shows
        // level 73.
        for (int32_t v = high; v >= low; --v)
            put(LevelToStr((v & 0x7F) + 73), v);
        break;
    case VtOffset:
        for (int32_t m = 100; m >= 0; --m)
            put(QLatin1Char('+') + LevelToStr(m), m);
        // Bit 7 is the minus sign and the rest the size, so -100 is 0xE4. The two fixed codes 0xFE
        // and 0xFF therefore stay clear of the offsets.
        for (int32_t m = 0; m <= 100; ++m)
            put(QLatin1Char('-') + LevelToStr(m), 0x80 + m);
        if (Context.Regli29Used()) {
            put(QStringLiteral("Fix: ") + Lng(QStringLiteral("Regli/Config/MinLevel")), 0xFE);
            put(QStringLiteral("Fix: ") + LevelToStr(0), 0xFF);
        }
        break;
    case VtTime:
        for (int32_t c = high; c >= low; --c) {
            if (c >= 128 && c <= 191)
                continue;
            if (c == 255) {
                put(Lng(QStringLiteral("Regli/Config/TimePermanently")), c);
                continue;
            }
            // The converted value is in tenths of a second. Codes up to 20 get the unit added
            // here.
            const double seconds = TimeCodeToValue(uint8_t(c), 1, 5) / 10.0;
            put(SecondsToTimeStr(1, false, seconds) + (c <= 20 ? QStringLiteral(" s") : QString()), c);
        }
        break;
    case VtAutoSetup: {
        static const char *const paths[8] = {"AutoFull", "AutoLeave",  "AutoLeaveN",    "AutoDimm",
                                             "AutoOff",  "AutoOffLow", "AutoOffNormal", "AutoOffDimm"};
        // The limit of 7 keeps the index inside the eight paths even if a row's range were wider.
        for (int32_t v = std::min(high, 7); v >= std::max(low, 0); --v) {
            const QString text = v == 3 && Context.FWVer < 0x130
                                     ? QStringLiteral(" reserve")
                                     : Lng(QStringLiteral("Regli/Config/") + QString::fromLatin1(paths[v]));
            put(QString::number(v) + QStringLiteral(": ") + text, v);
        }
        break;
    }
    default:
        break;
    }
}

int32_t TTrVzRegliSpecial::CurrentValue() const
{
    // Builds the number in the same form as the list items, otherwise the current choice would not
    // be found among them. WriteCfg 0x10410000 with value 100 gives 0x10000064.
    if ((WriteCfg & 0x30800000) == MeasuredValue)
        return int32_t(MeasuredValue);
    const uint32_t v = WriteCfg & kValueBits;
    // A sender value carries its number in bits 11-10 and has no value byte of its own.
    if (WriteCfg & FromSenderBits)
        return int32_t(v);
    return int32_t(v + WriteCfgValue);
}

void TTrVzRegliSpecial::ChooseValue(int32_t itemValue)
{
    const uint32_t v = uint32_t(itemValue);
    // The mask clears exactly the bits of kValueBits, so the addition cannot carry. Parameter
    // index, key byte and the remaining flags survive a change of value.
    WriteCfg = (WriteCfg & 0xCF7F03FF) + (v & kValueBits);
    WriteCfgValue = uint8_t(v & 0xFF);
}

bool TTrVzRegliSpecial::ApplyOffered() const
{
    const uint32_t key = CurrentKey();
    if (key == 0)
        return false;
    // One row of the parameter with the apply bit is enough, whichever value is chosen at the
    // moment.
    for (int32_t row = 0; row < WriteCfgRows; ++row) {
        const uint32_t d = RowDescriptor(row, Context.Version);
        if (d != 0 && (d & KeyMask) == key && (d & ApplyBit))
            return true;
    }
    return false;
}

void TTrVzRegliSpecial::SetApply(bool on) { WriteCfg = on ? WriteCfg | ApplyBit : WriteCfg & ~ApplyBit; }

int32_t TTrVzRegliSpecial::ValueType() const
{
    const uint32_t key = CurrentKey();
    int32_t type = -1;
    for (int32_t row = 0; row < WriteCfgRows; ++row) {
        const uint32_t d = RowDescriptor(row, Context.Version);
        // The last matching row decides; without a match the result stays -1.
        if (d != 0 && (d & KeyMask) == key)
            type = ValueTypeOf(d);
    }
    return type;
}

int32_t TTrVzRegliSpecial::PresetTarget(const TRegliItems &items, int32_t current) const
{
    const int32_t count = int32_t(items.size());
    if (count == 0)
        return -1;
    // The next item, going back to the first after the last or when nothing is selected.
    const int32_t n = current < 0 || current + 1 >= count ? 0 : current + 1;
    int32_t i0 = -1;
    for (int32_t i = 0; i < count; ++i)
        if ((uint32_t(items[size_t(i)].second) & (MeasuredBit | FromSenderBits)) == 0) {
            i0 = i;
            break;
        }
    // Up to and including the first plain item the click moves one item at a time, so each
    // measured or sender choice can be reached.
    if (i0 < 0 || i0 >= n)
        return n;
    const int32_t type = ValueType();
    if (type == VtLight || type == VtTime) {
        static constexpr int32_t lightSteps[] = {0, 84, 153, 160, 176, 192};
        static constexpr int32_t timeSteps[] = {0, 47, 65, 75, 95, 118};
        const int32_t *steps = type == VtLight ? lightSteps : timeSteps;
        // These lists fall in value, so the target is the first item at or below the largest step
        // not above the next value. From light code 176 the next is 175, the step 160, and code
        // 160 is chosen. Light codes end at 16, so step 0 finds nothing and the last item is
        // taken.
        const int32_t next = items[size_t(n)].second & 0xFF;
        int32_t threshold = 0;
        for (int32_t i = 0; i < 6; ++i)
            if (steps[i] <= next)
                threshold = std::max(threshold, steps[i]);
        for (int32_t i = i0; i < count; ++i)
            if ((items[size_t(i)].second & 0xFF) <= threshold)
                return i;
        return count - 1;
    }
    // Other lists are crossed in quarters. With one sender item ahead of levels 200 to 0, i0 is 1,
    // count 202 and step 50, so clicks give 200, 150, 100, 50 and 0. At least 1 is needed, as
    // short lists would otherwise divide by zero.
    const int32_t step = std::max(1, (count - i0) / 4);
    return std::min(count - 1, i0 + step * ((n - i0 + step) / step));
}

// ---- special mode and condition ----

void TTrVzRegliSpecial::ModePresetClick() { Mode = uint16_t((Mode & ~ModeBits) | NextModePreset(Mode)); }

TRegliItems TTrVzRegliSpecial::ModeItems()
{
    TRegliItems items;
    for (int32_t m = 0; m <= 5; ++m)
        items.emplace_back(Lng(QStringLiteral("Regli/Control/RegliMode") + QString::number(m)), m);
    return items;
}

TRegliItems TTrVzRegliSpecial::ModeTimerItems(int32_t shift)
{
    TRegliItems items;
    // The numbers are already shifted to their place in Mode: shift 6 gives 0, 0x40 and 0x80.
    for (int32_t j = 0; j <= 2; ++j)
        items.emplace_back(Lng(QStringLiteral("Regli/Control/SetXXXTime") + QString::number(j)), j << shift);
    return items;
}

TRegliItems TTrVzRegliSpecial::ConditionItems() const
{
    TRegliItems items;
    items.emplace_back(Lng(QStringLiteral("Regli/Control/Always")), 0);
    const QString pattern = Lng(QStringLiteral("Regli/Control/WhenIsCS"));
    const QString sender = SenderValueText(-1, true);
    for (int32_t j = 0; j < 16; ++j) {
        QString event = Context.SenderText ? Context.SenderText(j) : QString();
        // An event without a name is shown by its number, as in "(3)", so all sixteen stay
        // selectable.
        if (event.isEmpty())
            event = QLatin1Char('(') + QString::number(j) + QLatin1Char(')');
        QString text = pattern;
        text.replace(QStringLiteral("%1"), sender);
        // Adding 16 sets bit 4, which tells event 0 from the unconditional 0. The highest number,
        // 31, still fits the five bits that Load and Write use in byte 9.
        items.emplace_back(text + QLatin1Char(' ') + event, 16 + j);
    }
    return items;
}
