/*
 * Lays a block of bytes out as text cells in rows of 16, takes edits to those cells and turns them
 * back into bytes. SetData loads the block; from then on edits change cells_ alone, while hexData_
 * keeps the loaded bytes, which lets Fill discard edits and tells ReadBack how many bytes to
 * return. The Apply functions then copy an edited block into a device memory or a channel's
 * configuration and mark it as changed.
 */
#include "devtools/MemEdit.h"

#include "base/LanguageTexts.h"

#include "base/Codings.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <algorithm>

void THexEditModel::SetData(const std::vector<uint8_t> &data, int32_t baseAddr)
{
    hexData_ = data;
    baseAddr_ = std::max<int32_t>(0, baseAddr);
    // Clearing the low four bits aligns the first row: base 0x1234 gives 0x1230, so four cells
    // stay empty before the first byte.
    gridAddr_ = baseAddr_ & ~0xF;
    Fill();
}

void THexEditModel::Fill()
{
    const size_t lead = size_t(baseAddr_ - gridAddr_);
    const size_t used = lead + hexData_.size();
    // Rounds up to whole rows: 4 leading cells and 20 bytes make 24, hence 2 rows. An empty block
    // still gets one row, so the grid always has a cell.
    const size_t rows = std::max<size_t>(1, (used + Columns - 1) / Columns);
    cells_.assign(rows * Columns, QString());
    for (size_t i = 0; i < hexData_.size(); ++i)
        cells_[lead + i] = QString::asprintf("%02X", unsigned(hexData_[i]));
}

QString THexEditModel::RowAddrText(int row) const
{
    return QString::asprintf("%04X", unsigned(gridAddr_ + row * Columns) & 0xFFFFu);
}

QString THexEditModel::Cell(int row, int col) const
{
    const int i = cellIndex(row, col);
    // The column needs its own check, because column 16 of row 0 would otherwise reach the first
    // cell of row 1.
    return (row >= 0 && col >= 0 && col < Columns && i < int(cells_.size())) ? cells_[size_t(i)] : QString();
}

QString THexEditModel::CharOfHex(const QString &hexText)
{
    if (hexText.isEmpty())
        return QString();
    bool ok = false;
    const int v = hexText.toInt(&ok, 16);
    // Control codes below 32 and text that is no hex number show as a dot; "41" shows as "A".
    if (!ok || v < 32 || v > 255)
        return QStringLiteral(".");
    return AnsiToStr(QByteArray(1, char(v)));
}

QString THexEditModel::CharCell(int row, int col) const { return CharOfHex(Cell(row, col)); }

QString THexEditModel::AddressText(int row, int col) const
{
    const int32_t a = AddressOf(row, col);
    return QStringLiteral("Address : x") + QString::asprintf("%04X", unsigned(a) & 0xFFFFu) + QStringLiteral(" (") +
           QString::number(a) + QLatin1Char(')');
}

bool THexEditModel::AcceptHexKey(QChar &key)
{
    if (key >= QLatin1Char('a') && key <= QLatin1Char('z'))
        key = key.toUpper();
    // isDigit also accepts digits of other scripts, so the limit of 128 leaves just 0 to 9.
    return key.isDigit() ? key.unicode() < 128 : (key >= QLatin1Char('A') && key <= QLatin1Char('F'));
}

bool THexEditModel::SetCellText(int row, int col, const QString &text)
{
    const int i = cellIndex(row, col);
    if (row < 0 || col < 0 || col >= Columns || i >= int(cells_.size()))
        return false;
    // Hex validity is not checked here: "G1" is stored and counts as complete, and ReadBack later
    // yields 0 for it.
    const QString t = text.left(2).toUpper();
    cells_[size_t(i)] = t;
    return t.size() == 2;
}

bool THexEditModel::TypeChar(int row, int col, QChar ch)
{
    if (!ch.isPrint())
        return false;
    const QByteArray b = StrToAnsi(QString(ch));
    if (b.isEmpty())
        return false;
    // Goes through SetCellText, so 'A' typed in the character grid appears as 41 in the hex cell.
    SetCellText(row, col, QString::asprintf("%02X", unsigned(uint8_t(b[0]))));
    return true;
}

