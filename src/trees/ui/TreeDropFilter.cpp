/*
 * Turns drag and drop events on the watched viewports into queries for the drop rules and acts on
 * their answer. eventFilter finds the target tree by its viewport, asks the owner for the source
 * tree, then passes the event on, refuses it or accepts it; an accepted drop goes through
 * DragDrop, which asks the rules again before executing. Watch fills trees_, which the other
 * methods look up by tree index, and each DragOver rewrites similar_.
 */
#include "trees/ui/TreeDropFilter.h"

#include "trees/TreeModel.h"

#include <QDropEvent>
#include <QTreeView>

TTreeDropFilter::TTreeDropFilter(QObject *parent) : QObject(parent) { similar_.Init(); }

// Both pointers are kept without ownership and used on later drag events, so view and model must
// outlive their entry here. A second call with the same index replaces the entry.
void TTreeDropFilter::Watch(QTreeView *view, TTreeModel *model, int treeIndex)
{
    trees_[treeIndex] = {view, model};
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    // Qt delivers an item view's drag events to its viewport, and indexAt expects viewport
    // coordinates, so the filter sits there and not on the view.
    view->viewport()->installEventFilter(this);
}

TTreeDropQuery TTreeDropFilter::Query(int targetTree, int sourceTree, const QPoint &pos,
                                      Qt::KeyboardModifiers modifiers) const
{
    TTreeDropQuery q;
    q.targetTree = targetTree;
    q.sourceTree = sourceTree;
    q.ctrl = modifiers.testFlag(Qt::ControlModifier);
    q.shift = modifiers.testFlag(Qt::ShiftModifier);
    if (sourceTree >= 0 && sourceTree <= 3 && SelectedItem)
        q.sourceItem = SelectedItem(sourceTree);
    auto it = trees_.find(targetTree);
    if (it != trees_.end()) {
        const TTreeNode *n = it->second.model->Node(it->second.view->indexAt(pos));
        // A branch node's Data is only its own info object, so targetItem is set for channel and
        // device nodes alone.
        if (n && !n->Info)
            q.targetItem = n->Data;
    }
    return q;
}

bool TTreeDropFilter::DragOver(int targetTree, int sourceTree, const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    const TTreeDropQuery q = Query(targetTree, sourceTree, pos, modifiers);
    auto it = trees_.find(targetTree);
    const QObject *source = nullptr;
    if (auto s = trees_.find(sourceTree); s != trees_.end())
        source = s->second.view;
    TTreeNode *node = it != trees_.end() ? it->second.model->Node(it->second.view->indexAt(pos)) : nullptr;
    // Recorded before the rules answer, so a refused drag shows up in TreeDevSimilar too. The node
    // is passed even when it is a branch and q.targetItem stays unset.
    similar_.SetByDragAndDrop(it != trees_.end() ? it->second.view : nullptr, source, q.sourceItem, q.targetItem, node);
    return TreeDragAccepted(q);
}

TTreeDropKind TTreeDropFilter::DragDrop(int targetTree, int sourceTree, const QPoint &pos,
                                        Qt::KeyboardModifiers modifiers)
{
    if (!DragOver(targetTree, sourceTree, pos, modifiers))
        return TTreeDropKind::Refused;
    const TTreeDropQuery q = Query(targetTree, sourceTree, pos, modifiers);
    // A copy, because selectDropNode captures this drop's tree and point; the owner's Hooks stay
    // as they were.
    TTreeDropHooks hooks = Hooks;
    // The node under the drop point (channels too) becomes the selected one.
    hooks.selectDropNode = [this, targetTree, pos] {
        auto it = trees_.find(targetTree);
        if (it == trees_.end())
            return;
        const QModelIndex at = it->second.view->indexAt(pos);
        if (at.isValid())
            it->second.view->setCurrentIndex(at);
    };
    return TreeDropExecute(q, hooks);
}

bool TTreeDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    int target = -1;
    // No break on a match: a view watched under two indexes counts as the higher one, since the
    // map runs in ascending order.
    for (const auto &[index, t] : trees_)
        if (watched == t.view->viewport())
            target = index;
    if (target < 0)
        return QObject::eventFilter(watched, event);
    auto *de = static_cast<QDropEvent *>(event);
    const int source = SourceTree ? SourceTree(de->source()) : TreeDrop::FromNowhere;
    if (source == TreeDrop::FromNowhere && PassOn && de->mimeData() && PassOn(de->mimeData()))
        return QObject::eventFilter(watched, event);
    const QPoint pos = de->position().toPoint();
    // A drag from a tree enters; whether it may drop is told at each point it moves over.
    if (type == QEvent::DragEnter && source != TreeDrop::FromNowhere) {
        // Qt sends no move events to a widget that refused the enter, so a refusal here would end
        // the drag before any point was checked.
        de->acceptProposedAction();
        return true;
    }
    if (source == TreeDrop::FromNowhere || !DragOver(target, source, pos, de->modifiers())) {
        de->ignore();
        return true;
    }
    // Forced to copy: after a drag that ends as a move, Qt's item views remove the dragged rows
    // from their own model.
    de->setDropAction(Qt::CopyAction);
    de->accept();
    if (type == QEvent::Drop)
        DragDrop(target, source, pos, de->modifiers());
    // True keeps the view's own drag and drop handling from running as well.
    return true;
}
