// The gateway's own senders in its window: the keyboard emulator's channels (sub-channels of the
// gateway's object 1, one small radio keyboard each) and the transmitted-data objects (type 19),
// with the grids that show them. The keyboard grid comes from the project, gains a row for every
// keyboard object of the gateway's application and goes back to the project on OK; the
// transmitted-data rows follow the register map, one per object.
#pragma once

#include "devices/gateways/ip/GwRegMap.h"
#include "devices/gateways/ip/GwRows.h"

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

// ---------------------------------------------------------------- virtual channels
// The percent emulator's channels (rows of type 9) and the transmitted-data objects (rows of
// type 19) share one shape: a row per channel code, the code being the object index where the
// application has such an object; in the project each is a sub-channel (code, kind, name) of the
// gateway object of the channel's radio object type.
struct TGwChannelKind {
    int32_t GwType;   // the rows' object type of the register map
    int32_t ObjType;  // the kind every new channel gets, and the gateway object that keeps them
    int32_t CfgFlags; // that object's second configuration byte when the map has such objects
};
inline constexpr TGwChannelKind kGwEPercKind{9, 92, 216};
inline constexpr TGwChannelKind kGwTDataKind{19, 25, 208};

// One channel as the project or the window keeps it.
struct TGwChannelItem {
    int32_t Code = 0;
    uint32_t Type = 0; // configuration words 0-1; the low byte is the kind
    QString Name;
};

// The row of a channel code, none when there is none.
TTRIPElement *FindChannelRow(TTRIPElement *first, int32_t gwType, int32_t code);
// The channels of a list of rows, in row order.
std::vector<TGwChannelItem> ChannelItems(TTRIPElement *first, int32_t gwType);
// The channels with a code of 0 or more that a gateway object keeps as sub-channels.
std::vector<TGwChannelItem> ChannelItems(const TZRF8Object *keeper);
// Puts channels into the rows: the row of a code takes the channel's name, and its kind and code
// when takeType is set or the row holds no configuration; a code without a row gets a new one at
// the end.
void MergeChannelRows(TTRIPElement *&first, int32_t gwType, const std::vector<TGwChannelItem> &items, bool takeType);
// The rows for the map: the rows renumbered in list order, every object 0 .. Count - 1 of the
// type at the place of its code (a missing one made with the type's object name + "_" +
// (code + 1) and the kind's type), every row with its registers. The count of rows.
int32_t BuildChannelRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, const TGwChannelKind &kind);
// OK: the gateway object gets its configuration bytes [kind, flags] and every row as a
// sub-channel (code, type, name). Nothing without the object.
void SaveChannelRows(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwChannelKind &kind, TZRF8Object *keeper);
// A channel may go when the application has no object for its code.
bool ChannelDeletable(const TTRIPElement *row, const TK5TRIPCfgRegMap &map);

// The transmitted-data rows for the map (BuildChannelRows of type 19). The count of rows.
int32_t BuildTDataRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map);
// The transmitted-data row of an object (its code), none when there is none.
TTRIPElement *FindTDataRow(TTRIPElement *first, int32_t code);

// The words of a virtual percent channel: word 1 holds both values (0..200, half percent), word 2
// the buttons "8", "4", "2", "1" in bits 11..8, the initial message in bit 1 and bit 0 always.
inline uint16_t GwEPercValueWord(int32_t first, int32_t second)
{
    return uint16_t(((first & 0xFF) << 8) | (second & 0xFF));
}
inline uint16_t GwEPercFlagWord(bool b8, bool b4, bool b2, bool b1, bool init)
{
    return uint16_t(0x0001 | (b8 ? 0x0800 : 0) | (b4 ? 0x0400 : 0) | (b2 ? 0x0200 : 0) | (b1 ? 0x0100 : 0) |
                    (init ? 0x0002 : 0));
}
// A half-percent value as the bars' labels show it: "12,5 %".
QString GwHalfPercentText(int32_t value);

// The channel rows of one type in their order: code, "#" + the code in hex (four digits for the
// percent channels, as it is for the transmitted data), kind, name, data register or "-".
class TGwChannelGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TGwChannelGridModel(TTRIPElement *const &first, int32_t gwType, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The row shown at view row i (0-based), or none.
    TTRIPElement *RowAt(int i) const;
    // The view row of a row, -1 when it is not shown.
    int ViewRow(const TTRIPElement *row) const;
    // Shows the rows again after the list changed.
    void Reload();
    // Shows one row's cells again after its name or kind changed.
    void RowChanged(int i);
    int32_t GwType() const { return type_; }

private:
    TTRIPElement *const &first_;
    int32_t type_;
};
