// The windows' signals as the start-up's kernels install them: they chain onto the wiring of the
// kernels, so what the wiring did (a found device made by the command engine, a telegram kept
// in the project's log, the project marked changed) has happened when the signal arrives, and
// the wiring works as before.
#include "tests/support/AppFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kRelay = 0x201B2C, kButton = 0x400123;

class AppSignals : public TAppKernelsTest {
protected:
    void SetUp() override
    {
        TAppKernelsTest::SetUp();
        k_->Sniffer().SetCFGI(0x15);
    }
};

} // namespace

TEST_F(AppSignals, AFoundDeviceStillReachesTheEngineAndTheSignalNamesWhatItMade)
{
    std::vector<TZRF8Element *> found;
    QObject::connect(&k_->SnifferSignals(), &TSnifferSignals::searchFound,
                     [&](int32_t id, uint8_t, const TZRF8Message *, int32_t, TZRF8Element *made) {
                         EXPECT_EQ(id, kButton);
                         // The engine has made the device by now.
                         EXPECT_EQ(made, Find(kButton));
                         found.push_back(made);
                     });
    std::vector<bool> messages;
    QObject::connect(&k_->SnifferSignals(), &TSnifferSignals::newMessage, [&](const TZRF8Message *m, bool kept) {
        EXPECT_EQ(m->DevID, uint32_t(kButton));
        messages.push_back(kept);
    });
    k_->Sniffer().SearchListenMode = true;
    Hear("06038040012301");
    TZRF8Element *button = Find(kButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ArrayIdent, ElementList::Search2);
    EXPECT_EQ(found, std::vector<TZRF8Element *>{button});

    // With the log on the project's log keeps the record; the signal still shows it.
    k_->LogEnabled = true;
    Hear("06038040012302");
    EXPECT_EQ(Project()->Log->Count(), 1);
    EXPECT_EQ(messages, (std::vector<bool>{false, true}));
}

TEST_F(AppSignals, EngineAndProjectChangesArriveAfterTheWiringHasDoneItsPart)
{
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    std::vector<int32_t> engineChanges, projectChanges, hookChanges;
    k_->OnEngineChange = [&](int32_t type, TZRF8Element *) { hookChanges.push_back(type); };
    QObject::connect(&k_->EngineSignals(), &TEngineSignals::changed, [&](int32_t type, TZRF8Element *e) {
        EXPECT_EQ(e, relay);
        EXPECT_TRUE(relay->ZmenaZobrazeni);                      // the kernels' handler marked it
        EXPECT_EQ(hookChanges.size(), engineChanges.size() + 1); // the window hook heard it first
        engineChanges.push_back(type);
    });
    QObject::connect(&k_->ProjectSignals(), &TProjectSignals::changed, [&](int32_t id) {
        EXPECT_FALSE(TProjectSignals::Project()->iSaved); // already marked changed
        projectChanges.push_back(id);
    });
    relay->ZmenaZobrazeni = false;
    Project()->iSaved = true;
    k_->ElementAddToProject(relay);
    EXPECT_EQ(relay->ArrayIdent, ElementList::Real);
    EXPECT_EQ(k_->Engine().GetLastPrvek(), relay); // adding it logged in at once
    EXPECT_EQ(engineChanges, std::vector<int32_t>{KernelChange::Session});
    EXPECT_EQ(hookChanges, engineChanges);
    EXPECT_EQ(projectChanges, std::vector<int32_t>{kRelay});
}
