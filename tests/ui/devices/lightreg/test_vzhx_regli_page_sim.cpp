// The DALI light sensor's regulator page against corvane-sim (1C0010 "Lobby" with a regulator as its
// third channel): values chosen through the page's widgets by item index (hysteresis, step
// interval, ramps), an extended time and a plain level are written into the regulator by OK, the
// device holds them after a write and a restart, and the window opened on the device read again
// shows them.
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QComboBox>
#include <QPushButton>

namespace {

constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_lightsensor_regli_building.xml";
constexpr int32_t kSensor = 0x1C0010;

class VzhxRegliPageSim : public TSimWindowTest {
protected:
    VzhxRegliPageSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }
    sim::SimObject SimObj(int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kSensor));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(index) : sim::SimObject{};
    }
};

void Choose(QComboBox *c, int index)
{
    ASSERT_GE(index, 0) << c->objectName().toStdString();
    ASSERT_LT(index, c->count()) << c->objectName().toStdString();
    c->setCurrentIndex(index);
    emit c->activated(index);
}

} // namespace

TEST_F(VzhxRegliPageSim, ValuesChosenByIndexAreWrittenAndReadBack)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    const TBytes before = e->ObjectOfIndex(2)->MemConfig;
    const TBytes motion = e->ObjectOfIndex(0)->MemConfig;
    ASSERT_EQ(before.size(), 23u);
    {
        TVZHXSetupForm form(e, false, 2); // regulator 1
        form.show();
        ASSERT_TRUE(form.Model().DaliSensor);
        ASSERT_EQ(form.Model().PocetRegli, 1);
        Choose(W<QComboBox>(form, "RegliHysterezeCombo"), 3);    // "20" %
        Choose(W<QComboBox>(form, "RegliStepIntervalCombo"), 0); // "0,5" s
        Choose(W<QComboBox>(form, "RiseTimeCombo"), 6);          // "31"
        Choose(W<QComboBox>(form, "DecayTimeCombo"), 15);        // "76"
        auto *dimmTime = W<QComboBox>(form, "RegliTimeDimmCombo");
        Choose(dimmTime, dimmTime->findData(200));
        auto *start = W<QComboBox>(form, "RegliStartLevelCombo");
        Choose(start, start->findData(200));
        EXPECT_EQ(e->ObjectOfIndex(2)->MemConfig, before) << "the object waits for OK";
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    TBytes expect = before;
    expect[2] = 0xC2;  // hysteresis 3, step code 0, power-on normal kept
    expect[11] = 0xF6; // manual-dimming ramp 15, rise and fall 6
    expect[12] = 200;  // start level
    expect[13] = 200;  // dimm time: ten times the time of code 72
    EXPECT_EQ(e->ObjectOfIndex(2)->MemConfig, expect);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, motion);

    TZRF8Element *again = WriteRestartAndRead(e, kSensor);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SimObj(2).config, expect);
    EXPECT_EQ(SimObj(0).config, motion);
    ASSERT_EQ(again->ObjectOfIndex(2)->MemConfig, expect);

    TVZHXSetupForm form(again, false, 2);
    form.show();
    EXPECT_EQ(W<QComboBox>(form, "RegliHysterezeCombo")->currentText(), QStringLiteral("20"));
    EXPECT_EQ(W<QComboBox>(form, "RegliStepIntervalCombo")->currentText(), QStringLiteral("0,5"));
    EXPECT_EQ(W<QComboBox>(form, "RiseTimeCombo")->currentText(), QStringLiteral("31"));
    EXPECT_EQ(W<QComboBox>(form, "DecayTimeCombo")->currentText(), QStringLiteral("76"));
    EXPECT_EQ(W<QComboBox>(form, "RegliTimeDimmCombo")->currentData().toInt(), 200);
    EXPECT_EQ(W<QComboBox>(form, "RegliStartLevelCombo")->currentData().toInt(), 200);
    form.reject();
}
