// The retransmission and destination link editors as the user works them: what they show for a
// record, what OK writes, the repeater question of an automatic link, and the windows the
// program's link editor service opens for each kind of record.
#include "base/Services.h"
#include "links/ui/LinkRecordForm.h"
#include "links/ui/SensPriorityForm.h"
#include "links/ui/SensRetrForm.h"
#include "model/AppSetup.h"
#include "tests/unit/links/links_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace linktest;

namespace {

// Looks a widget up by type and object name through the whole widget tree, so the names in these
// tests must match the object names set in the forms. The check is EXPECT_NE because an ASSERT
// needs a function returning void. A miss is therefore logged with the missing name, and null
// still goes back to the caller.
template <typename T>
T *C(QObject &form, const char *name)
{
    T *w = form.findChild<T *>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The prompt and AppSetup are global to the program, so every test installs its own scripted
// prompt and TearDown resets both, even when an ASSERT ended the test early. The pointer receiver_
// stays null until Record is called.
class LinkEditorForms : public ::testing::Test {
protected:
    void SetUp() override { SetPrompt(&prompt_); }
    void TearDown() override
    {
        SetPrompt(nullptr);
        AppSetup.DbgMode = false;
        AppSetup.DbgFcnEn = 0;
    }
    // A receiver 201B2D with one record and a 32-byte base memory with byte 29 as given.
    TZRF8TxRec *Record(const std::string &slot, int byte29 = 0x00)
    {
        // The slot under test comes first, with the Free(3) slots behind it, which is why the
        // tests read the result back with Slot(..., 0).
        receiver_ = project_.Receiver(0x201B2D, slot + Free(3));
        receiver_->MemBase.Mem.assign(32, 0);
        receiver_->MemBase.Mem[29] = uint8_t(byte29);
        // Length says how much of the 32-byte buffer counts as read. The automatic link test
        // lowers it to 24 to put byte 29 outside the read part while the buffer keeps its size.
        receiver_->MemBase.Length = 32;
        // Starting from Read means that a later Changed can only come from the form.
        receiver_->MemBase.State = MemState::Read;
        return receiver_->PrvniTx;
    }
    TProject project_;
    TZRF8Element *receiver_ = nullptr;
    TScriptedPrompt prompt_;
};

} // namespace

TEST_F(LinkEditorForms, ManualRetransmissionRecordOpensAsStoredAndWritesBack)
{
    // Group 18, bits 3-4 of byte 11 = 3 (read as repeater 1), acknowledge set.
    TZRF8TxRec *rec = Record(Rec("BF1234", "91", "00", "01", "42025B00000000"));
    TSensRetrForm form(receiver_, rec, nullptr);
    EXPECT_TRUE(C<QPushButton>(form, "RetrManualButton")->isChecked());
    // The form is never shown, and isVisible() is false for all children of an unshown window.
    // isHidden() tells whether the form itself hid the widget, so these tests use it throughout.
    EXPECT_FALSE(C<QPushButton>(form, "RetrManualButton")->isHidden());
    EXPECT_FALSE(C<QSpinBox>(form, "RetrGroupEdit")->isHidden());
    // The group is 11 bits wide: byte 10 holds the upper eight and bits 5-7 of byte 11 the lower
    // three. Here 0x02 * 8 + (0x5B >> 5) = 16 + 2 = 18.
    EXPECT_EQ(C<QSpinBox>(form, "RetrGroupEdit")->value(), 18);
    EXPECT_TRUE(C<QRadioButton>(form, "RetrI1Radio")->isChecked());
    // The acknowledge flag is shown, and OK drops it.
    EXPECT_TRUE(C<QCheckBox>(form, "ACKBox")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(form, "ACKBox")->isHidden());
    EXPECT_TRUE(C<QCheckBox>(form, "SecurityBox")->isHidden());
    C<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The flag byte goes from 0x91 to 0x81 as the acknowledge bit 0x10 is dropped. Byte 11 is
    // rebuilt from 0x5B to 0x41: 0x40 for the low group bits (2), 0 in bits 3-4 for repeater 1,
    // and 0x01 as that repeater's own bit in bits 0-2.
    EXPECT_EQ(Slot(receiver_, 0), "BF123481000000000142024100000000");
    EXPECT_EQ(rec->State, TXREC_EDIT);
    EXPECT_TRUE(prompt_.Calls().empty()); // a manual link asks nothing

    // Group 2047 with repeater 3.
    TSensRetrForm again(receiver_, rec, nullptr);
    C<QSpinBox>(again, "RetrGroupEdit")->setValue(2047);
    C<QRadioButton>(again, "RetrI3Radio")->setChecked(true);
    C<QPushButton>(again, "OKButton")->click();
    // The largest group fills all 11 bits: 0xFF in byte 10 and 0xE0 in byte 11. Repeater 3 adds 2
    // in bits 3-4 (0x10) and its own bit 0x04, which gives 0xF4.
    EXPECT_EQ(Slot(receiver_, 0), "BF123481000000000142FFF400000000");
}

TEST_F(LinkEditorForms, AutomaticRecordTurnsManualOnlyInDebugMode)
{
    // Bytes 10 and 11 are zero here, and the record opens as automatic, unlike the manual record
    // of the test above, which carries a group there.
    TZRF8TxRec *rec = Record(Rec("BF1234", "81", "00", "01", "42000000000000"), 0x42);
    {
        TSensRetrForm form(receiver_, rec, nullptr);
        EXPECT_TRUE(C<QPushButton>(form, "RetrAutoButton")->isChecked());
        EXPECT_TRUE(C<QPushButton>(form, "RetrManualButton")->isHidden());
        EXPECT_TRUE(C<QPushButton>(form, "AdvanceBitBtn")->isHidden());
        EXPECT_TRUE(C<QSpinBox>(form, "RetrGroupEdit")->isHidden());
        // The receiver's own group and repeater: 0x32D, ID bits 0-1 = 1.
        EXPECT_EQ(C<QSpinBox>(form, "RetrGroupEdit")->value(), 0x32D);
        EXPECT_TRUE(C<QRadioButton>(form, "RetrI2Radio")->isChecked());
    }
    // Set before the second form is built, as the first one was built with the mode off. TearDown
    // switches it off again.
    AppSetup.DbgMode = true;
    TSensRetrForm form(receiver_, rec, nullptr);
    ASSERT_FALSE(C<QPushButton>(form, "AdvanceBitBtn")->isHidden());
    // Turning manual takes two steps: this button hides itself and reveals the manual button, and
    // only choosing manual brings up the group field.
    C<QPushButton>(form, "AdvanceBitBtn")->click();
    EXPECT_TRUE(C<QPushButton>(form, "AdvanceBitBtn")->isHidden());
    EXPECT_FALSE(C<QPushButton>(form, "RetrManualButton")->isHidden());
    C<QPushButton>(form, "RetrManualButton")->click();
    EXPECT_FALSE(C<QSpinBox>(form, "RetrGroupEdit")->isHidden());
    EXPECT_TRUE(C<QSpinBox>(form, "RetrGroupEdit")->isEnabled());
    C<QSpinBox>(form, "RetrGroupEdit")->setValue(9);
    C<QPushButton>(form, "OKButton")->click();
    // Group 9 is 1 * 8 + 1, so byte 10 is 0x01 and byte 11 starts with 0x20. The repeater was not
    // touched and is still the preset repeater 2, which adds 0x08 and 0x02: 0x2A.
    EXPECT_EQ(Slot(receiver_, 0), "BF123481000000000142012A00000000");
}

TEST_F(LinkEditorForms, AutomaticLinkChecksTheReceiversOwnRepeater)
{
    // Each row gives the receiver's state before OK, the answers queued for the prompt and what
    // must be left afterwards. The field asked counts the prompts, so a question too many fails as
    // well as a missing one.
    struct Case {
        const char *name;
        int byte29;
        int memLength;
        std::vector<TPromptAnswer> answers;
        size_t asked;
        int byte29After;
        int32_t stateAfter;
    } cases[] = {
        {"repeater on: nothing asked", 0x42, 32, {}, 0, 0x42, MemState::Read},
        {"off, user switches it on", 0x81, 32, {TPromptAnswer::Yes}, 1, 0x42, MemState::Changed},
        {"off, user says no", 0x81, 32, {TPromptAnswer::No}, 1, 0x81, MemState::Read},
        {"setup not read: told so", 0x81, 24, {TPromptAnswer::Ok}, 1, 0x81, MemState::Read},
    };
    for (const Case &c : cases) {
        // A fresh prompt for each case makes Calls() count from zero and lets no unused answer
        // reach the next case.
        TScriptedPrompt prompt;
        SetPrompt(&prompt);
        for (TPromptAnswer a : c.answers)
            prompt.Queue(a);
        TZRF8TxRec *rec = Record(Rec("BF1234", "81", "00", "01", "42000000000000"), c.byte29);
        // Must come after Record, which sets the length to 32.
        receiver_->MemBase.Length = c.memLength;
        TSensRetrForm form(receiver_, rec, nullptr);
        C<QPushButton>(form, "OKButton")->click();
        EXPECT_EQ(form.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(prompt.Calls().size(), c.asked) << c.name;
        // Index 29 is valid in the case with length 24 too, because only Length was shortened and
        // the buffer still has 32 bytes.
        EXPECT_EQ(receiver_->MemBase.Mem[29], c.byte29After) << c.name;
        EXPECT_EQ(receiver_->MemBase.State, c.stateAfter) << c.name;
        // The record is written whatever the answer.
        EXPECT_EQ(Slot(receiver_, 0), "BF123481000000000142000000000000") << c.name;
        EXPECT_EQ(rec->State, TXREC_EDIT) << c.name;
    }
    // The last case's prompt no longer exists at this point, so the fixture's prompt is put back.
    SetPrompt(&prompt_);
}

TEST_F(LinkEditorForms, DestinationAcknowledgeCannotBeSwitchedOff)
{
    TZRF8TxRec *rec = Record(Rec("BF1234", "8D", "FF", "00", "11223344556677"));
    TSensDestForm form(receiver_, rec, nullptr);
    EXPECT_FALSE(C<QCheckBox>(form, "ACKBox")->isChecked());
    ASSERT_TRUE(C<QCheckBox>(form, "ACKBox")->isEnabled());
    // Switching acknowledge on is one-way: the box locks itself as soon as it is ticked, before OK
    // is pressed.
    C<QCheckBox>(form, "ACKBox")->click();
    EXPECT_TRUE(C<QCheckBox>(form, "ACKBox")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(form, "ACKBox")->isEnabled());
    C<QCheckBox>(form, "LockBox")->click();
    C<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Flags, no channel, function 0; bytes 9-15 kept.
    EXPECT_EQ(Slot(receiver_, 0), "BF1234DD000000000011223344556677");
    // A record that already has acknowledge set opens with the box ticked and locked, so the rule
    // also holds across a save.
    TSensDestForm reopened(receiver_, rec, nullptr);
    EXPECT_TRUE(C<QCheckBox>(reopened, "ACKBox")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(reopened, "ACKBox")->isEnabled());
    C<QPushButton>(reopened, "CancelButton")->click();
    EXPECT_EQ(Slot(receiver_, 0), "BF1234DD000000000011223344556677");
}

// The program's service opens each kind of record in its own window.
TEST_F(LinkEditorForms, ProgramServiceOpensTheEditorOfTheKind)
{
    TZRF8TxRec *rec = Record(Rec("BF1234", "81", "00", "01", "42000000000000"), 0x42);
    TWindowLinkEditors editors;
    struct Case {
        TLinkEditorKind kind;
        const char *window;
    } cases[] = {
        {TLinkEditorKind::Retr, "TSensRetrForm"},
        {TLinkEditorKind::Dest, "TSensDestForm"},
        {TLinkEditorKind::Priority, "TSensPriorityForm"},
        {TLinkEditorKind::Record, "TLinkRecordForm"},
    };
    for (const Case &c : cases) {
        QString seen;
        // The timer has to be started before Edit, which does not return until its modal window
        // closes. The callback runs inside that window's event loop, notes which window is active
        // and cancels it so that Edit can return.
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            seen = w ? w->objectName() : QString();
            if (w)
                w->findChild<QPushButton *>("CancelButton")->click();
        });
        EXPECT_EQ(editors.Edit(c.kind, receiver_, rec, nullptr), LINK_EDITOR_CANCEL) << c.window;
        EXPECT_EQ(seen.toStdString(), c.window);
    }
}

