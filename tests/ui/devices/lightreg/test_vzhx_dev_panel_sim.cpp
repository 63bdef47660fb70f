// The DALI light sensor's developer panel against corvane-sim (1C0010 "Lobby"): the controller's
// DALI controls edit the window's shadow of the controller, so the object keeps its bytes until
// OK, which writes them, and the device holds them after the write and a restart; the developers'
// Read button of the state page shows with the panel while online.
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "model/AppSetup.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_lightsensor_building.xml";
constexpr int32_t kSensor = 0x1C0010;

class VzhxDevPanelSim : public TSimWindowTest {
protected:
    VzhxDevPanelSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }
    void SetUp() override
    {
        TSimWindowTest::SetUp();
        AppSetup.DbgMode = true; // the developer panel and its DALI controls
    }
    void TearDown() override
    {
        AppSetup.DbgMode = false;
        TSimWindowTest::TearDown();
    }
    sim::SimObject SimObj(int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kSensor));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(index) : sim::SimObject{};
    }
};

} // namespace

TEST_F(VzhxDevPanelSim, DaliControlsWaitForOkAndTheDeviceKeepsThem)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    TZRF8Object *ac = e->ObjectOfIndex(2);
    const TBytes before = ac->MemConfig;
    ASSERT_EQ(before.size(), 10u);
    ASSERT_EQ(before[2], 0x00);
    {
        TVZHXSetupForm form(e, true, 0);
        form.show();
        auto *dbgRead = W<QPushButton>(form, "dbgReadStateBtn");
        form.ObjReadTimerTimer();
        EXPECT_TRUE(dbgRead->isHidden());
        W<QPushButton>(form, "AdvanceBitBtn")->click();
        form.ObjReadTimerTimer();
        EXPECT_FALSE(dbgRead->isHidden()) << "shown with the developer panel while online";

        auto *raw = W<QLabel>(form, "DbgDaliACCfg");
        EXPECT_EQ(raw->text(), "DaliACCfg: 0A 08 80 00 00 FF C0 0F 04 00 00");
        auto *group3 = W<QCheckBox>(form, "DaliACcfgDevGroupBox3");
        group3->click();
        EXPECT_TRUE(group3->isChecked());
        EXPECT_EQ(form.Model().NastaveniDaliAc[3], 0x04);
        EXPECT_TRUE(form.Model().ChangeObjDaliAC);
        EXPECT_EQ(ac->MemConfig, before) << "the controller object waits for OK";
        EXPECT_EQ(raw->text(), "DaliACCfg: 0A 08 80 04 00 FF C0 0F 04 00 00");
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    TBytes expect = before;
    expect[2] = 0x04;
    EXPECT_EQ(ac->MemConfig, expect);
    TZRF8Element *again = WriteRestartAndRead(e, kSensor);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SimObj(2).config, expect);
    EXPECT_EQ(again->ObjectOfIndex(2)->MemConfig, expect);
}
