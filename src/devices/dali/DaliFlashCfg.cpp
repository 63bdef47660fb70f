// The DALI flashing configuration and its history.
#include "devices/dali/DaliFlashCfg.h"

#include "model/AppSetup.h"

namespace {

// These fill the places left behind the pairs that DaliFlashCfgLoadStr reads. The upper half of
// the second word is the step time, 0x05DC = 1500 ms; below it 0x0301 means L1 = MAX and L0 = OFF.
constexpr TDaliFlashPair Presets[] = {
    {0x0AC00003, 0x05DC0301}, // 10 x [OFF, 1.5 s, MAX, 1.5 s], then MAX
    {0x0AC00001, 0x05DC0302}, // 10 x [MIN, 1.5 s, MAX, 1.5 s], then OFF
    {0xC8C00001, 0x13880302}, // 200 x [MIN, 5 s, MAX, 5 s], then OFF
};

// The width is fixed at eight digits with leading zeros, because the load cuts the text into words
// by position: 0x1F becomes 0000001F.
QString hex8(uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }

} // namespace

TDaliFlashingCfg &DaliFlashingCfg()
{
    static TDaliFlashingCfg cfg;
    return cfg;
}

// Replaces the whole configuration: pairs of 16 hex digits fill the history from the front,
// presets follow while there is room, and entry 0 becomes current. An empty text leaves three
// presets and eight empty pairs.
void DaliFlashCfgLoadStr(const QString &text)
{
    TDaliFlashingCfg &c = DaliFlashingCfg();
    c = TDaliFlashingCfg{};
    int32_t n = 0;
    // A pair needs its full 16 characters: a text of 40 gives two pairs and the last 8 are left
    // out.
    for (qsizetype pos = 0; n < TDaliFlashingCfg::HistorySize && text.size() - pos > 15; pos += 16) {
        bool ok0 = false, ok1 = false;
        TDaliFlashPair p{text.mid(pos, 8).toUInt(&ok0, 16), text.mid(pos + 8, 8).toUInt(&ok1, 16)};
        if (!ok0)
            p.w0 = 0;
        if (!ok1)
            p.w1 = 0;
        c.history[size_t(n++)] = p;
    }
    for (const TDaliFlashPair &p : Presets)
        if (n < TDaliFlashingCfg::HistorySize)
            c.history[size_t(n++)] = p;
    DaliFlashCfgSelect(0);
}

QString DaliFlashCfgSaveStr()
{
    QString t;
    for (const TDaliFlashPair &p : DaliFlashingCfg().history)
        if (!p.empty())
            t += hex8(p.w0) + hex8(p.w1);
    return t;
}

void DaliFlashCfgSetCurrent(uint32_t word0, uint32_t word1)
{
    DaliFlashingCfg().current = {word0, word1};
    DaliFlashCfgToFront();
}

// Moves the current pair to entry 0 without doubling it. Found at entry 3, it lets entries 0 to 2
// move to 1 to 3, and those from 4 on keep their places.
void DaliFlashCfgToFront()
{
    // Must come before the search, since equality covers both words with their flags.
    DaliFlashCfgFixFlags();
    TDaliFlashingCfg &c = DaliFlashingCfg();
    int32_t found = TDaliFlashingCfg::HistorySize - 1; // none equal: the last entry drops out
    for (int32_t i = 0; i < TDaliFlashingCfg::HistorySize; ++i)
        if (c.history[size_t(i)] == c.current) {
            found = i;
            break;
        }
    // Runs downwards so that an entry is copied on before its place is overwritten.
    for (int32_t i = found; i > 0; --i)
        c.history[size_t(i)] = c.history[size_t(i - 1)];
    c.history[0] = c.current;
}

