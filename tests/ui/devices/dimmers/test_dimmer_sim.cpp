// The dimmers against corvane-sim through the program's real kernels and command engine: the
// building's dimmers are made as the elements and definitions their IDs and firmware give, a
// level sent to a channel of the newer dimmer is followed while it ramps until two readings
// agree, and a wall button linked to it in the newer link window with "dim up and down, own ramp
// 2 s up" is written, read back after the program starts again and shown as it was chosen.
#include "app/ui/AppRun.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/ReceiverState.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/ui/DimmSens2Form.h"
#include "model/LinkRecord.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/support/SteppedDeviceClock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int32_t kDimmerV3 = 0x390101, kDimmerV2 = 0x250202, kButton = 0xBF2001;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dimmer_building.xml";

class DimmerSim : public TSimWindowTest {
protected:
    DimmerSim() : TSimWindowTest(kBuilding) {}
    // In this process, so that a test can set the devices' clock.
    bool InProcess() const override { return true; }
};

TEST_F(DimmerSim, BuildingDimmersAreReadAsTheirDefinition)
{
    const std::vector<TZRF8Element *> d = ConnectAndRead({kDimmerV3, kDimmerV2});
    ASSERT_EQ(d.size(), 2u);
    auto *v3 = dynamic_cast<TZRF8ElementDimm1 *>(d[0]);
    auto *v2 = dynamic_cast<TZRF8ElementDimm1 *>(d[1]);
    ASSERT_NE(v3, nullptr);
    ASSERT_NE(v2, nullptr);
    EXPECT_TRUE(v3->isDimmDefineV3());
    EXPECT_FALSE(v2->isDimmDefineV3());
    EXPECT_EQ(v3->ObjectOfIndex(0)->MemConfig.size(), 11u);
    EXPECT_EQ(v2->ObjectOfIndex(0)->MemConfig.size(), 7u);
    EXPECT_EQ(v3->Nazev(0, false), QStringLiteral("Ceiling"));
    EXPECT_EQ(v3->Nazev(2, false), QStringLiteral("DALI controller"));
}

// 0 to 40 % with a 2 s rise takes 0.8 s: readings on the way differ, so the channel is read
// again each second until two agree at the level; only then does the control follow it, once.
// The device's time moves on 200 ms with each look at its clock, so a reading falls on the way.
TEST_F(DimmerSim, LevelCommandIsFollowedWhileItRampsUntilSettled)
{
    TSteppedDeviceClock deviceClock(200);
    TZRF8Element *e = ConnectAndRead(kDimmerV3);
    ASSERT_NE(e, nullptr);
    TZRF8Object *ch = e->ObjectOfIndex(0);
    TReceiverStateFollow follow(4, true);
    ASSERT_TRUE(follow.SendCommand(ch, 0, {0x03, 0x03, 80, 0x33}, 1800, 0, 80));
    std::vector<int32_t> seen;
    int32_t follows = 0;
    const bool settled = Pump(
        [&] {
            if (ch->MemStateState == MemState::Read && ch->MemState.size() >= 7) {
                if (seen.empty() || seen.back() != ch->MemState[1])
                    seen.push_back(ch->MemState[1]);
            }
            follow.Tick(ch, 0, true);
            follows += follow.TakeFollow(0) ? 1 : 0;
            return follow.Channel(0).ReadStateStable >= 2;
        },
        15000);
    ASSERT_TRUE(settled);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 80);
    EXPECT_EQ(ch->MemState[6], 80) << "the level it ramped to";
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int32_t v) { return v > 0 && v < 80; }))
        << "a reading on the way up";
    EXPECT_EQ(follows, 1);
    EXPECT_FALSE(follow.TakeFollow(0));
}

// Chooses the list item of a value as a user does.
void Choose(QComboBox *c, int value)
{
    const int i = c->findData(value);
    ASSERT_GE(i, 0) << c->objectName().toStdString() << " has no " << value;
    c->setCurrentIndex(i);
    emit c->activated(i);
}

