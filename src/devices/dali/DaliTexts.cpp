// The DALI command vocabulary and the texts of answers, levels, addresses and group masks.
#include "devices/dali/DaliTexts.h"

#include "base/Codings.h"
#include "model/Element.h"

#include <cmath>

namespace {

// A device-type hint of 240 or more is a combination mark of the bus model.
int32_t hintType(int32_t DT, int32_t both)
{
    // Plain types, 0 and negatives included, pass through. From 240 up the two low bits decide:
    // 252 and 254 have bit 0 clear and give 6, 253 has only bit 1 clear and gives 8, and 255 has
    // both set and gives whatever the caller passed as both.
    if (DT < 240)
        return DT;
    if (!(DT & 1))
        return 6;
    if (!(DT & 2))
        return 8;
    return both;
}

// Only the low byte is kept, so the result has two digits for any input: 0x1A5 gives "A5".
QString hex2(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// Query opcode of a linked set command, and the set command of a query.
int32_t queryOfSet(int32_t op)
{
    // 0 means no linked query. Set commands 46 and 47 share query 165, because one answer byte
    // carries both fade time and fade rate; the scene commands are not listed here, since
    // addressedAttributes links them by offset.
    switch (op) {
    case 35:
        return 158;
    case 42:
        return 161;
    case 43:
        return 162;
    case 44:
        return 164;
    case 45:
        return 163;
    case 46:
    case 47:
        return 165;
    case 48:
        return 168;
    default:
        return 0;
    }
}

// The reverse of queryOfSet, except that 165 can name only one of its two set commands and gives
// 46. Scene queries are computed: 180 gives 68. 0 means the query has no set command.
int32_t setOfQuery(int32_t op)
{
    switch (op) {
    case 158:
        return 35;
    case 161:
        return 42;
    case 162:
        return 43;
    case 163:
        return 45;
    case 164:
        return 44;
    case 165:
        return 46;
    case 168:
        return 48;
    default:
        return (op >= 176 && op <= 191) ? op - 112 : 0;
    }
}

// Both bounds are included, which the range tests below and the table lookups in queryName rely
// on.
bool in(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Attributes of an opcode sent to a short, group or broadcast address. The ranges are tested in
// order and the first match returns; 255 is taken with the general queries whatever the device
// type, so only 224-254 reach the part that depends on dt.
uint32_t addressedAttributes(int32_t op, int32_t dt)
{
    using namespace DaliAttr;
    // The query opcode sits in the lowest bits and the set opcode from SetShift up, so a single
    // attribute word carries both halves of a set/query pair.
    auto link = [](int32_t set, int32_t query) { return uint32_t(set) << SetShift | uint32_t(query); };
    if (op <= 31)
        return 0;
    // Removing a scene changes what the scene level query answers, so 80-95 are linked to 176-191:
    // opcode 83 gets query 179.
    if (in(op, 32, 34) || in(op, 37, 41) || in(op, 80, 127) || in(op, 129, 143))
        return Config | (in(op, 80, 95) ? link(op, op + 96) : 0);
    if (in(op, 35, 36) || in(op, 42, 79) || op == 128) {
        uint32_t a = UsesDtr | Config;
        // Scene n is set by 64 + n and read by 176 + n, hence the offset of 112; the other set
        // commands go through the queryOfSet table.
        if (in(op, 64, 79))
            a |= link(op, op + 112);
        else if (queryOfSet(op))
            a |= link(op, queryOfSet(op));
        return a;
    }
    // This query reads its location from the DTRs, so it needs UsesDtr as well. It is left out of
    // the query range below for that reason.
    if (op == 197)
        return UsesDtr | Query;
    if (in(op, 144, 196) || in(op, 198, 223) || op == 255) {
        uint32_t a = Query;
        // A query stores its own opcode in the low bits and its set command, if there is one,
        // above it: 161 carries 161 and 42. Opcodes outside this list, such as 169 or 198-223, get
        // only the Query flag.
        if (in(op, 144, 168) || op == 170 || in(op, 176, 196) || op == 255)
            a |= uint32_t(op) | uint32_t(setOfQuery(op)) << SetShift;
        if (in(op, 145, 150) || op == 155 || op == 170)
            a |= YesNo;
        return a;
    }
    // 224-254: application extended commands.
    if (dt != 6)
        return AppExt;
    if (op == 224)
        return Config | AppExt;
    // Enabling and disabling the current protector are two commands with one state, so both point
    // to query 251 and neither can be found back from it.
    if (op == 225 || op == 226)
        return Config | AppExt | 251;
    // 227 pairs with query 238 and 228 with 253. The query branch below adds the same pairs from
    // the other side, so a change here must be made there too.
    if (op == 227 || op == 228)
        return UsesDtr | Config | AppExt | link(op, op == 227 ? 238 : 253);
    if (in(op, 237, 254)) {
        uint32_t a = Query | AppExt | uint32_t(op);
        if (op == 238)
            a |= link(227, 0);
        if (op == 253)
            a |= link(228, 0);
        if (in(op, 242, 251))
            a |= YesNo;
        return a;
    }
    // For type 6 this leaves opcodes 229-236, which have no name in configName or queryName
    // either.
    return AppExt;
}

// Works on the whole address byte, as special commands have no opcode: the second byte is their
// data. Bytes not listed, such as 0xA1, give 0 and keep only the flags set by the caller.
uint32_t specialAttributes(int32_t b)
{
    using namespace DaliAttr;
    switch (b) {
    case 0xA3:
    case 0xB1:
    case 0xB3:
    case 0xB5:
    case 0xB7:
    case 0xC1:
    case 0xC3:
    case 0xC5:
    case 0xC9:
        return SpecialData;
    case 0xA5:
        return SpecialData | Config;
    case 0xA7:
        return Config;
    case 0xA9:
        return Query | YesNo;
    case 0xB9:
        return SpecialData | Query | YesNo;
    case 0xBB:
        return Query;
    case 0xC7:
        return SpecialData | Query;
    default:
        return 0;
    }
}

// Indexed directly by opcode 0-10, so the order is fixed and cmdToStr must check op <= 10 before
// reading it.
const char *const baseNames[] = {"OFF",
                                 "UP",
                                 "DOWN",
                                 "STEP UP",
                                 "STEP DOWN",
                                 "RECALL MAX LEVEL",
                                 "RECALL MIN LEVEL",
                                 "STEP DOWN AND OFF",
                                 "ON AND STEP UP",
                                 "ENABLE DAPC SEQUENCE",
                                 "GO TO LAST ACTIVE LEVEL"};

// The key is the bare opcode below 224, and device type * 65536 + opcode from 224 up: 0x600E3 is
// type 6 with opcode 227. A null return lets cmdToStr go on to its next lookup.
const char *configName(int32_t op)
{
    switch (op) {
    case 32:
        return "RESET";
    case 33:
        return "STORE ACTUAL LEVEL IN THE DTR0";
    case 34:
        return "SAVE PERSISTENT VARIABLES";
    case 35:
        return "SET OPERATING MODE";
    case 36:
        return "RESET MEMORY BANK";
    case 37:
        return "IDENTIFY DEVICE";
    case 42:
        return "SET MAX LEVEL (DTR0)";
    case 43:
        return "SET MIN LEVEL (DTR0)";
    case 44:
        return "SET SYSTEM FAILURE LEVEL (DTR0)";
    case 45:
        return "SET POWER ON LEVEL (DTR0)";
    case 46:
        return "SET FADE TIME (DTR0)";
    case 47:
        return "SET FADE RATE (DTR0)";
    case 48:
        return "SET EXTENDED FADE TIME (DTR0)";
    case 128:
        return "SET SHORT ADDRESS (DTR0)";
    case 129:
        return "ENABLE WRITE MEMORY";
    case 197:
        return "READ MEMORY LOCATION (DTR1,DTR0)";
    case 0x600E0:
        return "REFERENCE SYSTEM POWER";
    case 0x600E1:
        return "ENABLE CURRENT PROTECTOR";
    case 0x600E2:
        return "DISABLE CURRENT PROTECTOR";
    case 0x600E3:
        return "SELECT DIMMING CURVE";
    case 0x600E4:
        return "STORE DTR AS FAST FADE TIME";
    default:
        return nullptr;
    }
}

const char *queryName(int32_t key)
{
    // Holds opcodes 144-168 without gaps, so the index is key - 144. An entry added or removed in
    // the middle would shift all the names after it.
    static const char *const q144[] = {"STATUS",
                                       "CONTROL GEAR PRESENT",
                                       "LAMP FAILURE",
                                       "LAMP POWER ON",
                                       "LIMIT ERROR",
                                       "RESET STATE",
                                       "MISSIGN SHORT ADDRESS",
                                       "VERSION EN 62386-102",
                                       "CONTENT DTR0",
                                       "DEVICE TYPE",
                                       "PHYSICAL MINIMUM",
                                       "POWER FAILURE",
                                       "CONTENT DTR1",
                                       "CONTENT DTR2",
                                       "OPERATING MODE",
                                       "LIGTH SOURCE TYPE",
                                       "ACTUAL LEVEL",
                                       "MAX LEVEL",
                                       "MIN LEVEL",
                                       "POWER ON LEVEL",
                                       "SYSTEM FAILURE LEVEL",
                                       "FADE TIME/RATE",
                                       "MANUFACTURE SPECIFIC MODE",
                                       "NEXT DEVICE TYPE",
                                       "EXTENDED FADE TIME"};
    // Holds type 6 opcodes 237-255 in order, indexed by key - 0x600ED. The "DT6: " prefix must
    // stay exactly five characters, because cmdToStr cuts it off for the older window.
    static const char *const dt6[] = {"DT6: GEAR TYPE",
                                      "DT6: DIMMING CURVE",
                                      "DT6: POSSIBLE OPERATING MODES",
                                      "DT6: FEATURES",
                                      "DT6: FAILURE STATUS",
                                      "DT6: SHORT CIRCUIT",
                                      "DT6: OPEN CIRCUIT",
                                      "DT6: LOAD DECREASE",
                                      "DT6: LOAD INCREASE",
                                      "DT6: CURRENT PROTECTOR ACTIVE",
                                      "DT6: THERMAL SHUT DOWN",
                                      "DT6: THERMAL OVERLOAD",
                                      "DT6: REFERENCE RUNNING",
                                      "DT6: REFERENCE MEASUREMENT FAILED",
                                      "DT6: CURRENT PROTECTOR ENABLED",
                                      "DT6: OPERATING MODE",
                                      "DT6: FAST FADE TIME",
                                      "DT6: MIN FAST FADE TIME",
                                      "DT6: EXTENDED VERSION NUMBER"};
    if (in(key, 144, 168))
        return q144[key - 144];
    switch (key) {
    case 170:
        return "CONTROL GEAR FAILURE";
    case 192:
        return "GROUPS 0-7";
    case 193:
        return "GROUPS 8-15";
    case 194:
        return "RANDOM ADDRESS (H)";
    case 195:
        return "RANDOM ADDRESS (M)";
    case 196:
        return "RANDOM ADDRESS (L)";
    default:
        break;
    }
    if (in(key, 0x600ED, 0x600FF))
        return dt6[key - 0x600ED];
    return nullptr;
}

} // namespace

uint32_t DaliCmdAttributes(uint32_t F, int32_t DT)
{
    using namespace DaliAttr;
    // Passing DT as the second argument keeps 255 as 255 here, whereas cmdToStr turns the same
    // mark into 6.
    const int32_t hint = hintType(DT, DT);
    // A given type replaces bits 16-23 of the frame; with DT 0 the type already in F stays. DT
    // 252, for example, writes 6 there and so selects the LED gear branch of addressedAttributes.
    if (hint & 0xFF)
        F = (F & ~0xFF0000u) | uint32_t(hint & 0xFF) << 16;
    // The address byte is split by range: below 0x80 short, 0x80-0x9F group, 0xFE and 0xFF
    // broadcast, and 0xA0-0xFD special. cmdToStr makes the same split and must stay in step.
    const int32_t b = int32_t(F >> 8 & 0xFF);
    uint32_t a = Always;
    if (!(b & 0x80))
        a |= Short;
    else if ((b & 0xE0) == 0x80)
        a |= Group;
    else if ((b & 0xFE) == 0xFE)
        a |= Broadcast;
    else
        a |= Special;
    // A clear low bit means the second byte is an arc power level and not an opcode, so this must
    // return before that byte is looked up as a command.
    if (!(b & 1))
        return a | Dapc;
    if (a & Special)
        return a | specialAttributes(b);
    return a | addressedAttributes(int32_t(F & 0xFF), int32_t(F >> 16 & 0xFF));
}

namespace {

// The frame text of both windows. The older window's vocabulary names 151 "VERSION NUMBER",
// shows the LED gear queries without their "DT6: " prefix, always calls 255 "EXTENDED VERSION
// NUMBER" and takes the device type as it is given (no combination marks).
int32_t cmdToStr(QString &text, int32_t DT, uint32_t F, int32_t flags, bool older)
{
    const int32_t b = int32_t(F >> 8 & 0xFF);
    const int32_t op = int32_t(F & 0xFF);
    QString addr, query = QStringLiteral("?"), name = QStringLiteral("?");
    int32_t key = 0;
    // The low bit only tells level from command and is shifted out: 0x0B gives A5, and 0x83 gives
    // G1 once the group marker bits are masked off.
    if (!(b & 0x80))
        addr = QStringLiteral("A%1").arg(b >> 1);
    else if ((b & 0xE0) == 0x80)
        addr = QStringLiteral("G%1").arg((b >> 1) & 0x0F);
    else if ((b & 0xFE) == 0xFE)
        addr = QStringLiteral("Broadcast");
    else
        addr = QStringLiteral("-");
    const bool special = (b & 0x80) && (b & 0xE0) != 0x80 && (b & 0xFE) != 0xFE;
    if (!(b & 1)) {
        query.clear();
        name = QStringLiteral("DAPC (%1)").arg(op);
        // A direct level has no opcode, so the returned key is -1, which no command shares.
        key = -1;
    } else if (special) {
        // Special keys run from 336 to 382, above the plain opcodes and below the typed keys that
        // start at 65536, so they cannot collide. Byte 0xA3 gives 256 + 81 = 337.
        key = 0x100 + b / 2;
        query.clear();
        static const struct {
            int32_t b;
            const char *name;
            bool data;
        } specials[] = {{0xA1, "TERMINATE", false},
                        {0xA3, "DTR0", true},
                        {0xA5, "INITIALISE", true},
                        {0xA7, "RANDOMISE", false},
                        {0xA9, "COMPARE", false},
                        {0xAB, "WITHDRAW", false},
                        {0xAD, "PING", false},
                        {0xB1, "SEARCHADDRH", true},
                        {0xB3, "SEARCHADDRM", true},
                        {0xB5, "SEARCHADDRL", true},
                        {0xB7, "PROGRAM SHORT ADDRESS", true},
                        {0xB9, "VERIFY SHORT ADDRESS", true},
                        {0xBB, "QUERY SHORT ADDRESS", false},
                        {0xC1, "ENABLED DEVICE TYPE", true},
                        {0xC3, "DTR1", true},
                        {0xC5, "DTR2", true},
                        {0xC7, "WRITE MEMORY LOCATION", true},
                        {0xC9, "WRITE MEMORY LOCATION - NO REPLY", true}};
        // Stays in place when the address byte is not in the table.
        name = QStringLiteral("reserved");
        for (const auto &s : specials)
            if (s.b == b) {
                name = QString::fromLatin1(s.name);
                if (s.data)
                    name += QStringLiteral(" (%1)").arg(op);
            }
    } else {
        key = op;
        // From 224 up the meaning of an opcode depends on the device type. Without a positive DT
        // the type comes from bits 16-23 of the frame. Type 6 with opcode 238 gives 0x600EE, the
        // form configName and queryName expect.
        if (op >= 224) {
            int32_t dt = older ? DT : hintType(DT, 6);
            if (DT <= 0)
                dt = int32_t(F >> 16 & 0xFF);
            key = dt * 65536 + op;
        }
        query.clear();
        if (op <= 10) {
            name = QString::fromLatin1(baseNames[op]);
        } else if (in(op, 16, 31)) {
            name = QStringLiteral("GO TO SCENE (%1)").arg(op - 16);
        } else if (in(op, 64, 79)) {
            name = QStringLiteral("SET SCENE (%1,DTR0)").arg(op - 64);
        } else if (in(op, 80, 95)) {
            name = QStringLiteral("REMONE FROM SCENE (%1)").arg(op - 80);
        } else if (in(op, 96, 111)) {
            name = QStringLiteral("ADD TO GROUP (%1)").arg(op - 96);
        } else if (in(op, 112, 127)) {
            name = QStringLiteral("REMOVE FROM GROUP (%1)").arg(op - 112);
        } else if (in(op, 176, 191)) {
            name = QStringLiteral("SCENE LEVEL (%1)").arg(op - 176);
            query = QStringLiteral("QUERY");
        } else if (op == 255 && (older || (key >> 16) != 6)) {
            // Must come before the queryName lookup: in the newer window type 6 skips this branch
            // and finds its own prefixed entry there, while other types have no entry at all.
            name = QStringLiteral("EXTENDED VERSION NUMBER");
            query = QStringLiteral("QUERY");
        } else if (const char *c = configName(key)) {
            // Opcode 197 is also found here, so it is shown without the "QUERY" part although its
            // attributes mark it as a query.
            name = QString::fromLatin1(c);
        } else if (older && op == 151) {
            // Tested before queryName, which would otherwise supply the newer name for 151.
            name = QStringLiteral("VERSION NUMBER");
            query = QStringLiteral("QUERY");
        } else if (const char *q = queryName(key)) {
            name = QString::fromLatin1(q);
            if (older && name.startsWith(QLatin1String("DT6: ")))
                name = name.mid(5);
            query = QStringLiteral("QUERY");
        } else {
            name = QStringLiteral("reserved");
        }
    }
    // The flags choose only which parts are shown. The key is returned in full even when no part
    // is asked for, and earlier content of text is lost.
    text.clear();
    if ((flags & DaliStr::Address) && !addr.isEmpty())
        text += addr + QStringLiteral(": ");
    if ((flags & DaliStr::QueryPart) && !query.isEmpty())
        text += query + QStringLiteral(" ");
    if (flags & DaliStr::Name)
        text += name;
    return key;
}

// The logarithmic percentage of a level: the DALI dimming curve, 84.333... steps per decade. The
// curve begins at level 1; level 0 is off.
double logPercent(int32_t level) { return level <= 0 ? 0.0 : std::pow(10.0, (level - 1) / (253.0 / 3.0) - 1.0); }

} // namespace

// Returns the command key: -1 for a direct level, 256 + half the address byte for a special
// command, the opcode below 224, and type * 65536 + opcode from there up.
int32_t DaliCmdToStr(QString &text, int32_t DT, uint32_t F, int32_t flags)
{
    return cmdToStr(text, DT, F, flags, false);
}

int32_t DaliCmdToStrOld(QString &text, int32_t DT, uint32_t F, int32_t flags)
{
    return cmdToStr(text, DT, F, flags, true);
}

QString DaliLevelToStr(int32_t level)
{
    // 255 is no level but the mask value, so it must not reach the formulas, which would give more
    // than 100 percent.
    if (level == 255)
        return QStringLiteral("mask");
    // Both scales reach 100 at level 254: the curve gives 10^(253 / 84.333 - 1) = 10^2. In between
    // they differ widely; level 170 is about 10.1 on the curve but 66.9 linear.
    return FloatToStrAuto(logPercent(level)) + QStringLiteral(" / ") + FloatToStrAuto(level * 100.0 / 254.0) +
           QStringLiteral(" (lin)");
}

QString DaliLevelToStrOld(int32_t level, bool linear)
{
    if (level == 255)
        return QStringLiteral("mask");
    // The linear scale here divides by 255, unlike the 254 in DaliLevelToStr, so the two texts
    // differ slightly for the same level.
    return FloatToStrAuto(linear ? level * 100.0 / 255.0 : logPercent(level)) + QStringLiteral(" % arc power");
}

// Lists the set bits from bit 0 up. Value 5 with names a, b, c gives "a,c", or "Bit0=a,Bit2=c"
// with numbers.
QString DaliBitsToStr(uint8_t value, bool withNumbers, const QStringList &names)
{
    QStringList parts;
    for (int32_t i = 0; i < 8; ++i) {
        if (!(value >> i & 1))
            continue;
        // The list of names may be shorter than eight; a set bit beyond it still adds a part, with
        // an empty name.
        const QString n = i < names.size() ? names[i] : QString();
        parts << (withNumbers ? QStringLiteral("Bit%1=").arg(i) + n : n);
    }
    return parts.join(QLatin1Char(','));
}

namespace {

// The standard version a gear answers (QUERY VERSION NUMBER).
QString versionText(int32_t value)
{
    // 1 and 255 are picked out first, since 255 would otherwise pass the test for 8 and more and
    // read as "63.3". From 8 up the low two bits are the minor version: 9 gives "2.1". 0 and 2-7
    // are unknown.
    if (value == 1)
        return QStringLiteral("ed.1; IEC 2009");
    if (value == 255)
        return QStringLiteral("Control gear isn't implemented!");
    if (value >= 8)
        return QStringLiteral("%1.%2").arg(value / 4).arg(value % 4);
    return QStringLiteral("unknown standard!");
}

// The device type a gear answers; a gear of several types answers 252-255 (result 255).
QString deviceTypeText(int32_t value, bool older, int32_t &result)
{
    static const char *const types[] = {"Fluorescent lamps (EN 62386-201)",
                                        "Self-contained emergency lighting (EN 62386-202)",
                                        "Discharge lamps (EN 62386-203)",
                                        "Low voltage halogen lamps (EN 62386-204)",
                                        "Supply voltage controller for incandescent lamps (EN 62386-205)",
                                        "Conversion from digital signal into d.c. voltage (EN 62386-206)",
                                        "LED modules (EN 62386-207)",
                                        "Switching function (EN 62386-208)",
                                        "Colour control (EN 62386-209)",
                                        "Sequencer (EN 62386-210)"};
    static const char *const multi[] = {"multi: DT8,DT6,...", "multi: DT8,...", "multi: DT6,...", "more device types"};
    // The value must be 0-255; replyToStr checks this before the call, and both table lookups
    // depend on it.
    if (value <= 9)
        return QString::fromLatin1(types[value]);
    // Types without a text return an empty string, but result keeps the number, so the caller
    // still reports an answer and not a failure.
    if (older || value < 252)
        return QString();
    // All four combination marks are reported as 255, and only the text tells them apart.
    // Subtracting 252 gives index 0-3.
    result = 255;
    return QString::fromLatin1(multi[value - 252]);
}

// The fade time (high nibble) and fade rate (low nibble) a gear answers.
QString fadeText(int32_t value)
{
    // Sixteen entries, one for each value of the high nibble. The value must not exceed 255 or the
    // index would run past the end. 0x47 gives "Time: 4 (2.0s) / rate: 7".
    static const char *const times[] = {"(extended)", "1 (0.7s)",   "2 (1.0s)", "3 (1.4s)",  "4 (2.0s)", "5 (2.8s)",
                                        "6 (4.0s)",   "7 (5.7s)",   "8 (8.0s)", "9 (11.3s)", "10 (16s)", "11 (22.6s)",
                                        "12 (32s)",   "13 (45.3s)", "14 (64s)", "15 (90.5s)"};
    return QStringLiteral("Time: ") + QString::fromLatin1(times[value >> 4]) +
           QStringLiteral(" / rate: %1").arg(value & 15);
}

// The dimming curve of an LED gear (0 or the preset 256 logarithmic, 1 or 257 linear).
QString curveText(int32_t value)
{
    if (value == 256 || value == 0)
        return QStringLiteral("logarithmic");
    if (value == 257 || value == 1)
        return QStringLiteral("linear");
    return QStringLiteral("?");
}

// The answer text of both windows. The older window's: other MIN LEVEL presets, device types
// named only up to 9, no VERSION or FADE TIME/RATE decoding, its own level texts.
int32_t replyToStr(QString &text, int32_t DT, int32_t opcode, int32_t value, int32_t &setOpcode, int32_t &queryOpcode,
                   bool older)
{
    // The outputs are reset before any check, so on a return of -2 the caller finds empty text and
    // both opcodes at -1, not leftovers from an earlier call.
    setOpcode = -1;
    queryOpcode = -1;
    text.clear();
    if (opcode < 0 || opcode >= 255 || value < 0)
        return -2;
    int32_t key = opcode;
    // There is no frame to take a type from, so with DT 0 the key stays the bare opcode, matches
    // no case from 224 up and ends in -2.
    if (opcode >= 224)
        key = hintType(DT, 6) * 65536 + opcode;
    // Every successful case ends here, so the text and both opcodes are filled in together with
    // the result.
    auto found = [&](int32_t set, int32_t query, const QString &t, int32_t result) {
        setOpcode = set;
        queryOpcode = query;
        text = t;
        return result;
    };
    auto levelText = [older](int32_t v) { return older ? DaliLevelToStrOld(v, false) : DaliLevelToStr(v); };
    auto level = [&](int32_t set, int32_t query, std::initializer_list<int32_t> presets) {
        // Values 0-255 are levels as they stand, while 256-259 select one of the presets, so each
        // list must hold four entries. For query 161, value 258 picks the third, 250, and 250 is
        // returned in place of 258.
        int32_t v = value;
        if (v >= 256) {
            if (v > 259)
                return -2;
            v = *(presets.begin() + (v - 256));
        }
        return found(set, query, levelText(v), v);
    };
    auto bits = [&](int32_t query, const QStringList &names) {
        // Checked before the cast to uint8_t, which would silently drop the higher bits.
        if (value > 255)
            return -2;
        return found(-1, query, DaliBitsToStr(uint8_t(value), false, names), value);
    };
    // Set and query opcodes share a case, so either one finds the answer and the caller gets both
    // back. Note the crossed pairs: 44 goes with 164, but 45 with 163.
    switch (key) {
    case 42:
    case 161:
        return level(42, 161, {240, 245, 250, 254});
    case 43:
    case 162:
        if (older)
            return level(43, 162, {55, 160, 205, 230});
        return level(43, 162, {25, 55, 160, 205});
    case 44:
    case 164:
        return level(44, 164, {0, 170, 230, 255});
    case 45:
    case 163:
        return level(45, 163, {0, 170, 230, 255});
    case 154:
    case 160:
        if (value > 255)
            return -2;
        return found(-1, key, levelText(value), value);
    case 144:
        return bits(144, {"ControlGearFailure", "LampFailure", "LampOn", "LimitError", "FadeRunning", "ResetState",
                          "NoShortAddress", "PowerCycleSeen"});
    case 151:
        if (value > 255 || older)
            return -2;
        return found(-1, 151, versionText(value), value);
    case 153: {
        if (value > 255)
            return -2;
        // deviceTypeText may change result, so it is called in a statement of its own: the order
        // in which arguments of one call are evaluated is not fixed in C++.
        int32_t result = value;
        const QString t = deviceTypeText(value, older, result);
        return found(-1, 153, t, result);
    }
    case 165:
        if (value > 255 || older)
            return -2;
        return found(-1, 165, fadeText(value), value);
    case 0x600E3:
    case 0x600EE:
        // 256 and 257 are the two curve presets. Unlike the level cases, the value is returned as
        // given and not turned into 0 or 1.
        if (value > 257)
            return -2;
        return found(227, 238, curveText(value), value);
    case 0x600ED:
        return bits(237, {"LED power supply integrated", "LED module integrated", "a.c.supply", "d.c.supply", "bit4",
                          "bit5", "bit6", "bit7"});
    case 0x600F1:
        return bits(241, {"short circuit", "open circuit", "load decrease", "load increase", "current protector active",
                          "thermal shut down", "thermal overload", "reference measurement failed"});
    default:
        return -2;
    }
}

} // namespace

// Returns the answer's value, with level presets resolved and combined device types reported as
// 255, or -2 when the opcode or value cannot be decoded.
int32_t DaliReplyToStr(QString &text, int32_t DT, int32_t opcode, int32_t value, int32_t &setOpcode,
                       int32_t &queryOpcode)
{
    return replyToStr(text, DT, opcode, value, setOpcode, queryOpcode, false);
}

int32_t DaliReplyToStrOld(QString &text, int32_t DT, int32_t opcode, int32_t value, int32_t &setOpcode,
                          int32_t &queryOpcode)
{
    return replyToStr(text, DT, opcode, value, setOpcode, queryOpcode, true);
}

// The address moves up one bit and the low bit is set to mark a command: 5 gives 0x0B and 63 gives
// 0x7F. Valid results are odd, so 0 clearly means out of range.
uint8_t DaliShortAddrByte(int32_t n) { return (n >= 0 && n < 64) ? uint8_t(2 * n + 1) : 0; }

// Reverses DaliShortAddrByte and ignores the low bit, so 0x0A and 0x0B both read A5. Bytes
// 0xA0-0xFE and values outside a byte give an empty string.
QString DaliAddrByteToStr(int32_t b)
{
    if (b >= 0 && b < 0x80)
        return QStringLiteral("A%1").arg(b >> 1);
    if (b >= 0x80 && b <= 0x9F)
        return QStringLiteral("G%1").arg((b >> 1) & 15);
    if (b == 255)
        return QStringLiteral("MASK");
    return QString();
}

// Only bits 0-15 count. Mask 5 with both parts gives "0005 G0,G2"; mask 0 gives "0000 --".
QString DaliGroupsToStr(uint32_t mask, bool withHex, bool withList)
{
    QString t;
    if (withHex)
        t = QStringLiteral("%1").arg(mask & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
    if (!withList)
        return t;
    bool first = true;
    for (int32_t i = 0; i < 16; ++i) {
        if (!(mask >> i & 1))
            continue;
        if (first) {
            if (!t.isEmpty())
                t += QLatin1Char(' ');
            first = false;
        } else {
            t += QLatin1Char(',');
        }
        t += QStringLiteral("G%1").arg(i);
    }
    // No group was found. The text has its own leading space, which is there even when the hex
    // part is left out.
    if (first)
        t += QStringLiteral(" --");
    return t;
}

QString DaliRCTargetToStr(uint32_t w)
{
    // Bits 16-23 hold the address byte. Only odd values match a branch: 0x0B gives A5 and 0x85
    // gives DG2. Anything else returns an empty string without looking at the instance byte.
    const uint32_t a = w >> 16 & 0xFF;
    QString t;
    if ((a & 0x81) == 0x01)
        t = QStringLiteral("A%1").arg(w >> 17 & 63);
    else if ((a & 0xC1) == 0x81)
        t = QStringLiteral("DG%1").arg(w >> 17 & 31);
    else if (a == 0xFD)
        t = QStringLiteral("BrUnaddr");
    else if (a == 0xFF)
        t = QStringLiteral("Broadcast");
    else
        return QString();
    // The upper three bits of the instance byte choose the kind and the lower five are the number:
    // 0x83 gives "/IG3". Values 64-95 and 224-251 add nothing, so the address stands alone.
    const uint32_t i = w >> 8 & 0xFF;
    const uint32_t n = i & 31;
    if (i <= 31)
        t += QStringLiteral("/I%1").arg(n);
    else if (i <= 63)
        t += QStringLiteral("/FINL%1").arg(n);
    else if (i >= 96 && i <= 127)
        t += QStringLiteral("/FITL%1").arg(n);
    else if (i >= 128 && i <= 159)
        t += QStringLiteral("/IG%1").arg(n);
    else if (i >= 160 && i <= 191)
        t += QStringLiteral("/FIGL%1").arg(n);
    else if (i >= 192 && i <= 223)
        t += QStringLiteral("/IT%1").arg(n);
    else if (i == 252)
        t += QStringLiteral("/FDevL");
    else if (i == 253)
        t += QStringLiteral("/FIBrL");
    else if (i == 254)
        t += QStringLiteral("/Device");
    else if (i == 255)
        t += QStringLiteral("/IBroadcast");
    return t;
}

// Appends to text and never clears it. If the element is null or its memory image fails the
// checks, text is left as it was.
void DaliDrvMemDebugStr(const TZRF8Element *element, QString &text)
{
    if (!element)
        return;
    const TZRF8Mem &m = element->MemConfig;
    const int32_t n = m.Usable();
    const uint8_t *b = m.Mem.data();
    // The length test comes first so that the fixed bytes 0-15, read here and below, lie within
    // the image.
    if (n < 16 || b[0] != 0x20 || b[1] != 4)
        return;
    // The version is stored high byte first, unlike the channel words further down, which have
    // their low byte first. The range check also keeps it within four hex digits.
    const uint32_t v = uint32_t(b[2]) * 256 + b[3];
    if (v < 0x600 || v >= 0x7000)
        return;
    text += QStringLiteral("DALIDRV_VER:") + QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper() +
            QStringLiteral("; %1xDDIMM; DSAvailable:").arg(b[4]) +
            SelectBracketParts(b[5], QStringLiteral("[RCACHE][RCF0-5][RCF6-10][RCMB2][RCFLASH][b5][b6][b7]"));
    text += QStringLiteral(";\r\n >> DaliState:") +
            SelectBracketParts(b[6], QStringLiteral("[OverL][Pwr][Ready][On][b4][Quiscent][Init][bAS]")) +
            QStringLiteral("; AS:0x") + hex2(b[7]) + QStringLiteral("; RAS:0x") + hex2(b[8]) +
            QStringLiteral("; RCacheType:%1").arg(b[9]);
    text += QStringLiteral("; DaliCFGM10-15:0x") + hex2(b[10]) + QStringLiteral(",0x") + hex2(b[11]) +
            QStringLiteral(",0x") + hex2(b[12]) + QStringLiteral(",0x") + hex2(b[13]) + QStringLiteral(",0x") +
            hex2(b[14]) + QStringLiteral(",0x") + hex2(b[15]);
    if (b[4] >= 1) {
        // At most eight channels are listed, even if b[4] holds more. With n = 20, channels 0 and
        // 1 fit, since channel 1 ends at byte 19.
        text += QStringLiteral(";\r\n  >> DALIDIMM:");
        // Channel i's word lies at bytes 16 + 2i and 17 + 2i: list only the channels the image holds.
        for (int32_t i = 0; i < std::min<int32_t>(b[4], 8) && 18 + 2 * i <= n; ++i)
            text +=
                QStringLiteral("DD%1(0x").arg(i) + hex2(b[17 + 2 * i]) + hex2(b[16 + 2 * i]) + QStringLiteral("); ");
    }
}