// Sets both phase bits, so that a flash begins at its first level, and forces the lock flags to 1
// when IsDbgFcnEnabled is false: 0x0AC00003 becomes 0x0AC10003.
void DaliFlashCfgFixFlags()
{
    uint32_t &w0 = DaliFlashingCfg().current.w0;
    w0 |= 0x00C00000u;
    if (!IsDbgFcnEnabled())
        w0 = (w0 & ~0x003F0000u) | 0x00010000u;
}

void DaliFlashCfgSelect(int32_t i)
{
    if (i < 0 || i >= TDaliFlashingCfg::HistorySize)
        return;
    DaliFlashingCfg().current = DaliFlashingCfg().history[size_t(i)];
    DaliFlashCfgFixFlags();
}

// Both words come from history entry 0, not from current: fields edited with DaliFlashCfgSetField
// reach TDaliFlashMachine after DaliFlashCfgToFront has stored them.
uint32_t DaliFlashCfgWord0() { return DaliFlashingCfg().history[0].w0; }
uint32_t DaliFlashCfgWord1() { return DaliFlashingCfg().history[0].w1; }

uint16_t DaliFlashCfgGetField(int32_t field)
{
    const TDaliFlashPair &p = DaliFlashingCfg().current;
    switch (field) {
    case DaliFlashField::Count:
        return uint16_t(p.w0 >> 24);
    case DaliFlashField::Time:
        return uint16_t(p.w1 >> 16 & 0x3FFF);
    case DaliFlashField::L0:
        return uint16_t(p.w1 & 0xFF);
    case DaliFlashField::L1:
        return uint16_t(p.w1 >> 8 & 0xFF);
    case DaliFlashField::L2:
        return uint16_t(p.w0 & 0xFF);
    case DaliFlashField::Lock:
        return uint16_t(p.w0 >> 16 & 0x3F);
    default:
        return 0;
    }
}

// Cuts the value to the field's width and leaves the other fields alone. The result is what was
// stored, so 300 for Count gives 300 & 0xFF = 44. An unknown field changes nothing and returns 0.
uint16_t DaliFlashCfgSetField(int32_t field, int32_t value)
{
    TDaliFlashPair &p = DaliFlashingCfg().current;
    const uint32_t v = uint32_t(value);
    switch (field) {
    case DaliFlashField::Count:
        p.w0 = (p.w0 & 0x00FFFFFFu) | (v & 0xFF) << 24;
        break;
    case DaliFlashField::Time:
        p.w1 = (p.w1 & 0x0000FFFFu) | (v & 0x3FFF) << 16;
        break;
    case DaliFlashField::L0:
        p.w1 = (p.w1 & ~0xFFu) | (v & 0xFF);
        break;
    case DaliFlashField::L1:
        p.w1 = (p.w1 & ~0xFF00u) | (v & 0xFF) << 8;
        break;
    case DaliFlashField::L2:
        p.w0 = (p.w0 & ~0xFFu) | (v & 0xFF);
        break;
    case DaliFlashField::Lock:
        p.w0 = (p.w0 & ~0x3F0000u) | (v & 0x3F) << 16;
        break;
    default:
        break;
    }
    return DaliFlashCfgGetField(field);
}

QString DaliFlashCfgFieldToStr(int32_t field, int32_t value)
{
    switch (field) {
    case DaliFlashField::Count:
        return QStringLiteral("%1 x").arg(value);
    case DaliFlashField::Time:
        // Whole tenths of a second are shown in seconds with a decimal comma, 1500 as 1,5 s; a
        // finer value such as 1250 stays in ms.
        if (value % 100 != 0)
            return QStringLiteral("%1 ms").arg(value);
        return QStringLiteral("%1,%2 s").arg(value / 1000).arg((value % 1000) / 100);
    case DaliFlashField::L0:
    case DaliFlashField::L1:
    case DaliFlashField::L2:
        switch (value) {
        case 1:
            return QStringLiteral("OFF");
        case 2:
            return QStringLiteral("MIN");
        case 3:
            return QStringLiteral("MAX");
        default:
            return QStringLiteral("DAPC(%1)").arg(value);
        }
    // Bits 0-1 pick the first text and bits 2-3 the second; bits 4-5 show in the hex number alone.
    // Value 6 gives 0x06: x->LOCK,LOCK->0,
    case DaliFlashField::Lock: {
        static const char *const low[] = {"-,", "0->LOCK,", "x->LOCK,", "?,"};
        static const char *const high[] = {"-", "LOCK->0,", "x->0,", "?,"};
        return QStringLiteral("0x") + QStringLiteral("%1").arg(value & 63, 2, 16, QLatin1Char('0')).toUpper() +
               QStringLiteral(": ") + QString::fromLatin1(low[value & 3]) + QString::fromLatin1(high[(value >> 2) & 3]);
    }
    default:
        return QString();
    }
}

