// The day-plan page of the gateway window offscreen against Debian's pymodbus server: a plan read
// with the day plans, edited in the day-plan editor opened from its stamp cell, given a send period
// from the list over its cell, its current value read live, written and read back equal. With
// FENDRAL_SCREENSHOTS set (scripts/screenshots, under a real X server) the page is saved there.
#include "app/AppStart.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/GwLightPages.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwDayPlanPage.h"
#include "devices/gateways/ip/ui/PCBSetupForm.h"
#include "devices/gateways/ip/ui/TRIPDayPlanEditForm.h"
#include "tests/support/Screenshot.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/GwModbusPeer.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kGateway = 0xE00040;

template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class PCBLightPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        TZRF8Elements &list = *TZRF8ProjectFile::GetMainProject()->Elements;
        list.AddOnEnd = true;
        auto gw = TZRF8InitElement::NewElement(kGateway, 0);
        gw->Platny = true;
        gw->ArrayIdent = ElementList::Real;
        gateway_ = list.Add(std::move(gw), false);
    }
    void TearDown() override { SetPrompt(nullptr); }

    bool Finish(TPCBSetupForm &f)
    {
        return WaitFor([&] { return !f.Model().Busy(); }, kWaitHangGuardMs);
    }
    // The lighting application 8, version 1.3, this gateway's radio ID, running.
    std::map<int, uint16_t> Image() const
    {
        std::map<int, uint16_t> regs = {{90, 8},    {92, 13},   {88, 0xE0}, {89, 0x40},
                                        {91, 0x14}, {98, 0x0B}, {94, 1},    {96, 1}};
        // Plan 1: first day 00:00 -> 0, 06:00 -> automatic, 22:00 -> 0 (repeated to the end of the
        // day's ten stamps); next days 00:00 -> 0. Its current value 100 (50 %), its period 90 s.
        regs[kCfg + 1] = 4320;
        for (int i = 2; i < 10; ++i)
            regs[kCfg + i] = 15840;
        regs[kCfg + 21] = 201;
        regs[1900] = 100;
        regs[476] = 1;
        regs[477] = 90000 - 65536;
        return regs;
    }

    static constexpr int kCfg = 316;
    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/data")};
    TScriptedPrompt prompt_;
    TGwModbusPeer peer_;
    TZRF8Element *gateway_ = nullptr;
};

} // namespace

