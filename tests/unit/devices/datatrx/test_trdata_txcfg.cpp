// The data transceiver's transmit configuration without a window: the word loaded from and stored
// into the channel's configuration bytes, the message kind of each source, mode and variable type
// (and that it agrees with the sender word the element gives the link editors), the texts, the
// dialog's clicks and the editor service.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devconfig/CfgRecord.h"
#include "devices/ElementFactory.h"
#include "devices/datatrx/TRDataElement.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataTxConfig.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "unit/element_texts_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The setup window's shadows as the transmit configuration sees them, over a catalogue device
// whose configuration memory holds a FLOAT, a UINT32 and a 3-byte string variable and two
// transmit messages; texts from the program's English language file.
class Shadows : public TTrDataTxHost {
public:
    std::unique_ptr<TZRF8Element> element;
    std::array<std::vector<uint8_t>, 4> cfg;
    TZRF8CfgRecList records;
    pugi::xml_document lang;
    bool fw0112 = true;
    bool develop = false;
    int32_t changed = 0;

    Shadows()
    {
        EXPECT_TRUE(lang.load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        element = TZRF8InitElement::NewElement(0xAE0001, 0);
        TZRF8CfgRecList::DeCodeCfgMem(records, element.get(), 0);
        for (int32_t t : {31, 28, 3}) {
            TTrDataVariable v;
            v.Type = t;
            v.Name = QStringLiteral("var%1").arg(t);
            TrDataWriteVariable(*TZRF8CfgRecList::AddRec(records, 3, 32), v);
        }
        for (const char *frame : {"PING", "READ"}) {
            TZRF8CfgRecord *m = TZRF8CfgRecList::AddRec(records, 1, 16);
            m->WriteData(reinterpret_cast<const uint8_t *>(frame), 4);
            m->Note = QString::fromLatin1(frame).toLower();
        }
        TrDataEncodeRecords(records, *element);
        for (int32_t i = 0; i < 4; ++i)
            cfg[size_t(i)] = element->ObjectOfIndex(i)->MemConfig;
    }
    bool TxChannelExists(int32_t i) const override { return i >= 0 && i < 4; }
    uint8_t TxCfgByte(int32_t i, int32_t b) const override
    {
        return TxChannelExists(i) && b < int32_t(cfg[size_t(i)].size()) ? cfg[size_t(i)][size_t(b)] : 0;
    }
    void SetTxCfgByte(int32_t i, int32_t b, uint8_t v) override
    {
        if (TxChannelExists(i) && b < int32_t(cfg[size_t(i)].size()))
            cfg[size_t(i)][size_t(b)] = v;
    }
    void TxConfigChanged() override { ++changed; }
    const TZRF8CfgRecList &TxRecords() const override { return records; }
    bool TxIsFw0112() const override { return fw0112; }
    bool TxDevelopFunctions() const override { return develop; }
    const pugi::xml_document *TxLngDoc() const override { return &lang; }
    QString Text(const char *path) const { return LngText(&lang, QString::fromLatin1(path)); }
};

class TrDataTxCfg : public CatalogueTextsTest {
protected:
    std::unique_ptr<Shadows> s;

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        s = std::make_unique<Shadows>();
    }
    void TearDown() override
    {
        s.reset();
        SetTrDataTxCfgFormOpener(nullptr);
        CatalogueTextsTest::TearDown();
    }
    void setBytes(int32_t ch, uint8_t b1, uint8_t b6, uint8_t b7)
    {
        s->cfg[size_t(ch)][1] = b1;
        s->cfg[size_t(ch)][6] = b6;
        s->cfg[size_t(ch)][7] = b7;
    }
};

