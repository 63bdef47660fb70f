// The two-channel relays with inputs and the channel priority window against corvane-sim through
// the program's real kernels and command engine: a pair link made in the pair window between the
// two simulated relays is written into both devices and both records read back the same after
// the program starts again; the setup window reads the channels' states, switches one, and OK
// writes base byte 27 and a channel's configuration; the priority window reads the levels of a
// relay module's outputs and sets one, which the device keeps.
#include "devices/actuators/TR2Element.h"
#include "devices/actuators/ui/PriorityForm.h"
#include "devices/actuators/ui/TR2SensPairForm.h"
#include "devices/actuators/ui/TR2SetupForm.h"
#include "model/LinkRecord.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kHall = 0x840102, kPorch = 0x850202, kPumps = 0x201C3D;

class TR2WindowsSim : public TSimWindowTest {
protected:
    TR2WindowsSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/tr2_building.xml") {}

    // Base, names and link table are what these windows change.
    bool Settled(const TZRF8Element *e) const override
    {
        return !k_->Engine().GetLastPrvek() && e->MemBase.State == MemState::Read &&
               e->MemOBJName.State == MemState::Read && e->MemTx.State == MemState::Read;
    }
    static TBytes RecordBytes(const TZRF8TxRec &r)
    {
        return TBytes(r.TxMem->Mem.begin() + r.Adresa, r.TxMem->Mem.begin() + r.Adresa + TXREC_SLOT);
    }
    // The pair records (type 0xF) a device holds, by address.
    static std::map<int32_t, TBytes> PairRecords(const TZRF8Element &e)
    {
        std::map<int32_t, TBytes> out;
        for (TZRF8TxRec *r = e.PrvniTx; r; r = r->Dalsi)
            if (r->State != TXREC_FREE && r->State != TXREC_DELE && r->GetMsgType() == 0xF)
                out[r->Adresa] = RecordBytes(*r);
        return out;
    }
};

