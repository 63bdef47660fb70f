// The DALI light sensor's state page against corvane-sim (1C0010 "Lobby": motion, light and DALI
// controller objects, no regulator) through the program's real kernels and command engine: the
// states read at opening show in the device-state group the window places beside its pages;
// identification for the time chosen in its list reaches the sensor's first object (it has no
// regulator), and the motion sensor's test telegram, which only a regulator takes, sends nothing.
// With FENDRAL_SCREENSHOTS set (under a real X server) the window is saved there after the read.
#include "base/Codings.h"
#include "devconfig/ReceiverState.h"
#include "devices/lightreg/ui/TrVz2StatePage.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "model/AppSetup.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_lightsensor_building.xml";
constexpr int32_t kSensor = 0x1C0010;

class VzhxStatePageSim : public TSimWindowTest {
protected:
    VzhxStatePageSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }

    sim::SimSessionDevice *Device() { return dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kSensor)); }
    // The object commands the device received, each as the object's index and its bytes.
    std::vector<std::pair<int, TBytes>> ObjectCommands()
    {
        std::vector<std::pair<int, TBytes>> all;
        for (const sim::Bytes &r : Device()->Requests())
            if (r.size() >= 2 && (r[0] & 0xC0) == 0)
                all.emplace_back(r[0] & 0x3F, TBytes(r.begin() + 1, r.end()));
        return all;
    }
};

} // namespace

TEST_F(VzhxStatePageSim, StatesShowInTheDeviceGroupAndIdentificationTakesTheListsTime)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(Device(), nullptr);
    Device()->SetLux(250);

    // Opened online on the state page: the states are read at once.
    TVZHXSetupForm form(e, true, 100);
    form.show();
    auto *group = W<QGroupBox>(form, "DeviceStateGroup");
    EXPECT_EQ(group->title(), LngText(QStringLiteral("Config/StateControl")));
    EXPECT_EQ(W<QLabel>(form, "StatePirLabel")->text(), LngText(QStringLiteral("RxPir/Config/PresensSensor")));
    EXPECT_EQ(W<QLabel>(form, "StateLightLabel")->text(), LngText(QStringLiteral("Light/Config/Title")));
    EXPECT_EQ(form.findChild<QSpinBox *>(QStringLiteral("IdentTimeSpin")), nullptr);
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("PirDebugLedLabel")), nullptr);
    auto *light = group->findChild<QLabel *>(QStringLiteral("ActualLightLabel"));
    ASSERT_NE(light, nullptr) << "the light stands in the device-state group";
    auto *read = W<QPushButton>(form, "ReadStateButton");
    ASSERT_TRUE(PumpWindow(
        form, [&] { return read->isEnabled(); }, kWaitHangGuardMs));
    const TBytes &st = e->ObjectOfIndex(1)->MemState;
    ASSERT_GE(st.size(), 5u);
    const uint32_t raw = (uint32_t(st[1]) << 16) | (uint32_t(st[2]) << 8) | st[3];
    EXPECT_NEAR(Float24ToDouble(raw), 250, 1);
    EXPECT_EQ(light->text(), Float24ToStr(raw) + QStringLiteral(" lx"));
    EXPECT_EQ(W<QLabel>(form, "PIRStateLabel")->text(), LngText(QStringLiteral("State/PIROff")));
    SaveShot(form, "light-sensor-dali-state.png");

    // Identification for "30 s" from the list (offered only online).
    auto *time = group->findChild<QComboBox *>(QStringLiteral("IdentTimeCombo"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->currentText(), QStringLiteral("10 s"));
    EXPECT_TRUE(time->isEnabled());
    time->setCurrentIndex(time->findText(QStringLiteral("30 s")));
    const size_t before = ObjectCommands().size();
    W<QPushButton>(form, "IdentGoBitBtn")->click();
    const TBytes ident{0x02, 0xFD, 0x1E};
    auto received = [&](const TBytes &cmd) {
        const auto all = ObjectCommands();
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].first == 0 && all[i].second == cmd)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpWindow(
        form, [&] { return received(ident); }, kWaitHangGuardMs));
    ASSERT_TRUE(PumpWindow(
        form, [&] { return read->isEnabled(); }, kWaitHangGuardMs));

    // The test telegram goes to a regulator only: this sensor has none, so nothing is sent.
    const size_t commands = ObjectCommands().size();
    W<QPushButton>(form, "DebugTxPirBtn")->click();
    EXPECT_TRUE(read->isEnabled());
    PumpWindow(
        form, [] { return false; }, 500);
    for (size_t i = commands; i < ObjectCommands().size(); ++i)
        EXPECT_NE(ObjectCommands()[i].second, (TBytes{0x04, 0xFD, 0x00, 0x02, 0xFF}));
    form.reject();
}
