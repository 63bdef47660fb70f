/*
 * Builds the rows of the lamp command lists and hands a chosen one to LampConfigCmd. The text
 * itself carries the command: row() writes it in front as hex and RowCommand reads it back, so
 * what is shown is what is applied. Apply builds the list again through Rows, so its row number
 * must count in that same order, with the naming row as 0.
 */
#include "devices/dali/DaliDebugLamps.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliSearch.h"

namespace {

// The fixed width of 8 is what RowCommand cuts off again.
QString hx(uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }

QString row(uint32_t cmd, const QString &text) { return hx(cmd) + QStringLiteral(" - ") + text; }

QString T(const char *path) { return LngText(QLatin1String(path)); }

} // namespace

namespace TDaliDebugLamps {

QStringList Rows(List l)
{
    QStringList out;
    if (l == Groups) {
        out << T("DALIConfig/DbgLampsGroupsCombo") << row(0x03000081, T("DALIConfig/DbgLampsGrByGroups"))
            << row(0x03000082, T("DALIConfig/DbgLampsGrByLamps")) << row(0x03000083, T("DALIConfig/DbgLampsGrByMB2"))
            << row(0x02000000, T("DALIConfig/DbgLampsGrClear")) << row(0x02FFFF00, QStringLiteral("GRMASK ALL"));
        for (uint32_t g = 0; g < 16; ++g)
            out << row(0x03000000 + g, QStringLiteral("Set G%1").arg(g));
        // Each group has its own bit from bit 8 up, so G4 gives 0x02001000.
        for (uint32_t g = 0; g < 5; ++g)
            out << row(0x02000000 | (0x100u << g), QStringLiteral("GRMASK G%1").arg(g));
        return out;
    }
    const uint32_t kind = l == ChangeAddress ? 0x04000000 : 0x05000000;
    out << (l == ChangeAddress ? T("DALIConfig/DbgLampsChangeCombo") : T("DALIConfig/DbgLampsReplaceCombo"))
        << row(0x01000000, QStringLiteral("ERASE"));
    // The address is stored in bits 1-6 with bit 0 set: A5 gives 0x0B, as a change of address
    // 0x0400000B.
    for (uint32_t n = 0; n < 64; ++n)
        out << row(kind | (2 * n + 1), QStringLiteral("A%1").arg(n));
    return out;
}

uint32_t RowCommand(const QString &text)
{
    bool ok = false;
    const uint32_t v = text.left(8).toUInt(&ok, 16);
    // The length test is needed because a short text such as "12" would parse as hex too.
    return ok && text.size() >= 8 ? v : 0;
}

bool Apply(TDALISEARCH &search, int32_t slot, List l, int32_t row)
{
    const QStringList rows = Rows(l);
    // Row 0 has no command, and slots from Group0 up are refused before anything is passed on.
    if (row <= 0 || row >= rows.size() || slot < 0 || slot >= DaliSlot::Group0)
        return false;
    search.LampConfigCmd(slot, RowCommand(rows[row]));
    return true;
}

} // namespace TDaliDebugLamps
