// The trees of a real project at rest: a generated project of catalogue devices (places, device
// groups, sub-channels, collections, as the benchmarks make them), saved and opened as the
// program opens it, refreshed by the main window's trees over and over with nothing changed.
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

#include <memory>

#include <string>
#include <vector>

namespace {

class TreeRefreshOfAProject : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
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
    }
    void SetUp() override
    {
        TZRF8ProjectFile::InitMainProject();
        ASSERT_EQ(TZRF8ProjectFile::OpenAsMainProject(file()), 1);
        ASSERT_EQ(ProjectElements()->Size(), kDevices);
    }
    void TearDown() override { TZRF8ProjectFile::FreeMainProject(); }

    static QString file() { return dir_->filePath(QStringLiteral("generated.k5c")); }

    // What the main window's tick does: the trees of the view follow the changed devices, then
    // the redraw flags are cleared.
    void Tick()
    {
        trees_.ViewRefresh();
        for (TZRF8Element *e : *ProjectElements()) {
            e->ZmenaZobrazeni = false;
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                o->ZmenaZobrazeni = false;
        }
    }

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
    static inline QTemporaryDir *dir_ = new QTemporaryDir;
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

} // namespace
