// The IP gateway's setup window offscreen against Debian's pymodbus server: the connection check
// and the read fill the window, a relay of the project is put on a gateway slot in its grid, the
// write reaches the server and reads back the same, and OK keeps the state in the project so that
// the window opened again shows it. Every text is found in both languages. With
// FENDRAL_SCREENSHOTS set (scripts/screenshots, under a real X server) the window is saved there.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwGridPage.h"
#include "devices/gateways/ip/ui/PCBSetupForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/support/Screenshot.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/GwModbusPeer.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/WaitFor.h"
#include "tests/sim/SimModbusGateway.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QSet>
#include <QTest>
#include <pugixml.hpp>
#include <gtest/gtest.h>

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

class PCBSetupFormTest : public ::testing::Test {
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
        // A relay of the project that the gateway drives: it has a link from the gateway.
        auto relay = TZRF8InitElement::NewElement(kRelay, 0);
        relay->Platny = true;
        relay->ArrayIdent = ElementList::Real;
        relay_ = list.Add(std::move(relay), false);
        TZRF8TxRec *t = relay_->NewSens(relay_->ObjectOfIndex(0), gateway_->Objects);
        ASSERT_NE(t, nullptr);
        t->SetMsgType(0x0D);
        t->SetFnc(0);
        t->State = TXREC_NEWx;
    }
    void TearDown() override { SetPrompt(nullptr); }

    bool Finish(TPCBSetupForm &f)
    {
        return WaitFor([&] { return !f.Model().Busy(); }, kWaitHangGuardMs);
    }
    void TypeAddress(TPCBSetupForm &f)
    {
        auto *ip = W<QLineEdit>(f, "ModbusIPAddressEdit");
        ip->selectAll();
        QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
    }

    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/data")};
    TScriptedPrompt prompt_;
    TGwModbusPeer peer_;
    TZRF8Element *gateway_ = nullptr;
    TZRF8Element *relay_ = nullptr;
};

} // namespace

TEST_F(PCBSetupFormTest, ReadMapWriteReadBackAndReopen)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    // Variant 11 version 2.4, this gateway's radio ID, running; a 3.0 V battery over its 2.1 V
    // limit and a clock.
    ASSERT_TRUE(peer_.Start({{90, 11},
                             {92, 24},
                             {88, 0xE0},
                             {89, 0x40},
                             {91, 0x14},
                             {98, 0x0B},
                             {94, 1},
                             {96, 1},
                             {70, 0x4040},
                             {71, 0},
                             {72, 0x4006},
                             {73, 0x6666},
                             {80, 2026},
                             {81, 12},
                             {82, 15},
                             {83, 7},
                             {84, 18},
                             {85, 0}}));
    int32_t slotAddress = 0;
    {
        TPCBSetupForm f(*gateway_);
        f.show();
        // Before a check only the check button shows; the relay is offered on the relay page.
        EXPECT_FALSE(W<QPushButton>(f, "ModbusReadButton")->isVisible());
        TypeAddress(f);
        W<QPushButton>(f, "ModbusCheckReadButton")->click();
        ASSERT_TRUE(Finish(f));
        EXPECT_TRUE(W<QPushButton>(f, "ModbusReadButton")->isEnabled());
        EXPECT_TRUE(W<QPushButton>(f, "ModbusWriteButton")->isEnabled());
        EXPECT_EQ(W<QLabel>(f, "ModbusAppVariantLabel")->text(), QStringLiteral("K5 TR IP Basic"));
        EXPECT_EQ(W<QLabel>(f, "ModbusAppVersionLabel")->text(), QStringLiteral("2.4"));
        EXPECT_EQ(W<QLabel>(f, "ModbusAppRFIDLabel")->text(), QStringLiteral("#E00040"));

        W<QPushButton>(f, "ModbusReadButton")->click();
        ASSERT_TRUE(Finish(f));
        EXPECT_EQ(f.Model().LastResult, 1);

        // The relay page: its row takes the second slot from the list over the address cell.
        TGwGridPage *page = f.GridPage(1);
        ASSERT_NE(page, nullptr);
        auto *tabs = W<QTabWidget>(f, "PageControl1");
        EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(page)));
        tabs->setCurrentWidget(page);
        QTableView *grid = W<QTableView>(f, "RelayStringGrid");
        ASSERT_EQ(grid->model()->rowCount(), 1);
        grid->setCurrentIndex(grid->model()->index(0, 2));
        QTest::keyClick(grid, Qt::Key_F2);
        QComboBox *combo = page->Combo();
        ASSERT_TRUE(combo->isVisible());
        ASSERT_GE(combo->count(), 3);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("-"));
        slotAddress = combo->itemText(2).toInt();
        emit combo->activated(2);
        EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QString::number(slotAddress));
        EXPECT_TRUE(f.Model().ChangeFrameVisible);

        W<QPushButton>(f, "ModbusWriteButton")->click();
        ASSERT_TRUE(Finish(f));
        EXPECT_EQ(f.Model().LastResult, 1);
        EXPECT_FALSE(f.Model().ChangeFrameVisible);

        // Read back: the slot's configuration holds the relay's row code, and the row its slot.
        f.Model().ModbusTemp.ClearRange(100, 890);
        W<QPushButton>(f, "ModbusReadButton")->click();
        ASSERT_TRUE(Finish(f));
        const auto &b = f.Model().Map.MBObj(1);
        const int32_t i = (slotAddress - b.DataOffset) / b.DataStep;
        EXPECT_EQ(f.Model().ModbusTemp.GetImageLong(b.ConfigOffset + i * b.ConfigStep),
                  uint32_t(DestRowCode(relay_, 1)));
        EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QString::number(slotAddress));
        EXPECT_EQ(grid->model()->rowCount(), 1);
        // The window fits the smallest screen the program supports.
        EXPECT_LE(f.frameGeometry().width(), 1366);
        EXPECT_LE(f.frameGeometry().height(), 768);
        tabs->setCurrentIndex(0);
        SaveShot(f, "gateway.png");
        ASSERT_TRUE(f.Confirm());
    }
    // OK kept the state: the window opened again shows the application and the slot without
    // talking to the gateway.
    peer_.Stop();
    TPCBSetupForm again(*gateway_);
    again.show();
    EXPECT_EQ(W<QLabel>(again, "ModbusAppVariantLabel")->text(), QStringLiteral("K5 TR IP Basic"));
    EXPECT_EQ(W<QLineEdit>(again, "ModbusIPAddressEdit")->text(),
              QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
    QTableView *grid = W<QTableView>(again, "RelayStringGrid");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QString::number(slotAddress));
    EXPECT_EQ(gateway_->Nazev(63, false), QStringLiteral("K5 TR IP"));
}

