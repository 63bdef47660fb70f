// The data transceiver's link window. Against corvane-sim through the program's real kernels and
// command engine: a wall button linked through the window's controls with "set variable 3 to 7,
// then send message 2", written, read back after the program starts again and shown as written;
// the button's telegram makes the device put message 2's frame, with the variable's new value,
// on its serial line. On the screen: both languages fit with every text found, the target box
// cannot be unchecked, and an enumerated variable's add operation reads "next value" and hides
// the value. The start-up installs the window. With FENDRAL_SCREENSHOTS set (scripts/screenshots,
// under a real X server) the window is saved there.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "devconfig/CfgRecord.h"
#include "devconfig/DeviceWindows.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/ui/TRDataSensForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Model number of the device under test and of the wall button linked to it. Both find their
// devices in the simulator, and kButton also builds the button on the program's side.
constexpr int32_t kData = 0xAE0010, kButton = 0xBF2002;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/datatrx_link_building.xml";

// Picks an entry by its data value the way a user would. setCurrentIndex does not emit activated,
// so the signal is sent by hand. A value missing from the list gives index -1 and fails here, but
// the ASSERT only leaves this helper and the calling test runs on.
void Choose(QComboBox *box, int value)
{
    box->setCurrentIndex(box->findData(value));
    ASSERT_GE(box->currentIndex(), 0) << value;
    emit box->activated(box->currentIndex());
}

// Turns a link's function code, such as 0x84, into the table Index that the form's Choice() takes.
// The code has to be in the action table, because the result is dereferenced at once.
int32_t PositionOf(int32_t fnc) { return FindSensSetByFnc(TrDataSens::ActionTable(), fnc)->Index; }

// The record's 16 bytes in order, so that a link made in the window can be compared with the raw
// transmit memory read after the restart.
TBytes LinkBytes(const TZRF8TxRec &r)
{
    TBytes b;
    for (int32_t i = 0; i < 16; ++i)
        b.push_back(uint8_t(r.GetRecData(i, 0xFF)));
    return b;
}

// Three INT32 variables and message 2 "SET=" variable 3 CR, after the fixture's message 1.
void AddRecords(TZRF8Element &e)
{
    // Decoding the existing memory first keeps the fixture's message 1 in the chain, which is what
    // makes the message added below number 2.
    TZRF8CfgRecList chain;
    TZRF8CfgRecList::DeCodeCfgMem(chain, &e, 0);
    for (const char *name : {"Level", "Mode", "Setpoint"}) {
        TTrDataVariable v;
        v.Type = TrDataVarType::Int32;
        v.Name = QString::fromLatin1(name);
        TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, TrDataRecType::Variable, 32), v);
    }
    TZRF8CfgRecord *msg = TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 16);
    const QByteArray frame("SET=%:3d\r");
    msg->WriteData(reinterpret_cast<const uint8_t *>(frame.constData()), int32_t(frame.size()));
    ASSERT_GE(TrDataEncodeRecords(chain, e).Result, 0);
}

// Runs the program against the simulated building. Device() looks the simulated device up at each
// call and gives null if it is absent or of another class.
class TrDataLinkSim : public TSimWindowTest {
protected:
    TrDataLinkSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }
    sim::SimSessionDevice *Device() { return dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kData)); }
};

