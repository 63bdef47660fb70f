// The live data panels of the IP gateway window's object pages offscreen against Debian's pymodbus
// server: after a read of the gateway, whose configuration holds the project's relay and dimmer,
// the relay page's panel shows the relay's slot, reads its block (the test changing the block on
// the server between reads) and writes its state word from the boxes; the dimmer page's panel
// writes a channel moved on its bar. With FENDRAL_SCREENSHOTS set the relay page is saved there.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/GwDataPanels.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwDataPanelView.h"
#include "devices/gateways/ip/ui/GwGridPage.h"
#include "devices/gateways/ip/ui/PCBSetupForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/support/Screenshot.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/GwModbusPeer.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kGateway = 0xE00040;
constexpr int32_t kRelay = 0x201B2C;
constexpr int32_t kDimmer = 0x251234;

template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class PCBDataPanelsTest : public ::testing::Test {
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
        // Receivers the gateway drives: each has a link from the gateway.
        for (int32_t id : {kRelay, kDimmer}) {
            auto e = TZRF8InitElement::NewElement(id, 0);
            e->Platny = true;
            e->ArrayIdent = ElementList::Real;
            TZRF8Element *added = list.Add(std::move(e), false);
            TZRF8TxRec *t = added->NewSens(added->ObjectOfIndex(0), gateway_->Objects);
            ASSERT_NE(t, nullptr);
            t->SetMsgType(0x0D);
            t->SetFnc(0);
            t->State = TXREC_NEWx;
            (id == kRelay ? relay_ : dimmer_) = added;
        }
    }
    void TearDown() override { SetPrompt(nullptr); }

    bool Finish(TPCBSetupForm &f)
    {
        return WaitFor([&] { return !f.Model().Busy(); }, kWaitHangGuardMs);
    }
    // One register of the gateway through the window's service access.
    QString ReadBack(TPCBSetupForm &f, int reg)
    {
        if (!f.Model().StartDebug(TPCBSetupModel::TDebugOp::Read, QString::number(reg), QString(), false) || !Finish(f))
            return QStringLiteral("?");
        return f.Model().DebugReadHex;
    }
    // The gateway's block changes between two reads of the panel.
    void ChangeOnGateway(TPCBSetupForm &f, int reg, const char *word)
    {
        ASSERT_TRUE(f.Model().StartDebug(TPCBSetupModel::TDebugOp::Write, QString::number(reg),
                                         QString::fromLatin1(word), false));
        ASSERT_TRUE(Finish(f));
    }
    static int Colour(QLineEdit *e) { return e->property("colour").toInt(); }

    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/data")};
    TScriptedPrompt prompt_;
    TGwModbusPeer peer_;
    TZRF8Element *gateway_ = nullptr;
    TZRF8Element *relay_ = nullptr;
    TZRF8Element *dimmer_ = nullptr;
};

} // namespace

