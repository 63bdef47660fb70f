/*
 * Turns the sender bytes of link records and received state telegrams into readable text, and
 * fills those bytes with starting values for a new link. A record is described by copying its
 * seven sender bytes, checking that record, channel and sensor type word agree, and passing the
 * result to one text builder per kind. A button telegram takes the same path through a temporary
 * record, while level and analog telegrams are decoded on the spot. The message type decides what
 * bytes 4 to 6 mean, so it has to be settled before they are read. The code keeps no state between
 * calls apart from constants; texts come from the language tables, under the caller's prefix
 * first.
 */
#include "model/SenderDescription.h"

#include "base/ValueFormat.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/SubChannel.h"
#include "model/LinkRecord.h"
#include "model/StateMessage.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const QString kBasePrefix = QStringLiteral("Base/Sens/");
// Returned in place of a description when the channel, the record and the sensor type word
// disagree about the message type.
const QString kCollision = QStringLiteral("!!!Kolize!!!Collision!!!");

// The digit count is a minimum width, not a limit: a wider value is printed in full, so callers
// pass values that already fit.
QString hexN(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper(); }

// A text under the caller's prefix, or under "Base/Sens/" when the prefix has none.
QString txt(const QString &path, const QString &key) { return LngTextAlt(path + key, kBasePrefix + key); }

// "When" of the P0 and AV sections falls back to the BS section's.
QString whenText(const QString &path, const QString &section)
{
    return LngTextAlt(path + section + QStringLiteral("When"), kBasePrefix + QStringLiteral("BS/When"));
}

// f: the state mask widened by the combined states; s: f limited to the offered states.
uint32_t offeredStateBits(uint32_t mask, uint32_t sensType)
{
    // One On bit (0x8 or 0x2) is enough to raise On12, and one Off bit (0x4 or 0x1) to raise
    // Off12. With the states 0x1A offered, mask 0x4 widens to 0x14 and is cut to 0x10, so it reads
    // as the combined Off state.
    uint32_t f = mask & 0xF;
    if (mask & 0xA)
        f |= 0x20;
    if (mask & 0x5)
        f |= 0x10;
    return f & SensType::OfferedStates(sensType);
}

// State names of the bits of s in the given order, joined by sep.
QString stateNames(const QString &path, const QString &section, uint32_t s, const QString &sep, bool inverted)
{
    struct TName {
        uint32_t bit;
        const char *key;
    };
    // Row 0 lists the On states first, row 1 the Off states first for inverted conditions. Within
    // a group the combined state precedes its two single ones.
    static const TName kOrder[2][6] = {
        {{0x20, "CSOn12"}, {0x08, "CSOn1"}, {0x02, "CSOn2"}, {0x10, "CSOff12"}, {0x04, "CSOff1"}, {0x01, "CSOff2"}},
        {{0x10, "CSOff12"}, {0x04, "CSOff1"}, {0x01, "CSOff2"}, {0x20, "CSOn12"}, {0x08, "CSOn1"}, {0x02, "CSOn2"}}};
    QStringList names;
    for (const TName &e : kOrder[inverted ? 1 : 0])
        if (s & e.bit)
            names << txt(path, section + QLatin1String(e.key));
    return names.join(sep);
}

QString groupCodePrefix(const uint8_t *d)
{
    // Byte 5 is the high half of the code: 0x0A and 0x1F give "[#0A1F] ". The trailing space
    // separates it from the text that follows.
    return QStringLiteral("[#") + hexN((uint32_t(d[5]) << 8) | d[6], 4) + QStringLiteral("] ");
}

// One row of the button-naming table: named masks, and the order of the list for others.
struct TButtonRow {
    std::initializer_list<std::pair<int, const char *>> named;
    std::initializer_list<std::pair<int, const char *>> list;
};

QString buttonNames(const TButtonRow &row, int32_t m, const QString &path)
{
    // Masks 0 and 15 are settled before the row is consulted, so a row needs no entry for them. A
    // mask that matches a named entry as a whole comes next, and the list is the last resort.
    if (m == 0)
        return txt(path, QStringLiteral("BS/None"));
    if (m == 15)
        return txt(path, QStringLiteral("BS/AllButtons"));
    for (const auto &n : row.named)
        if (n.first == m)
            return txt(path, QStringLiteral("BS/") + QLatin1String(n.second));
    // The list spells out a mask button by button in the row's own order, which in the rows below
    // is 8, 2, 4, 1.
    QStringList names;
    for (const auto &l : row.list) {
        if (!(m & l.first))
            continue;
        const QString name = txt(path, QStringLiteral("BS/") + QLatin1String(l.second));
        // Two bits may carry the same text. In the Up/Down/Stop row mask 13 (8+4+1) would
        // otherwise read "Up,Stop,Stop". The comparison is on the translated text, not on the key.
        if (!names.contains(name))
            names << name;
    }
    return names.join(QLatin1Char(','));
}

