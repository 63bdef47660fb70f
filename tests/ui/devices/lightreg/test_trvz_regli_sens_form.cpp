// The regulator link window of the second-generation light sensors on the screen, with a wall
// button as the sender: both languages fit with every text found; "on: automatic, off: low level"
// made through the widgets writes its bytes; the dimm-fixed action fixes the on and off groups and
// leaves only the initial level; a first-layout record keeps its layout with the motion coupling
// and output offset; the special function shows its groups and writes its bytes; a
// record the window cannot write back is shown with OK refused.
// The start-up installs the window, and the element's SensEdit on a regulator opens it. Against
// corvane-sim: the same link written, read back after the program starts again, shown as written,
// and the simulated regulator follows the button. With FENDRAL_SCREENSHOTS set (under a real X
// server) the window is saved there.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/TrVz2Element.h"
#include "devices/lightreg/ui/TrVz2RegliSensForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/unit/radio_keys_fixture.h"
#include "tests/ui/devices/lightreg/lightreg_link_test_util.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <functional>

namespace {

constexpr int32_t kButton = 0xBF2002;
constexpr int32_t kSensor = 0x9E1020;

TZRF8Object *FirstRegulator(TZRF8Element &e)
{
    for (int32_t i = 0; i < 8; ++i)
        if (TZRF8Object *o = e.ObjectOfIndex(i); o && (o->ObjType == 19 || o->ObjType == 20))
            return o;
    return nullptr;
}

// "On: automatic, off: low level" through the window's widgets.
void MakeAutoLow(TTrVz2RegliSensForm &form)
{
    ChooseButtonPair(form);
    ASSERT_NE(form.Choice(1), nullptr);
    form.Choice(1)->click();
    ASSERT_TRUE(form.Choice(1)->isChecked());
    Choose(W<QComboBox>(form, "PIROnCombo"), 1);
    Choose(W<QComboBox>(form, "PIROffCombo"), 3);
}

class TrVz2RegliSensFormTest : public TFormsTest {
protected:
    std::unique_ptr<TZRF8Element> sensor, button;
    TZRF8TxRec *rec = nullptr;

    // The second-generation sensor with two regulators of the second kind, and a new link from a
    // wall button to its first regulator.
    void MakeDevices()
    {
        sensor = Make(kSensor, "Office");
        sensor->MemBase.Mem.resize(40, 0);
        sensor->MemBase.Mem[14] = 0x01;
        sensor->MemBase.Mem[15] = 0x28;
        sensor->MemBase.Mem[16] = 10;
        sensor->MemBase.Length = 40;
        sensor->GetFWParams(true);
        GiveEmptyLinkTable(*sensor);
        button = Make(kButton, "Hall");
        TZRF8Object *regulator = FirstRegulator(*sensor);
        ASSERT_NE(regulator, nullptr);
        rec = sensor->NewSens(regulator, button->Objects);
        ASSERT_NE(rec, nullptr);
    }
};

TEST_F(TrVz2RegliSensFormTest, AutomaticOnLowOffThroughTheWidgetsInBothLanguages)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        MakeDevices();
        TTrVz2RegliSensForm form(sensor.get(), rec, button->Objects);
        form.show();
        MakeAutoLow(form);
        auto *level = W<QCheckBox>(form, "PIROnNewLevel");
        EXPECT_FALSE(level->isEnabled()); // the link's level only for dimming
        EXPECT_TRUE(W<QComboBox>(form, "DimmTimeOnCombo")->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "RegliModeDescGroup")->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "PirRegDisabledGroup")->isVisible());
        auto *rewrite = W<QCheckBox>(form, "ActionSaveBox");
        EXPECT_TRUE(rewrite->isEnabled());
        EXPECT_TRUE(rewrite->isChecked());
        // The second regulator's box is there, unticked.
        auto *second = W<QCheckBox>(form, "CurReleBox2");
        EXPECT_TRUE(second->isVisible());
        EXPECT_FALSE(second->isChecked());
        EXPECT_EQ(form.findChild<QCheckBox *>(QStringLiteral("CurReleBox3")), nullptr);
        Check(form, "regulator link window");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "regulator-link.png");
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
        EXPECT_EQ(Bytes(*rec, 7, 15), (std::vector<int32_t>{1 << FirstRegulator(*sensor)->Index, 0x71, 0xC0, 0xB9, 0x00,
                                                            0x01, 0x03, 0x4B, 0x41}));
    }
}

