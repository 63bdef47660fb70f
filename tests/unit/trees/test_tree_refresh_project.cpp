// The trees of a real project: a generated project of catalogue devices (places, device groups,
// sub-channels, collections, as the benchmarks make them), saved and opened as the program opens
// it, refreshed by the main window's trees over and over with nothing changed, and with devices
// told changed between two refreshes (the refresh then looks at those devices only).
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "bench/ProjectMaker.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "model/ViewChange.h"
#include "project/ProjectFile.h"
#include "trees/DeviceTrees.h"
#include "unit/radio_keys_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class TreeRefreshOfAProject : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made here, once the application exists, and removed with its project at the suite's end.
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
        AppPaths::SetDataFolder(dir_->path());
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        LngTextCache().Clear();
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        InstallProjectFileReader();
        keys_ = new TFixtureKeysScope; // the devices' passwords are coded with them
        TZRF8ProjectFile made;
        ASSERT_EQ(bench::fillProject(made, kDevices), kDevices);
        ASSERT_EQ(made.SaveToFile(file()), 0);
    }
    static void TearDownTestSuite()
    {
        TZRF8ProjectFile::FreeMainProject();
        TZRF8InitElement::ClearInitElements();
        LngTextCache().Clear();
        LngSetDocument(nullptr);
        delete keys_;
        keys_ = nullptr;
        AppPaths::SetDataFolder(QString());
        dir_.reset();
    }
    void SetUp() override
    {
        TZRF8ProjectFile::InitMainProject();
        ASSERT_EQ(TZRF8ProjectFile::OpenAsMainProject(file()), 1);
        ASSERT_EQ(ProjectElements()->Size(), kDevices);
    }
    void TearDown() override { TZRF8ProjectFile::FreeMainProject(); }

    static QString file() { return dir_->filePath(QStringLiteral("generated.k5c")); }

    // What the main window's tick does: the trees of the view follow the changed devices, and
    // the refresh clears the redraw flags.
    void Tick() { trees_.ViewRefresh(); }

    // The nodes of the project tree in order: the node, its depth and its text.
    struct TShape {
        std::vector<const TTreeNode *> nodes;
        std::vector<std::string> lines;
        bool operator==(const TShape &) const = default;
    };
    TShape Shape() const
    {
        TShape s;
        for (const TTreeNode *n : trees_.ProjectTreeSetup.NodesInOrder()) {
            int depth = 0;
            for (const TTreeNode *p = n->Parent; p; p = p->Parent)
                ++depth;
            s.nodes.push_back(n);
            s.lines.push_back(std::string(size_t(depth), ' ') + n->Text.toStdString());
        }
        return s;
    }

    static constexpr int kDevices = 1000;
    static inline std::unique_ptr<QTemporaryDir> dir_;
    static inline TFixtureKeysScope *keys_ = nullptr;
    TDeviceTrees trees_;
};

// However the tree is laid out, a refresh that finds nothing changed keeps every node where it
// is: none removed, inserted, moved or renamed, on this refresh or on any later one.
TEST_F(TreeRefreshOfAProject, NothingChangedLeavesEveryNodeInPlace)
{
    const struct {
        const char *layout;
        uint32_t hexMask;
    } layouts[] = {
        {"devices", 0x10},
        {"section, floor, room, device", 0x01110020},
        {"device type, device", 0x00001020},
        {"channel type, device", 0x00000120},
        {"device group, device", 0x10000020},
        {"room, channel type", 0x00010200},
    };
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.layout);
        trees_.ProjectTreeSetup.SetByHexMask(l.hexMask);
        trees_.ProjectTreeSetup.ClearTreeBeforeRefresh = true;
        trees_.ViewModeSet(ViewModes::Info, 0);
        Tick();
        Tick();
        const TShape settled = Shape();
        ASSERT_GT(settled.nodes.size(), size_t(kDevices));
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            // Every other round a view change is counted though nothing changed: the refresh
            // then walks the devices and must find every node as it is.
            if (round % 2)
                ViewChange::Note();
            Tick();
            const TTreeRefreshStats &st = trees_.ProjectTreeSetup.LastStats;
            EXPECT_FALSE(st.rebuilt);
            EXPECT_EQ(st.inserted, 0);
            EXPECT_EQ(st.removed, 0);
            EXPECT_EQ(st.moved, 0);
            EXPECT_EQ(st.changed, 0);
            const TShape now = Shape();
            EXPECT_EQ(now.lines.size(), settled.lines.size());
            ASSERT_TRUE(now == settled);
        }
    }
}

// The open leaves the devices' tree texts and pictures to the trees' first refresh: after it
// every device and channel holds what its own tree cache update makes, and the tree shows it.
TEST_F(TreeRefreshOfAProject, TheFirstRefreshAfterTheOpenMakesEveryTreeCache)
{
    trees_.ProjectTreeSetup.SetByHexMask(0x10);
    trees_.ViewModeSet(ViewModes::Info, 0);
    Tick();
    struct TCache {
        QString text;
        int32_t image, state;
        uint32_t place, type;
        bool operator==(const TCache &) const = default;
    };
    const auto cacheOf = [](const TEIOClass *item) {
        return TCache{item->TreeCacheText, item->TreeCacheImageIndex, item->TreeCacheStateIndex, item->TreeCachePlaceID,
                      item->TreeCacheType};
    };
    const TZRF8Elements *list = ProjectElements();
    ASSERT_EQ(list->Size(), kDevices);
    for (int32_t i = 0; i < list->Size(); ++i) {
        TZRF8Element *e = list->At(i);
        SCOPED_TRACE(e->ID);
        ASSERT_TRUE(e->Platny);
        const TTreeNode *node = trees_.ProjectTreeSetup.SearchNodeByEIO(e, false);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Text, e->TreeCacheText);
        std::vector<TCache> after{cacheOf(e)};
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            after.push_back(cacheOf(o));
        for (const TCache &c : after)
            EXPECT_FALSE(c.text.isEmpty());
        e->TreeCacheUpdate(-1);
        std::vector<TCache> made{cacheOf(e)};
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            made.push_back(cacheOf(o));
        EXPECT_TRUE(after == made);
    }
}

