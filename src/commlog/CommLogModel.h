// The rows of the communication log view: an item model over the project's message log that
// shows the messages passing the view filter, with the time-reference column.
//
// The model follows the log through its change notices: appended messages are tested against
// the filter and the passing ones are inserted as one batch of rows; a cleared or replaced log
// resets the rows. Refilter() walks the whole log again after the filter changed, without any
// widget being rebuilt. Texts are made when a view asks for them, so a log of 100,000
// messages keeps only one pointer and one mark per visible row.
#pragma once

#include "commlog/LogFilter.h"
#include "commlog/LogRows.h"
#include "messages/MessageLog.h"

#include <QAbstractTableModel>

#include <vector>

class TCommLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Filters with the filter given (the program's ZRF8Filter).
    explicit TCommLogModel(const TZRF8Filter &filter, QObject *parent = nullptr);
    ~TCommLogModel() override;

    // Follows another log (null: none); the rows are made from it at once.
    void SetLog(TZRF8MessageLogger *log);
    TZRF8MessageLogger *Log() const { return log_; }

    // The rows again from the whole log through the filter, and the time column.
    void Refilter();
    // Recomputes the time column of every row (after a reference mark changed).
    void RefMarks();
    // Toggles the time reference of the message in a row; false for no such row.
    bool ToggleTimeRef(int row);

    const TZRF8Message *MessageAt(int row) const;
    const TLogRefMark &MarkAt(int row) const { return marks_[size_t(row)]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Bind();
    void Unbind();
    void LogBefore(const TListChange &c);
    void LogAfter(const TListChange &c);
    void Rebuild();

    TZRF8MessageLogger *log_ = nullptr;
    TLogFilterPass pass_;
    TLogRefSequence seq_;
    std::vector<const TZRF8Message *> rows_;
    std::vector<TLogRefMark> marks_;
    bool resetting_ = false;
};
