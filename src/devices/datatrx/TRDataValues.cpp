/*
 * Turns the 32-bit words and byte strings in which variable values are kept into text and back,
 * and supplies their defaults, type names and range tests. Numeric types share one form, a word
 * read by type: unsigned, signed or the bit pattern of a float. TrDataTextToValue produces that
 * word and falls back on the preset table through TrDataVarLimit when the text is no number;
 * TrDataValue32ToText splits a word into bytes for TrDataValueToText. The type predicates decide
 * which route a type takes. No state is kept between calls, and the language document and record
 * chain are passed in by the caller.
 */
#include "devices/datatrx/TRDataValues.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataRecords.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <QStringList>

namespace {

QString lng(const pugi::xml_document *doc, const QString &path) { return LngText(doc, path); }

float bitsToFloat(uint32_t v) { return std::bit_cast<float>(v); }
uint32_t floatToBits(float f) { return std::bit_cast<uint32_t>(f); }

// One preset row: UINT32, MSGID, INT32, FLOAT.
struct TLimitRow {
    int32_t kind;
    uint32_t u32;
    uint32_t msgId;
    // Wider than the type it serves; TrDataVarLimit narrows it, so -10 leaves the table as the
    // word 0xFFFFFFF6.
    int64_t i32;
    float f;
};

// Kinds 10 and 20 have no row, so the default initial value and minimum come out of TrDataVarLimit
// as 0, which is also the bit pattern of 0.0. Kind 30, the default maximum, needs its row because
// it differs by type.
constexpr TLimitRow kLimits[] = {
    {11, 1, 1, 1, 1.0f},
    {12, 10, 2, 5, 10.0f},
    {13, 32767, 3, 10, 100.0f},
    {14, 65535, 4, 100, -1.0f},
    {21, 1, 1, 1, -1.0f},
    {22, 10, 2, 10, -10.0f},
    {23, 100, 3, -10, -1000.0f},
    {24, 1000, 4, -2147483648LL, -100000.0f},
    {30, 4294967295u, 255, 2147483647, 10000.0f},
    {31, 2147483647, 1, 5, 1.0f},
    {32, 16777215, 10, 10, 10.0f},
    {33, 65535, 60, 100, 1000.0f},
    {34, 1000, 255, 1000, 100000.0f},
};

// A whole number as typed: decimal, or hexadecimal after "#" (at most 19 digits are looked at,
// and a pattern wider than 64 bits is no number). Hexadecimal is a 64-bit pattern, so sixteen
// F's read as -1.
bool parseInt64(const QString &text, int64_t &out)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#'))) {
        // Taking up to 19 digits keeps an overlong pattern longer than 16, so it is refused below
        // instead of being cut to a different number.
        const QString digits = t.mid(1, 19);
        if (digits.isEmpty() || digits.size() > 16)
            return false;
        bool ok = false;
        const qulonglong v = digits.toULongLong(&ok, 16);
        if (!ok)
            return false;
        out = int64_t(v);
        return true;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    out = v;
    return true;
}

// Reads four bytes, so callers check the count first. The casts come before the shifts because a
// byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t beWord(const uint8_t *b)
{
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

} // namespace

bool TrDataIsNumericType(int32_t type) { return type >= TrDataVarType::UInt32 && type <= TrDataVarType::Float; }

bool TrDataIsStringType(int32_t type) { return type >= 1 && type <= TrDataVarType::StringMax; }

int32_t TrDataVarTypeLength(int32_t type)
{
    if (TrDataIsStringType(type))
        return type;
    // Must come before the numeric test, which MSGID also passes and which would give 4.
    if (type == TrDataVarType::MsgId)
        return 1;
    return TrDataIsNumericType(type) ? 4 : 0;
}

uint32_t TrDataVarLimit(int32_t type, int32_t kind)
{
    if (!TrDataIsNumericType(type))
        return 0;
    for (const TLimitRow &r : kLimits) {
        if (r.kind != kind)
            continue;
        switch (type) {
        case TrDataVarType::UInt32:
            return r.u32;
        case TrDataVarType::MsgId:
            return r.msgId;
        case TrDataVarType::Int32:
            return uint32_t(int32_t(r.i32));
        // Only FLOAT gets here, since other types were turned away above; 1.0 is returned as
        // 0x3F800000.
        default:
            return floatToBits(r.f);
        }
    }
    return 0;
}

QString TrDataVarTypeName(const pugi::xml_document *doc, int32_t type)
{
    QString t = LngTextDef(doc, QStringLiteral("ObjData/Variables/VarType") + QString::number(type), QString());
    // Type 1 has no general text to fall back on: without an entry of its own it is named "?". For
    // type 8 the first "%" of the general text becomes 8.
    if (t.isEmpty() && type >= 2 && type <= TrDataVarType::StringMax) {
        t = LngTextDef(doc, QStringLiteral("ObjData/Variables/VarTypeStringN"), QString());
        const qsizetype at = t.indexOf(QLatin1Char('%'));
        if (at >= 0)
            t.replace(at, 1, QString::number(type));
    }
    return t.isEmpty() ? QStringLiteral("?") : t;
}

