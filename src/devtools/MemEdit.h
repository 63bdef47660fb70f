// The memory editor's rules without a window: the hex grid over one block of device bytes (row
// addresses, cells, the character beside each cell, typing, reading back) and the clipboard
// export, and how the service edit of the device popup hands the edited bytes back to the
// device.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;

class THexEditModel {
public:
    static constexpr int Columns = 16;

    // The bytes and the address of the first; fills the grid.
    void SetData(const std::vector<uint8_t> &data, int32_t baseAddr);
    // Refills the grid from the bytes, dropping edits ("Obnovit").
    void Fill();

    const std::vector<uint8_t> &HexData() const { return hexData_; }
    int32_t BaseAddr() const { return baseAddr_; }
    // BaseAddr rounded down to a multiple of 16: the address of the first row.
    int32_t GridAddr() const { return gridAddr_; }

    int RowCount() const { return int(cells_.size() / Columns); }
    // The row's address as four hex digits.
    QString RowAddrText(int row) const;
    // A data cell (row from 0, column 0-15): two hex digits, or empty before BaseAddr.
    QString Cell(int row, int col) const;
    // The character shown beside a hex cell.
    QString CharCell(int row, int col) const;
    static QString CharOfHex(const QString &hexText);
    int32_t AddressOf(int row, int col) const { return gridAddr_ + row * Columns + col; }
    // "Address : x" with four hex digits and the decimal address.
    QString AddressText(int row, int col) const;

    // A key typed into a hex cell: lower-case letters become upper case; true for a hex digit,
    // false for a key that ends the edit of the cell.
    static bool AcceptHexKey(QChar &key);
    // Stores an edited cell text (upper case, cut to two characters); true when the cell is
    // complete (two characters) and the cursor moves on.
    bool SetCellText(int row, int col, const QString &text);
    // A character typed into the character grid: the cell gets its code-page byte. False for a
    // character that is not printable (nothing changes).
    bool TypeChar(int row, int col, QChar ch);
    // The next cell: next column, after the last the first of the next row, after the last row
    // back to the first.
    void NextCell(int &row, int &col) const;

    // The bytes as edited: every cell from BaseAddr on, as many as the block holds; an empty or
    // invalid cell gives 0.
    std::vector<uint8_t> ReadBack() const;

    // Clipboard export choices.
    enum TExport { ExportNone = 0, ExportTable = 1, ExportDefine = 2 };
    static QStringList ExportItems();
    // The grid as a C table; an empty cell is written as 0x00, the value OK takes for it.
    QString ExportText(int item) const;

private:
    int cellIndex(int row, int col) const { return row * Columns + col; }
    std::vector<uint8_t> hexData_;
    int32_t baseAddr_ = 0;
    int32_t gridAddr_ = 0;
    std::vector<QString> cells_;
};

// The memory a service edit opens: the device's memory of the ID (0-8), null for none.
// Memory types whose edit is handed back: 0, 1 and 3 to 7.
bool ServiceMemEditWritable(int32_t memID);
// Hands edited bytes back to the memory: as many as the copy holds, the memory marked changed
// with its whole length to be written. False for a memory type that is not handed back.
bool ApplyServiceMemEdit(TZRF8Element &element, int32_t memID, const std::vector<uint8_t> &edited);
// The same for a channel's configuration bytes.
void ApplyObjectConfigEdit(TZRF8Object &object, const std::vector<uint8_t> &edited);