TEST_F(TrDataTxCfg, LoadsAndStoresTheThreeBytesKeepingTheLineBits)
{
    setBytes(1, 0x96, 0x00, 0x02);
    TTRDATATXCFG c(*s, 1);
    EXPECT_EQ(c.txSetup >> 24, 0x94u);
    EXPECT_EQ((c.txSetup >> 8) & 0xFF, 0x02u);
    EXPECT_TRUE(c.TxEnabled());
    EXPECT_EQ(c.ValID(), 0);
    EXPECT_EQ(c.GetTxTimeString(-1, false), "10 s");
    EXPECT_EQ(c.MsgType(), -1);
    EXPECT_EQ(c.txMsgType, s->Text("Base/Config/TxDisabled"));
    EXPECT_TRUE(c.txHint.isEmpty());

    // Stored back: bits 0-1 (line interface) and 5-6 of byte 1 stay as they were.
    setBytes(1, 0xE3, 0x00, 0x02);
    c.LoadFromConfig(1);
    c.edClick(61, 0); // acknowledged
    c.edClick(32, 2); // variable 2
    c.edClick(66, 9); // spacing 3 min
    c.SaveToConfig();
    EXPECT_EQ(s->cfg[1][1], (0xE3 & 0x63) | 0x88); // channel flag and acknowledgement
    EXPECT_EQ(s->cfg[1][6], 2);
    EXPECT_EQ(s->cfg[1][7], 0x09);
    EXPECT_EQ(s->changed, 1);
    // Saving what is stored marks nothing.
    c.SaveToConfig();
    EXPECT_EQ(s->changed, 1);
    // Another channel starts from its own bytes.
    setBytes(2, 0x00, 0x81, 0x40);
    c.LoadFromConfig(2);
    EXPECT_EQ(c.txSetup, 0x4081u);
    EXPECT_EQ(c.varLabel, s->Text("ObjData/Config/TxMsgNo"));
    EXPECT_EQ(c.varName, "1 - ping [PING]");
}

TEST_F(TrDataTxCfg, TransmissionOnThroughTheVariableButtonNeedsTheChannelFlag)
{
    setBytes(0, 0x00, 0x00, 0x00);
    TTRDATATXCFG c(*s, 0);
    c.edClick(30, 0);
    EXPECT_EQ(c.txSetup & 0x90000000u, 0x10000000u); // bit 28 only
    EXPECT_FALSE(c.TxEnabled());
    EXPECT_EQ(c.ValID(), 1); // variable 1, mode 0
    EXPECT_EQ(c.Mode(), 0);
    EXPECT_EQ(c.MsgType(), -1);
    EXPECT_TRUE(c.txParam.isEmpty());
}

TEST_F(TrDataTxCfg, MessageKindsOfEachSourceModeAndTypeAgreeWithTheSenderWord)
{
    struct Case {
        uint8_t source, mode;
        int32_t kind;
        const char *text; // the kind's language key
    };
    const Case cases[] = {
        {1, 0, 6, "AV1"},      {1, 1, 5, "AV0"},     {1, 2, 6, "AV1"},     {1, 3, 14, "VAR0"}, // FLOAT
        {2, 0, 5, "AV0"},      {2, 1, 6, "AV1"},     {2, 3, 14, "VAR0"},                       // UINT32
        {3, 0, 9, "DATA"},     {3, 1, 14, "VAR0"},   {3, 2, 14, "VARX"},                       // 3-byte string
        {129, 0, 9, "DATA"},   {129, 1, 14, "VAR0"}, {130, 2, 14, "VARX"}, {129, 3, 14, "VAR0"},
        {4, 0, -1, nullptr},   // no such variable
        {128, 0, -1, nullptr}, // message 0
    };
    TZRF8ElementTRDATA &data = static_cast<TZRF8ElementTRDATA &>(*s->element);
    TZRF8Object *channel = s->element->ObjectOfIndex(1);
    for (const Case &c : cases) {
        setBytes(1, 0x90, c.source, uint8_t(c.mode << 6));
        TTRDATATXCFG cfg(*s, 1);
        EXPECT_EQ(cfg.MsgType(), c.kind) << int(c.source) << " " << int(c.mode);
        const QString kindText =
            c.text ? s->Text((std::string("TRDATA/ObjData/Config/TxMsgType") + c.text).c_str()) : QString();
        if (c.kind < 0) {
            EXPECT_EQ(cfg.txMsgType, s->Text("Base/Config/TxDisabled"));
        } else {
            const char *as = c.source & 0x80 ? "ObjData/Config/TxMsgAs" : "ObjData/Config/TxVarAs";
            EXPECT_EQ(cfg.txMsgType, s->Text(as) + QLatin1Char(' ') + kindText) << int(c.source) << " " << int(c.mode);
            EXPECT_EQ(cfg.txHint, s->Text((std::string("TRDATA/ObjData/Config/TxMsgType") + c.text + "adv").c_str()));
        }
        // The link editors see the same kind through the element.
        channel->MemConfig = s->cfg[1];
        EXPECT_EQ(s->element->DejTyp(channel, false), c.kind) << int(c.source) << " " << int(c.mode);
        const int32_t word = data.GenerujCfgProGrafiku(channel);
        EXPECT_EQ(word < 0 ? -1 : (word & 0xFF), c.kind);
    }
}