// ---------------------------------------------------------------------------------------
// The priority link editor. The sender's panel reports its inputs (a single button: input
// type 1, button mask 1; a button pair: mask 3) as the panel of a real sender does.

namespace {

// A receiver of three relay channels; base memory byte 16 above 8 gives per-channel priorities,
// byte 12 = 0x88 the firmware feature of the variable set.
TZRF8Element *PriorityReceiver(TProject &p, const std::string &slot, int byte16, int byte12 = 0x88)
{
    // The receiver is returned and receiver_ stays untouched, so the priority tests work with the
    // returned pointer. Byte 16 is what they vary: 9 gives per-channel priorities, 4 does not.
    TZRF8Element *e = p.Receiver(0x201B2D, slot + Free(3), 3);
    e->MemBase.Mem.assign(32, 0);
    e->MemBase.Mem[12] = uint8_t(byte12);
    e->MemBase.Mem[16] = uint8_t(byte16);
    e->MemBase.Length = 32;
    return e;
}

} // namespace

TEST_F(LinkEditorForms, PriorityClearWritesFunction5WithPriority0AndReopensAsClear)
{
    TZRF8Element *e = PriorityReceiver(project_, Rec("BF1234", "81", "01", "05", "05030000000000"), 9);
    TSensPriorityForm form(e, e->PrvniTx, nullptr);
    // The form is built without a sender object, so the test reports the sender's input itself.
    // Which of the set and clear boxes are enabled follows from this call.
    form.SensInputChanged(1, 1, nullptr);
    EXPECT_TRUE(C<QCheckBox>(form, "RxPrioritySetBox")->isChecked());
    EXPECT_EQ(C<QSpinBox>(form, "RxPriorityEdit")->value(), 3);
    EXPECT_TRUE(C<QCheckBox>(form, "RxPriorityClrBox")->isEnabled());
    EXPECT_FALSE(C<QCheckBox>(form, "RxPrioritySetClrBox")->isEnabled());
    C<QCheckBox>(form, "RxPriorityClrBox")->click();
    EXPECT_FALSE(C<QCheckBox>(form, "RxPrioritySetBox")->isChecked());
    EXPECT_EQ(C<QSpinBox>(form, "RxPriorityEdit")->value(), 0);
    EXPECT_FALSE(C<QSpinBox>(form, "RxPriorityEdit")->isEnabled());
    ASSERT_TRUE(C<QPushButton>(form, "OKButton")->isEnabled());
    C<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Set and clear share function 5 and differ in byte 10, the device priority: 3 before, 0 now.
    // Byte 9, the transmitter priority, keeps its 5.
    EXPECT_EQ(Slot(e, 0), "BF123481000000010505000000000000");
    EXPECT_EQ(e->PrvniTx->State, TXREC_EDIT);
    TSensPriorityForm again(e, e->PrvniTx, nullptr);
    EXPECT_TRUE(C<QCheckBox>(again, "RxPriorityClrBox")->isChecked());

    // No channel checked: a device-priority mode cannot be confirmed.
    C<QCheckBox>(again, "CurReleBox1")->click();
    // The record's channel mask was 0x01, so that one click removed the last channel.
    EXPECT_FALSE(C<QPushButton>(again, "OKButton")->isEnabled());
}

