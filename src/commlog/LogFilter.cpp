/*
 * Decides which log messages pass the view filter, and converts that filter between its stored
 * lists and the texts of a dialog. Load writes the lists as hex text; Apply parses the texts back
 * through ParseFilterList, collecting messages for the user on the way. Values and masks are
 * paired by position, both in the texts and in MatchesAny. The pass remembers earlier messages, so
 * its result depends on the order of the calls.
 */
#include "commlog/LogFilter.h"

#include "base/LanguageTexts.h"

namespace {

// The start of a message about an item that is no hex number: the text, a colon and a blank.
QString Invalid(const char *path) { return LngText(QLatin1String(path)) + QStringLiteral(": "); }

} // namespace

// True when one value agrees with v in the bits of its mask: value 0x123450 with mask 0xFFFFF0
// matches 0x12345A, as both reduce to 0x123450. A value with no mask at its position is compared
// under full.
template <typename T, typename M>
static bool MatchesAny(const std::vector<T> &values, const std::vector<M> &masks, uint32_t full, uint32_t v)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const uint32_t mask = i < masks.size() ? uint32_t(masks[i]) : full;
        if ((uint32_t(values[i]) & mask) == (v & mask))
            return true;
    }
    return false;
}

// Packs the fields side by side so that equal telegrams give equal keys: ID 0x123456, type 0x11,
// data byte 0x02, CntL 0x05 and CntH 0x00 become 0x0012345611020500.
uint64_t TLogFilterPass::RepeatKey(const TZRF8Message &m)
{
    return (uint64_t(m.DevID & 0xFFFFFF) << 32) | (uint64_t(m.MsgType) << 24) | (uint64_t(m.MsgData[2]) << 16) |
           (uint64_t(m.CntL) << 8) | m.CntH;
}

bool TLogFilterPass::Pass(const TZRF8Message &m)
{
    // Every message counts as an earlier one for the repeat test, whether it passes or not.
    bool repeated = false;
    // insert reports false in second when the key was already there. Types from 0x80 up are not
    // recorded and never count as repeats.
    if (m.MsgType < 0x80)
        repeated = !seen_.insert(RepeatKey(m)).second;
    if (f_.CFGI_Enabled && (m.MsgType & 0x80) && m.MsgData[2] != f_.CFGI)
        return false;
    if (f_.RefreshFilter && repeated)
        return false;
    // An empty list lets all types through instead of none, even with the switch on.
    if (f_.MsgType_Enabled && !f_.MsgType.empty() && !MatchesAny(f_.MsgType, f_.MsgTypeMask, 0xFF, m.MsgType))
        return false;
    if (f_.DevID_Enabled && !f_.DevID.empty() && !MatchesAny(f_.DevID, f_.DevIDMask, 0xFFFFFF, m.DevID))
        return false;
    return true;
}

std::vector<uint32_t> ParseFilterList(const QString &text, uint32_t mask, const QString &errPrefix, QStringList &errors)
{
    std::vector<uint32_t> out;
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype p = rest.indexOf(QLatin1Char(';'));
        QString item;
        // With p at 0 the whole rest becomes one item: "12;;34" yields 12 and then the item ";34",
        // which is reported as invalid. A closing ";" leaves an empty rest and adds no item.
        if (p > 0) {
            item = rest.left(p);
            rest = rest.mid(p + 1);
        } else {
            item = rest;
            rest.clear();
        }
        bool ok = false;
        const QString digits = item.trimmed();
        // More than eight hex digits would not fit 32 bits; ok then stays false and the item is
        // reported.
        const uint32_t v = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
        // The sign is tested here because toUInt would accept "+12". Bits outside the mask are
        // dropped without a message: 1FF under 0xFF is stored as FF.
        if (ok && !digits.isEmpty() && !digits.startsWith(QLatin1Char('+')) && !digits.startsWith(QLatin1Char('-')))
            out.push_back(v & mask);
        else
            errors << errPrefix + item;
    }
    return out;
}

