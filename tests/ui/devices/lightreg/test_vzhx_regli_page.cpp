// The regulator page in the DALI light sensor's setup window, offscreen over a catalogue sensor with
// two second-layout regulators: its own lists (ascending time codes, plain levels, hysteresis, step
// and ramps by item index with their units), no dimmer minimum and no smart start level, edits
// through the widgets written by item index, the start-level bar showing the stored level, the
// focus left where it is (where the second-generation window moves it to the edited control), and
// the curve editor in its value format.
#include "app/AppStart.h"
#include "devconfig/CfgRecord.h"
#include "devconfig/ui/CurveEditForm.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/LightRegWidgets.h"
#include "devices/lightreg/ui/TrVz2RegliPage.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// Enabled and transmitting; hysteresis 1, step code 2; normal lux regulation, low level on curve
// 3; minimum 10, maximum 100 + 73; ramps: rise 4, manual 3; start level 180; a dimmer minimum and
// the smart start bit stored in byte 4.
const std::vector<uint8_t> kRegli = {20,  0x90, 0x62, 0x15, 0x75, 0x03, 120, 150, 10, 100, 0x85, 0x34,
                                     180, 30,   40,   50,   60,   0x45, 90,  0,   0,  0,   0};

void Choose(QComboBox *c, int index)
{
    ASSERT_GE(index, 0);
    ASSERT_LT(index, c->count()) << c->objectName().toStdString();
    c->setCurrentIndex(index);
    emit c->activated(index);
}

QStringList Texts(const QComboBox *c)
{
    QStringList t;
    for (int i = 0; i < c->count(); ++i)
        t << c->itemText(i);
    return t;
}

class VzhxRegliPageTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        e_ = Make(0x1C0010, "Lobby");
        TZRF8Object *last = nullptr;
        for (TZRF8Object *o = e_->Objects; o; o = o->Dalsi)
            last = o;
        for (int32_t index : {3, 4}) {
            TZRF8Object *o = e_->ObjectOfIndex(index);
            if (!o)
                o = last = e_->ObjectChain.InsertAfter(last, std::make_unique<TZRF8Object>(e_.get(), index));
            o->ObjType = LightRegObj::RegliGen2;
            o->MemConfig.assign(kRegli.begin(), kRegli.end());
            o->MemConfigState = MemState::Read;
        }
    }
    void TearDown() override
    {
        SetCurveEditorRunner(nullptr);
        e_.reset();
        TFormsTest::TearDown();
    }
    std::unique_ptr<TZRF8Element> e_;
};

} // namespace

