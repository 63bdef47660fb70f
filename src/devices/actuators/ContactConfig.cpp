/*
 * Keeps the settings of a contact input packed in Cfg0123 and Cfg45, with its state in St0123, and
 * turns them into menu tags and display texts. The words are loaded big-endian from a channel's
 * memory or a 32-byte shadow entry, and can be saved to such an entry. CopyAndCreateTag tries one
 * menu choice on a copy and returns a tag, which SetByTag can merge into another configuration.
 * InputTypeMode sorts mode, input kind and pairing into eight cases, on which the offered events
 * and the texts depend. In a pair the DST channel holds the settings and the SRC channel before it
 * borrows them.
 */
#include "devices/actuators/ContactConfig.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/Object.h"

namespace {

QString L(const QString &path) { return LngText(path); }
QString L(const char *path) { return LngText(QLatin1String(path)); }

// Event conversions the event buttons offer per InputTypeMode: value, or -1 not available;
// +0x100 marks a choice that needs the advanced level.
constexpr int32_t ADV = 0x100;
// The row is the result of InputTypeMode and the column is the menu tag minus 48. An M3 input with
// one contact is row 4, so tag 49 finds 1 | ADV: conversion 1, at the advanced level only.
constexpr int32_t kEvents[8][4] = {
    {0, 1 | ADV, 2 | ADV, -1},      // M1, one contact
    {0, 1, -1, -1},                 // M1, pair
    {0, 3 | ADV, 6 | ADV, 7 | ADV}, // M2, one button
    {0, 3 | ADV, 6 | ADV, 7 | ADV}, // M2, two buttons
    {0, 1 | ADV, 2 | ADV, -1},      // M3/M4, one contact
    {0, 1 | ADV, -1, -1},           // M3/M4, two contacts
    {6, 7, -1, -1},                 // M3/M4, one button
    {6, 7, -1, -1},                 // M3/M4, two buttons
};

// Contact text entries: word, state key, form flag, bracket flag.
struct TContactEntry {
    // Shown as it stands, without a language lookup; null when the entry has no word.
    const char *Word;
    // Appended to "Contact/State/" to form the path of the state text; null leaves the state out.
    const char *Key;
    // Puts the word in place of %NX in the text Contact/Config/InModeNx.
    bool Form;
    // Brackets the state text, or the word itself when there is no Key.
    bool Bracket;
};

// Entries 16 to 31 repeat 0 to 15 with the voltage texts in place of open and closed, so n + 16 is
// the voltage wording of n. Numbers outside the table give null, which ContactText turns into an
// empty text.
const TContactEntry *ContactEntry(int32_t n)
{
    static const TContactEntry kEntries[32] = {
        {"NO", nullptr, false, false},              // 0
        {"NC", nullptr, false, false},              // 1
        {nullptr, "stNOpen", false, false},         // 2
        {nullptr, "stNClose", false, false},        // 3
        {"NO", nullptr, false, true},               // 4
        {"NC", nullptr, false, true},               // 5
        {nullptr, "stNOpen", false, true},          // 6
        {nullptr, "stNClose", false, true},         // 7
        {"NO", "stNOpen", false, true},             // 8
        {"NC", "stNClose", false, true},            // 9
        {"NO", "stNOpen", true, true},              // 10
        {"NC", "stNClose", true, true},             // 11
        {"NO-NC", "stNOpen", false, false},         // 12
        {"NO-NC", "stNClose", false, false},        // 13
        {nullptr, nullptr, false, false},           // 14 hint
        {nullptr, nullptr, false, false},           // 15 hint
        {"NO", nullptr, false, false},              // 16
        {"NC", nullptr, false, false},              // 17
        {nullptr, "stNVoltageFree", false, false},  // 18
        {nullptr, "stNUnderVoltage", false, false}, // 19
        {"NO", nullptr, false, true},               // 20
        {"NC", nullptr, false, true},               // 21
        {nullptr, "stNVoltageFree", false, true},   // 22
        {nullptr, "stNUnderVoltage", false, true},  // 23
        {"NO", "stNVoltageFree", false, true},      // 24
        {"NC", "stNUnderVoltage", false, true},     // 25
        {"NO", "stNVoltageFree", true, true},       // 26
        {"NC", "stNUnderVoltage", true, true},      // 27
        {"NO-NC", "stNVoltageFree", false, false},  // 28
        {"NO-NC", "stNUnderVoltage", false, false}, // 29
        {nullptr, nullptr, false, false},           // 30 hint
        {nullptr, nullptr, false, false},           // 31 hint
    };
    return n >= 0 && n < 32 ? &kEntries[n] : nullptr;
}

// Bytes past the end read as 0, so a memory block that is too short, even an empty one, loads as
// if padded with zeros.
uint32_t Byte(const uint8_t *p, int32_t size, int32_t i) { return i < size ? p[i] : 0; }

} // namespace