// digits is a minimum width filled with zeros: 0xA and 0x123456 with 6 digits give
// "00000A;123456".
QString FilterListText(const std::vector<uint32_t> &items, int digits)
{
    QStringList parts;
    for (uint32_t v : items)
        parts << QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(';'));
}

template <typename T>
static std::vector<uint32_t> Widen(const std::vector<T> &v)
{
    return std::vector<uint32_t>(v.begin(), v.end());
}

void TLogFilterEdit::Load(const TZRF8Filter &f)
{
    Enabled = f.Enabled;
    Refresh = f.RefreshFilter;
    CFGIEnabled = f.CFGI_Enabled;
    MsgTypeEnabled = f.MsgType_Enabled;
    IDEnabled = f.DevID_Enabled;
    WBEnabled = f.WhiteBlack_Enabled;
    CFGI = f.CFGI;
    // The fixed widths give lists of equal count texts of equal length, which Apply compares:
    // three IDs and three masks take 20 characters each.
    IDText = FilterListText(Widen(f.DevID), 6);
    IDMaskText = FilterListText(Widen(f.DevIDMask), 6);
    MsgTypeText = FilterListText(Widen(f.MsgType), 2);
    MsgTypeMaskText = FilterListText(Widen(f.MsgTypeMask), 2);
    WhiteList = f.WhiteList;
    BlackList = f.BlackList;
}

QString TLogFilterEdit::CFGILabel() const { return QStringLiteral("0x") + QString::asprintf("%02X", CFGI & 0xFF); }

bool TLogFilterEdit::Apply(TZRF8Filter &f, QStringList &messages) const
{
    f.Enabled = Enabled;
    f.CFGI = uint8_t(CFGI);
    f.CFGI_Enabled = CFGIEnabled;
    f.RefreshFilter = Refresh;
    // Plain items without masks are taken whole (a mask of all ones each): the installer who
    // types the IDs to watch needs no mask for each.
    if (!IDMaskText.isEmpty() && IDText.size() != IDMaskText.size()) {
        messages << LngText(QStringLiteral("LogFilter/IDLengthDiffers"));
        return false;
    }
    f.DevID.clear();
    for (uint32_t v : ParseFilterList(IDText, 0xFFFFFF, Invalid("LogFilter/InvalidID"), messages))
        f.DevID.push_back(int32_t(v));
    // The switch stays off when no valid ID is left. Invalid items only add messages and do not
    // stop the call.
    f.DevID_Enabled = IDEnabled && !f.DevID.empty();
    f.DevIDMask.clear();
    for (uint32_t v : ParseFilterList(IDMaskText, 0xFFFFFF, Invalid("LogFilter/InvalidIDMask"), messages))
        f.DevIDMask.push_back(int32_t(v));
    // On a mismatch here the new IDs and their masks are already in the filter, while the type
    // lists and the white and black lists keep their old values.
    if (!MsgTypeMaskText.isEmpty() && MsgTypeText.size() != MsgTypeMaskText.size()) {
        messages << LngText(QStringLiteral("LogFilter/MsgTypeLengthDiffers"));
        return false;
    }
    f.MsgType.clear();
    for (uint32_t v : ParseFilterList(MsgTypeText, 0xFF, Invalid("LogFilter/InvalidMsgType"), messages))
        f.MsgType.push_back(uint8_t(v));
    f.MsgType_Enabled = MsgTypeEnabled && !f.MsgType.empty();
    f.MsgTypeMask.clear();
    for (uint32_t v : ParseFilterList(MsgTypeMaskText, 0xFF, Invalid("LogFilter/InvalidMsgTypeMask"), messages))
        f.MsgTypeMask.push_back(uint8_t(v));
    f.WhiteBlack_Enabled = WBEnabled;
    f.WhiteList = WhiteList;
    f.BlackList = BlackList;
    return true;
}