TBytes LinkBytes(const TZRF8Mem &tx, int32_t addr) { return TBytes(tx.Mem.begin() + addr, tx.Mem.begin() + addr + 16); }

TEST_F(DimmerSim, ButtonLinkedToDimUpWithOwnRampIsWrittenAndReadBack)
{
    TZRF8Element *dimmer = ConnectAndRead(kDimmerV3);
    ASSERT_NE(dimmer, nullptr);
    // The links tab's item for a link out of the channel; none out of the DALI controller.
    EXPECT_GE(dimmer->OutputLinkAble(dimmer->ObjectOfIndex(0), 0), 0);
    EXPECT_LT(dimmer->OutputLinkAble(dimmer->ObjectOfIndex(2), 0), 0);
    auto button = TZRF8InitElement::NewElement(kButton, 0);
    ASSERT_NE(button, nullptr);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    TZRF8TxRec *rec = dimmer->NewSens(dimmer->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    {
        TDimmSens2Form form(dimmer, rec, button->Objects, true, true);
        form.show();
        EXPECT_FALSE(form.OkButton()->isEnabled()) << "a new link has no action yet";
        EXPECT_EQ(W<QWidget>(form, "CurReleBox3")->isVisible(), false) << "no box for the DALI controller";
        W<QAbstractButton>(form, "BSOn1Box")->click(); // one button of the wall button
        ASSERT_TRUE(form.Choice(0)->isEnabled());
        form.Choice(0)->click(); // dim up and down
        W<QRadioButton>(form, "UserRampRadioButton")->click();
        ASSERT_TRUE(W<QComboBox>(form, "RiseTimeCombo")->isEnabled());
        Choose(W<QComboBox>(form, "RiseTimeCombo"), 0xF00 + 3 * 16); // 2 s up
        Choose(W<QComboBox>(form, "DecayTimeCombo"), 0xF000 + 2);    // 1 s down
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const int32_t addr = rec->Adresa;
    const TBytes written = LinkBytes(dimmer->MemTx, addr);
    // Channel 1, dim up and down at 100 %, own ramp 2 s / 1 s in the V3 layout.
    EXPECT_EQ(TBytes(written.begin() + 7, written.end()),
              (TBytes{0x01, 0x40, 0xC8, 0x00, 0x32, 0xE0, 0x00, 0x00, 0xFF}));
    ASSERT_TRUE(WriteAndWait(dimmer));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kDimmerV3);
    ASSERT_NE(again, nullptr);
    ASSERT_GE(again->MemTx.Usable(), addr + 16);
    EXPECT_EQ(LinkBytes(again->MemTx, addr), written);
    TZRF8TxRec *back = LinkAt(again, addr);
    ASSERT_NE(back, nullptr);
    auto button2 = TZRF8InitElement::NewElement(kButton, 0);
    TDimmSens2Form form(again, back, button2->Objects, true, true);
    form.show();
    EXPECT_TRUE(form.Choice(0)->isChecked());
    EXPECT_TRUE(W<QRadioButton>(form, "UserRampRadioButton")->isChecked());
    EXPECT_EQ(W<QComboBox>(form, "RiseTimeCombo")->currentData().toInt(), 0xF30);
    EXPECT_EQ(W<QComboBox>(form, "DecayTimeCombo")->currentData().toInt(), 0xF002);
    EXPECT_TRUE(W<QComboBox>(form, "ValCombo")->isEnabled());
    EXPECT_EQ(W<QComboBox>(form, "ValCombo")->currentData().toInt(), 200);
    EXPECT_TRUE(form.Model().View().Debug.endsWith(QStringLiteral("[defV3]")));
}

// A pair of buttons linked to "dim up and down with two buttons" in a V3 record: overwriting the
// level by holding the buttons is on at first (byte 12 bit 2) and reaches the dimmer so; opened
// again, the installer unticks it, and the bit is cleared in the record and on the dimmer.
TEST_F(DimmerSim, OverwriteByHoldingUntickedInAV3RecordIsClearedAndWritten)
{
    TZRF8Element *dimmer = ConnectAndRead(kDimmerV3);
    ASSERT_NE(dimmer, nullptr);
    auto *device = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kDimmerV3));
    ASSERT_NE(device, nullptr);
    auto button = TZRF8InitElement::NewElement(kButton, 0);
    ASSERT_NE(button, nullptr);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    TZRF8TxRec *rec = dimmer->NewSens(dimmer->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    {
        TDimmSens2Form form(dimmer, rec, button->Objects, true, true);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        W<QAbstractButton>(form, "BSOff1Box")->click();
        ASSERT_TRUE(form.Choice(9)->isEnabled());
        form.Choice(9)->click(); // dim up and down with two buttons
        auto *save = W<QCheckBox>(form, "SaveEnBox");
        ASSERT_TRUE(save->isVisible());
        EXPECT_TRUE(save->isChecked());
        EXPECT_TRUE(save->isEnabled());
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const int32_t addr = rec->Adresa;
    // Channel 1, dim up and down with two buttons at 100 %, overwriting by holding on (V3 layout).
    TBytes before = LinkBytes(dimmer->MemTx, addr);
    ASSERT_EQ(TBytes(before.begin() + 7, before.end()), (TBytes{0x01, 0x41, 0xC8, 0x00, 0x33, 0xC4, 0x00, 0x00, 0xFF}));
    ASSERT_TRUE(WriteAndWait(dimmer));
    ASSERT_EQ(device->MemoryImage(7).at(size_t(addr + 12)), 0xC4);

    {
        TDimmSens2Form form(dimmer, rec, button->Objects, true, true);
        form.show();
        ASSERT_TRUE(form.Choice(9)->isChecked());
        auto *save = W<QCheckBox>(form, "SaveEnBox");
        ASSERT_TRUE(save->isVisible() && save->isEnabled());
        ASSERT_TRUE(save->isChecked());
        // Unticked, ticked again and unticked: the box keeps each choice.
        save->click();
        EXPECT_FALSE(save->isChecked());
        save->click();
        EXPECT_TRUE(save->isChecked());
        save->click();
        EXPECT_FALSE(save->isChecked());
        // A locked link is not overwritten by holding: the box is clear and cannot be ticked.
        auto *lock = W<QCheckBox>(form, "LockBox");
        lock->click();
        EXPECT_FALSE(save->isEnabled());
        lock->click();
        EXPECT_TRUE(save->isEnabled());
        // An action without overwriting by holding does not offer the box.
        ASSERT_TRUE(form.Choice(10)->isEnabled());
        form.Choice(10)->click(); // on and off with two buttons
        EXPECT_FALSE(save->isVisible());
        form.Choice(9)->click();
        ASSERT_TRUE(save->isVisible());
        EXPECT_FALSE(save->isChecked());
        EXPECT_TRUE(form.Model().View().Debug.endsWith(QStringLiteral("[defV3]")));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    before[12] = 0xC0; // only the bit of overwriting by holding
    EXPECT_EQ(LinkBytes(dimmer->MemTx, addr), before);
    ASSERT_TRUE(WriteAndWait(dimmer));
    const sim::Bytes table = device->MemoryImage(7);
    EXPECT_EQ(TBytes(table.begin() + addr, table.begin() + addr + 16), before);
    // Opened once more: the box shows what the device now holds.
    TDimmSens2Form form(dimmer, rec, button->Objects, true, true);
    form.show();
    EXPECT_FALSE(W<QCheckBox>(form, "SaveEnBox")->isChecked());
}

TEST(DimmerWindowsWiring, StartUpInstallsTheNewerLinkWindow)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasLinkWindowOpener(TZRF8ElementDimm1::LinkFormNew));
    }
    EXPECT_FALSE(HasLinkWindowOpener(TZRF8ElementDimm1::LinkFormNew));
    SetPrompt(nullptr);
}

} // namespace
