// The DALI window's developer pages without their widgets: the reply-cache copy and the bus slots
// as text grids, the driver command editor's reference lists, the forward batch typed as hex, and
// the DebugLamps page's lamp commands.
#include "base/LanguageTexts.h"
#include "devices/dali/DaliDebugCmd.h"
#include "devices/dali/DaliDebugLamps.h"
#include "devices/dali/DaliSearch.h"
#include "model/Element.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A DALI dimmer with its controller object (driver 6.x with forward batches) and an empty
// 64-entry control-gear table in memory 6.
std::unique_ptr<TZRF8Element> Dimmer()
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = 0x3A1200;
    e->IDNum = e->ObjNum = 3;
    e->CheckObjectCount(true, true, false);
    e->ObjectOfIndex(0)->MemConfig = HexBytes("0480");
    e->ObjectOfIndex(1)->MemConfig = HexBytes("0480");
    TZRF8Object *ac = e->ObjectOfIndex(2);
    ac->MemConfig = HexBytes("0880000000C0030200");
    ac->MemState = TBytes{0x0E, 0x00, 0x06, 0x1B, 0x03, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
    ac->MemStateState = MemState::Read;
    e->MemType6.Mem = TBytes(176, 0);
    e->MemType6.Mem[DaliMem6::CGC] = 16;
    e->MemType6.Mem[DaliMem6::CGC + 1] = 63;
    e->MemType6.Length = 176;
    e->MemType6.State = MemState::Read;
    return e;
}

// Each cache type describes its records in the last column; the first three rows are the
// flashing, special and cache state.
TEST(DaliDebugGrid, ReplyCacheRecordsAreDescribedByTheirCacheType)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    const struct {
        int32_t type;
        uint32_t low, high;
        const char *desc;
    } cases[] = {
        // Random-address search: the gear's own address, the one the program gave.
        {1, 0x07123456, 0x0B000000, "SA=0x123456, SHORT=0x07 (A3) <<0x0B (A5)"},
        {1, 0xFF170000, 0xFFFFFFFF, "SA=0x170000, SHORT= (MASK)"},
        {1, 0x08170000, 0x02000000, "SA=0x170000, SHORT=0x08 (!!!) <<0x02(!!!)"},
        // Short-address scan: used, read or failed at a step, type, curve, groups.
        {2, 0x00C10102, 0, "[Used][Rd]DT1,Gr:0102,"},
        {2, 0x00D60001, 0, "[Used][Rd]DT6,LIN,Gr:0001,"},
        {2, 0x00800000, 0x83000000, "[Used][Err83]DT0,Gr:0000,"},
        {2, 0x00CF0000, 0, "[Used][Rd]Gr:0000,"}, // type 0xFF: no type shown
        // Forward records: target, result, DTR preset, frame, read-back query.
        {3, 0x280007A0, 0x000020FE, "[A3]<<BWD(0xFE); FWD=0x07A0;"},
        {3, 0x120807E7, 0xA5230000, "[A3]DT8;<<NOBWD(0x00); DTR=0x23;FWD=0x07E7;B1Q=0xA5;"},
        {3, 0x0301FE1C, 0x12340000, "[A0/Device]>>WAIT; DTR2,1=0x1234;FWD=0x01FE1C;"},
        {3, 0x4000FF05, 0x00004000, "[MASK]<<COLL(0x00); FWD=0xFF05;"},
        {3, 0x81000000, 0x00008000, "[FWD24]<<BUSERR(0x00); FWD=0x000000;"},
        {3, 0x3000A505, 0x000030AB,
         "[FWD16]<<??"
         "?(0x30AB); FWD=0xA505;"},
        {3, 0, 0, ""},
    };
    for (const auto &c : cases) {
        s.RCType = c.type;
        s.RCSetData(5, c.low, c.high);
        const TDaliGrid g = s.RCShowInGrid();
        ASSERT_EQ(g.rows.size(), 67u);
        EXPECT_EQ(g.rows[3 + 5][3], QLatin1String(c.desc)) << std::hex << c.low;
    }
    s.RCType = 1;
    s.RCSetData(5, 0x07123456, 0x0B000000);
    s.Flash.RCFlash_FlashingState = 5;
    s.RCSpecType = 0xF1;
    s.RCSpecData = {0x0000000F, 0x80000000};
    s.RCRecRead = 6;
    const TDaliGrid g = s.RCShowInGrid();
    EXPECT_EQ(g.header, (QStringList{"", "Data0-Data7[]", "Data", "Popis[]"}));
    EXPECT_EQ(g.rows[0][1], QStringLiteral("FlashingState: 0x00000005"));
    EXPECT_EQ(g.rows[0][3], QStringLiteral("Time: ")); // never flashed
    EXPECT_EQ(g.rows[1][1], QStringLiteral("RCSpecType: F1"));
    EXPECT_EQ(g.rows[1][2], QStringLiteral("0x800000000000000F"));
    EXPECT_EQ(g.rows[2][1], QStringLiteral("RCType: 1"));
    EXPECT_EQ(g.rows[2][2], QStringLiteral("RecRead: 6"));
    EXPECT_EQ(g.rows[8], (QStringList{"5", "56,34,12,07,00,00,00,0B", "0x0B00000007123456",
                                      "SA=0x123456, SHORT=0x07 (A3) <<0x0B (A5)"}));
}

