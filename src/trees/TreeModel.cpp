/*
 * Adapts the nodes of a tree setup to Qt's item model. The setup owns the nodes; an index carries
 * a raw node pointer, and the setup's change notices are turned into Qt's begin and end calls,
 * which must enclose the actual change. Info cells and refusal texts are cached here by node
 * pointer, filled only by RefreshInfo and dropped before their nodes are deleted. Reading data
 * therefore never computes a cell.
 */
#include "trees/TreeModel.h"

TTreeModel::TTreeModel(TZRF8TreeSetup &setup, QObject *parent) : QAbstractItemModel(parent), setup_(setup)
{
    // The setup has a single listener slot, so a later model over the same setup takes it over.
    // The setup must outlive the model, whose destructor still reads it.
    setup_.Listener = this;
    ApplyTexts();
}

TTreeModel::~TTreeModel()
{
    // Only its own registration is withdrawn; another model may hold the slot by now.
    if (setup_.Listener == this)
        setup_.Listener = nullptr;
}

TTreeNode *TTreeModel::Node(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TTreeNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TTreeModel::IndexOf(const TTreeNode *node, int column) const
{
    // The root is not shown. Qt stands for it with the invalid index, which the insert, remove and
    // move notices rely on for top-level nodes.
    if (!node || node == setup_.Root())
        return QModelIndex();
    return createIndex(node->Row, column, const_cast<TTreeNode *>(node));
}

void TTreeModel::SetInfoColumns(bool on)
{
    if (on == info_)
        return;
    // The column count changes, so the whole model is reset. The caches start empty either way,
    // and the info columns stay blank until RefreshInfo runs.
    beginResetModel();
    info_ = on;
    cells_.clear();
    refusals_.clear();
    endResetModel();
}

void TTreeModel::ApplyTexts()
{
    headers_ = InfoGridHeaders();
    if (info_)
        emit headerDataChanged(Qt::Horizontal, 0, InfoCol::Count);
}

int TTreeModel::RefreshInfo(const std::vector<TTreeNode *> &nodes, const TGridOptions &options,
                            const TZRF8Project *project)
{
    if (!info_)
        return 0;
    int signalled = 0;
    for (TTreeNode *n : nodes) {
        // A branch node has no item of its own for the grid, so its row is made from null.
        const TEIOClass *item = n->Info ? nullptr : n->Data;
        // The refusal is renewed before the cells are compared, since an unchanged row leaves the
        // loop below. A change of the refusal alone signals nothing: the tip reads the map when it
        // is asked for.
        if (const QString refused = GridRefusalText(const_cast<TEIOClass *>(item)); !refused.isEmpty())
            refusals_[n] = refused;
        else
            refusals_.erase(n);
        std::array<TGridCell, InfoCol::Count> row = InfoGridRow(const_cast<TEIOClass *>(item), options, project);
        // A node without cached cells is signalled even if its new row is blank.
        auto it = cells_.find(n);
        if (it != cells_.end() && it->second == row)
            continue;
        cells_[n] = std::move(row);
        ++signalled;
        ++touchedRows;
        emit dataChanged(IndexOf(n, 1), IndexOf(n, InfoCol::Count));
    }
    return signalled;
}

int TTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as Qt's views expect; an info cell as parent has none.
    if (parent.column() > 0)
        return 0;
    const TTreeNode *n = parent.isValid() ? Node(parent) : setup_.Root();
    return n ? int(n->Children.size()) : 0;
}

int TTreeModel::columnCount(const QModelIndex &) const { return info_ ? 1 + InfoCol::Count : 1; }

QModelIndex TTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= columnCount() || row < 0 || parent.column() > 0)
        return QModelIndex();
    const TTreeNode *p = parent.isValid() ? Node(parent) : setup_.Root();
    if (!p || size_t(row) >= p->Children.size())
        return QModelIndex();
    return createIndex(row, column, p->Children[size_t(row)].get());
}

