/*
 * Keeps the gateway's emulator channels between the project, the register map and the grids that
 * show them. Keyboard channels live as text cells in TGwKbdGrid, while the percent and
 * transmitted-data channels are rows of a linked TTRIPElement list, told apart by type. Both take
 * the same path: load or merge the project's sub-channels, complete the rows from the register
 * map, and on saving replace the project's sub-channels with the rows. The code identifies a
 * channel throughout; row numbers are just places in the list. The keyboard grid tells its model
 * about changes through OnChange, whereas the channel model waits for Reload or RowChanged.
 */
#include "devices/gateways/ip/GwEmulators.h"

#include "base/LanguageTexts.h"
#include "model/Object.h"

namespace {

// The mask keeps the text at four digits; without it a negative number would come out longer.
QString Hex4(int32_t v) { return QString::number(v & 0xFFFF, 16).toUpper().rightJustified(4, u'0'); }

constexpr int32_t kKbdFourButtons = 104;

} // namespace

// ---------------------------------------------------------------- keyboard channels

int32_t TGwKbdRow::Code() const
{
    // The cell's text is the one place where the code is kept. A result below 0 marks a row that
    // RowForCode and AddCode may take over.
    bool ok = false;
    const int32_t c = Cells[0].trimmed().toInt(&ok);
    return ok ? c : -1;
}

// The caller has to write the code into the row at once, or the next call may hand out the same
// row. The reference doesn't outlast a later call, since growing the vector can move the rows.
TGwKbdRow &TGwKbdGrid::RowForCode(int32_t code)
{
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
    // Cleared first, so a null keyboard leaves an empty grid. If two sub-channels share a code,
    // the later one overwrites the row of the earlier.
    rows_.clear();
    for (const TZRF8SubChannel *s = keyboard ? keyboard->SubChannel : nullptr; s; s = s->Dalsi) {
        if (s->Code < 0)
            continue;
        TGwKbdRow &r = RowForCode(s->Code);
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
        bool present = false;
        // Rows that already hold an object's code are kept, so names and kinds loaded from the
        // project survive. This is why LoadFromChannel has to run before this method.
        for (const TGwKbdRow &r : rows_)
            present = present || r.Code() == k;
        if (present)
            continue;
        TGwKbdRow &r = RowForCode(k);
        // Set before the cells, because the button count is worked out from it: (104 + 3) % 4 + 1
        // = 4.
        r.ObjType = kKbdFourButtons;
        r.Cells = {QString::number(k), QStringLiteral("#") + Hex4(k), QString::number(GwKbdButtons(r.ObjType)),
                   QStringLiteral("K5EKBD_") + QString::number(k + 1), QString()};
    }
    // A channel's register follows from its code: the rows need not be in code order.
    for (TGwKbdRow &r : rows_) {
        const int32_t k = r.Code();
        // With a DataOffset of 1000 and a DataStep of 2, code 3 gets register 1006. All rows are
        // redone, since another map can move or drop the registers of old ones.
        r.Cells[4] = k >= 0 && k < count ? QString::number(b.DataOffset + k * b.DataStep) : QStringLiteral("-");
    }
    Changed();
}

void TGwKbdGrid::ApplyToChannel(TZRF8Object *keyboard) const
{
    if (!keyboard)
        return;
    // Emptied first, so that rows deleted in the grid disappear from the project as well.
    keyboard->ClearSubChannel();
    for (const TGwKbdRow &r : rows_)
        if (r.Code() >= 0)
            keyboard->SetSubChannel(r.Code(), r.ObjType, r.Cells[3]);
}

int32_t TGwKbdGrid::AddCode(int32_t code, int32_t maxCode, const TK5TRIPCfgRegMap &map)
{
    if (code < 0)
        return 0;
    // Cut before the search, so with a maxCode of 15 a request for 20 finds the row of 15 if there
    // is one, instead of adding a second.
    code = std::min(code, maxCode);
    for (int32_t r = 1; r <= RowCount(); ++r)
        if (Row(r).Code() == code)
            return r;
    // Becomes the position just after the last coded row, or 0 if no row has a code. With two
    // coded rows and an empty third it is 2, and the empty row is reused.
    size_t at = 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Code() >= 0)
            at = i + 1;
    TGwKbdRow row;
    row.ObjType = kKbdFourButtons;
    const QString defName = LngTextDef(QStringLiteral("TRIP/Config/KBSheet/DefName"), QString());
    // The register comes from the map as for every other row, so that a write from the new row
    // reaches the channel's own register and not an invented one.
    const TK5TRIPMBECfg &b = map.MBObj(int32_t(GwObjType::KbdEmulator));
    row.Cells = {QString::number(code), QStringLiteral("#") + Hex4(code), QString::number(GwKbdButtons(row.ObjType)),
                 defName.isEmpty() ? QString() : defName + QLatin1Char(' ') + QString::number(code),
                 code < std::max(b.Count, 0) ? QString::number(b.DataOffset + code * b.DataStep) : QStringLiteral("-")};
    // A row after the last coded one that holds no code is taken before the grid grows.
    if (at < rows_.size() && rows_[at].Code() < 0)
        rows_[at] = row;
    else
        rows_.insert(rows_.begin() + qsizetype(at), row);
    Changed();
    // Back to the grid's numbering from 1.
    return int32_t(at) + 1;
}

