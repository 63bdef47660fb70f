// The single-board gateway's setup window over the example building found by a search: it lists
// the building's three channels that send, adds them through its add list (their PIDs made from
// templates), refines a PID's item and adds a free item through its widgets, refuses an item name
// that would break the items file, writes both gateway files, and keeps only the gateway's name on
// OK: the window opened again starts from an empty channel list. With FENDRAL_SCREENSHOTS set
// (scripts/screenshots, under a real X server) the window in its advanced view is saved there.
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "devices/gateways/RPIGateSetupModel.h"
#include "devices/gateways/ui/RPiGateSetupForm.h"
#include "messages/MessageLayer.h"
#include "model/AppSetup.h"
#include "model/ElementList.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <pugixml.hpp>

namespace {

constexpr int32_t kBoard = 0x140020, kButton = 0xBF1234, kGateway = 0xE00040;

void Shot(QWidget &w, const char *file)
{
    const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
    if (shots.isEmpty())
        return;
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(shots + QLatin1Char('/') + QLatin1String(file)));
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RPiGateSetupFormTest : public TSimWindowTest {
protected:
    RPiGateSetupFormTest() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/sim/building.xml") {}
    void SetUp() override
    {
        TSimWindowTest::SetUp();
        savedDbg_ = AppSetup.DbgFcnEn;
        dataFolder_ = AppPaths::DataFolder();
        AppPaths::SetDataFolder(out_.path());
    }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = savedDbg_;
        AppPaths::SetDataFolder(dataFolder_);
        TSimWindowTest::TearDown();
    }
    // Connects, searches the building and takes every device found into the project.
    void SearchIntoProject()
    {
        ASSERT_EQ(c_->CommSetup(), 1);
        ASSERT_GT(c_->ConnectToggle(), 0);
        ASSERT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
        TRF868SnifferKernel &search = k_->Sniffer();
        // An answer lost to a collision in a round of several devices is found by the next round,
        // as an installer searches again.
        const auto allFound = [&] {
            for (int32_t id : {kButton, kGateway, kBoard})
                if (!ProjectElements()->SearchElementID(id, ElementList::All, true))
                    return false;
            return true;
        };
        for (int round = 0; round < 3 && !allFound(); ++round) {
            search.SearchInit(-1, -1, 1, 0);
            ASSERT_GT(search.SearchStart(), 0);
            ASSERT_TRUE(Pump([&] { return !search.SearchRunning(); }, kWaitHangGuardMs));
        }
        for (int32_t id : {kButton, kGateway, kBoard}) {
            TZRF8Element *e = ProjectElements()->SearchElementID(id, ElementList::All, true);
            ASSERT_NE(e, nullptr) << std::hex << id;
            k_->ElementAddToProject(e);
        }
        board_ = ProjectElements()->SearchElementID(kBoard, ElementList::Project, true);
        ASSERT_NE(board_, nullptr);
    }
    static QStringList Rows(QListWidget *l)
    {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            r << l->item(i)->text();
        return r;
    }

    QTemporaryDir out_;
    QString dataFolder_;
    int32_t savedDbg_ = 0;
    TZRF8Element *board_ = nullptr;
};

} // namespace