TEST_F(TrVz2RegliSensFormTest, DimmFixedActionLeavesOnlyTheInitialLevel)
{
    MakeDevices();
    TTrVz2RegliSensForm form(sensor.get(), rec, button->Objects);
    form.show();
    ChooseButtonPair(form);
    ASSERT_NE(form.Choice(3), nullptr);
    form.Choice(3)->click(); // 0x77
    EXPECT_FALSE(W<QWidget>(form, "PIROnGroup")->isEnabled());
    EXPECT_FALSE(W<QWidget>(form, "PIROffGroup")->isEnabled());
    EXPECT_EQ(W<QComboBox>(form, "PIROnCombo")->currentData().toInt(), 5);
    EXPECT_FALSE(W<QWidget>(form, "LightLevelEdit")->isVisible());
    auto *init = W<QComboBox>(form, "InitLevelCombo");
    ASSERT_TRUE(init->isVisible());
    ASSERT_TRUE(init->isEnabled());
    EXPECT_TRUE(W<QSlider>(form, "InitLevelTrack")->isVisible());
    Choose(init, 100);
    W<QAbstractButton>(form, "InitLevelBtn")->click(); // 100 -> 20
    EXPECT_EQ(init->currentData().toInt(), 20);
    Check(form, "dimm-fixed action");
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    EXPECT_EQ(Bytes(*rec, 8, 15), (std::vector<int32_t>{0x77, 0xC0, 20, 0x00, 0x0D, 0x0D, 0x4B, 0x41}));
}

TEST_F(TrVz2RegliSensFormTest, SpecialFunctionShowsItsGroupsAndWritesItsBytes)
{
    MakeDevices();
    TTrVz2RegliSensForm form(sensor.get(), rec, button->Objects);
    form.show();
    ChooseButtonPair(form);
    auto *special = W<QWidget>(form, "SpecialPanel");
    EXPECT_FALSE(special->isVisible());
    ASSERT_NE(form.Choice(11), nullptr);
    ASSERT_TRUE(form.Choice(11)->isEnabled());
    form.Choice(11)->click(); // 0x79
    ASSERT_TRUE(special->isVisible());
    EXPECT_FALSE(W<QWidget>(form, "PIROnGroup")->isVisible());
    EXPECT_FALSE(W<QWidget>(form, "PIROffGroup")->isVisible());
    EXPECT_FALSE(W<QWidget>(form, "LevelGroup")->isVisible());
    // The dimm time as the setting written, with its default value.
    Choose(W<QComboBox>(form, "SpecialConfigParamNameCombo"), 0x200E0000);
    Check(form, "special function");
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    EXPECT_EQ(Bytes(*rec, 8, 15), (std::vector<int32_t>{0x79, 0xC0, 0x20, 0x0E, 47, 0x00, 0x00, 0x00}));
}

