// The regulator page of the second-generation light sensor's setup window, offscreen: an edit made
// through the widgets lands in the shown regulator's shadow only and marks only that regulator;
// a type switched through its list rebuilds the set-value list and brings back the remembered
// value; the page's own refresh is never taken for an edit; the curve button edits the curve
// records; the page fits the window with every text found.
#include "app/AppStart.h"
#include "devconfig/CfgRecord.h"
#include "devconfig/ui/CurveEditForm.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/LightRegWidgets.h"
#include "devices/lightreg/ui/TrVz2RegliPage.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/model_test_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>

namespace {

// A second-layout regulator: enabled and transmitting, normal level regulated to 120 (lux code),
// low level on its own curve, minimum 10, maximum 100 + 73.
const std::vector<uint8_t> kRegli = {20,  0x90, 0x62, 0x15, 0x05, 0x03, 120, 150, 10, 100, 0x85, 0x34,
                                     180, 30,   40,   50,   60,   0x45, 90,  0,   0,  0,   0};

void Choose(QComboBox *c, int32_t value)
{
    const int i = c->findData(value);
    ASSERT_GE(i, 0) << c->objectName().toStdString() << " has no item " << value;
    c->setCurrentIndex(i);
    emit c->activated(i);
}

class TrVz2RegliPageTest : public TFormsTest {
protected:
    std::unique_ptr<TZRF8Element> e;
    std::unique_ptr<TTrVz2SetupModel> m;

    void TearDown() override
    {
        SetCurveEditorRunner(nullptr);
        m.reset();
        e.reset();
        TFormsTest::TearDown();
    }
    // The four-regulator sensor, every regulator configured alike; with curves, its configuration
    // memory holds record 1 (the first regulator's normal and low curve, three points each).
    void Sensor(bool curves = false)
    {
        e = Make(0x9E1020, "Corridor");
        if (curves) {
            e->MemConfig = MemFromHex("0F 12 09 0080C8B4 00B6645A 00EC0000 00", MemAlloc::ChainFirst, 64);
            e->MemConfig.MemType = MemID::Config;
            e->MemConfig.Length = 64;
            e->MemConfig.Mem.resize(64, 0xFF);
            e->MemConfig.State = MemState::Read;
        }
        TZRF8Object *last = nullptr;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            last = o;
        for (int32_t i = 0; i < 4; ++i) {
            TZRF8Object *o = nullptr;
            for (TZRF8Object *p = e->Objects; p; p = p->Dalsi)
                if (p->Index == 2 + i)
                    o = p;
            if (!o)
                o = last = e->ObjectChain.InsertAfter(last, std::make_unique<TZRF8Object>(e.get(), 2 + i));
            o->ObjType = LightRegObj::RegliGen2;
            o->MemConfig.assign(kRegli.begin(), kRegli.end());
            o->MemConfigState = MemState::Read;
        }
        m = std::make_unique<TTrVz2SetupModel>(e.get(), false, 0);
        ASSERT_EQ(m->PocetRegli, 4);
        ASSERT_TRUE(m->Regli2Used);
    }
    std::vector<uint8_t> Shadow(int32_t n) const
    {
        const auto &s = m->NastaveniRegLi[size_t(n)];
        return {s.begin(), s.end()};
    }
};

} // namespace