TEST_F(RPiGateSetupFormTest, PicksThreeChannelsAddsItemsWritesBothFilesAndStartsFromZero)
{
    ASSERT_NO_FATAL_FAILURE(SearchIntoProject());
    AppSetup.DbgFcnEn = 2; // developer details offer the advanced view
    {
        TRPiGateSetupForm f(*board_);
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.windowTitle(), LngText(QStringLiteral("Config/Setting")) + " - " + board_->Nazev(63, false) +
                                       QStringLiteral(" (ID:140020)"));
        // The button's channel and the IP gateway's two emulators send; the relays, the shutter
        // drive and the board gateway itself do not.
        const QStringList listen = Rows(W<QListWidget>(f, "ListenCheckList"));
        ASSERT_EQ(listen.size(), 5) << listen.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(listen.filter(QStringLiteral("> All")).size(), 2);
        W<QTabWidget>(f, "PageControl1")->setCurrentWidget(f.findChild<QWidget *>(QStringLiteral("tsK5ch")));
        auto *add = W<QComboBox>(f, "chAddCombo");
        auto *addButton = W<QPushButton>(f, "chAddButton");
        ASSERT_EQ(add->count(), 5);
        // Export before any channel is picked: refused with its reason, no file touched.
        W<QPushButton>(f, "TSVExportButton")->click();
        ASSERT_FALSE(prompt_.Calls().empty());
        EXPECT_EQ(prompt_.Calls().back().kind, TPromptKind::Warning);
        EXPECT_EQ(prompt_.Calls().back().text, LngText("RPIGate/Config/ExportNoChannel"));
        EXPECT_FALSE(QFile::exists(QDir(out_.path()).filePath(QStringLiteral("kelvado.config"))));
        EXPECT_FALSE(QFile::exists(QDir(out_.path()).filePath(QStringLiteral("default.items"))));
        // The wall button's device row, then the IP gateway's device row: three channels.
        add->setCurrentIndex(0);
        addButton->click();
        EXPECT_EQ(add->count(), 3);
        add->setCurrentIndex(0);
        addButton->click();
        EXPECT_EQ(add->count(), 0);
        EXPECT_FALSE(addButton->isEnabled());
        auto *channels = W<QListWidget>(f, "chViewList");
        ASSERT_EQ(channels->count(), 3);
        EXPECT_TRUE(channels->item(0)->text().startsWith(QStringLiteral("BF1234/0 ")))
            << channels->item(0)->text().toStdString();
        EXPECT_EQ(f.Model().PIDs().Count(), 6); // the emulators' message types have no template

        // The advanced view: the button channel's On1 PID and its item.
        auto *advance = W<QPushButton>(f, "AdvanceBitBtn");
        ASSERT_TRUE(advance->isVisible());
        advance->click();
        EXPECT_FALSE(advance->isVisible());
        channels->setCurrentRow(0);
        auto *slotList = W<QListWidget>(f, "chSelPIDsList");
        ASSERT_EQ(slotList->count(), 6);
        EXPECT_EQ(slotList->item(2)->text(), QStringLiteral("[2] (30000) / On1 ____ "));
        slotList->setCurrentRow(2);
        auto *group = W<QGroupBox>(f, "chSelPIDGroup");
        EXPECT_TRUE(group->isVisible());
        EXPECT_EQ(group->title(), QStringLiteral("PID30000 [3]On1"));
        auto *name = W<QLineEdit>(f, "chSelPIDOHINameEdit");
        EXPECT_EQ(name->text(), QStringLiteral("RFBF1234t0c"));
        // A name with a blank would break the items file: refused, the item stays.
        name->setText(QStringLiteral("Front door"));
        W<QPushButton>(f, "chSelPIDOHIWriteButton")->click();
        ASSERT_FALSE(prompt_.Calls().empty());
        EXPECT_EQ(prompt_.Calls().back().text, f.Model().CheckText(TOPENHABITEM::ohiBadName));
        EXPECT_EQ(f.Model().PIDs().Search(30000)->OHItem->Name, QStringLiteral("RFBF1234t0c"));
        name->setText(QStringLiteral("FrontDoor"));
        W<QLineEdit>(f, "chSelPIDOHITextEdit")->setText(QStringLiteral("Door \"front\""));
        W<QPushButton>(f, "chSelPIDOHIWriteButton")->click();
        EXPECT_EQ(f.Model().PIDs().Search(30000)->OHItem->Name, QStringLiteral("FrontDoor"));
        // The "Buttons" PID gets an item of its own through the same page.
        slotList->setCurrentRow(1);
        EXPECT_FALSE(W<QLineEdit>(f, "chSelPIDOHINameEdit")->isVisible());
        W<QPushButton>(f, "chSelPIDOHIWriteButton")->click();
        ASSERT_NE(f.Model().PIDs().Search(10001)->OHItem, nullptr);
        W<QCheckBox>(f, "chSelPIDOHIEnabledBox")->setChecked(true);
        W<QComboBox>(f, "chSelPIDOHIItemTypeCombo")->setCurrentText(QStringLiteral("Number"));
        W<QLineEdit>(f, "chSelPIDOHINameEdit")->setText(QStringLiteral("*"));
        W<QLineEdit>(f, "chSelPIDOHIPIDRDEdit")->setText(QStringLiteral("10001"));
        W<QLineEdit>(f, "chSelPIDOHIActionEdit")->setText(QStringLiteral("*"));
        W<QPushButton>(f, "chSelPIDOHIWriteButton")->click();
        // Logged, with the change mask typed.
        slotList->setCurrentRow(2);
        W<QCheckBox>(f, "chSelPIDLogBox")->setChecked(true);
        W<QPushButton>(f, "chSelPIDsetBtn")->click();
        EXPECT_TRUE(f.Model().PIDs().Search(30000)->LogEnabled);
        W<QComboBox>(f, "chSelPIDChangeMaskCombo")->setCurrentText(QStringLiteral("0x000F"));
        W<QPushButton>(f, "chSelPIDWriteButton")->click();
        EXPECT_EQ(W<QComboBox>(f, "chSelPIDChangeMaskCombo")->currentText(), QStringLiteral("0x000F a,b,"));

        // A free item of the server, named through the input box.
        f.InputQuery = [](const QString &, const QString &, QString &text) {
            EXPECT_EQ(text, QStringLiteral("s"));
            text = QStringLiteral("lamp");
            return true;
        };
        auto *itemAdd = W<QComboBox>(f, "OHItemAddCombo");
        emit itemAdd->activated(itemAdd->findText(QStringLiteral("Switch")));
        EXPECT_EQ(itemAdd->currentIndex(), 0);
        EXPECT_EQ(Rows(W<QListWidget>(f, "OHItemList")), QStringList{QStringLiteral("Switch lamp ()")});

        W<QLineEdit>(f, "LabelEdit0")->setText(QString());
        QTest::keyClicks(W<QLineEdit>(f, "LabelEdit0"), QStringLiteral("Board"));
        W<QComboBox>(f, "chSelPIDChangeMaskCombo")->setFocus();
        f.adjustSize();
        // The boxes whose texts changed (the change mask written) are laid out as the window
        // shows them, in its event loop.
        QApplication::processEvents();
        EXPECT_LE(f.width(), 1366);
        EXPECT_LE(f.height(), 740);
        EXPECT_TRUE(CutTexts(f).isEmpty()) << CutTexts(f).join(QStringLiteral("; ")).toStdString();
        Shot(f, "singleboard-gateway.png");

        W<QPushButton>(f, "TSVExportButton")->click();
        EXPECT_EQ(prompt_.Calls().back().kind, TPromptKind::Information);
        const QByteArray config = ReadAll(QDir(out_.path()).filePath(QStringLiteral("kelvado.config")));
        const QByteArray items = ReadAll(QDir(out_.path()).filePath(QStringLiteral("default.items")));
        ASSERT_TRUE(config.startsWith("\xEF\xBB\xBF"));
        ASSERT_TRUE(items.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(config.count("k5ch\t"), 3);
        EXPECT_EQ(config.count("\r\nPID\t"), 6);
        EXPECT_TRUE(config.contains("\r\nk5logd\t1\t30000\t???\tOn1\r\n"));
        EXPECT_TRUE(config.contains("\r\nPID\t30000\t3\t3\t15\t"));
        EXPECT_EQ(items, QByteArray("\xEF\xBB\xBF"
                                    "Number  PID10001R  {exec=\"<[/etc/kelvado/zocmd@@-bRrP@@10001:10000:]\"}\r\n"
                                    "Contact  FrontDoor       \"Door \\\"front\\\"\"  "
                                    "{exec=\"<[/etc/kelvado/zocmd@@-bRrP@@30000:10000:]\"}\r\n"));
        EXPECT_TRUE(f.Confirm());
    }
    EXPECT_EQ(board_->Nazev(-1, false), QStringLiteral("Board"));
    EXPECT_EQ(board_->MemOBJName.State, MemState::Read);

    // Opened again, the window starts from zero; only the name stayed.
    TRPiGateSetupForm again(*board_);
    EXPECT_EQ(again.Model().Channels().Count(), 0);
    EXPECT_EQ(again.Model().PIDs().Count(), 0);
    EXPECT_EQ(W<QListWidget>(again, "chViewList")->count(), 0);
    EXPECT_EQ(W<QComboBox>(again, "chAddCombo")->count(), 5);
    EXPECT_EQ(W<QLineEdit>(again, "LabelEdit0")->text(), QStringLiteral("Board"));
    EXPECT_TRUE(W<QListWidget>(again, "OHItemList")->count() == 0);
    for (const QString &t : AllCaptions(&again))
        EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
}

