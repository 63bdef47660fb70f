// The newer dimmer link window on the screen: every text found in both languages, the window as a
// user fills it (a timer with a reduced level, and the direct set) fits a 1366 x 768 screen with
// no text cut, and OK writes the V3 layout. With FENDRAL_SCREENSHOTS set (scripts/screenshots,
// under a real X server) the window is saved there.
#include "app/AppStart.h"
#include "base/Codings.h"
#include "devices/dimmers/DimmDiag.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/ui/DimmDiagWidgets.h"
#include "devices/dimmers/ui/DimmSens2Form.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/model_test_util.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class DimmerFormsTest : public TFormsTest {
protected:
    // A read two-channel DALI dimmer of the third definition, as the catalogue makes it.
    static std::unique_ptr<TZRF8Element> MakeV3(const char *name)
    {
        auto e = TZRF8InitElement::NewElement(0x390A10, 0x000516);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->MemBase.State = MemState::Read;
        e->MemConfig.State = MemState::Read;
        e->NastavNazev(-1, QString::fromUtf8(name));
        e->NastavNazev(0, QStringLiteral("Ceiling"));
        e->NastavNazev(1, QStringLiteral("Wall"));
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            o->MemConfigState = MemState::Read;
        e->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
        e->UpdateTxRecMem(-2, -1);
        return e;
    }
};

TEST_F(DimmerFormsTest, LinkFitsInBothLanguagesAndWritesATimerWithReducedLevel)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto dimmer = MakeV3("Hall");
        ASSERT_TRUE(static_cast<TZRF8ElementDimm1 *>(dimmer.get())->isDimmDefineV3());
        auto button = TZRF8InitElement::NewElement(0xBF1234, 0);
        button->Platny = true;
        button->ArrayIdent = ElementList::Real;
        button->CMDIMode = CMDIModes::Normal;
        TZRF8TxRec *rec = dimmer->NewSens(dimmer->ObjectOfIndex(1), button->Objects);
        ASSERT_NE(rec, nullptr);
        TDimmSens2Form form(dimmer.get(), rec, button->Objects, true, true);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        ASSERT_TRUE(form.Choice(4)->isEnabled());
        form.Choice(4)->click(); // timer
        auto *val2 = W<QCheckBox>(form, "Val2CheckBox");
        ASSERT_TRUE(val2->isEnabled());
        val2->click();
        auto *level2 = W<QComboBox>(form, "Val2Combo");
        EXPECT_TRUE(level2->isVisible());
        const int i20 = level2->findData(40);
        ASSERT_GE(i20, 0);
        level2->setCurrentIndex(i20);
        emit level2->activated(i20); // 20 %
        EXPECT_TRUE(W<QWidget>(form, "Time2SetupLabel")->isVisible()) << "the channel's own low-level time";
        // The quick-pick menu of the level list: off, 10 %, 50 %, 100 % and REG, the items the
        // list has; its 50 % item sets the level.
        QMenu *quick = form.ValXPopupMenu(W<QComboBox>(form, "ValCombo"));
        QStringList shown;
        for (QAction *a : quick->actions())
            if (a->isVisible())
                shown << a->objectName();
        EXPECT_EQ(shown, (QStringList{"valXpmnuOFF", "valXpmnu10", "valXpmnu50", "valXpmnu100", "valXpmnuReg"}));
        quick->findChild<QAction *>(QStringLiteral("valXpmnu50"))->trigger();
        EXPECT_EQ(form.Model().ValIndex, 100);
        quick->findChild<QAction *>(QStringLiteral("valXpmnu100"))->trigger();
        EXPECT_EQ(form.Model().ValIndex, 200);
        EXPECT_TRUE(W<QComboBox>(form, "FadeTimeCombo")->isVisible()) << "a DALI dimmer offers the fade times";
        Check(form, "dimmer link, timer");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "dimmer-link.png");

        // The direct set shows its own page and fits too.
        ASSERT_TRUE(form.Choice(13)->isEnabled());
        form.Choice(13)->click();
        EXPECT_TRUE(W<QWidget>(form, "DirectGroup")->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "TimeGroup")->isVisible());
        Check(form, "dimmer link, direct set");

        form.Choice(4)->click();
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
        TBytes b;
        for (int32_t i = 7; i < 16; ++i)
            b.push_back(uint8_t(rec->GetRecData(i, 0xFF)));
        // Channel 2, timer at 100 %, reduced level 20 % for the channel's own time, 180 s.
        EXPECT_EQ(b, (TBytes{0x02, 0x48, 200, 40, 0x33, 0xC8, 0x00, ValueToTimeCode(1800, 1), 0xFF}));
    }
}

// Byte 7 holds only channels the window shows: a bit of the DALI controller object is dropped on
// OK, the ticked channels are kept.
TEST_F(DimmerFormsTest, OkWritesOnlyTheShownChannels)
{
    auto dimmer = MakeV3("Hall");
    auto button = TZRF8InitElement::NewElement(0xBF1234, 0);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    button->CMDIMode = CMDIModes::Normal;
    TZRF8TxRec *rec = dimmer->NewSens(dimmer->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    rec->SetRecData(7, 0x05); // channel 1 and the controller (object 2)
    rec->SetRecData(8, 0x45); // switch on
    TDimmSens2Form form(dimmer.get(), rec, button->Objects, true, true);
    form.show();
    W<QAbstractButton>(form, "BSOn1Box")->click();
    EXPECT_TRUE(W<QCheckBox>(form, "CurReleBox1")->isChecked());
    EXPECT_TRUE(W<QCheckBox>(form, "CurReleBox3")->isHidden());
    W<QCheckBox>(form, "CurReleBox2")->click();
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    EXPECT_EQ(rec->GetRecData(7, 0xFF), 0x03);
    EXPECT_EQ(rec->GetRecData(8, 0xFF), 0x45);
}

// The diagnostic grid on a table and a check list: widths once, cells and checks as the grid
// has them, the check list hidden for the four-word form.
TEST(DimmDiagWidgets, GridAndStatusListFollowTheMemory)
{
    TZRF8ElementDimm1 e;
    e.MemConfig.Mem.assign(32, 0);
    e.MemConfig.Mem[10] = 0x02; // status word: OVERHEAT2
    e.MemConfig.Length = 32;
    e.MemConfig.State = MemState::Read;
    TDimmDiagGrid grid;
    DimmDiagGridUpdate16(&e, grid);
    QTableWidget table;
    QListWidget checks;
    ShowDimmDiagGrid(grid, &table, &checks);
    ASSERT_EQ(table.rowCount(), 17);
    EXPECT_EQ(table.columnWidth(4), 300);
    EXPECT_EQ(table.item(6, 2)->text(), QStringLiteral("DimmerState"));
    ASSERT_EQ(checks.count(), 16);
    EXPECT_EQ(checks.item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(checks.item(0)->checkState(), Qt::Unchecked);
    QTableWidgetItem *cell = table.item(6, 1);
    e.MemConfig.Mem[10] = 0x00;
    DimmDiagGridUpdate16(&e, grid);
    ShowDimmDiagGrid(grid, &table, &checks);
    EXPECT_EQ(table.item(6, 1), cell) << "cells are rewritten, not replaced";
    EXPECT_EQ(cell->text(), QStringLiteral("0x0000"));
    EXPECT_EQ(checks.item(1)->checkState(), Qt::Unchecked);

    TDimmDiagGrid four;
    DimmDiagGridUpdate4(&e, four);
    QListWidget hidden;
    ShowDimmDiagGrid(four, nullptr, &hidden);
    EXPECT_TRUE(hidden.isHidden());
}

} // namespace