// ---- Tags ----

int32_t TZRF8ContactConfig::AsTag(bool param45) const
{
    // Bit 31 tells the two words apart: set, and so negative, for Cfg45, and clear for Cfg0123,
    // whose top bit the load methods mask off. A Cfg45 of 0x1234 becomes 0x80001234, and InitByTag
    // and SetByTag recognise it by the sign.
    return param45 ? int32_t(Cfg45 | 0x80000000u) : int32_t(Cfg0123);
}

// Starts from the tag alone: the word the tag does not carry becomes 0, whereas SetByTag merges.
// St0123 and CfgLevel keep their values.
void TZRF8ContactConfig::InitByTag(int32_t tag)
{
    if (tag < 0) {
        Cfg0123 = 0;
        Cfg45 = uint32_t(tag) & 0xFFFF;
    } else {
        Cfg0123 = uint32_t(tag) & 0x7FFFFFFF;
        Cfg45 = 0;
    }
}

// Merges a tag into the present settings. A Cfg0123 tag replaces bits 0 to 22; byte 0 and bit 23
// ([E] in GetDbgString) stay, so a tag made from another channel does not overwrite them. A
// negative tag changes only Cfg45.
void TZRF8ContactConfig::SetByTag(int32_t tag)
{
    if (tag < 0) {
        Cfg45 = uint32_t(tag) & 0xFFFF;
        return;
    }
    Cfg0123 = (Cfg0123 & 0xFF800000u) | (uint32_t(tag) & 0x7FFFFF);
    // Event conversions 0 and 1 take no parameter.
    if (ICSTYPE() < 2)
        Cfg45 = 0;
}

// Applies one menu choice to a copy of the source and returns the new Cfg0123; Cfg45 is copied but
// not part of the tag. Tags 16 to 19 choose the mode, 32 to 35 the input kind, 48 to 51 the event,
// 64 to 67 the transmission kind, and a ContactBits value toggles that bit. A result of 0 refuses
// the choice for this mode or level. By then the source has already replaced this object, so call
// it on a scratch object.
int32_t TZRF8ContactConfig::CopyAndCreateTag(const TZRF8ContactConfig &source, int32_t tag)
{
    *this = source;
    if (tag == 0)
        return int32_t(Cfg0123);
    const int32_t mode = TXTYPE();
    switch (tag) {
    case 16:
        SetTxType(ContactMode::M2);
        break;
    case 17:
        SetTxType(ContactMode::M1);
        break;
    case 18:
        if (!isAdv())
            return 0;
        SetTxType(ContactMode::M3);
        break;
    case 19:
        if (!isDev())
            return 0;
        SetTxType(ContactMode::M4);
        break;
    case 32:
    case 33:
    case 34:
    case 35: {
        // Input kind codes of 1A, 2A, 1B, 2B per mode (-1 not offered).
        static constexpr int32_t kM2[4] = {2, 6, -1, -1};
        static constexpr int32_t kM1[4] = {0, -1, -1, -1};
        static constexpr int32_t kM34[4] = {0, 4, 2, 6};
        const int32_t *row = mode == ContactMode::M2 ? kM2 : mode == ContactMode::M1 ? kM1 : kM34;
        // The codes are those of InputTypeIndex: 2 for a button, 4 for a pair. Tag 33 finds 4 on
        // M3, two contacts, but -1 on M1, where it is refused.
        const int32_t code = row[tag - 32];
        if (code < 0)
            return 0;
        // The codes in these tables are even, so without keepNEG the choice would also clear the
        // NEG bit.
        SetInputType(code, true);
        break;
    }
    case 48:
    case 49:
    case 50:
    case 51: {
        const int32_t v = kEvents[InputTypeMode()][tag - 48];
        // -1 has the ADV bit set too, so without the first test the advanced level would let it
        // through and SetICSType would store it as 7.
        if (v < 0 || ((v & ADV) && !isAdv()))
            return 0;
        SetICSType(v & 0xFF);
        break;
    }
    case 64:
    case 65:
    case 66:
    case 67: {
        if (mode == ContactMode::M2) {
            if (tag != 64)
                return 0;
            SetSTYPE(0);
            break;
        }
        // The menu order differs from the stored values: tag 65 stores 2, the "only on" text of
        // txText, and tag 66 stores 1, "only off".
        static constexpr int32_t kSType[4] = {0, 2, 1, 3};
        if (tag == 67 && !isDev())
            return 0;
        SetSTYPE(kSType[tag - 64]);
        break;
    }
    case int32_t(ContactBits::NEG):
    case int32_t(ContactBits::REP):
    case int32_t(ContactBits::ACK):
    case int32_t(ContactBits::TXEN):
        Cfg0123 ^= uint32_t(tag);
        break;
    default:
        return 0;
    }
    return int32_t(Cfg0123);
}