uint8_t byteAt(const TBytes &d, int32_t i, int32_t len)
{
    // Reading past the telegram's length or past the buffer gives 0, so the decoders can address
    // optional trailing bytes without testing the length each time.
    return (i >= 0 && i < len && i < int32_t(d.size())) ? d[size_t(i)] : 0;
}

} // namespace

// Types not listed here, such as 8, 10, 11, 12 and 15, have no kind, and the description code then
// falls into its default branches.
TSensKind SensKindOfMsgType(int32_t msgType)
{
    switch (msgType) {
    case 0:
    case 1:
    case 2:
    case 3:
        return TSensKind::BS;
    case 4:
    case 7:
        return TSensKind::P0;
    case 5:
    case 6:
        return TSensKind::AV;
    case 9:
    case 14:
        return TSensKind::Data;
    case 13:
        return TSensKind::Dest;
    default:
        return TSensKind::None;
    }
}

// ---------------------------------------------------------------------------------------
// Threshold codecs

namespace SensThreshold {

// Halves the value until it fits a signed 16-bit mantissa and counts the halvings as exponent.
// 100000 becomes 50000, then 25000 with e = 2, giving 0x261A8. Odd values lose their last bit at
// each halving: 32769 is stored as 16384 with e = 1 and reads back as 32768.
uint32_t EncodeInt(int64_t value)
{
    // 16 signed bits shifted at most 15 places: anything beyond is clamped, never wrapped.
    constexpr int64_t kMax = int64_t(32767) << 15;
    constexpr int64_t kMin = int64_t(-32768) << 15;
    int64_t v = std::clamp(value, kMin, kMax);
    uint32_t e = 0;
    if (v > 0) {
        while (v > 32767 && e < 15) {
            v /= 2;
            ++e;
        }
    } else {
        // Zero takes this branch too. It never enters the range -32768 to -1, so the loop runs to
        // e = 15 and zero is encoded as 0xF0000, which still decodes to 0.
        while (!(v >= -32768 && v <= -1) && e < 15) {
            v /= 2;
            ++e;
        }
    }
    // The mask keeps the two's complement of a negative mantissa out of the exponent bits: -40000
    // is stored as -20000 with e = 1, giving 0x1B1E0.
    return (e << 16) | (uint32_t(v) & 0xFFFF);
}

int64_t DecodeInt(uint32_t bits)
{
    // The cast to 16 bits restores the sign of the mantissa; without it 0xB1E0 would read as 45536
    // instead of -20000.
    const int64_t m = int16_t(bits & 0xFFFF);
    // Multiplies by a power of two instead of shifting because the mantissa may be negative. Bits
    // above 19 are ignored.
    return m * (int64_t(1) << ((bits >> 16) & 0xF));
}

// Scales the magnitude to at least 1 and below 2 while adjusting the exponent, then keeps 11
// fraction bits. 12.5 becomes 1.5625 with e = 130; 1.5625 * 2048 is 3200, whose low 11 bits are
// 0x480, so the code is 0x41480.
uint32_t EncodeFloat(double value)
{
    const uint32_t sign = value < 0 ? 0x80000u : 0u;
    double v = std::fabs(value);
    // Magnitudes below 0.0001 become zero, keeping the sign bit. The negated comparison also sends
    // NaN this way, which would otherwise reach the scaling loops.
    if (!(v >= 0.0001))
        return sign;
    int32_t e = 127;
    if (v >= 1) {
        while (v >= 2 && e < 255) {
            v /= 2;
            ++e;
        }
    } else {
        while (e > 0 && v < 1) {
            v *= 2;
            --e;
        }
    }
    // The cap matters when the exponent has stopped at 255 with v still 2 or more: the fraction
    // then saturates at 0x7FF. The mask drops the leading 1, which is implied by the format and
    // not stored. Truncation rounds towards zero.
    const double frac = std::min(v * 2048.0, 4095.0);
    return sign | (uint32_t(e) << 11) | (uint32_t(std::trunc(frac)) & 0x7FF);
}

// Moves the 20 bits to the top of the 24-bit form and leaves the low four bits 0: 0x41480 is
// passed on as 0x414800.
double DecodeFloat(uint32_t bits) { return Float24ToDouble((bits & 0xFFFFF) << 4); }

// Range 0 leaves the value unlimited. The result compares before and after, so under an unlisted
// range a value of 0 still returns true while any other value returns false.
bool ClampInt(int64_t &value, int32_t range)
{
    const int64_t before = value;
    switch (range) {
    case 0:
        break;
    case 1:
        value = std::clamp<int64_t>(value, 0, 100);
        break;
    case 2:
        value = std::clamp<int64_t>(value, -32768, 32767);
        break;
    default:
        value = 0;
        break;
    }
    return value == before;
}

bool ClampFloat(double &value, int32_t range, bool negativeAllowed)
{
    const double before = value;
    switch (range) {
    case 0:
        break;
    case 1:
        value = std::clamp(value, 0.25, 13000.0);
        break;
    // The whole range is -100 to 100: a typed -100.05 is pulled in like any other outlier.
    case 2:
        value = std::clamp(value, -100.0, 100.0);
        break;
    case 3:
        value = std::clamp(value, 0.0, 100.0);
        break;
    case 4:
        value = std::clamp(value, 0.0, 3000.0);
        break;
    default:
        value = 0;
        break;
    }
    // Runs after the range clamp and for range 0 as well, so a negative value that its range
    // accepts still becomes 0 without the permission: -5 under range 2 turns into 0 and the result
    // is false.
    if (value < 0 && !negativeAllowed)
        value = 0;
    return value == before;
}

} // namespace SensThreshold