// A device or channel told changed between two refreshes reaches every tree that shows it: the
// refresh looks at that device only, and leaves the tree as a rebuild from scratch lays it out
// (the renamed node at its sorted place). The redraw flags are clear after the refresh.
TEST_F(TreeRefreshOfAProject, ToldChangesReachTheTreesAsARebuildWouldLayThemOut)
{
    TZRF8TreeSetup &tree = trees_.ProjectTreeSetup;
    tree.SetByHexMask(0x00001020); // device type, device: renamed devices move among siblings
    tree.ClearTreeBeforeRefresh = true;
    trees_.ViewModeSet(ViewModes::Links, 0); // the left and right trees refresh too
    Tick();
    Tick();
    TZRF8Elements &list = *ProjectElements();
    TZRF8Element *a = list.At(kDevices / 2);
    TZRF8Element *b = list.At(kDevices / 3);
    ASSERT_NE(a->Objects, nullptr);
    const struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"a device renamed",
         [&] {
             a->NastavNazev(-1, QStringLiteral("Aardvark hall"));
             a->ZmenaZobrazeni = true;
         }},
        {"the same device renamed again (the trees have read its first telling)",
         [&] {
             a->NastavNazev(-1, QStringLiteral("Zebra hall"));
             a->ZmenaZobrazeni = true;
         }},
        {"a device renamed twice between two refreshes",
         [&] {
             b->NastavNazev(-1, QStringLiteral("Middle hall"));
             b->ZmenaZobrazeni = true;
             b->NastavNazev(-1, QStringLiteral("Attic hall"));
             b->ZmenaZobrazeni = true;
         }},
        {"a channel renamed",
         [&] {
             a->NastavNazev(a->Objects->Index, QStringLiteral("Aaa first light"));
             a->Objects->ZmenaZobrazeni = true;
         }},
        {"two devices renamed",
         [&] {
             a->NastavNazev(-1, QStringLiteral("Cellar hall"));
             a->ZmenaZobrazeni = true;
             b->NastavNazev(-1, QStringLiteral("Basement hall"));
             b->ZmenaZobrazeni = true;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Tick();
        for (TZRF8TreeSetup *s : {&tree, &trees_.LeftTreeSetup, &trees_.RightTreeSetup}) {
            EXPECT_FALSE(s->LastStats.rebuilt);
            EXPECT_GE(s->LastStats.devices, 1);
            EXPECT_LE(s->LastStats.devices, 2) << "the refresh looked at devices nothing was told of";
        }
        for (TZRF8Element *e : list) {
            ASSERT_FALSE(e->ZmenaZobrazeni);
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                ASSERT_FALSE(o->ZmenaZobrazeni);
        }
        TTreeNode *node = tree.SearchNodeByEIO(a, false);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Text, a->TreeCacheText);
        const TShape incremental = Shape();
        tree.ClearTreeBeforeRefresh = true;
        Tick();
        ASSERT_TRUE(tree.LastStats.rebuilt);
        EXPECT_EQ(Shape().lines, incremental.lines);
    }
    EXPECT_EQ(tree.SearchNodeByEIO(a, false)->Text, a->TreeCacheText);
    EXPECT_TRUE(a->TreeCacheText.contains(QStringLiteral("Cellar hall")));
    EXPECT_TRUE(b->TreeCacheText.contains(QStringLiteral("Basement hall")));
}

// A device that leaves the project between two refreshes (made invalid, then freed with the list's
// invalid devices while it is still told of) leaves the tree, and the refresh after its freeing
// reads nothing of it.
TEST_F(TreeRefreshOfAProject, ADeviceThatLeavesTheProjectLeavesTheTree)
{
    TZRF8TreeSetup &tree = trees_.ProjectTreeSetup;
    tree.SetByHexMask(0x10);
    tree.ClearTreeBeforeRefresh = true;
    trees_.ViewModeSet(ViewModes::Info, 0);
    Tick();
    Tick();
    TZRF8Elements &list = *ProjectElements();
    TZRF8Element *gone = list.At(kDevices / 2);
    ASSERT_NE(tree.SearchNodeByEIO(gone, false), nullptr);
    gone->Platny = false;
    gone->ZmenaZobrazeni = true;
    for (TZRF8Object *o = gone->Objects; o; o = o->Dalsi)
        o->ZmenaZobrazeni = true;
    Tick();
    EXPECT_EQ(tree.SearchNodeByEIO(gone, false), nullptr);
    const size_t left = Shape().nodes.size();

    gone->ZmenaZobrazeni = true; // told again, then freed before any refresh
    list.ArrayClear(acInvalid);
    ASSERT_EQ(list.Size(), kDevices - 1);
    Tick();
    EXPECT_EQ(Shape().nodes.size(), left);
    for (const TTreeNode *n : Shape().nodes)
        ASSERT_NE(n->Data, static_cast<TEIOClass *>(nullptr));
    Tick();
    EXPECT_FALSE(tree.LastStats.rebuilt);
    EXPECT_EQ(tree.LastStats.removed + tree.LastStats.inserted, 0);
}

} // namespace