void TGwKbdGrid::SetDescription(int32_t row, const QString &text)
{
    // An unchanged text returns early, which spares the view a full reset.
    if (row < 1 || row > RowCount() || rows_[size_t(row - 1)].Cells[3] == text)
        return;
    rows_[size_t(row - 1)].Cells[3] = text;
    Changed();
}

void TGwKbdGrid::SetKindItem(int32_t row, int32_t item)
{
    // Ordered by button count; the four-button kind has the lowest number but comes last in the
    // list.
    static constexpr int32_t kinds[] = {105, 106, 107, 104};
    if (row < 1 || row > RowCount() || item < 0 || item > 3)
        return;
    TGwKbdRow &r = rows_[size_t(row - 1)];
    // Replaces the low byte alone: 0x0168 with item 0 becomes 0x0169. The count in cell 2 is
    // derived from the kind and has to be redone with it.
    r.ObjType = (r.ObjType & ~0xFF) | kinds[item];
    r.Cells[2] = QString::number(GwKbdButtons(r.ObjType));
    Changed();
}

// The reverse of the table in SetKindItem; the two have to change together.
int32_t TGwKbdGrid::KindItem(int32_t row) const
{
    if (row < 1 || row > RowCount())
        return -1;
    switch (Row(row).ObjType & 0xFF) {
    case 104:
        return 3;
    case 105:
        return 0;
    case 106:
        return 1;
    case 107:
        return 2;
    default:
        return -1;
    }
}

int32_t TGwKbdGrid::DeleteRow(int32_t row)
{
    if (row < 1 || row > RowCount())
        return std::min(row, RowCount());
    rows_.erase(rows_.begin() + (row - 1));
    Changed();
    // The count is already one lower here: deleting row 3 of 3 gives 2, and deleting the last
    // remaining row gives 0.
    return std::min(row, RowCount());
}

// Reads the number back from the cell's text. Both "-" and the empty cell before FillKbdRows fail
// to convert and give 0.
int32_t TGwKbdGrid::Register(int32_t row) const
{
    if (row < 1 || row > RowCount() || Row(row).Code() < 0)
        return 0;
    bool ok = false;
    const int32_t reg = Row(row).Cells[4].toInt(&ok);
    return ok && reg > 0 ? reg : 0;
}

uint16_t GwParseWord(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('$'))) {
        // At most four digits are read, so "#12345" gives 0x1234.
        const uint32_t v = t.mid(1, 4).toUInt(&ok, 16);
        return ok ? uint16_t(v) : 0;
    }
    const int32_t v = t.toInt(&ok);
    // Decimal input keeps its low 16 bits: -1 becomes 65535 and 65537 becomes 1.
    return ok ? uint16_t(v) : 0;
}

TGwKbdGridModel::TGwKbdGridModel(TGwKbdGrid &grid, QObject *parent) : QAbstractTableModel(parent), grid_(grid)
{
    // OnChange doesn't say what changed, so the whole model is reset. The grid has one such slot:
    // a second model on the same grid would take it from the first.
    grid_.OnChange = [this] {
        beginResetModel();
        endResetModel();
    };
}

// The callback holds a pointer to this model, so it must go before the model does. The grid
// therefore has to outlive the model.
TGwKbdGridModel::~TGwKbdGridModel() { grid_.OnChange = nullptr; }

int TGwKbdGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : grid_.RowCount(); }

int TGwKbdGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant TGwKbdGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= grid_.RowCount())
        return {};
    // Qt counts rows from 0, the grid from 1.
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

// ---------------------------------------------------------------- virtual channels

