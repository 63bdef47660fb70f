// The analog input's calibration window against the simulated device (inside the test, so the
// test applies the references) through the program's real kernels and command engine: a started
// measurement is read once the device reports it ready; two voltage references taken through the
// reference panel give new coefficients, and their write keeps the device's own C6 and C7; the
// test points stay with the channel on OK; a write the device refuses is told with its reason.
#include "devices/sensors/ui/TAnalogCalibForm.h"
#include "model/AppSetup.h"
#include "model/DeviceRefusals.h"
#include "model/SubChannel.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

namespace {

constexpr int32_t kAnalog = 0x8C0104;

class AnalogCalibSim : public TSimWindowTest {
protected:
    AnalogCalibSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/analog_building.xml") {}
    bool InProcess() const override { return true; }
    sim::SimSessionDevice *Device() { return dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kAnalog)); }

    // The window's timer steps until pred holds.
    template <typename P>
    bool Run(TTAnalogCalibForm &form, P pred, int ms)
    {
        return Pump(
            [&] {
                form.AutomatTimerTimer();
                return pred();
            },
            ms);
    }
    // One voltage reference: the device measures raw, the installer types volts and inserts.
    void TakeVoltage(TTAnalogCalibForm &form, uint16_t raw, const char *volts)
    {
        Device()->SetAnalogRaw(0, {raw, 0xFFFF, raw, 0});
        const int32_t before = form.Machine().Calib.UsedPoints();
        W<QPushButton>(form, "TestPointsToolAddButton")->click();
        W<QPushButton>(form, "ReferenceVoltageButton")->click();
        auto *ref = W<QLineEdit>(form, "ReferenceVal1Edit");
        // The device confirms the locked measurement: the value fields come up.
        ASSERT_TRUE(Run(
            form, [&] { return !ref->isHidden(); }, 20000))
            << form.Machine().AState;
        ref->setText(QLatin1String(volts));
        emit ref->textEdited(ref->text());
        W<QPushButton>(form, "ReferenceFinButton")->click();
        ASSERT_TRUE(Run(
            form, [&] { return form.Machine().AState == 0 && form.Machine().Calib.UsedPoints() == before + 1; }, 20000))
            << form.Machine().AState;
        EXPECT_TRUE(W<QWidget>(form, "ReferencePanel")->isHidden());
    }
};

