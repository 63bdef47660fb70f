/*
 * Keeps the rows of a table view in step with a message log that the model does not own. SetLog
 * subscribes to the log and Rebuild walks it once; after that the log's notices reach LogBefore
 * and LogAfter, which either append the passing messages or reset everything. rows_ and marks_ run
 * in parallel, so a change to one needs the same change to the other. pass_ and seq_ carry state
 * from message to message: both must be fed in log order and reset before a new walk.
 */
#include "commlog/CommLogModel.h"

#include "base/EventChain.h"
#include "base/LanguageTexts.h"

#include <QColor>
#include <QFont>

// pass_ keeps a reference to the filter, so the filter must outlive the model. An edited filter
// applies to messages arriving from then on; rows already shown change only with Refilter.
TCommLogModel::TCommLogModel(const TZRF8Filter &filter, QObject *parent) : QAbstractTableModel(parent), pass_(filter) {}

TCommLogModel::~TCommLogModel() { Unbind(); }

void TCommLogModel::SetLog(TZRF8MessageLogger *log)
{
    beginResetModel();
    // Has to run while log_ still names the old log, because the listeners are removed through it.
    Unbind();
    log_ = log;
    Bind();
    Rebuild();
    endResetModel();
}

void TCommLogModel::Bind()
{
    if (!log_)
        return;
    // Other views may follow the same log: each listens for itself.
    ListenEvent(log_->OnChange.Before, this, [this](const TListChange &c) { LogBefore(c); });
    ListenEvent(log_->OnChange.After, this, [this](const TListChange &c) { LogAfter(c); });
    // The rows point to the log's own records and must go with it. With log_ null, Rebuild stops
    // after clearing.
    ListenEvent(log_->OnGone, this, [this] {
        beginResetModel();
        Unbind();
        log_ = nullptr;
        Rebuild();
        endResetModel();
    });
}

void TCommLogModel::Unbind()
{
    if (!log_)
        return;
    StopListening(log_->OnChange.Before, this);
    StopListening(log_->OnChange.After, this);
    StopListening(log_->OnGone, this);
}

// Sends no notice to the views itself, so each caller wraps it in a model reset.
void TCommLogModel::Rebuild()
{
    rows_.clear();
    marks_.clear();
    // Without this the keys of the previous walk would make messages count as repeats of
    // themselves, and a filter that hides repeats would drop them.
    pass_.Reset();
    seq_.Reset();
    if (!log_)
        return;
    const int32_t n = log_->Count();
    for (int32_t i = 0; i < n; ++i) {
        const TZRF8Message *m = log_->At(i);
        if (pass_.Pass(*m)) {
            rows_.push_back(m);
            marks_.push_back(seq_.Next(*m));
        }
    }
}

void TCommLogModel::Refilter()
{
    beginResetModel();
    Rebuild();
    endResetModel();
}

void TCommLogModel::LogBefore(const TListChange &c)
{
    // Removals and scattered changes drop every row pointer before the records go.
    if (c.Kind != TListChangeKind::Inserted) {
        beginResetModel();
        // Tells LogAfter that a reset is open and must be closed there.
        resetting_ = true;
        rows_.clear();
        marks_.clear();
    }
}

void TCommLogModel::LogAfter(const TListChange &c)
{
    if (resetting_) {
        Rebuild();
        resetting_ = false;
        endResetModel();
        return;
    }
    if (c.Kind != TListChangeKind::Inserted || !log_)
        return;
    // Collected first, since beginInsertRows needs the exact range before the rows change and must
    // not get an empty one. With 7 rows and log entries 10 to 12 of which 11 fails, rows 7 to 8
    // are announced.
    std::vector<const TZRF8Message *> passed;
    for (int32_t i = c.First; i <= c.Last; ++i)
        if (const TZRF8Message *m = log_->At(i); m && pass_.Pass(*m))
            passed.push_back(m);
    if (passed.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(passed.size()) - 1);
    for (const TZRF8Message *m : passed) {
        rows_.push_back(m);
        marks_.push_back(seq_.Next(*m));
    }
    endInsertRows();
}

void TCommLogModel::RefMarks()
{
    marks_ = LogRefMarks(rows_);
    // Replays the rows so that seq_ stands after the last one and the next appended message
    // continues from there.
    seq_.Reset();
    for (const TZRF8Message *m : rows_)
        seq_.Next(*m);
    if (!rows_.empty())
        emit dataChanged(index(0, CommLogCol::Delta), index(int(rows_.size()) - 1, CommLogCol::Delta));
}

bool TCommLogModel::ToggleTimeRef(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return false;
    auto *m = const_cast<TZRF8Message *>(rows_[size_t(row)]); // the log's own record
    m->TimeRef = !m->TimeRef;
    if (log_)
        log_->Changed = true;
    RefMarks();
    return true;
}

const TZRF8Message *TCommLogModel::MessageAt(int row) const
{
    return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)] : nullptr;
}

int TCommLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TCommLogModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : CommLogCol::Count; }

QVariant TCommLogModel::data(const QModelIndex &index, int role) const
{
    // Also guards the access to marks_ below, which has an entry for each row.
    const TZRF8Message *m = index.isValid() ? MessageAt(index.row()) : nullptr;
    if (!m)
        return {};
    const int col = index.column();
    const TLogRefMark &mark = marks_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Every text but the row number may be cut by its column: the tip shows it whole.
        if (role == Qt::ToolTipRole && col == CommLogCol::No)
            return {};
        return col == CommLogCol::Delta ? mark.Text() : LogRowText(*m, col);
    case Qt::BackgroundRole:
        if (col == CommLogCol::No || col == CommLogCol::Delta)
            return {};
        if (const auto bg = LogRowBackground(m->MsgType))
            return QColor(QRgb(*bg));
        return {};
    case Qt::ForegroundRole:
        if (col == CommLogCol::Delta && mark.Group)
            return QColor(QRgb(LogRefGroupColor(mark.Group)));
        if (col != CommLogCol::No)
            return QColor(Qt::black); // readable on the light backgrounds whatever the style
        return {};
    case Qt::FontRole:
        if (col == CommLogCol::Delta && mark.Group) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (col == CommLogCol::No || col == CommLogCol::Rssi || col == CommLogCol::Lqi)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TCommLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // "LogTab/Col0" … "LogTab/Col8": number, receive time, delta, message type, ID, data, RSSI,
    // LQI, description.
    return section >= 0 && section < CommLogCol::Count ? LngText(QStringLiteral("LogTab/Col%1").arg(section))
                                                       : QString();
}
