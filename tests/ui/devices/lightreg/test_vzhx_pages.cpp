// The motion and light pages as the DALI light sensor's window shows them, offscreen on the
// catalogue's sensor: the values set on the device beside the lists, the transmit panel in the
// settings group, no typed values, the developers' off-time list in this window's order, the second
// correction group by the device's features, a default LCORR3 left alone, and a correction table
// that is never added; the real window puts these variants up and keeps the second-generation
// window's own.
#include "app/AppStart.h"
#include "base/Codings.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2CorrGenForm.h"
#include "devices/lightreg/ui/TrVz2LightPage.h"
#include "devices/lightreg/ui/TrVz2PirPage.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

namespace {

using M = TTrVz2SetupModel;

class VzhxPagesUiTest : public TFormsTest {
protected:
    std::unique_ptr<TZRF8Element> e;

    // The DALI light sensor: motion enabled and transmitting, time code 20, threshold 0x40,
    // insensitivity 45; the light object with LCORR3 1.0; base byte 39 present.
    void SetUp() override
    {
        TFormsTest::SetUp();
        e = Make(0x1C0010, "Lobby");
        e->MemBase.Mem.resize(40, 0);
        e->MemBase.Length = 40;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->ObjType == LightRegObj::Pir)
                o->MemConfig = {LightRegObj::Pir, 0x90, 0x20, 20, 0x40, 45, 0, 0};
            else if (o->ObjType == LightRegObj::Light)
                o->MemConfig = {LightRegObj::Light, 0x90, 0x00, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0};
        }
    }
    void TearDown() override
    {
        AppSetup.DbgMode = false;
        AppSetup.DbgFcnEn = 0;
        TFormsTest::TearDown();
    }
    TZRF8Object *Pir() const
    {
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (o->ObjType == LightRegObj::Pir)
                return o;
        return nullptr;
    }
    // Is w inside the named ancestor?
    static bool Inside(const QWidget *w, const char *ancestor)
    {
        for (const QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
            if (p->objectName() == QLatin1String(ancestor))
                return true;
        return false;
    }
};

} // namespace

