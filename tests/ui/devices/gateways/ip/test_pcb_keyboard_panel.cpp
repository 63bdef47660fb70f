// The gateway window's keyboard page offscreen against Debian's pymodbus server: a channel added
// in the PLC mode through the add box gets its register once the Modbus gateway's application
// is read, its buttons are ticked and its word written to the gateway, and OK keeps the channel
// with its description and kind in the project.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwExportPage.h"
#include "devices/gateways/ip/ui/GwKbdPanel.h"
#include "devices/gateways/ip/ui/PCBSetupForm.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/GwModbusPeer.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives one setup window through two connection modes in a single pass and then checks what is
// left in the project. The fixture puts a gateway with an empty channel list into the main
// project, replaces the dialogs with scripted answers and holds the server. The test edits through
// real widgets, waits for the model to go idle after each transfer, and takes register numbers
// from the map that the read filled. The window is destroyed before the final check, so that check
// sees the project's data, not the window's.
constexpr int32_t kGateway = 0xE00040;

// Both the object name and the widget type T must match. A miss is recorded as a non-fatal
// failure, because ASSERT_ macros cannot be used in a function that returns a value, and null is
// handed back.
template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class PCBKeyboardPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        // The test compares exact English captions and prompts, so the language is fixed before
        // any window is built.
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        TZRF8Elements &list = *TZRF8ProjectFile::GetMainProject()->Elements;
        list.AddOnEnd = true;
        auto gw = TZRF8InitElement::NewElement(kGateway, 0);
        gw->Platny = true;
        gw->ArrayIdent = ElementList::Real;
        // The list takes ownership of the element here; gateway_ is only a borrowed pointer and
        // must not be deleted.
        gateway_ = list.Add(std::move(gw), false);
        // Starts the keyboard object without channels, so the grid opens with 0 rows and every
        // later row count can be traced to a step of the test.
        gateway_->ObjectOfIndex(1)->ClearSubChannel();
    }
    void TearDown() override
    {
        // The installed callback refers to locals of the test body, and the prompt is a member of
        // this fixture, so both are unhooked before they could be called after their lifetime.
        // This also runs when an ASSERT leaves the test early.
        SetGwInputBox(nullptr);
        SetPrompt(nullptr);
    }
    // Tells only that the transfer has ended, not that it succeeded; the result has to be checked
    // separately, as LastResult is after the write.
    bool Finish(TPCBSetupForm &f)
    {
        return WaitFor([&] { return !f.Model().Busy(); }, kWaitHangGuardMs);
    }

    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/data")};
    TScriptedPrompt prompt_;
    TGwModbusPeer peer_;
    TZRF8Element *gateway_ = nullptr;
};

} // namespace

