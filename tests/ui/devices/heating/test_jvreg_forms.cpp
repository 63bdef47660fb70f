// The floor-heating thermostat's setup window: every text found in both languages, the groups and
// state rows of the firmware variants, the window fits a 1366 x 768 screen with no text cut
// (FENDRAL_SCREENSHOTS: thermostat-setup.png); against corvane-sim it reads the thermostat,
// switches its relay from the window and sees it on, sets the floor limit through its bar, and OK
// writes it: the thermostat then forces its relay off over the new limit, and after a restart the
// program reads the limit back into the window.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "devices/heating/JvRegElement.h"
#include "devices/heating/ui/JvRegSetupForm.h"
#include "devconfig/ReceiverState.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/unit/model_test_util.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

namespace {

constexpr int32_t kThermostat = 0x4C0B40;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/thermostat_building.xml";
constexpr const char *kCatalogue = FENDRAL_SOURCE_DIR "/tests/fixtures/catalogue/thermostat.Inits";

QString Cell(QWidget &form, int row)
{
    const QTableWidgetItem *item = W<QTableWidget>(form, "StateValueList")->item(row, 1);
    return item ? item->text() : QString();
}

class JvRegFormsTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        ASSERT_GT(TZRF8InitElement::FillInitElementsFromFile(QString::fromLatin1(kCatalogue)), 0);
    }
};

TEST_F(JvRegFormsTest, WindowFitsInBothLanguages)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto e = Make(kThermostat, "Bathroom");
        ASSERT_NE(dynamic_cast<TZRF8ElementJVReg *>(e.get()), nullptr);
        // The relay on, heat asked for; the floor at 25.5 °C.
        e->ObjectOfIndex(0)->MemState = HexBytes("0000000009");
        e->ObjectOfIndex(0)->MemStateState = ObjRequest::StateRead;
        e->ObjectOfIndex(1)->MemState = HexBytes("0041CC0000");
        e->ObjectOfIndex(1)->MemStateState = ObjRequest::StateRead;
        TJvRegSetupForm form(e.get(), true);
        form.show();
        // As if the read the window asked for had come back.
        for (int32_t i = 0; i < 2; ++i)
            e->ObjectOfIndex(i)->MemStateState = ObjRequest::StateRead;
        form.ObjReadTimerTimer();
        // Firmware 1.01: the floor-failure and offline-limit groups, three state rows.
        for (const char *name : {"RegFloorLimitGroup", "RegHysteresisGroup", "RegOfflineTimeGroup",
                                 "RegOfflineTempGroup", "RegFloorErrGroup", "PwrOnBox", "StateBox"})
            EXPECT_TRUE(W<QWidget>(form, name)->isVisible()) << name;
        EXPECT_FALSE(W<QWidget>(form, "RegLoadGroup")->isVisible()) << "the load is for debug mode";
        EXPECT_EQ(W<QGroupBox>(form, "RegOfflineTempGroup")->title(), LngText("JVREG/Info/FloorProtectLimitOffline"));
        EXPECT_EQ(W<QLabel>(form, "RegFloorLimitLabel")->text(), QStringLiteral("27.0 °C"));
        EXPECT_EQ(W<QSlider>(form, "RegFloorLimitBar")->value(), 270);
        EXPECT_EQ(W<QLabel>(form, "RegHysteresisLabel")->text(), QStringLiteral("0.5 °C"));
        EXPECT_EQ(W<QTableWidget>(form, "StateValueList")->rowCount(), 3);
        EXPECT_EQ(Cell(form, 1), LngText("State/RelayOn"));
        EXPECT_EQ(Cell(form, 2), QStringLiteral("25.5 °C"));
        Check(form, "thermostat window");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "thermostat-setup.png");
        // A bar moved and cancelled: nothing written.
        W<QSlider>(form, "RegHysteresisBar")->setValue(10);
        EXPECT_EQ(W<QLabel>(form, "RegHysteresisLabel")->text(), QStringLiteral("1.0 °C"));
        W<QPushButton>(form, "CancelButton")->click();
        EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig[9], 0x32);
        EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read);
    }
}

TEST_F(JvRegFormsTest, OlderFirmwareShowsTheRoomRowsAndOfflineItsStateDisabled)
{
    auto e = Make(kThermostat, "Bathroom");
    e->MemBase.Mem[14] = 0x00;
    e->MemBase.Mem[15] = 0x10;
    e->GetFWParams(true);
    TJvRegSetupForm form(e.get(), false);
    form.show();
    EXPECT_FALSE(W<QWidget>(form, "RegFloorErrGroup")->isVisible());
    EXPECT_FALSE(W<QWidget>(form, "RegOfflineTempGroup")->isVisible());
    EXPECT_EQ(W<QTableWidget>(form, "StateValueList")->rowCount(), 5);
    EXPECT_FALSE(W<QWidget>(form, "StateBox")->isEnabled());
    W<QToolButton>(form, "RelayOnButton")->click();
    EXPECT_TRUE(e->ObjectOfIndex(0)->MemCMD.empty());
    Check(form, "full variant");
}