TEST_F(TrVz2RegliPageTest, SetPointChangedThroughTheWidgetsMarksOnlyTheShownRegulator)
{
    Sensor();
    TTrVz2RegliPage page(*m);
    page.Prepare();
    m->VybranaRegli = 1;
    page.RegliPageUpdate();
    page.show();
    QSignalSpy changed(&page, &TTrVz2RegliPage::ShadowsChanged);

    // The refresh shows the shadow and is no edit.
    auto *normal = W<QComboBox>(page, "RegliSetPointNormalCombo");
    auto *bar = W<QSlider>(page, "RegliSetPointNormalBar");
    EXPECT_EQ(normal->currentData().toInt(), 120);
    EXPECT_EQ(bar->value(), 120);
    EXPECT_EQ(m->ChangeObjRegLiX, (std::array<bool, 4>{}));
    EXPECT_EQ(changed.count(), 0);

    const std::vector<uint8_t> others[] = {Shadow(0), Shadow(2), Shadow(3)};
    std::vector<uint8_t> want = Shadow(1);
    Choose(normal, 200);
    want[1 + 6] = 200;
    EXPECT_EQ(Shadow(1), want);
    EXPECT_EQ(m->ChangeObjRegLiX, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(bar->value(), 200); // the refresh followed the edit

    // The bar on the lux list: its lowest position is 0 lx.
    bar->setValue(15);
    want[1 + 6] = 0;
    EXPECT_EQ(Shadow(1), want);
    EXPECT_EQ(normal->currentText(), QStringLiteral("0 lx"));

    // Grouped controls: the second power-on button, then transmission with acknowledgement.
    W<QRadioButton>(page, "RegliPONLowBox")->click();
    want[1 + 2] = (want[1 + 2] & 0xF0) | 1;
    W<QCheckBox>(page, "RegliTxAckBox")->click();
    want[1 + 1] |= 0x08;
    EXPECT_EQ(Shadow(1), want);
    EXPECT_EQ(Shadow(0), others[0]);
    EXPECT_EQ(Shadow(2), others[1]);
    EXPECT_EQ(Shadow(3), others[2]);
    EXPECT_EQ(m->ChangeObjRegLiX, (std::array<bool, 4>{false, true, false, false}));
}

TEST_F(TrVz2RegliPageTest, TypeSwitchRebuildsTheListAndRestoresTheRememberedValue)
{
    Sensor();
    TTrVz2RegliPage page(*m);
    page.Prepare();
    page.RegliPageUpdate();
    auto *type = W<QComboBox>(page, "RegliTypeNormalCombo");
    auto *value = W<QComboBox>(page, "RegliSetPointNormalCombo");
    auto *curveBtn = W<QPushButton>(page, "RegliEditCurveNormalBtn");
    page.show();
    EXPECT_TRUE(type->isEnabled());

    Choose(type, 2); // fixed level: the level list, the preset 100 %
    EXPECT_EQ(value->findData(200), value->count() - 201);
    EXPECT_EQ(value->currentData().toInt(), 200);
    EXPECT_EQ(m->NastaveniRegLi[0][1 + 6], 200);
    Choose(type, 1); // the regulator's own normal curve
    EXPECT_EQ(value->count(), 8);
    EXPECT_EQ(value->currentData().toInt(), 0);
    EXPECT_TRUE(curveBtn->isVisible());
    EXPECT_FALSE(W<QSlider>(page, "RegliSetPointNormalBar")->isVisible());
    Choose(type, 0);
    EXPECT_EQ(value->currentData().toInt(), 120);
    EXPECT_FALSE(curveBtn->isVisible());

    // A lux value the list lacks is added as an item of its own and stays selected.
    m->NastaveniRegLi[0][1 + 6] = 250;
    page.RegliPageUpdate();
    EXPECT_EQ(value->currentIndex(), 0);
    EXPECT_EQ(value->currentData().toInt(), 250);
    EXPECT_TRUE(value->currentText().startsWith(QLatin1Char('(')));
}

TEST_F(TrVz2RegliPageTest, CurveButtonEditsTheRegulatorsCurve)
{
    Sensor(true);
    TTrVz2RegliPage page(*m);
    page.Prepare();
    // Regulator 2's low curve (code 3) has no record yet.
    m->VybranaRegli = 1;
    page.RegliPageUpdate();
    page.show();
    auto *lowBtn = W<QPushButton>(page, "RegliEditCurveLowBtn");
    ASSERT_TRUE(lowBtn->isVisible());
    EXPECT_EQ(lowBtn->text(), LngText(QStringLiteral("Regli/Config/CreateCurve")));

    // Regulator 1's low curve (code 1) is in the configuration memory.
    m->VybranaRegli = 0;
    m->NastaveniRegLi[0][1 + 5] = 1;
    page.RegliPageUpdate();
    EXPECT_EQ(lowBtn->text(), LngText(QStringLiteral("Regli/Config/EditCurve")));
    const std::vector<uint8_t> before = TZRF8CfgRecList::GetRecOfIndex(m->CfgRec, 1, 1)->Bytes();

    // Cancelled: nothing is marked.
    SetCurveEditorRunner([](TTRVZCurveEditForm &) { return int(QDialog::Rejected); });
    lowBtn->click();
    EXPECT_FALSE(m->ChangeCfgRec);

    bool opened = false;
    SetCurveEditorRunner([&](TTRVZCurveEditForm &f) {
        opened = true;
        // The low curve, limited by the regulator's minimum and maximum level.
        EXPECT_EQ(f.Crv.CrvIndex, 1);
        EXPECT_EQ(f.Crv.YMinLevel, 10);
        EXPECT_EQ(f.Crv.YMaxLevel, 173);
        f.Crv.Selected = 0;
        EXPECT_TRUE(f.Crv.ApplyOutput(50.0, true));
        return int(QDialog::Accepted);
    });
    lowBtn->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(m->ChangeCfgRec);
    EXPECT_NE(TZRF8CfgRecList::GetRecOfIndex(m->CfgRec, 1, 1)->Bytes(), before);
    EXPECT_FALSE(m->ChangeObjRegLiX[0]); // the curve is a record, not the regulator's bytes
}

TEST_F(TrVz2RegliPageTest, PageFitsWithEveryTextInBothLanguages)
{
    for (const char *lang : {"EN", "CZ"}) {
        Language(lang);
        Sensor();
        TTrVz2RegliPage page(*m);
        page.Prepare();
        page.RegliPageUpdate();
        page.show();
        Check(page, lang);
        // A disabled regulator shows only its profile.
        m->NastaveniRegLi[0][1 + 1] &= 0x7F;
        page.RegliPageUpdate();
        EXPECT_FALSE(W<QWidget>(page, "RegliValueGroup")->isVisible());
        EXPECT_TRUE(W<QComboBox>(page, "RegliTemplateCombo")->isVisible());
    }
}

// ---- In the setup window ----

namespace {

class TrVz2RegliPageInWindowTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        e_ = Make(0x9E0030, "Hall");
        // Regulators 1 and 2 in use: regulator 1 regulates to light code B0, regulator 2 follows
        // its own curves.
        Reg(2, {0x14, 0x94, 0x04, 0x00, 0x84, 0xA0, 0xB0});
        Reg(3, {0x14, 0x94, 0x04, 0x50, 0x84, 0x03, 0x02});
    }
    void Reg(int32_t index, std::initializer_list<uint8_t> bytes)
    {
        TBytes &cfg = e_->ObjectOfIndex(index)->MemConfig;
        ASSERT_GE(cfg.size(), 22u);
        std::copy(bytes.begin(), bytes.end(), cfg.begin());
    }
    std::unique_ptr<TZRF8Element> e_;
};

} // namespace

