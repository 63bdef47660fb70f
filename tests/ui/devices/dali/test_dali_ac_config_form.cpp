// The application-controller configuration window against corvane-sim through the program's real
// kernels and command engine: the advanced view's map change writes bits 6-7 of byte 7 alone; the
// write button is offered online after a change, and after a write a cancel keeps what was written
// (in the project and in the device, read back after the program starts again); a cancel without
// write puts the bytes and their state back; the lamp window opens on the undone edits; without a
// controller only the buttons show; and the program's start installs the window behind the popup.
#include "app/DevicePopup.h"
#include "app/ui/AppRun.h"
#include "devices/dali/DaliACSetup.h"
#include "devices/dali/ui/DaliACConfigForm.h"
#include "model/AppSetup.h"
#include "tests/support/SimWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

constexpr int32_t kBus12 = 0x3A3456;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_commissioning.xml";

class DaliACConfigFormSim : public TSimWindowTest {
protected:
    DaliACConfigFormSim() : TSimWindowTest(kBuilding) {}
    void SetUp() override
    {
        savedDbg_ = AppSetup.DbgMode;
        AppSetup.DbgMode = true;
        TSimWindowTest::SetUp();
    }
    void TearDown() override
    {
        TSimWindowTest::TearDown();
        AppSetup.DbgMode = savedDbg_;
    }
    // The kind keeps no channel names: the rest is as the device has it.
    bool Settled(const TZRF8Element *e) const override
    {
        if (k_->Engine().GetLastPrvek() || e->MemBase.State != MemState::Read)
            return false;
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (o->MemConfigState != MemState::Read)
                return false;
        return true;
    }
    // The DALI dimmer made in the project (its kind takes remote commands) and read.
    TZRF8Element *ReadDali(int32_t id)
    {
        if (TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1))
            e->CMDIMode = CMDIModes::Normal;
        return ConnectAndRead(id);
    }
    TDaliCfgLink Link()
    {
        return {[this] { return c_->Connected(); }, nullptr};
    }
    // Chooses a combo row as the user does.
    static void Choose(QComboBox *c, int row)
    {
        c->setCurrentIndex(row);
        emit c->activated(row);
    }
    bool savedDbg_ = false;
};

TEST_F(DaliACConfigFormSim, WriteThenCancelKeepsTheWrittenBytes)
{
    TZRF8Element *e = ReadDali(kBus12);
    ASSERT_NE(e, nullptr);
    TZRF8Object *ac = e->ObjectOfIndex(4);
    ASSERT_GE(ac->MemConfig.size(), 8u);
    const TBytes before = ac->MemConfig;
    ASSERT_EQ(before[7], 0x04); // 4 dimming channels, no repeat, map 0

    {
        TDALIACConfigForm f(e, true, Link());
        f.show();
        auto *advance = W<QPushButton>(f, "AdvanceBitBtn");
        ASSERT_TRUE(advance->isVisible());
        advance->click();
        EXPECT_FALSE(advance->isVisible());
        EXPECT_TRUE(W<QGroupBox>(f, "DaliACcfgDDGroup")->isVisible());
        EXPECT_TRUE(W<QComboBox>(f, "DaliACcfgDevShortAddrCombo")->currentText().startsWith("Mask"));
        EXPECT_FALSE(W<QPushButton>(f, "WriteButton")->isVisible());

        // The map writes bits 6-7 of byte 7 only; the channel count stays.
        Choose(W<QComboBox>(f, "DaliACcfgDDMapCombo"), 2);
        EXPECT_EQ(ac->MemConfig[7], 0x84);
        EXPECT_EQ(ac->MemConfigState, MemState::Changed);
        auto *write = W<QPushButton>(f, "WriteButton");
        ASSERT_TRUE(write->isVisible());
        write->click();
        EXPECT_EQ(ac->MemConfigState, MemState::ToWrite);
        EXPECT_FALSE(write->isVisible());
        ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek() && ac->MemConfigState == MemState::Read; },
                         kWaitHangGuardMs))
            << ac->MemConfigState;
        f.reject();
    }
    // The cancel after the write keeps what the device now holds.
    EXPECT_EQ(ac->MemConfig[7], 0x84);
    EXPECT_EQ(ac->MemConfigState, MemState::Read);

    // A cancel of an unwritten change puts the bytes and their state back.
    {
        TDALIACConfigForm f(e, true, Link());
        f.show();
        W<QPushButton>(f, "AdvanceBitBtn")->click();
        W<QCheckBox>(f, "DaliACcfgDDActiveBox3")->click();
        EXPECT_EQ(ac->MemConfig[6], before[6] & ~0x04); // channel 3 loses its DALI access
        Choose(W<QComboBox>(f, "DaliACcfgDDRepArcCombo"), 2);
        EXPECT_EQ(ac->MemConfig[7], 0xA4);
        f.reject();
    }
    EXPECT_EQ(ac->MemConfig[6], before[6]);
    EXPECT_EQ(ac->MemConfig[7], 0x84);
    EXPECT_EQ(ac->MemConfigState, MemState::Read);

    // The device holds the write: read back after the program starts again.
    StopProgram();
    StartProgram();
    TZRF8Element *again = ReadDali(kBus12);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(4)->MemConfig[7], 0x84);
}