TEST_F(TR2WindowsSim, PairLinkBetweenTwoRelaysReadsBackInBothAfterARestart)
{
    const std::vector<TZRF8Element *> d = ConnectAndRead({kHall, kPorch});
    ASSERT_EQ(d.size(), 2u);
    TZRF8Element *hall = d[0], *porch = d[1];
    ASSERT_NE(dynamic_cast<TZRF8ElementTR2 *>(hall), nullptr);
    ASSERT_EQ(hall->MemTx.Mem.size(), 64u);

    // Input 1 of the hall drives output 2 of the porch ("Lamp"): the hall's record first, as a
    // link drawn from the input makes it; the window makes the porch's half.
    TZRF8TxRec *src = hall->NewSens(hall->ObjectOfIndex(0), porch->ObjectOfIndex(3));
    ASSERT_NE(src, nullptr);
    {
        TTR2SensPairForm form(hall, src, hall->ObjectOfIndex(0));
        form.show();
        EXPECT_EQ(form.Model().Analysis(), 0x07);
        EXPECT_EQ(W<QGroupBox>(form, "DestGroup")->title().trimmed(),
                  porch->Nazev(63, false) + QStringLiteral(" - Porch"));
        EXPECT_EQ(W<QLabel>(form, "DestChannelName")->text(), QStringLiteral("Lamp"));
        auto *action = W<QComboBox>(form, "ActionCombo");
        ASSERT_EQ(action->count(), 3); // both devices have firmware 3.00: ON is offered
        action->setCurrentIndex(2);
        emit action->activated(2);
        auto *time = W<QLineEdit>(form, "TimeEdit");
        EXPECT_EQ(time->text(), QStringLiteral("5:07.20"));
        time->setText(QStringLiteral("1:00"));
        emit time->textEdited(time->text());
        W<QCheckBox>(form, "ACKBox")->click();
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    std::map<int32_t, TBytes> hallPairs = PairRecords(*hall), porchPairs = PairRecords(*porch);
    ASSERT_EQ(hallPairs.size(), 1u);
    ASSERT_EQ(porchPairs.size(), 1u);
    // 60 s less a second: 12 x 5.12 s; ON (21) on loss; acknowledge off.
    EXPECT_EQ(hallPairs.begin()->second,
              (TBytes{0x85, 0x02, 0x02, 0xAF, 0x03, 0x80, 0x01, 0x4E, 0x0C, 0x15, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(porchPairs.begin()->second,
              (TBytes{0x84, 0x01, 0x02, 0xAF, 0x00, 0x03, 0x41, 0x4E, 0x0C, 0x15, 0, 0, 0, 0, 0, 0}));
    for (TZRF8Element *e : d)
        e->SetTxRecMemState(0x10, 0);
    ASSERT_TRUE(WriteAndWait(d));

    // The program starts again and reads both devices: the same records.
    StopProgram();
    StartProgram();
    const std::vector<TZRF8Element *> again = ConnectAndRead({kHall, kPorch});
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(PairRecords(*again[0]), hallPairs);
    EXPECT_EQ(PairRecords(*again[1]), porchPairs);
    // Opened from the output's side, the pair is whole and agrees.
    TZRF8TxRec *dest = nullptr;
    for (TZRF8TxRec *r = again[1]->PrvniTx; r; r = r->Dalsi)
        if (r->Adresa == porchPairs.begin()->first)
            dest = r;
    ASSERT_NE(dest, nullptr);
    TTR2PairModel m(again[1], dest, again[0]->ObjectOfIndex(0));
    EXPECT_EQ(m.Analysis(), 0x1F);
}

TEST_F(TR2WindowsSim, SetupWindowReadsAndSwitchesStatesAndWritesWhatChanged)
{
    const std::vector<TZRF8Element *> d = ConnectAndRead({kHall});
    ASSERT_EQ(d.size(), 1u);
    TZRF8Element *hall = d[0];
    {
        TTR2SetupForm form(hall, true);
        form.show();
        // Opened online: the four states are read; output 2 of the building is on.
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                return !form.ObjReadTimer()->isActive();
            },
            kWaitHangGuardMs));
        EXPECT_TRUE(W<QCheckBox>(form, "CurReleBox4")->isChecked());
        EXPECT_FALSE(W<QCheckBox>(form, "CurReleBox3")->isChecked());
        // Output 1 switched on at once.
        W<QCheckBox>(form, "CurReleBox3")->click();
        EXPECT_EQ(hall->ObjectOfIndex(2)->MemCMD, (TBytes{0x1F}));
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                return hall->ObjectOfIndex(2)->MemStateState == 8;
            },
            kWaitHangGuardMs));
        EXPECT_EQ(hall->ObjectOfIndex(2)->MemState, (TBytes{0x1F}));
        EXPECT_TRUE(W<QCheckBox>(form, "CurReleBox3")->isChecked());
        // Search "never", manual programming allowed, the first input acknowledged no more.
        auto *search = W<QComboBox>(form, "SearchCombo");
        search->setCurrentIndex(1);
        emit search->activated(1);
        W<QCheckBox>(form, "ManProgBox")->click();
        W<QCheckBox>(form, "ACKInput1")->click();
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(hall->MemBase.Mem[27], 0x85);
    EXPECT_EQ(hall->ObjectOfIndex(0)->MemConfig, (TBytes{0x41, 0xD4}));
    ASSERT_TRUE(WriteAndWait(d));
    ASSERT_TRUE(Pump([&] { return hall->ObjectOfIndex(0)->MemConfigState != 16; }, kWaitHangGuardMs));

    StopProgram();
    StartProgram();
    const std::vector<TZRF8Element *> again = ConnectAndRead({kHall});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->MemBase.Mem[27], 0x85);
    TTR2SetupModel back(again[0], false);
    EXPECT_TRUE(back.Base.ManProg);
    EXPECT_EQ(back.Base.SearchIndex, 1);
    // The device kept the input's configuration: read it back.
    TZRF8Object *input = again[0]->ObjectOfIndex(0);
    input->MemConfigState = MemState::ReadRequested;
    ASSERT_TRUE(Pump([&] { return input->MemConfigState == MemState::Read; }, kWaitHangGuardMs))
        << input->MemConfigState;
    EXPECT_EQ(input->MemConfig, (TBytes{0x41, 0xD4}));
}

