// The gateway's virtual percent channels and transmitted-data objects: kept in the project as
// sub-channels of the gateway objects of their kinds, completed by the application's objects,
// surviving a read of the gateway (which holds no names), and a percent channel's two words
// written at once against the scriptable gateway of tests/sim.
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "gw_test_util.h"
#include "support/WaitFor.h"
#include "tests/sim/SimModbusGateway.h"

#include <gtest/gtest.h>

namespace {

using Fault = TSimModbusGateway::Fault;

// The gateway with its four channels as the catalogue gives them: the sender of commands, the
// keyboard, percent and transmitted-data emulators.
std::unique_ptr<TZRF8Element> Gateway()
{
    auto e = std::make_unique<TZRF8Element>(nullptr, 1);
    e->ID = 0xE00042;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->ObjNum = e->IDNum = 4;
    e->CheckObjectCount(true, true, false);
    const int32_t types[4] = {77, 104, 92, 25};
    int i = 0;
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        o->ObjType = types[i++];
    return e;
}

TZRF8Object *Keeper(TZRF8Element &e, int32_t objType)
{
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi)
        if (o->ObjType == objType)
            return o;
    return nullptr;
}

// "code|#hex|kind|name|register" per grid row.
QStringList Grid(TPCBSetupModel &m, int32_t gwType)
{
    TGwChannelGridModel g(m.EPercFirst(), gwType);
    QStringList s;
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << g.index(r, c).data().toString();
        s << cells.join(QLatin1Char('|'));
    }
    return s;
}

QStringList Kept(const TZRF8Object *o)
{
    QStringList s;
    for (const TZRF8SubChannel *c = o->SubChannel; c; c = c->Dalsi)
        s << QStringLiteral("%1:%2:%3").arg(c->Code).arg(c->ObjType).arg(c->Popis);
    return s;
}

std::unique_ptr<pugi::xml_document> EnglishTexts()
{
    auto d = std::make_unique<pugi::xml_document>();
    d->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
    return d;
}

class GwChannelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LngSetDocument(EnglishTexts());
        SetPrompt(&prompt);
    }
    void TearDown() override
    {
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
    }
    TGwAuthoredFolder folder;
    TScriptedPrompt prompt;
};

} // namespace

