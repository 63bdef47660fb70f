/*
 * Turns tree nodes into rows of grid cells and lays those rows beside the tree as extra columns of
 * a proxy model. Parents, rows and child counts come from the tree model by way of column 0, while
 * the other columns are read from a cache keyed by node address. Refresh fills that cache from a
 * list of nodes such as SearchVisibleNodes gives, and data only looks it up, so a node missing
 * from the last list shows blank cells. Because the keys are bare addresses, the constructor hooks
 * the tree's removal and reset signals to drop entries in time.
 */
#include "search/SearchGrid.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "trees/TreeModel.h"
#include "trees/TreeSetup.h"

// The node's kind is settled in order: no item, level node, channel, device. A level node and an
// item of another kind keep six empty cells, and a channel fills ID and type only.
TSearchGridRow SearchGridRow(const TTreeNode *node, const TGridOptions &options)
{
    TSearchGridRow row;
    if (!node || !node->Data) {
        row[SearchCol::ID].Text = QStringLiteral("!!!");
        return row;
    }
    if (node->Info)
        return row; // a level node
    TZRF8Element *e = nullptr;
    TZRF8Object *o = nullptr;
    const int32_t kind = TEIOClass::EIOtoZRF8(node->Data, e, o);
    if (kind == EIOKind::Object && o && e) {
        row[SearchCol::ID].Text = o->IDhexStr(2);
        row[SearchCol::Type].Text = e->Nazev(o->Index + 256, true);
        return row;
    }
    if (kind != EIOKind::Element || !e)
        return row;
    // The caller's options are const, so a copy is changed: the status cells are asked for with
    // infoGrid off whatever the caller set.
    TGridOptions o2 = options;
    o2.infoGrid = false;
    const TGridStatus s = GridStatusCells(node->Data, o2);
    row[SearchCol::ID].Text = e->IDhexStr(31);
    row[SearchCol::Retr] = s.Retr;
    row[SearchCol::Rssi] = s.Rssi;
    QString type = e->Nazev(63, true);
    const QString info = e->Nazev(255, true);
    // The second name is added only when it says more: "A" and "B" give "A  (B)", while an equal
    // or empty second name leaves "A".
    if (!info.isEmpty() && info != type)
        type += QStringLiteral("  (") + info + QLatin1Char(')');
    row[SearchCol::Type].Text = type;
    row[SearchCol::Note] = s.Note;
    row[SearchCol::DeviceGroup].Text = GetDeviceGroupName(e->DeviceGroup(), true);
    return row;
}

std::array<QString, SearchCol::Count> SearchGridHeaders()
{
    const QString pad = QStringLiteral("   ");
    // The order must follow SearchCol, since headerData picks the text by position.
    return {pad + LngText("InfoTab/ColID"), pad + LngText("Base/Control/Retr"),
            pad + QStringLiteral(" RSSI"),  LngText("InfoTab/ColType"),
            LngText("InfoTab/ColNote"),     pad + QStringLiteral("  ") + LngText("InfoTab/ColDG")};
}

std::array<QString, SearchCol::Count> SearchGridHeaderHints()
{
    return {LngText("InfoTab/ColIDSearchHint"), LngText("InfoTab/ColRetrHint"), LngText("InfoTab/ColRssiHint"),
            LngText("InfoTab/ColTypeHint"),     LngText("InfoTab/ColNoteHint"), LngText("InfoTab/ColDGHint")};
}

// Walks depth first, so a parent stands directly before its children. The root itself is not
// listed, and a null root gives an empty list.
std::vector<TTreeNode *> SearchVisibleNodes(const TTreeNode *root,
                                            const std::function<bool(const TTreeNode *)> &expanded)
{
    std::vector<TTreeNode *> out;
    if (!root)
        return out;
    std::function<void(const TTreeNode *)> walk = [&](const TTreeNode *parent) {
        for (const auto &c : parent->Children) {
            out.push_back(c.get());
            // The callback is asked only about nodes that have children; without a callback the
            // walk stays on the top level.
            if (!c->Children.empty() && expanded && expanded(c.get()))
                walk(c.get());
        }
    };
    walk(root);
    return out;
}

