// The project's devices as gateway objects: eight grids, one per gateway object type that stands
// for a radio device (relay, roller blind, dimmer as destinations; button, contact, percent,
// analog value and received data as sources). A row is a project device or channel; its address
// cell holds the data register of the gateway slot it is assigned to. The row code that the
// gateway keeps in the slot's first two configuration registers says which device it is.
#pragma once

#include "devices/gateways/ip/GwImage.h"
#include "devices/gateways/ip/GwRegMap.h"
#include "devices/gateways/ip/GwRows.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TZRF8Element;
class TZRF8Elements;
class TZRF8Object;

struct TGwGridRow {
    std::array<QString, 4> Cells;    // row number, name, address, (received data) time
    uint32_t SubCode = 0;            // object 0
    TZRF8Element *Element = nullptr; // object 1 of a destination grid
    TZRF8Object *Channel = nullptr;  // object 1 of a source grid
    uint32_t RowCode = 0;            // object 2
    // The assigned data register: cell 2 as a positive number, else 0.
    int32_t Address() const;
};

class TGwObjectGrid {
public:
    explicit TGwObjectGrid(int32_t gwType = 1) : gwType_(gwType) {}
    int32_t GwType() const { return gwType_; }
    bool HasTimeColumn() const { return gwType_ == int32_t(GwObjType::RData); }
    int32_t ColumnCount() const { return HasTimeColumn() ? 4 : 3; }
    // Rows are numbered from 1 as the grid shows them; Row(r) for 1 <= r <= RowCount().
    int32_t RowCount() const { return int32_t(rows_.size()); }
    TGwGridRow &Row(int32_t r) { return rows_[size_t(r - 1)]; }
    const TGwGridRow &Row(int32_t r) const { return rows_[size_t(r - 1)]; }
    int32_t AppendRow(const TGwGridRow &row);
    void Clear() { rows_.clear(), Changed(); }
    void SetAddress(int32_t r, int32_t address); // 0 empties the cell
    void SetCell(int32_t r, int32_t col, const QString &text);
    // Told after every change, so a view can follow.
    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
    int32_t gwType_;
    std::vector<TGwGridRow> rows_;
};

// The gateway object types that have an object grid, in the order of the pages.
inline constexpr std::array<int32_t, 8> kGwGridTypes = {1, 2, 3, 4, 5, 6, 7, 18};

// The prefix of a row name made from the image: "K5R8_", "K5Roll_", ...
QString GwGridPrefix(int32_t gwType);

// Row codes.
int32_t DestRowCode(const TZRF8Element *element, int32_t kind);
int32_t SourceRowCode(const TZRF8Object *channel, int32_t gwType, int32_t value);
// The gateway grid a destination device belongs to by its first channel's type (0: none).
int32_t DestGridType(const TZRF8Element *element);
// The analog-value kind (top byte of the row code) of a channel's kind code 80..83, else 0.
int32_t AnalogKindOfCode(int32_t kindCode);
QString MBRowName(int32_t gwType, uint32_t rowCode, uint32_t subCode, int32_t index, const QString &deviceName,
                  const QString &name);

// One device that addresses the gateway as its sender of commands.
struct TGwDestItem {
    QString Text;
    TZRF8Element *Element = nullptr;
};
// The project's devices with a link from the gateway (message type 0xD, function 0), once per link.
std::vector<TGwDestItem> FillDestList(const TZRF8Elements &elements, const TZRF8Element &gateway);

// The eight grids and the keeping of the other object types' configuration (the pages of curves,
// zones, day plans and emulators keep theirs in object rows, TTRIPElement).
class TGwObjectGrids {
public:
    TGwObjectGrids();
    TGwObjectGrid &Grid(int32_t gwType);
    const TGwObjectGrid &Grid(int32_t gwType) const;
    TTRIPElementList &OtherRows() { return other_; }

    // Sets the grids up: destination rows from the list, source rows from the project.
    void InitObjectGrids(const std::vector<TGwDestItem> &dest, const TZRF8Elements &elements,
                         const TZRF8Element &gateway);
    void FillSourceGrids(const TZRF8Elements &elements, const TZRF8Element &gateway);
    int32_t SetMBGridRow(TGwObjectGrid &grid, int32_t row, TZRF8Object *channel, const QString &text, int64_t rowCode,
                         int64_t subCode, int32_t address);

    // The slots the address cell of a row may take: "-" (none, 0) and the data address of every
    // slot of the grid's type with its configuration register, less those another row holds.
    std::vector<std::pair<QString, int32_t>> SlotChoices(const TK5TRIPCfgRegMap &map, int32_t gwType,
                                                         int32_t row) const;
    // What the copy menu copies from a row: the device or channel ID (or the row code's when the
    // row stands for no project device) and the row's sub-code.
    uint32_t RowID(int32_t gwType, int32_t row) const;

    // Before a write: the configuration registers (99..890) and the identity registers of the
    // image from the grids. visibilityIndex is the chosen visibility mode (0-based).
    int32_t BuildRegImageFromGrids(const TK5TRIPCfgRegMap &map, TGwRegImage &image, int32_t variant, int32_t version,
                                   int32_t visibilityIndex, int32_t unitID);
    // After a read: which slot each row is assigned to, and rows for slots of unknown devices.
    void MapImageToGrids(const TK5TRIPCfgRegMap &map, TGwRegImage &image);

private:
    std::array<TGwObjectGrid, 8> grids_;
    TTRIPElementList other_;
};

// A grid shown in a view: columns as the grid has them, header captions from the language file.
class TGwGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGwGridModel(TGwObjectGrid &grid, QObject *parent = nullptr);
    ~TGwGridModel() override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    TGwObjectGrid &Grid() { return grid_; }

private:
    TGwObjectGrid &grid_;
};