TTRIPElement *FindChannelRow(TTRIPElement *first, int32_t gwType, int32_t code)
{
    // (FindRow takes a row index of 0 or less for "the first row of the type".)
    for (TTRIPElement *r = TTRIPElement::FindRow(first, gwType, 0); r; r = r->FindNext(gwType))
        if (r->MBIndex == code)
            return r;
    return nullptr;
}

std::vector<TGwChannelItem> ChannelItems(TTRIPElement *first, int32_t gwType)
{
    std::vector<TGwChannelItem> items;
    for (TTRIPElement *r = TTRIPElement::FindRow(first, gwType, 0); r; r = r->FindNext(gwType))
        items.push_back({r->MBIndex, r->MBConfigDef(), r->Popis});
    return items;
}

// Accepts a null keeper and then returns an empty list.
std::vector<TGwChannelItem> ChannelItems(const TZRF8Object *keeper)
{
    std::vector<TGwChannelItem> items;
    for (const TZRF8SubChannel *s = keeper ? keeper->SubChannel : nullptr; s; s = s->Dalsi)
        if (s->Code >= 0)
            items.push_back({s->Code, uint32_t(s->ObjType), s->Popis});
    return items;
}

// The list head comes by reference, as inserting into an empty list has to change it.
void MergeChannelRows(TTRIPElement *&first, int32_t gwType, const std::vector<TGwChannelItem> &items, bool takeType)
{
    for (const TGwChannelItem &c : items) {
        if (c.Code < 0)
            continue;
        if (TTRIPElement *row = FindChannelRow(first, gwType, c.Code)) {
            // Without takeType a row that already has a configuration keeps it and takes just the
            // name, so the project's kind doesn't overwrite it.
            if (takeType || row->MBConfigDef() == 0)
                row->VirtualSetValue(c.Type, uint32_t(c.Code), c.Name);
            else
                row->Popis = c.Name;
            continue;
        }
        auto *row = new TTRIPElement;
        row->InitElement(nullptr, gwType, c.Type, uint32_t(c.Code), c.Name);
        // FindChannelRow compares MBIndex, so with it set, a second item of the same code updates
        // this row instead of adding another.
        row->MBIndex = c.Code;
        row->Insert(first, 0);
    }
}

int32_t BuildChannelRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, const TGwChannelKind &kind)
{
    const int32_t t = kind.GwType;
    // The loop below compares RowIndex with the wanted place, so the numbering has to be right
    // first.
    TTRIPElement::Sort(first, t, 0);
    const TK5TRIPMBECfg &b = map.MBObj(t);
    // Codes are placed in rising order, so the rows before the current place are already final.
    // With a Count of 2 and rows for codes 5 and 0, code 0 goes to row 1, a new code 1 to row 2,
    // and code 5 ends up in row 3.
    for (int32_t code = 0; code < b.Count; ++code) {
        if (TTRIPElement *row = FindChannelRow(first, t, code)) {
            if (row->RowIndex != code + 1)
                row->Move(first, code + 1);
            continue;
        }
        auto *row = new TTRIPElement;
        row->InitElement(nullptr, t, uint32_t(kind.ObjType), uint32_t(code),
                         b.DSObjName + QLatin1Char('_') + QString::number(code + 1));
        row->MBIndex = code;
        row->Insert(first, code + 1);
    }
    // Runs after all moves and inserts and includes rows whose code lies beyond Count, so none
    // keeps a register from an earlier map.
    for (TTRIPElement *r = TTRIPElement::FindRow(first, t, 0); r; r = r->FindNext(t))
        r->UpdateMBData(map, true);
    return TTRIPElement::Count(first, t);
}

void SaveChannelRows(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwChannelKind &kind, TZRF8Object *keeper)
{
    if (!keeper)
        return;
    // Grows the configuration to the two bytes written below; a longer one keeps its other bytes.
    if (keeper->MemConfig.size() < 2)
        keeper->MemConfig.resize(2, 0);
    keeper->MemConfig[0] = uint8_t(kind.ObjType);
    keeper->MemConfig[1] = uint8_t(map.MBObj(kind.GwType).Count > 0 ? kind.CfgFlags : 0);
    keeper->ClearSubChannel();
    for (const TGwChannelItem &c : ChannelItems(first, kind.GwType))
        keeper->SetSubChannel(c.Code, int32_t(c.Type), c.Name);
}

