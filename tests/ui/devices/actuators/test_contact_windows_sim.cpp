// The contact module's windows against corvane-sim through the program's real kernels and
// command engine: the setup window shows the scripted inputs' states as they change; an input set
// to M2 with a pair of buttons in the input dialog is written with its source partner and the
// device gives both back after the program starts again, as it does the analyser time a preset
// of the analyser dialog set (configuration bytes 8-11).
#include "app/AppStart.h"
#include "devices/actuators/TRnVEKElement.h"
#include "devices/actuators/ui/TRnVEKInpAnalyseSetup.h"
#include "devices/actuators/ui/TRnVEKObjContactSetup.h"
#include "devices/actuators/ui/TRnVEKSetupForm.h"
#include "model/Object.h"
#include "tests/support/SimWindowFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kModule = 0x860308;

class ContactWindowsSim : public TSimWindowTest {
protected:
    ContactWindowsSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/contact_building.xml") {}
    // A sender only: its base, names and configuration read are all it has.
    bool Settled(const TZRF8Element *e) const override
    {
        return !k_->Engine().GetLastPrvek() && e->MemBase.State == MemState::Read &&
               e->MemOBJName.State == MemState::Read && e->MemConfig.State == MemState::Read;
    }
    TZRF8Element *ConnectAndRead() { return TSimWindowTest::ConnectAndRead(kModule); }
    bool ReadInputs(TZRF8Element *e) { return ReadChannelConfigs(e, 8); }
};

TEST_F(ContactWindowsSim, StatePageFollowsTheScriptedInputs)
{
    TZRF8Element *e = ConnectAndRead();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(dynamic_cast<TZRF8ElementTRnVEK *>(e), nullptr);
    TTRnVEKSetupForm form(e, true, 100);
    form.show();
    EXPECT_EQ(W<QTabWidget>(form, "PageControl")->currentWidget(), W<QWidget>(form, "StateSheet"));
    auto *out1 = W<QLabel>(form, "Obj1stOutLabel");
    auto *picture0 = W<QLabel>(form, "Obj0stTypeImage");
    // Input 1 closes and opens every second: both of its states come in; input 2 sends ON1.
    bool sawOpen = false, sawClosed = false;
    ASSERT_TRUE(Pump(
        [&] {
            if (!form.StateTimer()->isActive())
                return false;
            form.StateTimerTimer();
            if (e->ObjectOfIndex(0)->MemStateState == MemState::Read) {
                const TBytes &s = e->ObjectOfIndex(0)->MemState;
                sawOpen = sawOpen || (s.size() >= 2 && (s[1] & 1) == 0);
                sawClosed = sawClosed || (s.size() >= 2 && (s[1] & 1) == 1);
                if (!(sawOpen && sawClosed))
                    W<QPushButton>(form, "ReadStateButton")->click();
            }
            return sawOpen && sawClosed &&
                   (out1->text() == QStringLiteral("ON1") || out1->text() == QStringLiteral("OFF1"));
        },
        kWaitHangGuardMs))
        << sawOpen << sawClosed << out1->text().toStdString();
    EXPECT_EQ(W<QLabel>(form, "Obj0stInputIndexLabel")->text(), QStringLiteral("IN1"));
    EXPECT_EQ(W<QLabel>(form, "Obj0stNameLabel")->text(), QStringLiteral("Window"));
    // The picture is a state picture of a contact (0 open, 4 closed).
    const int32_t tag = picture0->property("tag").toInt();
    EXPECT_TRUE(tag == 100 || tag == 104) << tag;
}