TEST_F(AnalogCalibSim, TwoVoltageReferencesWriteCoefficientsWithTheDevicesC6AndC7)
{
    TZRF8Element *e = ConnectAndRead(kAnalog);
    ASSERT_NE(e, nullptr);
    {
        TTAnalogCalibForm form(e, 0, QStringLiteral("Flow"));
        form.show();
        // Opening reads the measuring memory: the device's coefficients come in.
        ASSERT_TRUE(Run(
            form,
            [&] {
                return form.Machine().AState == 0 && form.Machine().Calib.Device[0] == 0xD337 &&
                       e->ObjectOfIndex(0)->MemStateState == MemState::Read && e->CMDIState == stCMDIOff;
            },
            20000));
        EXPECT_EQ(W<QTableWidget>(form, "NewCalibGrid")->item(0, 1)->text(), QStringLiteral("0xD337"));
        EXPECT_EQ(W<QLabel>(form, "CommStatusLabel")->text(), QStringLiteral("Idle"));
        // A started measurement (the measurement controls' "Write"): the machine waits for the
        // device's DATAREADY and then reads the raw words.
        Device()->SetAnalogRaw(0, {1111, 2222, 3333, 4});
        TAnalogCalibMachine &m = form.Machine();
        auto *advance = W<QPushButton>(form, "AdvanceBitBtn");
        EXPECT_TRUE(advance->isHidden()); // developer functions are off
        AppSetup.DbgFcnEn = 2;
        {
            TTAnalogCalibForm dev(e, 0, QStringLiteral("Flow"));
            dev.show();
            EXPECT_FALSE(W<QPushButton>(dev, "AdvanceBitBtn")->isHidden());
            dev.reject();
        }
        AppSetup.DbgFcnEn = 0;
        advance->click();
        ASSERT_TRUE(W<QWidget>(form, "MEASGroup")->isVisible());
        // Choosing a type sets the switches from its bits 7-5; the delays start at 0,2 s and 52 min.
        auto *type = W<QComboBox>(form, "MEASTypeCombo");
        EXPECT_EQ(type->currentText(), QStringLiteral("U"));
        EXPECT_EQ(W<QComboBox>(form, "MEASTrigDelayCombo")->currentText(), QStringLiteral("0,2 s"));
        EXPECT_EQ(W<QComboBox>(form, "MEASLockDelayCombo")->currentText(), QStringLiteral("52 min"));
        type->setCurrentIndex(type->findText(QStringLiteral("I")));
        emit type->activated(type->currentIndex());
        EXPECT_TRUE(W<QCheckBox>(form, "MEASSwLoadBox")->isChecked());
        EXPECT_FALSE(W<QCheckBox>(form, "MEASSwUpBox")->isChecked());
        type->setCurrentIndex(type->findText(QStringLiteral("U")));
        emit type->activated(type->currentIndex());
        EXPECT_FALSE(W<QCheckBox>(form, "MEASSwLoadBox")->isChecked());
        EXPECT_TRUE(W<QCheckBox>(form, "MEASSwDownBox")->isChecked());
        W<QCheckBox>(form, "MEASStartBox")->click();
        // The control block: START, SwDown with type U, trigger 2 (0,2 s), lock 31200 (0x79E0).
        EXPECT_EQ(m.MeasCommand(), QStringLiteral("0AFEA080210200E0790000"));
        W<QPushButton>(form, "MEASWriteButton")->click();
        ASSERT_TRUE(Run(
            form,
            [&] {
                const TBytes &s = e->ObjectOfIndex(0)->MemSlaveData;
                return !m.MEASCmdString.isEmpty() || m.MEASWaitToDataReady || m.MEASWaitToReadData
                           ? false
                           : e->ObjectOfIndex(0)->MemStateState == MemState::Read && (s[128] & 0x90) == 0x10 &&
                                 (s[0] | (s[1] << 8)) == 1111 && (s[4] | (s[5] << 8)) == 3333;
            },
            20000));
        // "repeat read": under a held measurement (LOCK) the idle window reads the raw words
        // again by itself, so they follow the input.
        W<QCheckBox>(form, "MEASStartBox")->click();
        EXPECT_FALSE(m.MeasStart);
        W<QCheckBox>(form, "MEASLockBox")->click();
        W<QPushButton>(form, "MEASWriteButton")->click();
        ASSERT_TRUE(Run(
            form, [&] { return m.MEASCmdString.isEmpty() && m.AState == 0 && e->CMDIState == stCMDIOff; }, 20000));
        Device()->SetAnalogRaw(0, {1212, 2222, 3434, 4});
        W<QCheckBox>(form, "RAWRepeatReadBox")->click();
        EXPECT_TRUE(Run(
            form,
            [&] {
                const TBytes &s = e->ObjectOfIndex(0)->MemSlaveData;
                return (s[0] | (s[1] << 8)) == 1212 && (s[4] | (s[5] << 8)) == 3434;
            },
            20000));
        // The status line shows the device's measurement block read again: LOCK held, START done.
        auto *status = W<QLabel>(form, "RAWMeasSetupLabel");
        EXPECT_TRUE(Run(
            form, [&] { return status->text().startsWith(QStringLiteral("40:")); }, 5000));
        EXPECT_TRUE(
            status->text().startsWith(QStringLiteral("40:START=0, LOCK=1, DATAREADY=0, MEASSTATE=0    21:SWLOAD=0, "
                                                     "SWUP=0, SWDOWN=1, LOWRANGE=0, MEASTYPE=1, MEASDELAY=2, "
                                                     "LOCKDELAY=31200, TIMER=")))
            << status->text().toStdString();
        // The raw grid follows the words read again: U_In on Uin, U_Hi on Uhi.
        auto *raw = W<QTableWidget>(form, "RAWGrid");
        ASSERT_TRUE(raw->isVisible());
        EXPECT_EQ(raw->item(1, 1)->text(), QStringLiteral("0x0D6A"));
        EXPECT_EQ(raw->item(3, 1)->text(), QStringLiteral("0x04BC"));
        W<QCheckBox>(form, "RAWRepeatReadBox")->click();
        EXPECT_FALSE(m.RepeatRead);
        W<QCheckBox>(form, "MEASLockBox")->click();
        W<QPushButton>(form, "MEASWriteButton")->click();
        ASSERT_TRUE(Run(
            form, [&] { return m.MEASCmdString.isEmpty() && m.AState == 0 && e->CMDIState == stCMDIOff; }, 20000));
        TakeVoltage(form, 49000, "10");  // C0 candidate 40960 x 65537 div 49000 = 54783
        TakeVoltage(form, 24600, "5,0"); // 20480 x 65537 div 24600 = 54560
        const TAnalogCoeffs fresh = form.Machine().Calib.New;
        EXPECT_EQ(fresh[0], (54783 + 54560) / 2);
        EXPECT_EQ(W<QTableWidget>(form, "TestPointsGrid")->rowCount(), 2);
        W<QPushButton>(form, "NewCalibWriteButton")->click();
        // Block 8 and block 9 written, then everything read again.
        ASSERT_TRUE(Run(
            form,
            [&] {
                const sim::SimObject o = Device()->Object(0);
                return form.Machine().AState == 0 && e->ObjectOfIndex(0)->MemStateState == MemState::Read &&
                       o.slave.size() == 256 && (o.slave[64] | (o.slave[65] << 8)) == fresh[0];
            },
            30000));
        const sim::SimObject o = Device()->Object(0);
        const TBytes coeffs(o.slave.begin() + 64, o.slave.begin() + 80);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(coeffs[size_t(2 * k)] | (coeffs[size_t(2 * k + 1)] << 8), fresh[size_t(k)]) << k;
        // C6 and C7 are the device's own, not zeros.
        EXPECT_EQ(TBytes(coeffs.begin() + 12, coeffs.end()), (TBytes{0x00, 0x01, 0x34, 0x02}));
        EXPECT_EQ(form.Machine().Calib.Device[0], fresh[0]);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    // The test points stay with the channel; closing stopped the measurement.
    const TZRF8Object *ch = e->ObjectOfIndex(0);
    ASSERT_NE(TZRF8SubChannel::Find(ch->SubChannel, -1), nullptr);
    EXPECT_TRUE(TZRF8SubChannel::Find(ch->SubChannel, -2)->Popis.startsWith(QLatin1String("REF,$00001,$05000,")));
    ASSERT_TRUE(Pump([&] { return (Device()->Object(0).slave[128] & 0xC0) == 0; }, kWaitHangGuardMs));
}

// An input that holds its coefficients read only: the first block's write is refused, so the
// second is never sent; the device's coefficients are read again and the window tells the
// device's reason instead of going idle as if they were written.
TEST_F(AnalogCalibSim, RefusedCoefficientWriteSendsNoMoreAndIsToldWithTheDevicesReason)
{
    TZRF8Element *e = ConnectAndRead(kAnalog);
    ASSERT_NE(e, nullptr);
    TTAnalogCalibForm form(e, 0, QStringLiteral("Flow"));
    form.show();
    TAnalogCalibMachine &m = form.Machine();
    const auto idle = [&] {
        return m.AState == 0 && e->ObjectOfIndex(0)->MemStateState == MemState::Read && e->CMDIState == stCMDIOff;
    };
    ASSERT_TRUE(Run(
        form, [&] { return idle() && m.Calib.Device[0] == 0xD337; }, 20000));
    TakeVoltage(form, 49000, "10");
    ASSERT_NE(m.Calib.New[0], 0xD337);
    sim::SimObject o = Device()->Object(0);
    o.coefficientsReadOnly = true;
    Device()->SetObject(0, o);
    const auto blockWrites = [&](uint8_t code) {
        int n = 0;
        for (const sim::Bytes &r : Device()->Requests())
            n += r.size() >= 4 && (r[0] & 0xC0) == 0 && r[2] == 0xFE && r[3] == code;
        return n;
    };
    prompt_.Clear();

    W<QPushButton>(form, "NewCalibWriteButton")->click();
    ASSERT_TRUE(Run(form, idle, 30000)) << m.AState;
    EXPECT_EQ(blockWrites(0x60), 1);
    EXPECT_EQ(blockWrites(0x61), 0);
    // The device's coefficients, read again, are what the window shows as the device's.
    EXPECT_EQ(m.Calib.Device[0], 0xD337);
    EXPECT_EQ(W<QTableWidget>(form, "NewCalibGrid")->item(0, 1)->text(), QStringLiteral("0xD337"));
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Error);
    EXPECT_EQ(prompt_.Calls()[0].text,
              QStringLiteral("The calibration coefficients were not written: the state of channel 1 is read only "
                             "(the project now shows what the device holds)."));
    EXPECT_EQ(W<QLabel>(form, "CommStatusLabel")->text(), QStringLiteral("Not written"));
    EXPECT_EQ(W<QProgressBar>(form, "CommProgress")->value(), 0);

    // Once the device takes them, the same button writes both blocks and tells nothing more.
    o = Device()->Object(0);
    o.coefficientsReadOnly = false;
    Device()->SetObject(0, o);
    prompt_.Clear();
    W<QPushButton>(form, "NewCalibWriteButton")->click();
    ASSERT_TRUE(Run(
        form, [&] { return idle() && m.Calib.Device[0] == m.Calib.New[0]; }, 30000))
        << m.AState;
    EXPECT_EQ(blockWrites(0x61), 1);
    EXPECT_TRUE(prompt_.Calls().empty());
    EXPECT_EQ(W<QLabel>(form, "CommStatusLabel")->text(), QStringLiteral("Idle"));
    EXPECT_EQ(W<QProgressBar>(form, "CommProgress")->value(), 100);
    form.reject();
}