bool ChannelDeletable(const TTRIPElement *row, const TK5TRIPCfgRegMap &map)
{
    if (!row)
        return false;
    const int32_t count = map.MBObj(row->MBType).Count;
    // With a Count of 4, codes 0 to 3 stay and 4 may go. Deleting a lower one would be pointless,
    // as BuildChannelRows would make it again.
    return count <= 0 || row->MBIndex >= count;
}

TTRIPElement *FindTDataRow(TTRIPElement *first, int32_t code)
{
    return FindChannelRow(first, int32_t(GwObjType::TData), code);
}

int32_t BuildTDataRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map)
{
    return BuildChannelRows(first, map, kGwTDataKind);
}

// Integer arithmetic on half percents: 25 gives 12 and 1 * 5, so "12,5 %", and 200 gives "100,0
// %". The value has to be 0 or more, or the remainder brings its own minus sign.
QString GwHalfPercentText(int32_t value)
{
    return QString::number(value / 2) + QLatin1Char(',') + QString::number((value % 2) * 5) + QStringLiteral(" %");
}

// Keeps a reference to the caller's head pointer, not a copy, so it follows when another row
// becomes the first. That pointer variable has to outlive the model.
TGwChannelGridModel::TGwChannelGridModel(TTRIPElement *const &first, int32_t gwType, QObject *parent)
    : QAbstractTableModel(parent), first_(first), type_(gwType)
{
}

TTRIPElement *TGwChannelGridModel::RowAt(int i) const
{
    // FindRow takes an index of 0 or less for the first row, so without this check view row -1
    // would return a real row.
    return i < 0 ? nullptr : TTRIPElement::FindRow(first_, type_, i + 1);
}

int TGwChannelGridModel::ViewRow(const TTRIPElement *row) const
{
    // RowAt has to return this very row, so a row of the same type and number from another list
    // gives -1.
    return row && row->MBType == type_ && RowAt(row->RowIndex - 1) == row ? row->RowIndex - 1 : -1;
}

// Has to be called after rows are added, removed or moved, because the list itself sends no
// notice.
void TGwChannelGridModel::Reload()
{
    beginResetModel();
    endResetModel();
}

void TGwChannelGridModel::RowChanged(int i)
{
    if (i >= 0 && i < rowCount())
        emit dataChanged(index(i, 0), index(i, 4));
}

int TGwChannelGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TTRIPElement::Count(first_, type_);
}

int TGwChannelGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant TGwChannelGridModel::data(const QModelIndex &index, int role) const
{
    const TTRIPElement *r = index.isValid() && role == Qt::DisplayRole ? RowAt(index.row()) : nullptr;
    if (!r)
        return {};
    const bool percent = type_ == kGwEPercKind.GwType;
    switch (index.column()) {
    case 0:
        return QString::number(r->MBIndex);
    case 1:
        // Code 10 shows as "#000A" for a percent channel and as "#A" for transmitted data.
        return QStringLiteral("#") + (percent ? Hex4(r->MBIndex) : QString::number(r->MBIndex, 16).toUpper());
    case 2: {
        // The low byte alone is the kind; the higher bits carry other configuration and must not
        // affect the comparison.
        const int32_t kind = int32_t(r->MBConfigDef() & 0xFF);
        if (percent && kind == kGwEPercKind.ObjType)
            return LngText(QStringLiteral("TRIP/Config/EPSheet/EPType0"));
        if (!percent && kind == kGwTDataKind.ObjType)
            return LngText(QStringLiteral("TRIP/Config/TDataSheet/TDType0"));
        return QStringLiteral("?");
    }
    case 3:
        return r->Popis;
    case 4:
        // An address of 0 or less means that the row has no register.
        return r->MBAddr > 0 ? QString::number(r->MBAddr) : QStringLiteral("-");
    default:
        return {};
    }
}

QVariant TGwChannelGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case 0:
        return LngText(QStringLiteral("TRIP/Config/EPSheet/Code"));
    case 1:
        return QStringLiteral("#") + LngText(QStringLiteral("TRIP/Config/EPSheet/Code"));
    case 2:
        return type_ == kGwEPercKind.GwType ? LngText(QStringLiteral("TRIP/Config/EPSheet/EPType"))
                                            : LngText(QStringLiteral("TRIP/Config/TDataSheet/TDType"));
    case 3:
        return LngText(QStringLiteral("TRIP/Config/KBSheet/Desc"));
    case 4:
        return LngText(QStringLiteral("TRIP/Config/ModbusSheet/GridAddr"));
    default:
        return {};
    }
}
