// The light-correction table's windows offscreen: the generator collects the formula and the
// value (typed, or reference minus the device's reading) in both languages; the table group shows
// a record as grid and chart, edits a value cell through its box and moves on with Enter, and
// generates a table, adding the record when the device keeps none yet.
#include "app/AppStart.h"
#include "base/Codings.h"
#include "devconfig/CfgRecord.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVz2CorrTable.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2CorrGenForm.h"
#include "devices/lightreg/ui/TrVz2CorrTableGroup.h"
#include "devices/lightreg/ui/TrVz2LightPage.h"
#include "devtools/ui/CfgRecSetupForm.h"
#include "base/ui/LineChartView.h"
#include "tests/support/FormsTest.h"

#include <QDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace TrVz2Corr;

// Runs fill on the modal window that the next exec() shows.
template <typename T>
void OnNextModal(std::function<void(T &)> fill)
{
    QTimer::singleShot(0, [fill] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        fill(*w);
    });
}

class TrVz2CorrTableFormsTest : public TFormsTest {
protected:
    std::unique_ptr<TZRF8Element> e;
    std::unique_ptr<TTrVz2SetupModel> m;

    void SetUp() override
    {
        TFormsTest::SetUp();
        e = Make(0x9E1020, "Office");
        e->MemConfig.Mem.assign(256, 0xFF);
        e->MemConfig.Length = 256;
        m = std::make_unique<TTrVz2SetupModel>(e.get(), false, 0);
        m->Regli2Used = true;
        m->DeviceFeatures = TrVz2Light::FeatCorrTable | LightReg::FeatLight2;
        m->CfgRec.Clear();
        SetCorrTabRecordAdder(CfgRecGetOrAdd);
    }
    void TearDown() override
    {
        SetCorrTabRecordAdder(nullptr);
        TFormsTest::TearDown();
    }
    TZRF8CfgRecord *AddRecord()
    {
        TZRF8CfgRecord *rec = TZRF8CfgRecList::TryAddRec(m->CfgRec, RecTypeIndexSize, 256);
        EXPECT_NE(rec, nullptr);
        return rec;
    }
    static QString Cell(TTrVz2CorrTableGroup &g, int gridRow, int col)
    {
        return W<QTableWidget>(g, "LightSensTabGrid")->item(gridRow - 1, col)->text();
    }
    static void Key(QWidget *w, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
};

TEST_F(TrVz2CorrTableFormsTest, GeneratorCollectsTypedAndMeasuredValues)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        TTrVz2CorrGenForm form;
        form.InitValue100() = QString();
        form.ActMeasure() = "120.5";
        OnNextModal<TTrVz2CorrGenForm>([](TTrVz2CorrGenForm &f) {
            Check(f, "generator");
            auto *value = W<QLineEdit>(f, "GenValueEdit");
            auto *ok = W<QPushButton>(f, "OKButton");
            EXPECT_EQ(value->text(), "0");
            EXPECT_TRUE(W<QRadioButton>(f, "GenType3")->isChecked());
            EXPECT_FALSE(W<QLineEdit>(f, "GenRefValueEdit")->isVisible());
            EXPECT_FALSE(W<QPushButton>(f, "GenMeasValueBtn")->isVisible());
            EXPECT_TRUE(ok->isEnabled());

            // The built-in characteristic hides the value rows.
            W<QRadioButton>(f, "GenType4")->click();
            EXPECT_FALSE(W<QWidget>(f, "GenPanel")->isVisible());
            EXPECT_TRUE(ok->isEnabled());
            W<QRadioButton>(f, "GenType2")->click();
            EXPECT_TRUE(W<QWidget>(f, "GenPanel")->isVisible());
            value->setText("50 / 100");
            EXPECT_FALSE(ok->isEnabled());

            // "f()": the value becomes reference minus the device's reading.
            W<QPushButton>(f, "GenCalcButton")->click();
            EXPECT_FALSE(W<QPushButton>(f, "GenCalcButton")->isVisible());
            EXPECT_TRUE(value->isReadOnly());
            EXPECT_TRUE(value->text().isEmpty());
            EXPECT_FALSE(ok->isEnabled());
            EXPECT_EQ(W<QLineEdit>(f, "GenMeasValueEdit")->text(), "120.5");
            EXPECT_TRUE(W<QPushButton>(f, "GenMeasValueBtn")->isVisible());
            auto *ref = W<QLineEdit>(f, "GenRefValueEdit");
            EXPECT_TRUE(ref->isVisible());
            ref->setText("500");
            EXPECT_EQ(value->text(), FloatToStrAuto6(379.5));
            EXPECT_TRUE(ok->isEnabled());
            Check(f, "generator, measured");
            ref->clear();
            EXPECT_TRUE(value->text().isEmpty());
            EXPECT_FALSE(ok->isEnabled());
            EXPECT_NE(ref->palette().color(QPalette::Base), QApplication::palette(ref).color(QPalette::Base));
            ref->setText("80,5");
            ok->click();
        });
        ASSERT_EQ(form.ShowModal(), 1);
        EXPECT_EQ(form.GenType(), CorrGenLog);
        EXPECT_EQ(form.NewValue(), FloatToStrAuto6(-40));
    }
}

