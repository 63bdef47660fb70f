// The data transceiver's preset window. On the screen: in both languages it fits a small screen
// with every text found, lists the preset folder, previews a file's parts as a check list and
// shows OK only then. Against corvane-sim through the program's kernels: a preset saved from
// the window of one simulated transceiver (with a variable added there) is applied in the window
// of a second that has a variable of its own; OK writes it, and after a restart the second
// device holds the preset's variable at the next index, the preset's message with its macro
// renumbered to it, and the preset's line configuration. With FENDRAL_SCREENSHOTS set the
// window is saved there.
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataPresets.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/ui/TRDataSetupForm.h"
#include "devices/datatrx/ui/TRDataVarSetupForm.h"
#include "devices/datatrx/ui/TRDataWizardForm.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// The two transceivers in the building fixture: the preset is saved from kFirst and applied to
// kSecond.
constexpr int32_t kFirst = 0xAE0010, kSecond = 0xAE0020;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/datatrx_pair_building.xml";

class TrDataPresetFormTest : public TFormsTest {};

// One good preset and one damaged file are written once, then the window is walked through once
// per language. Only the files are shared between the passes; the model, the window and the target
// chain are new each time.
TEST_F(TrDataPresetFormTest, ListsPreviewsAndFitsInBothLanguages)
{
    TZRF8CfgRecList chain;
    TTrDataVariable var;
    var.Type = 30;
    var.Name = QStringLiteral("Level");
    TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, TrDataRecType::Variable, 8), var);
    TZRF8CfgRecord *msg = TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 8);
    // Eight bytes: 02, "L=", the macro "%:1d" and 03. The macro's 1 names the variable added
    // above, which has index 1. The preview must show the same bytes in hex, 02 4C 3D 25 3A 31 64
    // 03.
    msg->WriteData(reinterpret_cast<const uint8_t *>("\x02L=%:1d\x03"), 8);
    msg->Note = QStringLiteral("level report");
    TTrDataPresetRows rows{};
    rows[0][0] = 15;
    rows[0][1] = 24;
    TTrDataLimits limits;
    limits.MaxTxMsg = limits.MaxRxMsg = 8;
    limits.MaxVar = 8;
    const QString folder = TrDataPresetFolder();
    ASSERT_TRUE(TrDataSavePreset(folder + QStringLiteral("/pump.xml"), QStringLiteral("Pump protocol"), rows, 1, chain,
                                 limits));
    // The XML breaks off with both elements still open, so it cannot be parsed. It must produce a
    // message without keeping pump.xml out of the list.
    QFile bad(folder + QStringLiteral("/broken.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<K5TRDATA><WizardData>");
    bad.close();
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        // The damaged file is reported again in the second pass, so without clearing, the count of
        // one below would fail there.
        prompt_.Clear();
        // OK imports into this chain. It starts empty in each pass, so the imported message gets
        // index 1 both times.
        TZRF8CfgRecList target;
        TTrDataWizardModel m(target, rows, 1, limits, nullptr);
        TTRDataWizardForm form(m);
        form.show();
        // The damaged file is reported, the preset listed.
        ASSERT_EQ(prompt_.Calls().size(), 1u);
        EXPECT_TRUE(prompt_.Calls()[0].text.startsWith(QStringLiteral("broken.xml: ")));
        auto *list = W<QListWidget>(form, "WizardsList");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Pump protocol (pump.xml)"));
        // isVisibleTo asks whether the widget would show along with its form, so it tells a widget
        // hidden on purpose from one whose window is not on the screen.
        EXPECT_FALSE(W<QGroupBox>(form, "PartsGroup")->isVisibleTo(&form));
        EXPECT_FALSE(W<QPushButton>(form, "OKButton")->isVisibleTo(&form));
        list->setCurrentRow(0);
        auto *parts = W<QListWidget>(form, "PartsList");
        // Two records went into the chain, yet three parts are listed: the variable is item 1 and
        // the message item 2, with one further part ahead of them as item 0.
        ASSERT_EQ(parts->count(), 3);
        // Only the end of the text is compared; whatever stands before the bracket is left open.
        EXPECT_TRUE(parts->item(1)->text().endsWith(QStringLiteral("] Level (INT32)")));
        EXPECT_TRUE(parts->item(2)->text().endsWith(QStringLiteral("] level report (02 4C 3D 25 3A 31 64 03)")));
        EXPECT_TRUE(W<QPushButton>(form, "OKButton")->isVisibleTo(&form));
        W<QPushButton>(form, "SelectAllButton")->click();
        EXPECT_EQ(m.Checked, (std::vector<bool>{true, true, true}));
        // A tick changed by hand must reach the model at once and at the same index as its list
        // row, because OK is clicked with just these flags set.
        parts->item(0)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(m.Checked, (std::vector<bool>{false, true, true}));
        Check(form, "preset window");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "data-presets.png");
        W<QPushButton>(form, "OKButton")->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        ASSERT_NE(TrDataRecOfIndex(target, TrDataRecType::TxMsg, 1), nullptr);
        EXPECT_EQ(TrDataRecOfIndex(target, TrDataRecType::TxMsg, 1)->Note, QStringLiteral("level report"));
    }
}