// A mask limits the comparison to those bits of Cfg0123 and leaves Cfg45 out; a mask of 0 compares
// both words in full. St0123 and CfgLevel do not count.
bool TZRF8ContactConfig::IsEq(const TZRF8ContactConfig &other, uint32_t mask) const
{
    if (mask != 0)
        return (Cfg0123 & mask) == (other.Cfg0123 & mask);
    return Cfg0123 == other.Cfg0123 && Cfg45 == other.Cfg45;
}

// ---- Fields ----

void TZRF8ContactConfig::setTXPERIOD(int32_t v) { Cfg0123 = (Cfg0123 & ~0x7Fu) | (uint32_t(v) & 0x7F); }

// Stored in bits 10 and 11. A negative value changes nothing, and larger ones are cut to two bits.
void TZRF8ContactConfig::SetSTYPE(int32_t v)
{
    if (v < 0)
        return;
    Cfg0123 = (Cfg0123 & ~0xC00u) | ((uint32_t(v) & 3) << 10);
}

// Stored in bits 12 to 14. A negative value changes nothing, and larger ones are cut to three
// bits.
void TZRF8ContactConfig::SetICSType(int32_t v)
{
    if (v < 0)
        return;
    Cfg0123 = (Cfg0123 & ~0x7000u) | ((uint32_t(v) & 7) << 12);
}

// Choosing the mode already set leaves everything alone. A real change drops the event conversion
// because the modes do not share them all: M1, for one, is not offered conversion 6.
void TZRF8ContactConfig::SetTxType(int32_t mode)
{
    if (TXTYPE() == (mode & 3))
        return;
    // Byte 0, bits E, r and S, A and NEG stay; pairing, events, transmission kind and period
    // start again from the mode's defaults.
    Cfg0123 &= 0xFF000000u | 0xE00000u | ContactBits::ACK | ContactBits::NEG;
    // Both defaults set bits 23 and 20 ([E] and [T] in GetDbgString) and period 11, about 30 s.
    // Modes other than M2 add bit 18 ([REP]) and their number in bits 8 and 9, so a change to M1,
    // number 1, sets 0x94010B.
    if ((mode & 3) == ContactMode::M2)
        Cfg0123 |= 0x90000B;
    else
        Cfg0123 |= 0x94000B | (uint32_t(mode & 3) << 8);
}

// Takes a code as InputTypeIndex returns it and gives true when the pairing or the contact/button
// kind changed. False does not mean untouched: SRC is cleared in either case, and NEG follows bit
// 0 of the code unless keepNEG is set.
bool TZRF8ContactConfig::SetInputType(int32_t code, bool keepNEG)
{
    if (!keepNEG) {
        if (code & 1)
            setBit(ContactBits::NEG);
        else
            clearBit(ContactBits::NEG);
    }
    clearBit(ContactBits::SRC);
    // M2 inputs are buttons by definition, so only the pairing is taken from the code and the
    // event conversion stays.
    if (TXTYPE() == ContactMode::M2) {
        const bool had = isSHAREDST();
        if (code < 4)
            clearBit(ContactBits::DST);
        else
            setBit(ContactBits::DST);
        return had != isSHAREDST();
    }
    // The other modes express the button through the event conversion, so a new kind restarts it.
    // Code 6 on a single contact (index 0) sets DST and conversion 6; code 4 sets DST and
    // conversion 0.
    if ((code & 6) != (InputTypeIndex() & 6)) {
        if (code >= 4)
            setBit(ContactBits::DST);
        else
            clearBit(ContactBits::DST);
        SetICSType((code & 2) ? 6 : 0);
        return true;
    }
    return false;
}

// ---- Derived values ----

int32_t TZRF8ContactConfig::InputTypeMode() const
{
    // M1 gives 0 or 1, M2 gives 2 or 3, and M3 and M4 give 4 or 5 as contacts and 6 or 7 as
    // buttons; odd numbers mean DST is set. The rows of kEvents and the cases in ICSTypeAvailable
    // and controlText rely on this numbering and must change with it.
    int32_t base = 4;
    switch (TXTYPE()) {
    case ContactMode::M1:
        base = 0;
        break;
    case ContactMode::M2:
        base = 2;
        break;
    default:
        base = ICSTypeIsBtn() ? 6 : 4;
        break;
    }
    return base + (isSHAREDST() ? 1 : 0);
}

// Adds 1 for NEG, 2 for a button and 4 for a pair, so an inverted M2 pair gives 2 + 1 + 4 = 7.
// SetInputType reads the same code.
int32_t TZRF8ContactConfig::InputTypeIndex() const
{
    const int32_t m = TXTYPE();
    int32_t v = (m == ContactMode::M2 || ((m == ContactMode::M3 || m == ContactMode::M4) && ICSTypeIsBtn())) ? 2 : 0;
    if (isNEG())
        v += 1;
    if (isSHAREDST())
        v += 4;
    return v;
}