// The coefficient write with its first block taken and its second refused (the device holds block
// 9 read only): told as not written with the device's reason, never "Idle" with a full bar.
TEST_F(AnalogCalibSim, CoefficientWriteWithTheSecondBlockRefusedIsToldAsNotWritten)
{
    TZRF8Element *e = ConnectAndRead(kAnalog);
    ASSERT_NE(e, nullptr);
    TTAnalogCalibForm form(e, 0, QStringLiteral("Flow"));
    form.show();
    TAnalogCalibMachine &m = form.Machine();
    const auto idle = [&] {
        return m.AState == 0 && e->ObjectOfIndex(0)->MemStateState == MemState::Read && e->CMDIState == stCMDIOff;
    };
    ASSERT_TRUE(Run(
        form, [&] { return idle() && m.Calib.Device[0] == 0xD337; }, 20000));
    TakeVoltage(form, 49000, "10");
    sim::SimObject o = Device()->Object(0);
    o.coefficientBlock9ReadOnly = true;
    Device()->SetObject(0, o);
    prompt_.Clear();

    W<QPushButton>(form, "NewCalibWriteButton")->click();
    ASSERT_TRUE(Run(
        form, [&] { return idle() && !k_->Engine().GetLastPrvek() && !prompt_.Calls().empty(); }, 30000))
        << m.AState;
    form.AutomatTimerTimer();
    int blocks8 = 0, blocks9 = 0;
    for (const sim::Bytes &r : Device()->Requests())
        if (r.size() >= 4 && (r[0] & 0xC0) == 0 && r[2] == 0xFE) {
            blocks8 += r[3] == 0x60;
            blocks9 += r[3] == 0x61;
        }
    EXPECT_EQ(blocks8, 1);
    EXPECT_EQ(blocks9, 1);
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].text,
              QStringLiteral("The calibration coefficients were not written: the state of channel 1 is read only "
                             "(the project now shows what the device holds)."));
    EXPECT_EQ(W<QLabel>(form, "CommStatusLabel")->text(), QStringLiteral("Not written"));
    EXPECT_EQ(W<QProgressBar>(form, "CommProgress")->value(), 0);
    form.reject();
}