TEST_F(VzhxRegliPageTest, ShowsItsOwnListsAndWritesByItemIndex)
{
    TVZHXSetupForm f(e_.get(), false, 2, nullptr); // opened on regulator 1
    f.show();
    TTrVz2SetupModel &m = f.Model();
    ASSERT_TRUE(m.DaliSensor);
    ASSERT_TRUE(m.Regli2Used);
    ASSERT_EQ(m.PocetRegli, 2);
    ASSERT_EQ(m.VybranaRegli, 0);

    // Time lists: ascending codes 10-127, then 195-255 with the permanent setting last; the
    // preload starts with "no preload" and has no permanent setting; the insensitivity time
    // only 10-127.
    auto *dimmTime = W<QComboBox>(f, "RegliTimeDimmCombo");
    EXPECT_EQ(dimmTime->itemData(0).toInt(), 10);
    EXPECT_EQ(dimmTime->itemText(0), QStringLiteral("10.0 s"));
    EXPECT_EQ(dimmTime->itemData(dimmTime->count() - 1).toInt(), 255);
    EXPECT_EQ(dimmTime->itemText(dimmTime->count() - 1), LngText(QStringLiteral("Regli/Config/TimePermanently")));
    EXPECT_GE(dimmTime->findData(200), 0);
    EXPECT_LT(dimmTime->findData(150), 0);
    EXPECT_EQ(Texts(W<QComboBox>(f, "RegliTimeNormalCombo")), Texts(dimmTime));
    EXPECT_EQ(Texts(W<QComboBox>(f, "RegliTimeLowCombo")), Texts(dimmTime));
    auto *preload = W<QComboBox>(f, "RegliTimeLowPreloadCombo");
    EXPECT_EQ(preload->itemText(0), QStringLiteral("-"));
    EXPECT_LT(preload->findData(255), 0);
    EXPECT_GE(preload->findData(254), 0);
    auto *offTime = W<QComboBox>(f, "RegliOffTimeCombo");
    EXPECT_EQ(offTime->count(), 118);
    EXPECT_EQ(offTime->itemData(offTime->count() - 1).toInt(), 127);
    EXPECT_EQ(dimmTime->currentData().toInt(), 30);
    EXPECT_EQ(preload->currentData().toInt(), 60);

    // Plain levels 200-0 for the dimm level and the start level.
    for (const char *name : {"RegliSetPointDimmCombo", "RegliStartLevelCombo"}) {
        auto *c = W<QComboBox>(f, name);
        EXPECT_EQ(c->count(), 201) << name;
        EXPECT_EQ(c->itemData(0).toInt(), 200) << name;
    }

    // Hysteresis, step interval and ramps listed upwards, the item index being the code.
    auto *hyst = W<QComboBox>(f, "RegliHysterezeCombo");
    auto *step = W<QComboBox>(f, "RegliStepIntervalCombo");
    auto *rise = W<QComboBox>(f, "RiseTimeCombo");
    auto *decay = W<QComboBox>(f, "DecayTimeCombo");
    EXPECT_EQ(Texts(hyst), (QStringList{"2,5", "5", "10", "20"}));
    EXPECT_EQ(W<QLabel>(f, "HystUnitLabel")->text(), QStringLiteral("%"));
    EXPECT_TRUE(W<QLabel>(f, "HystUnitLabel")->isVisibleTo(&f));
    EXPECT_EQ(Texts(step), (QStringList{"0,5", "1", "2", "4"}));
    EXPECT_EQ(rise->count(), 16);
    EXPECT_EQ(rise->itemText(0), QStringLiteral("< 5"));
    EXPECT_EQ(rise->itemText(15), QStringLiteral("76"));
    EXPECT_EQ(hyst->currentIndex(), 1);
    EXPECT_EQ(step->currentIndex(), 2);
    EXPECT_EQ(rise->currentIndex(), 4);
    EXPECT_EQ(decay->currentIndex(), 3);

    // Not in this window, whatever byte 4 holds.
    EXPECT_FALSE(W<QWidget>(f, "RegliOutDMinLevelCombo")->isVisibleTo(&f));
    EXPECT_FALSE(W<QWidget>(f, "RegliOutDMinLevelLabel")->isVisibleTo(&f));
    EXPECT_FALSE(W<QCheckBox>(f, "RegliSmartStartLevelBox")->isVisibleTo(&f));

    const auto second = m.NastaveniRegLi[1];
    Choose(hyst, 3);
    Choose(step, 0);
    EXPECT_EQ(m.NastaveniRegLi[0][1 + 2], 0xC2); // hysteresis 3, step code 0, power-on kept
    Choose(rise, 6);
    Choose(decay, 15);
    EXPECT_EQ(m.NastaveniRegLi[0][1 + 11], 0xF6);
    Choose(dimmTime, dimmTime->findData(255));
    EXPECT_EQ(m.NastaveniRegLi[0][1 + 13], 255);
    Choose(W<QComboBox>(f, "RegliStartLevelCombo"), 0);
    EXPECT_EQ(m.NastaveniRegLi[0][1 + 12], 200);
    EXPECT_EQ(m.NastaveniRegLi[1], second);
    EXPECT_TRUE(m.ChangeObjRegLiX[0]);
    EXPECT_FALSE(m.ChangeObjRegLiX[1]);
    // The refresh after each edit selected the written codes again.
    EXPECT_EQ(hyst->currentIndex(), 3);
    EXPECT_EQ(step->currentIndex(), 0);
    EXPECT_EQ(rise->currentIndex(), 6);
    EXPECT_EQ(decay->currentIndex(), 15);
}

