// The analog input's setup window against corvane-sim through the program's real kernels and
// command engine: input 1 set to the Pt1000 preset and input 2 to a 2 kOhm input converted by a
// table of five points made in the table editor are written, and the device gives both back after
// the program starts again; the overview shows the states the device reports.
#include "app/AppStart.h"
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/sensors/TAnalogElement.h"
#include "devices/sensors/ui/TAnalogSetupForm.h"
#include "devices/sensors/ui/TAnalogTabelForm.h"
#include "engine/CommandEngine.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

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

// Takes one module through a full round over TCP: read from a separate simulator process, edit in
// the windows, write, restart, read again. SetUp starts the simulator and hands its port to the
// scripted dialogs, then StartProgram builds the kernels and the controller. Nothing advances by
// itself, so after each request the test calls Pump, which runs the program until a condition
// holds or the time is up. StopProgram leaves the simulator running, so what the second program
// reads has come from the device and not from the first program's memory.
constexpr int32_t kModule = 0x8C0104;

// Finds a child widget by type and object name. A missing one is reported by name with EXPECT,
// since ASSERT cannot be used in a function that returns a value.
template <typename T>
T *W(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

class AnalogWindowsSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        // The key file comes first because its path goes on the simulator's command line.
        const QString keys = program_.InstallRadioKeys();
        ASSERT_FALSE(keys.isEmpty());
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building",
                    FENDRAL_SOURCE_DIR "/tests/fixtures/analog_building.xml", "--keys", keys.toStdString()});
        // The port is known only once the simulator runs, and the dialogs need it before
        // ConnectAndRead calls CommSetup.
        dialogs_.port = sim_.TcpPort();
        ASSERT_FALSE(dialogs_.port.isEmpty()) << sim_.Printed();
        StartProgram();
    }
    // Also runs when SetUp stopped at a failed ASSERT; resetting the pointers is harmless if the
    // program was never started. The program goes before the simulator it is connected to, and the
    // globals are cleared before the members they point at are destroyed.
    void TearDown() override
    {
        StopProgram();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
    }
    void StartProgram()
    {
        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
    }
    void StopProgram()
    {
        // The controller was built on a reference to the kernels, so it is destroyed first.
        c_.reset();
        k_.reset();
    }
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    // Covers the module's own three memories only; the inputs' configurations are fetched
    // separately by ReadInputs.
    static bool AllRead(const TZRF8Element *e)
    {
        return e->MemBase.State == MemState::Read && e->MemOBJName.State == MemState::Read &&
               e->MemConfig.State == MemState::Read;
    }
    TZRF8Element *ConnectAndRead()
    {
        EXPECT_EQ(c_->CommSetup(), 1);
        EXPECT_GT(c_->ConnectToggle(), 0);
        EXPECT_TRUE(Pump([&] { return c_->Connected(); }, 5000));
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, kModule, 0, nullptr, -1);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        // Queued before ReadAll, so the answer is ready if the call asks for confirmation.
        prompt_.Queue(TPromptAnswer::Yes);
        EXPECT_EQ(c_->ReadAll(), 1);
        // Waits for the engine to have no element in work as well as for the states. On timeout
        // the states are printed and the caller gets nullptr.
        const bool read = Pump([&] { return !k_->Engine().GetLastPrvek() && AllRead(e); }, 60000);
        EXPECT_TRUE(read) << "base " << e->MemBase.State << " names " << e->MemOBJName.State << " config "
                          << e->MemConfig.State << " (" << e->MemConfig.Mem.size() << " bytes) session "
                          << int(e->CMDIState);
        return read ? e : nullptr;
    }
    // Reads the configuration of the inputs from the device.
    bool ReadInputs(TZRF8Element *e)
    {
        // Requesting a read replaces any earlier state, so the wait below ends only when all four
        // inputs have been read anew.
        for (int32_t i = 0; i < 4; ++i)
            e->ObjectOfIndex(i)->MemConfigState = MemState::ReadRequested;
        return Pump(
            [&] {
                for (int32_t i = 0; i < 4; ++i)
                    if (e->ObjectOfIndex(i)->MemConfigState != MemState::Read)
                        return false;
                return true;
            },
            30000);
    }

    // Members are destroyed in reverse order, so the keys scope outlives the rest and the
    // controller goes before the kernels.
    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TSimTcpDialogs dialogs_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
};