TEST_F(VzhxPagesUiTest, MotionPageShowsTheValuesSetOnTheDeviceAndTakesNothingTyped)
{
    ASSERT_NE(Pir(), nullptr);
    Pir()->MemState.clear(); // no state read yet
    M m(e.get(), false, 0, true);
    ASSERT_TRUE(m.HasFeature(TrVz2Pir::FeatTrim));
    TTrVz2PirPage page(m);
    page.Prepare();
    page.PirPageUpdate();
    page.show();
    Check(page, "DALI motion page");

    // Nothing typed: no hidden fields and no pause before taking a value.
    EXPECT_EQ(page.ChangeTimer(), nullptr);
    EXPECT_EQ(page.findChild<QObject *>("PirChangeTimer"), nullptr);
    EXPECT_EQ(page.findChild<QLineEdit *>("TimeEdit"), nullptr);
    EXPECT_EQ(page.findChild<QLineEdit *>("LightEdit"), nullptr);

    // Not set on the device: the picture, no values.
    auto *trim = W<QCheckBox>(page, "TrimBox");
    EXPECT_FALSE(trim->isChecked());
    EXPECT_TRUE(W<QLabel>(page, "PirTrimDisabledImage")->isVisible());
    EXPECT_FALSE(W<QWidget>(page, "PirTimeTrimShape")->isVisible());
    EXPECT_FALSE(W<QWidget>(page, "PirLightTrimShape")->isVisible());

    // Set on the device without a state: "?" in the frames, the lists show nothing.
    trim->click();
    EXPECT_EQ(m.NastaveniPIR[3] & 0x10, 0x10);
    EXPECT_FALSE(W<QLabel>(page, "PirTrimDisabledImage")->isVisible());
    EXPECT_TRUE(W<QWidget>(page, "PirTimeTrimShape")->isVisible());
    EXPECT_TRUE(W<QWidget>(page, "PirLightTrimShape")->isVisible());
    EXPECT_EQ(W<QLabel>(page, "PirTimeTrimLabel")->text(), "?");
    EXPECT_EQ(W<QLabel>(page, "PirLightTrimLabel")->text(), "? lx");
    EXPECT_EQ(W<QComboBox>(page, "PirTimeCombo")->currentIndex(), -1);
    EXPECT_FALSE(W<QComboBox>(page, "PirTimeCombo")->isEnabled());

    // A state read: the device's own time and threshold.
    Pir()->MemState = {0, 0, 5, 0x40, 100};
    page.PirPageUpdate();
    EXPECT_EQ(W<QLabel>(page, "PirTimeTrimLabel")->text(), SecondsToTimeStr(1, true, RegliTimeSeconds(5)));
    EXPECT_EQ(W<QLabel>(page, "PirLightTrimLabel")->text(), Float8ToStr(0x40) + " lx");
    EXPECT_TRUE(CutTexts(page).isEmpty()) << CutTexts(page).join("; ").toStdString();

    // The raw insensitivity is shown only: the track keeps its range and the value stays.
    auto *label = W<QLabel>(page, "PirSensValueLabel");
    auto *track = W<QSlider>(page, "PirSensTrack");
    const int lo = track->minimum(), hi = track->maximum();
    EXPECT_EQ(lo, m.Regli2Used ? 57 : 55);
    m.ChangeObjPIR = false;
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &dbl);
    auto *edit = W<QSpinBox>(page, "SensEdit");
    ASSERT_TRUE(edit->isVisible());
    EXPECT_TRUE(W<QLabel>(page, "InsensLabel")->isVisible());
    EXPECT_EQ(track->minimum(), lo);
    EXPECT_EQ(track->maximum(), hi);
    edit->setFocus();
    edit->setValue(130);
    edit->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(m.NastaveniPIR[6], 45);
    EXPECT_FALSE(m.ChangeObjPIR);
}

TEST_F(VzhxPagesUiTest, MotionPageTransmitPanelAndOffTimeList)
{
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    M m(e.get(), false, 0, true);
    ASSERT_TRUE(m.HasFeature(TrVz2Pir::FeatBM39));
    TTrVz2PirPage page(m);
    page.Prepare();
    page.PirPageUpdate();
    page.show();

    Check(page, "DALI motion page with the developer controls");
    // The transmit boxes under a label in the settings group, as the window moves it.
    EXPECT_EQ(page.findChild<QGroupBox *>("PirTxGroup"), nullptr);
    auto *panel = W<QWidget>(page, "PirSetupTxPanel");
    EXPECT_TRUE(Inside(panel, "PirSetupGroup"));
    EXPECT_TRUE(Inside(W<QCheckBox>(page, "PirTxBox"), "PirSetupTxPanel"));
    EXPECT_EQ(W<QLabel>(page, "PirTxLabel")->text(), LngText(e->lngSoubor, QStringLiteral("Base/Config/TxSetup")));
    EXPECT_TRUE(panel->isVisible());
    W<QCheckBox>(page, "PirTxBox")->click();
    EXPECT_EQ(m.NastaveniPIR[2] & 0x10, 0x00);
    EXPECT_TRUE(m.ChangeObjPIR);
    // Without developer functions a motion object that does not transmit hides the panel.
    AppSetup.DbgFcnEn = 0;
    page.PirPageUpdate();
    EXPECT_FALSE(panel->isVisible());

    // Base byte 39's off time: this window's names of codes 0 and 1.
    auto *offTime = W<QComboBox>(page, "DebugPirOffTimeCombo");
    ASSERT_EQ(offTime->count(), 32);
    EXPECT_EQ(offTime->itemText(0), QStringLiteral("0 = By the firmware (3 s for FW 1.20)"));
    EXPECT_EQ(offTime->itemText(1), QStringLiteral("1 = No suppression"));
    offTime->setCurrentIndex(1);
    emit offTime->activated(1);
    EXPECT_EQ(m.BM39 & 0x3F, 1);
    EXPECT_TRUE(m.ChangeBM39);
}

