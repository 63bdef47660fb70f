// The gateway's own senders in its window: the keyboard channels from the project completed by
// the application's keyboard objects and kept on OK, and the transmitted-data rows that follow
// the register map with the value panel bound to one of them.
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "gw_test_util.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TZRF8Element> Gateway(int32_t channels)
{
    auto e = std::make_unique<TZRF8Element>(nullptr, 1);
    e->ID = 0xE00042;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->ObjNum = uint8_t(channels);
    e->IDNum = uint8_t(channels);
    e->CheckObjectCount(true, true, false);
    return e;
}

TZRF8Object *ObjectOfIndex(TZRF8Element &e, int32_t index)
{
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi)
        if (o->Index == index)
            return o;
    return nullptr;
}

QStringList Rows(const TGwKbdGrid &g)
{
    QStringList s;
    for (int32_t r = 1; r <= g.RowCount(); ++r)
        s << QStringList(g.Row(r).Cells.begin(), g.Row(r).Cells.end()).join(QLatin1Char('|'));
    return s;
}

class GwEmulatorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt);
        // A new channel is named from the language file: the test sets the texts itself
        // rather than take whatever an earlier test left loaded.
        auto texts = std::make_unique<pugi::xml_document>();
        texts->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
        LngSetDocument(std::move(texts));
    }
    void TearDown() override
    {
        LngSetDocument(nullptr);
        SetPrompt(nullptr);
    }
    TGwAuthoredFolder folder;
    TScriptedPrompt prompt;
};

} // namespace

// The project keeps channels 2 (one button) and 7; the development application has keyboard
// objects 0..3 at 1700 + 2 * code. Each channel's register follows its code, not its row.
TEST_F(GwEmulatorsTest, KeyboardRowsFromTheProjectAndTheApplication)
{
    auto gw = Gateway(4);
    TZRF8Object *kbd = ObjectOfIndex(*gw, 1);
    kbd->SetSubChannel(2, 105, QStringLiteral("Door"));
    kbd->SetSubChannel(7, 104, QStringLiteral("Extra"));
    TPCBSetupModel m(*gw, nullptr);
    m.FormShow();
    // (opening applied the stored application: none, so no channel has a register)
    EXPECT_EQ(Rows(m.Kbd), QStringList({"2|#0002|1|Door|-", "7|#0007|4|Extra|-"}));

    m.SetGwAppVariant(99, 19);
    ASSERT_TRUE(m.MapFits());
    EXPECT_EQ(Rows(m.Kbd), QStringList({"2|#0002|1|Door|1704", "7|#0007|4|Extra|-", "0|#0000|4|K5EKBD_1|1700",
                                        "1|#0001|4|K5EKBD_2|1702", "3|#0003|4|K5EKBD_4|1706"}));
    EXPECT_TRUE(m.PageVisible(TGwPage::Keyboard));
    // An application without keyboard objects adds nothing and leaves no register.
    m.SetGwAppVariant(11, 24);
    EXPECT_EQ(m.Kbd.RowCount(), 5);
    EXPECT_EQ(m.Kbd.Row(1).Cells[4], QStringLiteral("-"));
    EXPECT_FALSE(m.PageVisible(TGwPage::Keyboard));

    // OK: the channels with their kinds and names go back to the keyboard object.
    m.Apply();
    QStringList kept;
    for (const TZRF8SubChannel *s = kbd->SubChannel; s; s = s->Dalsi)
        kept << QStringLiteral("%1:%2:%3").arg(s->Code).arg(s->ObjType).arg(s->Popis);
    EXPECT_EQ(kept, QStringList({"0:104:K5EKBD_1", "1:104:K5EKBD_2", "2:105:Door", "3:104:K5EKBD_4", "7:104:Extra"}));

    // Opened again, the window shows what OK kept.
    TPCBSetupModel again(*gw, nullptr);
    again.FormShow();
    EXPECT_EQ(again.Kbd.RowCount(), 5);
}

