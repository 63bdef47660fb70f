// The item model over a tree setup: Qt's model tester watches every row change the builder
// makes, and a refresh that changes nothing signals nothing.
#include "TestPrint.h"
#include "tests/unit/trees/tree_world.h"
#include "trees/TreeFilter.h"
#include "trees/TreeModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(TreeModel, FollowsTheBuilderUnderQtsModelTester)
{
    TTreeWorld w;
    TZRF8Element *kitchen = w.Add(kRelay2, "Kitchen lights", 1, 1, 1, 1);
    w.Add(kRelay8, "Hall relays", 1, 1, 2, 1);
    TZRF8Element *blind = w.Add(kRoller, "Blind", 1, 2, 1, 2);
    TZRF8TreeFilter filter(ElementList::Project, true, true, false);
    TZRF8TreeSetup setup(0, 0x01110020, &filter);
    TTreeModel model(setup);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetInfoColumns(true);

    setup.TreeRefresh(nullptr, w.list.FirstElement());
    ASSERT_EQ(model.rowCount(), 3); // the rooms
    const QModelIndex room = model.index(0, 0);
    EXPECT_EQ(room.data().toString(), "House/First floor/Bedroom");
    EXPECT_EQ(model.data(room, TTreeModel::KindRole).toInt(), 0xF00);
    const QModelIndex device = model.index(0, 0, room);
    EXPECT_EQ(device.data().toString(), "Blind");
    EXPECT_EQ(model.parent(device), room);

    // Info cells of every node, then a tick with nothing changed: no row signalled.
    std::vector<TTreeNode *> nodes = setup.NodesInOrder();
    EXPECT_EQ(model.RefreshInfo(nodes, TGridOptions{}, nullptr), int(nodes.size()));
    EXPECT_EQ(device.siblingAtColumn(1 + InfoCol::ID).data().toString(), blind->IDhexStr(15));
    ClearRedraw(w.list);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    setup.TreeRefresh(nullptr, w.list.FirstElement());
    EXPECT_EQ(model.RefreshInfo(setup.NodesInOrder(), TGridOptions{}, nullptr), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 0);

    // Renames, moves and removals go through the tester's checks.
    kitchen->NastavNazev(-1, "A kitchen");
    kitchen->ZmenaZobrazeni = true;
    TTreeWorld::SetPlace(blind, 1, 1, 1);
    setup.TreeRefresh(nullptr, w.list.FirstElement());
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0, model.index(0, 0)).data().toString(), "A kitchen");

    setup.TreeRefresh(nullptr, nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