TEST_F(TrDataPresetFormTest, SavingAsksFileAndNameAndReportsAFailure)
{
    TZRF8CfgRecList chain;
    TTrDataWizardModel m(chain, TTrDataPresetRows{}, 1, TTrDataLimits{}, nullptr);
    // Checked before the window exists, so that finding the folder after the first click proves
    // that the window made it.
    ASSERT_FALSE(QDir(m.Folder()).exists());
    TTRDataWizardForm form(m);
    QString askedIn;
    // Replaces the file question. The path is returned without an extension, and the saved file is
    // still expected as mine.xml.
    form.AskFile = [&](const QString &folder) {
        askedIn = folder;
        return folder + QStringLiteral("/mine");
    };
    form.AskName = [](QString &) { return false; }; // cancelled: nothing written
    W<QPushButton>(form, "CreateNewButton")->click();
    EXPECT_EQ(askedIn, m.Folder());
    EXPECT_TRUE(QDir(m.Folder()).exists());
    EXPECT_FALSE(QFile::exists(m.Folder() + QStringLiteral("/mine.xml")));
    // AskFile stays as set above, so this click repeats the cancelled save and differs only in the
    // name being given.
    form.AskName = [](QString &name) {
        name = QStringLiteral("Mine");
        return true;
    };
    W<QPushButton>(form, "CreateNewButton")->click();
    // The list must show the new preset without the window being reopened.
    ASSERT_EQ(W<QListWidget>(form, "WizardsList")->count(), 1);
    EXPECT_EQ(W<QListWidget>(form, "WizardsList")->item(0)->text(), QStringLiteral("Mine (mine.xml)"));
    // A file that cannot be written is reported by name.
    ASSERT_TRUE(QFile(m.Folder() + QStringLiteral("/blocked")).open(QIODevice::WriteOnly));
    // "blocked" is a plain file, so nothing can be created beneath it. This fails whatever rights
    // the user running the test has, which a write-protected folder would not ensure.
    form.AskFile = [&](const QString &folder) { return folder + QStringLiteral("/blocked/p.xml"); };
    prompt_.Clear();
    W<QPushButton>(form, "CreateNewButton")->click();
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].text, QStringLiteral("Wizard file error! Please, check file \"") + m.Folder() +
                                           QStringLiteral("/blocked/p.xml\""));
}

class TrDataPresetSim : public TSimWindowTest {
protected:
    TrDataPresetSim() : TSimWindowTest(kBuilding) {}
    // Device() follows pointers to the simulator's own objects, which works only when the
    // simulator runs in the test's process.
    bool InProcess() const override { return true; }
    sim::SimSessionDevice *Device(int32_t id) { return dynamic_cast<sim::SimSessionDevice *>(Air()->Device(id)); }
};

