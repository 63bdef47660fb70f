// The data transceiver's transmit-configuration dialog offscreen: every click reaches the model and
// the controls show what the model says; a click during a redraw does nothing; the groups hide
// while nothing is sent; it fits the screen in both languages (saved as a screenshot with
// FENDRAL_SCREENSHOTS set); and the program's start installs it as the model's editor.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataElement.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataTxConfig.h"
#include "devices/datatrx/ui/TRDataTxCfgForm.h"
#include "devices/datatrx/ui/TRDataWidgets.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "model/ui/SenderPanels.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Four channels of configuration bytes and a chain with the device's limits, a FLOAT and a
// 5-byte string variable and two transmit messages.
class Shadows : public TTrDataTxHost {
public:
    std::array<std::vector<uint8_t>, 4> cfg;
    TZRF8CfgRecList records;
    bool fw0112 = true;
    int32_t changed = 0;

    Shadows()
    {
        cfg[0] = {0x18, 0x80, 0x30, 0x50, 0x82, 0x00, 0x00, 0x02, 0x3A, 0x0A, 0x00, 0x00, 0xFF, 0x00, 0x80};
        for (size_t i = 1; i < 4; ++i)
            cfg[i] = {0x19, 0x80, 0, 0, 0, 0, 0, 0x02};
        TZRF8CfgRecord *h = TZRF8CfgRecList::AddRec(records, 0, 1);
        h->SetRecType(0, false, 7, 0);
        const uint8_t limits[6] = {8, 4, 16, 230, 7, 19};
        for (int32_t i = 0; i < 6; ++i)
            h->SetHeaderData(i, limits[i]);
        const std::pair<int32_t, const char *> vars[] = {{31, "Temperature"}, {5, "Label"}};
        for (const auto &[type, name] : vars) {
            TTrDataVariable v;
            v.Type = type;
            v.Name = QString::fromLatin1(name);
            TrDataWriteVariable(*TZRF8CfgRecList::AddRec(records, 3, 16), v);
        }
        for (const char *frame : {"STATUS?", "RESET"}) {
            TZRF8CfgRecord *m = TZRF8CfgRecList::AddRec(records, 1, 8);
            m->WriteData(reinterpret_cast<const uint8_t *>(frame), int32_t(qstrlen(frame)));
        }
    }
    bool TxChannelExists(int32_t i) const override { return i >= 0 && i < 4; }
    uint8_t TxCfgByte(int32_t i, int32_t b) const override { return cfg[size_t(i)][size_t(b)]; }
    void SetTxCfgByte(int32_t i, int32_t b, uint8_t v) override { cfg[size_t(i)][size_t(b)] = v; }
    void TxConfigChanged() override { ++changed; }
    const TZRF8CfgRecList &TxRecords() const override { return records; }
    bool TxIsFw0112() const override { return fw0112; }
};

template <typename T>
T *W(QWidget &f, const char *name)
{
    T *w = f.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void choose(QComboBox *c, int value)
{
    const int row = c->findData(value);
    ASSERT_GE(row, 0) << qPrintable(c->objectName()) << " " << value;
    c->setCurrentIndex(row);
    emit c->activated(row);
}

class TrDataTxCfgForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSetup.DbgFcnEn = 0;
        ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
    }
    void TearDown() override { LngSetDocument(nullptr); }
    Shadows s;
};