// ---------------------------------------------------------------------------------------
// New links

int32_t TUniSensDesc::TxRecNew(TZRF8Object *aSensObj, TZRF8TxRec *aTxRec)
{
    // With a result of -2 the record is left untouched, because the writes start only after the
    // channel, its parent and the message type are known.
    if (!aSensObj || !aTxRec || !aSensObj->Parent)
        return -2;
    const int32_t t = aSensObj->Parent->DejTyp(aSensObj, false);
    if (t < 0)
        return -2;
    const uint32_t id = uint32_t(aSensObj->ID);
    aTxRec->SetRecData(0, int32_t(id >> 16));
    aTxRec->SetRecData(1, int32_t(id >> 8));
    aTxRec->SetRecData(2, int32_t(id));
    // 0xB0 sets enabled, security and acknowledge and leaves the link unlocked; the message type
    // fills the low nibble.
    aTxRec->SetRecData(3, 0xB0 | (t & 0x0F));
    for (int32_t i = 4; i <= 6; ++i)
        aTxRec->SetRecData(i, 0);
    // The refusal comes after the writes above, so on -1 the record already holds the channel ID,
    // the flags and zeros in bytes 4 to 6.
    if (t == 8 || t == 10 || t == 11 || t == 12 || t > 14)
        return -1;
    TZRF8Element *rx = aTxRec->Prvek;
    // True when the object at the head of the receiving element reports type 1. Without a
    // receiving element or objects it is false, and the non-relay defaults apply.
    const bool relay = rx && rx->Objects && rx->DejTyp(rx->Objects, true) == 1;
    uint8_t b4 = 0, b5 = 0, b6 = 0;
    switch (t) {
    case 0:
        // Mode 0 with all four states, except that a channel whose low 24 bits are 0x040000 starts
        // with On1 alone.
        b4 = (id & 0xFFFFFF) == 0x040000 ? 0x08 : 0x0F;
        b5 = b6 = 0xFF;
        break;
    case 2:
        b4 = 0x0F;
        b5 = b6 = 0xFF;
        break;
    case 1:
    case 3:
        // Bytes 5 and 6 stay 0 here, unlike types 0 and 2: for types 1 and 3 the description can
        // read them as a group code.
        b4 = 0x0F;
        break;
    case 4:
        // For a relay, 0x0C is mode 0 with On1 and Off1, so byte 5 is the threshold in use and
        // starts at 0 %. Otherwise 0x80 selects mode 8, which passes the values on.
        b4 = relay ? 0x0C : 0x80;
        break;
    case 5:
    case 6:
        // A relay needs a comparison, so it starts in mode 8 with the 20 threshold bits at 0;
        // other receivers get mode 0, the plain value.
        b4 = relay ? 0x80 : 0x00;
        break;
    case 7:
        b4 = 0x80;
        break;
    case 9:
    case 14:
        // Mode nibble 15 selects no particular data byte, and DataInputText describes it with its
        // own text.
        b4 = b5 = b6 = 0xFF;
        break;
    default:
        break; // 13: zeros
    }
    aTxRec->SetRecData(4, b4);
    aTxRec->SetRecData(5, b5);
    aTxRec->SetRecData(6, b6);
    return t;
}

// ---------------------------------------------------------------------------------------
// Descriptions

QString TUniSensDesc::HalfPercentText(uint8_t level)
{
    // Integer arithmetic keeps the result exact and the separator a comma: 200 gives "100,0" and
    // 255 gives "127,5".
    return QString::number(level / 2) + QLatin1Char(',') + ((level & 1) ? QLatin1Char('5') : QLatin1Char('0'));
}