TEST_F(TrDataLinkSim, AButtonSetsAVariableAndSendsAMessageThroughTheLinkMadeInTheWindow)
{
    TZRF8Element *e = ConnectAndRead(kData);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(Device(), nullptr);
    // The records have to be in the device before the window opens, since its combo boxes offer
    // them for choice.
    AddRecords(*e);
    // Built by the test and not taken from the program, so its Objects can serve the second window
    // too, after the program has been stopped and started.
    auto button = TZRF8InitElement::NewElement(kButton, 0);
    ASSERT_NE(button, nullptr);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    {
        TTrDataSensForm form(e, rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click(); // one button of the wall button
        ASSERT_TRUE(form.Choice(PositionOf(0x84))->isEnabled());
        form.Choice(PositionOf(0x84))->click();
        auto *var = W<QComboBox>(form, "VarCombo");
        EXPECT_EQ(var->itemText(var->findData(3)), QStringLiteral("3 - Setpoint (INT32)"));
        Choose(var, 3);
        auto *value = W<QLineEdit>(form, "ValueEdit");
        ASSERT_TRUE(value->isVisible());
        value->setText(QStringLiteral("7"));
        emit value->textEdited(value->text());
        // The typed value is still pending while this timer runs. Choosing a message before it
        // ends must take the value and not lose it, which the #0007 label below shows.
        EXPECT_TRUE(form.ParamTimer()->isActive());
        auto *msg = W<QComboBox>(form, "Msg1Combo");
        // The message has no note, so nothing stands between the dash and the frame.
        EXPECT_EQ(msg->itemText(msg->findData(2)), QStringLiteral("2 -  [SET=%:3d\\r]"));
        Choose(msg, 2);
        EXPECT_EQ(W<QLabel>(form, "ValueHexLabel")->text(), QStringLiteral("#0007")); // the pending value taken
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    // The bytes and the address are copied out before the restart; afterwards the element and the
    // link are looked up afresh.
    const TBytes written = LinkBytes(*rec);
    // From byte 7 on: byte 8 is the function 0x84, byte 9 message 2, bytes 13 and 14 the value
    // 0x0007, and byte 15 variable 3.
    EXPECT_EQ(TBytes(written.begin() + 7, written.end()),
              (TBytes{0x01, 0x84, 0x02, 0xFF, 0xFF, 0xFF, 0x00, 0x07, 0x03}));
    const int32_t addr = rec->Adresa;
    ASSERT_TRUE(WriteAndWait(e));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kData);
    ASSERT_NE(again, nullptr);
    // The memory must cover the whole record before the iterators below are formed, or they would
    // run past its end.
    ASSERT_GE(again->MemTx.Usable(), addr + 16);
    EXPECT_EQ(TBytes(again->MemTx.Mem.begin() + addr, again->MemTx.Mem.begin() + addr + 16), written);
    TZRF8TxRec *back = LinkAt(again, addr);
    ASSERT_NE(back, nullptr);
    {
        TTrDataSensForm form(again, back, button->Objects);
        form.show();
        EXPECT_TRUE(form.Choice(PositionOf(0x84))->isChecked());
        EXPECT_EQ(W<QComboBox>(form, "VarCombo")->currentData().toInt(), 3);
        EXPECT_EQ(W<QLineEdit>(form, "ValueEdit")->text(), QStringLiteral("7"));
        EXPECT_EQ(W<QComboBox>(form, "Msg1Combo")->currentData().toInt(), 2);
        W<QPushButton>(form, "CancelButton")->click();
    }

    // The button's telegram: variable 3 becomes 7 and message 2 goes out with it.
    sim::OwnTelegram t;
    // The telegram's type comes from the low four bits of the link's byte 3, so it follows
    // whatever the window wrote there.
    t.msgType = uint8_t(written[3] & 0x0F);
    t.data = {0x00, 0x01};
    Air()->Device(uint32_t(kButton))->SendOwn(t);
    const sim::Bytes frame{'S', 'E', 'T', '=', '7', '\r'};
    // Polls until the last frame on the line is the expected one or the time limit ends. The macro
    // %:3d prints variable 3 in decimal, so "SET=7" also shows that the variable was set before
    // the message was put together.
    EXPECT_TRUE(Pump(
        [&] {
            const std::vector<sim::Bytes> log = Device()->LineLog();
            return !log.empty() && log.back() == frame;
        },
        kWaitHangGuardMs));
    // The variable is held as four bytes, highest first, so 7 reads 0, 0, 0, 7.
    EXPECT_EQ(Device()->DataVariable(3), (sim::Bytes{0, 0, 0, 7}));
}

// Checks the window without a simulator, on a device and a button put together in memory.
class TrDataLinkForm : public TFormsTest {
protected:
    std::unique_ptr<TZRF8Element> device, button;
    TZRF8TxRec *rec = nullptr;
    void MakeDevices()
    {
        device = Make(0xAE0101, "Line bridge");
        device->FWVer = 0x0113;
        TZRF8CfgRecList chain;
        TZRF8CfgRecList::DeCodeCfgMem(chain, device.get(), 0);
        TTrDataVariable mode;
        mode.Type = TrDataVarType::Int32;
        mode.Name = QStringLiteral("Mode");
        // The list of allowed values makes the variable an enumerated one, for which adding means
        // stepping to the next value.
        mode.Enum = {1, 2, 4};
        TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, TrDataRecType::Variable, 32), mode);
        TZRF8CfgRecord *msg = TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 16);
        const QByteArray frame("MODE=%:1d\r");
        msg->WriteData(reinterpret_cast<const uint8_t *>(frame.constData()), int32_t(frame.size()));
        ASSERT_GE(TrDataEncodeRecords(chain, *device).Result, 0);
        // Gives the device 256 bytes of transmit memory filled with 0xFF, set up before NewSens
        // asks for a record in it.
        device->MemTx.Mem.assign(256, 0xFF);
        device->MemTx.Length = 256;
        device->MemTx.DataAllocType = MemAlloc::FreeFF;
        device->UpdateTxRecMem(-2, -1);
        button = Make(kButton, "Hall");
        rec = device->NewSens(device->ObjectOfIndex(0), button->Objects);
        ASSERT_NE(rec, nullptr);
    }
};

