// The DALI light sensor's motion and light pages against corvane-sim (1C0010 "Lobby") through the
// program's real kernels and command engine: with the states read at opening, ticking "set on the
// device" shows the time and threshold the simulated sensor reports; "Def." puts LCORR3 to 1.0;
// OK writes both objects, which the device keeps over a restart of the program; on the device read
// back, "Def." of the default LCORR3 is no edit.
#include "base/Codings.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_lightsensor_building.xml";
constexpr int32_t kSensor = 0x1C0010;

class VzhxPagesSim : public TSimWindowTest {
protected:
    VzhxPagesSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }

    sim::SimObject SimObj(int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kSensor));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(index) : sim::SimObject{};
    }
};

} // namespace

TEST_F(VzhxPagesSim, DeviceSetValuesShownAndPageEditsWrittenAndKept)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    // The fixture's motion object: time and threshold from the lists; the light object's LCORR3 0.
    ASSERT_EQ(e->ObjectOfIndex(0)->MemConfig.at(2) & 0x10, 0);
    ASSERT_EQ(e->ObjectOfIndex(1)->MemConfig.at(7), 0x00);
    {
        TVZHXSetupForm form(e, true, 100);
        form.show();
        auto *read = W<QPushButton>(form, "ReadStateButton");
        ASSERT_TRUE(PumpWindow(
            form, [&] { return read->isEnabled() && e->ObjectOfIndex(0)->MemState.size() >= 5; }, kWaitHangGuardMs));
        const TBytes state = e->ObjectOfIndex(0)->MemState;
        TTrVz2SetupModel &m = form.Model();

        auto *trim = W<QCheckBox>(form, "TrimBox");
        auto *time = W<QLabel>(form, "PirTimeTrimLabel");
        auto *light = W<QLabel>(form, "PirLightTrimLabel");
        EXPECT_FALSE(trim->isChecked());
        EXPECT_FALSE(W<QLabel>(form, "PirTrimDisabledImage")->isHidden());
        auto *frame = W<QWidget>(form, "PirTimeTrimShape");
        EXPECT_TRUE(frame->isHidden());
        trim->click();
        EXPECT_EQ(time->text(), SecondsToTimeStr(1, true, RegliTimeSeconds(state[2] & 0x7F)));
        EXPECT_EQ(light->text(), Float8ToStr(state[3]) + QStringLiteral(" lx"));
        EXPECT_FALSE(frame->isHidden());
        EXPECT_TRUE(W<QLabel>(form, "PirTrimDisabledImage")->isHidden());

        form.PageControl()->setCurrentWidget(form.Sheet(TTrVz2Page::Light));
        auto *def = W<QPushButton>(form, "LightSensMul3Btn");
        ASSERT_TRUE(def->isEnabled());
        def->click();
        ASSERT_TRUE(m.ChangeObjPIR);
        ASSERT_TRUE(m.ChangeObjLight);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    ASSERT_TRUE(WriteAndWait(e));
    EXPECT_EQ(SimObj(0).config.at(2) & 0x10, 0x10);
    EXPECT_EQ(SimObj(1).config.at(7), 0x3F);
    EXPECT_EQ(SimObj(1).config.at(8), 0x80);

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kSensor);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig.at(2) & 0x10, 0x10);
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig.at(7), 0x3F);
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig.at(8), 0x80);

    // LCORR3 is 1.0 now: "Def." changes nothing and OK leaves the light object as it was read.
    TVZHXSetupForm form(again, false, 1);
    form.show();
    EXPECT_TRUE(W<QCheckBox>(form, "TrimBox")->isChecked());
    W<QPushButton>(form, "LightSensMul3Btn")->click();
    EXPECT_FALSE(form.Model().ChangeObjLight);
    W<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfigState, MemState::Read);
}