// The first form is cancelled, so the preset file alone carries the new variable to the second
// device. The result is checked after a restart, on what is read back.
TEST_F(TrDataPresetSim, PresetOfOneTransceiverAppliedToAnother)
{
    const QString file = TrDataPresetFolder() + QStringLiteral("/bridge.xml");
    TZRF8Element *first = ConnectAndRead(kFirst);
    ASSERT_NE(first, nullptr);
    {
        TTRDataSetupForm form(first, false, -1);
        form.show();
        auto *pages = W<QTabWidget>(form, "PageControl");
        pages->setCurrentWidget(W<QWidget>(form, "VarSheet"));
        // Variable 1, named in the editor "+" opens.
        form.RunDialog = [&](QDialog &d) -> int {
            d.show();
            W<QLineEdit>(d, "NameEdit")->setText(QStringLiteral("value"));
            W<QPushButton>(d, "OKButton")->click();
            return d.result();
        };
        W<QPushButton>(form, "VarAddButton")->click();
        // Saved as a preset.
        form.RunDialog = [&](QDialog &d) -> int {
            // The cast to a reference throws if the button opens any other dialog, so the test
            // cannot go on with the wrong window.
            auto &wizard = dynamic_cast<TTRDataWizardForm &>(d);
            wizard.show();
            wizard.AskFile = [&](const QString &) { return file; };
            wizard.AskName = [](QString &name) {
                name = QStringLiteral("Line bridge");
                return true;
            };
            W<QPushButton>(wizard, "CreateNewButton")->click();
            EXPECT_EQ(W<QListWidget>(wizard, "WizardsList")->count(), 1);
            // The preset was written when its button was clicked, so cancelling this window and
            // then the form leaves the file in place.
            W<QPushButton>(wizard, "CancelButton")->click();
            return wizard.result();
        };
        W<QPushButton>(form, "WizardButton")->click();
        W<QPushButton>(form, "CancelButton")->click();
    }
    ASSERT_TRUE(QFile::exists(file));

    TZRF8Element *second = ConnectAndRead(kSecond);
    ASSERT_NE(second, nullptr);
    {
        TTRDataSetupForm form(second, false, -1);
        form.show();
        EXPECT_EQ(form.Model().VarCount(), 1);
        form.RunDialog = [&](QDialog &d) -> int {
            auto &wizard = dynamic_cast<TTRDataWizardForm &>(d);
            wizard.show();
            auto *list = W<QListWidget>(wizard, "WizardsList");
            // An ASSERT macro returns without a value and does not compile in a lambda returning
            // int, so the failure is added by hand. Leaving here also keeps item(0) from being
            // read in an empty list.
            if (list->count() != 1) {
                ADD_FAILURE() << list->count();
                return QDialog::Rejected;
            }
            EXPECT_EQ(list->item(0)->text(), QStringLiteral("Line bridge (bridge.xml)"));
            list->setCurrentRow(0);
            W<QPushButton>(wizard, "SelectAllButton")->click();
            W<QPushButton>(wizard, "OKButton")->click();
            return wizard.result();
        };
        W<QPushButton>(form, "WizardButton")->click();
        // The preset's variable is added beside the device's own: 1 + 1 = 2.
        EXPECT_EQ(form.Model().VarCount(), 2);
        EXPECT_TRUE(form.Model().ChangeCfgMem);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    // OK only accepts the form's changes; this step sends them to the device.
    ASSERT_TRUE(WriteAndWait(second));

    StopProgram();
    StartProgram();
    // The element is fetched anew, so the checks below see what the device returned and not what
    // the form left in memory.
    second = ConnectAndRead(kSecond);
    ASSERT_NE(second, nullptr);
    TZRF8CfgRecList chain;
    TZRF8CfgRecList::DeCodeCfgMem(chain, second, 0);
    const TZRF8CfgRecord *own = TrDataRecOfIndex(chain, TrDataRecType::Variable, 1);
    // The preset's variable had index 1, and the device's own "x" already holds that, so it moves
    // to 2. The macro in the message has to move by the same step, from "%:1d" to "%:2d".
    const TZRF8CfgRecord *taken = TrDataRecOfIndex(chain, TrDataRecType::Variable, 2);
    const TZRF8CfgRecord *msg = TrDataRecOfIndex(chain, TrDataRecType::TxMsg, 1);
    ASSERT_TRUE(own && taken && msg);
    EXPECT_EQ(TrDataVarName(*own), QStringLiteral("x"));
    EXPECT_EQ(TrDataVarName(*taken), QStringLiteral("value"));
    // The message named the first device's variable 1, which is the second device's 2.
    EXPECT_EQ(msg->ReadString(0), QStringLiteral("\x02VAL=%:2d\x03"));
    // The first device's frame setting, read back from the second.
    EXPECT_EQ(second->ObjectOfIndex(0)->MemConfig[3], 0x50);
    // The same byte taken straight from the simulated device, so the check does not rest on the
    // program's own reading alone.
    EXPECT_EQ(Device(kSecond)->Object(0).config[3], 0x50);
}

} // namespace
