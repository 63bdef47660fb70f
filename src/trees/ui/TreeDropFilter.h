// The drops onto the device trees' views: watches the viewports of the trees that take drops,
// asks the window-free rules (trees/TreeDrop.h) whether a drag is taken, and carries out a drop
// with the hooks of its owner. Only drags that start in one of the main window's trees are taken
// (files from outside never are).
#pragma once

#include "trees/TreeDrop.h"

#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <functional>
#include <map>

class QTreeView;
class TTreeModel;

class TTreeDropFilter : public QObject {
    Q_OBJECT
public:
    explicit TTreeDropFilter(QObject *parent = nullptr);

    // The owner's part: which tree a drag comes from (0-3, or TreeDrop::FromNowhere), the
    // selected item of a tree, and what a drop may change.
    std::function<int(const QObject *source)> SourceTree;
    // A drag from outside the trees that another drop target of the same view handles (the
    // listening window's heard devices): passed on instead of refused.
    std::function<bool(const QMimeData *mime)> PassOn;
    std::function<TEIOClass *(int treeIndex)> SelectedItem;
    TTreeDropHooks Hooks;

    // Takes drops on the view's viewport as the tree of that index (0 project, 1 left, 2 right).
    void Watch(QTreeView *view, TTreeModel *model, int treeIndex);

    // The drag as the rules see it: the item under the point of the target's viewport and the
    // source tree's selected item.
    TTreeDropQuery Query(int targetTree, int sourceTree, const QPoint &pos, Qt::KeyboardModifiers modifiers) const;
    bool DragOver(int targetTree, int sourceTree, const QPoint &pos, Qt::KeyboardModifiers modifiers);
    // A drop at the point of the target's viewport; what was done.
    TTreeDropKind DragDrop(int targetTree, int sourceTree, const QPoint &pos, Qt::KeyboardModifiers modifiers);

    // The source and destination of the last drag over a tree.
    const TZRF8DevSimilar &TreeDevSimilar() const { return similar_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TWatched {
        QTreeView *view = nullptr;
        TTreeModel *model = nullptr;
    };
    std::map<int, TWatched> trees_;
    TZRF8DevSimilar similar_;
};
