// The item model of one device tree: shows a tree setup's nodes to a QTreeView, row by row as
// the builder changes them (a refresh that changes nothing signals nothing). Column 0 is the
// node; with the info columns on, the info grid's twelve columns follow it (a multi-column
// tree keeps the grid's rows beside their nodes). Pictures are indexes in the tree's picture
// list (ImageRole and friends); the window maps them to icons.
#pragma once

#include "trees/InfoGrid.h"
#include "trees/TreeSetup.h"

#include <QAbstractItemModel>
#include <unordered_map>

class TTreeModel : public QAbstractItemModel, private TTreeNodeListener {
    Q_OBJECT
public:
    enum Role {
        ImageRole = Qt::UserRole + 1, // node picture index (-1 none)
        StateRole,                    // node state picture index (-1 none)
        OverlayRole,                  // overlay picture index (-1 none)
        ImagesRole,                   // an info cell's image word
        KindRole                      // the node's item kind (1 channel, 2 device, 0xF00 branch)
    };

    explicit TTreeModel(TZRF8TreeSetup &setup, QObject *parent = nullptr);
    ~TTreeModel() override;

    TZRF8TreeSetup &Setup() { return setup_; }
    TTreeNode *Node(const QModelIndex &index) const;
    QModelIndex IndexOf(const TTreeNode *node, int column = 0) const;

    // The info grid's columns beside the nodes.
    void SetInfoColumns(bool on);
    bool InfoColumns() const { return info_; }
    // Recomputes the info cells of these nodes (the visible ones) from their items; only rows
    // whose cells differ are signalled. Returns the number of rows signalled. Call it right
    // after a refresh of the tree, while its items are known to be alive.
    int RefreshInfo(const std::vector<TTreeNode *> &nodes, const TGridOptions &options, const TZRF8Project *project);
    void ApplyTexts();

    // Rows signalled as changed since the counter was last reset (benchmarks, tests).
    int touchedRows = 0;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void NodesAboutToBeInserted(TTreeNode *parent, int first, int last) override;
    void NodesInserted() override;
    void NodesAboutToBeRemoved(TTreeNode *parent, int first, int last) override;
    void NodesRemoved() override;
    void NodeAboutToBeMoved(TTreeNode *parent, int from, int to) override;
    void NodeMoved() override;
    void NodeChanged(TTreeNode *node) override;
    void AboutToBeReset() override;
    void ResetDone() override;
    void ForgetCells(const TTreeNode *node);

    TZRF8TreeSetup &setup_;
    bool info_ = false;
    std::array<QString, InfoCol::Count> headers_;
    std::unordered_map<const TTreeNode *, std::array<TGridCell, InfoCol::Count>> cells_;
    // The reason of a node's red picture, as the last info refresh found it: the node's tip
    // tells it below the node's text (read then, while the items are alive; never on hover).
    std::unordered_map<const TTreeNode *, QString> refusals_;
};