// Numbers the conversion for the switch in eventText: 4 to 7 for M2, 8 to 15 for a single input,
// 16 to 21 for a pair. In a pair, conversions 1 and 2 share 17, and 4 and 5 share 19. An M2
// conversion without a text gives -1, which ends as an empty text.
int32_t TZRF8ContactConfig::ICSTypeIndex() const
{
    const int32_t ics = ICSTYPE();
    if (TXTYPE() == ContactMode::M2) {
        switch (ics) {
        case 0:
            return 4;
        case 3:
            return 5;
        case 6:
            return 6;
        case 7:
            return 7;
        default:
            return -1;
        }
    }
    if (!isSHAREDST())
        return ics + 8;
    static constexpr int32_t kPair[8] = {16, 17, 17, 18, 19, 19, 20, 21};
    return kPair[ics];
}

// Returns a mask in which bit n stands for event conversion n: 7 means 0, 1 and 2, and 0xC0 means
// 6 and 7. The user level is not taken into account.
int32_t TZRF8ContactConfig::ICSTypeAvailable() const
{
    switch (InputTypeMode()) {
    case 0:
    case 4:
        return 7;
    case 1:
    case 5:
        return 3;
    case 2:
    case 3:
        return 1;
    default:
        return 0xC0;
    }
}

// Tells whether the settings need the advanced level. M1 may use transmission kinds 1 and 2
// without it, while in the other modes any kind above 0 counts. The result does not depend on
// setLevel, which only raises CfgLevel and never lowers it.
bool TZRF8ContactConfig::RequestAdvMode(bool setLevel)
{
    const int32_t m = TXTYPE();
    const bool need = m == ContactMode::M3 || m == ContactMode::M4 || isNEG() || ICSTYPE() > 0 ||
                      (STYPE() > 0 && m != ContactMode::M1) || (STYPE() == 3 && m == ContactMode::M1) || Cfg45 != 0;
    if (need && setLevel)
        CfgLevel |= 1;
    return need;
}

// ---- Loading and saving ----

bool TZRF8ContactConfig::LoadFromObject(const TZRF8Object *channel, bool follow)
{
    // Everything is cleared first, so a null channel leaves an all-zero configuration, and a state
    // read earlier is lost with each load.
    Cfg0123 = Cfg45 = St0123 = 0;
    if (!channel)
        return false;
    const TBytes &c = channel->MemConfig;
    const int32_t n = int32_t(c.size());
    // Bit 31 is masked off because AsTag marks Cfg45 tags with it: the bytes 81 90 01 0B load as
    // 0x0190010B.
    Cfg0123 = ((Byte(c.data(), n, 0) << 24) | (Byte(c.data(), n, 1) << 16) | (Byte(c.data(), n, 2) << 8) |
               Byte(c.data(), n, 3)) &
              0x7FFFFFFF;
    Cfg45 = (Byte(c.data(), n, 4) << 8) | Byte(c.data(), n, 5);
    // Kept in a local because the nested load overwrites the fields. A source-only channel takes
    // over the settings of the channel after it, and follow = false ends this after one step. The
    // caller then gets true although the fields describe the next channel; if there is none, the
    // channel's own settings stay.
    const bool sourceOnly = isSourceOnly();
    if (sourceOnly && follow && channel->Parent) {
        if (const TZRF8Object *next = channel->Parent->ObjectOfIndex(channel->Index + 1))
            LoadFromObject(next, false);
    }
    return sourceOnly;
}

bool TZRF8ContactConfig::LoadStateFromObject(const TZRF8Object *channel, bool withConfig)
{
    // Has to come before the state is read, since LoadFromObject clears St0123.
    if (withConfig)
        LoadFromObject(channel, false);
    St0123 = 0;
    if (channel) {
        const TBytes &s = channel->MemState;
        const int32_t n = int32_t(s.size());
        St0123 = (Byte(s.data(), n, 0) << 24) | (Byte(s.data(), n, 1) << 16) | (Byte(s.data(), n, 2) << 8) |
                 Byte(s.data(), n, 3);
    }
    // A null channel, an empty state block and four zero bytes all count as no state.
    return St0123 != 0;
}

// Bytes 1 to 6 of the entry hold what bytes 0 to 5 of MemConfig hold in LoadFromObject; byte 0 is
// not used here.
bool TZRF8ContactConfig::LoadFromShadowObjConfig(const std::array<uint8_t, 32> &entry)
{
    Cfg0123 =
        ((uint32_t(entry[1]) << 24) | (uint32_t(entry[2]) << 16) | (uint32_t(entry[3]) << 8) | entry[4]) & 0x7FFFFFFF;
    Cfg45 = (uint32_t(entry[5]) << 8) | entry[6];
    St0123 = 0;
    return isSourceOnly();
}