std::vector<int32_t> TrDataOfferedVarTypes(const pugi::xml_document *doc, int32_t maxVarLen)
{
    std::vector<int32_t> order{TrDataVarType::Int32, TrDataVarType::Float, TrDataVarType::MsgId, TrDataVarType::UInt32};
    for (int32_t t = 1; t <= TrDataVarType::StringMax; ++t)
        order.push_back(t);
    std::vector<int32_t> offered;
    // The "?" of TrDataVarTypeName serves as the mark of a nameless type. With maxVarLen 3, for
    // example, INT32, FLOAT and UINT32 drop out while MSGID and the strings 1-3 can stay.
    for (int32_t t : order)
        if (TrDataVarTypeLength(t) <= maxVarLen && TrDataVarTypeName(doc, t) != QStringLiteral("?"))
            offered.push_back(t);
    return offered;
}

QString TrDataValueToText(int32_t type, const uint8_t *bytes, int32_t count, bool hex)
{
    // MSGID needs four bytes here although it takes one in a record, because it is read as a whole
    // word below.
    const int32_t needed = TrDataIsStringType(type) ? type : (TrDataIsNumericType(type) ? 4 : 0);
    if (count < needed || (count > 0 && !bytes))
        return QStringLiteral("?");
    // Decided before the type is looked at, so types without a text form can still be shown as
    // bytes, and bytes beyond the needed ones appear too.
    if (hex) {
        QStringList parts;
        for (int32_t i = 0; i < count; ++i)
            parts << QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
        return parts.join(QLatin1Char(' '));
    }
    switch (type) {
    case TrDataVarType::UInt32:
    case TrDataVarType::MsgId:
        return QString::number(beWord(bytes));
    case TrDataVarType::Int32:
        return QString::number(int32_t(beWord(bytes)));
    case TrDataVarType::Float:
        return FloatToStrAuto8(double(bitsToFloat(beWord(bytes))));
    default:
        break;
    }
    // Type 0 passes this test and yields an empty text, as the loop below has nothing to add.
    if (type < 0 || type > TrDataVarType::StringMax)
        return QStringLiteral("?");
    QString s;
    // Runs to the type's length, not to count, so surplus bytes are ignored; the check at the top
    // guarantees that enough are there.
    for (int32_t i = 0; i < type; ++i)
        s += bytes[i] == 0 ? QStringLiteral("!") : AnsiToStr(QByteArray(1, char(bytes[i])));
    return s;
}

// A string type shows the leading bytes of the word, type 2 the top two; types 5-19 need more than
// four bytes and give "?" unless hex is set.
QString TrDataValue32ToText(uint32_t value, int32_t type, bool hex)
{
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return TrDataValueToText(type, b, 4, hex);
}

bool TrDataTextToValue(uint32_t &value, int32_t type, const QString &text, int32_t kind, bool *parsed)
{
    // Cleared first because the paths that take a default return true early; the caller can tell
    // them from a typed number only by this flag.
    if (parsed)
        *parsed = false;
    if (!TrDataIsNumericType(type))
        return false;
    int64_t n = 0;
    const bool hex = text.trimmed().startsWith(QLatin1Char('#'));
    switch (type) {
    case TrDataVarType::MsgId:
        if (!parseInt64(text, n)) {
            value = TrDataVarLimit(type, kind);
            return true;
        }
        value = n < 0 ? 0 : (n > 255 ? 255 : uint32_t(n));
        break;
    case TrDataVarType::UInt32:
        // A negative number takes the default instead of being clamped to 0 as for MSGID. Sixteen
        // hexadecimal F's read as -1 and so end here too.
        if (!parseInt64(text, n) || n < 0) {
            value = TrDataVarLimit(type, kind);
            return true;
        }
        value = n > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(n);
        break;
    case TrDataVarType::Int32:
        if (!parseInt64(text, n)) {
            value = TrDataVarLimit(type, kind);
            return true;
        }
        // Clamping happens in 64 bits before narrowing: "#FFFFFFFF" is 4294967295 and becomes
        // 2147483647, while sixteen F's give -1.
        value = uint32_t(int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)));
        break;
    default: { // FLOAT
        // "#3F800000" sets the bits of 1.0, whereas "1" without the sign goes through TextToFloat
        // below and arrives at the same word.
        if (hex) {
            // The float's bit pattern, read as UINT32 is read; a text that is no pattern takes the
            // float's own default, not the UINT32 one (whose all-ones maximum is no number).
            if (!parseInt64(text, n) || n < 0) {
                value = TrDataVarLimit(type, kind);
                return true;
            }
            value = n > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(n);
            break;
        }
        double d = 0;
        // A number beyond a single's range would become infinity: it counts as no number.
        if (!TextToFloat(text, d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
            value = TrDataVarLimit(type, kind);
            return true;
        }
        value = floatToBits(float(d));
        break;
    }
    }
    // Reached only when a number was read, including one that was clamped.
    if (parsed)
        *parsed = true;
    return true;
}

