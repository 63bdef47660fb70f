/*
 * Fills and displays two tables whose rows carry the register a value is sent to. Keyboard rows
 * are text cells in a grid object: loading from the project comes first, filling from the register
 * map then adds absent codes and works out addresses, and applying writes the rows back.
 * Transmitted-data rows are elements of a linked list whose head pointer the caller holds;
 * building them reorders and extends that list. Each table has a read-only Qt model: the grid's
 * change callback refreshes the keyboard one, while the other waits for Reload.
 */
#include "gateway/GwEmulators.h"

#include "base/LanguageTexts.h"
#include "model/Object.h"

namespace {

QString Hex4(int32_t v) { return QString::number(v & 0xFFFF, 16).toUpper().rightJustified(4, u'0'); }

constexpr int32_t kKbdFourButtons = 104;
constexpr int32_t kTDataKind = 25;

} // namespace

// ---------------------------------------------------------------- keyboard channels

int32_t TGwKbdRow::Code() const
{
    // Empty or non-numeric text gives -1, and the rest of the grid code takes a negative code as a
    // free row.
    bool ok = false;
    const int32_t c = Cells[0].trimmed().toInt(&ok);
    return ok ? c : -1;
}

TGwKbdRow &TGwKbdGrid::RowForCode(int32_t code)
{
    // The row that already holds the code wins, so a code loaded twice overwrites its row instead
    // of showing double. The returned reference points into the vector and is good only until the
    // grid grows or is cleared.
    for (TGwKbdRow &r : rows_)
        if (r.Code() == code)
            return r;
    // A row that holds no code is taken before the grid grows.
    for (TGwKbdRow &r : rows_)
        if (r.Code() < 0)
            return r;
    return rows_.emplace_back();
}

void TGwKbdGrid::LoadFromChannel(const TZRF8Object *keyboard)
{
    rows_.clear();
    for (const TZRF8SubChannel *s = keyboard ? keyboard->SubChannel : nullptr; s; s = s->Dalsi) {
        // A negative code would mark the row as free, and the next channel would overwrite it.
        if (s->Code < 0)
            continue;
        TGwKbdRow &r = RowForCode(s->Code);
        // The button count comes from the kind: 105 gives (105 + 3) % 4 + 1 = 1, and 104 gives 4.
        r.Cells = {QString::number(s->Code), QStringLiteral("#") + Hex4(s->Code),
                   QString::number(GwKbdButtons(s->ObjType)), s->Popis, QString()};
        r.ObjType = s->ObjType;
    }
    Changed();
}

void TGwKbdGrid::FillKbdRows(const TK5TRIPCfgRegMap &map)
{
    const TK5TRIPMBECfg &b = map.MBObj(int32_t(GwObjType::KbdEmulator));
    const int32_t count = std::max(b.Count, 0);
    for (int32_t k = 0; k < count; ++k) {
        // Rows loaded from the project keep their description and kind; the defaults below go only
        // to codes without a row.
        bool present = false;
        for (const TGwKbdRow &r : rows_)
            present = present || r.Code() == k;
        if (present)
            continue;
        TGwKbdRow &r = RowForCode(k);
        r.ObjType = kKbdFourButtons;
        r.Cells = {QString::number(k), QStringLiteral("#") + Hex4(k), QString::number(GwKbdButtons(r.ObjType)),
                   QStringLiteral("K5EKBD_") + QString::number(k + 1), QString()};
    }
    // A channel's register follows from its code: the rows need not be in code order.
    for (TGwKbdRow &r : rows_) {
        // With DataOffset 500 and DataStep 2, code 3 gets register 506.
        const int32_t k = r.Code();
        r.Cells[4] = k >= 0 && k < count ? QString::number(b.DataOffset + k * b.DataStep) : QStringLiteral("-");
    }
    Changed();
}

void TGwKbdGrid::ApplyToChannel(TZRF8Object *keyboard) const
{
    if (!keyboard)
        return;
    // Clearing first drops the sub-channels of rows deleted from the grid; setting alone would
    // leave them in the project.
    keyboard->ClearSubChannel();
    for (const TGwKbdRow &r : rows_)
        if (r.Code() >= 0)
            keyboard->SetSubChannel(r.Code(), r.ObjType, r.Cells[3]);
}

TGwKbdGridModel::TGwKbdGridModel(TGwKbdGrid &grid, QObject *parent) : QAbstractTableModel(parent), grid_(grid)
{
    // The callback does not say which row changed, so the whole model is reset. The grid has one
    // callback slot: a second model on the same grid would take it from the first.
    grid_.OnChange = [this] {
        beginResetModel();
        endResetModel();
    };
}

// The callback captures this model, and the grid can outlive it.
TGwKbdGridModel::~TGwKbdGridModel() { grid_.OnChange = nullptr; }

int TGwKbdGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : grid_.RowCount(); }

int TGwKbdGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant TGwKbdGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= grid_.RowCount())
        return {};
    // View rows count from 0, grid rows from 1.
    return grid_.Row(index.row() + 1).Cells[size_t(index.column())];
}

QVariant TGwKbdGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case 0:
        return LngText(QStringLiteral("TRIP/Config/KBSheet/Code"));
    case 1:
        return QStringLiteral("#") + LngText(QStringLiteral("TRIP/Config/KBSheet/Code"));
    case 2:
        return LngText(QStringLiteral("TRIP/Config/KBSheet/KBType"));
    case 3:
        return LngText(QStringLiteral("TRIP/Config/KBSheet/Desc"));
    case 4:
        return LngText(QStringLiteral("TRIP/Config/ModbusSheet/GridAddr"));
    default:
        return {};
    }
}

// ---------------------------------------------------------------- transmitted data

TTRIPElement *FindTDataRow(TTRIPElement *first, int32_t code)
{
    // (FindIndex takes an index of 0 or less for "the first row of the type".)
    constexpr int32_t t = int32_t(GwObjType::TData);
    for (TTRIPElement *r = TTRIPElement::FindRow(first, t, 0); r; r = r->FindNext(t))
        if (r->MBIndex == code)
            return r;
    return nullptr;
}

int32_t BuildTDataRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map)
{
    constexpr int32_t t = int32_t(GwObjType::TData);
    TTRIPElement::Sort(first, t, 0);
    const TK5TRIPMBECfg &b = map.MBObj(t);
    for (int32_t code = 0; code < b.Count; ++code) {
        if (TTRIPElement *row = FindTDataRow(first, code)) {
            // Positions count from 1, so code 0 belongs at position 1. Going up through the codes
            // puts each row behind the ones already placed.
            if (row->RowIndex != code + 1)
                row->Move(first, code + 1);
            continue;
        }
        auto *row = new TTRIPElement;
        row->InitElement(nullptr, t, kTDataKind, uint32_t(code),
                         b.DSObjName + QLatin1Char('_') + QString::number(code + 1));
        row->MBIndex = code;
        row->Insert(first, code + 1);
    }
    // Registers are worked out once all rows exist. Rows with a code of Count or more are not
    // removed above, so they are updated and counted too.
    for (TTRIPElement *r = TTRIPElement::FindRow(first, t, 0); r; r = r->FindNext(t))
        r->UpdateMBData(map, true);
    return TTRIPElement::Count(first, t);
}

// The model keeps a reference to the caller's head pointer, not a copy, so it follows a changed
// list head. That pointer must outlive the model.
TGwTDataGridModel::TGwTDataGridModel(TTRIPElement *const &first, QObject *parent)
    : QAbstractTableModel(parent), first_(first)
{
}

TTRIPElement *TGwTDataGridModel::RowAt(int i) const
{
    // A negative index must stop here: -1 would become 0, which FindRow takes as the first row.
    return i < 0 ? nullptr : TTRIPElement::FindRow(first_, int32_t(GwObjType::TData), i + 1);
}

void TGwTDataGridModel::Reload()
{
    beginResetModel();
    endResetModel();
}

int TGwTDataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TTRIPElement::Count(first_, int32_t(GwObjType::TData));
}

int TGwTDataGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant TGwTDataGridModel::data(const QModelIndex &index, int role) const
{
    const TTRIPElement *r = index.isValid() && role == Qt::DisplayRole ? RowAt(index.row()) : nullptr;
    if (!r)
        return {};
    switch (index.column()) {
    case 0:
        return QString::number(r->MBIndex);
    case 1:
        // The hex code is not padded here, unlike in the keyboard grid: 26 shows as #1A, not
        // #001A.
        return QStringLiteral("#") + QString::number(r->MBIndex, 16).toUpper();
    case 2:
        return (r->MBConfigDef() & 0xFF) == kTDataKind ? LngText(QStringLiteral("TRIP/Config/TDataSheet/TDType0"))
                                                       : QStringLiteral("?");
    case 3:
        return r->Popis;
    case 4:
        return r->MBAddr > 0 ? QString::number(r->MBAddr) : QStringLiteral("-");
    default:
        return {};
    }
}

QVariant TGwTDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case 0:
        return LngText(QStringLiteral("TRIP/Config/EPSheet/Code"));
    case 1:
        return QStringLiteral("#") + LngText(QStringLiteral("TRIP/Config/EPSheet/Code"));
    case 2:
        return LngText(QStringLiteral("TRIP/Config/TDataSheet/TDType"));
    case 3:
        return LngText(QStringLiteral("TRIP/Config/KBSheet/Desc"));
    case 4:
        return LngText(QStringLiteral("TRIP/Config/ModbusSheet/GridAddr"));
    default:
        return {};
    }
}
