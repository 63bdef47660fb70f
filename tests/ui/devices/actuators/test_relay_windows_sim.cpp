// The relay windows against corvane-sim through the program's real kernels and command engine:
// a link from the wall button to the two-channel relay made in the relay link window is written
// to the simulated device and read back with the same 16 bytes after the program starts again;
// the relay setup window's OK writes the name and bytes 27-31 to the device, its Cancel nothing.
#include "devices/actuators/ui/RelaySensForm.h"
#include "devices/actuators/ui/RelaySetupForm.h"
#include "model/DeviceRefusals.h"
#include "model/LinkRecord.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <chrono>

namespace {

constexpr int32_t kRelay2 = 0x201B2C;
constexpr int32_t kButton = 0xBF1234;

class RelayWindowsSim : public TSimWindowTest {
protected:
    explicit RelayWindowsSim(const char *building = FENDRAL_SOURCE_DIR "/tests/sim/building.xml")
        : TSimWindowTest(building)
    {
    }

    // Base, names and link table are what the windows here need read.
    bool Settled(const TZRF8Element *e) const override
    {
        return !k_->Engine().GetLastPrvek() && e->MemBase.State == MemState::Read &&
               e->MemOBJName.State == MemState::Read && e->MemTx.State == MemState::Read;
    }
    TZRF8Element *ConnectAndReadRelay() { return ConnectAndRead(kRelay2); }
    static TBytes RecordBytes(const TZRF8Element &relay, int32_t addr)
    {
        return TBytes(relay.MemTx.Mem.begin() + addr, relay.MemTx.Mem.begin() + addr + TXREC_SLOT);
    }
};

TEST_F(RelayWindowsSim, LinkMadeInTheLinkWindowReadsBackAfterARestart)
{
    TZRF8Element *relay = ConnectAndReadRelay();
    ASSERT_NE(relay, nullptr);
    ASSERT_EQ(relay->MemTx.Mem.size(), 64u);
    auto button = TZRF8InitElement::NewElement(kButton, 0);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    ASSERT_NE(button->Objects, nullptr);

    TZRF8TxRec *rec = relay->NewSens(relay->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    const int32_t addr = rec->Adresa;
    {
        TRelaySensForm form(relay, rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click(); // the button's top key
        ASSERT_TRUE(form.Choice(7)->isEnabled());
        form.Choice(7)->click(); // TIMER/OFF
        auto *time = W<QLineEdit>(form, "TimeEdit");
        time->setText(QStringLiteral("2:00"));
        emit time->editingFinished();
        form.OutputBox(1)->click(); // "Fan" too
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(rec->State, TXREC_EDIT);
    const TBytes made = RecordBytes(*relay, addr);
    EXPECT_EQ(made[7], 0x03);
    EXPECT_EQ(made[8], 0x27);
    EXPECT_EQ(TBytes(made.begin() + 9, made.begin() + 14), (TBytes{0x00, 0x04, 0xB0, 0x00, 0x00}));
    relay->SetTxRecMemState(0x10, 0);
    ASSERT_TRUE(WriteAndWait(relay));

    // The program starts again and reads the device: the same 16 bytes.
    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndReadRelay();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(RecordBytes(*again, addr), made);
}

TEST_F(RelayWindowsSim, SetupWindowOkWritesNameAndSearchCancelNothing)
{
    TZRF8Element *relay = ConnectAndReadRelay();
    ASSERT_NE(relay, nullptr);
    ASSERT_EQ(relay->MemBase.Mem.size(), 32u);
    const TBytes before(relay->MemBase.Mem.begin(), relay->MemBase.Mem.end());
    auto edit = [](TRelaySetupForm &form) {
        auto *name = W<QLineEdit>(form, "LabelEdit0");
        name->setText(QStringLiteral("Spíž"));
        emit name->textEdited(name->text());
        auto *search = W<QComboBox>(form, "SearchCombo");
        search->setCurrentIndex(2);
        emit search->activated(2);
    };
    {
        TRelaySetupForm form(relay, true, -1);
        form.show();
        edit(form);
        W<QPushButton>(form, "CancelButton")->click();
    }
    EXPECT_EQ(TBytes(relay->MemBase.Mem.begin(), relay->MemBase.Mem.end()), before);
    EXPECT_EQ(relay->MemBase.State, MemState::Read);
    EXPECT_EQ(relay->Nazev(-1, false), QStringLiteral("Kuchyň"));
    {
        TRelaySetupForm form(relay, true, -1);
        form.show();
        edit(form);
        W<QPushButton>(form, "OKButton")->click();
    }
    // Byte 27: 0x45 with the manual options as the device holds them (both allowed) + 0x80
    // (visible for a while); 28 kept; the repeating word, untouched, as the device holds it.
    ASSERT_EQ(before[27], 0x45);
    const TBytes written{0xC5, before[28], before[29], before[30], before[31]};
    EXPECT_EQ(TBytes(relay->MemBase.Mem.begin() + 27, relay->MemBase.Mem.end()), written);
    ASSERT_TRUE(WriteAndWait(relay));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndReadRelay();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TBytes(again->MemBase.Mem.begin() + 27, again->MemBase.Mem.end()), written);
    EXPECT_EQ(TBytes(again->MemBase.Mem.begin(), again->MemBase.Mem.begin() + 27),
              TBytes(before.begin(), before.begin() + 27));
    EXPECT_EQ(again->Nazev(-1, false), QStringLiteral("Spíž"));
}

// An output switched, then the link to the radio interface lost before the device answered (the
// simulated transceiver stops): the box goes back to the state the device gave last and the label
// says why, instead of keeping the click and "States read at …".
TEST_F(RelayWindowsSim, OutputSwitchedWithTheLinkLostGoesBackAndSaysWhy)
{
    TZRF8Element *relay = ConnectAndReadRelay();
    ASSERT_NE(relay, nullptr);
    TRelaySetupForm form(relay, true, -1);
    form.show();
    W<QPushButton>(form, "ReadStateButton")->click();
    ASSERT_TRUE(PumpWindow(
        form, [&] { return form.Model().StateRead() == TRelaySetupModel::TStateRead::Read; }, kWaitHangGuardMs));
    auto *box = W<QCheckBox>(form, "CurReleBox1");
    auto *said = W<QLabel>(form, "StateReadLabel");
    const bool was = box->isChecked();

    box->click();
    EXPECT_EQ(box->isChecked(), !was); // as clicked while the command is on its way
    ASSERT_TRUE(CutLink());
    form.ObjReadTimerTimer();
    EXPECT_EQ(box->isChecked(), was);
    EXPECT_EQ(
        said->text(),
        QStringLiteral("The link to the radio interface was lost: the states shown are those the device gave last."));
    EXPECT_FALSE(said->isHidden());
}

class RelayRefusingStatesSim : public RelayWindowsSim {
protected:
    RelayRefusingStatesSim() : RelayWindowsSim(FENDRAL_FIXTURES "/relay_refusing_states_building.xml") {}
};

// The setup window's Read against a relay that keeps no channel objects and so refuses their
// state commands: the window says so instead of waiting in silence.
TEST_F(RelayRefusingStatesSim, SetupWindowReadSaysWhatTheDeviceAnswered)
{
    TZRF8Element *relay = ConnectAndReadRelay();
    ASSERT_NE(relay, nullptr);
    TRelaySetupForm form(relay, true, -1);
    form.show();
    auto *said = W<QLabel>(form, "StateReadLabel");
    W<QPushButton>(form, "ReadStateButton")->click();
    EXPECT_EQ(said->text(), QStringLiteral("Reading the states…"));
    EXPECT_TRUE(Pump(
        [&] {
            form.ObjReadTimerTimer();
            return form.Model().StateRead() != TRelaySetupModel::TStateRead::Reading;
        },
        kWaitHangGuardMs));
    EXPECT_EQ(said->text(), QStringLiteral("The device did not give the states of its outputs."));
}

class RelaySilentSim : public RelayWindowsSim {
protected:
    bool InProcess() const override { return true; }
};

// An output switched while the relay no longer answers: the session is lost and the box goes back
// to the state the device gave last, with the reason, instead of showing the output switched.
TEST_F(RelaySilentSim, OutputSwitchedWhileTheDeviceIsSilentGoesBackAndSaysSo)
{
    TZRF8Element *relay = ConnectAndReadRelay();
    ASSERT_NE(relay, nullptr);
    TRelaySetupForm form(relay, true, -1);
    form.show();
    const auto poll = [&](auto pred) {
        return Pump(
            [&] {
                form.ObjReadTimerTimer();
                return pred();
            },
            kWaitHangGuardMs);
    };
    W<QPushButton>(form, "ReadStateButton")->click();
    ASSERT_TRUE(poll([&] { return form.Model().StateRead() == TRelaySetupModel::TStateRead::Read; }));
    auto *box = W<QCheckBox>(form, "CurReleBox1");
    const bool was = box->isChecked();
    auto *device = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kRelay2));
    ASSERT_NE(device, nullptr);
    device->SetSilent(true);

    box->click();
    EXPECT_EQ(box->isChecked(), !was); // as clicked while the command is on its way
    ASSERT_TRUE(poll([&] { return relay->CMDIState == stCMDILost; }));
    form.ObjReadTimerTimer();
    EXPECT_EQ(box->isChecked(), was);
    EXPECT_EQ(W<QLabel>(form, "StateReadLabel")->text(),
              QStringLiteral("The device does not answer: the states shown are those the device gave last."));
}

// An output switched that the device refuses (the channel holds its state read only): the box
// shows the state the device holds, read back, and the label gives the device's reason.
TEST_F(RelaySilentSim, OutputSwitchedThatTheDeviceRefusesSaysItsReason)
{
    TZRF8Element *relay = ConnectAndReadRelay();
    ASSERT_NE(relay, nullptr);
    TRelaySetupForm form(relay, true, -1);
    form.show();
    W<QPushButton>(form, "ReadStateButton")->click();
    ASSERT_TRUE(PumpWindow(
        form, [&] { return form.Model().StateRead() == TRelaySetupModel::TStateRead::Read; }, kWaitHangGuardMs));
    auto *box = W<QCheckBox>(form, "CurReleBox1");
    const bool was = box->isChecked();
    auto *device = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kRelay2));
    ASSERT_NE(device, nullptr);
    sim::SimObject o = device->Object(0);
    o.stateRefusal = MemReply::ReadOnly;
    device->SetObject(0, o);

    box->click();
    ASSERT_TRUE(PumpWindow(
        form,
        [&] {
            return relay->ObjectOfIndex(0)->MemStateState == MemState::Read && !k_->Engine().GetLastPrvek() &&
                   box->isChecked() == was;
        },
        kWaitHangGuardMs))
        << W<QLabel>(form, "StateReadLabel")->text().toStdString();
    form.ObjReadTimerTimer();
    EXPECT_EQ(box->isChecked(), was);
    EXPECT_EQ(W<QLabel>(form, "StateReadLabel")->text(),
              QStringLiteral("The device refused: the state of channel 1 is read only (the project now shows what "
                             "the device holds)."));
}

} // namespace