TEST_F(VzhxPagesUiTest, SecondCorrectionGroupByTheDevicesFeatures)
{
    using namespace TrVz2Light;
    struct Case {
        const char *what;
        bool regli2;
        uint32_t features;
        bool group, mul3, mul2Label, mul2Track;
    };
    const Case cases[] = {
        {"the catalogue's sensor: LCORR3", false, FeatLight2 | FeatLightCorr1, true, true, false, false},
        {"16-bit input alone", false, FeatLight2, false, false, false, false},
        {"side light edited, its track not shown", false, FeatLight2 | FeatSideLight, true, false, true, false},
        {"second layout with side light", true, FeatSideLight, true, false, true, true},
        {"no corrections", false, 0, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        M m(e.get(), false, 0, true);
        m.Regli2Used = c.regli2;
        m.DeviceFeatures = c.features;
        TTrVz2LightPage page(m);
        page.Prepare();
        page.LightPageUpdate();
        page.show();
        auto *group = W<QGroupBox>(page, "LightSensGroup2");
        EXPECT_EQ(group->title(), LngText(e->lngSoubor, QStringLiteral("Light/Config/LightConfig")));
        EXPECT_EQ(group->isVisible(), c.group);
        EXPECT_TRUE(Inside(W<QSlider>(page, "LightSensMul3Track"), "LightSensGroup2"));
        EXPECT_TRUE(Inside(W<QSlider>(page, "LightSensMul2Track"), "LightSensGroup2"));
        EXPECT_FALSE(Inside(W<QSlider>(page, "LightSensMulTrack"), "LightSensGroup2"));
        EXPECT_EQ(W<QSlider>(page, "LightSensMul3Track")->isVisible(), c.mul3);
        EXPECT_EQ(W<QLabel>(page, "LightSensMul2Label")->isVisible(), c.mul2Label);
        EXPECT_EQ(W<QSlider>(page, "LightSensMul2Track")->isVisible(), c.mul2Track);
        // No environment tool in this window.
        EXPECT_EQ(page.findChild<QGroupBox *>("LightSensCalcGroup"), nullptr);
    }
}

TEST_F(VzhxPagesUiTest, DefaultOfADefaultLcorrThreeIsNoEdit)
{
    M m(e.get(), false, 0, true);
    ASSERT_TRUE(m.HasFeature(TrVz2Light::FeatLight2));
    TTrVz2LightPage page(m);
    QSignalSpy changed(&page, &TTrVz2LightPage::ShadowsChanged);
    page.Prepare();
    page.LightPageUpdate();
    page.show();
    auto *def = W<QPushButton>(page, "LightSensMul3Btn");
    ASSERT_TRUE(def->isEnabled());
    def->click();
    EXPECT_FALSE(m.ChangeObjLight);
    EXPECT_EQ(changed.count(), 0);
    // Moved off 1.0, "Def." puts it back as an edit.
    W<QSlider>(page, "LightSensMul3Track")->setValue(512);
    EXPECT_EQ(m.NastaveniLight[8], 0x40);
    m.ChangeObjLight = false;
    def->click();
    EXPECT_EQ(m.NastaveniLight[8], 0x3F);
    EXPECT_EQ(m.NastaveniLight[9], 0x80);
    EXPECT_TRUE(m.ChangeObjLight);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(VzhxPagesUiTest, CorrectionTableIsNeverAddedAndOffersNoMeasurement)
{
    using namespace TrVz2Light;
    M m(e.get(), false, 0, true);
    m.Regli2Used = true;
    m.DeviceFeatures = FeatCorrTable | FeatLight2;
    m.NastaveniLight[3] = 0x02; // own light from regulator 1: the table applies
    TTrVz2LightPage page(m);
    QSignalSpy changed(&page, &TTrVz2LightPage::ShadowsChanged);
    page.Prepare();
    page.LightPageUpdate();
    page.Cfg().LastLightValue = 42;
    page.show();
    ASSERT_TRUE(W<QGroupBox>(page, "LightSensTabGroup")->isVisible());
    // Without the record: no text in place of the grid.
    EXPECT_FALSE(W<QLabel>(page, "LightSensTabErrPanel")->isVisible());

    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto *f = qobject_cast<TTrVz2CorrGenForm *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        shown = true;
        EXPECT_TRUE(f->Model().MeasText.isEmpty()); // no measurement offered
        W<QRadioButton>(*f, "GenType4")->click();
        W<QPushButton>(*f, "OKButton")->click();
    });
    W<QPushButton>(page, "LightSensTabCorrBtn")->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(m.CfgRec.IsEmpty());
    EXPECT_FALSE(m.ChangeCfgRec);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(W<QLabel>(page, "LightSensTabErrPanel")->isVisible());
}