// Writes bytes 2 to 6; byte 1, the top byte of Cfg0123, stays as the entry has it. With asSource a
// DST configuration becomes its SRC half with transmission off, in this object too, so save the
// DST entry first. Otherwise true means that the entry is now, or was until this call, the DST
// half of a pair, so a dissolved pair is reported as well.
bool TZRF8ContactConfig::SaveToShadowObjConfig(std::array<uint8_t, 32> &entry, bool asSource)
{
    // Read before entry[2] is overwritten. Bits 0 and 1 of that byte are DST and SRC, bits 16 and
    // 17 of Cfg0123.
    const bool heldDstOnly = (entry[2] & 0x01) && !(entry[2] & 0x02);
    if (asSource && isSHAREDST()) {
        clearBit(ContactBits::DST | ContactBits::SRC | ContactBits::TXEN);
        setBit(ContactBits::SRC);
    }
    entry[2] = uint8_t(Cfg0123 >> 16);
    entry[3] = uint8_t(Cfg0123 >> 8);
    entry[4] = uint8_t(Cfg0123);
    entry[5] = uint8_t(Cfg45 >> 8);
    entry[6] = uint8_t(Cfg45);
    if (asSource)
        return false;
    return isSHAREDST() || heldDstOnly;
}

// ---- Texts ----

QString TZRF8ContactConfig::GetTxPeriodString() const
{
    if (!isTXEN() || !isREPEATTX())
        return {};
    // For transmission kind 0 the text is fixed and TXPERIOD is ignored.
    if (STYPE() == 0)
        return QStringLiteral("10 min");
    // One unit is 2.56 s, and 2.26 s is added before the cut to whole seconds: 11 gives (2816 +
    // 226) / 100 = 30.
    return QStringLiteral("~%1 s").arg((TXPERIOD() * 256 + 226) / 100);
}

// Returns whether the period applies: for transmission, when the channel sends and repeats;
// otherwise, when the transmission kind is not 0. Kind 0 ignores the stored period, so the
// position goes to Max.
bool TZRF8ContactConfig::TxPeriodToTrackBar(TContactTrackSetup &track, bool forTransmission) const
{
    track.Min = isDev() ? 3 : 11;
    track.Max = isDev() ? 128 : 117;
    track.Hint = GetTxPeriodString();
    track.Position = STYPE() == 0 ? track.Max : TXPERIOD();
    if (forTransmission)
        return isTXEN() && isREPEATTX();
    return STYPE() > 0;
}

QString TZRF8ContactConfig::GetDbgString() const
{
    // In rising order from bit 16 to bit 23 of Cfg0123.
    static const char *const kBits[8] = {"[DST]", "[SRC]", "[REP]", "[A]", "[T]", "[S]", "[r]", "[E]"};
    QString bits;
    for (int32_t b = 0; b < 8; ++b)
        if (Cfg0123 & (0x10000u << b))
            bits += QLatin1String(kBits[b]);
    const auto hex = [](uint32_t v, int32_t width) {
        return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
    };
    return QStringLiteral("Cfg0123,45: ") + hex(Cfg0123, 8) + QStringLiteral("h ") + hex(Cfg45, 4) +
           QStringLiteral("h TT=") + QString::number(TXTYPE()) + QStringLiteral(" IT=") +
           hex((Cfg0123 >> 12) & 0xF, 1) + QStringLiteral(" ST=") + QString::number(STYPE()) + QStringLiteral(" C1=") +
           bits + QStringLiteral(" Rep=") + QString::number(TXPERIOD()) + QStringLiteral("x2.56=") +
           QString::number((TXPERIOD() * 256 + 356) / 100) + QLatin1Char('s');
}

// Kinds 0 and 1 have a colour for either flag, kind 10 only when the flag is set; everything else
// is grey.
uint32_t TZRF8ContactConfig::GetNAColor(bool flag, int32_t kind)
{
    if (kind == 0 || kind == 1)
        return flag ? 0x8080FF : 0x80FF80;
    if (kind == 10 && flag)
        return 0x0000FF;
    return 0xC0C0C0;
}

// Without a valid input state the image follows the configuration, 0 to 3. Otherwise St0123
// decides: bit 15 adds 1, the button images add 2 and an active input adds 4. A valid, active
// state of 0x8100 gives 4 + 1 = 5.
int32_t TZRF8ContactConfig::stInputImgIndex() const
{
    if (!stInpIsValid())
        return InputTypeIndex() & 3;
    const int32_t active = stIsActiveInput() ? 4 : 0;
    const int32_t nc = (St0123 & 0x8000) ? 1 : 0;
    if ((St0123 & 0x300) != 0 && !(St0123 & 0x4000))
        return active + nc;
    return 2 + active + nc;
}

