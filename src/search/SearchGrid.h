// The search grid: the search tree with the grid's six columns beside its nodes, one row per
// node (a multi-column tree keeps the grid's rows beside the tree's). The model stands over the
// search tree's own item model, passes its column 0 (the node) through and adds the columns:
// ID, repeater setting, signal strengths, type, note and device group. The cells of the rows
// a person can see are computed by Refresh right after a refresh of the tree; only rows whose
// cells changed are signalled.
#pragma once

#include "trees/InfoGrid.h"

#include <QIdentityProxyModel>
#include <QStringList>

#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

class TEIOClass;
struct TTreeNode;
class TTreeModel;

namespace SearchCol {
constexpr int ID = 0, Retr = 1, Rssi = 2, Type = 3, Note = 4, DeviceGroup = 5, Count = 6;
}

using TSearchGridRow = std::array<TGridCell, SearchCol::Count>;

// The cells of a search grid row for a node (device, channel, level node, or a node without
// item, which shows "!!!").
TSearchGridRow SearchGridRow(const TTreeNode *node, const TGridOptions &options);

// Header texts and header hints of the six columns (language texts).
std::array<QString, SearchCol::Count> SearchGridHeaders();
std::array<QString, SearchCol::Count> SearchGridHeaderHints();

// The nodes of a tree a person can see (every node whose parents are all expanded), in display
// order, and the number of devices in the tree (collapsed branches included).
std::vector<TTreeNode *> SearchVisibleNodes(const TTreeNode *root,
                                            const std::function<bool(const TTreeNode *)> &expanded);
int32_t SearchDeviceCount(const TTreeNode *root);

class TSearchGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit TSearchGridModel(TTreeModel &tree, QObject *parent = nullptr);

    TTreeModel &Tree() { return tree_; }
    // The node of an index of any column.
    TTreeNode *Node(const QModelIndex &index) const;
    // The index of a node in a column.
    QModelIndex IndexOf(const TTreeNode *node, int column = 0) const;

    // Recomputes the cells of these nodes (the visible ones); cells of other nodes are dropped.
    // Returns the number of rows signalled.
    int Refresh(const std::vector<TTreeNode *> &visible, const TGridOptions &options);
    void ApplyTexts();
    // Rows signalled as changed since the counter was last reset (tests).
    int touchedRows = 0;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TTreeModel &tree_;
    std::array<QString, SearchCol::Count> headers_, hints_;
    std::unordered_map<const TTreeNode *, TSearchGridRow> cells_;
};