TEST_F(PCBSetupFormTest, VirtualUnitAndTextsInBothLanguages)
{
    for (uint32_t code : {LNG_CODE_EN, LNG_CODE_CZ}) {
        ASSERT_EQ(LngLoad(code, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        TPCBSetupForm f(*gateway_);
        f.show();
        for (const QString &t : VisibleTexts(&f))
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
    }
    // Developer functions offer the virtual test units: the window works without a gateway.
    const uint32_t saved = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn = 3; // with the developer details: the communication log page
    TPCBSetupForm f(*gateway_);
    f.show();
    W<QPushButton>(f, "AdvanceBitBtn")->click();
    auto *units = W<QComboBox>(f, "VirtualConnectCombo");
    ASSERT_TRUE(units->isVisible());
    const int i = units->findText(QStringLiteral("-- Virtual unit VAR. 40, VER. 3,1 ") +
                                  LngText(QStringLiteral("GwDev/NoteHuvTdata")));
    ASSERT_GT(i, 0);
    units->setCurrentIndex(i);
    emit units->activated(i);
    W<QPushButton>(f, "ModbusCheckReadButton")->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(W<QLabel>(f, "ModbusAppVersionLabel")->text(), QStringLiteral("3.1"));
    EXPECT_TRUE(W<QPushButton>(f, "ModbusWriteButton")->isEnabled());
    auto *tabs = W<QTabWidget>(f, "PageControl1");
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(f.GridPage(18))));
    // A service preset fills every empty relay slot with a test device.
    auto *presets = W<QComboBox>(f, "AdvanceCombo");
    // The list of actions names itself rather than showing an empty box, before and after a preset.
    EXPECT_FALSE(presets->currentText().trimmed().isEmpty());
    const int fill = presets->findData(99);
    ASSERT_GE(fill, 0);
    emit presets->activated(fill);
    EXPECT_FALSE(presets->currentText().trimmed().isEmpty());
    // (the project's relay keeps its row without a slot)
    EXPECT_EQ(f.GridPage(1)->View()->model()->rowCount(), f.Model().Map.MBObj(1).Count + 1);
    tabs->setCurrentWidget(f.GridPage(1));
    SaveShot(f, "gateway-relays.png");
    QWidget *log = f.findChild<QWidget *>(QStringLiteral("tsLogMemo"));
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(log)));
    tabs->setCurrentWidget(log);
    SaveShot(f, "gateway-log.png");
    AppSetup.DbgFcnEn = saved;
}