// The same code reads differently per mode. M2 names three hold states and leaves the rest empty,
// and M4 shows the low four bits as a number. M1 and M3 name four states and show the low four
// bits of the others, so 21 appears as 5.
QString TZRF8ContactConfig::stObjStateString() const
{
    const int32_t s = stObjState();
    switch (TXTYPE()) {
    case ContactMode::M2:
        if (s == 36)
            return QStringLiteral(" Hold OFF");
        if (s == 40)
            return QStringLiteral(" Hold ON");
        if (s == 44)
            return QStringLiteral(" Hold ON+OFF");
        return {};
    case ContactMode::M4:
        return QString::number(s & 0x0F);
    default:
        switch (s) {
        case 0:
            return QStringLiteral("init.");
        case 20:
            return QStringLiteral("OFF1");
        case 24:
            return QStringLiteral("ON1");
        case 28:
            return QStringLiteral("ON1+OFF1");
        default:
            return QString::number(s & 0x0F);
        }
    }
}

// The index i counts from 0, the labels from 1. Kinds 10 to 12 expect the index of the pair's
// second input and name the one before it first: kind 10 with i = 1 gives "IN1-ON a IN2-OFF".
QString TZRF8ContactConfig::InputLabel(int32_t kind, int32_t i)
{
    const QString n = QString::number(i + 1);
    const QString in = QStringLiteral("IN");
    switch (kind) {
    case 2:
        return in + n + QStringLiteral("-OFF");
    case 3:
        return in + n + QStringLiteral("-ON");
    case 4:
        return in + n + QStringLiteral("-R");
    case 5:
        return in + n + QStringLiteral("-S");
    case 10:
        return in + QString::number(i) + QStringLiteral("-ON a IN") + n + QStringLiteral("-OFF");
    case 11:
    case 12:
        return in + QString::number(i) + QStringLiteral("-S a IN") + n + QStringLiteral("-R");
    default:
        return in + n;
    }
}

QString TZRF8ContactConfig::ContactText(int32_t n) const
{
    // Numbers from 100 leave the choice between two neighbouring entries to NEG: 110 means entry
    // 10, or 11 when NEG is set.
    if (n >= 100)
        n = n - 100 + (isNEG() ? 1 : 0);
    if (n == 14 || n == 15 || n == 30 || n == 31)
        return L("Contact/Config/NoNcHint");
    const TContactEntry *e = ContactEntry(n);
    if (!e)
        return {};
    QString text;
    if (e->Word) {
        text = QLatin1String(e->Word);
        if (e->Form)
            text = L("Contact/Config/InModeNx").replace(QStringLiteral("%NX"), text);
        if (!e->Key && e->Bracket)
            text = QLatin1Char('(') + text + QLatin1Char(')');
    }
    if (e->Key) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        const QString key = L(QStringLiteral("Contact/State/") + QLatin1String(e->Key));
        text += e->Bracket ? QLatin1Char('(') + key + QLatin1Char(')') : key;
    }
    return text;
}

// An M2 pair is labelled as ON and OFF, the pairs of the other modes as S and R. The default
// branch is case 7, the M3/M4 button pair.
QString TZRF8ContactConfig::controlText(int32_t i) const
{
    const char *path = nullptr;
    int32_t kind = 0;
    switch (InputTypeMode()) {
    case 0:
    case 4:
        path = "Contact/Config/ControlByInp";
        break;
    case 1:
        path = "Contact/Config/ControlBy2Inp";
        kind = 11;
        break;
    case 2:
    case 6:
        path = "Contact/Config/ControlByBtn";
        break;
    case 3:
        path = "Contact/Config/ControlBy2Btn";
        kind = 10;
        break;
    case 5:
        path = "Contact/Config/ControlBy2Inp";
        kind = 12;
        break;
    default:
        path = "Contact/Config/ControlBy2Btn";
        kind = 12;
        break;
    }
    return L(path).replace(QStringLiteral("%I"), InputLabel(kind, i));
}

// The index i only picks the input label. The mode comes from this configuration, so to show the
// text of another mode, that mode has to be set first.
QString TZRF8ContactConfig::modeText(int32_t i, int32_t variant) const
{
    // Indexed by TXTYPE, in which M2 is 0 and M1 is 1.
    static const char *const kShort[4] = {"M2", "M1", "M3", "M4"};
    static const char *const kPath[4] = {"Contact/Config/Mode2", "Contact/Config/Mode1", "Contact/Config/Mode3",
                                         "Contact/Config/Mode4"};
    const int32_t m = TXTYPE();
    const QString shortName = QLatin1String(kShort[m]);
    if (variant == 0)
        return shortName;
    QString text = shortName + QStringLiteral(": ") + L(kPath[m]);
    if (variant == 2)
        return text;
    return text + QLatin1Char(' ') + controlText(i) + QLatin1Char(' ') + ContactText(isNEG() ? 11 : 10);
}