// The slot grid: a move shows at both ends until written, read errors after the state, the
// wanted and read groups, the controller record decoded, and the table's state in the header.
TEST(DaliDebugGrid, SlotsShowMovesStatesGroupsAndControllerRecords)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    TDaliGrid g = s.LampsToGrid();
    ASSERT_EQ(g.rows.size(), 81u);
    EXPECT_EQ(g.header, (QStringList{"No.", "SA", "CfgState", "Group/RdGroup", "MB2:LASTSAVE", "Description"}));

    TDaliLamp &a2 = s.Lamps[2];
    a2.ShortAddr = 0x05;
    a2.ConfigState = 3;
    a2.Groups = a2.GroupsRead = 0x0200;
    a2.Name = QStringLiteral("Hall");
    s.LampDataMove(2, 6, true, true, true);
    s.Lamps[3].ShortAddr = 0x07;
    s.Lamps[3].ConfigState = 3;
    s.Lamps[3].BWDCollCount = 2;
    s.Lamps[3].Groups = 0x0900;
    s.Lamps[3].GroupsRead = 0x0100;
    g = s.LampsToGrid();
    EXPECT_EQ(g.rows[2][1], QStringLiteral("0xFF MASK (A6)"));
    EXPECT_EQ(g.rows[6][1], QStringLiteral("0x0D A6<<0x05 A2"));
    EXPECT_EQ(g.rows[6][5], QStringLiteral("Hall"));
    EXPECT_EQ(g.rows[3][2], QStringLiteral("3-VALID (2)"));
    EXPECT_EQ(g.rows[3][3], QStringLiteral("0009 G0,G3 / 0001 G0"));
    EXPECT_EQ(g.rows[4][3], QStringLiteral("0000 -- / 0000 --"));

    const struct {
        uint16_t record;
        const char *text;
    } records[] = {
        {0x0000, "0000 "},
        {0x0083, "0083 [K][-][Group G1]"},
        {0x00A2, "00A2 [K][-][Local #2]"},
        {0x0BA5, "0BA5 [K][-][M A5/#5]"},
        {0x00C0, "00C0 [K][L][-]"},
    };
    for (const auto &r : records) {
        s.Lamps[10].MB2CGConfig = r.record;
        EXPECT_EQ(s.LampsToGrid().rows[10][4], QLatin1String(r.text));
    }
    // A table changed in the program and not yet written, then being written.
    e->MemType6.State = MemState::Changed;
    EXPECT_EQ(s.LampsToGrid().header[4], QStringLiteral("MB2:Change"));
    s.DaliACMB2.WriteToDevice();
    EXPECT_EQ(s.LampsToGrid().header[4], QStringLiteral("MB2:Writting"));
}

