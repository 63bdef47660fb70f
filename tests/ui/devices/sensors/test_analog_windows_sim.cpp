// The analog input's setup window against corvane-sim through the program's real kernels and
// command engine: input 1 set to the Pt1000 preset and input 2 to a 2 kOhm input converted by a
// table of five points made in the table editor are written, and the device gives both back after
// the program starts again; the overview shows the states the device reports.
#include "app/AppStart.h"
#include "devices/sensors/TAnalogElement.h"
#include "devices/sensors/ui/TAnalogSetupForm.h"
#include "devices/sensors/ui/TAnalogTabelForm.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/unit/model_test_util.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kModule = 0x8C0104;

class AnalogWindowsSim : public TSimWindowTest {
protected:
    AnalogWindowsSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/analog_building.xml") {}
    // Its base, names and configuration read are what the setup window starts from.
    bool Settled(const TZRF8Element *e) const override
    {
        return !k_->Engine().GetLastPrvek() && e->MemBase.State == MemState::Read &&
               e->MemOBJName.State == MemState::Read && e->MemConfig.State == MemState::Read;
    }
    TZRF8Element *ConnectAndRead() { return TSimWindowTest::ConnectAndRead(kModule); }
    bool ReadInputs(TZRF8Element *e) { return ReadChannelConfigs(e, 4); }
};

void Choose(QComboBox *c, int32_t value)
{
    const int i = c->findData(value);
    ASSERT_GE(i, 0) << value;
    c->setCurrentIndex(i);
    emit c->activated(i);
}

TEST_F(AnalogWindowsSim, ThermometerPresetAndTableAreWrittenAndReadBack)
{
    TZRF8Element *e = ConnectAndRead();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(dynamic_cast<TZRF8ElementTANALOG *>(e), nullptr);
    ASSERT_TRUE(ReadInputs(e));
    {
        TTAnalogSetupForm form(e, true);
        form.AskPreset = [](const QString &) { return true; };
        form.show();
        // Opened online: the states are read; the overview shows input 1's 4.25 V.
        form.SelectChannel(-1);
        ASSERT_TRUE(Pump(
            [&] {
                form.StateGrafikaTimerTimer();
                return W<QLabel>(form, "St0Label17")->text() == QStringLiteral("4.25 V");
            },
            kWaitHangGuardMs))
            << W<QLabel>(form, "St0Label17")->text().toStdString();
        EXPECT_EQ(W<QLabel>(form, "St0Label12")->text(), QStringLiteral("42.5 %"));
        form.SelectChannel(0);
        Choose(W<QComboBox>(form, "ChInputTypeCombo"), 0x154);
        form.SelectChannel(1);
        Choose(W<QComboBox>(form, "ChInputTypeCombo"), 0x054);
        Choose(W<QComboBox>(form, "ChOutTransformCombo"), 4);
        form.RunDialog = [](QDialog &d) {
            auto &t = static_cast<TTAnalogTabelForm &>(d);
            t.show();
            const double in[5] = {100, 150, 200, 250, 300}, out[5] = {-10, 2.5, 15, 27.5, 40};
            for (int k = 0; k < 5; ++k) {
                W<QPushButton>(t, "PointAddBtn")->click();
                auto *x = W<QLineEdit>(t, "ValueXEdit");
                x->setText(QString::number(in[k]));
                emit x->textEdited(x->text());
                emit x->editingFinished();
                auto *y = W<QLineEdit>(t, "ValueYEdit");
                y->setText(QString::number(out[k]));
                emit y->textEdited(y->text());
                emit y->editingFinished();
            }
            W<QPushButton>(t, "OKButton")->click();
            return t.result();
        };
        W<QPushButton>(form, "ChOutTabEditButton")->click();
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const TBytes pt1000{0x54, 0x94, 0x5C, 0x61, 0x08, 0, 0, 0, 0, 0x04};
    ASSERT_EQ(e->ObjectOfIndex(0)->MemConfig, pt1000);
    const TBytes table(e->MemConfig.Mem.begin(), e->MemConfig.Mem.begin() + 38);
    ASSERT_EQ(table[0], 5);
    ASSERT_EQ(c_->WriteChanges(), 1);
    ASSERT_TRUE(Pump(
        [&] {
            if (k_->Engine().GetLastPrvek() || e->MemConfig.State == MemState::Changed)
                return false;
            for (int32_t i = 0; i < 4; ++i)
                if (e->ObjectOfIndex(i)->MemConfigState == MemState::Changed)
                    return false;
            return true;
        },
        kWaitHangGuardMs));

    // The program starts again and reads the device: both inputs and the table as written.
    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(ReadInputs(again));
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, pt1000);
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig[2], 0x54);
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig[3] & 0x0F, 4);
    EXPECT_EQ(TBytes(again->MemConfig.Mem.begin(), again->MemConfig.Mem.begin() + 38), table);
    TAnalogSetupModel back(again, false);
    EXPECT_EQ(back.TableUsed(1), 0);
    EXPECT_EQ(back.Param(0, AnalogInput::ParamHigh), 5.0f);
}

// The simulator in this process, so that a test can set a channel's configuration first.
class AnalogPercentSim : public AnalogWindowsSim {
protected:
    bool InProcess() const override { return true; }
    sim::SimSessionDevice *Device() { return dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kModule)); }
};

// Input 1's percentage sent synchronously every minute (mode bits: byte 1 bits 4 and 2, byte 2
// bits 3-2; period: byte 2 bits 7-4); the installer chooses "10 s" for it. Only the period
// changes: the percentage keeps its mode, the value's object is not written, and the device
// holds exactly that.
TEST_F(AnalogPercentSim, PercentagePeriodChangedAloneIsWrittenWithItsModeKept)
{
    sim::SimSessionDevice *d = Device();
    ASSERT_NE(d, nullptr);
    sim::SimObject perc = d->Object(2);
    perc.config = HexBytes("5894680A0000000000002041");
    d->SetObject(2, perc);
    const sim::Bytes value = d->Object(0).config;
    TZRF8Element *e = ConnectAndRead();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadInputs(e));
    ASSERT_EQ(e->ObjectOfIndex(2)->MemConfig, HexBytes("5894680A0000000000002041"));
    {
        TTAnalogSetupForm form(e, false);
        form.show();
        form.SelectChannel(0);
        auto *mode = W<QComboBox>(form, "ChPercTxModeCombo");
        EXPECT_EQ(mode->currentData().toInt(), AnalogInput::TxSync);
        auto *period = W<QComboBox>(form, "ChPercTxPeriodCombo");
        ASSERT_TRUE(period->isVisible());
        EXPECT_EQ(period->currentData().toInt(), 6 * 16);
        Choose(period, 1 * 16); // 10 s
        EXPECT_EQ(mode->currentData().toInt(), AnalogInput::TxSync);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const TBytes want = HexBytes("5894180A0000000000002041");
    EXPECT_EQ(e->ObjectOfIndex(2)->MemConfig, want);
    EXPECT_EQ(e->ObjectOfIndex(2)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read) << "the value's object is not written";
    ASSERT_EQ(c_->WriteChanges(), 1);
    ASSERT_TRUE(Pump(
        [&] {
            return !k_->Engine().GetLastPrvek() && e->ObjectOfIndex(2)->MemConfigState == MemState::Read &&
                   e->MemConfig.State == MemState::Read;
        },
        kWaitHangGuardMs));
    EXPECT_EQ(d->Object(2).config, want);
    EXPECT_EQ(d->Object(0).config, value);
}

} // namespace