TEST_F(TrVz2CorrTableFormsTest, GroupShowsEditsAndMovesOn)
{
    m->DeviceFeatures |= TrVz2Light::FeatLightCorr1;
    m->NastaveniLight[4] = 0x40; // LCORR1 2.0: two deltas
    m->NastaveniLight[5] = 0x00;
    TZRF8CfgRecord *rec = AddRecord();
    ASSERT_TRUE(FillRecord(*rec, CorrGenLinear, "50"));

    // Hosted in a window whose default button must not take the grid's Enter.
    QDialog host;
    auto *lay = new QVBoxLayout(&host);
    auto *g = new TTrVz2CorrTableGroup(*m, &host);
    lay->addWidget(g);
    auto *hostOk = new QPushButton("OK", &host);
    hostOk->setDefault(true);
    lay->addWidget(hostOk);
    g->CorrTabUpdate();
    host.show();
    Check(*g, "table group");
    Shot(host, "light-correction-table.png");

    auto *grid = W<QTableWidget>(*g, "LightSensTabGrid");
    auto *chart = W<TLineChartView>(*g, "LightSensTabChart");
    ASSERT_EQ(grid->rowCount(), 10); // entries 1-10
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), LngText("Light/Config/LightCorr/TabColDelta2x"));
    EXPECT_EQ(Cell(*g, 1, 1), LevelToStr(20));
    EXPECT_EQ(Cell(*g, 10, 4), FloatToStrAuto6(50) + " / " + FloatToStrAuto6(100));
    EXPECT_FALSE(W<QLabel>(*g, "LightSensTabErrPanel")->isVisible());
    ASSERT_EQ(chart->LineCount(), 4);
    EXPECT_EQ(chart->LineTitle(1), LngText("Light/Config/LightCorr/LegendReference"));
    EXPECT_EQ(chart->LinePoints(3).size(), 11u);
    EXPECT_NEAR(chart->LinePoints(3).back().y(), 100.0, 1e-4);

    // The reference of the 50 % row (row 5 of 11): 20 lx typed in the box.
    grid->setFocus();
    grid->setCurrentCell(4, TTrVz2CorrTable::ColRef);
    EXPECT_EQ(W<QLabel>(*g, "LightSensTabHexLabel")->text(), "0x" + QString::number(DoubleToFloat16(25), 16).toUpper());
    OnNextModal<QInputDialog>([](QInputDialog &box) {
        EXPECT_EQ(box.windowTitle(), LngText("Light/Config/LightCorr/EditTitle"));
        EXPECT_TRUE(box.labelText().endsWith(LevelToStr(100) + ":")) << box.labelText().toStdString();
        EXPECT_EQ(box.textValue(), FloatToStrAuto6(25));
        box.setTextValue("20");
        box.accept();
    });
    Key(grid, Qt::Key_Return); // Enter on a cell not just edited opens the box
    EXPECT_EQ(rec->iData[22], 0x00);
    EXPECT_EQ(rec->iData[23], 0xB2);
    EXPECT_TRUE(m->ChangeCfgRec);
    EXPECT_EQ(Cell(*g, 5, 3), FloatToStrAuto6(20));
    EXPECT_EQ(W<QLabel>(*g, "LightSensTabHexLabel")->text(), "0xB200");
    EXPECT_EQ(g->LastEdit(), QPoint(3, 5));
    EXPECT_FALSE(host.result() == QDialog::Accepted || !host.isVisible());

    // Enter on the cell just edited moves to the device cell of the next row, then to its
    // reference cell; on the last row it stays.
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentRow(), 5);
    EXPECT_EQ(grid->currentColumn(), TTrVz2CorrTable::ColDev);
    EXPECT_EQ(g->LastEdit(), QPoint(-1, -1));

    // A cancelled box changes nothing; the delta column opens no box at all.
    m->ChangeCfgRec = false;
    OnNextModal<QInputDialog>([](QInputDialog &box) {
        box.setTextValue("77");
        box.reject();
    });
    grid->setCurrentCell(5, TTrVz2CorrTable::ColDev);
    emit grid->cellDoubleClicked(5, TTrVz2CorrTable::ColDev);
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentColumn(), TTrVz2CorrTable::ColRef);
    grid->setCurrentCell(9, TTrVz2CorrTable::ColDelta);
    Key(grid, Qt::Key_F2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentRow(), 9);
    EXPECT_FALSE(m->ChangeCfgRec);
    EXPECT_TRUE(host.isVisible());
}