// The reference lists: only "WR RCACHE" explains its fields; its record type defaults to the
// forward batch with clearing, whose index defaults to a started macro, which lists the macros
// and the macro frame counts. A choice empties the lists after it.
TEST(DaliDebugCmd, ReferenceListsFollowTheWriteCacheCommand)
{
    using E = TDaliDbgCmdEditor;
    E ed;
    ASSERT_EQ(ed.Rows(E::Type).size(), 8u);
    EXPECT_EQ(ed.Rows(E::Type)[7].Text, QStringLiteral("WR RCACHE (WR CFG)"));
    EXPECT_EQ(ed.Current(E::Type), -1);
    ed.Choose(E::Type, 6);
    for (int k = E::Index0; k < E::Count; ++k)
        EXPECT_TRUE(ed.Rows(E::List(k)).empty()) << k;

    ed.Choose(E::Type, 7);
    const auto &rct = ed.Rows(E::Record1);
    ASSERT_EQ(rct.size(), 128u);
    EXPECT_EQ(rct[0].Text, QStringLiteral("RCT 0 None"));
    EXPECT_EQ(rct[5].Text, QStringLiteral("RCT 2 + RCClear"));
    EXPECT_EQ(rct[10].Text, QStringLiteral("RCT 5 MB2"));
    EXPECT_EQ(rct[8].Text, QStringLiteral("RCT 4"));
    ASSERT_EQ(ed.Current(E::Record1), 7);
    EXPECT_EQ(rct[7].Text, QStringLiteral("RCT 3 + RCClear"));
    EXPECT_EQ(rct[7].Value, 0x83u);
    const auto &cri = ed.Rows(E::Cri2);
    ASSERT_EQ(cri.size(), 256u);
    EXPECT_EQ(cri[0].Text, QStringLiteral("CRI 00h Wr 8B"));
    EXPECT_EQ(cri[100].Text, QStringLiteral("CRI 24h Wr 4+4B"));
    EXPECT_EQ(cri[191].Text, QStringLiteral("CRI 3Fh reserve"));
    EXPECT_EQ(cri[193].Text, QStringLiteral("CRI 01h MAKRO"));
    EXPECT_EQ(cri[255].Text, QStringLiteral("CRI 1Fh MAKRO+Start"));
    ASSERT_EQ(ed.Current(E::Cri2), 224);
    const auto &macros = ed.Rows(E::Macro4);
    ASSERT_EQ(ed.Current(E::Macro4), 8);
    EXPECT_EQ(macros[8].Text, QStringLiteral("M:DT8"));
    EXPECT_EQ(macros[4].Text, QStringLiteral("M:GrChange"));
    EXPECT_EQ(macros[9].Text, QStringLiteral("M:9"));
    const auto &mflags = ed.Rows(E::Flags7);
    ASSERT_EQ(mflags.size(), 16u);
    EXPECT_EQ(mflags[0].Text, QStringLiteral("M-FWD16: "));
    EXPECT_EQ(mflags[5].Text, QStringLiteral("M-FWD24: 2x FWD"));
    EXPECT_EQ(mflags[5].Value, 33u);

    // A plain record index: the frame flags instead of the macros.
    ed.Choose(E::Cri2, 3);
    EXPECT_TRUE(ed.Rows(E::Macro4).empty());
    const auto &flags = ed.Rows(E::Flags7);
    ASSERT_EQ(flags.size(), 16u);
    EXPECT_EQ(flags[7].Text, QStringLiteral("FWD24: -,T,D"));
    EXPECT_EQ(flags[7].Value, 7u);
    // Another record type: no index list, and nothing after it.
    ed.Choose(E::Record1, 2);
    EXPECT_TRUE(ed.Rows(E::Cri2).empty());
    EXPECT_TRUE(ed.Rows(E::Flags7).empty());
    ed.Choose(E::Record1, 6); // "RCT 3" without clearing also lists the indexes
    EXPECT_EQ(ed.Current(E::Cri2), 224);
    ed.Choose(E::Type, 0);
    EXPECT_TRUE(ed.Rows(E::Record1).empty());
    EXPECT_EQ(ed.Current(E::Cri2), -1);
}