QString TUniSensDesc::BitMaskToString(uint32_t value, const QString &onstring, const QString &offstring)
{
    QString s;
    // Bit 7 is written first and bits above it are ignored: 0x05 with "1" and "x" gives
    // "xxxxx1x1b".
    for (int bit = 7; bit >= 0; --bit)
        s += (value & (1u << bit)) ? onstring : offstring;
    return s + QLatin1Char('b');
}

QString TUniSensDesc::BSBtMaskDesc(uint32_t aSensType, int32_t aBtMask, const QString &aLngPath)
{
    const int32_t arr = SensType::Arrangement(aSensType);
    if (arr >= 12)
        return QStringLiteral("?");
    const int32_t m = aBtMask & 0xF;
    const int32_t t = SensType::MsgType(aSensType);
    // Message types 0 and 1 have none of these bits set and go on to the button tables; the others
    // are described by state names and leave here.
    if (aSensType & 0xE) {
        QString section = QStringLiteral("BS/");
        if (t == 4 || t == 7)
            section = QStringLiteral("P0/");
        else if (t == 5 || t == 6)
            section = QStringLiteral("AV/");
        QStringList names;
        // The combined name needs both On bits in the mask and On12 among the offered states,
        // whereas offeredStateBits is content with one bit. Mask 0xA without On12 offered lists
        // On1 and On2 separately. The Off pair below follows the same rule.
        if ((m & 0xA) == 0xA && (aSensType & 0x2000)) {
            names << txt(aLngPath, section + QStringLiteral("CSOn12"));
        } else {
            if (m & 8)
                names << txt(aLngPath, section + QStringLiteral("CSOn1"));
            if (m & 2)
                names << txt(aLngPath, section + QStringLiteral("CSOn2"));
        }
        if ((m & 0x5) == 0x5 && (aSensType & 0x1000)) {
            names << txt(aLngPath, section + QStringLiteral("CSOff12"));
        } else {
            if (m & 4)
                names << txt(aLngPath, section + QStringLiteral("CSOff1"));
            if (m & 1)
                names << txt(aLngPath, section + QStringLiteral("CSOff2"));
        }
        return names.join(QLatin1Char(','));
    }

    // The offered states tell how many buttons the sender has: one state is a single button, On1
    // with Off1 or On2 with Off2 a pair. These special cases must be tested before the general
    // tables, where mask 4 would read "BottomLeft" rather than "Bottom".
    const uint32_t L = aSensType & 0x3F00;
    const bool single = L == 0x100 || L == 0x200 || L == 0x400 || L == 0x800;
    const bool pair = L == 0x300 || L == 0xC00;
    const bool arr03 = arr <= 3, arr45 = arr == 4 || arr == 5, arr67 = arr == 6 || arr == 7;
    const bool arr89 = arr == 8 || arr == 9, arr1011 = arr == 10 || arr == 11;
    if (single && (arr03 || arr45 || arr89)) {
        if (m == 0)
            return txt(aLngPath, QStringLiteral("BS/None"));
        return txt(aLngPath, m == 8 ? QStringLiteral("BS/Single") : QStringLiteral("BS/AllButtons"));
    }
    if (pair && (arr03 || arr89))
        return buttonNames({{{4, "Bottom"}, {8, "Top"}, {12, "Both"}},
                            {{8, "Top"}, {2, "TopRight"}, {4, "Bottom"}, {1, "BottomRight"}}},
                           m, aLngPath);
    // 0x1A00 offers On1, On2 and Off12. Both Off bits mean Stop, alone or together, so mask 5 has
    // a name of its own and masks 4 and 1 reach the same text through the list.
    if (L == 0x1A00 && (arr03 || arr89))
        return buttonNames({{{2, "Down"}, {5, "Stop"}, {8, "Up"}}, {{8, "Up"}, {2, "Down"}, {4, "Stop"}, {1, "Stop"}}},
                           m, aLngPath);
    // Two by two buttons: 8 and 2 form the top row, 4 and 1 the bottom row. Adjacent pairs have a
    // name, such as 10 for the top half, while the diagonal 9 is listed as top left and bottom
    // right.
    if (arr03)
        return buttonNames({{{1, "BottomRight"},
                             {2, "TopRight"},
                             {3, "RightHalf"},
                             {4, "BottomLeft"},
                             {5, "BottomHalf"},
                             {8, "TopLeft"},
                             {10, "TopHalf"},
                             {12, "LeftHalf"}},
                            {{8, "TopLeft"}, {2, "TopRight"}, {4, "BottomLeft"}, {1, "BottomRight"}}},
                           m, aLngPath);
    if (arr45 && pair)
        return buttonNames({{{4, "Left"}, {8, "Right"}, {12, "Both"}},
                            {{8, "TopRight"}, {2, "BottomRight"}, {4, "TopLeft"}, {1, "BottomLeft"}}},
                           m, aLngPath);
    // The same grid turned a quarter clockwise: 8 moves from top left to top right and 2 from top
    // right to bottom right. The pair row above is turned likewise, from bottom and top to left
    // and right.
    if (arr45)
        return buttonNames({{{1, "BottomLeft"},
                             {2, "BottomRight"},
                             {3, "BottomHalf"},
                             {4, "TopLeft"},
                             {5, "LeftHalf"},
                             {8, "TopRight"},
                             {10, "RightHalf"},
                             {12, "TopHalf"}},
                            {{8, "TopRight"}, {2, "BottomRight"}, {4, "TopLeft"}, {1, "BottomLeft"}}},
                           m, aLngPath);
    // Four buttons in one line, numbered 1 to 4 for the bits 8, 4, 2 and 1. Just the neighbours 12
    // and 3 have a joint name; mask 10 is listed as 1 and 3.
    if (arr67)
        return buttonNames({{{1, "Vertical4"},
                             {2, "Vertical3"},
                             {3, "Vertical34"},
                             {4, "Vertical2"},
                             {8, "Vertical1"},
                             {12, "Vertical12"}},
                            {{8, "Vertical1"}, {2, "Vertical3"}, {4, "Vertical2"}, {1, "Vertical4"}}},
                           m, aLngPath);
    if (arr89)
        return buttonNames({{{1, "Left"}, {2, "Right"}, {4, "Bottom"}, {8, "Top"}},
                            {{8, "Top"}, {2, "Right"}, {4, "Bottom"}, {1, "Left"}}},
                           m, aLngPath);
    (void)arr1011;
    // Only arrangements 10 and 11 get here. They have three positions: both Off bits stand for the
    // third one, alone or together.
    return buttonNames({{{1, "Vertical3"}, {2, "Vertical2"}, {4, "Vertical3"}, {5, "Vertical3"}, {8, "Vertical1"}},
                        {{8, "Vertical1"}, {2, "Vertical2"}, {4, "Vertical3"}, {1, "Vertical3"}}},
                       m, aLngPath);
}