// Editing the channels: a code added after the last coded row with its own register (or "-"),
// an existing code selected, a code cut to the mode's largest, the kind's bits above the low
// byte kept, a delete moving the rows up; the typed register word.
TEST_F(GwEmulatorsTest, KeyboardChannelsEdited)
{
    auto gw = Gateway(4);
    TPCBSetupModel m(*gw, nullptr);
    m.FormShow();
    m.SetGwAppVariant(99, 19);
    ASSERT_EQ(m.Kbd.RowCount(), 4);
    EXPECT_EQ(m.Kbd.AddCode(2, 19, m.Map), 3); // there already
    EXPECT_EQ(m.Kbd.AddCode(-1, 19, m.Map), 0);
    EXPECT_EQ(m.Kbd.AddCode(25, 19, m.Map), 5);
    EXPECT_EQ(m.Kbd.AddCode(25, 0xFFFF, m.Map), 6);
    EXPECT_EQ(Rows(m.Kbd).mid(4), QStringList({"19|#0013|4|Keyboard 19|-", "25|#0019|4|Keyboard 25|-"}));

    m.Kbd.SetDescription(5, QStringLiteral("Hall"));
    m.Kbd.SetKindItem(5, 1);
    EXPECT_EQ(m.Kbd.Row(5).ObjType, 106);
    EXPECT_EQ(m.Kbd.KindItem(5), 1);
    EXPECT_EQ(m.Kbd.Row(5).Cells[2], QStringLiteral("2"));
    m.Kbd.SetKindItem(2, 2);
    EXPECT_EQ(m.Kbd.Row(2).Cells[2], QStringLiteral("3"));
    EXPECT_EQ(m.Kbd.Register(2), 1702);
    EXPECT_EQ(m.Kbd.Register(5), 0);

    EXPECT_EQ(m.Kbd.DeleteRow(5), 5);
    EXPECT_EQ(m.Kbd.Row(5).Code(), 25);
    EXPECT_EQ(m.Kbd.DeleteRow(5), 4);
    m.Apply();
    QStringList kept;
    for (const TZRF8SubChannel *s = ObjectOfIndex(*gw, 1)->SubChannel; s; s = s->Dalsi)
        kept << QStringLiteral("%1:%2").arg(s->Code).arg(s->ObjType);
    EXPECT_EQ(kept, QStringList({"0:104", "1:107", "2:104", "3:104"}));

    EXPECT_EQ(GwKbdWord(true, false, false, true, true), 0x19);
    for (const auto &[text, word] : std::vector<std::pair<QString, uint16_t>>{
             {"$0019", 0x19}, {"#1F", 0x1F}, {"25", 25}, {"", 0}, {"x", 0}, {"#12345", 0x1234}})
        EXPECT_EQ(GwParseWord(text), word) << text.toStdString();
}

TEST_F(GwEmulatorsTest, KeyboardPageNeedsTheKeyboardObject)
{
    auto gw = Gateway(1);
    TPCBSetupModel m(*gw, nullptr);
    m.FormShow();
    m.SetGwAppVariant(99, 19);
    EXPECT_EQ(m.Kbd.RowCount(), 4);
    EXPECT_FALSE(m.PageVisible(TGwPage::Keyboard));
    m.ModbusMode = false;
    EXPECT_FALSE(m.PageVisible(TGwPage::Keyboard));
    m.Apply(); // nothing to keep them in
    for (const TZRF8SubChannel *s = gw->Objects->SubChannel; s; s = s->Dalsi)
        EXPECT_FALSE(s->Popis.startsWith(QStringLiteral("K5EKBD"))) << s->Code;
}

