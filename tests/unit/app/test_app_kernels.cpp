// The application's radio objects as the start-up creates them, without a port: what the
// message layer hears (injected as the transceiver's packet) must reach the project, the log and
// the command engine through the wiring alone, and the engine's commands must leave through the
// message layer. The road through the simulator is tests/e2e/test_app_e2e.cpp.
#include "tests/support/AppFixtures.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kRelay = 0x201B2C, kButton = 0x400123;

class AppKernels : public TAppKernelsTest {
protected:
    void SetUp() override
    {
        TAppKernelsTest::SetUp();
        k_->Sniffer().SetCFGI(0x15);
        QObject::connect(&k_->ProjectSignals(), &TProjectSignals::changed,
                         [this](int32_t id) { changed_.push_back(id); });
    }

    std::vector<int32_t> changed_;
};

} // namespace

TEST_F(AppKernels, HeardDevicesReachTheProjectAndTheLogThroughTheWiring)
{
    std::vector<bool> seen;
    QObject::connect(&k_->SnifferSignals(), &TSnifferSignals::newMessage, [&](const TZRF8Message *m, bool logged) {
        EXPECT_FALSE(m->TimeRef);
        seen.push_back(logged);
    });
    k_->Sniffer().SearchListenMode = true;
    // A button's telegram with the identify flag: listening reports it, the engine makes it.
    Hear("06038040012301");
    TZRF8Element *button = Find(kButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ArrayIdent, ElementList::Search2);
    EXPECT_EQ(int8_t(button->RssiArray[4].Rssi), -60);
    EXPECT_EQ(Project()->Log->Count(), 0); // the log is off
    EXPECT_EQ(seen, std::vector<bool>{false});

    k_->LogEnabled = true;
    Hear("06038040012302");
    EXPECT_EQ(Project()->Log->Count(), 1);
    EXPECT_EQ(seen.back(), true);
    EXPECT_EQ(changed_, std::vector<int32_t>{0});
    EXPECT_FALSE(Project()->iSaved);
}