namespace {

// A record's input as DejVstupPopis reads it: the message type t, the mask m (low nibble of
// byte 4) and the mode n (its high nibble), with the states s the mask offers.
struct TInputRecord {
    // Borrowed, like path and channel: the struct refers to the caller's seven-byte copy and must
    // not outlive the DejVstupPopis call that filled it.
    const uint8_t *d;
    int32_t t;
    int32_t m;
    int32_t n;
    uint32_t s;
    bool groupCode;
    uint32_t sensType;
    const QString &path;
    TZRF8Object *channel;
};

QString ButtonInputText(const TInputRecord &in)
{
    QString r;
    if ((in.t == 1 || in.t == 3) && in.groupCode)
        r = groupCodePrefix(in.d);
    // Takes the raw mask m rather than s, because BSBtMaskDesc looks at the offered states itself.
    const QString mask = TUniSensDesc::BSBtMaskDesc(in.sensType, in.m, in.path);
    // Modes above 2 add no text, which leaves the group code prefix or an empty string.
    if (in.n == 0)
        r += mask;
    else if (in.n == 1)
        r += TUniSensDesc::InversionMark() + mask;
    else if (in.n == 2)
        r += txt(in.path, QStringLiteral("BS/When")) + QLatin1Char(' ') + mask;
    return r;
}

QString P0InputText(const TInputRecord &in)
{
    QString r;
    if (in.t == 7 && in.groupCode)
        r = groupCodePrefix(in.d);
    const QString state =
        SensType::OptionA(in.sensType) ? txt(in.path, QStringLiteral("P0/State")) + QStringLiteral(": ") : QString();
    switch (in.n) {
    case 0:
    case 1: // the inverted thresholds read like the plain ones behind the inversion mark
        if (in.n == 1)
            r += TUniSensDesc::InversionMark();
        r += txt(in.path, QStringLiteral("P0/Convert2"));
        // The mask tells which thresholds are in use: On1 or Off1 needs byte 5, On2 or Off2 byte
        // 6, and an unused one shows "-". Mask 0xC with byte 5 = 50 reads " (25,0 %; -)".
        r += (in.m & 0xC) ? QStringLiteral(" (") + TUniSensDesc::HalfPercentText(in.d[5]) + QStringLiteral(" %; ")
                          : QStringLiteral(" (-; ");
        r += (in.m & 0x3) ? TUniSensDesc::HalfPercentText(in.d[6]) + QStringLiteral(" %)") : QStringLiteral("-)");
        break;
    case 4:
        r += state + stateNames(in.path, QStringLiteral("P0/"), in.s, QStringLiteral(","), false);
        break;
    case 5:
        r += state + TUniSensDesc::InversionMark() +
             stateNames(in.path, QStringLiteral("P0/"), in.s, QStringLiteral(","), true);
        break;
    case 6:
        // A "When" condition joins its states with "+", where the other state modes use a comma.
        r += state + whenText(in.path, QStringLiteral("P0/")) + QLatin1Char(' ') +
             stateNames(in.path, QStringLiteral("P0/"), in.s, QStringLiteral("+"), false);
        break;
    case 12:
        // Mode 12 differs from the other modes from 8 up in naming the second value first.
        r += txt(in.path, QStringLiteral("P0/SecondVal")) + QLatin1Char(',') +
             txt(in.path, QStringLiteral("P0/FirstVal"));
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
        r += txt(in.path, QStringLiteral("P0/FirstVal")) + QLatin1Char(',') +
             txt(in.path, QStringLiteral("P0/SecondVal"));
        break;
    default:
        break;
    }
    return r;
}

QString AnalogInputText(const TInputRecord &in)
{
    QString r;
    static const char *const kConv[4] = {"AV/ConvBoxMax", "AV/ConvBoxMin", "AV/ConvBoxIs", "AV/ConvBoxIsnt"};
    switch (in.n) {
    case 0:
        r = txt(in.path, QStringLiteral("AV/Value"));
        break;
    case 4:
        r = stateNames(in.path, QStringLiteral("AV/"), in.s, QStringLiteral(","), false);
        break;
    case 5:
        r = stateNames(in.path, QStringLiteral("AV/"), in.s, QStringLiteral(","), true);
        break;
    case 6:
        r = whenText(in.path, QStringLiteral("AV/")) + QLatin1Char(' ') +
            stateNames(in.path, QStringLiteral("AV/"), in.s, QStringLiteral("+"), false);
        break;
    default:
        // The comparison repeats every four modes: 8 and 12 use the first text, 9 and 13 the
        // second, and so on. Modes 1, 2, 3 and 7 leave the text empty.
        if (in.n >= 8)
            r = txt(in.path, QLatin1String(kConv[(in.n - 8) % 4]));
        break;
    }
    if (in.n >= 8) {
        // From mode 8 up the low nibble of byte 4 is no state mask but the top four threshold
        // bits. For type 5 the bytes 0x82, 0x61, 0xA8 give 0x261A8, shown as 100000.
        const uint32_t bits = (uint32_t(in.d[4] & 0xF) << 16) | (uint32_t(in.d[5]) << 8) | in.d[6];
        r += QLatin1Char(' ') + (in.t == 5 ? QString::number(SensThreshold::DecodeInt(bits))
                                           : FloatToStrAuto(SensThreshold::DecodeFloat(bits)));
    }
    return r;
}

QString DataInputText(const TInputRecord &in)
{
    QString r;
    // GetDataName counts data bytes from 1. Type 14 records count from 0 and are raised by one;
    // type 9 records are used as they are.
    const int32_t db = (in.d[5] & 0x3F) + (in.t == 14 ? 1 : 0);
    if (in.n == 15) {
        r = txt(in.path, QStringLiteral("DATA/Sens0"));
    } else if (in.n == 0 || in.n == 1) {
        r = txt(in.path, QStringLiteral("DATA/Sens1")) + QLatin1Char(' ') +
            TUniSensDesc::GetDataName(db, 1, in.channel, in.sensType, in.path) + QStringLiteral(" (") +
            QString::number(in.d[6]) + QLatin1Char(')');
    } else if (in.n == 2 || in.n == 3) {
        const uint8_t mask = in.d[6];
        // Exactly one set bit is named as that bit: byte 2 with mask 0x10 asks for index 2 * 256 +
        // 4 = 516. The test for 0 also keeps the search loop from running without a bit to find;
        // an empty mask is shown as a pattern.
        if (mask != 0 && (mask & (mask - 1)) == 0) {
            int32_t bit = 0;
            while (!(mask & (1u << bit)))
                ++bit;
            r = txt(in.path, QStringLiteral("DATA/Sens2One")) + QLatin1Char(' ') +
                TUniSensDesc::GetDataName(db * 256 + bit, 1, in.channel, in.sensType, in.path);
        } else {
            r = txt(in.path, QStringLiteral("DATA/Sens2More")) + QLatin1Char(' ') +
                TUniSensDesc::GetDataName(db, 1, in.channel, in.sensType, in.path) + QStringLiteral(" (") +
                TUniSensDesc::BitMaskToString(mask, QStringLiteral("1"), QStringLiteral("x")) + QLatin1Char(')');
        }
    } else {
        r = QStringLiteral("?");
    }
    return r;
}

} // namespace