TEST_F(VzhxPagesUiTest, TheWindowsPutUpTheirOwnVariants)
{
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    {
        TVZHXSetupForm f(e.get(), false, 0, nullptr);
        f.show();
        EXPECT_TRUE(f.Model().DaliSensor);
        EXPECT_NE(f.findChild<QLabel *>("PirTimeTrimLabel"), nullptr);
        EXPECT_EQ(f.findChild<QObject *>("PirChangeTimer"), nullptr);
        EXPECT_NE(f.findChild<QWidget *>("PirSetupTxPanel"), nullptr);
        auto *group = f.findChild<QGroupBox *>("LightSensGroup2");
        ASSERT_NE(group, nullptr);
        EXPECT_FALSE(group->isHidden()); // wherever the window puts it
        // The catalogue's sensor edits LCORR3 on its 16-bit input without the second layout.
        ASSERT_FALSE(f.Model().Regli2Used);
        EXPECT_TRUE(f.findChild<QSlider *>("LightSensMul3Track")->isEnabled());
        EXPECT_EQ(f.findChild<QComboBox *>("DebugPirOffTimeCombo")->itemText(0),
                  QStringLiteral("0 = By the firmware (3 s for FW 1.20)"));
    }
    TTRVZ2SetupForm f(e.get(), false, 0, nullptr);
    f.show();
    EXPECT_NE(f.findChild<QObject *>("PirChangeTimer"), nullptr);
    EXPECT_NE(f.findChild<QGroupBox *>("PirTxGroup"), nullptr);
    EXPECT_EQ(f.findChild<QGroupBox *>("LightSensGroup2"), nullptr);
    EXPECT_EQ(f.findChild<QWidget *>("PirTimeTrimLabel"), nullptr);
    EXPECT_EQ(f.findChild<QComboBox *>("DebugPirOffTimeCombo")->itemText(0), QStringLiteral("0 = No suppression"));
}

TEST_F(VzhxPagesUiTest, MotionProfileChoiceRefreshesThisWindowsMotionPage)
{
    TVZHXSetupForm f(e.get(), false, 0, nullptr);
    f.show();
    auto *combo = f.findChild<QComboBox *>("DevProfilePirCombo");
    auto *tx = f.findChild<QCheckBox *>("PirTxBox");
    ASSERT_TRUE(combo && tx);
    ASSERT_TRUE(tx->isChecked());
    // The first item that switches the motion sensor on without transmitting.
    int item = -1;
    for (int i = 0; i < combo->count() && item < 0; ++i) {
        const uint32_t v = combo->itemData(i).toUInt();
        if ((v & 0x100) && !(v & 0x200))
            item = i;
    }
    ASSERT_GE(item, 0);
    combo->setCurrentIndex(item);
    emit combo->activated(item);
    EXPECT_EQ(f.Model().NastaveniPIR[2] & 0x10, 0x00);
    EXPECT_TRUE(f.Model().ChangeObjPIR);
    EXPECT_FALSE(tx->isChecked());
}