TEST_F(TrVz2RegliSensFormTest, FirstLayoutRecordKeepsItsLayoutWithCouplingAndOffset)
{
    // Regulators of the first kind on a device with second-generation regulation: their record
    // stays in the first layout, with the motion coupling and output offset lists.
    MakeDevices();
    for (int32_t i = 0; i < 8; ++i)
        if (TZRF8Object *o = sensor->ObjectOfIndex(i); o && o->ObjType == 20)
            o->ObjType = 19;
    TZRF8TxRec *first = sensor->NewSens(FirstRegulator(*sensor), button->Objects);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetRecData(9, 0xFF), 0x00);
    TTrVz2RegliSensForm form(sensor.get(), first, button->Objects);
    form.show();
    ChooseButtonPair(form);
    EXPECT_TRUE(form.Model().Regli1Mode());
    ASSERT_TRUE(W<QWidget>(form, "PirRegDisabledGroup")->isVisible());
    ASSERT_TRUE(W<QWidget>(form, "OffsetDisabledGroup")->isVisible());
    EXPECT_FALSE(W<QComboBox>(form, "DimmTimeOnCombo")->isVisible());
    EXPECT_TRUE(W<QWidget>(form, "LightLevelEdit")->isVisible());
    Choose(W<QComboBox>(form, "PirRegDisabledCombo"), 1);
    Choose(W<QComboBox>(form, "OffsetDisabledCombo"), 2);
    Check(form, "first layout");
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    EXPECT_EQ(Bytes(*first, 8, 15), (std::vector<int32_t>{0x71, 0x06, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}));
}

// In the first layout the coupling and offset belong to the link, whichever action shows them:
// set beside 0x71, they are the special function's on side, and back again.
TEST_F(TrVz2RegliSensFormTest, CouplingAndOffsetFollowTheLinkBetweenActions)
{
    MakeDevices();
    const std::vector<int32_t> firstLayout{0x71, 0x00, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41};
    for (size_t i = 0; i < firstLayout.size(); ++i)
        rec->SetRecData(8 + int32_t(i), firstLayout[i]);
    TTrVz2RegliSensForm form(sensor.get(), rec, button->Objects);
    form.show();
    ChooseButtonPair(form);
    ASSERT_TRUE(W<QWidget>(form, "PirRegDisabledGroup")->isVisible());
    Choose(W<QComboBox>(form, "PirRegDisabledCombo"), 2);
    form.Choice(11)->click(); // 0x79
    EXPECT_EQ(W<QComboBox>(form, "SOnPirRegDisabledCombo")->currentData().toInt(), 2);
    Choose(W<QComboBox>(form, "SOnOffsetDisabledCombo"), 1);
    form.Choice(1)->click(); // 0x71
    EXPECT_EQ(W<QComboBox>(form, "PirRegDisabledCombo")->currentIndex(), 2);
    EXPECT_EQ(W<QComboBox>(form, "OffsetDisabledCombo")->currentIndex(), 1);
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    EXPECT_EQ(Bytes(*rec, 8, 9), (std::vector<int32_t>{0x71, 0x09}));
}

TEST_F(TrVz2RegliSensFormTest, RecordItCannotWriteBackIsOnlyShown)
{
    MakeDevices();
    // A sensor whose regulators read only the first layout (no feature word, regulators of the
    // first kind), holding a record in the second layout: writing it back would move its bytes.
    sensor->ID = 0xEE1020;
    for (int32_t i = 0; i < 8; ++i)
        if (TZRF8Object *o = sensor->ObjectOfIndex(i); o && o->ObjType == 20)
            o->ObjType = 19;
    const std::vector<int32_t> stored{0x71, 0xC3, 0x10, 0x01, 0x0D, 0x03, 0x04, 0x05};
    for (size_t i = 0; i < stored.size(); ++i)
        rec->SetRecData(8 + int32_t(i), stored[i]);
    rec->State = TXREC_NEWx;
    TTrVz2RegliSensForm form(sensor.get(), rec, button->Objects);
    form.show();
    W<QAbstractButton>(form, "BSOn1Box")->click();
    EXPECT_TRUE(W<QLabel>(form, "ReadOnlyLabel")->isVisible());
    EXPECT_FALSE(form.Choice(1)->isEnabled());
    auto *ok = W<QPushButton>(form, "OKButton");
    EXPECT_FALSE(ok->isEnabled());
    ok->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(Bytes(*rec, 8, 15), stored);
    EXPECT_EQ(rec->State, TXREC_NEWx);
}

