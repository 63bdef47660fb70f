// The gateway's own senders in its window: the keyboard emulator's channels (sub-channels of the
// gateway's object 1, one small radio keyboard each) and the transmitted-data objects (type 19),
// with the grids that show them. The keyboard grid comes from the project, gains a row for every
// keyboard object of the gateway's application and goes back to the project on OK; the
// transmitted-data rows follow the register map, one per object.
#pragma once

#include "gateway/GwRegMap.h"
#include "gateway/GwRows.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TZRF8Object;

// One keyboard channel: code, "#" + 4 hex digits, button count, description, data register.
struct TGwKbdRow {
    std::array<QString, 5> Cells;
    int32_t ObjType = 0; // keyboard kind: low byte 105..107 one to three buttons, 104 four
    // The code in cell 0, or -1 when the cell holds no number.
    int32_t Code() const;
};

// The register word of a keyboard channel: the buttons "1", "2", "4", "8" in bits 0..3 and the
// initial message in bit 4.
inline uint16_t GwKbdWord(bool b1, bool b2, bool b4, bool b8, bool init)
{
    return uint16_t((b1 ? 1 : 0) | (b2 ? 2 : 0) | (b4 ? 4 : 0) | (b8 ? 8 : 0) | (init ? 16 : 0));
}
// A typed word: "#" or "$" with up to four hex digits, else decimal; empty or invalid gives 0.
uint16_t GwParseWord(const QString &text);

// The button count of a keyboard kind.
inline int32_t GwKbdButtons(int32_t objType) { return (objType + 3) % 4 + 1; }

class TGwKbdGrid {
public:
    int32_t RowCount() const { return int32_t(rows_.size()); }
    // Rows are numbered from 1 as the grid shows them.
    const TGwKbdRow &Row(int32_t r) const { return rows_[size_t(r - 1)]; }
    void Clear() { rows_.clear(), Changed(); }

    // The channels the project keeps: every sub-channel of the keyboard object with a code of 0
    // or more, in the row that holds its code or in a new row. The address cells stay empty.
    void LoadFromChannel(const TZRF8Object *keyboard);
    // After an application was applied: a row for every keyboard object the map has that no
    // row holds yet (named "K5EKBD_" + (code + 1), four buttons), and every row's data register,
    // "-" for a code the application has no object for.
    void FillKbdRows(const TK5TRIPCfgRegMap &map);
    // OK: the keyboard object's sub-channels become the rows that hold a code. Nothing without
    // a keyboard object.
    void ApplyToChannel(TZRF8Object *keyboard) const;

    // ---- editing (rows numbered from 1)
    // The row of a code: the one that holds it, else a new row after the last row that holds a
    // code (four buttons, the default name and the code's data register or "-"). 0 for a code
    // below 0; a larger code is cut to maxCode.
    int32_t AddCode(int32_t code, int32_t maxCode, const TK5TRIPCfgRegMap &map);
    void SetDescription(int32_t row, const QString &text);
    // Kind list item 0..3 (one to four buttons); the bits above the kind stay.
    void SetKindItem(int32_t row, int32_t item);
    // The kind list's item of a row, -1 for a kind it does not offer.
    int32_t KindItem(int32_t row) const;
    // Removes a row; the row that takes its place (or the last row), 0 when none is left.
    int32_t DeleteRow(int32_t row);
    // The data register of a row, 0 for a code the application has no object for.
    int32_t Register(int32_t row) const;

    // Told after every change, so a view can follow.
    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
    TGwKbdRow &RowForCode(int32_t code);
    std::vector<TGwKbdRow> rows_;
};

class TGwKbdGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGwKbdGridModel(TGwKbdGrid &grid, QObject *parent = nullptr);
    ~TGwKbdGridModel() override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TGwKbdGrid &grid_;
};

// The transmitted-data rows for the map: a row for every object 0 .. Count - 1 of type 19 in
// the order of its code (its object index), a missing one made with the default name (the
// type's object name + "_" + (code + 1)) and kind 25; every row gets its registers. The count
// of rows.
int32_t BuildTDataRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map);
// The transmitted-data row of an object (its code), none when there is none.
TTRIPElement *FindTDataRow(TTRIPElement *first, int32_t code);

// The transmitted-data rows in their order: code, "#" + the code in hex, kind, name, data
// register or "-".
class TGwTDataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGwTDataGridModel(TTRIPElement *const &first, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The row shown at view row i (0-based), or none.
    TTRIPElement *RowAt(int i) const;
    // Shows the rows again after the list changed.
    void Reload();

private:
    TTRIPElement *const &first_;
};
