// The motion and light pages of the second-generation light sensor's setup window on the screen:
// both fit in both languages with every text found; edits made through their widgets land in the
// shadow bytes (the motion object's, the regulators' reaction bytes, the light object's) and set
// the change flags OK writes by; the raw insensitivity is taken after its pause; the environment
// correction computed from a typed reference goes into the light bytes.
#include "devconfig/ReceiverState.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/LightCalibGroup.h"
#include "devices/lightreg/ui/TrVz2LightPage.h"
#include "model/AppSetup.h"
#include "devices/lightreg/ui/TrVz2PirPage.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "devices/lightreg/ui/TrVz2StatePage.h"
#include "app/AppStart.h"
#include "base/ui/ControlHelpers.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using Bytes = std::vector<uint8_t>;

class TrVz2PagesUiTest : public TFormsTest {
protected:
    std::unique_ptr<TZRF8Element> e;

    // A four-regulator sensor: motion on and off, time code 20, threshold 0x40, insensitivity
    // 45; regulators 1 and 2 enabled with different on reactions; the light object transmitting
    // with its own light from regulator 1 and LCORR3 1.0.
    void SetUp() override
    {
        TFormsTest::SetUp();
        e = Make(0x9E0101, "Office");
        e->FWVer = 0x0128;
        int32_t regli = 0;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->ObjType == LightRegObj::Pir) {
                o->MemConfig = {LightRegObj::Pir, 0x94, 0x20, 20, 0x40, 45, 0, 0};
            } else if (o->ObjType == LightRegObj::Light) {
                o->MemConfig = {LightRegObj::Light, 0x94, 0x02, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0};
            } else if (o->ObjType == LightRegObj::RegliGen2) {
                Bytes cfg(22, 0);
                cfg[0] = LightRegObj::RegliGen2;
                cfg[1] = regli < 2 ? 0x80 : 0x00;
                cfg[20] = uint8_t(regli == 0 ? 0x01 : 0x03);
                cfg[21] = 0x02;
                o->MemConfig = cfg;
                ++regli;
            }
        }
        ASSERT_EQ(regli, 4);
    }
    static void Activate(QComboBox *c, int value)
    {
        const int index = c->findData(value);
        ASSERT_GE(index, 0) << value;
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    static uint8_t Reg(const TTrVz2SetupModel &m, int32_t r, int32_t cfgByte)
    {
        return m.NastaveniRegLi[size_t(r)][size_t(cfgByte + 1)];
    }
};

TEST_F(TrVz2PagesUiTest, BothPagesFitInBothLanguages)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        TTrVz2SetupModel m(e.get(), true, 0);
        TTrVz2PirPage pir(m);
        pir.Prepare();
        pir.PirPageUpdate();
        pir.show();
        EXPECT_TRUE(pir.SheetVisible());
        EXPECT_GT(W<QTabBar>(pir, "RegControlTabSet")->height(), 0);
        EXPECT_FALSE(pir.Caption().contains("???"));
        Check(pir, "motion page");
        TTrVz2LightPage light(m);
        light.Prepare();
        light.LightPageUpdate();
        light.show();
        EXPECT_FALSE(light.Caption().contains("???"));
        Check(light, "light page");
    }
}

TEST_F(TrVz2PagesUiTest, MotionEditsThroughTheWidgetsReachTheShadows)
{
    TTrVz2SetupModel m(e.get(), false, 0);
    m.DeviceFeatures |= TrVz2Pir::FeatTMode; // the device offers MODE reactions
    TTrVz2PirPage page(m);
    QSignalSpy others(&page, &TTrVz2PirPage::ShadowsChanged);
    page.Prepare();
    page.PirPageUpdate();
    page.show();
    EXPECT_EQ(ComboGetObject(W<QComboBox>(page, "PirTimeCombo")), 20);
    EXPECT_EQ(W<QSlider>(page, "PirSensTrack")->value(), 100);

    Activate(W<QComboBox>(page, "PirTimeCombo"), 30);
    EXPECT_EQ(m.NastaveniPIR[4], 30);
    W<QPushButton>(page, "PirSensPreset1Btn")->click();
    EXPECT_EQ(m.NastaveniPIR[6], 90);
    EXPECT_EQ(W<QLabel>(page, "PirSensValueLabel")->text(), "55");
    EXPECT_TRUE(m.ChangeObjPIR);
    EXPECT_EQ(others.count(), 0);

    // Two active regulators: tab 0 for both and one tab each; they differ in the on reaction.
    auto *tabs = W<QTabBar>(page, "RegControlTabSet");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(W<QComboBox>(page, "PIROnCombo")->currentIndex(), -1);
    tabs->setCurrentIndex(2);
    EXPECT_EQ(ComboGetObject(W<QComboBox>(page, "PIROnCombo")), 3);
    Activate(W<QComboBox>(page, "PIROnCombo"), 4);
    EXPECT_EQ(Reg(m, 1, 20), 0x04);
    EXPECT_EQ(Reg(m, 0, 20), 0x01);
    EXPECT_TRUE(m.ChangeObjRegLiX[1]);
    EXPECT_FALSE(m.ChangeObjRegLiX[0]);
    EXPECT_EQ(others.count(), 1);

    // On only: every off reaction goes and the off group with it.
    Activate(W<QComboBox>(page, "PirModeCombo"), 1);
    EXPECT_EQ(Reg(m, 0, 21), 0);
    EXPECT_EQ(Reg(m, 1, 21), 0);
    EXPECT_FALSE(W<QGroupBox>(page, "ActOffGroup")->isVisible());
    EXPECT_EQ(others.count(), 2);

    // TMode: the regulators take on 4 / off 2, one tab, the reaction lists locked.
    W<QCheckBox>(page, "PirTModeBox")->click();
    EXPECT_EQ(Reg(m, 0, 20), 4);
    EXPECT_EQ(Reg(m, 3, 21), 2);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_FALSE(W<QGroupBox>(page, "ActOnGroup")->isEnabled());
}