TEST_F(LinkEditorForms, PrioritySenderAndDeviceDecideWhatMayBeChosen)
{
    // A button pair allows only set and clear together.
    TZRF8Element *e = PriorityReceiver(project_, Rec("BF1234", "81", "01", "07", "02000000000000"), 4);
    TSensPriorityForm form(e, e->PrvniTx, nullptr);
    form.SensInputChanged(1, 3, nullptr);
    EXPECT_FALSE(C<QCheckBox>(form, "RxPrioritySetBox")->isEnabled());
    EXPECT_FALSE(C<QCheckBox>(form, "RxPriorityClrBox")->isEnabled());
    EXPECT_TRUE(C<QCheckBox>(form, "RxPrioritySetClrBox")->isEnabled());
    // Transmitter priority only: the channels are not asked for, OK is allowed.
    EXPECT_FALSE(C<QCheckBox>(form, "CurReleBox1")->isEnabled());
    EXPECT_TRUE(C<QPushButton>(form, "OKButton")->isEnabled());
    // Without per-channel priorities every channel follows the first.
    C<QCheckBox>(form, "RxPrioritySetClrBox")->click();
    EXPECT_TRUE(C<QCheckBox>(form, "CurReleBox1")->isEnabled());
    EXPECT_FALSE(C<QCheckBox>(form, "CurReleBox2")->isEnabled());
    EXPECT_TRUE(C<QCheckBox>(form, "CurReleBox2")->isChecked());
    EXPECT_TRUE(C<QCheckBox>(form, "CurReleBox3")->isChecked());
    EXPECT_TRUE(C<QCheckBox>(form, "CurReleBox4")->isHidden()); // three channels
    // The transmitter priority never stays below the device priority.
    C<QSpinBox>(form, "RxPriorityEdit")->setValue(7);
    EXPECT_EQ(C<QSpinBox>(form, "TxPriorityEdit")->value(), 7);
    C<QPushButton>(form, "OKButton")->click();
    // Choosing set and clear together turns function 7 into 6. The channel mask grows from 0x01 to
    // 0x07 because channels 2 and 3 follow the first, and the transmitter priority was raised from
    // 2 to 7 along with the device priority.
    EXPECT_EQ(Slot(e, 0), "BF123481000000070607070000000000");
}