QString TUniSensDesc::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec, uint32_t aSensType, const QString &aLngPath)
{
    if (!Kanal || !ATxRec || !Kanal->Parent)
        return QString();
    uint8_t d[7];
    for (int32_t i = 0; i < 7; ++i)
        d[i] = uint8_t(ATxRec->GetRecData(i, 0xFF));
    // Compares 24 bits, so anything above them in the channel's ID does not matter. A record that
    // belongs to another channel gives an empty text, not the collision mark.
    const uint32_t recID = (uint32_t(d[0]) << 16) | (uint32_t(d[1]) << 8) | d[2];
    if (recID != (uint32_t(Kanal->ID) & 0xFFFFFF))
        return QString();
    const int32_t t = Kanal->Parent->DejTyp(Kanal, false);
    if (t == 15 || t == -1)
        return QString();
    // All three sources must name the same message type, since each text builder reads bytes 4 to
    // 6 according to it.
    if (SensType::MsgType(aSensType) != t || (d[3] & 0x0F) != t)
        return kCollision;
    const int32_t m = d[4] & 0x0F;
    const int32_t n = d[4] >> 4;
    const uint32_t s = offeredStateBits(uint32_t(m), aSensType);
    const bool groupCode = SensType::GroupCodeMode(aSensType) != 0;
    const TInputRecord in{d, t, m, n, s, groupCode, aSensType, aLngPath, Kanal};
    switch (SensKindOfMsgType(t)) {
    case TSensKind::BS:
        return ButtonInputText(in);
    case TSensKind::P0:
        return P0InputText(in);
    case TSensKind::AV:
        return AnalogInputText(in);
    case TSensKind::Data:
        return DataInputText(in);
    default:
        return QString();
    }
}

