// The controller's texts (addresses, dimming channels, the objects that feed them) and the rules of
// its setup controls that every window shares: the power-on items, the channel colours and the
// layout of the 64-cell gear panel.
#include "devices/dali/DaliAC.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/Object.h"

namespace {

// Turns packed address words, dimming channels and power-on bytes into display text, and turns
// setup choices back into stored words and panel layouts. The address texts rest on CmdAddrToStr:
// GetAssignedDDString and GetDAbyAppCh look up a channel's address word and pass it on. Indexes
// out of range give an empty string. Power-on choices go through DaliPOnApply, where a negative
// result means refused and leaves the stored configuration untouched.
QString hex2(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QString TDALIAC::GroupToStr(int32_t aGroupIndex)
{
    if (aGroupIndex < 0 || aGroupIndex > 15)
        return QString();
    return LngText(QStringLiteral("Dimm/Config/D2Group")) + QLatin1Char(' ') + QString::number(aGroupIndex);
}

// The four bytes are four address places, lowest first, and an odd byte is an unused place. In
// mode 2, 0xFFFF8206 gives "A3,G1": 0x06 >> 1 is 3, and 0x82 lies in the group range with index 1.
// Mode 1 fills the upper three bytes, so just the lowest is shown.
QString TDALIAC::CmdAddrToStr(uint32_t aCmdAddr, int32_t aMode)
{
    QString text;
    if (aMode == 1)
        aCmdAddr |= 0xFFFFFF00u;
    if ((aCmdAddr & 1) || aCmdAddr == DaliNoCmdAddr)
        return text;
    // The long wording needs the upper three bytes to be unused: 0xFFFFFF06 in mode 2 reads "Short
    // address A3".
    bool single = aMode > 1;
    for (int32_t i = 1; i < 4; ++i)
        if (!(aCmdAddr >> (8 * i) & 1))
            single = false;
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t b = aCmdAddr >> (8 * i) & 0xFF;
        if (b & 1)
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(',');
        if (b < 0x80) {
            if (single)
                text += (aMode == 3 ? QStringLiteral("DALI short address A") : QStringLiteral("Short address A")) +
                        QString::number(b >> 1);
            else
                text += QStringLiteral("A%1").arg(b >> 1);
        } else if (b <= 0x9F) {
            const int32_t g = int32_t((b >> 1) & 0x0F);
            if (single)
                text += aMode == 3 ? QStringLiteral("DALI group G%1").arg(g) : GroupToStr(g);
            else
                text += QStringLiteral("G%1").arg(g);
        } else {
            text += QStringLiteral("0x") + hex2(b);
        }
    }
    if (aMode == 3 && !single)
        text.prepend(QStringLiteral("DALI address: "));
    return text;
}

QString TDALIAC::GetDimmAppChName(int32_t appCh)
{
    // A code has bit 7 set and the object index in its low four bits; 0x93 is object 3 with the
    // second-output mark in bits 4 to 6.
    if (appCh < 0x80 || !Prvek || !Prvek->ObjectOfIndex(appCh & 0x0F))
        return QString();
    QString name = Prvek->Nazev(appCh & 0x0F, false);
    if (IsDeviceQW && (appCh & 0x70) == 0x10)
        name += QStringLiteral(" - Out 2");
    return name;
}

QString TDALIAC::GetAssignedDDString(int32_t LocalID, int32_t strTemplate)
{
    const int32_t n = GetNumOfDDimm();
    // Both a plain index and a local ID from 0xA0 are accepted. An index past the last dimmer
    // becomes 0, which the next test rejects.
    if (LocalID >= 0 && LocalID < 32)
        LocalID = LocalID < n ? 0xA0 + LocalID : 0;
    if ((LocalID & 0xA0) != 0xA0)
        return QString();
    const int32_t dd = LocalID & 0x1F;
    if (dd >= n)
        return QString();
    const int32_t code = GetDimmAppCh(dd, 1);
    const QString name = code >= 0x80 ? GetDimmAppChName(code) : QString();
    const uint32_t addr = GetAssignedCmdAddr(0, 0xA0 + dd, false);
    const bool active = IsDDActive(dd);
    // An inactive dimmer still gives its address in brackets (template 1) and its name (template
    // 3); the other templates stay empty.
    switch (strTemplate) {
    case 1:
        return active ? CmdAddrToStr(addr, 2) : QStringLiteral("(") + CmdAddrToStr(addr, 2) + QStringLiteral(")");
    case 2:
        return active ? CmdAddrToStr(addr, 1) + QStringLiteral(" << AC%1: ").arg(dd) + name : QString();
    case 3:
        return name;
    case 4:
        return active ? QStringLiteral("AC%1 <- ").arg(dd) + name : QString();
    case 5:
        return active ? QStringLiteral(" << AC%1: ").arg(dd) + name : QString();
    case 6:
        return active ? CmdAddrToStr(addr, 1) + QStringLiteral(" <- AC%1 <- ").arg(dd) + name : QString();
    default:
        return QString();
    }
}

QString TDALIAC::GetDAbyAppCh(int32_t aObjIndex, int32_t aMode)
{
    const int32_t code = aObjIndex < 16 ? 0x80 + aObjIndex : aObjIndex;
    const int32_t dd = GetDimmOfAppCh(code, false);
    if (dd < 0)
        return QString();
    return CmdAddrToStr(GetAssignedCmdAddr(0, 0xA0 + dd, false), aMode);
}

// ---------------------------------------------------------------------------------------------
// Power-on controls

std::vector<int32_t> DaliPOnLevelValues()
{
    std::vector<int32_t> v;
    for (int32_t n = 255; n >= 0; --n)
        if ((n >= 16 && n <= 31) || (n >= 40 && n <= 63) || n >= 232)
            v.push_back(n);
    return v;
}

// The byte holds the timer in bits 0-2, the choice for what follows in bits 3-4 and the level in
// bits 5-7. For 237 these are 5, 1 and 224, so the text is " 60 s / 224 -> 224".
QString DaliPOnLevelText(int32_t n)
{
    static const char *const timers[] = {"  0 s", "  5 s", " 10 s", " 15 s", " 30 s", " 60 s", " 90 s", "120 s"};
    const QString level = QStringLiteral("%1").arg(n & 0xE0, 3, 10, QLatin1Char(' '));
    QString after;
    switch ((n >> 3) & 3) {
    case 0:
        after = QStringLiteral("-");
        break;
    case 1:
        after = level;
        break;
    case 2:
        after = QStringLiteral("  0");
        break;
    default:
        after = QStringLiteral("254");
        break;
    }
    return QString::fromLatin1(timers[n & 7]) + QStringLiteral(" / ") + level + QStringLiteral(" -> ") + after;
}

// A tag replaces just its own bits of the 16-bit word: the low byte, bits 8-9 or bit 15. Mode with
// 0x200 turns 0x81ED into 0x82ED. A negative value is refused for the first two, but clears the
// bit for Smart.
int32_t DaliPOnApply(int32_t word, int32_t tag, int32_t value)
{
    switch (tag) {
    case DaliPOnTag::LevelTimer:
        return value < 0 ? -1 : (word & 0xFF00) | (value & 0xFF);
    case DaliPOnTag::Mode:
        return value < 0 ? -1 : (word & 0xFCFF) | (value & 0x300);
    case DaliPOnTag::Smart:
        return value > 0 ? (word | 0x8000) : (word & 0x7FFF);
    default:
        return -1;
    }
}

bool TDALIAC::POnConfigChange(int32_t tag, int32_t value)
{
    if (!DaliACObject)
        return false;
    const int32_t w = DaliPOnApply(GetPOnConfig(), tag, value);
    if (w < 0)
        return false;
    SetPOnConfig(w);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The gear panel

TDaliColor GrGetDimmChColor(int32_t ddIndex)
{
    static const TDaliColor colours[] = {{0xA6, 0xCA, 0xF0}, {0xC0, 0xDC, 0xC0}, {0xFF, 0xC0, 0xA8},
                                         {0xFF, 0xFF, 0xA8}, {0xC0, 0xC0, 0xFF}, {0xFF, 0xC0, 0xFF}};
    if (ddIndex == -1)
        return {-1, -1, -1};
    if (ddIndex >= 0 && ddIndex <= 5)
        return colours[ddIndex];
    return {0xA8, 0xC0, 0xC0};
}

// A width of 480 leaves 463: ten columns would get 46 each, eight get 57, so eight are chosen.
// When even five do not fit, the count is as many 56-wide cells as there is room for, at least
// one. The result 0 means no usable width.
int32_t DaliGearPanelColumns(int32_t clientWidth)
{
    const int32_t w = clientWidth - 17;
    if (w <= 0)
        return 0;
    for (int32_t c : {10, 8, 5})
        if (w / c >= 56)
            return c;
    return std::max(w / 56, 1);
}

// dd is set whatever state is returned. An error shows even when dd is negative; the other results
// need a dd of 0 or more, otherwise the cell is None.
int32_t TDALIAC::GearCellState(int32_t a, bool aQueryState, int32_t &dd)
{
    dd = GetLocalIDbyAddr(2 * a, false, true);
    if (aQueryState)
        return dd >= 0 ? DaliGearCell::Unknown : DaliGearCell::None;
    switch (stCGErr(a)) {
    case 1:
        return DaliGearCell::Error;
    case 0:
        return dd >= 0 ? DaliGearCell::Ok : DaliGearCell::None;
    default:
        return dd >= 0 ? DaliGearCell::Unknown : DaliGearCell::None;
    }
}