TEST_F(LinkEditorForms, PriorityVariableSetOverRelayChannels)
{
    TZRF8Element *e = PriorityReceiver(project_, Rec("BF1234", "81", "01", "07", "00000000000000"), 9);
    TSensPriorityForm form(e, e->PrvniTx, nullptr);
    form.SensInputChanged(0x101, 0xF, nullptr); // four buttons
    ASSERT_FALSE(C<QCheckBox>(form, "RxPriorityMultiBox")->isHidden());
    C<QCheckBox>(form, "RxPriorityMultiBox")->click();
    EXPECT_TRUE(C<QCheckBox>(form, "RxPrioritySetBox")->isHidden());
    EXPECT_FALSE(C<QWidget>(form, "RxPriorityMultiPanel")->isHidden());
    // TYPE 0: rows 8, 4, 2, 1 for the input states 8, 4, 2, 1; relay outputs offered.
    EXPECT_EQ(C<QComboBox>(form, "RxPriorityMultiCombo")->currentIndex(), 0);
    EXPECT_EQ(C<QLabel>(form, "MultiInput8StateLabel")->text(), QStringLiteral("8"));
    auto *out8 = C<QComboBox>(form, "MultiSetOutput8Combo");
    ASSERT_FALSE(out8->isHidden());
    ASSERT_EQ(out8->count(), 4);
    // Row 8 sets, row 1 clears, no output value yet: function 12.
    auto *prio8 = C<QComboBox>(form, "MultiSetPriority8Combo");
    prio8->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends the signal itself after each change of a combo box.
    emit prio8->activated(1);
    auto *prio1 = C<QComboBox>(form, "MultiSetPriority1Combo");
    prio1->setCurrentIndex(2);
    emit prio1->activated(2);
    C<QSpinBox>(form, "RxPriorityEdit")->setValue(2);
    ASSERT_TRUE(C<QPushButton>(form, "OKButton")->isEnabled());
    // The handler is called directly so that its result can be checked, and the same form is used
    // for a second write below.
    ASSERT_TRUE(form.OKButtonClick());
    // Byte 11 packs the rows into two halves: the low one holds the rows that set (8), the high
    // one those that clear (1), together 0x18. Bytes 12-15 hold one output value per row, 0xFF
    // where none is chosen. The transmitter priority in byte 9 rose from 0 to 2 with the device
    // priority.
    EXPECT_EQ(Slot(e, 0), "BF12348100000001"
                          "0C"
                          "02"
                          "02"
                          "18"
                          "FFFFFFFF");
    // Row 8 switches on: function 14.
    out8->setCurrentIndex(out8->findData(200));
    emit out8->activated(out8->currentIndex());
    ASSERT_TRUE(form.OKButtonClick());
    // Only the function and byte 12 change: row 8 comes first among the output values, and 200 is
    // 0xC8.
    EXPECT_EQ(Slot(e, 0), "BF12348100000001"
                          "0E"
                          "02"
                          "02"
                          "18"
                          "C8FFFFFF");
}

TEST_F(LinkEditorForms, PriorityRecordOfAnUnknownFunctionOpensReadOnly)
{
    TZRF8Element *e = PriorityReceiver(project_, Rec("BF1234", "81", "01", "09", "05030000000000"), 9);
    TSensPriorityForm form(e, e->PrvniTx, nullptr);
    // A valid single button is reported, so the refusal comes from function 9 and not from a
    // sender without input.
    form.SensInputChanged(1, 1, nullptr);
    EXPECT_FALSE(C<QPushButton>(form, "OKButton")->isEnabled());
    // The handler refuses by itself as well, so a call that bypasses the disabled button leaves
    // the record's bytes as they were.
    EXPECT_FALSE(form.OKButtonClick());
    EXPECT_EQ(Slot(e, 0), "BF123481000000010905030000000000");
}