// A unit ID no Modbus unit can have (an address typed into the wrong box) is not taken without
// a word: the hint line says why, OK and the transfers wait until it is put right.
TEST_F(PCBSetupFormTest, AUnitIDNoGatewayCanHaveIsRefusedWithItsReason)
{
    TPCBSetupForm f(*gateway_);
    f.show();
    auto *uid = W<QLineEdit>(f, "ModbusUnitIDEdit");
    auto *hint = W<QLabel>(f, "HintLabel");
    auto *ok = W<QPushButton>(f, "OKButton");
    auto *check = W<QPushButton>(f, "ModbusCheckButton");
    ASSERT_TRUE(ok->isEnabled());
    ASSERT_TRUE(check->isEnabled());
    for (const char *typed : {"127.0.0.1", "0", "256", ""}) {
        SCOPED_TRACE(typed);
        uid->selectAll();
        QTest::keyClick(uid, Qt::Key_Backspace);
        QTest::keyClicks(uid, QLatin1String(typed));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_FALSE(check->isEnabled());
        EXPECT_EQ(hint->text(), LngText("TRIP/Config/ModbusSheet/InvalidUID"));
    }
    uid->selectAll();
    QTest::keyClicks(uid, QStringLiteral("12"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(hint->text().isEmpty()) << hint->text().toStdString();
    EXPECT_EQ(f.Model().UnitIDText, QStringLiteral("12"));
}

// Without the developer details the communication log is hidden: a double click on the Modbus
// group shows its page, and a double click on the log empties it.
TEST_F(PCBSetupFormTest, CommGroupDoubleClickShowsTheLogWhichADoubleClickEmpties)
{
    const uint32_t saved = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn = 0;
    TPCBSetupForm f(*gateway_);
    f.show();
    auto *tabs = W<QTabWidget>(f, "PageControl1");
    QWidget *log = W<QWidget>(f, "tsLogMemo");
    ASSERT_FALSE(tabs->isTabVisible(tabs->indexOf(log)));
    // A check against a virtual unit fills the log without a network.
    f.Model().SetVirtualUnit(GwVirtualUnits().back().Value());
    W<QPushButton>(f, "ModbusCheckReadButton")->click();
    ASSERT_TRUE(Finish(f));
    auto *memo = W<QPlainTextEdit>(f, "Memo1");
    EXPECT_FALSE(memo->toPlainText().isEmpty());

    QTest::mouseDClick(W<QGroupBox>(f, "ModbusCommGroup"), Qt::LeftButton);
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(log)));
    EXPECT_EQ(tabs->currentWidget(), log);
    EXPECT_FALSE(memo->toPlainText().isEmpty()) << "showing the log keeps it";
    emit f.Model().changed();
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(log))) << "the page stays shown";

    QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_TRUE(f.Model().Memo.isEmpty());
    AppSetup.DbgFcnEn = saved;
}