// Index -1 is the current pair, 0 to 10 a history entry; others give an empty text. The first
// preset reads 10 x [OFF >> 1,5 s >> MAX >> 1,5 s ] >> MAX.
QString DaliFlashCfgToStr(int32_t index, bool withHex)
{
    if (index < -1 || index >= TDaliFlashingCfg::HistorySize)
        return QString();
    const TDaliFlashPair p = index < 0 ? DaliFlashingCfg().current : DaliFlashingCfg().history[size_t(index)];
    QString t;
    if (withHex)
        t = QStringLiteral("0x") + hex8(p.w0) + QStringLiteral(": ");
    // True when the count byte is not 0; with count 0 there is just the final level to show.
    if (p.w0 > 0xFFFFFF) {
        const QString time = DaliFlashCfgFieldToStr(DaliFlashField::Time, int32_t(p.w1 >> 16 & 0x3FFF));
        t += DaliFlashCfgFieldToStr(DaliFlashField::Count, int32_t(p.w0 >> 24)) + QStringLiteral(" [") +
             DaliFlashCfgFieldToStr(DaliFlashField::L0, int32_t(p.w1 & 0xFF)) + QStringLiteral(" >> ") + time +
             QStringLiteral(" >> ") + DaliFlashCfgFieldToStr(DaliFlashField::L1, int32_t(p.w1 >> 8 & 0xFF)) +
             QStringLiteral(" >> ") + time + QStringLiteral(" ] >> ");
    }
    return t + DaliFlashCfgFieldToStr(DaliFlashField::L2, int32_t(p.w0 & 0xFF));
}

std::vector<int32_t> DaliFlashCfgFieldRows(int32_t field, bool developer)
{
    std::vector<int32_t> rows;
    // The end value is included. v must be signed: after row 0 it becomes -1 and the loop ends.
    auto down = [&](int32_t from, int32_t to, int32_t step) {
        for (int32_t v = from; v >= to; v -= step)
            rows.push_back(v);
    };
    switch (field) {
    case DaliFlashField::Count:
        down(255, 0, 1);
        break;
    case DaliFlashField::Lock:
        down(15, 0, 1);
        break;
    case DaliFlashField::L0:
    case DaliFlashField::L1:
    case DaliFlashField::L2:
        down(254, 0, 1);
        break;
    case DaliFlashField::Time:
        down(16000, 4000, 1000);
        if (developer)
            down(3900, 500, 100);
        else
            down(3500, 1000, 500);
        break;
    default:
        break;
    }
    return rows;
}

namespace {
// Built on first use, so an opener can be installed even during static initialisation.
TDaliFlashCfgFormOpener &formOpener()
{
    static TDaliFlashCfgFormOpener opener;
    return opener;
}
} // namespace

void SetDaliFlashCfgFormOpener(TDaliFlashCfgFormOpener opener) { formOpener() = std::move(opener); }
bool HasDaliFlashCfgFormOpener() { return bool(formOpener()); }
int32_t ShowDaliFlashCfgForm() { return formOpener() ? formOpener()() : -1; }
