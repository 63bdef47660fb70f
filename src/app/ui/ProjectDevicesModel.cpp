// The devices of the main project as rows.
#include "app/ui/ProjectDevicesModel.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/ElementList.h"

namespace {

std::vector<TZRF8Element *> ProjectDevices()
{
    // Walks the project's linked list from its first element and keeps, in list order, those that
    // belong to the Real array. Without an element list the loop never starts and the result is
    // empty.
    std::vector<TZRF8Element *> list;
    for (TZRF8Element *e = ProjectElements() ? ProjectElements()->FirstElement() : nullptr; e; e = e->Dalsi())
        if (e->IsInArray(ElementList::Real))
            list.push_back(e);
    return list;
}

} // namespace

TProjectDevicesModel::TProjectDevicesModel(QObject *parent) : QAbstractTableModel(parent) { ApplyTexts(); }

int TProjectDevicesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TProjectDevicesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TProjectDevicesModel::data(const QModelIndex &index, int role) const
{
    TZRF8Element *e = Device(index);
    if (!e || role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case ColID:
        // Only the low 24 bits are shown, as six upper-case hex digits with leading zeros:
        // 0x0500A1B2 gives "00A1B2".
        return QStringLiteral("%1").arg(e->ID & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    case ColName:
        return e->Nazev(-1, true, false, false);
    case ColType:
        return e->Nazev(63, true, false, false);
    default:
        return QVariant();
    }
}

QVariant TProjectDevicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size())
        return QVariant();
    return headers_[section];
}

void TProjectDevicesModel::Sync(bool redraw)
{
    std::vector<TZRF8Element *> list = ProjectDevices();
    // The comparison covers pointers and their order, not contents, so a renamed device leaves the
    // lists equal and shows its new name only through the redraw branch. That branch needs at
    // least one row, because the last index would otherwise be row -1.
    if (list != rows_) {
        beginResetModel();
        rows_ = std::move(list);
        endResetModel();
    } else if (redraw && !rows_.empty()) {
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1));
    }
}

void TProjectDevicesModel::Clear()
{
    // The rows are borrowed pointers that data() dereferences, so this has to run before the
    // elements are freed.
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void TProjectDevicesModel::RefreshDevice(const TZRF8Element *device)
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Matches by address without reading the device; one that is not listed causes no redraw.
        if (rows_[i] == device) {
            emit dataChanged(index(int(i), 0), index(int(i), ColumnCount - 1));
            return;
        }
    }
}

TZRF8Element *TProjectDevicesModel::Device(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= rows_.size())
        return nullptr;
    return rows_[size_t(index.row())];
}

void TProjectDevicesModel::ApplyTexts()
{
    // The texts must stay in the order of the Column enum, since headerData() indexes them by
    // section.
    headers_ = QStringList{LngText("InfoTab/ColID"), LngText("InfoTab/ColName"), LngText("InfoTab/ColType")};
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}
