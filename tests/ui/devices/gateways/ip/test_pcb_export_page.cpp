// The gateway window's register-list export page offscreen against Debian's pymodbus server: the
// settings the project keeps choose the preset when the page first shows, the application is
// read and a relay put on a gateway slot, the list is generated with a preset and saved through
// the save dialog, and the file equals the reference. Editing any setting makes them the user's
// own and drops the output; the column buttons and the settings text edit the columns; OK keeps
// the settings under the project's key and the window opened again restores them. With
// FENDRAL_SCREENSHOTS set the page is saved there.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/GwExport.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwExportPage.h"
#include "devices/gateways/ip/ui/GwGridPage.h"
#include "devices/gateways/ip/ui/PCBSetupForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SubChannel.h"
#include "tests/support/Screenshot.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/GwModbusPeer.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

constexpr int32_t kGateway = 0xE00040;
constexpr int32_t kRelay = 0x201B2C;

template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QList<int> Kinds(QListWidget *list)
{
    QList<int> k;
    for (int i = 0; i < list->count(); ++i)
        k << list->item(i)->data(Qt::UserRole).toInt();
    return k;
}

class PCBExportPageTest : public ::testing::Test {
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
        auto relay = TZRF8InitElement::NewElement(kRelay, 0);
        relay->Platny = true;
        relay->ArrayIdent = ElementList::Real;
        relay_ = list.Add(std::move(relay), false);
        relay_->NastavNazev(-1, QStringLiteral("=Hall; \"east\""));
        TZRF8TxRec *t = relay_->NewSens(relay_->ObjectOfIndex(0), gateway_->Objects);
        ASSERT_NE(t, nullptr);
        t->SetMsgType(0x0D);
        t->SetFnc(0);
        t->State = TXREC_NEWx;
        SetGwSaveChooser([this](const TGwSaveRequest &r) {
            requests_.push_back(r);
            return savePath_;
        });
    }
    void TearDown() override
    {
        SetGwSaveChooser(nullptr);
        SetGwInputBox(nullptr);
        SetPrompt(nullptr);
    }
    bool Finish(TPCBSetupForm &f)
    {
        return WaitFor([&] { return !f.Model().Busy(); }, kWaitHangGuardMs);
    }

    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/data")};
    TScriptedPrompt prompt_;
    TGwModbusPeer peer_;
    TZRF8Element *gateway_ = nullptr;
    TZRF8Element *relay_ = nullptr;
    QTemporaryDir dir_;
    QString savePath_;
    std::vector<TGwSaveRequest> requests_;
};

} // namespace