void Choose(QComboBox *c, int32_t value)
{
    const int i = c->findData(value);
    ASSERT_GE(i, 0) << value;
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is sent
    // by hand.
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
                // The timer's handler is called on each poll, so the labels refresh without
                // waiting for the timer.
                form.StateGrafikaTimerTimer();
                return W<QLabel>(form, "St0Label17")->text() == QStringLiteral("4.25 V");
            },
            30000))
            << W<QLabel>(form, "St0Label17")->text().toStdString();
        EXPECT_EQ(W<QLabel>(form, "St0Label12")->text(), QStringLiteral("42.5 %"));
        form.SelectChannel(0);
        // This value and input 2's 0x054 differ only in bit 8, so the entry is looked up by its
        // whole value and not by its low byte.
        Choose(W<QComboBox>(form, "ChInputTypeCombo"), 0x154);
        form.SelectChannel(1);
        Choose(W<QComboBox>(form, "ChInputTypeCombo"), 0x054);
        Choose(W<QComboBox>(form, "ChOutTransformCombo"), 4);
        // Replaces the modal run of the table editor, so it must be set before ChOutTabEditButton
        // is clicked. The cast relies on that button opening a TTAnalogTabelForm.
        form.RunDialog = [](QDialog &d) {
            auto &t = static_cast<TTAnalogTabelForm &>(d);
            t.show();
            // The points lie on one line, out = in / 4 - 35: 100 gives -10 and 300 gives 40.
            const double in[5] = {100, 150, 200, 250, 300}, out[5] = {-10, 2.5, 15, 27.5, 40};
            for (int k = 0; k < 5; ++k) {
                // Each click adds the point that the two edits then fill in. setText emits neither
                // textEdited nor editingFinished, so both are sent by hand.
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
    // Copied by value, because the comparison comes after the restart, when the first program's
    // elements are gone. Its first byte equals the number of points, 5.
    const TBytes table(e->MemConfig.Mem.begin(), e->MemConfig.Mem.begin() + 38);
    ASSERT_EQ(table[0], 5);
    ASSERT_EQ(c_->WriteChanges(), 1);
    // WriteChanges only starts the work. It is finished when the engine is idle and neither the
    // module's configuration, which holds the table, nor an input is still marked as changed.
    ASSERT_TRUE(Pump(
        [&] {
            if (k_->Engine().GetLastPrvek() || e->MemConfig.State == MemState::Changed)
                return false;
            for (int32_t i = 0; i < 4; ++i)
                if (e->ObjectOfIndex(i)->MemConfigState == MemState::Changed)
                    return false;
            return true;
        },
        30000));

    // The program starts again and reads the device: both inputs and the table as written.
    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(ReadInputs(again));
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, pt1000);
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig[2], 0x54);
    // The low four bits hold the 4 chosen in ChOutTransformCombo; the upper bits are masked off
    // and not checked.
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig[3] & 0x0F, 4);
    EXPECT_EQ(TBytes(again->MemConfig.Mem.begin(), again->MemConfig.Mem.begin() + 38), table);
    // A fresh model decodes the bytes read back, so the check also covers their meaning. Inputs
    // count from 0 here, so input 2 is index 1.
    TAnalogSetupModel back(again, false);
    EXPECT_EQ(back.TableUsed(1), 0);
    EXPECT_EQ(back.Param(0, AnalogInput::ParamHigh), 5.0f);
}

} // namespace