TEST_F(VzhxRegliPageTest, StartLevelBarFollowsTheLevelAndOnlyTheOtherWindowMovesTheFocus)
{
    for (const bool dali : {true, false}) {
        SCOPED_TRACE(dali ? "DALI light sensor's window" : "second-generation window");
        std::unique_ptr<TTRVZ2SetupForm> f;
        if (dali)
            f = std::make_unique<TVZHXSetupForm>(e_.get(), false, 2, nullptr);
        else
            f = std::make_unique<TTRVZ2SetupForm>(e_.get(), false, 2, nullptr);
        f->show();
        TTrVz2SetupModel &m = f->Model();
        auto *bar = W<QSlider>(*f, "RegliStartLevelBar");
        auto *start = W<QComboBox>(*f, "RegliStartLevelCombo");
        ASSERT_TRUE(bar->isVisibleTo(f.get()));
        // The bar shows the stored level from the start, not its own position.
        EXPECT_EQ(bar->value(), 180);
        bar->setValue(50);
        EXPECT_EQ(m.NastaveniRegLi[0][1 + 12], 50);
        Choose(start, start->findData(100));
        EXPECT_EQ(m.NastaveniRegLi[0][1 + 12], 100);
        EXPECT_EQ(start->currentData().toInt(), 100);
        EXPECT_EQ(bar->value(), 100);
        f.reset();

        // The page on its own: an edit takes the focus to its control only in the other window.
        TTrVz2SetupModel model(e_.get(), false, 2, dali);
        TTrVz2RegliPage page(model);
        page.Prepare();
        page.RegliPageUpdate();
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        auto *other = W<QComboBox>(page, "RegliTemplateCombo");
        auto *hyst = W<QComboBox>(page, "RegliHysterezeCombo");
        other->setFocus();
        ASSERT_EQ(page.focusWidget(), other);
        Choose(hyst, 2);
        EXPECT_TRUE(model.ChangeObjRegLiX[0]);
        EXPECT_EQ(page.focusWidget(), dali ? other : hyst);
    }
}

TEST_F(VzhxRegliPageTest, CurveButtonOpensTheEditorInThisWindowsValueFormat)
{
    struct C {
        int32_t fwVer;
        bool divided;
    };
    for (const C &c : {C{275, true}, C{274, false}}) {
        SCOPED_TRACE(c.fwVer);
        TVZHXSetupForm f(e_.get(), false, 3, nullptr); // regulator 2: its low row on curve 3
        f.show();
        TTrVz2SetupModel &m = f.Model();
        ASSERT_EQ(m.VybranaRegli, 1);
        e_->FWVer = c.fwVer;
        // Regulator 2's curves with three points each.
        const uint8_t points[12] = {0x00, 0x80, 0xC8, 0xB4, 0x00, 0xB6, 0x64, 0x5A, 0x00, 0xEC, 0x00, 0x00};
        TZRF8CfgRecord *r = TZRF8CfgRecList::AddRecIndex(m.CfgRec, 1, 2, 12);
        ASSERT_NE(r, nullptr);
        r->WriteData(points, 12);
        const std::vector<uint8_t> before = r->Bytes();
        auto *lowBtn = W<QPushButton>(f, "RegliEditCurveLowBtn");
        ASSERT_TRUE(lowBtn->isVisibleTo(&f));
        bool opened = false;
        SetCurveEditorRunner([&](TTRVZCurveEditForm &editor) {
            opened = true;
            EXPECT_EQ((editor.Crv.EditMode & cemInLight16DIV) != 0, c.divided);
            EXPECT_EQ(editor.Crv.CrvIndex, 3);
            EXPECT_EQ(editor.Crv.YMinLevel, 10);
            EXPECT_EQ(editor.Crv.YMaxLevel, 173);
            editor.Crv.Selected = 0;
            EXPECT_TRUE(editor.Crv.ApplyOutput(50.0, true));
            return int(QDialog::Accepted);
        });
        lowBtn->click();
        EXPECT_TRUE(opened);
        EXPECT_TRUE(m.ChangeCfgRec);
        EXPECT_NE(TZRF8CfgRecList::GetRecOfIndex(m.CfgRec, 1, 2)->Bytes(), before);
        SetCurveEditorRunner(nullptr);
    }
}

TEST_F(VzhxRegliPageTest, RegulatorPageFitsTheWindowInBothLanguages)
{
    for (const char *lang : {"EN", "CZ"}) {
        Language(lang);
        // The page with the DALI sensor's lists and unit labels cuts no text; the window around it
        // is the frame's to fit.
        TTrVz2SetupModel model(e_.get(), false, 2, true);
        TTrVz2RegliPage page(model);
        page.Prepare();
        page.RegliPageUpdate();
        page.show();
        Check(page, lang);
        TVZHXSetupForm f(e_.get(), false, 2, nullptr);
        f.show();
        EXPECT_TRUE(CutTexts(f).isEmpty()) << CutTexts(f).join(QStringLiteral("; ")).toStdString();
        // The widest page beside the middle panel still fits a small laptop's screen.
        EXPECT_LE(f.width(), 1366) << lang;
        EXPECT_LE(f.height(), 740) << lang;
        if (QLatin1String(lang) == QLatin1String("EN"))
            Shot(f, "light-sensor-dali-regulator.png");
    }
    Language("EN");
}