// A row already there keeps its name and words and moves to the place of its code; missing codes
// get the type's default name and kind 25; every row gets its data register.
TEST_F(GwEmulatorsTest, TransmittedDataRowsFollowTheMap)
{
    TK5TRIPCfgRegMap map;
    ASSERT_GE(LoadGwVariants(map, 40, 31), 0);
    const TK5TRIPMBECfg &b = map.MBObj(19);
    ASSERT_EQ(b.Count, 2);
    TTRIPElementList list;
    auto *zone = new TTRIPElement;
    zone->MBType = 12;
    zone->Insert(list.First, 0);
    auto *own = new TTRIPElement;
    own->InitElement(nullptr, 19, 25, 1, QStringLiteral("Meter"));
    own->MBIndex = 1;
    own->Insert(list.First, 0);

    EXPECT_EQ(BuildTDataRows(list.First, map), 2);
    TTRIPElement *r1 = TTRIPElement::FindRow(list.First, 19, 1);
    TTRIPElement *r2 = TTRIPElement::FindRow(list.First, 19, 2);
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(r1->MBIndex, 0);
    EXPECT_EQ(r1->Popis, b.DSObjName + QStringLiteral("_1"));
    EXPECT_EQ(r1->MBConfigDef(), 25u);
    EXPECT_EQ(r1->MBConfigExtDef(), 0u);
    EXPECT_EQ(r1->MBAddr, b.DataOffset);
    EXPECT_EQ(r2, own);
    EXPECT_EQ(r2->Popis, QStringLiteral("Meter"));
    EXPECT_EQ(r2->MBAddr, b.DataOffset + b.DataStep);
    EXPECT_EQ(r2->MBCfgAddr, b.ConfigOffset + b.ConfigStep);
    EXPECT_EQ(TTRIPElement::Count(list.First, 12), 1);
    // Again: nothing new.
    EXPECT_EQ(BuildTDataRows(list.First, map), 2);
    EXPECT_EQ(TTRIPElement::Count(list.First, 0), 3);

    TGwChannelGridModel grid(list.First, 19);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.index(1, 1).data().toString(), QStringLiteral("#1"));
    EXPECT_EQ(grid.index(1, 3).data().toString(), QStringLiteral("Meter"));
    EXPECT_EQ(grid.index(1, 4).data().toString(), QString::number(b.DataOffset + b.DataStep));
}

// The rows are made again whenever the grids are filled from the image; the value panel then
// shows the new row of the same object, never the freed one.
TEST_F(GwEmulatorsTest, ValuePanelFollowsItsObjectAcrossRebuilds)
{
    auto gw = Gateway(4);
    TPCBSetupModel m(*gw, nullptr);
    m.FormShow();
    m.SetGwAppVariant(40, 31);
    const TK5TRIPMBECfg &b = m.Map.MBObj(19);
    TTRIPElement *row = FindTDataRow(m.TDataFirst(), 1);
    ASSERT_NE(row, nullptr);
    m.BindTDataRow(row);
    EXPECT_EQ(m.TDataVar.getMBCount(), 11);
    EXPECT_EQ(m.TDataVar.getFirstMBAddr(), b.DataOffset + b.DataStep);

    const int32_t version = m.TDataRowsVersion;
    m.AdvanceComboChange(10); // a service preset fills the grids from the image again
    EXPECT_GT(m.TDataRowsVersion, version);
    EXPECT_EQ(m.TDataVar.Row(), FindTDataRow(m.TDataFirst(), 1));
    EXPECT_EQ(m.TDataVar.getFirstMBAddr(), b.DataOffset + b.DataStep);

    // An application without transmitted data: the channel stays (the project keeps it), the
    // panel shows the new row of it, without registers.
    m.SetGwAppVariant(11, 24);
    m.AdvanceComboChange(10);
    EXPECT_EQ(m.TDataVar.Row(), FindTDataRow(m.TDataFirst(), 1));
    EXPECT_EQ(m.TDataVar.getMBCount(), 0);
    m.BindTDataRow(nullptr);
    EXPECT_EQ(m.TDataVar.Row(), nullptr);
}