TEST_F(TrDataTxCfgForm, EveryClickReachesTheModelAndTheControlsFollowIt)
{
    TTRDATATXCFG model(s, 1);
    TTrDataTxCfgForm f(model, model.EditorCaption());
    f.show();
    auto *msgType = W<QGroupBox>(f, "TxMsgTypeGroup");
    auto *params = W<QGroupBox>(f, "TxParamGroup");
    auto *varList = W<QComboBox>(f, "TxVarCombo");
    auto *msgList = W<QComboBox>(f, "TxMsgCombo");
    // Nothing sent yet: no kind, no parameters, no list.
    EXPECT_FALSE(msgType->isVisible());
    EXPECT_FALSE(params->isVisible());
    EXPECT_FALSE(varList->isVisible());
    EXPECT_FALSE(msgList->isVisible());
    EXPECT_EQ(f.windowTitle(), model.EditorCaption());

    W<QToolButton>(f, "TxVarBtn")->click();
    EXPECT_TRUE(model.TxEnabled());
    EXPECT_EQ(model.ValID(), 1);
    EXPECT_TRUE(varList->isVisible());
    EXPECT_FALSE(msgList->isVisible());
    EXPECT_EQ(varList->count(), 17); // variables 0-16 of the header's limit
    EXPECT_EQ(varList->currentData().toInt(), 1);
    EXPECT_TRUE(msgType->isVisible());
    EXPECT_TRUE(params->isVisible());
    // A FLOAT is sent as AV1 in mode 0.
    EXPECT_EQ(W<QPushButton>(f, "TxMode0Btn")->text(), LngText("TRDATA/ObjData/Config/TxMsgTypeAV1"));
    EXPECT_TRUE(W<QPushButton>(f, "TxMode0Btn")->isChecked());
    EXPECT_EQ(W<QLabel>(f, "TxMsgTypeLabel")->text(), model.txMsgType + QStringLiteral("\r\n") + model.txHint);

    choose(varList, 2); // the string: DATA, and cutting data is offered
    EXPECT_EQ(model.ValID(), 2);
    EXPECT_EQ(model.MsgType(), 9);
    EXPECT_TRUE(W<QCheckBox>(f, "TxCutCheck")->isEnabled());
    W<QPushButton>(f, "TxMode2Btn")->click();
    EXPECT_EQ(model.Mode(), 2);
    EXPECT_EQ(model.MsgType(), 14);
    EXPECT_TRUE(W<QPushButton>(f, "TxMode2Btn")->isChecked());
    EXPECT_FALSE(W<QPushButton>(f, "TxMode0Btn")->isChecked());

    W<QSlider>(f, "TxSpacingSlider")->setValue(8);
    EXPECT_EQ((model.txSetup >> 8) & 0xF, 8u);
    EXPECT_EQ(W<QLabel>(f, "TxSpacingLabel")->text(), "2 min");
    W<QCheckBox>(f, "TxAckCheck")->click();
    EXPECT_TRUE(model.IsEnabled(27));
    EXPECT_TRUE(W<QCheckBox>(f, "TxAckCheck")->isChecked());
    auto *repeat10 = W<QCheckBox>(f, "TxRepeat10Check");
    EXPECT_FALSE(repeat10->isEnabled());
    W<QCheckBox>(f, "TxRepeatCheck")->click();
    EXPECT_TRUE(model.IsEnabled(26));
    EXPECT_TRUE(repeat10->isEnabled());
    EXPECT_TRUE(repeat10->isChecked()); // tenfold until single spacing is chosen
    repeat10->click();
    EXPECT_TRUE(model.IsEnabled(13));
    EXPECT_FALSE(repeat10->isChecked());
    W<QCheckBox>(f, "TxCutCheck")->click();
    EXPECT_TRUE(model.IsEnabled(12));
    EXPECT_EQ(W<QLabel>(f, "TxParamLabel")->text(), model.txParam);

    // The message button: message 1, mode 3; its list shows the messages.
    W<QToolButton>(f, "TxMsgBtn")->click();
    EXPECT_EQ(model.ValID(), 129);
    EXPECT_EQ(model.Mode(), 3);
    EXPECT_TRUE(msgList->isVisible());
    EXPECT_FALSE(varList->isVisible());
    choose(msgList, 130);
    EXPECT_EQ(model.ValID(), 130);
    EXPECT_EQ(msgList->currentText(), "2 -  [RESET]");
    // The message button again switches transmission off: the groups go.
    W<QToolButton>(f, "TxMsgBtn")->click();
    EXPECT_FALSE(model.TxEnabled());
    EXPECT_FALSE(msgType->isVisible());
    EXPECT_FALSE(params->isVisible());

    // Nothing is stored by the dialog itself.
    EXPECT_EQ(s.changed, 0);
    EXPECT_EQ(s.cfg[1][6], 0);
    W<QPushButton>(f, "OKButton")->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(TrDataTxCfgForm, AClickDuringARedrawChangesNothing)
{
    s.cfg[0][1] = 0x90;
    s.cfg[0][6] = 1;
    TTRDATATXCFG model(s, 0);
    TTrDataTxCfgForm f(model, QString());
    const uint32_t before = model.txSetup;
    f.UpdateNow = true;
    f.CfgBtnClick(W<QCheckBox>(f, "TxAckCheck"));
    f.CfgBtnClick(W<QToolButton>(f, "TxVarBtn"));
    EXPECT_EQ(model.txSetup, before);
    f.UpdateNow = false;
    f.CfgBtnClick(W<QCheckBox>(f, "TxAckCheck"));
    EXPECT_NE(model.txSetup, before);
    W<QPushButton>(f, "CancelButton")->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_F(TrDataTxCfgForm, OlderFirmwareOffersOnlyTheFirstModeAndNoCutting)
{
    s.fw0112 = false;
    s.cfg[2][1] = 0x90;
    s.cfg[2][6] = 2; // the string variable
    TTRDATATXCFG model(s, 2);
    TTrDataTxCfgForm f(model, QString());
    f.show();
    EXPECT_TRUE(W<QPushButton>(f, "TxMode0Btn")->isVisible());
    for (const char *name : {"TxMode1Btn", "TxMode2Btn", "TxMode3Btn"})
        EXPECT_FALSE(W<QPushButton>(f, name)->isVisible()) << name;
    EXPECT_FALSE(W<QCheckBox>(f, "TxCutCheck")->isEnabled());
    EXPECT_FALSE(W<QCheckBox>(f, "TxRepeat10Check")->isEnabled());
}

// A link editor shows the transmitter panel for the data transceiver's transmit channels, through
// the adapter registered for its class; a relay output has none.
TEST_F(TrDataTxCfgForm, TransmitChannelsShowTheSenderPanel)
{
    TZRF8ElementTRDATA e;
    e.ObjNum = 2;
    e.CheckObjectCount(true, true, false);
    TZRF8Object *data = e.ObjectOfIndex(0);
    TZRF8Object *relay = e.ObjectOfIndex(1);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(relay, nullptr);
    data->MemConfig = s.cfg[0];
    data->MemConfig[6] = 129; // transmit message 1 as DATA
    relay->MemConfig = {1, 0x80, 0, 0};
    QWidget host;
    EXPECT_EQ(GenerujSnimacPanel(e, &host, relay, nullptr, 0), -1);
    EXPECT_EQ(SensGraphics(e), nullptr);
    EXPECT_EQ(GenerujSnimacPanel(e, &host, data, nullptr, 0), 1);
    EXPECT_NE(SensGraphics(e), nullptr);
    EXPECT_EQ(UvolniSnimacPanel(e), 1);
    EXPECT_EQ(SensGraphics(e), nullptr);
}

// The parameter lists of the message commands and the colour of a value out of its range.
TEST_F(TrDataTxCfgForm, ParameterListsAndRangeColours)
{
    QComboBox count;
    TrDataFillTxParamCombo(nullptr, 3, &count, 2, true);
    ASSERT_EQ(count.count(), 256);
    EXPECT_EQ(count.itemData(0).toInt(), 255);
    EXPECT_EQ(count.itemText(0), LngText("ObjData/Control/MsgSendByCfg"));
    EXPECT_EQ(count.currentText(), "3 x");
    QComboBox delay;
    TrDataFillTxParamCombo(nullptr, 2, &delay, -1, false);
    ASSERT_EQ(delay.count(), 256);
    EXPECT_EQ(delay.itemText(255), "25.5 s");
    EXPECT_EQ(delay.currentIndex(), 0);

    QLineEdit edit;
    EXPECT_EQ(TrDataRangeColor(30, uint32_t(-5), uint32_t(-10), false, 10, &edit),
              edit.palette().color(QPalette::Base));
    EXPECT_EQ(TrDataRangeColor(28, uint32_t(-5), 0, false, 10, &edit), QColor(0xFF, 0xC0, 0xC0));
}

// Every text found in both languages, nothing cut, within the screen; saved in English with
// FENDRAL_SCREENSHOTS set.
TEST_F(TrDataTxCfgForm, FitsTheScreenInBothLanguages)
{
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        ASSERT_EQ(LngLoad(code, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        s.cfg[0][1] = 0x9C; // on, acknowledged, long repetition
        s.cfg[0][6] = 1;
        s.cfg[0][7] = 0x43; // mode 1, 20 s
        TTRDATATXCFG model(s, 0);
        TTrDataTxCfgForm f(model, model.EditorCaption());
        f.show();
        QApplication::processEvents();
        EXPECT_LE(f.width(), 1366);
        EXPECT_LE(f.height(), 740);
        QStringList texts{f.windowTitle()};
        for (QAbstractButton *b : f.findChildren<QAbstractButton *>())
            if (b->isVisibleTo(&f)) {
                texts << b->text();
                EXPECT_GE(b->width(), b->sizeHint().width()) << qPrintable(b->objectName());
            }
        for (QGroupBox *g : f.findChildren<QGroupBox *>())
            texts << g->title();
        for (QLabel *l : f.findChildren<QLabel *>()) {
            if (!l->isVisibleTo(&f))
                continue;
            texts << l->text();
            if (!l->wordWrap()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << qPrintable(l->objectName());
            }
        }
        for (QComboBox *c : f.findChildren<QComboBox *>())
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        for (const QString &t : texts) {
            EXPECT_FALSE(t.trimmed().isEmpty());
            EXPECT_FALSE(t.contains("???")) << qPrintable(t);
        }
        const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
        if (code == LNG_CODE_EN && !shots.isEmpty()) {
            EXPECT_TRUE(f.grab().save(shots + QStringLiteral("/data-transceiver-tx-config.png")));
        }
    }
}

// The program's start installs the dialog as the transmit configuration's editor; OK there stores
// the word into the channel's bytes, and the program's end removes it.
class TrDataTxCfgProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        run_.reset();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
    }
    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<TAppRun> run_;
};

TEST_F(TrDataTxCfgProgram, StartInstallsTheDialogAndOkStoresTheWord)
{
    run_ = std::make_unique<TAppRun>(QStringList{}, QString());
    ASSERT_EQ(run_->ExitCode(), 0);
    ASSERT_TRUE(HasTrDataTxCfgFormOpener());
    Shadows s;
    TTRDATATXCFG model(s, 0);
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TTrDataTxCfgForm *>(w); f && f->isVisible()) {
                f->findChild<QToolButton *>("TxVarBtn")->click();
                f->findChild<QCheckBox *>("TxAckCheck")->click();
                f->findChild<QPushButton *>("OKButton")->click();
            }
    });
    EXPECT_EQ(model.ShowEditor(3), 1);
    EXPECT_EQ(s.cfg[3][1], 0x98); // channel flag kept, transmission on, acknowledged
    EXPECT_EQ(s.cfg[3][6], 1);
    EXPECT_EQ(s.changed, 1);
    run_.reset();
    EXPECT_FALSE(HasTrDataTxCfgFormOpener());
}

} // namespace
