// The light-correction table against corvane-sim: on the second-generation sensor of the fixture
// building, which keeps no table yet, the table generated through the generator window from a
// reference measurement and the device's own reading, with one point typed into the grid, is
// written by OK into the configuration memory and, after the program starts again and reads the
// device, comes back with the same bytes and shows the same values.
#include "base/Codings.h"
#include "devconfig/CfgRecord.h"
#include "devices/lightreg/TrVz2Apply.h"
#include "devices/lightreg/TrVz2CorrTable.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2CorrGenForm.h"
#include "devices/lightreg/ui/TrVz2CorrTableGroup.h"
#include "devtools/ui/CfgRecSetupForm.h"
#include "tests/support/SimWindowFixture.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace {

using namespace TrVz2Corr;

constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml";
constexpr int32_t kSensor = 0x9E1020;

class CorrTableSim : public TSimWindowTest {
protected:
    CorrTableSim() : TSimWindowTest(kBuilding) {}
    void SetUp() override
    {
        TSimWindowTest::SetUp();
        // As the program's start installs it.
        SetCorrTabRecordAdder(CfgRecGetOrAdd);
    }
    void TearDown() override
    {
        SetCorrTabRecordAdder(nullptr);
        TSimWindowTest::TearDown();
    }
    static QTableWidget *Grid(TTrVz2CorrTableGroup &g) { return g.findChild<QTableWidget *>("LightSensTabGrid"); }
    static TZRF8CfgRecord *Table(TTrVz2SetupModel &m)
    {
        return TZRF8CfgRecList::GetRecOfIndex(m.CfgRec, RecType, RecIndex);
    }
};

TEST_F(CorrTableSim, GeneratedTableIsWrittenAndReadsBackEqual)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    std::vector<uint8_t> written;
    QStringList shown;
    {
        TTrVz2SetupModel m(e, true, 1);
        ASSERT_TRUE(m.UsesRegli2Config());
        ASSERT_EQ(Table(m), nullptr);
        TTrVz2CorrTableGroup g(m, nullptr);
        g.CorrTabUpdate();
        g.show();

        // The parametric characteristic for a correction measured as reference 500 lx against
        // the device's 120.5 lx.
        QTimer::singleShot(0, [] {
            auto *f = qobject_cast<TTrVz2CorrGenForm *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            W<QRadioButton>(*f, "GenType5")->click();
            W<QPushButton>(*f, "GenCalcButton")->click();
            EXPECT_EQ(W<QLineEdit>(*f, "GenMeasValueEdit")->text(), FloatToStrAuto6(120.5));
            W<QLineEdit>(*f, "GenRefValueEdit")->setText("500");
            W<QPushButton>(*f, "OKButton")->click();
        });
        g.LightSensTabCorrBtnClick(120.5);
        TZRF8CfgRecord *rec = Table(m);
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(EntryOf(*rec, 10), FormulaPairs(CorrGenParametric, 379.5)->at(10));
        EXPECT_TRUE(m.ChangeCfgRec);

        // One point typed: the device's own light at 30 %.
        QTableWidget *grid = Grid(g);
        const int row = m.HasFeature(TrVz2Light::FeatLightCorr1) ? 3 : 4;
        grid->setCurrentCell(row - 1, TTrVz2CorrTable::ColDev);
        QTimer::singleShot(0, [] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->setTextValue("2,5");
            box->accept();
        });
        emit grid->cellDoubleClicked(row - 1, TTrVz2CorrTable::ColDev);
        ASSERT_EQ(EntryOf(*rec, 3)->Dev, DoubleToFloat16(2.5));

        written = rec->Bytes();
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = TTrVz2CorrTable::ColDev; c <= TTrVz2CorrTable::ColDelta; ++c)
                shown << grid->item(r, c)->text();
        EXPECT_EQ(TrVz2Apply(m), QString());
        m.Close();
    }
    ASSERT_TRUE(WriteAndWait(e));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kSensor);
    ASSERT_NE(again, nullptr);
    TTrVz2SetupModel m(again, true, 1);
    TZRF8CfgRecord *rec = Table(m);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Bytes(), written);
    TTrVz2CorrTableGroup g(m, nullptr);
    g.CorrTabUpdate();
    QStringList back;
    QTableWidget *grid = Grid(g);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = TTrVz2CorrTable::ColDev; c <= TTrVz2CorrTable::ColDelta; ++c)
            back << grid->item(r, c)->text();
    EXPECT_EQ(back, shown);
}

} // namespace