TEST_F(ContactWindowsSim, InputSetToButtonPairIsWrittenAndReadBack)
{
    TZRF8Element *e = ConnectAndRead();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadInputs(e));
    ASSERT_EQ(e->ObjectOfIndex(1)->MemConfig, (TBytes{0x41, 0xD4, 0x01, 0x0B, 0, 0}));
    {
        TTRnVEKSetupForm form(e, true, -1);
        form.show();
        EXPECT_EQ(W<QTabWidget>(form, "PageControl")->currentWidget(), W<QWidget>(form, "ElementSheet"));
        EXPECT_EQ(W<QToolButton>(form, "Obj1CfgTypeBtn")->text(), QStringLiteral("M1"));
        // The input dialog of input 2: M2, then two buttons, then Apply.
        bool worked = false;
        form.RunDialog = [&](QDialog &d) {
            auto *dialog = qobject_cast<TObjContactCfgForm *>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->show();
            EXPECT_TRUE(W<QToolButton>(*dialog, "CfgTxType0M2Btn")->isVisible());
            EXPECT_FALSE(W<QToolButton>(*dialog, "CfgTxType2M3Btn")->isVisible()); // no advanced level
            W<QToolButton>(*dialog, "CfgTxType0M2Btn")->click();
            auto *pair = W<QToolButton>(*dialog, "CfgICSType2ABtn");
            EXPECT_TRUE(pair->isVisible());
            EXPECT_EQ(pair->text(), QStringLiteral("IN1\nIN2"));
            pair->click();
            EXPECT_EQ(dialog->Model().ContactCfg.Cfg0123, 0x41D1000Bu);
            W<QPushButton>(*dialog, "OKButton")->click();
            worked = dialog->result() == QDialog::Accepted;
            return dialog->result();
        };
        W<QToolButton>(form, "Obj1CfgTypeBtn")->click();
        ASSERT_TRUE(worked);
        // The pair shows as one row: the source input's buttons are hidden.
        EXPECT_FALSE(W<QToolButton>(form, "Obj0CfgTypeBtn")->isVisible());
        EXPECT_EQ(W<QToolButton>(form, "Obj1CfgTypeBtn")->text(), QStringLiteral("M2"));
        // The analyser's normal-state filter to 100 ms by its preset.
        form.RunDialog = [&](QDialog &d) {
            auto *dialog = qobject_cast<TInpAnalyseCfgForm *>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->show();
            EXPECT_EQ(W<QToolButton>(*dialog, "ValBtn1100")->text(), QStringLiteral("40 ms"));
            EXPECT_EQ(W<QToolButton>(*dialog, "ValBtn2200")->text(), QStringLiteral("500 ms"));
            auto *preset = W<QPushButton>(*dialog, "Preset1100_3");
            EXPECT_EQ(preset->text(), QStringLiteral("100 ms"));
            preset->click();
            EXPECT_EQ(W<QToolButton>(*dialog, "ValBtn1100")->text(), QStringLiteral("100 ms"));
            EXPECT_EQ(W<QSlider>(*dialog, "Track1100")->value(), 5);
            W<QPushButton>(*dialog, "OKButton")->click();
            return dialog->result();
        };
        W<QToolButton>(form, "InpCfgFOffBtn")->click();
        EXPECT_EQ(W<QToolButton>(form, "InpCfgFOffBtn")->text(), QStringLiteral("100 ms"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, (TBytes{0x41, 0xD1, 0x00, 0x0B, 0, 0}));
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, (TBytes{0x41, 0xC2, 0x00, 0x0B, 0, 0}));
    ASSERT_EQ(c_->WriteChanges(), 1);
    ASSERT_TRUE(Pump(
        [&] {
            return !k_->Engine().GetLastPrvek() && e->ObjectOfIndex(0)->MemConfigState != MemState::Changed &&
                   e->ObjectOfIndex(1)->MemConfigState != MemState::Changed && e->MemConfig.State == MemState::Read;
        },
        kWaitHangGuardMs));

    // The program starts again and reads the module: the device kept both inputs and the word.
    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(ReadInputs(again));
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig, (TBytes{0x41, 0xD1, 0x00, 0x0B, 0, 0}));
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, (TBytes{0x41, 0xC2, 0x00, 0x0B, 0, 0}));
    EXPECT_EQ(again->ObjectOfIndex(2)->MemConfig, (TBytes{0x41, 0xD4, 0x01, 0x0B, 0, 0}));
    EXPECT_EQ(TBytes(again->MemConfig.Mem.begin() + 8, again->MemConfig.Mem.begin() + 12),
              (TBytes{0x85, 0x03, 0x19, 0x19}));
    TZRF8ElementSetupTRnVE back;
    back.Bind(again, false, -1);
    EXPECT_TRUE(back.InputConfig(0).isSourceOnly());
    EXPECT_EQ(back.InputConfig(1).TXTYPE(), ContactMode::M2);
}

} // namespace
