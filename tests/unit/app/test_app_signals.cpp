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
    std::vector<int32_t> engineChanges, projectChanges;
    std::vector<TZRF8Element *> sessions, memories, changedElements;
    QObject::connect(&k_->EngineSignals(), &TEngineSignals::changed, [&](int32_t type, TZRF8Element *e) {
        EXPECT_EQ(e, relay);
        EXPECT_TRUE(relay->ZmenaZobrazeni); // the kernels' handler marked it
        engineChanges.push_back(type);
    });
    // The change by kind follows the change itself.
    QObject::connect(&k_->EngineSignals(), &TEngineSignals::sessionChanged, [&](TZRF8Element *e) {
        EXPECT_EQ(engineChanges.size(), sessions.size() + 1);
        sessions.push_back(e);
    });
    QObject::connect(&k_->EngineSignals(), &TEngineSignals::memoryChanged,
                     [&](TZRF8Element *e) { memories.push_back(e); });
    QObject::connect(&k_->ProjectSignals(), &TProjectSignals::changed, [&](int32_t id) {
        EXPECT_FALSE(TProjectSignals::Project()->iSaved); // already marked changed
        projectChanges.push_back(id);
    });
    QObject::connect(&k_->ProjectSignals(), &TProjectSignals::elementChanged, [&](TZRF8Element *e) {
        EXPECT_EQ(projectChanges.size(), changedElements.size() + 1);
        changedElements.push_back(e);
    });
    relay->ZmenaZobrazeni = false;
    Project()->iSaved = true;
    k_->ElementAddToProject(relay);
    EXPECT_EQ(relay->ArrayIdent, ElementList::Real);
    EXPECT_EQ(k_->Engine().GetLastPrvek(), relay); // adding it logged in at once
    EXPECT_EQ(engineChanges, std::vector<int32_t>{KernelChange::Session});
    EXPECT_EQ(sessions, std::vector<TZRF8Element *>{relay});
    EXPECT_TRUE(memories.empty());
    EXPECT_EQ(projectChanges, std::vector<int32_t>{kRelay});
    EXPECT_EQ(changedElements, std::vector<TZRF8Element *>{relay});
    // A change of the project that names no device tells no device.
    TZRF8ProjectFile::SendMessageDataChange(nullptr);
    EXPECT_EQ(projectChanges, (std::vector<int32_t>{kRelay, 0}));
    EXPECT_EQ(changedElements.size(), 1u);
}