TEST_F(TrVz2PagesUiTest, RawInsensitivityIsTakenAfterItsPause)
{
    TTrVz2SetupModel m(e.get(), false, 0);
    TTrVz2PirPage page(m);
    page.Prepare();
    page.PirPageUpdate();
    page.show();
    auto *label = W<QLabel>(page, "PirSensValueLabel");
    auto *track = W<QSlider>(page, "PirSensTrack");
    EXPECT_EQ(track->minimum(), 57);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &dbl);
    auto *edit = W<QSpinBox>(page, "SensEdit");
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(track->minimum(), 17);
    EXPECT_EQ(track->maximum(), 137);
    edit->setValue(130);
    EXPECT_TRUE(m.ChangeObjPIR);
    EXPECT_TRUE(page.ChangeTimer()->isActive());
    EXPECT_EQ(m.NastaveniPIR[6], 45); // not yet
    QTRY_COMPARE_WITH_TIMEOUT(int(m.NastaveniPIR[6]), 130, 5000);
    EXPECT_FALSE(page.ChangeTimer()->isActive());
    EXPECT_EQ(m.NastaveniPIR[4], 20); // the time and threshold stay as they were
    EXPECT_EQ(m.NastaveniPIR[5], 0x40);
    EXPECT_EQ(track->value(), 17);
    EXPECT_TRUE(label->styleSheet().contains("red")); // outside the recommended range
}

TEST_F(TrVz2PagesUiTest, LightEditsAndTheEnvironmentToolReachTheShadow)
{
    TTrVz2SetupModel m(e.get(), true, 1);
    TTrVz2LightPage page(m);
    page.Prepare();
    page.LightPageUpdate();
    page.show();
    QSignalSpy spy(&page, &TTrVz2LightPage::ShadowsChanged);
    EXPECT_TRUE(page.CorrTableGroup()->isVisible()); // own light from regulator 1
    EXPECT_FALSE(W<QGroupBox>(page, "LightSensCalcGroup")->isVisible());

    auto *track = W<QSlider>(page, "LightSensMul3Track");
    EXPECT_EQ(track->value(), 384);
    track->setValue(512);
    EXPECT_EQ(m.NastaveniLight[8], 0x40);
    EXPECT_EQ(m.NastaveniLight[9], 0x00);
    EXPECT_TRUE(W<QLineEdit>(page, "LightSensMul3Edit")->text().endsWith(" x"));
    EXPECT_TRUE(W<QLineEdit>(page, "LightSensMul3Edit")->text().startsWith("2"));
    W<QPushButton>(page, "LightSensMul3Btn")->click();
    EXPECT_EQ(m.NastaveniLight[8], 0x3F);
    EXPECT_EQ(m.NastaveniLight[9], 0x80);
    EXPECT_TRUE(m.ChangeObjLight);
    EXPECT_EQ(spy.count(), 2);

    // No own light: the table goes and the environment tool comes (online).
    Activate(W<QComboBox>(page, "LightSensCombo"), 0);
    EXPECT_EQ(m.NastaveniLight[3] & 0x0F, 0);
    EXPECT_FALSE(page.CorrTableGroup()->isVisible());
    ASSERT_TRUE(W<QGroupBox>(page, "LightSensCalcGroup")->isVisible());

    // The state page's light values, then a reference typed through "<<": 500 lx / 160 lx.
    page.LightMeasured(0, 160, 0, 320);
    EXPECT_FALSE(W<QPushButton>(page, "LightSensCalcResLSBtn")->isVisible());
    page.InputQuery = [](const QString &, const QString &, QString &text) {
        text = QStringLiteral("500");
        return true;
    };
    W<QPushButton>(page, "LightSensCalcRefBtn")->click();
    ASSERT_TRUE(W<QPushButton>(page, "LightSensCalcResLSBtn")->isVisible());
    EXPECT_EQ(W<QLabel>(page, "LightSensCalcResPanel")->text(), page.LightCorr().GetString(12, false));
    W<QPushButton>(page, "LightSensCalcResLSBtn")->click();
    EXPECT_EQ(m.NastaveniLight[8], 0x40);
    EXPECT_EQ(m.NastaveniLight[9], 0x48); // 3.125
    // A reference that is not a number keeps the old one.
    page.InputQuery = [](const QString &, const QString &, QString &text) {
        text = QStringLiteral("lots");
        return true;
    };
    W<QPushButton>(page, "LightSensCalcRefBtn")->click();
    EXPECT_FLOAT_EQ(page.LightCorr().LightSingle[11], 500.0f);

    // Ticking transmission unticked first, then again: repeat comes with it.
    auto *tx = W<QCheckBox>(page, "LightTxBox");
    W<QCheckBox>(page, "LightTxRepeatBox")->click();
    EXPECT_EQ(m.NastaveniLight[2] & 0x04, 0);
    tx->click();
    tx->click();
    EXPECT_EQ(m.NastaveniLight[2] & 0x14, 0x14);
}