TEST_F(PCBExportPageTest, GenerateSaveEditAndKeepTheSettings)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    ASSERT_TRUE(peer_.Start({{90, 11}, {92, 24}, {88, 0xE0}, {89, 0x40}, {91, 0x14}, {98, 0x0B}, {94, 1}, {96, 1}}));
    // The project keeps the settings of the second preset.
    gateway_->CfgPlus = std::make_unique<TZRF8SubChannelCache>();
    gateway_->CfgPlus->SetValue(-20, 2, ExportConfigToText(ExportConfigFromText(MBExportPresetTexts()[1])));
    savePath_ = dir_.filePath(QStringLiteral("list.csv"));
    {
        TPCBSetupForm f(*gateway_);
        f.show();
        auto *tabs = W<QTabWidget>(f, "PageControl1");
        auto *page = W<TGwExportPage>(f, "tsExportCSV");
        // No application yet: no map, no page.
        EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(page)));
        auto *ip = W<QLineEdit>(f, "ModbusIPAddressEdit");
        ip->selectAll();
        QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
        W<QPushButton>(f, "ModbusCheckReadButton")->click();
        ASSERT_TRUE(Finish(f));
        W<QPushButton>(f, "ModbusReadButton")->click();
        ASSERT_TRUE(Finish(f));
        ASSERT_EQ(f.Model().LastResult, 1);

        // The relay on the gateway's second relay slot.
        TGwGridPage *relays = f.GridPage(1);
        tabs->setCurrentWidget(relays);
        QTableView *grid = W<QTableView>(f, "RelayStringGrid");
        ASSERT_EQ(grid->model()->rowCount(), 1);
        grid->setCurrentIndex(grid->model()->index(0, 2));
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_GE(relays->Combo()->count(), 3);
        emit relays->Combo()->activated(2);

        ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(page)));
        tabs->setCurrentWidget(page);
        ASSERT_TRUE(page->Initialised());
        auto *preset = W<QComboBox>(f, "MBExportPresetCombo");
        EXPECT_EQ(preset->currentIndex(), 2);
        EXPECT_EQ(W<QLineEdit>(f, "MBExportDelimiterEdit")->text(), QStringLiteral(";"));
        // The column part starts folded.
        auto *extended = W<QPushButton>(f, "MBExportExtendedButton");
        EXPECT_EQ(extended->text(), QStringLiteral("V"));
        EXPECT_FALSE(W<QWidget>(f, "MBExportColGroup")->isVisible());
        extended->click();
        EXPECT_EQ(extended->text(), QStringLiteral("^"));
        auto *cols = W<QListWidget>(f, "MBExportColList");
        EXPECT_TRUE(cols->isVisible());
        EXPECT_EQ(Kinds(cols), QList<int>({1, 5, 6, 7, 8, 11, 12, 9, 13}));

        // All data: generate and save.
        preset->setCurrentIndex(1);
        emit preset->activated(1);
        EXPECT_EQ(Kinds(cols), QList<int>({1, 2, 4, 5, 6, 7, 8, 11, 12, 9, 13}));
        auto *save = W<QPushButton>(f, "MBExportSaveButton");
        EXPECT_FALSE(save->isEnabled());
        W<QPushButton>(f, "MBExportGenButton")->click();
        ASSERT_TRUE(save->isEnabled());
        auto *out = W<QTableWidget>(f, "MBExportGrid");
        ASSERT_GT(out->rowCount(), 2);
        EXPECT_EQ(out->columnCount(), 11);
        EXPECT_EQ(out->item(0, 0)->text(), QStringLiteral("No."));
        prompt_.Clear();
        save->click();
        ASSERT_EQ(requests_.size(), 1u);
        EXPECT_EQ(requests_[0].FileName, QStringLiteral("K5TRIP_E00040.csv"));
        EXPECT_EQ(requests_[0].DefaultExt, QStringLiteral("csv"));
        QFile saved(savePath_), reference(QStringLiteral(FENDRAL_SOURCE_DIR "/tests/fixtures/gateway_export.csv"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
        // (the gateway's address in the list carries the server's port, which differs per run)
        EXPECT_EQ(saved.readAll(),
                  reference.readAll().replace("127.0.0.1:PORT", "127.0.0.1:" + QByteArray::number(peer_.Port())));
        EXPECT_TRUE(prompt_.Calls().empty());

        // A file that cannot be written is reported, and the output stays.
        savePath_ = dir_.filePath(QStringLiteral("missing/list.csv"));
        save->click();
        ASSERT_EQ(prompt_.Calls().size(), 1u);
        EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Error);
        EXPECT_FALSE(W<QPlainTextEdit>(f, "MBExportMemo")->toPlainText().isEmpty());

        // Any edit makes the settings the user's own and drops the output.
        auto *delim = W<QLineEdit>(f, "MBExportDelimiterEdit");
        delim->setFocus();
        delim->selectAll();
        QTest::keyClicks(delim, QStringLiteral("\\t"));
        EXPECT_EQ(preset->currentIndex(), 0);
        EXPECT_EQ(f.Model().MBExportConfig.Delimiter, QStringLiteral("\\t"));
        EXPECT_FALSE(save->isEnabled());
        EXPECT_TRUE(W<QPlainTextEdit>(f, "MBExportMemo")->toPlainText().isEmpty());
        preset->setCurrentIndex(3);
        emit preset->activated(3);
        auto *objs = W<QListWidget>(f, "MBExportObjTypeList");
        ASSERT_EQ(objs->count(), 11);
        EXPECT_EQ(objs->item(0)->checkState(), Qt::Checked);  // keyboard: bit 8
        EXPECT_EQ(objs->item(10)->checkState(), Qt::Checked); // transmitted data: bit 19
        EXPECT_EQ(objs->item(2)->checkState(), Qt::Checked);  // relays
        objs->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(preset->currentIndex(), 0);
        EXPECT_EQ(f.Model().MBExportConfig.OBJTypes, 0xC03FCu);

        // Columns: down, delete, and a kind added after the selected one.
        cols->setCurrentRow(0);
        EXPECT_FALSE(W<QPushButton>(f, "MBExportColUpButton")->isEnabled());
        W<QPushButton>(f, "MBExportColDownButton")->click();
        EXPECT_EQ(Kinds(cols), QList<int>({4, 1, 5, 6, 7, 11, 12, 9, 13}));
        EXPECT_EQ(cols->currentRow(), 1); // the moved kind stays selected
        W<QPushButton>(f, "MBExportColDelButton")->click();
        EXPECT_EQ(Kinds(cols), QList<int>({4, 5, 6, 7, 11, 12, 9, 13}));
        auto *add = W<QComboBox>(f, "MBExportColAddCombo");
        const int kind3 = add->findData(3);
        ASSERT_GT(kind3, 0);
        cols->setCurrentRow(0);
        emit add->activated(kind3);
        EXPECT_EQ(Kinds(cols), QList<int>({4, 3, 5, 6, 7, 11, 12, 9, 13}));
        EXPECT_EQ(add->currentIndex(), 0);

        // The settings text: an answer without CT leaves no columns.
        QString asked;
        SetGwInputBox([&](const QString &caption, const QString &, QString &text) {
            asked = caption + QLatin1Char('|') + text;
            text = QStringLiteral("DL=\",\" FF=\"CSV\" SC=#08 OT=#2");
            return true;
        });
        W<QAction>(f, "MBExportPopupEdit")->trigger();
        EXPECT_EQ(asked, QStringLiteral("Edit the settings text|FF=\"CSV\" DL=\";\" SC=\"#08\" OT=\"#C03FC\" "
                                        "CT=\"04030506070B0C090D\""));
        EXPECT_EQ(cols->count(), 0);
        EXPECT_EQ(delim->text(), QStringLiteral(","));
        EXPECT_EQ(f.Model().MBExportConfig.OBJTypes, 2u);
        EXPECT_EQ(f.Model().MBExportConfig.Sections, 8u);
        EXPECT_EQ(preset->currentIndex(), 0);
        EXPECT_LE(f.frameGeometry().width(), 1366);
        EXPECT_LE(f.frameGeometry().height(), 768);

        // Back to the third preset, which OK keeps.
        preset->setCurrentIndex(3);
        emit preset->activated(3);
        W<QPushButton>(f, "MBExportGenButton")->click();
        SaveShot(f, "gateway-export.png");
        ASSERT_TRUE(f.Confirm());
    }
    EXPECT_EQ(gateway_->CfgPlus->GetValue(-20), 3);
    EXPECT_EQ(gateway_->CfgPlus->GetText(-20), ExportConfigToText(ExportConfigFromText(MBExportPresetTexts()[2])));
    // Own settings are kept as they stand and restore as item 0.
    gateway_->CfgPlus->SetValue(-20, 0, QStringLiteral("FF=\"CSV\" DL=\";\" SC=\"#08\" OT=\"#02\" CT=\"0105\""));
    peer_.Stop();
    TPCBSetupForm again(*gateway_);
    again.show();
    auto *tabs = W<QTabWidget>(again, "PageControl1");
    tabs->setCurrentWidget(W<QWidget>(again, "tsExportCSV"));
    EXPECT_EQ(W<QComboBox>(again, "MBExportPresetCombo")->currentIndex(), 0);
    EXPECT_EQ(Kinds(W<QListWidget>(again, "MBExportColList")), QList<int>({1, 5}));
}

