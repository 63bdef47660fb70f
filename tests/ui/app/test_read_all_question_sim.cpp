// "Read all"'s question against corvane-sim in this process, through the program's real kernels and
// controller: a device whose new name waits to be written behind a refusal of its login (the
// password refused, the device locked by another tool, its menu open on the device) still holds
// that change, so the question counts it; a device with nothing unwritten is not counted. Yes
// then reads the device, and the read replaces the waiting name with the one the device holds.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelay2 = 0x201B2C, kRelay8 = 0x222D3E;
const QString kRelay8Pass = QStringLiteral("Kitch1"); // as a person types it

class ReadAllQuestionSim : public TSimWindowTest {
protected:
    ReadAllQuestionSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/sim/building.xml") {}
    bool InProcess() const override { return true; }
    sim::SimSessionDevice *Device(int32_t id) { return dynamic_cast<sim::SimSessionDevice *>(Air()->Device(id)); }
    bool Idle() { return !k_->Engine().GetLastPrvek() && !k_->WriteRunning() && !k_->ReadAllRunning(); }
};

TEST_F(ReadAllQuestionSim, ADeviceWhoseEditsWaitBehindARefusedLoginIsCounted)
{
    ASSERT_EQ(c_->CommSetup(), 1);
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
    TZRF8Element *plain = k_->Engine().NewIDProcess(nullptr, kRelay2, 0, nullptr, -1);
    TZRF8Element *hall = k_->Engine().NewIDProcess(nullptr, kRelay8, 0, nullptr, -1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(hall, nullptr);
    plain->ArrayIdent = hall->ArrayIdent = ElementList::Real;
    hall->Heslo = kRelay8Pass;
    prompt_.Queue(TPromptAnswer::Yes);
    ASSERT_EQ(c_->ReadAll(), 2);
    ASSERT_TRUE(Pump([&] { return Idle() && hall->MemOBJName.State == MemState::Read; }, 60000));
    ASSERT_EQ(hall->Nazev(-1, false), QStringLiteral("Hall"));
    sim::SimSessionDevice *device = Device(kRelay8);
    ASSERT_NE(device, nullptr);

    const QString plainQuestion = TAppController::ReadAllQuestionText(0);
    const QString counted = plainQuestion + QStringLiteral("\n\n1 of these devices holds changes not yet written: the "
                                                           "read replaces them with what the device holds.");
    ASSERT_EQ(TAppController::ReadAllQuestionText(1), counted);
    const struct {
        const char *how;
        sim::SimRefusal refusal; // None: the password the project holds is refused
        TCMDIState end;
    } cases[] = {
        {"password refused", sim::SimRefusal::None, stCMDIBadPass},
        {"locked", sim::SimRefusal::Locked, stCMDIDeviceLock},
        {"menu open", sim::SimRefusal::Menu, stCMDIActiveMenu},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        if (c.refusal == sim::SimRefusal::None)
            hall->Heslo = QStringLiteral("112233445566");
        else
            device->SetRefusal(c.refusal);
        hall->NastavNazev(-1, QStringLiteral("Lobby"));
        prompt_.Clear();
        ASSERT_EQ(c_->WriteChanges(), 1);
        ASSERT_TRUE(Pump([&] { return Idle() && hall->CMDIState == c.end; }, kWaitHangGuardMs)) << int(hall->CMDIState);
        ASSERT_EQ(hall->Nazev(-1, false), QStringLiteral("Lobby"));

        // Cancel: nothing is read, the name stays as the installer left it.
        prompt_.Clear();
        prompt_.Queue(TPromptAnswer::Cancel);
        EXPECT_EQ(c_->ReadAll(), -1);
        ASSERT_EQ(prompt_.Calls().size(), 1u);
        EXPECT_EQ(prompt_.Calls()[0].text.toStdString(), counted.toStdString());
        EXPECT_EQ(hall->Nazev(-1, false), QStringLiteral("Lobby"));

        // The device takes logins again: Yes reads it and the read replaces the name.
        hall->Heslo = kRelay8Pass;
        device->SetRefusal(sim::SimRefusal::None);
        prompt_.Clear();
        prompt_.Queue(TPromptAnswer::Yes);
        ASSERT_EQ(c_->ReadAll(), 2);
        EXPECT_EQ(prompt_.Calls()[0].text.toStdString(), counted.toStdString());
        ASSERT_TRUE(Pump([&] { return Idle() && hall->MemOBJName.State == MemState::Read; }, 60000));
        EXPECT_EQ(hall->Nazev(-1, false), QStringLiteral("Hall"));
        EXPECT_EQ(hall->CMDIState, stCMDIOff);

        // Nothing waits now: the question as it is without changes.
        prompt_.Clear();
        prompt_.Queue(TPromptAnswer::Cancel);
        EXPECT_EQ(c_->ReadAll(), -1);
        ASSERT_EQ(prompt_.Calls().size(), 1u);
        EXPECT_EQ(prompt_.Calls()[0].text.toStdString(), plainQuestion.toStdString());
    }
}

// "Read all" asked while "Write changes" is writing the device's new name: the change is not yet
// on the device, so the question counts it.
TEST_F(ReadAllQuestionSim, ADeviceBeingWrittenIsCounted)
{
    ASSERT_EQ(c_->CommSetup(), 1);
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
    TZRF8Element *kitchen = k_->Engine().NewIDProcess(nullptr, kRelay2, 0, nullptr, -1);
    ASSERT_NE(kitchen, nullptr);
    kitchen->ArrayIdent = ElementList::Real;
    prompt_.Queue(TPromptAnswer::Yes);
    ASSERT_EQ(c_->ReadAll(), 1);
    ASSERT_TRUE(Pump([&] { return Idle() && kitchen->MemOBJName.State == MemState::Read; }, 60000));
    kitchen->NastavNazev(-1, QStringLiteral("Pantry"));
    ASSERT_EQ(c_->WriteChanges(), 1);
    constexpr int32_t kWriting = MemState::Write | MemState::Writing;
    ASSERT_TRUE(Pump([&] { return (kitchen->MemOBJName.State & kWriting) != 0; }, kWaitHangGuardMs))
        << kitchen->MemOBJName.State;
    prompt_.Clear();
    prompt_.Queue(TPromptAnswer::Cancel);
    EXPECT_EQ(c_->ReadAll(), -1);
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].text.toStdString(), TAppController::ReadAllQuestionText(1).toStdString());
    ASSERT_TRUE(Pump([&] { return Idle() && kitchen->MemOBJName.State == MemState::Read; }, kWaitHangGuardMs));
}

} // namespace