// Variant 0 is the short form, variant 2 spells out which event on which input leads to ON or OFF,
// and other variants are empty. Lines are separated by a carriage return.
QString TZRF8ContactConfig::eventText(int32_t i, int32_t variant) const
{
    if (variant != 0 && variant != 2)
        return {};
    const auto name = [](int32_t n) { return L(QStringLiteral("Contact/Config/Event%1").arg(n % 8)); };
    const auto line = [&](int32_t n, int32_t j, const QString &word) {
        QString t = name(n);
        if (j >= 0)
            t += QLatin1Char(' ') + InputLabel(0, j);
        if (!word.isEmpty())
            t += QStringLiteral(" >> ") + word;
        return t;
    };
    const QString on = QStringLiteral("ON"), off = QStringLiteral("OFF"), cr = QStringLiteral("\r");
    // The input before i switches ON and input i switches OFF. With i = 1, pair(2) gives Event2 on
    // IN1 for ON and Event2 on IN2 for OFF; with i = 0 the first line has no input label.
    const auto pair = [&](int32_t n) { return line(n, i - 1, on) + cr + line(n, i, off); };
    const bool dst = isSHAREDST();
    const bool v0 = variant == 0;
    switch (ICSTypeIndex()) {
    case 4:
        return v0 ? name(4) + cr + name(7) : dst ? pair(5) : line(5, i, on) + cr;
    case 5:
        return v0 ? name(6) : dst ? pair(6) : line(6, i, on) + cr;
    case 6:
        return v0 ? name(4) : dst ? pair(4) : line(4, i, on) + cr;
    case 7:
        return v0 ? name(7) : dst ? pair(7) : line(7, i, on) + cr;
    case 8:
    case 11:
        return v0 ? QStringLiteral("ON+OFF") : line(2, i, on) + cr + line(0, i, off);
    case 9:
    case 12:
        return v0 ? QStringLiteral("HON+OFF") : line(3, i, on) + cr + line(0, i, off);
    case 10:
    case 13:
        return v0 ? QStringLiteral("HON+HOFF") : line(3, i, on) + cr + line(1, i, off);
    case 14:
        return v0 ? QStringLiteral("ON/LTOFF") : line(4, i, on) + cr + line(7, i, off);
    case 15:
        return v0 ? QStringLiteral("OFF/LTON") : line(7, i, on) + cr + line(4, i, off);
    case 16:
    case 18:
        return v0 ? on : pair(2);
    case 17:
    case 19:
        return v0 ? QStringLiteral("HON") : pair(3);
    case 20:
        return v0 ? on : pair(4);
    case 21:
        return v0 ? QStringLiteral("LTON") : pair(7);
    default:
        return {};
    }
}

QString TZRF8ContactConfig::txText(int32_t variant) const
{
    // Variants 0 and 1 describe what is in effect, so they stop here when the channel does not
    // transmit; the others name the transmission kind regardless.
    if ((variant == 0 || variant == 1) && !isTXEN())
        return L("Base/Config/TxNotSet");
    QString text;
    if (TXTYPE() == ContactMode::M2) {
        text = L(isSHAREDST() ? "Contact/Config/TxType2Btn" : "Contact/Config/TxTypeBtn");
    } else {
        static const char *const kPath[4] = {"Contact/Config/TxTypeAll", "Contact/Config/TxTypeOnlyOff",
                                             "Contact/Config/TxTypeOnlyOn", "Contact/Config/TxTypeSpecial"};
        const QString path = QLatin1String(kPath[STYPE()]);
        text = L(path);
        if (variant == 1 || variant == 3)
            text += QStringLiteral(". - ") + L(path + QStringLiteral("Hint"));
    }
    if (variant == 0) {
        text += QStringLiteral("\r");
        if (isREPEATTX()) {
            // With an acknowledgement as well, the repeat is abbreviated and ends in a comma,
            // because the acknowledgement text follows on the same line.
            if (isACK())
                text += L("Base/Config/RepeatAbbr") + QLatin1Char(' ') + GetTxPeriodString() + QStringLiteral(", ");
            else
                text += L("Base/Config/Repeat") + QLatin1Char(' ') + GetTxPeriodString();
        }
        if (isACK())
            text += L("Base/Config/Ack");
    } else if (variant == 1) {
        if (isACK())
            text += QStringLiteral("\r") + L("Base/Config/Ack") + QStringLiteral(". ");
        if (isREPEATTX())
            text += QStringLiteral("\r") + L("Base/Config/RepeatLong");
    }
    return text;
}