TEST_F(TrVz2CorrTableFormsTest, GenerationAddsTheMissingRecord)
{
    TTrVz2CorrTableGroup g(*m, nullptr);
    QSignalSpy changed(&g, &TTrVz2CorrTableGroup::ShadowsChanged);
    g.CorrTabUpdate();
    g.show();
    auto *err = W<QLabel>(g, "LightSensTabErrPanel");
    EXPECT_TRUE(err->isVisible());
    EXPECT_EQ(err->text(), LngText("Base/Config/CfgRec/DataNotExist"));
    EXPECT_FALSE(W<QTableWidget>(g, "LightSensTabGrid")->isVisible());

    OnNextModal<TTrVz2CorrGenForm>([](TTrVz2CorrGenForm &f) {
        EXPECT_EQ(f.Model().MeasText, FloatToStrAuto6(64.5));
        W<QRadioButton>(f, "GenType2")->click();
        W<QLineEdit>(f, "GenValueEdit")->setText("100");
        W<QPushButton>(f, "OKButton")->click();
    });
    g.LightSensTabCorrBtnClick(64.5);

    TZRF8CfgRecord *rec = TZRF8CfgRecList::GetRecOfIndex(m->CfgRec, RecType, RecIndex);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->iHeader, 0x21);
    ASSERT_EQ(rec->iData.size(), size_t(DataLen));
    EXPECT_EQ(EntryOf(*rec, 10), (TCorrPair{0, DoubleToFloat16(100)}));
    EXPECT_TRUE(m->ChangeCfgRec);
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(err->isVisible());
    auto *grid = W<QTableWidget>(g, "LightSensTabGrid");
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->currentRow(), 10);
    EXPECT_EQ(grid->currentColumn(), TTrVz2CorrTable::ColDelta);
    EXPECT_EQ(g.LastEdit(), QPoint(4, 11));
    EXPECT_EQ(Cell(g, 11, 4), FloatToStrAuto6(100));

    // The next opening offers the last delta; cancelling writes nothing.
    const std::vector<uint8_t> before = rec->iData;
    OnNextModal<TTrVz2CorrGenForm>([](TTrVz2CorrGenForm &f) {
        EXPECT_EQ(W<QLineEdit>(f, "GenValueEdit")->text(), FloatToStrAuto6(100));
        W<QPushButton>(f, "CancelButton")->click();
    });
    g.LightSensTabCorrBtnClick(0);
    EXPECT_EQ(rec->iData, before);
}

