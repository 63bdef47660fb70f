/*
 * Builds the rows of the command editor's lists and keeps the chosen row of each. A choice enters
 * through Choose, which empties the later lists and then, while the Type list stands on value 7,
 * fills the list that the choice governs. fill stores the new rows and calls Choose for their
 * default row, so the two call each other down the enum order until a list governs nothing. They
 * share rows_ and current_, both indexed by List, where -1 in current_ means no choice.
 */
#include "devices/dali/DaliDebugCmd.h"

namespace {

QString hx(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

std::vector<TDaliDbgChoice> typeRows()
{
    std::vector<TDaliDbgChoice> out;
    uint32_t v = 0;
    // The position in this list is the value, so the order matters: Choose tests for 7, the last
    // entry.
    for (const char *t : {"GET STATE", "FWD16 (old)", "SearchCMD (0x00-0x3F)", "SearchCMD (0x04-0x7F)", "AutoSetGroup",
                          "?", "RD CFG", "WR RCACHE (WR CFG)"})
        out.push_back({QString::fromLatin1(t), v++});
    return out;
}

// Cache record types, each also with the clearing of the cache (value + 0x80).
std::vector<TDaliDbgChoice> recordTypeRows()
{
    std::vector<TDaliDbgChoice> out;
    // Type i takes rows 2 * i and 2 * i + 1, so row 7 is type 3 with clearing, value 0x83. Choose
    // relies on that position.
    for (uint32_t i = 0; i < 64; ++i) {
        QString suffix;
        switch (i) {
        case 0:
            suffix = QStringLiteral(" None");
            break;
        case 1:
            suffix = QStringLiteral(" RA");
            break;
        case 2:
            suffix = QStringLiteral(" SA");
            break;
        case 3:
            suffix = QStringLiteral(" FWD");
            break;
        case 5:
            suffix = QStringLiteral(" MB2");
            break;
        default:
            break;
        }
        out.push_back({QStringLiteral("RCT %1").arg(i) + suffix, i});
        out.push_back({QStringLiteral("RCT %1 + RCClear").arg(i), i + 0x80});
    }
    return out;
}

// The cache record index of a forward batch and what is written there.
std::vector<TDaliDbgChoice> criRows()
{
    std::vector<TDaliDbgChoice> out;
    for (uint32_t i = 0; i < 256; ++i) {
        QString t;
        // The printed index restarts in each range: 69 shows as "05h Wr 4+4B" and 200 as "08h
        // MAKRO". The row number stays equal to the full value.
        if (i < 64)
            t = hx(i & 63, 2) + QStringLiteral("h Wr 8B");
        else if (i < 128)
            t = hx(i & 63, 2) + QStringLiteral("h Wr 4+4B");
        else if (i < 192)
            t = hx(i & 63, 2) + QStringLiteral("h reserve");
        else if (i < 224)
            t = hx(i & 31, 2) + QStringLiteral("h MAKRO");
        else
            t = hx(i & 31, 2) + QStringLiteral("h MAKRO+Start");
        out.push_back({QStringLiteral("CRI ") + t, i});
    }
    return out;
}

std::vector<TDaliDbgChoice> macroFlagRows()
{
    std::vector<TDaliDbgChoice> out;
    // The repeat count sits in bits 4-6 and bit 0 selects FWD24, so three FWD24 frames give 16 * 3
    // + 1 = 0x31.
    for (uint32_t j = 0; j < 8; ++j) {
        const QString n = j == 0 ? QString() : QStringLiteral("%1x FWD").arg(j);
        out.push_back({QStringLiteral("M-FWD16: ") + n, 16 * j});
        out.push_back({QStringLiteral("M-FWD24: ") + n, 16 * j + 1});
    }
    return out;
}

std::vector<TDaliDbgChoice> frameFlagRows()
{
    // The index is read as three bits, Q, T and D from high to low. Doubling it leaves bit 0 for
    // the frame width: "Q,-,D" is 5, and with FWD24 its value is 11.
    static const char *const flags[] = {"-,-,-", "-,-,D", "-,T,-", "-,T,D", "Q,-,-", "Q,-,D", "Q,T,-", "Q,T,D"};
    std::vector<TDaliDbgChoice> out;
    for (uint32_t j = 0; j < 8; ++j) {
        out.push_back({QStringLiteral("FWD16: ") + QLatin1String(flags[j]), 2 * j});
        out.push_back({QStringLiteral("FWD24: ") + QLatin1String(flags[j]), 2 * j + 1});
    }
    return out;
}

// The macros the driver knows.
std::vector<TDaliDbgChoice> macroRows()
{
    static const char *const named[] = {"M:1-4xFWD",  "M:4xRdCFG",  "M:8xRdCFG",
                                        "M:12xRdCFG", "M:GrChange", "M:SAChange"};
    std::vector<TDaliDbgChoice> out;
    // Rows 6, 7, 9 and 10 keep the plain number as their text.
    for (uint32_t i = 0; i <= 10; ++i) {
        QString t = QStringLiteral("M:%1").arg(i);
        if (i < 6)
            t = QLatin1String(named[i]);
        else if (i == 8)
            t = QStringLiteral("M:DT8");
        out.push_back({t, i});
    }
    return out;
}

} // namespace

const std::vector<TDaliDbgChoice> &TDaliDbgCmdEditor::Presets()
{
    // The driver's commands a developer sends most, the window's default first.
    static const std::vector<TDaliDbgChoice> rows = [] {
        std::vector<TDaliDbgChoice> out;
        for (const char *t : {"E3832000E701080200012302 WR RCACHE: DT8 frame with DTR to A0", "1F0000FF GET STATE",
                              "1F0000F1 RD RCACHE special record F1", "1F0000F8 RD RCACHE special record F8",
                              "1F000000 RD RCACHE record 0", "1E0001D0 RD DIAG block D0", "410000FF LOCK",
                              "400000FF UNLOCK", "640001FF SA SCAN into RCACHE"})
            out.push_back({QString::fromLatin1(t), 0});
        return out;
    }();
    return rows;
}

QString TDaliDbgCmdEditor::PresetCommand(const QString &row)
{
    const qsizetype blank = row.indexOf(QLatin1Char(' '));
    return blank < 0 ? row : row.left(blank);
}

TDaliDbgCmdEditor::TDaliDbgCmdEditor()
{
    // The array starts with zeros, which would mean that row 0 is chosen in each list.
    current_.fill(-1);
    rows_[Type] = typeRows();
}

void TDaliDbgCmdEditor::fill(List l, std::vector<TDaliDbgChoice> rows, int32_t row)
{
    // The rows must be in place before Choose, which checks the row number against their count and
    // reads the value from them.
    rows_[size_t(l)] = std::move(rows);
    Choose(l, row);
}

void TDaliDbgCmdEditor::Choose(List l, int32_t row)
{
    // A row out of range counts as no choice, and the later lists are still emptied.
    if (row < -1 || row >= int32_t(rows_[size_t(l)].size()))
        row = -1;
    current_[size_t(l)] = row;
    for (int32_t k = l + 1; k < Count; ++k) {
        rows_[size_t(k)].clear();
        current_[size_t(k)] = -1;
    }
    if (row < 0)
        return;
    const uint32_t v = rows_[size_t(l)][size_t(row)].Value;
    // current_ was updated above, so a change of the Type list itself is already judged by its new
    // value.
    const bool writeCache = Current(Type) >= 0 && rows_[Type][size_t(Current(Type))].Value == 7;
    if (!writeCache)
        return;
    if (l == Type) {
        fill(Record1, recordTypeRows(), 7); // "RCT 3 + RCClear"
    } else if (l == Record1) {
        // The mask drops the clearing bit, so 3 and 0x83 both open the index list. Row 224 is "00h
        // MAKRO+Start", which leads on to the macro list.
        if ((v & 0x7F) == 3)
            fill(Cri2, criRows(), 224);
    } else if (l == Cri2) {
        if (v > 191) {
            // Flags first: filling a list empties the ones after it.
            fill(Macro4, macroRows(), 8); // "M:DT8"
            rows_[Flags7] = macroFlagRows();
        } else {
            // Below 192 the index names no macro, so Macro4 stays empty. The flags get rows but no
            // chosen row in either branch.
            rows_[Flags7] = frameFlagRows();
        }
    }
}