TEST_F(TR2WindowsSim, PriorityWindowReadsLevelsAndSetsOne)
{
    const std::vector<TZRF8Element *> d = ConnectAndRead({kPumps});
    ASSERT_EQ(d.size(), 1u);
    TZRF8Element *pumps = d[0];
    ASSERT_GT(pumps->PriorityAble(-1), 1);
    {
        TPriorityForm form(pumps, true, -1);
        form.show();
        EXPECT_TRUE(W<QWidget>(form, "GroupBox1")->isVisible());
        EXPECT_TRUE(W<QWidget>(form, "GroupBox2")->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "GroupBox3")->isVisible());
        auto *level1 = qobject_cast<QLabel *>(form.FindChannelControl(1, 3));
        auto *level2 = qobject_cast<QLabel *>(form.FindChannelControl(2, 3));
        ASSERT_TRUE(level1 && level2);
        W<QPushButton>(form, "ReadStateButton")->click();
        ASSERT_TRUE(Pump(
            [&] {
                form.RefreshTimerTimer();
                return level1->text() == QStringLiteral("3") && level2->text() == QStringLiteral("9");
            },
            kWaitHangGuardMs))
            << level1->text().toStdString() << " " << level2->text().toStdString();
        // Channel 2 gets level 12.
        auto *spin = qobject_cast<QSpinBox *>(form.FindChannelControl(2, 6));
        ASSERT_NE(spin, nullptr);
        spin->setValue(12);
        // The set button waits for the device's session to end.
        auto *set = qobject_cast<QToolButton *>(form.FindChannelControl(2, 7));
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(Pump(
            [&] {
                form.RefreshTimerTimer();
                return set->isEnabled();
            },
            kWaitHangGuardMs));
        set->click();
        ASSERT_TRUE(Pump(
            [&] {
                form.RefreshTimerTimer();
                return level2->text() == QStringLiteral("12");
            },
            kWaitHangGuardMs))
            << level2->text().toStdString();
        W<QPushButton>(form, "OKButton")->click();
    }
    // The device keeps it: read again after the program starts anew.
    StopProgram();
    StartProgram();
    const std::vector<TZRF8Element *> again = ConnectAndRead({kPumps});
    ASSERT_EQ(again.size(), 1u);
    TPriorityModel m(again[0], true, -1, false);
    m.ReadLevels();
    ASSERT_TRUE(Pump([&] { return m.Channel(1).Level == 12 && m.Channel(0).Level == 3; }, kWaitHangGuardMs))
        << m.Channel(0).Level << " " << m.Channel(1).Level;
}

// A channel switched, then the link to the radio interface lost before the device answered (the
// simulated transceiver stops): the box goes back to the state the device gave last and the hint
// line says why, instead of keeping the click.
TEST_F(TR2WindowsSim, SetupWindowChannelSwitchedWithTheLinkLostGoesBackAndSaysWhy)
{
    TZRF8Element *hall = ConnectAndRead(kHall);
    ASSERT_NE(hall, nullptr);
    TTR2SetupForm form(hall, true);
    form.show();
    ASSERT_TRUE(PumpWindow(
        form, [&] { return !form.ObjReadTimer()->isActive(); }, kWaitHangGuardMs));
    auto *box = W<QCheckBox>(form, "CurReleBox3");
    ASSERT_FALSE(box->isChecked());

    box->click();
    EXPECT_TRUE(box->isChecked()); // as clicked while the command is on its way
    ASSERT_TRUE(CutLink());
    form.ObjReadTimerTimer();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(
        form.HintText(),
        QStringLiteral("The link to the radio interface was lost: the states shown are those the device gave last."));
}