// Every caption of the window is found in the Czech language file too, and is Czech: none is
// one of the English file's texts (but for the names the same in both languages).
TEST_F(RPiGateSetupFormTest, EveryCaptionIsFoundInCzech)
{
    ASSERT_NO_FATAL_FAILURE(SearchIntoProject());
    QSet<QString> english;
    {
        pugi::xml_document d;
        ASSERT_TRUE(d.load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        for (pugi::xpath_node n : d.select_nodes("//*[not(*)]"))
            english.insert(QString::fromUtf8(n.node().text().get()).trimmed());
    }
    const QSet<QString> names{QStringLiteral("PID"), QStringLiteral("Export"), QStringLiteral("Minimum"),
                              QStringLiteral("Maximum")};
    ASSERT_EQ(LngLoad(LNG_CODE_CZ, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_CZ);
    {
        TRPiGateSetupForm f(*board_);
        f.SetAdvancedView(true, true);
        for (const QString &t : AllCaptions(&f)) {
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
            EXPECT_TRUE(t.trimmed().size() < 3 || !english.contains(t.trimmed()) || names.contains(t.trimmed()))
                << "left English: " << t.toStdString();
        }
        EXPECT_EQ(W<QComboBox>(f, "OHItemAddCombo")->itemText(0), QStringLiteral("----- přidat položku -----"));
    }
    ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
}