QModelIndex TTreeModel::parent(const QModelIndex &child) const
{
    const TTreeNode *n = Node(child);
    // A top-level node's parent is the hidden root, reported as no parent.
    if (!n || !n->Parent || n->Parent == setup_.Root())
        return QModelIndex();
    return IndexOf(n->Parent, 0);
}

QVariant TTreeModel::data(const QModelIndex &index, int role) const
{
    const TTreeNode *n = Node(index);
    if (!n)
        return QVariant();
    if (index.column() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return n->Text;
        case Qt::ToolTipRole:
            // What the device refused, beside its red picture.
            if (const auto it = refusals_.find(n); it != refusals_.end())
                return n->Text + QLatin1Char('\n') + it->second;
            return n->Text;
        case ImageRole:
            return n->Image;
        case StateRole:
            return n->State;
        case OverlayRole:
            return n->Overlay;
        case KindRole:
            return n->Info ? int(EIOKind::InfoMask) : (n->Data ? n->Data->EIOCode : -1);
        default:
            return QVariant();
        }
    }
    // A node that RefreshInfo has not reached yet has blank cells. Cell 0 belongs to column 1,
    // hence the shift below.
    auto it = cells_.find(n);
    if (it == cells_.end())
        return QVariant();
    const TGridCell &c = it->second[size_t(index.column() - 1)];
    if (role == Qt::DisplayRole)
        return c.Text;
    if (role == Qt::ToolTipRole) // the whole text of a cell that its column may cut
        return c.Text.trimmed().isEmpty() ? QVariant() : QVariant(c.Text.trimmed());
    if (role == ImagesRole)
        return c.Images;
    return QVariant();
}

QVariant TTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 1 || section > InfoCol::Count)
        return QVariant();
    return headers_[size_t(section - 1)];
}

Qt::ItemFlags TTreeModel::flags(const QModelIndex &index) const
{
    // Nodes are dragged onto the other trees and the links grids.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

void TTreeModel::NodesAboutToBeInserted(TTreeNode *parent, int first, int last)
{
    // Called before the node enters its parent's list; NodesInserted must follow once it is there.
    beginInsertRows(IndexOf(parent), first, last);
}

void TTreeModel::NodesInserted() { endInsertRows(); }

// Drops the cached entries of a node and its whole subtree. The keys are addresses, so a new node
// allocated at a freed address would otherwise show the old node's cells.
void TTreeModel::ForgetCells(const TTreeNode *node)
{
    if (cells_.empty() && refusals_.empty())
        return;
    cells_.erase(node);
    refusals_.erase(node);
    for (const auto &ch : node->Children)
        ForgetCells(ch.get());
}

void TTreeModel::NodesAboutToBeRemoved(TTreeNode *parent, int first, int last)
{
    beginRemoveRows(IndexOf(parent), first, last);
    // The subtrees are walked now, while the nodes still exist; the setup deletes them after this
    // notice.
    for (int r = first; r <= last; ++r)
        ForgetCells(parent->Children[size_t(r)].get());
}

void TTreeModel::NodesRemoved() { endRemoveRows(); }

void TTreeModel::NodeAboutToBeMoved(TTreeNode *parent, int from, int to)
{
    const QModelIndex p = IndexOf(parent);
    // Qt counts the target row with the moved node still in its place: a node going from row 1 to
    // final row 3 comes with to = 4.
    beginMoveRows(p, from, from, p, to);
}

void TTreeModel::NodeMoved() { endMoveRows(); }

void TTreeModel::NodeChanged(TTreeNode *node)
{
    // Only column 0 is signalled, as the info cells are compared and signalled by RefreshInfo.
    ++touchedRows;
    emit dataChanged(IndexOf(node, 0), IndexOf(node, 0));
}

void TTreeModel::AboutToBeReset()
{
    beginResetModel();
    cells_.clear();
    refusals_.clear();
}

void TTreeModel::ResetDone() { endResetModel(); }