TEST_F(TrDataLinkForm, FitsBothLanguagesAndStepsAnEnumeratedVariable)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        // Devices and link are made anew for each language, so the second pass does not start from
        // the link saved by the first.
        MakeDevices();
        TTrDataSensForm form(device.get(), rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        // The target stays checked.
        auto *target = W<QCheckBox>(form, "TargetBox");
        EXPECT_TRUE(target->isChecked());
        // A click would normally clear the box; the window has to set it again.
        target->click();
        EXPECT_TRUE(target->isChecked());
        form.Choice(PositionOf(0x84))->click();
        Choose(W<QComboBox>(form, "VarCombo"), 1);
        auto *op = W<QComboBox>(form, "OperationCombo");
        Choose(op, TrDataSens::OpAdd);
        EXPECT_EQ(op->currentText(), LngText(QStringLiteral("ObjData/Control/SetNextValue")));
        // The form is shown, so a false isVisible() means that the field itself is hidden.
        EXPECT_FALSE(W<QLineEdit>(form, "ValueEdit")->isVisible());
        Choose(W<QComboBox>(form, "Msg1Combo"), 1);
        EXPECT_TRUE(W<QComboBox>(form, "DelayCombo")->isEnabled());
        Check(form, "link window");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "data-link.png");
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
        // No value was typed, as the field is hidden; the window itself supplies the step of 1.
        EXPECT_EQ(rec->GetRecData(14, 0xFF), 1); // the one step
        // The low bits hold variable 1 and the 0xC0 above them comes from the chosen operation;
        // the simulator test's link has plain 0x03 here for variable 3.
        EXPECT_EQ(rec->GetRecData(15, 0xFF), 0xC1);
    }
}

TEST(TrDataLinkWiring, StartUpInstallsTheLinkWindow)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        // The inner scope ends the run before the last check: the opener must be there while the
        // program runs and gone once it has been destroyed.
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasLinkWindowOpener(QStringLiteral("TTrDataSensForm")));
    }
    EXPECT_FALSE(HasLinkWindowOpener(QStringLiteral("TTrDataSensForm")));
    // The prompt is a local object, so the pointer to it is withdrawn before it goes out of scope.
    SetPrompt(nullptr);
}

} // namespace
