// The record pages of the data transceiver's setup window as item models over the window's record
// chain: the variables, the transmit and the receive messages (one row per index from 1, up to
// the first missing one) and, in the advanced view, every record raw in chain order. Refresh()
// rebuilds the texts and tells the views only when they changed.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

class TTrDataSetupModel;
class TZRF8CfgRecord;

// The raw page's text of a record type, as its add list offers it.
QString TrDataRawTypeText(const pugi::xml_document *doc, int32_t type);

class TTrDataRecordTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TKind { Variables, TxMessages, RxMessages, Raw };

    TTrDataRecordTable(TKind kind, TTrDataSetupModel &model, const pugi::xml_document *doc, QObject *parent = nullptr);

    TKind Kind() const { return kind_; }
    // Rebuilds the rows from the chain; views hear of it only when a text changed.
    void Refresh();
    // The record a row stands for (null for none).
    TZRF8CfgRecord *Record(int row) const;
    // The row of a record, -1 when not listed.
    int RowOf(const TZRF8CfgRecord *rec) const;
    // The column widths the page starts with (0: the rest).
    std::vector<int> ColumnWidths() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The texts of one row (the window's tests and the model's own refresh use them).
    QStringList RowTexts(const TZRF8CfgRecord &rec, int row) const;

private:
    int32_t RecType() const;

    TKind kind_;
    TTrDataSetupModel &model_;
    const pugi::xml_document *doc_;
    QStringList headers_;
    std::vector<TZRF8CfgRecord *> recs_;
    std::vector<QStringList> rows_;
};