class TrVz2RegliSensSim : public TSimWindowTest {
protected:
    TrVz2RegliSensSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml") {}
    bool InProcess() const override { return true; }

    // The simulated regulator's mode byte, once it satisfies the test (or the last seen).
    int32_t RegulatorState(int index, const std::function<bool(int32_t)> &want)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(uint32_t(kSensor)));
        EXPECT_NE(d, nullptr);
        int32_t b0 = -1;
        if (d)
            WaitFor(
                [&] {
                    const sim::SimObject o = d->Object(index);
                    b0 = o.state.empty() ? -1 : o.state[0];
                    return want(b0);
                },
                kWaitHangGuardMs);
        return b0;
    }
};

TEST_F(TrVz2RegliSensSim, AutomaticOnLowOffIsWrittenReadBackAndFollowed)
{
    constexpr int32_t kWallButton = 0xBF3003;
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    auto wall = NewWallButton(kWallButton);
    ASSERT_NE(wall, nullptr);
    TZRF8Object *regulator = FirstRegulator(*e);
    ASSERT_NE(regulator, nullptr);
    const int regIndex = regulator->Index;
    TZRF8TxRec *rec = e->NewSens(regulator, wall->Objects);
    ASSERT_NE(rec, nullptr);
    {
        TTrVz2RegliSensForm form(e, rec, wall->Objects);
        form.show();
        MakeAutoLow(form);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const std::vector<int32_t> written = Bytes(*rec, 0, 15);
    EXPECT_EQ(std::vector<int32_t>(written.begin() + 7, written.end()),
              (std::vector<int32_t>{1 << regIndex, 0x71, 0xC0, 0xB9, 0x00, 0x01, 0x03, 0x4B, 0x41}));
    const int32_t addr = rec->Adresa;
    TZRF8Element *again = WriteRestartAndRead(e, kSensor);
    ASSERT_NE(again, nullptr);
    TZRF8TxRec *back = LinkAt(again, addr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes(*back, 0, 15), written);
    {
        TTrVz2RegliSensForm form(again, back, wall->Objects);
        form.show();
        EXPECT_TRUE(form.Choice(1)->isChecked());
        EXPECT_EQ(W<QComboBox>(form, "PIROnCombo")->currentData().toInt(), 1);
        EXPECT_EQ(W<QComboBox>(form, "PIROffCombo")->currentData().toInt(), 3);
        W<QPushButton>(form, "CancelButton")->click();
    }

    // The regulator stands in automatic mode at normal level; the lower button sends it to the
    // low level, the upper one back to automatic.
    sim::OwnTelegram t;
    t.msgType = uint8_t(written[3] & 0x0F);
    t.data = {0x00, 0x01};
    Air()->Device(uint32_t(kWallButton))->SendOwn(t);
    const int32_t low = RegulatorState(regIndex, [](int32_t b) { return b >= 0 && (b & 0x07) == 0x01; });
    EXPECT_EQ(low & 0x07, 0x01) << low;
    t.data = {0x00, 0x02};
    Air()->Device(uint32_t(kWallButton))->SendOwn(t);
    const int32_t automatic = RegulatorState(regIndex, [](int32_t b) { return b >= 0 && (b & 0x04) != 0; });
    EXPECT_NE(automatic & 0x04, 0) << automatic;
}

// The start-up installs the window: the element's SensEdit on a regulator link opens it.
TEST(TrVz2RegliSensWiring, StartUpInstallsTheRegulatorLinkWindow)
{
    ExpectStartUpOpensLinkWindow(TZRF8ElementTRVZ2::RegliLinkForm, kSensor, kButton, FirstRegulator,
                                 QStringLiteral("TTrVz2RegliSensForm"));
}

} // namespace