bool TrDataValueInRange(int32_t type, uint32_t value, uint32_t min, bool maxOnly, uint32_t max)
{
    // The casts at the calls choose the comparison: 0xFFFFFFFF lies within -10 to 10 as INT32,
    // where it is -1, but not within 0 to 10 as UINT32. With maxOnly the value itself plays no
    // part. A float that is not a number compares false, so it is out of range.
    auto inRange = [&](auto v, auto lo, auto hi) { return maxOnly ? hi >= lo : (lo <= v && v <= hi); };
    switch (type) {
    case TrDataVarType::UInt32:
    case TrDataVarType::MsgId:
        return inRange(value, min, max);
    case TrDataVarType::Int32:
        return inRange(int32_t(value), int32_t(min), int32_t(max));
    case TrDataVarType::Float:
        return inRange(bitsToFloat(value), bitsToFloat(min), bitsToFloat(max));
    default:
        return false;
    }
}

QString TrDataRecordRefText(const pugi::xml_document *doc, const TZRF8CfgRecList &records, int32_t index, int32_t kind)
{
    const int32_t n = index < 0 ? -index : index;
    if (n == 0) {
        if (kind == 1)
            return lng(doc, QStringLiteral("ObjData/Config/TxSourceNone"));
        if (kind == 2)
            return lng(doc, QStringLiteral("ObjData/Msgs/MakroDefault"));
        return QStringLiteral("-");
    }
    // Built before the lookup so that a reference to a missing record still shows its number.
    // Index -3 with kind 2 starts ":3 - ".
    const QString head = (kind == 2 ? QStringLiteral(":") : QString()) + QString::number(n) + QStringLiteral(" - ");
    const TZRF8CfgRecord *rec = TrDataRecOfIndex(records, TrDataRecType::Variable, n);
    if (!rec)
        return head + lng(doc, QStringLiteral("ObjData/Control/ValueIndexNoDef"));
    const QString name = TrDataVarName(*rec);
    if (kind == 1 || kind == 2)
        return head + name + QStringLiteral(" (") + TrDataVarTypeName(doc, TrDataVarTypeOf(*rec)) + QLatin1Char(')');
    return head + name;
}

QString TrDataTxParamText(const pugi::xml_document *doc, int32_t param, int32_t value, bool control)
{
    // Titles are settled before the values, so the switch below sees no negative value. With
    // control only parameters 2-4 have titles of their own; the others share the column titles.
    if (value < 0) {
        if (control && param == 2)
            return lng(doc, QStringLiteral("ObjData/Control/MsgSendDelay"));
        if (control && param == 3)
            return lng(doc, QStringLiteral("ObjData/Control/MsgSendCount"));
        if (control && param == 4)
            return lng(doc, QStringLiteral("ObjData/Control/MsgSendRepeatTime"));
        return lng(doc, QStringLiteral("ObjData/Msgs/TxH") + QString::number(param));
    }
    // Has to precede the switch, which would show 255 of parameter 2 as "25.5 s".
    if (control && value == 255 && param >= 2 && param <= 4)
        return lng(doc, QStringLiteral("ObjData/Control/MsgSendByCfg"));
    // Whole-number arithmetic on tenths of a second: 15 gives "1.5 s", with a point whatever the
    // locale.
    auto tenths = [](int32_t v) {
        return QString::number(v / 10) + QLatin1Char('.') + QString::number(v % 10) + QStringLiteral(" s");
    };
    switch (param) {
    case 0:
        // The stored number is one less than the count shown, so 0 reads "1 x"; parameter 3 counts
        // the same way.
        return QString::number(value + 1) + QStringLiteral(" x");
    case 1:
        return value == 0 ? QStringLiteral("-") : QString::number(value) + QStringLiteral(" ms");
    case 2:
        return value == 0 ? lng(doc, QStringLiteral("ObjData/Control/MsgSendDelayNone")) : tenths(value);
    case 3:
        // Seen only without control, as the test above has already answered 255 for the send
        // commands.
        return value == 255 ? QStringLiteral("(255)") : QString::number(value + 1) + QStringLiteral(" x");
    case 4:
    case 5:
        return value == 0 ? QStringLiteral("-") : tenths(value);
    case 6:
        return QString::number(value);
    default:
        return QStringLiteral("?");
    }
}