TEST_F(TrVz2RegliPageInWindowTest, TheWindowShowsTheRegulatorOfItsTabAndKeepsEditsToIt)
{
    TTRVZ2SetupForm f(e_.get(), false, 2, nullptr); // opened on regulator 1
    f.show();
    TTrVz2SetupModel &m = f.Model();
    ASSERT_EQ(f.PageControl()->currentWidget(), f.RegSheet());
    auto *normal = W<QComboBox>(f, "RegliSetPointNormalCombo");
    auto *profile = W<QComboBox>(f, "RegliTemplateCombo");
    EXPECT_EQ(normal->currentData().toInt(), 0xB0);
    EXPECT_GT(profile->count(), 1);
    EXPECT_TRUE(W<QWidget>(f, "RegliValueGroup")->isVisibleTo(&f));

    const auto second = m.NastaveniRegLi[1];
    Choose(normal, 0xA0);
    EXPECT_EQ(m.NastaveniRegLi[0][1 + 6], 0xA0);
    EXPECT_EQ(m.NastaveniRegLi[1], second);
    EXPECT_EQ(m.ChangeObjRegLiX, (std::array<bool, 4>{true, false, false, false}));

    // The second regulator's tab: the page follows it with its curve list.
    f.PageControl()->setCurrentWidget(f.Sheet(TTrVz2Page::Reg2));
    ASSERT_EQ(m.VybranaRegli, 1);
    EXPECT_EQ(W<QComboBox>(f, "RegliTypeNormalCombo")->currentData().toInt(), 1);
    EXPECT_EQ(normal->currentData().toInt(), 2);
    EXPECT_TRUE(W<QPushButton>(f, "RegliEditCurveNormalBtn")->isVisibleTo(&f));

    // The profile list: disabling the regulator leaves only the profile on the page.
    int disable = -1;
    for (int i = 1; i < profile->count(); ++i)
        if (profile->itemData(i).toUInt() == 0)
            disable = i;
    ASSERT_GE(disable, 0);
    profile->setCurrentIndex(disable);
    emit profile->activated(disable);
    EXPECT_EQ(m.NastaveniRegLi[1][1 + 1] & 0x80, 0);
    EXPECT_TRUE(m.ChangeObjRegLiX[1]);
    EXPECT_EQ(m.ActiveRegliCount(), 1);
}

TEST_F(TrVz2RegliPageInWindowTest, RegulatorPageFitsTheWindowInBothLanguages)
{
    for (const char *lang : {"EN", "CZ"}) {
        Language(lang);
        TTRVZ2SetupForm f(e_.get(), false, 2, nullptr);
        f.show();
        ASSERT_EQ(f.PageControl()->currentWidget(), f.RegSheet());
        Check(f, lang);
        if (QLatin1String(lang) == QLatin1String("EN"))
            Shot(f, "light-sensor-regulator.png");
    }
    Language("EN");
}
