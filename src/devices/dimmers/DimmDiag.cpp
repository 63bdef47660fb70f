/*
 * Copies a power stage's diagnostic words from the element's configuration memory into a plain
 * grid record. Both update functions go through Fill, which checks the length, sets the grid up
 * once and has the bytes decoded into rows; SetCell then counts the cells whose text changed.
 */
#include "devices/dimmers/DimmDiag.h"

#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "model/Element.h"

namespace {

void SetCell(TDimmDiagGrid &grid, int32_t row, int32_t column, const QString &text)
{
    QString &cell = grid.Cells[size_t(row)][size_t(column)];
    if (cell == text)
        return;
    cell = text;
    ++grid.Written;
}

void Fill(const TZRF8Element *element, TDimmDiagGrid &grid, bool sixteen)
{
    // Reset before the early returns, so a refused refresh reports no written cells.
    grid.Written = 0;
    if (!element)
        return;
    const TZRF8Mem &mem = element->MemConfig;
    // The smaller of stored bytes and stated length counts, and a negative length counts as 0.
    const int32_t usable = int32_t(std::min<size_t>(mem.Mem.size(), size_t(std::max(mem.Length, 0))));
    if (usable < (sixteen ? 32 : 8))
        return;
    // The tag makes this run once per grid, so later refreshes leave the widths and the check
    // list's visibility alone.
    if (grid.Tag != TDimmDiagGrid::SetUpTag) {
        grid.ColWidths =
            sixteen ? std::array<int32_t, 5>{50, 50, 120, 120, 300} : std::array<int32_t, 5>{50, 50, 120, 200, 300};
        if (!sixteen)
            grid.CheckListVisible = false;
        SetCell(grid, 0, 1, QString());
        grid.Tag = TDimmDiagGrid::SetUpTag;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(mem.Mem.data()), usable);
    const bool read = mem.State == MemState::Read;
    const TDiagGridData d = sixteen ? DimmDiagRows16(bytes, read) : DimmDiagRows4(bytes, read);
    // Row 0 is the heading, so data row i lands in row i + 1, and rows beyond the sixteenth are
    // dropped.
    for (size_t i = 0; i < d.rows.size() && i + 1 < size_t(TDimmDiagGrid::Rows); ++i) {
        const TDiagGridRow &r = d.rows[i];
        const int32_t row = int32_t(i) + 1;
        SetCell(grid, row, 0, r.addr);
        SetCell(grid, row, 1, r.raw);
        SetCell(grid, row, 2, r.name);
        SetCell(grid, row, 3, r.value);
        SetCell(grid, row, 4, r.desc);
    }
    if (d.hasStatusBits)
        for (int32_t j = 0; j < 16; ++j)
            grid.Checks[size_t(j)] = (d.statusBits >> j) & 1;
}

} // namespace

QStringList DimmDiagCheckItems()
{
    // The bits' names and meanings in the user's language, as the newer dimmer window lists them.
    QStringList items;
    for (int b = 0; b < 16; ++b)
        items << LngText(QStringLiteral("Dimm/Diag/Bit%1").arg(b));
    return items;
}

void DimmDiagGridUpdate16(const TZRF8Element *element, TDimmDiagGrid &grid) { Fill(element, grid, true); }

void DimmDiagGridUpdate4(const TZRF8Element *element, TDimmDiagGrid &grid) { Fill(element, grid, false); }