// The variant is built like the result of stInputImgIndex: 1 for the inverted contact, 2 for a
// button, 4 for active. Activity swaps open and closed, so variant 1 reads closed while variant 5,
// the same contact when active, reads open.
QString TZRF8ContactConfig::stateText(int32_t variant) const
{
    static const char *const kKey[4] = {"Contact/State/stNormally", "Contact/State/stBtnRelease",
                                        "Contact/State/stActive", "Contact/State/stBtnPush"};
    static constexpr int32_t kKind[8] = {0, 1, 0, 1, 1, 0, 1, 0};
    static const char *const kKindPath[4] = {"Contact/State/InputIsOpen", "Contact/State/InputIsClose",
                                             "Contact/State/InputIsVoltageFree", "Contact/State/InputIsUnderVoltage"};
    if (variant < 0 || variant > 7)
        return {};
    const QString tnc = (variant & 1) ? QLatin1Char(' ') + L("Contact/State/makroTNC") : QString();
    return L(kKey[variant / 2]).replace(QStringLiteral("%TNC"), tnc) + QStringLiteral("\r - ") +
           L(kKindPath[kKind[variant]]);
}

// Gives the kind for InputLabel: 2 and 3 add OFF and ON, 4 and 5 add R and S for M3, and 6 and 7
// give the plain input name for M4. The odd kind is the SRC half; an unpaired input gives 0.
int32_t TZRF8ContactConfig::stateLabelKind() const
{
    if (!isSHAREDST() && !isSHARESRC())
        return 0;
    int32_t kind = 2;
    if (TXTYPE() == ContactMode::M3)
        kind = 4;
    else if (TXTYPE() == ContactMode::M4)
        kind = 6;
    return kind + (isSHARESRC() ? 1 : 0);
}

// Finds the text by code block and describes this configuration as it is now. In the per-input
// blocks the low four bits are the input index, so 1585 labels input index 1, and the variant
// picks the column or wording. Unknown codes and variants mostly give an empty text.
QString TZRF8ContactConfig::GetString(int32_t code, int32_t variant) const
{
    // The flag codes are matched before the range test below, which turns away everything from
    // 4096 up.
    switch (code) {
    case int32_t(ContactBits::NEG):
        if (variant == 2)
            return ContactText(isNEG() ? 12 : 13);
        return ContactText(14);
    case int32_t(ContactBits::REP):
        return L(variant == 2 ? "Base/Config/RepeatStableState" : "Base/Config/RepeatStableStateHint");
    case int32_t(ContactBits::ACK):
        return L(variant == 2 ? "Base/Config/Ack" : "Base/Config/AckHint");
    case int32_t(ContactBits::TXEN):
        return L(variant == 2 ? "Base/Config/TxChState" : "Base/Config/TxChStateHint");
    default:
        break;
    }
    if (code >= 4096 || code < 0)
        return {};
    const int32_t i = code & 0x0F;
    if (code >= 16 && code <= 47)
        return modeText(i, variant);
    if (code >= 48 && code <= 63)
        return eventText(i, variant);
    if (code >= 64 && code <= 79)
        return txText(variant);
    if (code >= 1536 && code <= 1551) {
        static const char *const kKindPath[4] = {"Contact/State/InputIsOpen", "Contact/State/InputIsClose",
                                                 "Contact/State/InputIsVoltageFree",
                                                 "Contact/State/InputIsUnderVoltage"};
        return variant >= 0 && variant < 4 ? L(kKindPath[variant]) : QString();
    }
    if (code >= 1552 && code <= 1567)
        return ContactText(variant);
    if (code >= 1584 && code <= 1599)
        return InputLabel(stateLabelKind(), i);
    if (code >= 1600 && code <= 1615)
        return stateText(variant);
    if (code >= 2064 && code <= 2079) {
        static const char *const kCol[6] = {nullptr,
                                            "Contact/Config/CfgColInp",
                                            "Contact/Config/CfgColModeAndType",
                                            "Contact/Config/CfgColEvent",
                                            "Contact/Config/CfgColTxMode",
                                            "Contact/Config/CfgColName"};
        return variant >= 1 && variant <= 5 ? L(kCol[variant]) : QString();
    }
    if (code >= 2080 && code <= 2095) {
        switch (variant) {
        case 0:
            return L("Contact/Config/InputSetupTitle");
        case 2:
            return L("Contact/Config/InputSetupMode");
        case 3:
            return L("Contact/Config/InputSetupEvent");
        case 4:
            return L("Base/Config/TxSetup");
        default:
            return {};
        }
    }
    if (code >= 2560 && code <= 2575)
        return L("Contact/Config/Filter");
    if (code >= 2576 && code <= 2591) {
        static const char *const kParam[4] = {"Contact/Config/FilterN", "Contact/Config/FilterA",
                                              "Contact/Config/FilterLN", "Contact/Config/FilterLA"};
        return variant >= 0 && variant < 4 ? L(kParam[variant]) : QString();
    }
    if (code >= 2592 && code <= 2607)
        return L("Base/Config/TimeSettings/Title");
    if (code >= 2608 && code <= 2623) {
        if (variant == 1)
            return L("Contact/Config/FilterParamN");
        if (variant == 2)
            return L("Contact/Config/FilterParamA");
    }
    return {};
}