TEST_F(AppKernels, EngineCommandsLeaveThroughTheLayerAndRepliesComeBack)
{
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    std::vector<int32_t> changes;
    QObject::connect(&k_->EngineSignals(), &TEngineSignals::changed, [&](int32_t type, TZRF8Element *e) {
        EXPECT_EQ(e, relay);
        changes.push_back(type);
    });
    k_->ElementAddToProject(relay);
    EXPECT_EQ(relay->ArrayIdent, ElementList::Real);
    EXPECT_EQ(changed_, std::vector<int32_t>{kRelay});
    // Adding it asked for everything to be read, and the engine logged in at once.
    EXPECT_EQ(relay->MemBase.State, MemState::ReadRequested);
    EXPECT_EQ(k_->Engine().GetLastPrvek(), relay);
    EXPECT_EQ(k_->Sniffer().RMCmdMsg(), &k_->Engine().LastCmdMsg);
    EXPECT_EQ(changes, std::vector<int32_t>{KernelChange::Session});

    // The device accepts the login (the link is closed, so the reply arrives as addressed to
    // the program's CFGI).
    relay->ZmenaZobrazeni = false;
    Hear("089115201B2C000001");
    EXPECT_EQ(k_->Engine().LoginState, lsConnect);
    EXPECT_EQ(relay->CMDIState, stCMDIConnect);
    EXPECT_EQ(int8_t(relay->RssiArray[0].Rssi), -60);
    EXPECT_TRUE(relay->ZmenaZobrazeni);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(AppKernels, ReadAllMarksTheDevicesWithACommandInterface)
{
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    TZRF8Element *found = k_->Engine().NewIDProcess(nullptr, 0x221000, 0, nullptr, -1);
    TZRF8Element *button = k_->Engine().NewIDProcess(nullptr, kButton, 0, nullptr, -1);
    ASSERT_TRUE(relay && found && button);
    relay->ArrayIdent = ElementList::Real;
    button->ArrayIdent = ElementList::Real;
    ASSERT_NE(relay->Objects, nullptr);
    relay->Objects->MemConfigState = MemState::Read;
    relay->Objects->MemStateState = 0;
    relay->MemOBJName.State = MemState::Read;
    const int32_t foundBase = found->MemBase.State;

    // The relay only: the found one is not in the project yet, the button only sends.
    EXPECT_EQ(k_->ReadAll(), 1);
    EXPECT_EQ(relay->MemOBJName.State, MemState::ReadRequested);
    EXPECT_EQ(relay->MemBase.State, MemState::ReadRequested);
    EXPECT_EQ(relay->Objects->MemConfigState, 1);
    EXPECT_EQ(found->MemBase.State, foundBase);
    EXPECT_EQ(k_->Engine().GetLastPrvek(), relay); // logged in at once

    // While a device is logged in, the element pass leaves the others alone; once it is free,
    // the pass takes the next device of the project that has work.
    found->ArrayIdent = ElementList::Real;
    found->MemBase.State = MemState::ReadRequested;
    k_->ElementsProcessTimerTimer();
    EXPECT_EQ(k_->Engine().GetLastPrvek(), relay);
    k_->Engine().ClearLastPrvek(stCMDIOff);
    relay->MemBase.State = relay->MemOBJName.State = 0;
    for (int m = 0; m <= 8; ++m)
        relay->GetMemP(m)->State = 0;
    for (TZRF8Object *o = relay->Objects; o; o = o->Dalsi)
        o->MemConfigState = o->MemStateState = 0;
    TransceiverLinkOpen = true;
    k_->ElementsProcessTimerTimer();
    TransceiverLinkOpen = false;
    EXPECT_EQ(k_->Engine().GetLastPrvek(), found);
}

// At rest the element pass finds no work; the passes after it look at the devices again only
// once something was told to the views (a redraw flag, a list change), and at least every two
// seconds for a state written without telling them.
TEST_F(AppKernels, ElementPassAtRestLooksAtTheDevicesOnlyAfterAChange)
{
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Real;
    for (int m = 0; m <= 8; ++m)
        if (TZRF8Mem *mem = relay->GetMemP(m))
            mem->State = MemState::Read;
    for (TZRF8Object *o = relay->Objects; o; o = o->Dalsi)
        o->MemConfigState = o->MemStateState = MemState::Read;
    k_->ElementsProcessTimerTimer();
    ASSERT_FALSE(relay->LastElementState & MemState::Changed);
    ASSERT_EQ(k_->Engine().GetLastPrvek(), nullptr);

    relay->MemBase.State = MemState::Changed; // written without a word to the views
    k_->ElementsProcessTimerTimer();
    EXPECT_FALSE(relay->LastElementState & MemState::Changed) << "the pass after a pass at rest walked the devices";
    for (int tick = 0; tick < 20; ++tick)
        k_->ElementsProcessTimerTimer();
    EXPECT_TRUE(relay->LastElementState & MemState::Changed) << "two seconds of passes and the state is not seen";

    relay->MemBase.State = MemState::Read;
    relay->ZmenaZobrazeni = true; // told through the redraw flag: seen at the next pass
    k_->ElementsProcessTimerTimer();
    EXPECT_FALSE(relay->LastElementState & MemState::Changed);
}

// Link records waiting to be written on a device no session can reach now: the element pass
// rests as it does without work (it does not walk the devices again at every tick), and takes
// the work up once what blocked it changes: the link opens; after a session that failed, the
// user asks for the write again.
TEST_F(AppKernels, WorkNoSessionCanTakeUpLetsThePassRestUntilWhatBlocksItChanges)
{
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Real;
    for (int m = 0; m <= 8; ++m)
        if (TZRF8Mem *mem = relay->GetMemP(m))
            mem->State = MemState::Read;
    for (TZRF8Object *o = relay->Objects; o; o = o->Dalsi)
        o->MemConfigState = o->MemStateState = MemState::Read;
    // One link record edited and marked to be written.
    ASSERT_TRUE(relay->TxMemAble());
    std::fill(relay->MemTx.Mem.begin(), relay->MemTx.Mem.end(), uint8_t(0xFF));
    const uint8_t record[16] = {0x40, 0x01, 0x23, 0x81, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(std::begin(record), std::end(record), relay->MemTx.Mem.begin());
    relay->UpdateTxRecMem(-2, -1);
    ASSERT_NE(relay->PrvniTx, nullptr);
    relay->PrvniTx->State = TXREC_EDIT;
    relay->SetTxRecMemState(ElementRq::Write, tmsS2RecWrite);
    ASSERT_EQ(relay->PrvniTx->State, TXREC_TOWR);

    // A state written without a word to the views shows whether a pass walked the devices.
    const auto walkedAfterSilentChange = [&] {
        relay->MemBase.State = MemState::Changed;
        k_->ElementsProcessTimerTimer();
        const bool seen = relay->LastElementState & MemState::Changed;
        relay->MemBase.State = MemState::Read;
        return seen;
    };

    // Offline: nothing can start the write.
    TransceiverLinkOpen = false;
    k_->ElementsProcessTimerTimer();
    EXPECT_TRUE(relay->LastElementState & MemState::ToWrite);
    EXPECT_EQ(k_->Engine().GetLastPrvek(), nullptr);
    EXPECT_FALSE(walkedAfterSilentChange()) << "the pass walked the devices again with nothing it could do";

    // The link opens: the pass looks again and logs in for the write.
    TransceiverLinkOpen = true;
    k_->ElementsProcessTimerTimer();
    EXPECT_EQ(k_->Engine().GetLastPrvek(), relay);

    // The device does not answer: its session ends as lost, and the pass rests with the work.
    k_->Engine().ClearLastPrvek(stCMDILost);
    k_->ElementsProcessTimerTimer();
    EXPECT_EQ(k_->Engine().GetLastPrvek(), nullptr);
    EXPECT_FALSE(walkedAfterSilentChange()) << "the pass walked the devices again after the session failed";
    EXPECT_TRUE(relay->LastElementState & MemState::ToWrite) << "the work is kept";

    // The user asks for the write again: the device is tried at the next pass.
    k_->Engine().SetElementState(relay, ElementRq::Write, false);
    EXPECT_EQ(relay->CMDIState, stCMDIOff);
    k_->ElementsProcessTimerTimer();
    EXPECT_EQ(k_->Engine().GetLastPrvek(), relay);
    k_->Engine().ClearLastPrvek(stCMDIOff);
    TransceiverLinkOpen = false;
}