namespace {

// Every text the window shows now: labels, buttons, box titles, tabs, the headers of its grids,
// the items of its choices and the tips.
QStringList ShownTexts(const QWidget &root)
{
    QStringList texts;
    for (const QWidget *w : root.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&root))
            continue;
        texts << w->toolTip();
        if (auto *l = qobject_cast<const QLabel *>(w))
            texts << l->text();
        else if (auto *b = qobject_cast<const QAbstractButton *>(w))
            texts << b->text();
        else if (auto *g = qobject_cast<const QGroupBox *>(w))
            texts << g->title();
        else if (auto *c = qobject_cast<const QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        if (auto *t = qobject_cast<const QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    texts << t->tabText(i);
        if (auto *v = qobject_cast<const QAbstractItemView *>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                texts << v->model()->headerData(c, Qt::Horizontal).toString();
    }
    return texts;
}

// The texts of the English language file.
void CollectTexts(pugi::xml_node n, QSet<QString> &texts)
{
    bool leaf = true;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) {
            leaf = false;
            CollectTexts(c, texts);
        }
    if (leaf && n.type() == pugi::node_element)
        texts.insert(QString::fromUtf8(n.text().get()).trimmed());
}

QSet<QString> EnglishTexts()
{
    QSet<QString> texts;
    pugi::xml_document d;
    if (d.load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"))
        CollectTexts(d.document_element(), texts);
    return texts;
}

} // namespace

// In Czech, every page of the window (the developer's pages too, with a virtual unit read so
// that each shows) speaks Czech: no text it shows is one of the English file's, but for the
// names that are the same in both languages.
TEST_F(PCBSetupFormTest, InCzechNoTextOfTheWindowIsLeftEnglish)
{
    const QSet<QString> english = EnglishTexts();
    ASSERT_FALSE(english.isEmpty());
    // Names, numbers and words the same in both languages.
    const QSet<QString> names{QStringLiteral("Modbus TCP"), QStringLiteral("RF ID"), QStringLiteral("Export"),
                              QStringLiteral("Text"), QStringLiteral("K5 TR IP")};
    const auto word = [](const QString &t) {
        int letters = 0;
        for (QChar c : t)
            letters += c.isLetter() ? 1 : 0;
        return letters > 2;
    };
    ASSERT_EQ(LngLoad(LNG_CODE_CZ, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_CZ);
    const uint32_t saved = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn = 3;
    {
        TPCBSetupForm f(*gateway_);
        f.show();
        W<QPushButton>(f, "AdvanceBitBtn")->click();
        auto *units = W<QComboBox>(f, "VirtualConnectCombo");
        ASSERT_GT(units->count(), 1);
        units->setCurrentIndex(1);
        emit units->activated(1);
        W<QPushButton>(f, "ModbusCheckReadButton")->click();
        ASSERT_TRUE(Finish(f));
        QSet<QString> left;
        auto look = [&] {
            QApplication::processEvents();
            for (const QString &t : ShownTexts(f))
                if (word(t) && english.contains(t.trimmed()) && !names.contains(t.trimmed()))
                    left.insert(t.trimmed());
        };
        look();
        for (QTabWidget *tabs : f.findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) {
                    tabs->setCurrentIndex(i);
                    look();
                }
        QStringList sorted(left.begin(), left.end());
        sorted.sort();
        EXPECT_TRUE(sorted.isEmpty()) << sorted.join(QStringLiteral(" | ")).toStdString();
    }
    AppSetup.DbgFcnEn = saved;
    ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
}

// A read that fails part-way, seen in the window against the simulated gateway: the slot the
// installer chose for the relay stays in its grid with the change frame around the buttons, the
// bar stops red, and the failure is told with what failed, never as read.
TEST_F(PCBSetupFormTest, ReadThatFailsPartWayKeepsTheGridAndItsFrame)
{
    TSimModbusGateway sim(ModbusCfgUnlockCode);
    ASSERT_TRUE(sim.Listen());
    // Variant 11 version 2.4 with this gateway's radio ID, running.
    const std::pair<int, uint16_t> regs[] = {{90, 11}, {92, 24}, {88, 0xE0}, {89, 0x40}, {91, 0x14}, {94, 1}, {96, 1}};
    for (const auto &[reg, value] : regs)
        sim.Regs[size_t(reg)] = value;
    TPCBSetupForm f(*gateway_);
    f.show();
    f.Model().PauseScale = 0;
    auto *ip = W<QLineEdit>(f, "ModbusIPAddressEdit");
    ip->selectAll();
    QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(sim.Port()));
    W<QPushButton>(f, "ModbusCheckReadButton")->click();
    ASSERT_TRUE(Finish(f));
    W<QPushButton>(f, "ModbusReadButton")->click();
    ASSERT_TRUE(Finish(f));
    ASSERT_EQ(f.Model().LastResult, 1);

    // The relay put on the second slot from the list over its address cell.
    TGwGridPage *page = f.GridPage(1);
    ASSERT_NE(page, nullptr);
    W<QTabWidget>(f, "PageControl1")->setCurrentWidget(page);
    QTableView *grid = W<QTableView>(f, "RelayStringGrid");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    grid->setCurrentIndex(grid->model()->index(0, 2));
    QTest::keyClick(grid, Qt::Key_F2);
    QComboBox *combo = page->Combo();
    ASSERT_GE(combo->count(), 3);
    const QString slot = combo->itemText(2);
    emit combo->activated(2);
    auto *frame = W<QFrame>(f, "ModbusChangePanel");
    ASSERT_EQ(frame->frameShape(), QFrame::Box);

    // The last configuration block of the application refused.
    int32_t last = 0;
    for (int32_t t = 1; t <= GwObjTypeMax; ++t) {
        const auto &b = f.Model().Map.MBObj(t);
        if (b.Count > 0 && b.ConfigStep > 0 && (t < 13 || t > 15))
            last = b.ConfigOffset;
    }
    ASSERT_GT(last, 0);
    sim.FailWhen([last](const auto &q) { return q.fc == 3 && q.reg == last; }, TSimModbusGateway::Fault::Exception);
    prompt_.Clear();
    prompt_.Queue(TPromptAnswer::Yes); // the edit may be replaced
    W<QPushButton>(f, "ModbusReadButton")->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(f.Model().LastResult, -1);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), slot);
    EXPECT_EQ(frame->frameShape(), QFrame::Box);
    auto *bar = W<QProgressBar>(f, "ModbusProgress");
    EXPECT_LT(bar->value(), bar->maximum());
    EXPECT_TRUE(bar->styleSheet().contains(QStringLiteral("red"))) << bar->styleSheet().toStdString();
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_EQ(prompt_.Calls().back().kind, TPromptKind::Warning);
    EXPECT_EQ(prompt_.Calls().back().text.toStdString(),
              (LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadError")) +
               QStringLiteral("\nThe gateway at 127.0.0.1:%1 refused register %2 with Modbus exception 4 (server "
                              "device failure).")
                   .arg(sim.Port())
                   .arg(last))
                  .toStdString());
    EXPECT_TRUE(W<QPushButton>(f, "ModbusReadButton")->isEnabled());
}