// The coefficient write cut off by the lost link to the radio interface (the simulated transceiver
// stops while the first block is on its way): told as not written with the reason, never "Idle"
// with a full bar, and nothing of it goes out later.
TEST_F(AnalogCalibSim, CoefficientWriteCutOffByTheLostLinkIsToldAsNotWritten)
{
    TZRF8Element *e = ConnectAndRead(kAnalog);
    ASSERT_NE(e, nullptr);
    TTAnalogCalibForm form(e, 0, QStringLiteral("Flow"));
    form.show();
    TAnalogCalibMachine &m = form.Machine();
    TZRF8Object *channel = e->ObjectOfIndex(0);
    ASSERT_TRUE(Run(
        form, [&] { return m.AState == 0 && channel->MemStateState == MemState::Read && m.Calib.Device[0] == 0xD337; },
        20000));
    W<QPushButton>(form, "NewCalibWriteButton")->click();
    // The first block is left for the engine; the link goes before the device took it.
    ASSERT_TRUE(Run(
        form, [&] { return m.AState == TAnalogCalibMachine::StWrite2 && channel->MemStateState != MemState::Read; },
        20000));
    prompt_.Clear();
    ASSERT_TRUE(CutLink());
    form.AutomatTimerTimer();
    form.AutomatTimerTimer();
    EXPECT_EQ(W<QLabel>(form, "CommStatusLabel")->text(), QStringLiteral("Not written"));
    EXPECT_EQ(W<QProgressBar>(form, "CommProgress")->value(), 0);
    QStringList told;
    for (const TScriptedPrompt::Call &call : prompt_.Calls())
        told << call.text;
    EXPECT_TRUE(told.contains(
        QStringLiteral("The calibration coefficients were not written: the link to the radio interface was lost.")))
        << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(channel->CMD.empty());
    form.reject();
}