TEST_F(TrVz2PagesUiTest, SideLightRowFollowsTheSensorsTheStatePageReports)
{
    TTrVz2SetupModel m(e.get(), true, 1);
    m.DeviceFeatures |= TrVz2Light::FeatSideLight;
    m.VerzeMaster = 306;
    TTrVz2LightPage page(m);
    page.Prepare();
    page.LightPageUpdate();
    page.show();
    auto *track = W<QSlider>(page, "LightSensMul2Track");
    EXPECT_FALSE(track->isVisible()); // no state yet: only sensor 0 counts as present
    m.LightObj->MemState = {0x70, 0, 0, 0, 0, 0, 0, 0};
    page.LightMeasured(100, 120, 80, 300);
    EXPECT_TRUE(track->isVisible());
    EXPECT_FLOAT_EQ(page.LightCorr().LightSingle[3], 300.0f);
    EXPECT_FLOAT_EQ(page.LightCorr().LightSingle[9], -40.0f * page.LightCorr().LightSingle[5]);
}

// Every state tick of the window redraws the motion page from what the device reports: with the
// time and threshold set on the device the lists follow its trimmers; a tick that finds nothing
// changed loads nothing again.
TEST_F(TrVz2PagesUiTest, MotionPageFollowsTheTrimmersOnEachStateTickAndReloadsNothingUnchanged)
{
    TZRF8Object *pir = nullptr;
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        if (o->ObjType == LightRegObj::Pir)
            pir = o;
    ASSERT_NE(pir, nullptr);
    pir->MemConfig[2] = 0x30; // on and off, time and threshold set on the device
    pir->MemState = {0x00, 0x00, 25, 0x50, 0x80, 0};
    pir->MemStateState = ObjRequest::StateRead;
    TTRVZ2SetupForm f(e.get(), false, 0, nullptr);
    f.show();
    ASSERT_EQ(f.PageControl()->currentWidget(), f.Sheet(TTrVz2Page::PIR));
    auto *time = W<QComboBox>(f, "PirTimeCombo");
    auto *light = W<QComboBox>(f, "PirLightCombo");
    EXPECT_EQ(ComboGetObject(time), 25);
    EXPECT_EQ(ComboGetObject(light), 0x50);

    // Ticks that find the state as it was leave the page as it is (nothing is loaded again: the
    // value a user chose in an open list stays).
    time->setCurrentIndex(time->findData(40));
    for (int i = 0; i < 3; ++i)
        f.ObjReadTimerTimer();
    EXPECT_EQ(ComboGetObject(time), 40);

    // The trimmers turned on the device: the next tick shows them.
    pir->MemState[2] = 30;
    pir->MemState[3] = 0x60;
    f.ObjReadTimerTimer();
    QApplication::processEvents();
    EXPECT_EQ(ComboGetObject(time), 30);
    EXPECT_EQ(ComboGetObject(light), 0x60);
    EXPECT_FALSE(f.Model().ChangeObjPIR) << "the device's values are shown, not stored";
}