TEST_F(TrVz2CorrTableFormsTest, FullMemoryAsksAndRefusalWritesNothing)
{
    // Records filling the configuration memory leave no room for the table.
    for (int i = 1; i <= 4; ++i) {
        TZRF8CfgRecord *r = TZRF8CfgRecList::AddRecIndex(m->CfgRec, 1, i, 100);
        r->SetRecType(1, false, 1, 60);
    }
    TTrVz2CorrTableGroup g(*m, nullptr);
    g.CorrTabUpdate();
    g.CorrTabGenerate(CorrGenDefault, "");
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_EQ(prompt_.Calls().back().caption, LngText("Base/Config/CfgRec/MemFullTitle"));
    EXPECT_EQ(TZRF8CfgRecList::GetRecOfIndex(m->CfgRec, RecType, RecIndex), nullptr);
    EXPECT_TRUE(W<QLabel>(g, "LightSensTabErrPanel")->isVisibleTo(&g));

    // The DALI window never adds the record.
    m->CfgRec.Clear();
    TTrVz2CorrTableGroup dali(*m, nullptr, true);
    dali.CorrTabGenerate(CorrGenDefault, "");
    EXPECT_TRUE(m->CfgRec.IsEmpty());
}

TEST_F(TrVz2CorrTableFormsTest, HostedOnTheLightPage)
{
    // The light object: own light from regulator 1 (byte 2), LCORR1 2.0, LCORR3 1.0.
    m->NastaveniLight = {11, 83, 0x94, 0x02, 0x40, 0x00, 0, 0, 0x3F, 0x80, 0, 0};
    m->DeviceFeatures = TrVz2Light::FeatCorrTable | TrVz2Light::FeatLight2 | TrVz2Light::FeatLightCorr1;
    TZRF8CfgRecord *rec = AddRecord();
    ASSERT_TRUE(FillRecord(*rec, CorrGenDefault, ""));
    // The page with the table fits in both languages.
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        TTrVz2LightPage shown(*m);
        shown.Prepare();
        shown.LightPageUpdate();
        shown.show();
        ASSERT_TRUE(W<QTableWidget>(shown, "LightSensTabGrid")->isVisible());
        Check(shown, "light page with the table");
    }
    TTrVz2LightPage page(*m);
    page.Prepare();
    page.LightPageUpdate();
    page.Cfg().LastLightValue = 42;
    page.show();

    EXPECT_TRUE(W<QGroupBox>(page, "LightSensTabGroup")->isVisible());
    auto *grid = W<QTableWidget>(page, "LightSensTabGrid");
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->rowCount(), 10);
    EXPECT_EQ(grid->item(9, 4)->text(), FloatToStrAuto6(Float16ToDouble(0xD804) - Float16ToDouble(0xC4A5)) + " / " +
                                            FloatToStrAuto6(2 * (Float16ToDouble(0xD804) - Float16ToDouble(0xC4A5))));
    auto *hex = W<QWidget>(page, "LightSensTabHexPanel");
    EXPECT_EQ(W<QLabel>(*hex, "LightSensTabHexLabel")->parentWidget(), hex);

    // The page's generator button: the device's last light offered, a linear table generated,
    // the page refreshed and the window told.
    QSignalSpy changed(&page, &TTrVz2LightPage::ShadowsChanged);
    OnNextModal<TTrVz2CorrGenForm>([](TTrVz2CorrGenForm &f) {
        EXPECT_EQ(f.Model().MeasText, FloatToStrAuto6(42));
        W<QRadioButton>(f, "GenType1")->click();
        W<QLineEdit>(f, "GenValueEdit")->setText("30");
        W<QPushButton>(f, "OKButton")->click();
    });
    W<QPushButton>(page, "LightSensTabCorrBtn")->click();
    EXPECT_EQ(EntryOf(*rec, 10), (TCorrPair{0, DoubleToFloat16(30)}));
    EXPECT_TRUE(m->ChangeCfgRec);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(grid->item(9, 4)->text(), FloatToStrAuto6(30) + " / " + FloatToStrAuto6(60));
    // The chart's replaced axes go with the deferred deletes that the running program's event
    // loop would have done by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Shot(page, "light-correction.png");

    // The calibration assistant's group takes the chart's place while it is shown.
    auto *chart = W<TLineChartView>(page, "LightSensTabChart");
    auto *calib = W<QPushButton>(page, "LightSernsCalibShowBtn");
    EXPECT_TRUE(chart->isVisible());
    calib->click();
    EXPECT_TRUE(W<QGroupBox>(page, "LightSensCalibGroup")->isVisible());
    EXPECT_FALSE(chart->isVisible());
    calib->click();
    EXPECT_TRUE(chart->isVisible());
}

} // namespace