// A measurement start the device refuses: told once with the device's reason and not asked for
// again, and the window's own coefficient read works at once.
TEST_F(AnalogCalibSim, RefusedMeasurementStartIsToldAndTheCoefficientReadGoesOn)
{
    TZRF8Element *e = ConnectAndRead(kAnalog);
    ASSERT_NE(e, nullptr);
    TTAnalogCalibForm form(e, 0, QStringLiteral("Flow"));
    form.show();
    TAnalogCalibMachine &m = form.Machine();
    TZRF8Object *channel = e->ObjectOfIndex(0);
    ASSERT_TRUE(Run(
        form, [&] { return m.AState == 0 && channel->MemStateState == MemState::Read && m.Calib.Device[0] == 0xD337; },
        20000));
    sim::SimObject o = Device()->Object(0);
    o.measurementStartRefusal = MemReply::NotSupported;
    Device()->SetObject(0, o);
    const auto sent = [&](uint8_t code) {
        int n = 0;
        for (const sim::Bytes &r : Device()->Requests())
            n += r.size() >= 4 && (r[0] & 0xC0) == 0 && r[2] == 0xFE && r[3] == code;
        return n;
    };
    AppSetup.DbgFcnEn = 2;
    W<QPushButton>(form, "AdvanceBitBtn")->click();
    AppSetup.DbgFcnEn = 0;
    W<QCheckBox>(form, "MEASStartBox")->click();
    prompt_.Clear();
    W<QPushButton>(form, "MEASWriteButton")->click();
    // The start went out and was refused; the device's state was read back.
    ASSERT_TRUE(Run(
        form,
        [&] {
            return sent(0xA0) == 1 && m.MEASCmdString.isEmpty() && channel->MemStateState == MemState::Read &&
                   !k_->Engine().GetLastPrvek();
        },
        20000));
    const int readsBefore = sent(0x00);
    // Two seconds of the window's steps: nothing more is asked of the device.
    for (int i = 0; i < 20; ++i) {
        form.AutomatTimerTimer();
        ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek(); }, kWaitHangGuardMs));
    }
    EXPECT_EQ(sent(0x00), readsBefore);
    EXPECT_EQ(sent(0xA0), 1);
    // The calibration's own words: the report of the read that set the device up may come in late.
    QStringList told;
    for (const TScriptedPrompt::Call &c : prompt_.Calls())
        if (!c.text.startsWith(QStringLiteral("Read all:")))
            told << c.text;
    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(told[0],
              QStringLiteral("The measurement was not started: the state of channel 1: the device does not support "
                             "the command (the project now shows what the device holds)."));
    EXPECT_EQ(W<QLabel>(form, "CommStatusLabel")->text(), QStringLiteral("Fault"));
    EXPECT_EQ(W<QProgressBar>(form, "CommProgress")->value(), 0);

    // The coefficient read goes out and ends idle.
    W<QPushButton>(form, "NewCalibReadButton")->click();
    ASSERT_TRUE(Run(
        form,
        [&] {
            return sent(0x00) > readsBefore && m.AState == 0 && channel->MemStateState == MemState::Read &&
                   !k_->Engine().GetLastPrvek();
        },
        20000));
    form.AutomatTimerTimer();
    EXPECT_EQ(W<QLabel>(form, "CommStatusLabel")->text(), QStringLiteral("Idle"));
    EXPECT_EQ(W<QProgressBar>(form, "CommProgress")->value(), 100);
    form.reject();
}

} // namespace