int32_t SearchDeviceCount(const TTreeNode *root)
{
    if (!root)
        return 0;
    int32_t n = 0;
    for (const auto &c : root->Children) {
        // Level nodes and channels are not counted themselves, but the recursion below still
        // descends into them. The root passed in is not counted either.
        if (!c->Info && c->Data && c->Data->EIOCode == EIOKind::Element)
            ++n;
        n += SearchDeviceCount(c.get());
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Model

TSearchGridModel::TSearchGridModel(TTreeModel &tree, QObject *parent) : QIdentityProxyModel(parent), tree_(tree)
{
    setSourceModel(&tree);
    ApplyTexts();
    // Cells of nodes that go are dropped before a new node could take their address.
    connect(&tree, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parentIndex, int first, int last) {
                // The signal names only the top rows of a removed branch, so the descendants have
                // to be forgotten by recursion.
                std::function<void(const TTreeNode *)> forget = [&](const TTreeNode *n) {
                    cells_.erase(n);
                    for (const auto &c : n->Children)
                        forget(c.get());
                };
                // The rows can still be resolved to nodes here because the signal comes before the
                // removal.
                for (int r = first; r <= last; ++r)
                    if (const TTreeNode *n = tree_.Node(tree_.index(r, 0, parentIndex)))
                        forget(n);
            });
    // A reset names no rows, so the whole cache goes.
    connect(&tree, &QAbstractItemModel::modelAboutToBeReset, this, [this] { cells_.clear(); });
}

// The model check guards the cast: an index of another model, even one of the tree's own, gives
// null.
TTreeNode *TSearchGridModel::Node(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? static_cast<TTreeNode *>(index.internalPointer()) : nullptr;
}

// The tree knows column 0 only, so the row is found there and the wanted column is then built by
// this model's index.
QModelIndex TSearchGridModel::IndexOf(const TTreeNode *node, int column) const
{
    const QModelIndex first = mapFromSource(tree_.IndexOf(node, 0));
    if (!first.isValid() || column == 0)
        return first;
    return index(first.row(), column, first.parent());
}

void TSearchGridModel::ApplyTexts()
{
    headers_ = SearchGridHeaders();
    hints_ = SearchGridHeaderHints();
    // The last section is Count and not Count - 1, because the tree column takes section 0 and
    // shifts the six texts to 1-6.
    emit headerDataChanged(Qt::Horizontal, 0, SearchCol::Count);
}

int TSearchGridModel::Refresh(const std::vector<TTreeNode *> &visible, const TGridOptions &options)
{
    std::unordered_map<const TTreeNode *, TSearchGridRow> next;
    next.reserve(visible.size());
    int signalled = 0;
    for (TTreeNode *n : visible) {
        TSearchGridRow row = SearchGridRow(n, options);
        auto it = cells_.find(n);
        // A node without cached cells has been showing blanks, so a new row that is entirely empty
        // counts as unchanged and is not signalled.
        const bool same = it != cells_.end() ? it->second == row : row == TSearchGridRow{};
        next.emplace(n, std::move(row));
        if (same)
            continue;
        ++signalled;
        ++touchedRows;
        // The signalled range starts at column 1, as this function computes nothing for the tree
        // column.
        const QModelIndex left = IndexOf(n, 1);
        if (left.isValid())
            emit dataChanged(left, index(left.row(), SearchCol::Count, left.parent()));
    }
    // Nodes left out of the list lose their cells here without a signal.
    cells_ = std::move(next);
    return signalled;
}

int TSearchGridModel::columnCount(const QModelIndex &) const { return 1 + SearchCol::Count; }

// Only column 0 has children; otherwise the same branch would hang under every cell of the row.
int TSearchGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return QIdentityProxyModel::rowCount(parent);
}

bool TSearchGridModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    return QIdentityProxyModel::hasChildren(parent);
}

// The base class can resolve only columns the source has. So column 0 is resolved first and its
// internal pointer, the node, is reused for the other columns, which lets Node and mapToSource
// work from any cell. Column Count itself is valid, being the last of the seven.
QModelIndex TSearchGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column > SearchCol::Count || row < 0 || parent.column() > 0)
        return QModelIndex();
    const QModelIndex first = QIdentityProxyModel::index(row, 0, parent);
    if (!first.isValid() || column == 0)
        return first;
    return createIndex(row, column, first.internalPointer());
}

// The inherited version asks the source for the sibling, and the source has none beyond column 0.
QModelIndex TSearchGridModel::sibling(int row, int column, const QModelIndex &idx) const
{
    return idx.isValid() ? index(row, column, parent(idx)) : QModelIndex();
}

QModelIndex TSearchGridModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return QModelIndex();
    // Every column of a row stands for the node of the source's single column.
    return tree_.IndexOf(static_cast<const TTreeNode *>(proxyIndex.internalPointer()), 0);
}

QVariant TSearchGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.column() == 0)
        return QIdentityProxyModel::data(index, role);
    // Asked of column 0, so that every cell of a row reports the same kind.
    if (role == TTreeModel::KindRole)
        return QIdentityProxyModel::data(this->index(index.row(), 0, index.parent()), role);
    auto it = cells_.find(Node(index));
    if (it == cells_.end())
        return QVariant();
    // The cache has no entry for the tree column: column 4 reads cell 3, the type.
    const TGridCell &c = it->second[size_t(index.column() - 1)];
    if (role == Qt::DisplayRole)
        return c.Text;
    if (role == Qt::ToolTipRole) // the whole text of a cell that its column may cut
        return c.Text.trimmed().isEmpty() ? QVariant() : QVariant(c.Text.trimmed());
    if (role == TTreeModel::ImagesRole)
        return c.Images;
    return QVariant();
}

QVariant TSearchGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Section 0, above the tree, gets no text from here.
    if (orientation != Qt::Horizontal || section < 1 || section > SearchCol::Count)
        return QVariant();
    if (role == Qt::DisplayRole)
        return headers_[size_t(section - 1)];
    if (role == Qt::ToolTipRole)
        return hints_[size_t(section - 1)];
    return QVariant();
}

Qt::ItemFlags TSearchGridModel::flags(const QModelIndex &index) const
{
    // Any valid cell can start a drag, whatever node it stands for; editing and dropping are not
    // offered.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}