// A write and then another change: cancel goes back to the written bytes with the write still
// requested, so the write is not dropped.
TEST_F(DaliACConfigFormSim, CancelAfterWriteAndNewEditKeepsTheWritePending)
{
    TZRF8Element *e = ReadDali(kBus12);
    ASSERT_NE(e, nullptr);
    TZRF8Object *ac = e->ObjectOfIndex(4);
    c_->ConnectToggle(); // the engine stops sending: the write stays requested
    ASSERT_TRUE(Pump([&] { return !c_->Connected(); }, kWaitHangGuardMs));
    {
        TDALIACConfigForm f(e, true, Link());
        f.show();
        W<QPushButton>(f, "AdvanceBitBtn")->click();
        Choose(W<QComboBox>(f, "DaliACcfgDDMapCombo"), 1);
        W<QPushButton>(f, "WriteButton")->click();
        Choose(W<QComboBox>(f, "DaliACcfgDDMapCombo"), 3);
        EXPECT_EQ(ac->MemConfig[7], 0xC4);
        f.reject();
    }
    EXPECT_EQ(ac->MemConfig[7], 0x44);
    EXPECT_EQ(ac->MemConfigState, MemState::ToWrite);
}

// The lamp window opens on the controller as it was before the window's unconfirmed power-on
// edit; OK keeps edits made afterwards and marks the device for the trees.
TEST_F(DaliACConfigFormSim, LampWindowOpensOnTheUndoneEdits)
{
    TZRF8Element *e = ReadDali(kBus12);
    ASSERT_NE(e, nullptr);
    TZRF8Object *ac = e->ObjectOfIndex(4);
    const TBytes before = ac->MemConfig;
    TDALIACConfigForm f(e, false, Link());
    f.show();
    auto *mode = W<QComboBox>(f, "DALICfgPOnModeCombo");
    ASSERT_GE(mode->count(), 2);
    Choose(mode, 1);
    ASSERT_NE(ac->MemConfig, before);
    TBytes seen;
    QString seenTitle;
    f.RunDialog = [&](QDialog &d) {
        seen = ac->MemConfig;
        seenTitle = d.objectName();
        return int(QDialog::Rejected);
    };
    W<QPushButton>(f, "DALICfgBtn")->click();
    EXPECT_EQ(seenTitle, "TDaliCfgForm");
    EXPECT_EQ(seen, before);
    EXPECT_FALSE(W<QPushButton>(f, "WriteButton")->isVisible()); // offline
    Choose(mode, 1);
    const TBytes edited = ac->MemConfig;
    e->ZmenaZobrazeni = false;
    ASSERT_TRUE(f.Confirm());
    EXPECT_EQ(ac->MemConfig, edited);
    EXPECT_TRUE(bool(e->ZmenaZobrazeni));
}

// A device without controller: only the buttons; OK marks the device changed.
TEST(DaliACConfigForm, WithoutControllerOnlyTheButtonsShow)
{
    TZRF8Element e;
    e.ID = 0x3A1200;
    e.IDNum = e.ObjNum = 1;
    e.CheckObjectCount(true, true, false);
    e.ObjectOfIndex(0)->MemConfig = {0x04, 0x80};
    TDALIACConfigForm f(&e, true, TDaliCfgLink{});
    f.show();
    EXPECT_FALSE(f.Setup().HasController());
    for (const char *g : {"DALICfgGroup", "DaliACcfgGroup", "DaliACcfgDDGroup", "DaliACStateGroup"})
        EXPECT_FALSE(W<QGroupBox>(f, g)->isVisible()) << g;
    EXPECT_FALSE(W<QPushButton>(f, "AdvanceBitBtn")->isVisible());
    e.ZmenaZobrazeni = false;
    EXPECT_TRUE(f.Confirm());
    EXPECT_TRUE(bool(e.ZmenaZobrazeni));
}

// The program's start installs the window behind the device popup's controller item.
TEST(DaliACConfigForm, StartUpInstallsTheWindowBehindThePopup)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    TZRF8Element e;
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(PopupOperations().Has(TPopupOp::ShowDaliACConfigForm, &e));
    }
    EXPECT_FALSE(PopupOperations().Has(TPopupOp::ShowDaliACConfigForm, &e));
    SetPrompt(nullptr);
}

} // namespace