// A preset's command is its text up to the first blank; the typed batch is written into the
// driver's cache by the machine, a text that is not a whole batch changes nothing.
TEST(DaliDebugCmd, TypedBatchGoesToTheMachineAndBadTextsAreRefused)
{
    for (const TDaliDbgChoice &p : TDaliDbgCmdEditor::Presets()) {
        const QString cmd = TDaliDbgCmdEditor::PresetCommand(p.Text);
        EXPECT_EQ(cmd.size() % 2, 0) << qPrintable(p.Text);
        bool ok = false;
        cmd.left(8).toUInt(&ok, 16);
        EXPECT_TRUE(ok) << qPrintable(p.Text);
    }
    EXPECT_EQ(TDaliDbgCmdEditor::PresetCommand(TDaliDbgCmdEditor::Presets().front().Text),
              QLatin1String(TDaliDbgCmdEditor::DefaultCommand));

    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    s.AState = 1;
    for (const char *bad : {"E3830000", "E3830000050700000000000Z", "E387000005070000000000FF"}) {
        EXPECT_FALSE(s.RCFWDWriteByStr(QLatin1String(bad))) << bad;
        EXPECT_EQ(s.AState, 1);
        EXPECT_TRUE(s.DaliACObject->CMD.empty());
    }
    s.SearchCFG = 0x1254;
    // RECALL MAX LEVEL to A3 as one forward record.
    ASSERT_TRUE(s.RCFWDWriteByStr(QStringLiteral("E383000005070000000000FF")));
    EXPECT_EQ(s.AState, 0x70201);
    EXPECT_EQ(s.SearchCFG, 0);
    EXPECT_EQ(s.RCType, 3);
    EXPECT_EQ(s.DaliACObject->CMD.size(), 14u);
    EXPECT_EQ(s.DaliACObject->CMD[2] & 0xE0, 0xE0);
    EXPECT_EQ(s.DaliACObject->CMD[3], 0x83);
    EXPECT_EQ(s.DaliACObject->CMD[6], 0x05);
    EXPECT_EQ(s.DaliACObject->CMD[7], 0x07);
    EXPECT_TRUE(s.SearchProgress.visible);
}

// The DebugLamps lists: a naming row, then commands whose first 8 hex digits go to the slot.
TEST(DaliDebugLamps, RowsApplyTheirLampCommandToTheSlot)
{
    using namespace TDaliDebugLamps;
    const QStringList groups = Rows(Groups), change = Rows(ChangeAddress), replace = Rows(ReplaceGear);
    ASSERT_EQ(groups.size(), 1 + 5 + 16 + 5);
    EXPECT_EQ(groups[1], QStringLiteral("03000081 - ") + LngText(QStringLiteral("DALIConfig/DbgLampsGrByGroups")));
    EXPECT_EQ(groups[6], QStringLiteral("03000000 - Set G0"));
    EXPECT_EQ(groups[21], QStringLiteral("0300000F - Set G15"));
    EXPECT_EQ(groups[26], QStringLiteral("02001000 - GRMASK G4"));
    ASSERT_EQ(change.size(), 66);
    EXPECT_EQ(change[1], QStringLiteral("01000000 - ERASE"));
    EXPECT_EQ(change[2], QStringLiteral("04000001 - A0"));
    EXPECT_EQ(change[65], QStringLiteral("0400007F - A63"));
    EXPECT_EQ(replace[65], QStringLiteral("0500007F - A63"));
    EXPECT_EQ(RowCommand(groups[5]), 0x02FFFF00u);
    EXPECT_EQ(RowCommand(groups[0]), 0u);
    EXPECT_EQ(RowCommand(QStringLiteral("1F")), 0u);

    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    TDaliLamp &a3 = s.Lamps[3];
    a3.ShortAddr = 0x07;
    a3.ConfigState = 3;
    a3.Groups = a3.GroupsRead = 0x0100;
    EXPECT_FALSE(Apply(s, 3, Groups, 0)); // the naming row
    EXPECT_FALSE(Apply(s, -1, Groups, 7));
    EXPECT_FALSE(Apply(s, 64, Groups, 7));
    EXPECT_EQ(a3.Groups, 0x0100u);
    ASSERT_TRUE(Apply(s, 3, Groups, 7)); // Set G1
    EXPECT_EQ(a3.Groups, 0x0200u);
    EXPECT_EQ(a3.MB2CGConfig, 0x83);
    EXPECT_EQ(s.GetLampSAState(3), 1);
    ASSERT_TRUE(Apply(s, 3, Groups, 3)); // groups as the controller's table has them
    EXPECT_EQ(a3.Groups, 0x0200u);
    ASSERT_TRUE(Apply(s, 3, Groups, 2)); // as read from the gear
    EXPECT_EQ(a3.Groups, 0x0100u);
    ASSERT_TRUE(Apply(s, 3, ChangeAddress, 2 + 9)); // to A9, with its name
    EXPECT_EQ(s.Lamps[3].ShortAddr, DaliSlot::Moved);
    EXPECT_EQ(s.Lamps[9].OldShortAddr, 0x07);
}

} // namespace