TEST_F(PCBKeyboardPanelTest, ChannelAddedAndWritten)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    // Registers 88 and 89 hold the radio ID as high and low words: 0x00E0 and 0x0040 give
    // 0xE00040, the same as kGateway. Register 92 holds the version times ten, so 19 is 1.9.
    ASSERT_TRUE(peer_.Start({{90, 99}, {92, 19}, {88, 0xE0}, {89, 0x40}, {91, 0x14}, {98, 0x0B}, {94, 1}, {96, 1}}));
    {
        TPCBSetupForm f(*gateway_);
        f.show();
        auto *tabs = W<QTabWidget>(f, "PageControl1");
        QWidget *tsKB = W<QWidget>(f, "tsKB");
        W<QRadioButton>(f, "ErvStudioRadioButton")->click();
        ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(tsKB)));
        tabs->setCurrentWidget(tsKB);
        QTableView *grid = W<QTableView>(f, "SubChGrid");
        ASSERT_EQ(grid->model()->rowCount(), 0);

        // The add box: the PLC mode takes codes up to 0xFFFF; a code that exists is chosen again.
        QStringList prompts;
        QString answer = QStringLiteral("2");
        // Answers in place of the input dialog as if OK were pressed. The answer is captured by
        // reference, so assigning it later changes what the next add receives, and the collected
        // prompts show which code range was offered.
        SetGwInputBox([&](const QString &, const QString &prompt, QString &text) {
            prompts << prompt;
            text = answer;
            return true;
        });
        W<QPushButton>(f, "SubChAddButton")->click();
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(prompts.value(0), QStringLiteral("Channel code (0-65535)"));
        auto *group = W<QGroupBox>(f, "SubChGroup");
        ASSERT_TRUE(group->isVisible());
        EXPECT_EQ(group->title(), QStringLiteral(" Channel 2 [#0002] "));
        auto *desc = W<QLineEdit>(f, "SubChPopisEdit");
        EXPECT_EQ(desc->text(), QStringLiteral("Keyboard 2")); // the default name with the code
        desc->setFocus();
        desc->selectAll();
        QTest::keyClicks(desc, QStringLiteral("Stairs"));
        auto *kind = W<QComboBox>(f, "SubChTypeCombo");
        EXPECT_EQ(kind->currentIndex(), 3);
        kind->setCurrentIndex(1);
        // In Qt, setCurrentIndex does not emit activated, which stands for a user's choice, so the
        // test emits it itself.
        emit kind->activated(1);
        EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("2"));
        EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("Stairs"));
        // The answer is still 2, so this second add must leave the single row alone.
        W<QPushButton>(f, "SubChAddButton")->click();
        EXPECT_EQ(grid->model()->rowCount(), 1);
        // No register in the PLC mode.
        EXPECT_FALSE(W<QGroupBox>(f, "EkbdChMDGroup")->isVisible());

        // The Modbus gateway: its application brings channels 0, 1 and 3 and the registers.
        W<QRadioButton>(f, "ModbusRadioButton")->click();
        auto *ip = W<QLineEdit>(f, "ModbusIPAddressEdit");
        ip->selectAll();
        QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
        W<QPushButton>(f, "ModbusCheckReadButton")->click();
        ASSERT_TRUE(Finish(f));
        ASSERT_TRUE(f.Model().MapFits());
        tabs->setCurrentWidget(tsKB);
        // Three channels from the application join the one already there: 1 + 3 = 4. The added
        // channel keeps row 0, so a row number is not a channel code.
        ASSERT_EQ(grid->model()->rowCount(), 4);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        EXPECT_EQ(desc->text(), QStringLiteral("Stairs"));
        // The application's own channels cannot go; the register panel shows the channel's.
        EXPECT_FALSE(W<QPushButton>(f, "SubChDelButton")->isVisible());
        auto *regs = W<QGroupBox>(f, "EkbdChMDGroup");
        ASSERT_TRUE(regs->isVisible());
        const auto &kb = f.Model().Map.MBObj(8);
        // Each channel's register lies DataStep after the previous one, counted from code 0, so
        // the factor 2 is the channel's code and not its grid row.
        const int32_t reg = kb.DataOffset + 2 * kb.DataStep;
        EXPECT_EQ(W<QLabel>(f, "EkbdChMDReg1Label")->text(), QString::number(reg));
        W<QCheckBox>(f, "EkbdChMDBox8")->click();
        W<QCheckBox>(f, "EkbdChMDBox1")->click();
        W<QCheckBox>(f, "EkbdChMDInitBox")->click();
        // The three ticks combine into one word: 0x10 + 0x08 + 0x01 = 0x19, which is 25 in the log
        // line below.
        EXPECT_EQ(W<QLineEdit>(f, "EkbdChMDReg1Edit")->text(), QStringLiteral("$0019"));
        auto *write = W<QPushButton>(f, "EkbdChMDWriteButton");
        ASSERT_TRUE(write->isEnabled());
        write->click();
        ASSERT_TRUE(Finish(f));
        EXPECT_EQ(f.Model().LastResult, 1);
        EXPECT_EQ(f.Model().Memo.last(), QStringLiteral("Ekbd Write %1 - #0019 (25)").arg(reg));
        // Reads the register again through the service read, so the value compared comes from the
        // server and not from the ticked boxes.
        ASSERT_TRUE(f.Model().StartDebug(TPCBSetupModel::TDebugOp::Read, QString::number(reg), QString(), false));
        ASSERT_TRUE(Finish(f));
        EXPECT_EQ(f.Model().DebugReadHex, QStringLiteral("#0019"));

        // A channel past the application's: added in the Modbus mode up to 19, and deletable.
        answer = QStringLiteral("25");
        W<QPushButton>(f, "SubChAddButton")->click();
        EXPECT_EQ(prompts.last(), QStringLiteral("Channel code (0-19)"));
        ASSERT_EQ(grid->model()->rowCount(), 5);
        // The typed 25 is above the limit of 19 and is brought down to it, instead of being
        // refused.
        EXPECT_EQ(grid->model()->index(4, 0).data().toString(), QStringLiteral("19"));
        EXPECT_EQ(grid->model()->index(4, 4).data().toString(), QStringLiteral("-"));
        auto *del = W<QPushButton>(f, "SubChDelButton");
        ASSERT_TRUE(del->isVisible());
        del->click();
        EXPECT_EQ(grid->model()->rowCount(), 4);
        ASSERT_TRUE(f.Confirm());
    }
    QStringList kept;
    // Follows the channel chain that OK left in the project. Channel 2 carries kind 106 from the
    // combo's index 1 while the application's channels have 104, the order is by code although
    // channel 2 was added first, and the deleted 19 is absent.
    for (const TZRF8SubChannel *s = gateway_->ObjectOfIndex(1)->SubChannel; s; s = s->Dalsi)
        kept << QStringLiteral("%1:%2:%3").arg(s->Code).arg(s->ObjType & 0xFF).arg(s->Popis);
    EXPECT_EQ(kept, QStringList({"0:104:K5EKBD_1", "1:104:K5EKBD_2", "2:106:Stairs", "3:104:K5EKBD_4"}));
}