// The development application has percent channels 0..3 at 1750 + 2 * code. The project's
// channels 0 and 7 show with the application's missing ones named by default; only the channel
// the application has no object for may go; OK keeps the rows with the object's configuration.
TEST_F(GwChannelsTest, PercentChannelsFromTheProjectCompletedAndKept)
{
    auto gw = Gateway();
    TZRF8Object *perc = Keeper(*gw, 92);
    perc->SetSubChannel(0, 92, QStringLiteral("Hall"));
    perc->SetSubChannel(7, 92, QStringLiteral("Extra"));
    TPCBSetupModel m(*gw, nullptr);
    m.FormShow();
    // No application yet: the project's channels without registers.
    EXPECT_EQ(Grid(m, 9), QStringList({"0|#0000|Percent telegram|Hall|-", "7|#0007|Percent telegram|Extra|-"}));

    m.SetGwAppVariant(99, 19);
    ASSERT_EQ(m.Map.MBObj(9).Count, 4);
    EXPECT_EQ(Grid(m, 9), QStringList({"0|#0000|Percent telegram|Hall|1750", "1|#0001|Percent telegram|K5EPerc_2|1752",
                                       "2|#0002|Percent telegram|K5EPerc_3|1754",
                                       "3|#0003|Percent telegram|K5EPerc_4|1756", "7|#0007|Percent telegram|Extra|-"}));
    EXPECT_TRUE(m.PageVisible(TGwPage::PercentEmulator));
    for (int32_t code : {0, 3})
        EXPECT_FALSE(ChannelDeletable(FindChannelRow(m.EPercFirst(), 9, code), m.Map)) << code;
    TTRIPElement *extra = FindChannelRow(m.EPercFirst(), 9, 7);
    EXPECT_TRUE(ChannelDeletable(extra, m.Map));
    EXPECT_FALSE(m.DeleteChannel(FindChannelRow(m.EPercFirst(), 9, 2)));

    // Edited: a name, the kind's low byte (the bits above stay), a channel taken out.
    TTRIPElement *row1 = FindChannelRow(m.EPercFirst(), 9, 1);
    row1->SetMBConfigDef(0x0100005C);
    m.SetChannelName(row1, QStringLiteral("Stairs"));
    m.SetChannelKind(row1, 94);
    EXPECT_EQ(row1->MBConfigDef(), 0x0100005Eu);
    EXPECT_TRUE(m.DeleteChannel(extra));
    EXPECT_EQ(Grid(m, 9).last(), QStringLiteral("3|#0003|Percent telegram|K5EPerc_4|1756"));
    EXPECT_EQ(Grid(m, 9).at(1), QStringLiteral("1|#0001|?|Stairs|1752"));

    m.Apply();
    EXPECT_EQ(Kept(perc), QStringList({"0:92:Hall", "1:16777310:Stairs", "2:92:K5EPerc_3", "3:92:K5EPerc_4"}));
    EXPECT_EQ(perc->MemConfig, TBytes({92, 216}));
    // The configuration went into the image as well: the gateway gets the kinds on a write.
    EXPECT_EQ(m.ModbusTemp.GetImageLong(m.Map.MBObj(9).ConfigOffset + m.Map.MBObj(9).ConfigStep), 0x0100005Eu);

    // Opened again: what OK kept, the project's kinds over the stored image's.
    TPCBSetupModel again(*gw, nullptr);
    again.FormShow();
    EXPECT_EQ(Grid(again, 9).at(1), QStringLiteral("1|#0001|?|Stairs|1752"));
    EXPECT_EQ(Grid(again, 9).size(), 4);

    // An application without percent channels: the object's flags say so, the channels stay.
    again.SetGwAppVariant(0, 24);
    again.Apply();
    EXPECT_EQ(perc->MemConfig, TBytes({92, 0}));
    EXPECT_EQ(Kept(perc).size(), 4);
}

// The transmitted-data objects the same way under the object of type 25; a gateway element
// without that object keeps nothing and the rows still follow the map.
TEST_F(GwChannelsTest, TransmittedDataChannelsKeptUnderTheirObject)
{
    auto gw = Gateway();
    TZRF8Object *tdata = Keeper(*gw, 25);
    tdata->MemConfig = {25};
    tdata->SetSubChannel(1, 25, QStringLiteral("Meter"));
    TPCBSetupModel m(*gw, nullptr);
    m.FormShow();
    m.SetGwAppVariant(40, 31);
    EXPECT_EQ(Grid(m, 19), QStringList({"0|#0|Data telegram|K5T_Data_1|2100", "1|#1|Data telegram|Meter|2111"}));
    m.SetChannelName(FindTDataRow(m.TDataFirst(), 0), QStringLiteral("Boiler"));
    m.Apply();
    EXPECT_EQ(Kept(tdata), QStringList({"0:25:Boiler", "1:25:Meter"}));
    EXPECT_EQ(tdata->MemConfig, TBytes({25, 208}));

    auto bare = std::make_unique<TZRF8Element>(nullptr, 1);
    bare->ID = 0xE00043;
    bare->ObjNum = bare->IDNum = 1;
    bare->CheckObjectCount(true, true, false);
    TPCBSetupModel b(*bare, nullptr);
    b.FormShow();
    b.SetGwAppVariant(40, 31);
    EXPECT_EQ(TTRIPElement::Count(b.TDataFirst(), 19), 2);
    b.Apply();
    for (const TZRF8SubChannel *s = bare->Objects->SubChannel; s; s = s->Dalsi)
        EXPECT_FALSE(s->Popis.startsWith(QStringLiteral("K5T_Data"))) << s->Code;
}