void THexEditModel::NextCell(int &row, int &col) const
{
    if (++col >= Columns) {
        col = 0;
        if (++row >= RowCount())
            row = 0;
    }
}

std::vector<uint8_t> THexEditModel::ReadBack() const
{
    // The size stays that of the loaded block; text typed into the padding cells before or after
    // it is ignored.
    std::vector<uint8_t> out(hexData_.size(), 0);
    const size_t lead = size_t(baseAddr_ - gridAddr_);
    for (size_t i = 0; i < out.size() && lead + i < cells_.size(); ++i) {
        bool ok = false;
        const int v = cells_[lead + i].toInt(&ok, 16);
        out[i] = (ok && v >= 0 && v <= 255) ? uint8_t(v) : 0;
    }
    return out;
}

QStringList THexEditModel::ExportItems()
{
    return {QStringLiteral("----- ") + LngText(QStringLiteral("DevTools/ExportTitle")) + QStringLiteral(" -----"),
            QStringLiteral(" C: ") + LngText(QStringLiteral("DevTools/ExportTable")),
            QStringLiteral(" C: ") + LngText(QStringLiteral("DevTools/ExportDefine"))};
}

QString THexEditModel::ExportText(int item) const
{
    if (item != ExportTable && item != ExportDefine)
        return QString();
    const bool define = item == ExportDefine;
    QStringList lines;
    if (define)
        lines << QStringLiteral("#define xxx_MEM_DEF /* Size: ") + QString::number(hexData_.size()) +
                     QStringLiteral(" Bytes */") + QString(34, QLatin1Char(' ')) + QLatin1Char('\\');
    else
        lines << QString();
    const int rows = RowCount();
    // Whole rows are written, padding included: 20 bytes from 0x1234 come out as 32 values
    // starting at 0x1230.
    for (int r = 0; r < rows; ++r) {
        QString line = QStringLiteral("  /*0x") + RowAddrText(r) + QStringLiteral("*/");
        for (int c = 0; c < Columns; ++c) {
            // An empty cell is the 0 that OK takes for it: a bare "0x" would not compile.
            const QString cell = Cell(r, c);
            line += QStringLiteral("0x") + (cell.isEmpty() ? QStringLiteral("00") : cell);
            if (c < Columns - 1)
                line += QLatin1Char(',');
        }
        if (r < rows - 1) {
            line += QLatin1Char(',');
            // Each line but the last needs the backslash to continue the macro; on the last it
            // would draw the following source line in.
            if (define)
                line += QLatin1Char('\\');
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

bool ServiceMemEditWritable(int32_t memID) { return memID >= 0 && memID <= 7 && memID != MemID::OBJ; }

bool ApplyServiceMemEdit(TZRF8Element &element, int32_t memID, const std::vector<uint8_t> &edited)
{
    TZRF8Mem *mem = element.GetMemP(memID);
    // Both refusals come before any write, so a false result means the element is unchanged.
    if (!mem || !ServiceMemEditWritable(memID))
        return false;
    // The shorter side sets the count: surplus edited bytes are dropped, memory bytes beyond the
    // edit keep their values, and the memory is never resized.
    const size_t n = std::min(edited.size(), mem->Mem.size());
    std::copy_n(edited.begin(), n, mem->Mem.begin());
    mem->State = MemState::Changed;
    // The range spans the full Length, even if fewer bytes were copied or none differ.
    mem->AAddr = 0;
    mem->AEndAddr = mem->Length;
    element.ZmenaZobrazeni = true;
    return true;
}

void ApplyObjectConfigEdit(TZRF8Object &object, const std::vector<uint8_t> &edited)
{
    // Copies by the same shorter-side rule, but marks the state alone, with no address range.
    const size_t n = std::min(edited.size(), object.MemConfig.size());
    std::copy_n(edited.begin(), n, object.MemConfig.begin());
    object.MemConfigState = MemState::Changed;
}
