// Each fault setting of the simulator, seen from a raw client on the pseudo-terminal.
#include "simtests/SimFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace simtest;

TEST_F(SimPty, BadChecksumsOnEveryDataFrameButNotOnAnswers)
{
    sim_->UpdateFaults([](sim::Faults &f) { f.badChecksums = true; });
    EXPECT_EQ(Ask(":S06FA\r"), ":S.\r");
    const std::string report = client_.NextFrame();
    EXPECT_EQ(report, ":S0609F2\r");
    EXPECT_FALSE(ChecksumOk(report));
    sim_->SetReg(4, 'T');
    const std::string tick = client_.NextFrame(300);
    ASSERT_TRUE(IsTick(tick)) << tick;
    EXPECT_FALSE(ChecksumOk(tick));
}

TEST_F(SimPty, BusyAndOffAnswersByFrameType)
{
    sim_->UpdateFaults([](sim::Faults &f) {
        f.busyTypes = "*";
        f.offTypes = "S";
    });
    EXPECT_EQ(Ask(Frame('*', "05010012345"
                             "6")),
              ":*@\r");
    EXPECT_EQ(Ask(":S06FA\r"), ":S?\r");
    EXPECT_EQ(client_.NextFrame(60), "");
    EXPECT_TRUE(sim_->Transmitted().empty());
    // Cleared, both types work again.
    sim_->SetFaults({});
    EXPECT_EQ(Ask(":S06FA\r"), ":S.\r");
    EXPECT_EQ(client_.NextFrame(), ":S0609F1\r");
}

TEST_F(SimPty, RejectedAndIgnoredRegisters)
{
    sim_->UpdateFaults([](sim::Faults &f) {
        f.rejectRegisters = {0xFF, 4};
        f.ignoreRegisters = {6};
    });
    EXPECT_EQ(Ask(":SFF01\r"), ":S!\r");   // firmware 9 would have it
    EXPECT_EQ(Ask(":S0454A8\r"), ":S!\r"); // a write is rejected alike
    EXPECT_EQ(sim_->Reg(4), 0);
    EXPECT_EQ(Ask(":S06FA\r", 100), ""); // no answer, no report
    EXPECT_EQ(Ask(":S07F9\r"), ":S.\r"); // the others answer as ever
    EXPECT_EQ(client_.NextFrame(), ":S0740B9\r");
}

TEST_F(SimPty, SilentTransceiverReadsButNeverWrites)
{
    sim_->SetReg(4, 'U');
    sim_->UpdateFaults([](sim::Faults &f) { f.silent = true; });
    client_.FramesFor(20); // whatever was already on its way
    EXPECT_TRUE(client_.Write(":S0454A8\r"));
    EXPECT_TRUE(client_.Write(Frame('*', "05010012345"
                                         "6")));
    EXPECT_TRUE(client_.FramesFor(300).empty());
    // The frames were still read and carried out.
    EXPECT_TRUE(WaitUntil([&] { return sim_->ReceivedFrames().size() == 2; }));
    EXPECT_EQ(sim_->Reg(4), 0x54);
    EXPECT_EQ(sim_->Transmitted().size(), 1u);
}

TEST_F(SimPty, GarbageBeforeEveryFrame)
{
    sim_->UpdateFaults([](sim::Faults &f) { f.garbage = true; });
    EXPECT_EQ(Ask(":S06FA\r"), ":S.\r");
    EXPECT_EQ(client_.NextFrame(), ":S0609F1\r");
    const std::string junk("q\0w\rjk", 6);
    EXPECT_EQ(client_.Raw(), junk + ":S.\r" + junk + ":S0609F1\r");
}

TEST_F(SimPty, GarbageOfAnyText)
{
    // 300 characters with neither ":" nor CR before a frame.
    const std::string junk(300, 'x');
    sim_->UpdateFaults([&](sim::Faults &f) {
        f.garbage = true;
        f.garbageText = junk;
    });
    EXPECT_TRUE(client_.Write(":S06FA\r"));
    client_.Pump(100);
    EXPECT_EQ(client_.Raw(), junk + ":S.\r" + junk + ":S0609F1\r");
}

TEST_F(SimPtyClocked, SplitFramesArriveInTwoPieces)
{
    sim_->UpdateFaults([](sim::Faults &f) {
        f.splitFrames = true;
        f.splitDelayMs = 200;
    });
    EXPECT_TRUE(client_.Write(":S06FA\r"));
    // The first half of ":S.\r" comes at once; the rest waits for the clock.
    for (int i = 0; i < 100 && client_.Raw().size() < 2; ++i)
        client_.Pump(20, true);
    EXPECT_EQ(client_.Raw(), ":S");
    sim_->AdvanceClock(199);
    client_.Pump(50);
    EXPECT_EQ(client_.Raw(), ":S");
    sim_->AdvanceClock(1);
    EXPECT_EQ(client_.NextFrame(), ":S.\r");
    // The register report follows the answer, split the same way.
    sim_->AdvanceClock(200);
    EXPECT_EQ(client_.NextFrame(), ":S0609F1\r");
}

TEST_F(SimPtyClocked, AnswersCanBeDelayed)
{
    sim_->UpdateFaults([](sim::Faults &f) { f.answerDelayMs = 80; });
    EXPECT_TRUE(client_.Write(":S06FA\r"));
    ASSERT_TRUE(WaitUntil([&] { return sim_->ReceivedFrames().size() == 1; }));
    sim_->AdvanceClock(79);
    EXPECT_EQ(client_.NextFrame(50), "");
    sim_->AdvanceClock(1);
    EXPECT_EQ(client_.NextFrame(), ":S.\r");
    EXPECT_EQ(client_.NextFrame(), ":S0609F1\r");
}

TEST_F(SimPty, NoEchoSendsOnAirButReportsNothing)
{
    SnifferOn('T');
    sim_->UpdateFaults([](sim::Faults &f) { f.noEcho = true; });
    EXPECT_EQ(Ask(Frame('*', "05010012345"
                             "6")),
              ":*.\r");
    EXPECT_EQ(client_.NextNonTick(200), "");
    EXPECT_EQ(sim_->Transmitted().size(), 1u);
}

TEST_F(SimPty, VanishingPortAndItsReturnUnderTheSameLink)
{
    // A fixture of its own, with a symbolic link that follows the pty.
    TearDown();
    // In the run's temporary folder, and removed however the test ends.
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string link = QFile::encodeName(dir.filePath(QStringLiteral("ttySIM"))).toStdString();
    sim::SimOptions o;
    o.ptyLink = link;
    StartSim(o);
    client_.Close();
    ASSERT_TRUE(client_.OpenPty(link));
    EXPECT_EQ(sim_->PortPath(), link);
    EXPECT_EQ(sim_->ComSetupString(), "COM " + link);
    EXPECT_EQ(Ask(":S06FA\r"), ":S.\r");
    EXPECT_EQ(client_.NextFrame(), ":S0609F1\r");

    const std::string oldPath = sim_->PtyPath();
    sim_->VanishPort();
    client_.Pump(200);
    EXPECT_TRUE(client_.PeerGone());
    EXPECT_EQ(sim_->PtyPath(), "");
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0); // the link is gone with the port

    sim_->RestorePort();
    RawClient again;
    ASSERT_TRUE(again.OpenPty(link));
    ASSERT_TRUE(WaitUntil([&] { return sim_->PtyClientConnected(); }));
    again.Write(":S07F9\r");
    EXPECT_EQ(again.NextFrame(), ":S.\r");
    EXPECT_EQ(again.NextFrame(), ":S0740B9\r");
    again.Close();
    sim_->Stop();
}