TEST_F(PCBDataPanelsTest, RelayAndDimmerReadAndWrittenLive)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    ASSERT_EQ(DestGridType(dimmer_), 3);
    const uint32_t relayCode = uint32_t(DestRowCode(relay_, 1));
    const uint32_t dimmCode = uint32_t(DestRowCode(dimmer_, 3));
    // The development application; the relay on relay slot 0 (data 1000), the dimmer on dimmer
    // slot 1 (data 1204), their blocks holding a state.
    ASSERT_TRUE(peer_.Start({{90, 99},
                             {92, 19},
                             {88, 0xE0},
                             {89, 0x40},
                             {91, 0x14},
                             {98, 0x0B},
                             {94, 1},
                             {96, 1},
                             {100, uint16_t(relayCode >> 16)},
                             {101, uint16_t(relayCode)},
                             {126, uint16_t(dimmCode >> 16)},
                             {127, uint16_t(dimmCode)},
                             {1000, 1},
                             {1001, 0x0005},
                             {1204, 1},
                             {1205, 0x0010}}));
    TPCBSetupForm f(*gateway_);
    f.show();
    auto *ip = W<QLineEdit>(f, "ModbusIPAddressEdit");
    ip->selectAll();
    QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
    W<QPushButton>(f, "ModbusCheckReadButton")->click();
    ASSERT_TRUE(Finish(f));
    W<QPushButton>(f, "ModbusReadButton")->click();
    ASSERT_TRUE(Finish(f));
    ASSERT_EQ(f.Model().LastResult, 1);

    auto *tabs = W<QTabWidget>(f, "PageControl1");
    tabs->setCurrentWidget(f.GridPage(1));
    QTableView *grid = W<QTableView>(f, "RelayStringGrid");
    ASSERT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("1000"));
    auto *group = W<QGroupBox>(f, "RelayDataGroup");
    ASSERT_TRUE(group->isVisible());
    auto *read = W<QPushButton>(f, "RelayReadDataButton");
    EXPECT_FALSE(read->isEnabled()); // no row chosen yet
    grid->setCurrentIndex(grid->model()->index(0, 1));
    auto *state = W<QLineEdit>(f, "RelayStateEdit1");
    EXPECT_EQ(W<QLabel>(f, "RelayIDLabel")->text(), QStringLiteral("201B2C"));
    EXPECT_EQ(W<QLabel>(f, "RelayCommAddrLabel")->text(), QStringLiteral("1000"));
    // The configuration read did not read the data blocks: the image's word until the panel reads.
    EXPECT_EQ(state->text(), QStringLiteral("$0000"));
    ASSERT_TRUE(read->isEnabled());
    read->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_TRUE(W<QCheckBox>(f, "RelayStateCheckBox1")->isChecked());
    EXPECT_FALSE(W<QCheckBox>(f, "RelayStateCheckBox2")->isChecked());
    EXPECT_TRUE(W<QCheckBox>(f, "RelayStateCheckBox3")->isChecked());
    EXPECT_EQ(Colour(state), int(TGwEditColour::Good));

    // The relay switched on the gateway: the next read shows it.
    ChangeOnGateway(f, 1001, "#0003");
    ChangeOnGateway(f, 1000, "#0002");
    read->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(state->text(), QStringLiteral("$0003"));
    EXPECT_EQ(W<QLineEdit>(f, "RelayCommStateEdit")->text(), QStringLiteral("$0002"));
    EXPECT_TRUE(W<QCheckBox>(f, "RelayStateCheckBox2")->isChecked());
    EXPECT_FALSE(W<QCheckBox>(f, "RelayStateCheckBox3")->isChecked());

    // Box 8 ticked: the word changes, yellow, and is written; the block read again.
    auto *write = W<QPushButton>(f, "RelayWriteDataButton");
    EXPECT_FALSE(write->isEnabled());
    W<QCheckBox>(f, "RelayStateCheckBox8")->click();
    EXPECT_EQ(state->text(), QStringLiteral("$0083"));
    EXPECT_EQ(Colour(state), int(TGwEditColour::Changed));
    ASSERT_TRUE(write->isEnabled());
    write->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(Colour(state), int(TGwEditColour::Good));
    EXPECT_FALSE(write->isEnabled());
    EXPECT_EQ(ReadBack(f, 1001), QStringLiteral("#0083"));
    // A typed word is written as well.
    state->setFocus();
    state->selectAll();
    QTest::keyClicks(state, QStringLiteral("$0041"));
    EXPECT_EQ(Colour(state), int(TGwEditColour::Changed));
    write->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(ReadBack(f, 1001), QStringLiteral("#0041"));
    EXPECT_TRUE(W<QCheckBox>(f, "RelayStateCheckBox7")->isChecked());
    EXPECT_LE(f.frameGeometry().width(), 1366);
    EXPECT_LE(f.frameGeometry().height(), 768);
    SaveShot(f, "gateway-live-data.png");

    // The dimmer page: a channel moved on its bar, written, the block read once more.
    tabs->setCurrentWidget(f.GridPage(3));
    QTableView *dgrid = W<QTableView>(f, "DimmStringGrid");
    int row = -1;
    for (int r = 0; r < dgrid->model()->rowCount(); ++r)
        if (dgrid->model()->index(r, 2).data().toString() == QStringLiteral("1204"))
            row = r;
    ASSERT_GE(row, 0);
    dgrid->setCurrentIndex(dgrid->model()->index(row, 1));
    EXPECT_EQ(W<QGroupBox>(f, "DimmGroup1")->title(), dimmer_->Nazev(0, false));
    // The dimmer's channels as its row code counts them.
    const int channels = int(dimmCode >> 24);
    ASSERT_GE(channels, 1);
    EXPECT_EQ(W<QGroupBox>(f, "DimmGroup2")->isVisible(), channels >= 2);
    W<QPushButton>(f, "DimmReadDataButton")->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(W<QLineEdit>(f, "DimmStateEdit1")->text(), QStringLiteral("$0010"));
    EXPECT_EQ(W<QSlider>(f, "Dimm1StateBar")->value(), 16);
    EXPECT_EQ(W<QLabel>(f, "Dimm1ValueLabel")->text(), QStringLiteral("8 %"));
    W<QSlider>(f, "Dimm1StateBar")->setValue(41);
    EXPECT_EQ(W<QLabel>(f, "Dimm1ValueLabel")->text(), QStringLiteral("20 %"));
    EXPECT_EQ(W<QLineEdit>(f, "DimmStateEdit1")->text(), QStringLiteral("$0029"));
    EXPECT_EQ(Colour(W<QLineEdit>(f, "DimmStateEdit1")), int(TGwEditColour::Changed));
    auto *dwrite = W<QPushButton>(f, "DimmWriteDataButton1");
    ASSERT_TRUE(dwrite->isEnabled());
    dwrite->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(Colour(W<QLineEdit>(f, "DimmStateEdit1")), int(TGwEditColour::Good));
    EXPECT_EQ(ReadBack(f, 1205), QStringLiteral("#0029"));
    // A page of a type without a chosen row shows the empty panel.
    tabs->setCurrentWidget(f.GridPage(4));
    EXPECT_EQ(W<QLabel>(f, "ButtonIDLabel")->text(), QStringLiteral("ID"));
    EXPECT_FALSE(W<QPushButton>(f, "ButtonReadDataButton")->isEnabled());
}

// Every text of the panels is found in both languages.
TEST_F(PCBDataPanelsTest, PanelTextsInBothLanguages)
{
    for (uint32_t code : {LNG_CODE_EN, LNG_CODE_CZ}) {
        ASSERT_EQ(LngLoad(code, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        TPCBSetupForm f(*gateway_);
        for (int32_t t : {1, 2, 3, 4, 5, 6, 7, 18}) {
            TGwDataPanelView *v = f.GridPage(t)->DataPanel();
            ASSERT_NE(v, nullptr) << t;
            EXPECT_FALSE(v->title().contains(QStringLiteral("???"))) << t;
            for (const QPushButton *b : v->findChildren<QPushButton *>())
                EXPECT_FALSE(b->text().contains(QStringLiteral("???"))) << t << b->objectName().toStdString();
            for (const QLabel *l : v->findChildren<QLabel *>())
                EXPECT_FALSE(l->text().contains(QStringLiteral("???"))) << t << l->objectName().toStdString();
        }
    }
}