// A read makes the rows again from the gateway's image. The gateway holds no names: every
// channel keeps the name the window had, and the channels beyond the application's objects stay.
// The image decides the configuration words where it holds them; an object the gateway holds no
// configuration for keeps the window's kind.
TEST_F(GwChannelsTest, ReadKeepsTheNamesAndTheImageDecidesTheKinds)
{
    TSimModbusGateway sim{ModbusCfgUnlockCode};
    ASSERT_TRUE(sim.Listen());
    sim.Regs[90] = 99;
    sim.Regs[92] = 19;
    sim.Regs[88] = 0x00E0;
    sim.Regs[89] = 0x0042;
    sim.Regs[91] = 0x14;
    sim.Regs[96] = 1;
    sim.Regs[94] = 1;
    auto gw = Gateway();
    Keeper(*gw, 92)->SetSubChannel(1, 92, QStringLiteral("Stairs"));
    Keeper(*gw, 92)->SetSubChannel(9, 92, QStringLiteral("Spare"));
    Keeper(*gw, 25)->SetSubChannel(0, 25, QStringLiteral("Boiler"));
    TPCBSetupModel m(*gw, nullptr);
    m.PauseScale = 0;
    m.IPAddressText = QStringLiteral("127.0.0.1:") + QString::number(sim.Port());
    m.FormShow();
    auto finish = [&] { return WaitFor([&] { return !m.Busy(); }, kWaitHangGuardMs); };
    ASSERT_TRUE(m.StartCheckConnection());
    ASSERT_TRUE(finish());
    ASSERT_TRUE(m.MapFits());
    const TK5TRIPMBECfg &p = m.Map.MBObj(9);
    // The gateway holds kind 94 for channel 2 and nothing for the others.
    sim.Regs[size_t(p.ConfigOffset + 2 * p.ConfigStep)] = 0x0000;
    sim.Regs[size_t(p.ConfigOffset + 2 * p.ConfigStep + 1)] = 0x005E;
    const int32_t version = m.EPercRowsVersion;
    ASSERT_TRUE(m.StartRead());
    ASSERT_TRUE(finish());
    EXPECT_EQ(m.LastResult, 1);
    EXPECT_GT(m.EPercRowsVersion, version);
    EXPECT_EQ(Grid(m, 9), QStringList({"0|#0000|Percent telegram|K5EPerc_1|1750",
                                       "1|#0001|Percent telegram|Stairs|1752", "2|#0002|?|K5EPerc_3|1754",
                                       "3|#0003|Percent telegram|K5EPerc_4|1756", "9|#0009|Percent telegram|Spare|-"}));
    EXPECT_EQ(FindChannelRow(m.EPercFirst(), 9, 2)->MBConfigDef(), 0x5Eu);
    EXPECT_EQ(Grid(m, 19), QStringList({"0|#0|Data telegram|Boiler|2100", "1|#1|Data telegram|K5T_Data_2|2111"}));
}