TEST_F(TrDataTxCfg, SpacingRepetitionAckAndCutTexts)
{
    setBytes(0, 0x90, 1, 0x02);
    TTRDATATXCFG c(*s, 0);
    EXPECT_EQ(c.txParam, s->Text("Base/Config/TxSpacing").replace(QLatin1Char('%'), QStringLiteral("10 s")));
    c.edClick(62, 0); // long repetition, tenfold
    QString both = s->Text("Base/Config/TxSpacingWitRepeat");
    both.replace(both.indexOf(QLatin1Char('%')), 1, QStringLiteral("10 s"));
    both.replace(both.indexOf(QLatin1Char('%')), 1, QStringLiteral(" 1:40"));
    EXPECT_EQ(c.txParam, both);
    c.edClick(63, 0); // repetition at single spacing
    EXPECT_TRUE(c.IsEnabled(13));
    QString single = s->Text("Base/Config/TxSpacingWitRepeat");
    single.replace(single.indexOf(QLatin1Char('%')), 1, QStringLiteral("10 s"));
    single.replace(single.indexOf(QLatin1Char('%')), 1, QStringLiteral("10 s"));
    EXPECT_EQ(c.txParam, single);
    c.edClick(61, 0);
    c.edClick(68, 0);
    EXPECT_TRUE(c.txParam.endsWith(QStringLiteral(". ") + s->Text("Base/Config/Ack") + QStringLiteral(". ") +
                                   s->Text("ObjData/Config/TxDataCut")));
    EXPECT_EQ(c.GetConfigString(),
              c.txMsgType + QStringLiteral("\r\n - ") + c.txHint + QStringLiteral("\r\n") + c.txParam);

    EXPECT_EQ(c.GetTxTimeString(2, true), " 1:40");
    EXPECT_EQ(c.GetTxTimeString(12, true), " 1 h");
    EXPECT_EQ(c.GetTxTimeString(0, false), "< 5s");
    EXPECT_EQ(c.GetTxTimeString(15, false), "10 min");
    EXPECT_EQ(c.GetTxTimeString(16, false), "?");
}