// The service read in the window against the simulated gateway: the label beside the register
// typed shows that register's value, or that it was not read and why, never the value of the
// register read before.
TEST_F(PCBSetupFormTest, ServiceReadThatFailsShowsNoOldValueBesideTheNewRegister)
{
    TSimModbusGateway sim(ModbusCfgUnlockCode);
    ASSERT_TRUE(sim.Listen());
    const std::pair<int, uint16_t> regs[] = {{90, 11},   {92, 24}, {88, 0xE0}, {89, 0x40},
                                             {91, 0x14}, {94, 1},  {96, 1},    {8000, 0x0777}};
    for (const auto &[reg, value] : regs)
        sim.Regs[size_t(reg)] = value;
    TPCBSetupForm f(*gateway_);
    f.show();
    f.Model().PauseScale = 0;
    auto *ip = W<QLineEdit>(f, "ModbusIPAddressEdit");
    ip->selectAll();
    QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(sim.Port()));
    W<QPushButton>(f, "ModbusCheckReadButton")->click();
    ASSERT_TRUE(Finish(f));
    // The service panel lies on the communication log, shown by a double click on its group.
    QTest::mouseDClick(W<QGroupBox>(f, "ModbusCommGroup"), Qt::LeftButton);
    auto *addr = W<QComboBox>(f, "ModbusDebugAddrCombo");
    auto *label = W<QLabel>(f, "ModbusDebugRdDataLabel");
    ASSERT_TRUE(addr && label);
    ASSERT_TRUE(label->isVisible());
    const auto read = [&](const QString &reg) {
        addr->lineEdit()->selectAll();
        QTest::keyClicks(addr->lineEdit(), reg);
        QTest::keyClick(addr->lineEdit(), Qt::Key_Return);
        return Finish(f);
    };
    ASSERT_TRUE(read(QStringLiteral("8000")));
    EXPECT_EQ(label->text(), QStringLiteral("#0777  1911"));

    sim.FailWhen([](const auto &q) { return q.fc == 3 && q.reg == 8001; }, TSimModbusGateway::Fault::Exception);
    ASSERT_TRUE(read(QStringLiteral("8001")));
    EXPECT_EQ(f.Model().LastResult, -1);
    EXPECT_EQ(label->text().toStdString(),
              QStringLiteral("Register 8001 was not read. The gateway at 127.0.0.1:%1 refused register 8001 with "
                             "Modbus exception 4 (server device failure).")
                  .arg(sim.Port())
                  .toStdString());
    SaveShot(f, "gateway-service-read.png");
}
