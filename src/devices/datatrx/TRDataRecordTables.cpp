/*
 * Turns the records of the setup model's chain into rows of text and serves them to Qt views. The
 * constructor picks the headings of its kind and calls Refresh(), which collects the matching
 * records, formats them through RowTexts() and keeps both lists side by side, so text row i
 * belongs to record i. The views are served from these stored texts, so a changed chain shows up
 * only after the next Refresh(). The stored pointers refer to records of the chain, which makes a
 * refresh necessary after records are added or deleted.
 */
#include "devices/datatrx/TRDataRecordTables.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataSetupModel.h"
#include "devices/datatrx/TRDataValues.h"

namespace {

QString Hex(const std::vector<uint8_t> &b) { return BytesToHexStr(b.data(), int32_t(b.size()), QStringLiteral(" ")); }

} // namespace

TTrDataRecordTable::TTrDataRecordTable(TKind kind, TTrDataSetupModel &model, const pugi::xml_document *doc,
                                       QObject *parent)
    : QAbstractTableModel(parent), kind_(kind), model_(model), doc_(doc)
{
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    // The number of headings is the column count, so RowTexts() must give as many texts for each
    // kind: four, or five for Raw.
    switch (kind_) {
    case Variables:
        headers_ = {l("ObjData/Variables/VarNumber"), l("ObjData/Variables/VarType"),
                    l("ObjData/Variables/VarPMMColumn"), l("ObjData/Variables/VarNote")};
        break;
    case TxMessages:
    case RxMessages:
        headers_ = {l("ObjData/Msgs/ColIndex"), l("ObjData/Msgs/ColStatus"), l("ObjData/Msgs/ColContent"),
                    l("ObjData/Msgs/ColNote")};
        break;
    case Raw:
        headers_ = {QStringLiteral("No."), QStringLiteral("T/I"), QStringLiteral("Size"), QStringLiteral("Header"),
                    QStringLiteral("Data")};
        break;
    }
    Refresh();
}

int32_t TTrDataRecordTable::RecType() const
{
    // Raw ends up with the receive type here; Refresh() asks for the type only for the other
    // kinds.
    return kind_ == Variables    ? TrDataRecType::Variable
           : kind_ == TxMessages ? TrDataRecType::TxMsg
                                 : TrDataRecType::RxMsg;
}

std::vector<int> TTrDataRecordTable::ColumnWidths() const
{
    switch (kind_) {
    case Variables:
        return {32, 150, 150, 0};
    case TxMessages:
    case RxMessages:
        return {32, 100, 0, 100};
    default:
        return {32, 64, 90, 200, 600};
    }
}

QStringList TTrDataRecordTable::RowTexts(const TZRF8CfgRecord &rec, int row) const
{
    if (kind_ == Raw) {
        // Only the first header byte is padded and put in upper case here: 0x0a becomes "0A: ",
        // followed by the remaining header bytes.
        QString head = QStringLiteral("%1").arg(rec.iHeader, 2, 16, QLatin1Char('0')).toUpper() + QStringLiteral(": ") +
                       Hex(rec.iHeaderData);
        return {QString::number(row + 1),
                QString::number(rec.GetRecType()) + QStringLiteral(" / ") + QString::number(rec.Index) +
                    QStringLiteral(" {") + rec.Note + QLatin1Char('}'),
                QString::number(rec.iRecLen) + QStringLiteral(" (") + QString::number(rec.GetHeaderLen()) +
                    QLatin1Char(';') + QString::number(rec.GetDataLen()) + QLatin1Char(')'),
                head, Hex(rec.iData)};
    }
    if (kind_ == Variables) {
        const TTrDataVariable v = TrDataReadVariable(rec);
        QString type = TrDataVarTypeName(doc_, v.Type);
        if (type.isEmpty() || type == QLatin1String("?"))
            type = QString::number(v.Type);
        QString value;
        // A numeric variable shows "initial [a; b; ]" when it has an enumeration, otherwise
        // "initial / minimum / maximum", because TrDataWriteVariable() stores no limits beside an
        // enumeration. Other types leave the column empty.
        if (TrDataIsNumericType(v.Type)) {
            value = TrDataValue32ToText(v.Initial, v.Type, false);
            if (!v.Enum.empty()) {
                value += QStringLiteral(" [");
                for (uint32_t e : v.Enum)
                    value += TrDataValue32ToText(e, v.Type, false) + QStringLiteral("; ");
                value += QLatin1Char(']');
            } else {
                value += QStringLiteral(" / ") + TrDataValue32ToText(v.Minimum, v.Type, false) + QStringLiteral(" / ") +
                         TrDataValue32ToText(v.Maximum, v.Type, false);
            }
        }
        return {QString::number(row + 1), type, value, v.Name};
    }
    return {QString::number(row + 1),
            LngText(doc_, rec.IsDisabled() ? QStringLiteral("ObjData/Msgs/StDisable")
                                           : QStringLiteral("ObjData/Msgs/StEnable")),
            rec.ReadStringEx(ZRF8crsAUTO, true), rec.Note};
}

void TTrDataRecordTable::Refresh()
{
    std::vector<TZRF8CfgRecord *> recs;
    if (kind_ == Raw) {
        for (TZRF8CfgRecord *r = model_.CfgRec.First(); r; r = r->Dalsi())
            recs.push_back(r);
    } else {
        const int32_t limit = kind_ == Variables ? model_.Limits().MaxVar : model_.MsgLimit(RecType());
        // Stopping at the first gap keeps row r on index r + 1, the number RowTexts() prints; with
        // indexes 1, 2 and 4 only two rows are listed.
        for (int32_t i = 1; i <= limit; ++i) {
            TZRF8CfgRecord *r = TrDataRecOfIndex(model_.CfgRec, RecType(), i);
            if (!r)
                break;
            recs.push_back(r);
        }
    }
    std::vector<QStringList> rows;
    rows.reserve(recs.size());
    for (size_t i = 0; i < recs.size(); ++i)
        rows.push_back(RowTexts(*recs[i], int(i)));
    // The pointers are compared as well as the texts: a record replaced by another with equal
    // texts still needs a reset, or Record() would go on returning the old one. Without a change
    // no reset is sent, since it would make the views drop their selection.
    if (recs == recs_ && rows == rows_)
        return;
    // Qt requires the stored data to change between the begin and end calls.
    beginResetModel();
    recs_ = std::move(recs);
    rows_ = std::move(rows);
    endResetModel();
}

TZRF8CfgRecord *TTrDataRecordTable::Record(int row) const
{
    return row >= 0 && row < int(recs_.size()) ? recs_[size_t(row)] : nullptr;
}

int TTrDataRecordTable::RowOf(const TZRF8CfgRecord *rec) const
{
    for (size_t i = 0; i < recs_.size(); ++i)
        if (recs_[i] == rec)
            return int(i);
    return -1;
}

int TTrDataRecordTable::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TTrDataRecordTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant TTrDataRecordTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || role != Qt::DisplayRole)
        return {};
    const QStringList &r = rows_[size_t(index.row())];
    return index.column() < r.size() ? r[index.column()] : QString();
}

QVariant TTrDataRecordTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headings and other roles are left to Qt's default.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= headers_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers_[section];
}

QString TrDataRawTypeText(const pugi::xml_document *doc, int32_t type)
{
    // Only the low three bits select the text, so 9 gives Type1.
    return LngText(doc, QStringLiteral("TRDATA/ObjData/Raw/Type%1").arg(type & 7));
}