QString TUniSensDesc::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &MsgData, int32_t DataLength,
                                          uint32_t aSensType, const QString &aLngPath)
{
    const QString unknown = QStringLiteral("?");
    // "?" stands for a telegram that cannot be read for this channel; an empty text means there is
    // nothing to say about it.
    if (DataLength == 0 || MsgData.empty())
        return unknown;
    const int32_t len = StateMsgLength(MsgData, DataLength);
    if (len < 6)
        return unknown;
    const int32_t t = byteAt(MsgData, 1, len) & 0x0F;
    // Refuses a telegram with the top bit of byte 1 set, or with a type other than the low nibble
    // of the sensor type word.
    if ((byteAt(MsgData, 1, len) & 0x80) || t != int32_t(aSensType & 0x0F))
        return unknown;
    const uint8_t b6 = byteAt(MsgData, 6, len);
    const uint32_t s = offeredStateBits(b6 & 0x0F, aSensType);
    QString r;
    switch (SensKindOfMsgType(t)) {
    case TSensKind::BS: {
        if (!Kanal)
            return r;
        // Wraps the telegram's state into a temporary record so that button states read like link
        // conditions. The channel's own ID gets it past the ownership check, and mode nibble 0
        // selects the plain button names. The record points into mem, so both live in this block.
        TZRF8Mem mem;
        mem.Mem.assign(TXREC_SLOT, 0);
        mem.Length = TXREC_SLOT;
        TZRF8TxRec rec;
        rec.TxMem = &mem;
        rec.Adresa = 0;
        rec.Delka = TXREC_SLOT;
        const uint32_t id = uint32_t(Kanal->ID);
        mem.Mem[0] = uint8_t(id >> 16);
        mem.Mem[1] = uint8_t(id >> 8);
        mem.Mem[2] = uint8_t(id);
        mem.Mem[3] = uint8_t(0xF0 + t);
        mem.Mem[4] = b6 & 0x0F;
        r = DejVstupPopis(Kanal, &rec, aSensType, aLngPath);
        break;
    }
    case TSensKind::P0: {
        r = LevelToStr(byteAt(MsgData, 7, len));
        if (SensType::OptionB(aSensType))
            r += QStringLiteral("; ") + LevelToStr(byteAt(MsgData, 8, len));
        r += QStringLiteral(";  ");
        // Looked up under the caller's prefix without the "Base/Sens/" fallback. If the text is
        // missing, the states are listed one by one.
        const QString all = LngTextDef(aLngPath + QStringLiteral("P0/CSAll"), QString());
        // These sets count as all states: four single ones (0x0F), On1 and On2 with Off12 (0x1A),
        // or both combined ones (0x30). With 0x30 offered, mask 0x9 is enough to reach the last.
        if ((s == 0x0F || s == 0x1A || s == 0x30) && !all.isEmpty())
            r += all;
        else
            r += stateNames(aLngPath, QStringLiteral("P0/"), s, QStringLiteral(","), false);
        break;
    }
    case TSensKind::AV: {
        // The mark is put in front of the value; the value, unit and states still follow.
        if (b6 & 0x20)
            r = txt(aLngPath, QStringLiteral("AV/InvalidValue")) + QLatin1Char(' ');
        // Four bytes, most significant first; SensValueToStr interprets them by message type.
        const uint32_t value = (uint32_t(byteAt(MsgData, 7, len)) << 24) | (uint32_t(byteAt(MsgData, 8, len)) << 16) |
                               (uint32_t(byteAt(MsgData, 9, len)) << 8) | byteAt(MsgData, 10, len);
        r += SensValueToStr(value, t) + QLatin1Char(' ') + UnitCodeToStr(byteAt(MsgData, 11, len), 3) +
             QStringLiteral("; ") + stateNames(aLngPath, QStringLiteral("AV/"), s, QStringLiteral(","), false);
        break;
    }
    case TSensKind::Dest: {
        r = LngText(QStringLiteral("Info/MsgType0D"));
        const TZRF8Element *e = Kanal ? Kanal->Parent : nullptr;
        if (e && e->IsInArray(ElementList::Project) && len >= 10) {
            // Both top bits of byte 10 must be set for " << "; any other combination gives " >> ".
            // An ID of 0 is shown as "?", others like "[0A1B2C/3]" with byte 9 after the slash.
            r += (byteAt(MsgData, 10, len) & 0xC0) == 0xC0 ? QStringLiteral(" << ") : QStringLiteral(" >> ");
            const uint32_t id = (uint32_t(byteAt(MsgData, 6, len)) << 16) | (uint32_t(byteAt(MsgData, 7, len)) << 8) |
                                byteAt(MsgData, 8, len);
            r += id != 0 ? QLatin1Char('[') + hexN(id, 6) + QLatin1Char('/') +
                               QString::number(byteAt(MsgData, 9, len)) + QLatin1Char(']')
                         : QStringLiteral("?");
        }
        break;
    }
    default:
        // Data telegrams and types without a kind get no text here unless the developer flag asks
        // for the raw bytes.
        if (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER)
            r = StateMsgDataHex(MsgData, len);
        break;
    }
    return r;
}