TEST_F(TrDataTxCfg, DialogClicksOnTheSourceModeAndParameters)
{
    setBytes(0, 0x80, 0, 0); // channel flag set, transmission off
    TTRDATATXCFG c(*s, 0);
    TTrDataTxSourceView src = c.edSrcIndexUpdate();
    EXPECT_FALSE(src.TxOn);
    EXPECT_FALSE(src.VarListVisible || src.MsgListVisible);
    ASSERT_EQ(src.VarItems.size(), 33u); // 0 to MaxVar 32 of the header
    ASSERT_EQ(src.MsgItems.size(), 17u); // 0 to MaxTxMsg 16
    EXPECT_EQ(src.MsgItems[2], TTrDataTxItem(QStringLiteral("2 - read [READ]"), 130));
    EXPECT_EQ(src.VarItems[3].second, 3);
    EXPECT_FALSE(c.edTxMsgType().Visible);
    EXPECT_FALSE(c.edTxParamUpdate().Visible);

    // The message button on new firmware: message 1 in mode 3.
    c.edClick(31, 0);
    EXPECT_TRUE(c.TxEnabled());
    EXPECT_EQ(c.ValID(), 129);
    EXPECT_EQ(c.Mode(), 3);
    src = c.edSrcIndexUpdate();
    EXPECT_TRUE(src.MsgOn && src.MsgListVisible);
    EXPECT_FALSE(src.VarOn || src.VarListVisible);
    EXPECT_EQ(src.Selected, 129);
    c.edClick(33, 130);
    EXPECT_EQ(c.ValID(), 130);
    c.edClick(31, 0); // on with a message: off
    EXPECT_FALSE(c.TxEnabled());
    c.edClick(31, 0); // on again, the message kept
    EXPECT_EQ(c.ValID(), 130);
    // The variable button from a message: variable 1, mode 0.
    c.edClick(30, 0);
    EXPECT_EQ(c.ValID(), 1);
    EXPECT_EQ(c.Mode(), 0);
    EXPECT_TRUE(c.TxEnabled());
    c.edClick(43, 0);
    EXPECT_EQ(c.Mode(), 2);
    c.edClick(66, 7);
    EXPECT_EQ(c.GetTxTimeString(-1, false), "1 min");
    c.edClick(66, 16); // not a spacing
    EXPECT_EQ(c.GetTxTimeString(-1, false), "1 min");

    // Mode buttons: captions by the variable's type; which ones show depends on the firmware.
    TTrDataTxModeView modes = c.edTxMsgType();
    EXPECT_TRUE(modes.Visible);
    EXPECT_EQ(modes.Marked, 2);
    EXPECT_EQ(modes.ModeCaption[0], s->Text("TRDATA/ObjData/Config/TxMsgTypeAV1")); // FLOAT
    EXPECT_EQ(modes.ModeCaption[1], s->Text("TRDATA/ObjData/Config/TxMsgTypeAV0"));
    EXPECT_EQ(modes.ModeCaption[3], s->Text("TRDATA/ObjData/Config/TxMsgTypeVAR0"));
    EXPECT_EQ(modes.ModeVisible, (std::array<bool, 4>{true, true, true, true}));
    TTrDataTxParamView par = c.edTxParamUpdate();
    EXPECT_TRUE(par.Visible);
    EXPECT_FALSE(par.CutEnabled); // AV1 carries no data to cut
    EXPECT_FALSE(par.Repeat10Enabled);
    EXPECT_TRUE(par.Repeat10);
    EXPECT_EQ(par.Spacing, 7);
    EXPECT_EQ(par.Repeat10Caption,
              QLatin1Char(' ') +
                  s->Text("Base/Config/TxRepeatSpacing10x").replace(QLatin1Char('%'), QStringLiteral(" (10 min)")));

    c.edClick(41, 0);
    s->fw0112 = false;
    TTRDATATXCFG old(*s, 0);
    old.txSetup = c.txSetup;
    old.UpdateTexts();
    modes = old.edTxMsgType();
    EXPECT_EQ(modes.ModeVisible, (std::array<bool, 4>{true, false, false, false}));
    // Older firmware: the message button takes mode 0.
    old.edClick(43, 0);
    old.edClick(31, 0);
    EXPECT_EQ(old.Mode(), 0);
    EXPECT_EQ(old.ValID(), 129);
    EXPECT_FALSE(old.edTxParamUpdate().CutEnabled);
}

TEST_F(TrDataTxCfg, EditorServiceStoresOnOkAndForgetsOnCancel)
{
    setBytes(2, 0x90, 2, 0x00);
    TTRDATATXCFG c(*s, 0);
    EXPECT_EQ(c.ShowEditor(2), -1); // no dialog installed
    QString caption;
    int32_t answer = 1;
    SetTrDataTxCfgFormOpener([&](TTRDATATXCFG &m, const QString &cap) {
        caption = cap;
        m.edClick(61, 0);
        m.edClick(66, 4);
        return answer;
    });
    EXPECT_EQ(c.ShowEditor(2), 1);
    EXPECT_EQ(caption, s->Text("Config/Channel") + QStringLiteral(" 3 - ") + s->Text("ObjData/Config/TxSource"));
    EXPECT_EQ(s->cfg[2][1], 0x98);
    EXPECT_EQ(s->cfg[2][7], 0x04);
    EXPECT_EQ(s->changed, 1);

    answer = 0;
    EXPECT_EQ(c.ShowEditor(-1), 0);
    EXPECT_EQ(s->cfg[2][1], 0x98);
    EXPECT_EQ(s->cfg[2][7], 0x04);
    EXPECT_TRUE(c.IsEnabled(27)); // the word is the stored one again
    EXPECT_EQ((c.txSetup >> 8) & 0xF, 4u);

    // The group of the setup window's page.
    s->develop = true;
    const TTrDataTxGroupView g = c.grUpdateConfig();
    EXPECT_TRUE(g.On && g.SourceVisible && g.PresetVisible);
    EXPECT_EQ(g.VarName, "2 - var28 (UINT32)");
    EXPECT_EQ(g.ConfigText, c.GetConfigString());
}

} // namespace
