// The regulator link window's special functions against corvane-sim: a wall button linked to the
// second-generation sensor's regulator with the special function 0x79, a configuration write (the
// dimm time) and the motion coupling switched off, all made through the window's widgets; written,
// read back after the program starts again and shown as written; the simulated regulator carries
// the write out when the button is pressed.
#include "app/AppStart.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVzRegliAction79.h"
#include "devices/lightreg/ui/TrVz2RegliSensForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/ui/devices/lightreg/lightreg_link_test_util.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int32_t kSensor = 0x9E1020, kWallButton = 0xBF3003;
constexpr int32_t kSpecialPosition = 11;
constexpr uint32_t kDimmTime = 0x200E0000;
constexpr int32_t kCode = 65; // 10 min

class TrVzRegliSpecialSim : public TSimWindowTest {
protected:
    TrVzRegliSpecialSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml") {}
    bool InProcess() const override { return true; }

    static TZRF8Object *FirstRegulator(TZRF8Element &e)
    {
        for (TZRF8Object *o = e.Objects; o; o = o->Dalsi)
            if (o->ObjType == LightRegObj::RegliGen2)
                return o;
        return nullptr;
    }
    // The simulated regulator, once it satisfies the test (or as last seen).
    sim::SimObject Regulator(int index, const std::function<bool(const sim::SimObject &)> &want)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(uint32_t(kSensor)));
        EXPECT_NE(d, nullptr);
        sim::SimObject o;
        if (d)
            WaitFor(
                [&] {
                    o = d->Object(index);
                    return want(o);
                },
                kWaitHangGuardMs);
        return o;
    }
};

} // namespace

TEST_F(TrVzRegliSpecialSim, ConfigurationWriteMadeInTheWindowIsWrittenReadBackAndCarriedOut)
{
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
        ChooseButtonPair(form);
        QRadioButton *special = form.Choice(kSpecialPosition);
        ASSERT_NE(special, nullptr);
        ASSERT_TRUE(special->isEnabled());
        special->click();
        ASSERT_TRUE(W<QWidget>(form, "SpecialGroup")->isVisibleTo(&form));
        EXPECT_FALSE(W<QWidget>(form, "PIROnGroup")->isVisibleTo(&form));
        Choose(W<QComboBox>(form, "SpecialConfigParamNameCombo"), int(kDimmTime));
        Choose(W<QComboBox>(form, "SpecialConfigNewValCombo"), 0x20000000 + kCode);
        Choose(W<QComboBox>(form, "SOnPirRegDisabledCombo"), 2);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const std::vector<int32_t> written = Bytes(*rec, 0, 15);
    EXPECT_EQ(std::vector<int32_t>(written.begin() + 7, written.end()),
              (std::vector<int32_t>{1 << regIndex, 0x79, 0xC0, 0x28, 0x0E, kCode, 0, 0, 0}));
    const int32_t addr = rec->Adresa;
    TZRF8Element *again = WriteRestartAndRead(e, kSensor);
    ASSERT_NE(again, nullptr);
    TZRF8TxRec *back = LinkAt(again, addr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes(*back, 0, 15), written);
    {
        TTrVz2RegliSensForm form(again, back, wall->Objects);
        form.show();
        EXPECT_TRUE(form.Choice(kSpecialPosition)->isChecked());
        EXPECT_EQ(W<QComboBox>(form, "SpecialConfigParamNameCombo")->currentData().toInt(), int(kDimmTime));
        EXPECT_EQ(W<QComboBox>(form, "SpecialConfigNewValCombo")->currentData().toInt(), 0x20000000 + kCode);
        EXPECT_EQ(W<QComboBox>(form, "SOnPirRegDisabledCombo")->currentData().toInt(), 2);
        W<QPushButton>(form, "CancelButton")->click();
    }

    // A press of the button: the regulator takes the new dimm time and uncouples its motion sensor.
    ASSERT_EQ(Regulator(regIndex, [](const sim::SimObject &) { return true; }).config.at(14), 0);
    sim::OwnTelegram t;
    t.msgType = uint8_t(written[3] & 0x0F);
    t.data = {0x00, 0x02};
    Air()->Device(uint32_t(kWallButton))->SendOwn(t);
    const sim::SimObject o =
        Regulator(regIndex, [](const sim::SimObject &r) { return r.config.size() > 14 && r.config[14] == kCode; });
    ASSERT_GT(o.config.size(), 14u);
    EXPECT_EQ(o.config[14], kCode);
    ASSERT_GE(o.state.size(), 12u);
    EXPECT_EQ(o.state[11] & 0x10, 0x10);
}