class JvRegSetupSim : public TSimWindowTest {
protected:
    JvRegSetupSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }
    bool WaitsForLateReplies() const override { return true; }
    void SetUp() override
    {
        TSimWindowTest::SetUp();
        ASSERT_GT(TZRF8InitElement::FillInitElementsFromFile(QString::fromLatin1(kCatalogue)), 0);
    }

    sim::SimObject SimObj(int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kThermostat));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(index) : sim::SimObject{};
    }
};

TEST_F(JvRegSetupSim, RelaySwitchedAndFloorLimitWrittenAndReadBack)
{
    TZRF8Element *e = ConnectAndRead(kThermostat);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(dynamic_cast<TZRF8ElementJVReg *>(e), nullptr);
    ASSERT_EQ(e->ObjectOfIndex(0)->MemConfig, HexBytes("11800007080A8C07D0320F0E101E00"));
    const TBytes want = HexBytes("1180000708096007D0320F0E101E00"); // floor limit 24.0 °C
    {
        TJvRegSetupForm form(e, true);
        form.show();
        EXPECT_EQ(W<QLineEdit>(form, "LabelEdit0")->text(), QStringLiteral("Bathroom"));
        // Shown online, the window reads the states: the relay off, the floor at 25.0 °C.
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                return Cell(form, 2) == QStringLiteral("25.0 °C");
            },
            kWaitHangGuardMs));
        EXPECT_EQ(Cell(form, 1), LngText("State/RelayOff"));

        // On from the window: the thermostat asks for heat and its relay follows.
        W<QToolButton>(form, "RelayOnButton")->click();
        EXPECT_EQ(e->ObjectOfIndex(0)->MemCMD, TBytes{ShortCmd::On});
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                return Cell(form, 1) == LngText("State/RelayOn");
            },
            kWaitHangGuardMs));
        EXPECT_EQ(Cell(form, 0), LngText("State/RelayOn"));
        EXPECT_EQ(SimObj(0).state[4] & 0x0B, 0x09);

        auto *limit = W<QSlider>(form, "RegFloorLimitBar");
        limit->setValue(240);
        EXPECT_EQ(W<QLabel>(form, "RegFloorLimitLabel")->text(), QStringLiteral("24.0 °C"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, want);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->MemBase.State, MemState::Read);
    ASSERT_TRUE(WriteAndWait(e));
    EXPECT_EQ(SimObj(0).config, want);

    // The floor (25.0 °C) is over the new limit now: the relay is forced off.
    e->ObjectOfIndex(0)->MemStateState = ObjRequest::ReadState;
    ASSERT_TRUE(Pump([&] { return e->ObjectOfIndex(0)->MemStateState == ObjRequest::StateRead; }, kWaitHangGuardMs));
    ASSERT_GE(e->ObjectOfIndex(0)->MemState.size(), 5u);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemState[4] & 0x0B, 0x03) << "asked for heat, forced off, relay off";

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kThermostat);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, want);
    TJvRegSetupForm form(again, true);
    form.show();
    EXPECT_EQ(W<QSlider>(form, "RegFloorLimitBar")->value(), 240);
    EXPECT_EQ(W<QLabel>(form, "RegFloorLimitLabel")->text(), QStringLiteral("24.0 °C"));
    // The relay forced off and the floor over its limit, as the thermostat reports them.
    EXPECT_TRUE(Pump(
        [&] {
            form.ObjReadTimerTimer();
            return Cell(form, 1) == LngText("State/RelayForcedOff") && Cell(form, 2) != QStringLiteral("?");
        },
        kWaitHangGuardMs));
    EXPECT_EQ(Cell(form, 1), LngText("State/RelayForcedOff"));
    EXPECT_EQ(Cell(form, 2), QStringLiteral("25.0 °C ") + LngText("JVREG/State/FloorOverFlow"));
}

// A link from the wall button to the thermostat's relay, made by the element and written: the
// button's telegram then switches the thermostat's relay on, as the program reads back.
TEST_F(JvRegSetupSim, AButtonsLinkSwitchesTheRelay)
{
    constexpr int32_t kButton = 0xBF2001;
    TZRF8Element *e = ConnectAndRead(kThermostat);
    ASSERT_NE(e, nullptr);
    TZRF8Element *button = k_->Engine().NewIDProcess(nullptr, kButton, 0, nullptr, -1);
    ASSERT_NE(button, nullptr);
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->ObjectOfIndex(0));
    ASSERT_NE(rec, nullptr);
    rec->SetRecData(8, 0x23); // ON
    rec->State = TXREC_EDIT;
    ASSERT_TRUE(WriteAndWait(e));

    sim::OwnTelegram t;
    t.msgType = uint8_t(rec->GetRecData(3, 0) & 0x0F);
    t.data = {0x08};
    Air()->Device(uint32_t(kButton))->SendOwn(t);
    TZRF8Object *relay = e->ObjectOfIndex(0);
    EXPECT_TRUE(Pump(
        [&] {
            if (relay->MemStateState == ObjRequest::StateRead && relay->MemState.size() >= 5 &&
                (relay->MemState[4] & 0x09) == 0x09)
                return true;
            if (relay->MemStateState == ObjRequest::StateRead || relay->MemStateState == 0)
                relay->MemStateState = ObjRequest::ReadState;
            return false;
        },
        kWaitHangGuardMs));
    EXPECT_EQ(SimObj(0).state[4] & 0x0B, 0x09) << "heat asked for, the relay on";
}

} // namespace
