// "Search all" on the search tab when the program's transceiver is itself a device of the
// system's own family (E00000-E3FFFF, here the IP gateway E00040 of the simulated building): while
// the project lacks it, the search's last round asks for exactly its ID, and it is found and can
// be added; once it is in the project no round asks for it.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "search/SearchGrid.h"
#include "search/ui/SearchTab.h"
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/ui/TreeViewModel.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kGateway = 0xE00040;

// The ID mask and bits a search telegram asks for (bytes 5-10 interleaved) and its byte 11.
struct TSearchAsk {
    uint32_t mask, bits;
    int rqdg;
    bool operator==(const TSearchAsk &) const = default;
};
std::ostream &operator<<(std::ostream &os, const TSearchAsk &a)
{
    return os << std::hex << "{mask " << a.mask << ", bits " << a.bits << ", " << a.rqdg << "}";
}

class SearchOwnTransceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
        sim::SimOptions o;
        o.tcp = false;
        o.deviceId = kGateway;
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        air_ = std::make_unique<sim::SimAir>(*sim_);
        sim::Building building;
        ASSERT_TRUE(sim::LoadBuilding(FENDRAL_SOURCE_DIR "/tests/sim/building.xml", building, &error)) << error;
        sim::Populate(*air_, building);

        AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
        k_ = std::make_unique<TAppKernels>();
        k_->StartTimers();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        form_ = std::make_unique<TMainForm>(*k_, *c_);
        form_->Start({});
        c_->TickCount = 20; // the start's new project at the first tick
        form_->resize(1300, 700);
        form_->show();
        k_->Kom().SetSetupString(QString::fromStdString(sim_->ComSetupString()));
        form_->findChild<QAction *>("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return c_->Connected() && k_->Kom().IsSnifferMode() == 'T'; }, kWaitHangGuardMs));
        ASSERT_EQ(k_->Sniffer().GetInterfaceID(), kGateway);
    }
    void TearDown() override
    {
        form_.reset();
        c_.reset();
        k_.reset();
        air_.reset();
        if (sim_)
            sim_->Stop();
        sim_.reset();
        SetPrompt(nullptr);
        AppSetup.Language = 0;
    }

    template <typename T>
    T *Tab(const char *name) const
    {
        return form_->SearchTab()->findChild<T *>(QLatin1String(name));
    }
    const TTreeNode *FoundNode(int32_t id) const
    {
        for (const TTreeNode *n : c_->Trees.SearchTreeSetup.NodesInOrder())
            if (!n->Info && n->Data && n->Data->EIOCode == EIOKind::Element &&
                static_cast<TZRF8Element *>(n->Data)->ID == id)
                return n;
        return nullptr;
    }
    // "Search all" from the tab, run to its own end; what each of its rounds asked for.
    std::vector<TSearchAsk> SearchAll()
    {
        auto *find = Tab<QPushButton>("SearchFindButton");
        EXPECT_TRUE(WaitFor([&] { return find->isEnabled(); }, kWaitHangGuardMs));
        sim_->ClearTransmitted();
        find->click();
        EXPECT_TRUE(WaitFor([&] { return !find->isVisible(); }, kWaitHangGuardMs));
        EXPECT_TRUE(
            WaitFor([&] { return find->isVisible() && k_->Sniffer().SearchSetup.State == 0; }, kWaitHangGuardMs));
        std::vector<TSearchAsk> asks;
        for (const sim::Bytes &t : sim_->Transmitted())
            if (t.size() >= 12 && t[1] == 0x84)
                asks.push_back(
                    {uint32_t(t[5] | t[7] << 8 | t[9] << 16), uint32_t(t[6] | t[8] << 8 | t[10] << 16), t[11]});
        return asks;
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<sim::SimTransceiver> sim_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::unique_ptr<TMainForm> form_;
};

} // namespace

TEST_F(SearchOwnTransceiverTest, SearchAllAsksForTheTransceiverTheProjectLacksAndItCanBeAdded)
{
    auto *pages = form_->findChild<QTabWidget *>("MiddlePageControl");
    pages->setCurrentWidget(form_->SearchTab());

    // Every device with bit 15 clear in four rounds, then exactly the transceiver's ID bytes.
    const TSearchAsk anyDevice{0x008000, 0x0000FF, 0}, transceiver{0xFFFFFF, uint32_t(kGateway), 0};
    EXPECT_EQ(SearchAll(), (std::vector<TSearchAsk>{anyDevice, anyDevice, anyDevice, anyDevice, transceiver}));
    const TTreeNode *found = FoundNode(kGateway);
    ASSERT_NE(found, nullptr);

    // Added from the tab: in the project tree, a device of the project.
    form_->SearchTab()->TreeView()->setCurrentIndex(form_->SearchTab()->GridModel()->IndexOf(found, 0));
    form_->RefreshTimerTimer();
    auto *add = Tab<QToolButton>("SearchTreeToolAddBtn");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    ASSERT_TRUE(WaitFor(
        [&] {
            const TTreeNode *n = c_->Trees.ProjectTreeSetup.SearchNodeByID(kGateway, true);
            return n && form_->TreeModel(0)->IndexOf(n).isValid();
        },
        kWaitHangGuardMs));
    const TZRF8Element *gateway = ProjectElements()->SearchElementID(kGateway, ElementList::All, true);
    ASSERT_NE(gateway, nullptr);
    EXPECT_TRUE(gateway->IsInArray(ElementList::Real));

    // In the project now: no round asks for it.
    EXPECT_EQ(SearchAll(), (std::vector<TSearchAsk>(5, anyDevice)));
}