QString TUniSensDesc::GetDataName(int32_t aByteBitIndex, int32_t aShowMode, TZRF8Object *aDataObject,
                                  uint32_t aSensType, const QString &aLngPath)
{
    const bool hasBit = aByteBitIndex >= 256;
    const int32_t byteNo = hasBit ? (aByteBitIndex >> 8) : aByteBitIndex;
    const int32_t bitNo = hasBit ? (aByteBitIndex & 0xFF) : -1;
    const int32_t t = SensType::MsgType(aSensType);
    // Byte numbers run from 1 to the data count in the sensor type word, and bits from 0 to 7.
    // Anything outside, or a type other than 9 and 14, yields an empty name.
    if (bitNo > 7 || byteNo <= 0 || (t != 9 && t != 14) || byteNo > SensType::DataCount(aSensType))
        return QString();
    // Mode bits: 0x1 includes the name, 0x10 puts " - " before it, 0x100 adds the bit number,
    // 0x1000 the byte number. Index 516 named "Lamp" reads "B2.4 - Lamp" in mode 0x1111.
    int32_t mode = aShowMode;
    QString name;
    if (mode & 0x1) {
        const TZRF8SubChannel *sub =
            aDataObject ? TZRF8SubChannel::Find(aDataObject->SubChannel, aByteBitIndex) : nullptr;
        // A matching subchannel takes precedence over the language text, even when its own text is
        // empty.
        if (sub)
            name = sub->Popis;
        else if (!aLngPath.isEmpty())
            name = LngTextDef(aLngPath + QStringLiteral("DATA/DB") + QString::number(byteNo) +
                                  (hasBit ? QStringLiteral("Bit") + QString::number(bitNo) : QString()),
                              QString());
        // Replaces the requested mode, so a missing name still leaves something to show: index 516
        // becomes "B2.4" and index 2 becomes "B2".
        if (name.isEmpty())
            mode = 0x1100;
    }
    QString r = name;
    if ((mode & 0x10) && !name.isEmpty())
        r = QStringLiteral(" - ") + r;
    // The text is built from right to left, each part going in front of the last. A bit number
    // forces the byte number, because ".4" alone would not tell which byte is meant.
    bool bytePrefix = (mode & 0x1000) != 0;
    if ((mode & 0x100) && hasBit) {
        r = QLatin1Char('.') + QString::number(bitNo) + r;
        bytePrefix = true;
    }
    if (bytePrefix)
        r = QLatin1Char('B') + QString::number(byteNo) + r;
    return r;
}