// A window that never showed the page leaves the kept settings alone.
TEST_F(PCBExportPageTest, SettingsUntouchedWhenThePageWasNotShown)
{
    gateway_->CfgPlus = std::make_unique<TZRF8SubChannelCache>();
    gateway_->CfgPlus->SetValue(-20, 0, QStringLiteral("FF=\"CSV\" DL=\";\" SC=\"#08\" OT=\"#02\" CT=\"01\""));
    TPCBSetupForm f(*gateway_);
    f.show();
    ASSERT_TRUE(f.Confirm());
    EXPECT_EQ(gateway_->CfgPlus->GetText(-20), QStringLiteral("FF=\"CSV\" DL=\";\" SC=\"#08\" OT=\"#02\" CT=\"01\""));
}

// The PLC mode's page: the description made from the project (the relay the gateway drives, its
// name with markup characters intact) and saved in windows-1250 under the gateway's file name.
TEST_F(PCBExportPageTest, PlcDescriptionCreatedAndSaved)
{
    relay_->NastavNazev(-1, QStringLiteral("Hall <east> & Šatna"));
    savePath_ = dir_.filePath(QStringLiteral("plc.xml"));
    TPCBSetupForm f(*gateway_);
    f.show();
    auto *tabs = W<QTabWidget>(f, "PageControl1");
    QWidget *page = W<QWidget>(f, "tsExport");
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(page)));
    W<QRadioButton>(f, "ErvStudioRadioButton")->click();
    ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(page)));
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(W<QWidget>(f, "tsExportCSV"))));
    tabs->setCurrentWidget(page);
    auto *save = W<QPushButton>(f, "ExportSaveButton");
    EXPECT_FALSE(save->isEnabled());
    W<QPushButton>(f, "ExportCreateButton")->click();
    ASSERT_TRUE(save->isEnabled());
    const QString memo = W<QPlainTextEdit>(f, "ExportMemo")->toPlainText();
    EXPECT_TRUE(memo.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n")));
    save->click();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].FileName, QStringLiteral("K5TRIP_E00040.xml"));
    QFile saved(savePath_);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.contains("\r\n"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
    const pugi::xml_node dest = doc.child("Corvane").child("Dest");
    ASSERT_TRUE(dest.child("Device"));
    EXPECT_EQ(QString::fromUtf8(dest.child("Device").attribute("ID").value()), QStringLiteral("#201B2C"));
    // The name as the file holds it: windows-1250 bytes.
    EXPECT_EQ(QByteArray(dest.child("Device").child("DeviceName").text().get()), QByteArray("Hall <east> & \x8A"
                                                                                            "atna"));
}