// A percent channel's two words go to the gateway as one block after a status read. A write that
// fails three times is logged and reported, and the progress bar shows the failure instead of
// filling as done.
TEST_F(GwChannelsTest, PercentWordsWrittenOrTheirFailureTold)
{
    EXPECT_EQ(GwEPercValueWord(200, 200), 0xC8C8);
    EXPECT_EQ(GwEPercFlagWord(true, true, true, true, false), 0x0F01);
    EXPECT_EQ(GwEPercFlagWord(true, true, true, true, true), 0x0F03);
    EXPECT_EQ(GwEPercFlagWord(false, false, false, false, false), 0x0001);
    EXPECT_EQ(GwHalfPercentText(25), QStringLiteral("12,5 %"));
    EXPECT_EQ(GwHalfPercentText(200), QStringLiteral("100,0 %"));

    TSimModbusGateway sim{ModbusCfgUnlockCode};
    ASSERT_TRUE(sim.Listen());
    sim.Regs[90] = 99;
    sim.Regs[92] = 19;
    sim.Regs[88] = 0x00E0;
    sim.Regs[89] = 0x0042;
    sim.Regs[98] = ModbusRunCode;
    auto gw = Gateway();
    TPCBSetupModel m(*gw, nullptr);
    m.PauseScale = 0;
    m.IPAddressText = QStringLiteral("127.0.0.1:") + QString::number(sim.Port());
    m.FormShow();
    auto finish = [&] { return WaitFor([&] { return !m.Busy(); }, kWaitHangGuardMs); };
    ASSERT_TRUE(m.StartCheckConnection());
    ASSERT_TRUE(finish());
    const int32_t reg = FindChannelRow(m.EPercFirst(), 9, 3)->MBAddr;
    ASSERT_EQ(reg, 1756);
    sim.ClearLog();
    ASSERT_TRUE(m.StartEPercWrite(reg, 0xC864, 0x0F03));
    ASSERT_TRUE(finish());
    EXPECT_EQ(m.LastResult, 1);
    EXPECT_EQ(sim.Log().front().fc, 3); // the status first
    EXPECT_EQ(sim.Log().back().fc, 16);
    EXPECT_EQ(sim.Log().back().reg, reg);
    EXPECT_EQ(sim.Log().back().count, 2);
    EXPECT_EQ(sim.Regs[size_t(reg)], 0xC864);
    EXPECT_EQ(sim.Regs[size_t(reg + 1)], 0x0F03);
    EXPECT_EQ(m.Memo.last(), QStringLiteral("EPerc Write 1756 - #C8640F03 (3362000643)"));
    EXPECT_FALSE(m.ProgressError);
    EXPECT_EQ(sim.Regs[98], ModbusRunCode); // the application never suspended

    sim.FailWhen([reg](const auto &q) { return q.fc == 16 && q.reg == reg; }, Fault::Exception);
    prompt.Clear();
    ASSERT_TRUE(m.StartEPercWrite(reg, 1, 1));
    ASSERT_TRUE(finish());
    EXPECT_EQ(m.LastResult, -1);
    EXPECT_EQ(m.Memo.last(), QStringLiteral("EPerc Write 1756 - Error!"));
    ASSERT_FALSE(prompt.Calls().empty());
    EXPECT_EQ(prompt.Calls().back().text.toStdString(),
              (LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteError")) +
               QStringLiteral("\nThe gateway at 127.0.0.1:%1 refused register 1756 with Modbus exception 4 (server "
                              "device failure).")
                   .arg(sim.Port()))
                  .toStdString());
    EXPECT_EQ(prompt.Calls().back().kind, TPromptKind::Warning);
    // The bar shows the failure where it stopped, not full as if the words were written.
    EXPECT_TRUE(m.ProgressError);
    EXPECT_LT(m.ProgressPos, m.ProgressMax);
    EXPECT_TRUE(m.ButtonsEnabled);
    EXPECT_EQ(sim.Regs[size_t(reg)], 0xC864);

    // Without a status nothing is written.
    sim.FailWhen([](const auto &q) { return q.fc == 3; }, Fault::Exception);
    sim.ClearLog();
    ASSERT_TRUE(m.StartEPercWrite(reg, 2, 1));
    ASSERT_TRUE(finish());
    for (const auto &q : sim.Log())
        EXPECT_EQ(q.fc, 3);
    EXPECT_FALSE(m.StartEPercWrite(0, 1, 1));
}

// The register list describes the channels as the window holds them, and the channel pages show
// the rows again after it was made.
TEST_F(GwChannelsTest, RegisterListTakesTheChannelNames)
{
    auto gw = Gateway();
    TPCBSetupModel m(*gw, nullptr);
    m.FormShow();
    m.SetGwAppVariant(99, 19);
    m.SetChannelName(FindChannelRow(m.EPercFirst(), 9, 1), QStringLiteral("Stairs"));
    m.SetChannelName(FindTDataRow(m.TDataFirst(), 1), QStringLiteral("Meter"));
    m.PrepareExport();
    m.SetExportPreset(1);
    const int32_t eperc = m.EPercRowsVersion, tdata = m.TDataRowsVersion;
    m.GenerateExport();
    EXPECT_TRUE(m.MBExportOutput.Text.contains(QStringLiteral("Stairs")));
    EXPECT_TRUE(m.MBExportOutput.Text.contains(QStringLiteral("Meter")));
    EXPECT_GT(m.EPercRowsVersion, eperc);
    EXPECT_GT(m.TDataRowsVersion, tdata);
}