TEST_F(PCBLightPagesTest, DayPlanEditedWrittenAndReadBackEqual)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    ASSERT_TRUE(peer_.Start(Image()));
    TPCBSetupForm f(*gateway_);
    f.resize(1200, 700);
    f.show();
    auto *ip = W<QLineEdit>(f, "ModbusIPAddressEdit");
    ip->selectAll();
    QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
    W<QCheckBox>(f, "DayPlanReadWriteCheck")->setChecked(true);
    W<QPushButton>(f, "ModbusCheckReadButton")->click();
    ASSERT_TRUE(Finish(f));
    W<QPushButton>(f, "ModbusReadButton")->click();
    ASSERT_TRUE(Finish(f));
    ASSERT_EQ(f.Model().LastResult, 1);

    TGwDayPlanPage *page = f.DayPlanPage();
    ASSERT_NE(page, nullptr);
    auto *tabs = W<QTabWidget>(f, "PageControl1");
    ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(page)));
    tabs->setCurrentWidget(page);
    QTableView *grid = W<QTableView>(f, "DayPlanStringGrid");
    auto cell = [grid](int r, int c) { return grid->model()->index(r, c).data().toString(); };
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(cell(0, 1), QStringLiteral("K5DayPlan_1"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("90 s"));
    EXPECT_EQ(cell(0, 6), QStringLiteral("06:00 -> Automatic"));
    EXPECT_EQ(cell(0, 7), QStringLiteral("22:00 -> ") + LevelToStr(0));

    // The editor opened from a stamp cell: 22:00 becomes 21:30, 06:00 gets 50 %, and a new stamp
    // 12:00 -> 100 % fills the free row.
    int opened = 0;
    page->EditorRunner = [&opened](TTRIPDayPlanEditForm &e) {
        ++opened;
        e.show();
        EXPECT_EQ(e.TimeEdit(0, 1)->time(), QTime(6, 0));
        e.TimeEdit(0, 2)->setTime(QTime(21, 30));
        QComboBox *v = e.ValueCombo(0, 1);
        const int i = v->findData(100);
        EXPECT_GE(i, 0);
        v->setCurrentIndex(i);
        emit v->activated(i);
        e.TimeEdit(0, 3)->setTime(QTime(12, 0));
        QComboBox *v3 = e.ValueCombo(0, 2);
        EXPECT_EQ(e.TimeEdit(0, 2)->time(), QTime(12, 0));
        const int full = v3->findData(200);
        v3->setCurrentIndex(full);
        emit v3->activated(full);
        return int(QDialog::Accepted);
    };
    grid->setCurrentIndex(grid->model()->index(0, 6));
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(f.Model().ChangedBits & 8u);
    EXPECT_TRUE(f.Model().ChangeFrameVisible);
    EXPECT_EQ(cell(0, 6), QStringLiteral("06:00 -> ") + LevelToStr(100));
    EXPECT_EQ(cell(0, 7), QStringLiteral("12:00 -> 100 %"));
    EXPECT_EQ(cell(0, 8), QStringLiteral("21:30 -> ") + LevelToStr(0));

    // The send period from the list over its cell.
    grid->setCurrentIndex(grid->model()->index(0, 4));
    QTest::keyClick(grid, Qt::Key_F2);
    QComboBox *combo = page->Combo();
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->currentIndex(), -1); // no item carries 90 s
    const int twoMin = combo->findData(120000);
    ASSERT_GE(twoMin, 0);
    emit combo->activated(twoMin);
    EXPECT_EQ(cell(0, 4), QStringLiteral("120 s"));

    // The plan's current value read live.
    W<QPushButton>(f, "DayPlanDataStateRdBtn")->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(W<QLineEdit>(f, "DayPlanDataStateEdit")->text(), QStringLiteral("$0064"));
    EXPECT_TRUE(W<QLineEdit>(f, "DayPlanDataStateEdit")->styleSheet().contains(QStringLiteral("lime")));
    EXPECT_EQ(W<QComboBox>(f, "DayPlanDataStateCombo")->currentData().toInt(), 100);
    EXPECT_FALSE(W<QComboBox>(f, "DayPlanDataStateCombo")->isEnabled());

    W<QPushButton>(f, "ModbusWriteButton")->click();
    ASSERT_TRUE(Finish(f));
    ASSERT_EQ(f.Model().LastResult, 1);
    EXPECT_FALSE(f.Model().ChangeFrameVisible);

    // Read back from the gateway into a cleared image: the same plan.
    const QStringList before = [&] {
        QStringList s;
        for (int c = 1; c < grid->model()->columnCount(); ++c)
            s << cell(0, c);
        return s;
    }();
    f.Model().ModbusTemp.ClearRange(100, 890);
    W<QPushButton>(f, "ModbusReadButton")->click();
    ASSERT_TRUE(Finish(f));
    ASSERT_EQ(f.Model().LastResult, 1);
    EXPECT_EQ(f.Model().ModbusTemp[kCfg + 2], uint16_t(12 * 720));
    EXPECT_EQ(f.Model().ModbusTemp[kCfg + 3], uint16_t(21 * 720 + 360));
    EXPECT_EQ(f.Model().ModbusTemp[kCfg + 9], uint16_t(21 * 720 + 360)); // repeats written back
    EXPECT_EQ(f.Model().ModbusTemp.GetImageLong(476), 120000u);
    QStringList after;
    for (int c = 1; c < grid->model()->columnCount(); ++c)
        after << cell(0, c);
    EXPECT_EQ(after, before);

    EXPECT_LE(f.frameGeometry().width(), 1366);
    EXPECT_LE(f.frameGeometry().height(), 768);
    grid->setCurrentIndex(grid->model()->index(0, 6));
    SaveShot(f, "gateway-dayplan.png");
}