TEST_F(TrVz2PagesUiTest, ByteThirtyNineOnTheMotionPage)
{
    e->MemBase.Mem.resize(40, 0);
    e->MemBase.Mem[39] = 0x85;
    e->MemBase.Length = 40;
    TTrVz2SetupModel m(e.get(), false, 0);
    m.DeviceFeatures |= TrVz2Pir::FeatBM39;
    TTrVz2PirPage page(m);
    page.Prepare();
    page.PirPageUpdate();
    page.show();
    ASSERT_TRUE(W<QWidget>(page, "DebugPirBM39Panel")->isVisible());
    EXPECT_EQ(W<QComboBox>(page, "DebugPirOffTimeCombo")->currentIndex(), 5);
    EXPECT_TRUE(W<QCheckBox>(page, "DebugPirInitLEDHideBox")->isChecked());
    EXPECT_FALSE(m.ChangeBM39);
    Activate(W<QComboBox>(page, "DebugPirOffTimeCombo"), 7);
    EXPECT_EQ(m.BM39, 0x87);
    W<QCheckBox>(page, "DebugPirInitLEDHideBox")->click();
    EXPECT_EQ(m.BM39, 0x07);
    EXPECT_TRUE(m.ChangeBM39);
}

TEST_F(TrVz2PagesUiTest, CalibButtonShowsTheAssistantInPlaceOfTheHexPanel)
{
    const uint32_t dbg = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn |= DBGFCN_DEVELOPER;
    {
        TTrVz2SetupModel m(e.get(), true, 1);
        TTrVz2LightPage page(m);
        page.Prepare();
        page.LightPageUpdate();
        page.show();
        auto *calib = W<QPushButton>(page, "LightSernsCalibShowBtn");
        ASSERT_TRUE(calib->isVisible()); // the table is in use and developer functions are on
        EXPECT_EQ(page.Calib(), nullptr);
        EXPECT_TRUE(W<QWidget>(page, "LightSensTabHexPanel")->isVisible());
        calib->click();
        ASSERT_NE(page.Calib(), nullptr);
        EXPECT_TRUE(page.Calib()->isVisible());
        // At least its usual width, more where its table's columns need it.
        EXPECT_GE(page.CalibGroup()->width(), 360);
        EXPECT_GE(page.CalibGroup()->width(), page.CalibGroup()->minimumSizeHint().width());
        EXPECT_FALSE(W<QWidget>(page, "LightSensTabHexPanel")->isVisible());
        TLightCalibGroup *made = page.Calib();
        calib->click();
        EXPECT_FALSE(made->isVisible());
        EXPECT_TRUE(W<QWidget>(page, "LightSensTabHexPanel")->isVisible());
        calib->click();
        EXPECT_EQ(page.Calib(), made); // made once per window
    }
    AppSetup.DbgFcnEn = dbg;
}

TEST_F(TrVz2PagesUiTest, TheSetupWindowHostsBothPagesAndShowsTheMotionTabByTheObject)
{
    {
        TTRVZ2SetupForm f(e.get(), false, 0);
        QWidget *pirSheet = f.Sheet(TTrVz2Page::PIR);
        auto *pir = pirSheet->findChild<TTrVz2PirPage *>();
        auto *light = f.Sheet(TTrVz2Page::Light)->findChild<TTrVz2LightPage *>();
        ASSERT_NE(pir, nullptr);
        ASSERT_NE(light, nullptr);
        // Loaded at showing: the stored follow-up time and the light object's transmission.
        EXPECT_EQ(ComboGetObject(W<QComboBox>(*pir, "PirTimeCombo")), 20);
        EXPECT_TRUE(W<QCheckBox>(*light, "LightTxBox")->isChecked());
        EXPECT_TRUE(f.PageControl()->isTabVisible(f.PageControl()->indexOf(pirSheet)));
        EXPECT_EQ(f.PageControl()->currentWidget(), pirSheet); // start index 0
        f.show();
        Check(f, "window on the motion page");
        f.PageControl()->setCurrentWidget(f.Sheet(TTrVz2Page::Light));
        Check(f, "window on the light page");
        Shot(f, "light-sensor-light.png");
        f.PageControl()->setCurrentWidget(pirSheet);
        // The state page's light reading reaches the light page's balance.
        auto *state = f.Sheet(TTrVz2Page::State)->findChild<TTrVz2StatePage *>();
        ASSERT_NE(state, nullptr);
        emit state->LightMeasured(0, 160, 0, 320);
        EXPECT_FLOAT_EQ(light->LightCorr().LightSingle[3], 320.0f);
        // An edit of the regulators' reactions marks them for OK.
        Activate(W<QComboBox>(*pir, "PirModeCombo"), 1);
        EXPECT_TRUE(f.Model().ChangeObjRegLiX[0]);
        EXPECT_TRUE(f.Model().ChangeObjPIR);
    }
    // A motion object that is not enabled has no tab.
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        if (o->ObjType == LightRegObj::Pir)
            o->MemConfig[1] = 0x14;
    TTRVZ2SetupForm f(e.get(), false, 0);
    EXPECT_FALSE(f.PageControl()->isTabVisible(f.PageControl()->indexOf(f.Sheet(TTrVz2Page::PIR))));
}

} // namespace