// The priority window with a level set and the link to the radio interface lost before the device
// answered: the level stops showing as on its way and says why, instead of waiting for ever.
TEST_F(TR2WindowsSim, PriorityWindowSetWithTheLinkLostSaysWhy)
{
    TZRF8Element *pumps = ConnectAndRead(kPumps);
    ASSERT_NE(pumps, nullptr);
    TPriorityForm form(pumps, true, -1);
    form.show();
    auto *level2 = qobject_cast<QLabel *>(form.FindChannelControl(2, 3));
    auto *spin = qobject_cast<QSpinBox *>(form.FindChannelControl(2, 6));
    auto *set = qobject_cast<QToolButton *>(form.FindChannelControl(2, 7));
    ASSERT_TRUE(level2 && spin && set);
    W<QPushButton>(form, "ReadStateButton")->click();
    ASSERT_TRUE(Pump(
        [&] {
            form.RefreshTimerTimer();
            return level2->text() == QStringLiteral("9") && set->isEnabled();
        },
        kWaitHangGuardMs));
    spin->setValue(12);
    set->click();
    ASSERT_TRUE(CutLink());
    form.RefreshTimerTimer();
    EXPECT_EQ(level2->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form.HintText(),
              form.Model().Channel(1).Caption + QStringLiteral(": the link to the radio interface was lost."));
}

class TR2PrioritySim : public TR2WindowsSim {
protected:
    bool InProcess() const override { return true; }
};

// A set the device refuses (it holds the channel's priority read only): the hint line words the
// device's status as the reports do, and the channel shows the level the device holds, read again,
// not the refused one.
TEST_F(TR2PrioritySim, PriorityWindowSetTheDeviceRefusesShowsWhatItHoldsAndWhy)
{
    TZRF8Element *pumps = ConnectAndRead(kPumps);
    ASSERT_NE(pumps, nullptr);
    auto *device = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kPumps));
    ASSERT_NE(device, nullptr);
    sim::SimObject o = device->Object(1);
    o.priorityReadOnly = true;
    device->SetObject(1, o);
    TPriorityForm form(pumps, true, -1);
    form.show();
    auto *level2 = qobject_cast<QLabel *>(form.FindChannelControl(2, 3));
    auto *spin = qobject_cast<QSpinBox *>(form.FindChannelControl(2, 6));
    auto *set = qobject_cast<QToolButton *>(form.FindChannelControl(2, 7));
    ASSERT_TRUE(level2 && spin && set);
    W<QPushButton>(form, "ReadStateButton")->click();
    ASSERT_TRUE(Pump(
        [&] {
            form.RefreshTimerTimer();
            return level2->text() == QStringLiteral("9") && set->isEnabled();
        },
        kWaitHangGuardMs));
    spin->setValue(12);
    set->click();
    TZRF8Object *channel = pumps->ObjectOfIndex(1);
    ASSERT_TRUE(Pump(
        [&] {
            form.RefreshTimerTimer();
            const uint32_t state = channel->Priority >> 24;
            return !k_->Engine().GetLastPrvek() && (channel->Priority == 0xFFFF || state == 0x08) &&
                   !form.HintText().isEmpty();
        },
        kWaitHangGuardMs));
    form.RefreshTimerTimer();
    EXPECT_EQ(form.HintText(),
              form.Model().Channel(1).Caption + QStringLiteral(": the priority of channel 2 is read only."));
    EXPECT_EQ(level2->text(), QStringLiteral("9"));
    // The bar and the new level chosen show what the device holds, not the refused level.
    EXPECT_EQ(spin->value(), 9);
    EXPECT_EQ(qobject_cast<QSlider *>(form.FindChannelControl(2, 4))->value(), 9);
    EXPECT_EQ(device->Object(1).priority, 9);
}

} // namespace
