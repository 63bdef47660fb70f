// The channel to the DALI driver (command buffer, frame sequence, hold times, reply matching, the
// controller state text) and the bus model (slot records, the merge of a scan, address moves and
// the lamp commands), on a DALI dimmer model without a window.
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/dali/DaliSearch.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/SubChannel.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>

namespace {

// A DALI dimmer: two dimmer objects and the controller object (type 8) whose state says driver
// 6.x with the given feature mask; memory 6 with an empty 64-entry control-gear table.
std::unique_ptr<TZRF8Element> Dimmer(int32_t controllerType = 8, uint8_t features = 0x01)
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = 0x3A1200;
    e->IDNum = e->ObjNum = 3;
    e->CheckObjectCount(true, true, false);
    e->ObjectOfIndex(0)->MemConfig = HexBytes("0480");
    e->ObjectOfIndex(1)->MemConfig = HexBytes("0480");
    TZRF8Object *ac = e->ObjectOfIndex(2);
    ac->MemConfig = controllerType == 8 ? HexBytes("0880000000C0030200") : HexBytes("0480");
    ac->MemState = TBytes{0x0E, 0x00, 0x06, features, 0x03, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
    ac->MemStateState = MemState::Read;
    e->MemType6.Mem = TBytes(176, 0);
    e->MemType6.Mem[DaliMem6::CGC] = 16;
    e->MemType6.Mem[DaliMem6::CGC + 1] = 63;
    e->MemType6.Length = 176;
    e->MemType6.State = MemState::Read;
    return e;
}

double holdMs(const TZRF8Element &e) { return (e.CMDIHoldTime - Clock().now()) * 86400000.0; }

uint16_t gearEntry(const TZRF8Element &e, int32_t a)
{
    return uint16_t(e.MemType6.Mem[size_t(16 + 2 * a)] | e.MemType6.Mem[size_t(17 + 2 * a)] << 8);
}

TEST(DaliChannel, FramesCarryAFourBitSequence)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    TZRF8Object *ac = s.DaliACObject;
    ASSERT_EQ(ac, e->ObjectOfIndex(2));
    s.DaliCmd[0] = 15;
    EXPECT_EQ(s.SendDaliCmd(0x0100FF90, true), 0xFF90FF20u);
    EXPECT_EQ(ac->CMD, HexBytes("04FE20FF90"));
    EXPECT_EQ(ac->MemSlaveIndex, 0);
    EXPECT_EQ(ac->MemStateState, 0x20);
    EXPECT_EQ(s.SendDaliCmd(0x0100FF91, true), 0u); // the buffer is still full
    for (int i = 0; i < 40; ++i) {
        ac->CMD.clear();
        const uint32_t w = s.SendDaliCmd(0x01000790, true);
        EXPECT_GE(w & 0xFF, 0x20u);
        EXPECT_LE(w & 0xFF, 0x2Fu);
        EXPECT_EQ(uint32_t(ac->MemSlaveIndex), (w & 0x0F));
    }
}

TEST(DaliChannel, DriverCommandsAndHoldTimes)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    TZRF8Object *ac = s.DaliACObject;
    s.AState = 3;
    EXPECT_EQ(s.SendDaliCmd(0x410000, true), 0xFF000041u);
    EXPECT_EQ(ac->CMD, HexBytes("04FE410000"));
    EXPECT_EQ(ac->MemSlaveIndex, -1);
    EXPECT_TRUE(s.ReadDimmObjRq);
    EXPECT_NEAR(holdMs(*e), 1000, 200);
    ac->CMD.clear();
    s.ReadDimmObjRq = false;
    s.SendDaliCmd(0x440000, true);
    EXPECT_FALSE(s.ReadDimmObjRq);
    EXPECT_NEAR(holdMs(*e), 5000, 200);
    ac->CMD.clear();
    EXPECT_EQ(s.SendDaliCmd(0xF100001F, false), 0xF100001Fu);
    EXPECT_EQ(ac->CMD, HexBytes("05FE1F0000F1"));
    ac->CMD.clear();
    s.SendDaliCmd(0xFF000040, false);
    s.ReadDimmObjects();
    EXPECT_EQ(e->ObjectOfIndex(0)->MemStateState, MemState::ReadRequested);
    EXPECT_FALSE(s.ReadDimmObjRq);
}

TEST(DaliChannel, ExtendedCommandsChooseTheirLength)
{
    auto e = Dimmer(8, 0x03); // reply cache and forward batches
    TDALISEARCH s(e.get(), true);
    TZRF8Object *ac = s.DaliACObject;
    EXPECT_EQ(s.SendCmdExt(-1, {0x030201E5, 0x07060504, 0x0B0A0908}), 0x030201E5u);
    EXPECT_EQ(ac->CMD, HexBytes("0DFEE5010203040506070809"
                                "0A0B"));
    ac->CMD.clear();
    s.SendCmdExt(-1, {0x1000001F, 0, 0});
    EXPECT_EQ(ac->CMD, HexBytes("05FE1F000010"));
    ac->CMD.clear();
    s.SendCmdExt(-1, {0xFF00001F, 0, 0});
    EXPECT_EQ(ac->CMD, HexBytes("04FE1F0000"));
    ac->CMD.clear();
    EXPECT_EQ(s.SendCmdExt(2, {0x1F, 0, 0}), 0u);
    EXPECT_TRUE(ac->CMD.empty());
}

TEST(DaliChannel, OlderFirmwareSendsExtendedCommandsTwice)
{
    for (int32_t fw : {513, 514}) {
        auto e = Dimmer(4);
        e->FW2Ver = fw;
        TDALISEARCH s(e.get(), true);
        ASSERT_EQ(s.DaliACObject->DejTyp(true), 4);
        s.DaliCmd[0] = 3;
        EXPECT_EQ(s.SendDaliCmd(0x0100FFE5, true) & 0xFF, 0x24u);
        EXPECT_EQ(s.DaliCmd[0], fw == 513 ? 5 : 4) << fw;
    }
}

TEST(DaliChannel, RepliesMatchOnlyTheirFrame)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    TZRF8Object *ac = s.DaliACObject;
    s.DaliCmd[0] = 4;
    s.SendDaliCmd(0x010007A0, true); // A3 QUERY ACTUAL LEVEL, sequence 5
    ac->CMD.clear();

    ac->MemSlaveState = HexBytes("06207F"); // stale sequence
    s.ReceiveProcess(true);
    EXPECT_EQ(s.DaliCmd[3], 0);
    EXPECT_EQ(s.Lamps[3].Values[0xA0], 0u);
    EXPECT_TRUE(ac->MemSlaveState.empty());

    ac->MemSlaveState = HexBytes("25");
    ac->MemSlaveState.resize(3);
    s.ReceiveProcess(true);
    EXPECT_EQ(ac->CMD, HexBytes("04FE050001")); // asks for the pending result at once
    ac->CMD.clear();

    ac->MemSlaveState = HexBytes("05207F");
    s.ReceiveProcess(true);
    EXPECT_EQ(s.DaliCmd[3], 0x20);
    EXPECT_EQ(s.DaliCmd[4], 0x7F);
    EXPECT_EQ(s.Lamps[3].Values[0xA0], 0x7Fu | DaliValue::Valid);

    // A driver state reply and the controller state bytes.
    s.AState = 4;
    ac->MemSlaveState = HexBytes("410507");
    s.ReceiveProcess(true);
    EXPECT_EQ(s.SearchAState, 0xC1);
    EXPECT_EQ(s.SearchINDEX, 5);
    EXPECT_EQ(s.SearchSHORT, 7);
    EXPECT_EQ(s.DaliDrvVersion, 0x0600);
    EXPECT_EQ(s.RCFWDMaxCount, 56);
}

TEST(DaliChannel, ControllerStateText)
{
    TZRF8Object o;
    o.MemConfig = HexBytes("0880");
    o.MemState = HexBytes("0E00061B03C1"
                          "0000000000000000");
    QString t;
    DaliAcStateToStr(&o, 95, t);
    EXPECT_EQ(t, "DaliAc.State[]:\r\n"
                 " 0E 00 06 1B 03 C1 00 00 00 00 00 00 00 00\r\n"
                 "[DaliOn][DaliReady][DaliPwr] Drv:6,xx; DSA:0x1B\r\n"
                 "DevSA:0x03(A1) [ACPresent] [ACActive]NoI:1\r\n"
                 "CGERR: \r\n")
        << qPrintable(t);
    o.MemState = HexBytes("0E00061B03C1"
                          "0500000000000080");
    DaliAcStateToStr(&o, 0x40, t);
    EXPECT_EQ(t, "CGERR: A0, A2, A63, \r\n");
    DaliAcStateToStr(&o, 0x80, t);
    EXPECT_EQ(t, "CGERR=0x8000000000000005");
    DaliAcStateToStr(&o, 0x20, t);
    EXPECT_TRUE(t.startsWith("CGERR0-7>> 1,0,1,0,0,0,0,0,\r\nCGERR8-15>> 0,")) << qPrintable(t);
    o.MemState = HexBytes("1B02");
    o.MemState.resize(14);
    DaliAcStateToStr(&o, 0xFF, t); // no driver data: flags only
    EXPECT_EQ(t, "DaliAc.State[]:\r\n 1B 02 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
                 "[DaliOn][DaliPwr][Overload]  AState=0x02");
    o.MemConfig = HexBytes("0480");
    DaliAcStateToStr(&o, 0xFF, t);
    EXPECT_EQ(t, "DaliAc.State[]:\r\n");
}

TEST(DaliBusModel, SlotRecordsInTheExtraStore)
{
    auto e = Dimmer();
    e->CfgPlus->SetValue(CfgPlusCode::DaliBallast0 - 5, 0x0300000B, QStringLiteral("Hall"));
    e->CfgPlus->SetValue(CfgPlusCode::DaliBallast0 - 6, 0x3300010D, QStringLiteral("Desk\t #STATE=9906A0FEzz01"));
    TDALISEARCH s(e.get(), false);
    const TDaliLamp &a5 = s.Lamps[5];
    EXPECT_EQ(a5.ShortAddr, 0x0B);
    EXPECT_EQ(a5.Groups, 0u);
    EXPECT_EQ(a5.Name, "Hall");
    EXPECT_EQ(s.Lamps[6].Values[0x99], 0x06u | DaliValue::Valid);
    EXPECT_EQ(s.Lamps[6].Values[0xA0], 0xFEu | DaliValue::Valid);
    EXPECT_EQ(s.Lamps[6].Values[0x01], 0u); // the list stops at the first bad pair
    EXPECT_EQ(s.Lamps[64].Groups, 0x100u);
    EXPECT_EQ(s.Lamps[79].GroupsRead, 0x800000u);
    EXPECT_EQ(s.Lamps[80].Groups, 0xFFFF00u);

    TDaliLamp l(5);
    l.ShortAddr = 0x0B;
    l.Groups = l.GroupsRead = 0x100;
    l.ConfigState = 3;
    l.Values[0xA0] = 0xFE | DaliValue::Valid;
    l.Values[0x99] = 0x06 | DaliValue::Valid;
    l.Name = QStringLiteral("Lamp");
    EXPECT_EQ(l.SaveDataToElement(e.get()), 0);
    EXPECT_EQ(e->CfgPlus->GetValue(CfgPlusCode::DaliBallast0 - 5), 0x3300010B);
    EXPECT_EQ(e->CfgPlus->GetText(CfgPlusCode::DaliBallast0 - 5), "Lamp\t #STATE=9906A0FE");
    l.ShortAddr = 0;
    EXPECT_EQ(l.SaveDataToElement(e.get()), -1);
    EXPECT_FALSE(e->CfgPlus->CodeExists(CfgPlusCode::DaliBallast0 - 5));
}

// A value pair is two hex digits and two hex digits: a sign or a blank ends the list like any
// other character that is no hex digit (a signed code named a value before the slot's table).
TEST(DaliBusModel, SlotRecordPairsAreHexDigitsOnly)
{
    const struct {
        const char *pairs;
        uint8_t op; // a code the pair would have named
    } cases[] = {{"-1AB", 0xFF}, {"-0AB", 0x00}, {"+FAB", 0x0F}, {" FAB", 0x0F}, {"0A+1", 0x0A}, {"0A-1", 0x0A}};
    for (const auto &c : cases) {
        auto e = Dimmer();
        e->CfgPlus->SetValue(CfgPlusCode::DaliBallast0 - 6, 0x3300010D,
                             QStringLiteral("Desk\t #STATE=9906") + QString::fromLatin1(c.pairs) +
                                 QStringLiteral("A0FE"));
        TDaliLamp l(6);
        EXPECT_EQ(l.LoadDataFromElement(e.get()), 0x3300010D) << c.pairs;
        EXPECT_EQ(l.Name, QStringLiteral("Desk")) << c.pairs;
        EXPECT_EQ(l.Values[0x99], 0x06u | DaliValue::Valid) << c.pairs;
        EXPECT_EQ(l.Values[c.op], 0u) << c.pairs;
        EXPECT_EQ(l.Values[0xA0], 0u) << c.pairs; // nothing after the bad pair
    }
}

// What the installer confirmed but the bus does not hold yet (a group change, a pending move, the
// user flag) is kept with the records, so a new model still has it to write; the value pairs
// before it read as before.
TEST(DaliBusModel, UnwrittenChangesSurviveTheRecords)
{
    auto e = Dimmer();
    {
        TDALISEARCH s(e.get(), true);
        TDaliLamp &a2 = s.Lamps[2];
        a2.ShortAddr = 0x05;
        a2.ConfigState = 3;
        a2.Values[0x99] = 0x06 | DaliValue::Valid;
        s.LampConfigCmd(2, 0x02000100); // into G0, not written
        a2.LockShort = true;
        TDaliLamp &a5 = s.Lamps[5];
        a5.ShortAddr = 0x0B;
        a5.ConfigState = 3;
        a5.Name = QStringLiteral("five");
        s.LampConfigCmd(5, 0x0400000F); // to A7, not written
        s.MB2ToLamps();
        ASSERT_EQ(s.LampsChange, 2);
        s.SaveLampsToElement();
    }
    EXPECT_TRUE(e->CfgPlus->GetText(CfgPlusCode::DaliBallast0 - 2).startsWith("\t #STATE=9906"));
    TDALISEARCH again(e.get(), true);
    const TDaliLamp &a2 = again.Lamps[2];
    EXPECT_EQ(a2.Groups, 0x100u);
    EXPECT_EQ(a2.GroupsRead, 0u);
    EXPECT_TRUE(a2.LockShort);
    EXPECT_EQ(a2.Values[0x99], 0x06u | DaliValue::Valid);
    EXPECT_EQ(a2.ConfigState, 4); // a change waiting, not a collision with the controller's table
    EXPECT_EQ(again.GetLampSAState(2), 1);
    EXPECT_EQ(again.Lamps[7].OldShortAddr, 0x0B);
    EXPECT_EQ(again.Lamps[7].Name, "five");
    EXPECT_EQ(again.GetLampSAState(7), 2);
    EXPECT_EQ(again.GetLampSAState(5), 4);
    EXPECT_EQ(again.LampsChange, 2);
    EXPECT_EQ(again.LampsColission, 0);
    // Once the gear holds what was wanted, nothing more is kept.
    TDaliLamp written = a2;
    written.GroupsRead = written.Groups;
    written.LockShort = false;
    written.SaveDataToElement(e.get());
    EXPECT_EQ(e->CfgPlus->GetText(CfgPlusCode::DaliBallast0 - 2), "\t #STATE=9906");
}

TEST(DaliBusModel, ScanMergesWithTheKeptLamps)
{
    auto e = Dimmer();
    e->CfgPlus->SetValue(CfgPlusCode::DaliBallast0 - 2, 0x33000105, QStringLiteral("kept"));
    e->CfgPlus->SetValue(CfgPlusCode::DaliBallast0 - 4, 0x33000009, QStringLiteral("gone"));
    e->MemType6.Mem[16 + 4] = 0x81; // the controller has A2 in group 0
    e->MemType6.Mem[16 + 8] = 0x80;
    TDALISEARCH s(e.get(), true);
    s.SetLampScanState();
    EXPECT_EQ(s.Lamps[2].ConfigState, 7);
    EXPECT_EQ(s.Lamps[4].ConfigState, 7);
    for (int32_t slot : {2, 6}) {
        s.LampQueryResult(slot, 0x91, 0x20, 0xFF);
        EXPECT_EQ(s.Lamps[size_t(slot)].ConfigState, 6);
    }
    s.LampQueryResult(2, 0xC0, 0x20, 0x01);
    s.LampQueryResult(2, 0xC1, 0x20, 0x00);
    s.LampQueryResult(6, 0xC0, 0x20, 0x04);
    s.LampQueryResult(6, 0xC1, 0x20, 0x00);
    s.SetLampScanFin();
    EXPECT_EQ(s.Lamps[2].ConfigState, 3);
    EXPECT_EQ(s.Lamps[4].ConfigState, 1);
    EXPECT_EQ(s.Lamps[6].ConfigState, 3);
    EXPECT_TRUE(s.Lamps[6].NewLamp);
    EXPECT_EQ(s.Lamps[6].Groups, 0x400u);
    EXPECT_EQ(gearEntry(*e, 6), 0x85);
    EXPECT_EQ(s.Lamps[6].MB2CGConfig, 0x85);
    EXPECT_EQ(s.LampsLost, 1);
}

TEST(DaliBusModel, QueryResultsAndTheirLinkedCommands)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    TDaliLamp &l = s.Lamps[9];
    l.Values[42] = 0xF0 | DaliValue::ToWrite;
    s.LampQueryResult(9, 0xA1, 0x20, 0xFE); // QUERY MAX LEVEL answers SET MAX LEVEL's value
    EXPECT_EQ(l.Values[0xA1], 0xFEu | DaliValue::Valid);
    EXPECT_EQ(l.Values[42], 0xF0u);
    s.LampQueryResult(9, 0xA1, 0x80, 0);
    EXPECT_EQ(l.Values[0xA1], 0xFEu | DaliValue::Error);
    EXPECT_EQ(l.BWDCollCount, 1);
    s.LampQueryResult(9, 0x91, 0x10, 0);
    EXPECT_EQ(l.Values[0x91], DaliValue::NoAnswer);
    l.Values[0xE2] = DaliValue::ToRead;
    s.LampQueryResult(9, 0x99, 0x20, 8);
    EXPECT_EQ(l.Values[0xE2], 0u);
    s.SetClearPerVarChanged(9, 1);
    s.LampQueryResult(9, 0x22, 0x10, 0);
    EXPECT_FALSE(s.IsPerVarChanged());
}

class DaliMoves : public ::testing::Test {
protected:
    std::unique_ptr<TZRF8Element> e = Dimmer();
    std::unique_ptr<TDALISEARCH> s;

    void present(int32_t slot, const char *name, uint32_t groups = 0)
    {
        TDaliLamp &l = s->Lamps[size_t(slot)];
        l.ShortAddr = uint8_t(2 * slot + 1);
        l.ConfigState = 3;
        l.Groups = l.GroupsRead = groups;
        l.Name = QString::fromLatin1(name);
    }
    void SetUp() override { s = std::make_unique<TDALISEARCH>(e.get(), true); }
};

TEST_F(DaliMoves, MoveOntoAFreeAddress)
{
    present(5, "five");
    s->LampConfigCmd(5, 0x0400000F);
    EXPECT_EQ(s->Lamps[7].ShortAddr, 0x0F);
    EXPECT_EQ(s->Lamps[7].OldShortAddr, 0x0B);
    EXPECT_EQ(s->Lamps[7].Name, "five");
    EXPECT_EQ(s->Lamps[5].ShortAddr, 0xFF);
    EXPECT_EQ(s->GetLampSAState(7), 2);
    EXPECT_EQ(s->GetLampSAState(5), 4);
    s->LampWriteSAFin(7);
    EXPECT_EQ(s->Lamps[5].ShortAddr, 0);
    EXPECT_EQ(s->GetLampSAState(7), 0);
    EXPECT_EQ(s->GetFirstPerVarChanged(), 7);
}

TEST_F(DaliMoves, OccupantMovesAsideFirst)
{
    present(5, "five");
    present(7, "seven");
    present(0, "zero");
    s->LampConfigCmd(5, 0x04000F0F); // recommended A7 itself: never taken
    EXPECT_EQ(s->Lamps[1].Name, "seven");
    EXPECT_EQ(s->Lamps[1].OldShortAddr, 0x0F);
    EXPECT_EQ(s->Lamps[7].Name, "five");
    EXPECT_EQ(s->GetLampSAState(7), 3);
    EXPECT_EQ(s->GetLampSAState(1), 2);
    EXPECT_EQ(s->GetLampSAState(5), 4);
}

TEST_F(DaliMoves, MoveOntoAnOccupiedAddressIsRefusedWithoutAFreeSlot)
{
    for (int32_t i = 0; i < 64; ++i)
        present(i, i == 7 ? "seven" : "x", 0x100);
    s->LampConfigCmd(5, 0x0400000F);
    EXPECT_EQ(s->Lamps[7].Name, "seven");
    EXPECT_EQ(s->Lamps[7].ShortAddr, 0x0F);
    EXPECT_EQ(s->Lamps[5].ShortAddr, 0x0B);
    EXPECT_EQ(s->Lamps[7].Groups, 0x100u);
}

TEST_F(DaliMoves, GroupCommandsKeepTheRecordFlags)
{
    present(3, "three", 0x200);
    e->MemType6.Mem[16 + 6] = 0xC3; // locked, member of group 1
    s->MB2ToLamps();
    s->LampConfigCmd(3, 0x02000800); // wanted: group 3
    EXPECT_EQ(gearEntry(*e, 3), 0xC7);
    EXPECT_EQ(s->Lamps[3].Groups, 0x800u);
    EXPECT_EQ(s->Lamps[3].ConfigState, 4); // the gear still reports group 1
    s->LampConfigCmd(3, 0x03000082);       // adopt the gear's groups
    EXPECT_EQ(gearEntry(*e, 3), 0xC3);
    EXPECT_EQ(s->Lamps[3].ConfigState, 3);
}

TEST_F(DaliMoves, EraseOnlyLampsThatAreNotPresent)
{
    present(3, "three");
    s->Lamps[4].ConfigState = 1;
    s->Lamps[4].Name = QStringLiteral("lost");
    e->MemType6.Mem[16 + 8] = 0x80;
    s->LampConfigCmd(3, 0x01000000);
    EXPECT_EQ(s->Lamps[3].Name, "three");
    s->LampConfigCmd(4, 0x01000000);
    EXPECT_EQ(s->Lamps[4].ConfigState, 0);
    EXPECT_TRUE(s->Lamps[4].Name.isEmpty());
    EXPECT_EQ(gearEntry(*e, 4), 0);
}

} // namespace

namespace {

TEST(DaliReplyCache, TypesClearTheCopy)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    s.RCSetType(0x81, 0);
    EXPECT_EQ(s.RCType, 1);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(s.RCGetDataLow(i), 0xFFFFFFFFu);
    s.RCSetType(0x82, 0);
    s.RCSetData(3, 0x11, 0x22);
    s.RCSetType(2, 0); // the same type: nothing changes
    EXPECT_EQ(s.RCGetDataHigh(3), 0x22u);
    s.RCSetDataByte(3, 5, 0xAB);
    EXPECT_EQ(s.RCGetDataHigh(3), 0xAB22u);
    EXPECT_EQ(s.RCGetDataByte(3, 0), 0x11);
    EXPECT_EQ(s.RCGetDataLow(64), 0u);
}

TEST(DaliReplyCache, RecordRepliesAndTheShortAddressScan)
{
    auto e = Dimmer(8, 0x01);
    e->MemType6.Mem[16 + 10] = 0x83; // the controller has A5 in G1
    TDALISEARCH s(e.get(), true);
    TZRF8Object *ac = s.DaliACObject;
    s.RCSetType(0x82, 0);
    s.AState = 7;
    // Record 5: groups G1 (0x02), device type 6, linear curve, read, present, status 0x04;
    // physical minimum 1, min 2, max 254, power on 254.
    ac->MemSlaveState = HexBytes("DE0200"
                                 "05"
                                 "0200D604"
                                 "0102FEFE");
    s.ReceiveProcess(true);
    EXPECT_EQ(s.RCRecRead, 6);
    EXPECT_EQ(s.RCLastRec, 5);
    EXPECT_EQ(s.RCSAUsed(true), 1);
    EXPECT_EQ(s.RCSAGetRecIndex(0), 5);
    EXPECT_EQ(s.RCSAGetStatus(5), 4);
    const TDaliLamp &l = s.Lamps[5];
    EXPECT_EQ(l.GroupsRead, 0x200u);
    EXPECT_EQ(l.Values[0x99], 6u | DaliValue::Valid);
    EXPECT_EQ(l.Values[0xA1], 0xFEu | DaliValue::Valid);
    EXPECT_EQ(l.Values[0x90], 0x04u | DaliValue::Valid);
    EXPECT_EQ(l.ConfigState, 3);

    // A pair at record 63 keeps only record 63; top bytes of eight records from 60 stop at 63.
    s.RCRecStore(0x7F, 0x01020304, 0x05060708);
    EXPECT_EQ(s.RCGetDataLow(63), 0x01020304u);
    s.RCRecStore(0xBC, 0x44332211, 0x88776655);
    EXPECT_EQ(s.RCGetDataByte(60, 3), 0x11);
    EXPECT_EQ(s.RCGetDataByte(63, 3), 0x44);

    // The special bitmap of the scan marks A5... and A37 found while their records are empty.
    s.RCSetType(0x82, 0);
    EXPECT_EQ(s.RCSAGetStatus(5), 0);
    s.RCRecStore(0xF1, 0x20, 0x20);
    EXPECT_EQ(s.RCSAGetStatus(5), 1);
    EXPECT_EQ(s.RCSAGetStatus(37), 1);
    EXPECT_EQ(s.RCSAGetStatus(6), 0);
    s.RCSpecClear();
    EXPECT_EQ(s.RCSAGetStatus(5), 0);
}

TEST(DaliReplyCache, RandomAddressRecords)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    s.RCSetType(0x81, 0);
    s.RCRecStore(0, 0x0B123456, 0); // gear at A5
    s.RCRecStore(1, 0xFF654321, 0); // gear without short address
    s.RCRecStore(2, 0x10ABCDEF, 0); // an address byte that is not a short address
    EXPECT_EQ(s.RCRAUsed(), 0x010103u);
    EXPECT_EQ(s.Lamps[5].ConfigState, 6);
    EXPECT_EQ(s.RCRAGetStatus(5), 1);
    EXPECT_EQ(s.RCRAGetStatus(6), 0);
    s.Lamps[7].ConfigState = 1;
    EXPECT_EQ(s.RCRAGetStatus(7), -1);
}

} // namespace

namespace {

TEST(DaliReplyCache, ScanRecordWithADriverErrorEntersOnlyWhatWasReached)
{
    auto e = Dimmer(8, 0x01);
    TDALISEARCH s(e.get(), true);
    s.RCSetType(0x82, 0);
    s.AState = 7;
    // Gear at A9 present, status 0x04, groups 0x01/0x00, device type 6; the driver stopped at
    // step 0x12 (groups read, device type not).
    s.RCRecStore(9, 0x04860001, 0x92000000);
    const TDaliLamp &l = s.Lamps[9];
    EXPECT_EQ(l.Values[0x90], 0x04u | DaliValue::Valid);
    EXPECT_EQ(l.Values[0xC0], 0x01u | DaliValue::Valid);
    EXPECT_EQ(l.Values[0xC1], 0x00u | DaliValue::Valid);
    EXPECT_EQ(l.Values[0x99], 0u);
    EXPECT_EQ(l.Values[0xA3], 0u);
    EXPECT_EQ(l.BWDCollCount, 10);
    EXPECT_EQ(s.RCSAUsed(true), 1);
    EXPECT_EQ(s.RCSAUsed(false), 1);
}

// A record read completely carries the POWER ON LEVEL answer in the high word's top byte; a level
// of 128 or more (the DALI default is 254) sets the bit that marks an error in a record read only
// in part, and must not make the gear a read error, which the write run would leave out.
TEST(DaliReplyCache, CompletelyReadScanRecordIsNoErrorWhateverItsPowerOnLevel)
{
    for (const uint32_t powerOn : {0u, 127u, 128u, 200u, 254u, 255u}) {
        SCOPED_TRACE(powerOn);
        auto e = Dimmer(8, 0x01);
        TDALISEARCH s(e.get(), true);
        s.RCSetType(0x82, 0);
        s.AState = 7;
        // A7 read and present: status 0x04, device type 6, logarithmic curve, groups G1;
        // physical minimum 1, min 2, max 254.
        s.RCRecStore(7, 0x04C60002, powerOn << 24 | 0xFE0201);
        const TDaliLamp &l = s.Lamps[7];
        EXPECT_EQ(l.BWDCollCount, 0);
        EXPECT_EQ(l.Values[0xA3], powerOn | DaliValue::Valid);
        EXPECT_EQ(l.Values[0xA1], 0xFEu | DaliValue::Valid);
        EXPECT_EQ(l.Values[0x99], 6u | DaliValue::Valid);
        EXPECT_EQ(l.Values[0xEE], 0u | DaliValue::Valid);
        EXPECT_EQ(l.GroupsRead, 0x200u);
        EXPECT_EQ(s.RCSAGetStatus(7), 3);
        EXPECT_GE(l.ConfigState, 3);
    }
}

} // namespace

namespace {

TEST(DaliForwardBatch, CreatedFromTextOrRefused)
{
    auto e = Dimmer(8, 0x03);
    TDALISEARCH s(e.get(), true);
    const uint32_t h = s.RCFWDCreateByStr(-1, "E0830000A003060800000000");
    EXPECT_EQ(h & ~0x1Fu, 0x83E0u);
    EXPECT_GE(h & 0x1F, 0x10u);
    EXPECT_EQ(s.RCFWDWriteData[1], 0x080603A0u);
    EXPECT_EQ(s.RCType, 3);
    const auto before = s.RCFWDWriteData;
    EXPECT_EQ(s.RCFWDCreateByStr(-1, "E0830000A00306080000000"), 0u);
    EXPECT_EQ(s.RCFWDCreate(-1, 0x1234, 0, 0), 0u); // not a batch header
    EXPECT_EQ(s.RCFWDWriteData, before);
    // Send indexes run 0x11 ... 0x1F, 0x10, ...
    const uint32_t next = s.RCFWDCreate(-1, 0, 0, 0);
    EXPECT_EQ(next & 0x1F, 0x10 | (((h & 0x1F) + 1) & 0x0F));
    EXPECT_EQ(TDALISEARCH::RCFWDMakroReadTable(3), 0x90);
    EXPECT_EQ(TDALISEARCH::RCFWDMakroReadTableIndex(0xA8), 10);
    EXPECT_EQ(TDALISEARCH::RCFWDMakroReadTableIndex(0x22), -1);
    EXPECT_EQ(TDALISEARCH::RCFWDMakro8Table(16), 0xFA);
}

TEST(DaliForwardBatch, HeaderRecordsResultsAndBackwardBytes)
{
    auto e = Dimmer(8, 0x03);
    TDALISEARCH s(e.get(), true);
    TZRF8Object *ac = s.DaliACObject;
    ASSERT_EQ(s.RCFWDMaxCount, 56);
    s.Lamps[1].ShortAddr = 0x03;
    s.Lamps[1].ConfigState = 3;
    const uint32_t h = s.RCFWDCreate(1, 0, 0x080000A0, 0); // QUERY ACTUAL LEVEL, a query, to A1
    EXPECT_EQ(s.RCFWDWriteData[1], 0x080003A0u);
    EXPECT_EQ(s.RCFWDProcess(true), h);
    ASSERT_EQ(ac->CMD.size(), 14u);
    EXPECT_EQ(ac->CMD[2], uint8_t(h));
    ac->CMD.clear();

    s.RCRecStore(0x00, 0, 0); // the header's echo
    EXPECT_EQ(s.RCFWDWriteData[0] & 0xE0, 0u);
    const uint32_t read0 = s.RCFWDProcess(false);
    EXPECT_EQ(read0, h & 0x1F);             // read record 0
    s.RCRecStore(0x00, 0x280003A0, 0x20C8); // backward frame, 200
    EXPECT_EQ(s.Lamps[1].Values[0xA0], 0xC8u | DaliValue::Valid);
    EXPECT_EQ(s.RCGetDataByte(56, 0), 0xC8);
    EXPECT_EQ(s.RCFWDProcess(false), (h & 0x1F) | 1u << 24); // read record 1
    s.RCRecStore(0x01, 0, 0);                                // empty: the batch had one record
    EXPECT_EQ(s.RCFWDcount, 1);
    EXPECT_EQ(s.RCFWDProcess(false), 0xFF000000u);

    // Results of eight records at once, backward bytes from their store.
    s.RCFWDCreate(-1, 0, 0x08000390, 0);
    s.RCRecStore(0x00, 0, 0);
    s.RCRecStore(0x00, 0x08000390, 0);
    s.RCRecStore(0x01, 0, 0);
    EXPECT_EQ(s.RCFWDProcess(false) >> 24, 0u); // count 1: the results of record 0 (b3 0)
    s.RCRecStore(0x80, 0x20, 0);
    EXPECT_EQ(s.RCFWDProcess(false) >> 24, 0u); // its backward byte
    s.RCRecStore(0x38, 0x04, 0);
    EXPECT_EQ(s.Lamps[1].Values[0x90], 0x04u | DaliValue::Valid);
    EXPECT_EQ(s.RCFWDProcess(false), 0xFF000000u);
}

} // namespace

namespace {

TEST(DaliReplyCache, RandomAddressSearchGivesMissingAndDuplicateGearNewAddresses)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    s.Lamps[0].ConfigState = 3; // A0 in use in the bus model
    s.RCSetType(0x81, 0);
    s.RCRecStore(0, 0x03111111, 0xFFFFFFFF); // A1
    s.RCRecStore(1, 0xFF222222, 0xFFFFFFFF); // no address
    s.RCRecStore(2, 0x03333333, 0xFFFFFFFF); // A1 again: a duplicate
    s.RCRecStore(3, 0x07444444, 0xFFFFFFFF); // A3
    EXPECT_EQ(s.RCRAGetScanStatus(9), 0x01010204);
    EXPECT_EQ(s.RCRAGetScanStatus(1), 2);
    EXPECT_EQ(s.RCRAGetScanStatus(3), 1);
    EXPECT_EQ(s.RCRASearchNewSA(0), 0x01); // A0: no record holds it
    EXPECT_EQ(s.RCRASearchNewSA(1), 0x05); // free in the bus model too
    EXPECT_EQ(s.RCRAAssignSA(1), 2);
    EXPECT_EQ(s.RCGetDataHigh(1) >> 24, 0x05u);
    EXPECT_EQ(s.RCGetDataHigh(2) >> 24, 0x09u);
    EXPECT_EQ(s.RCGetDataHigh(0), 0x00030000u); // analysed: its own address, no table record
    EXPECT_EQ(s.RCRAGetScanStatus(4), 2);
    EXPECT_EQ(s.RCRAGetScanStatus(2), 0);
}

} // namespace

namespace {

// The records each forward macro stands for (descriptor, data): what the driver will send and
// what the copy mirrors. Low word: opcode, address byte, device type, flags (24-bit, preset,
// twice, query); high word: DTR value in bits 16-31.
TEST(DaliForwardMacro, RecordsOfEachMacro)
{
    using R = std::vector<std::pair<uint32_t, uint32_t>>;
    const struct {
        const char *what;
        uint32_t descriptor, data;
        R records;
    } cases[] = {
        {"macro 0: two opcodes, the query marked", 0x20060300, 0x05A0, {{0x080603A0, 0}, {0x00060305, 0}}},
        {"macro 0: the count bounds the opcodes", 0x00060300, 0x05A0, {}},
        {"macro 1: four of the read set, one extra",
         0x10060301,
         0xA8,
         {{0x08060397, 0}, {0x080603A4, 0}, {0x08060399, 0}, {0x08060390, 0}, {0x080603A8, 0}}},
        {"macro 4: G1 added, G3 removed, groups read back",
         0x00060304,
         0x000A0002,
         {{0x04060361, 0}, {0x04060373, 0}, {0x080603C0, 0}, {0x080603C1, 0}}},
        {"macro 5: the target freed, the gear moved, its status and group",
         0x00060305,
         0x00048205,
         {{0x06000380, 0x00FF0000},
          {0x06000580, 0x00030000},
          {0x08060390, 0},
          {0x04060362, 0},
          {0x080603C0, 0},
          {0x080603C1, 0}}},
        {"macro 5: no old address, only the status", 0x00060305, 0, {{0x08060390, 0}}},
        {"macro 6: memory read from DTR1:DTR0",
         0x00000306,
         0x02010003,
         {{0x0A0003C5, 0x02010000}, {0x080003C5, 0}, {0x080003C5, 0}}},
        {"macro 7: device types and the extended versions",
         0x20000307,
         0x140,
         {{0x08000399, 0}, {0x080003A7, 0}, {0x080603FF, 0}, {0x080803FF, 0}}},
        {"macro 8: colour temperature, then ACTIVATE",
         0x00080208,
         0x01720005,
         {{0x020803E7, 0x01720000}, {0x000803E2, 0}}},
        {"macro 8: a DTR2 value first, no ACTIVATE",
         0x00080208,
         0x0123C806,
         {{0x0000C5C8, 0}, {0x020803EA, 0x01230000}}},
        {"macro 8: a level after the command",
         0x00080208,
         0x0100C801,
         {{0x020803E0, 0x01000000}, {0x000002C8, 0}, {0x000803E2, 0}}},
        {"macro 8: colour queries of the table", 0x00080208, 0x12, {{0x080803FF, 0}, {0x080803F9, 0}}},
        {"macro 8: a colour value through DTR0", 0x00080208, 0x02000010, {{0x0A0803FA, 0x00020000}, {0x08000398, 0}}},
        {"macro 8: nothing from entry 32 on", 0x00080208, 0x20, {}},
        {"macro 9: one opcode to A56 and A63, A64 does not exist",
         0x7806A009,
         0x181,
         {{0x080671A0, 0}, {0x08067FA0, 0}}},
        {"macro 10: a DTR value in every record",
         0x06002A0A,
         0x00C80009,
         {{0x0600012A, 0x00C80000}, {0x0600072A, 0x00C80000}}},
        {"unknown macro", 0x0000030B, 0xFF, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        R got;
        for (const DaliRCRecord &r : TDALISEARCH::RCFWDMakroRecords(c.descriptor, c.data, 32))
            got.emplace_back(r.low, r.high);
        EXPECT_EQ(got, c.records);
    }
    // A full driver keeps only what fits.
    EXPECT_EQ(TDALISEARCH::RCFWDMakroRecords(0x00000304, 0xFFFF0000, 10).size(), 10u);
    EXPECT_EQ(TDALISEARCH::RCFWDMakroRecords(0x00000304, 0x00030000, 4).size(), 2u); // no room to read back
}

// A macro for a slot takes the slot's target and its pending change; the header goes out once,
// the driver's echo brings record 0, the other records are mirrored from the macro, and the
// results and backward bytes then reach the slot.
TEST(DaliForwardMacro, GroupChangeOfASlotFromHeaderToResults)
{
    auto e = Dimmer(8, 0x03);
    TDALISEARCH s(e.get(), true);
    TZRF8Object *ac = s.DaliACObject;
    TDaliLamp &l = s.Lamps[2];
    l.ShortAddr = 0x05;
    l.ConfigState = 4;
    l.Values[0x99] = 6 | DaliValue::Valid;
    l.GroupsRead = 0x0600; // G1, G2
    l.Groups = 0x0A00;     // G1, G3

    const uint32_t h = s.RCFWDCreateMakro(2, 4, 0);
    EXPECT_EQ(h, 0x00E083FFu);
    EXPECT_EQ(s.RCFWDWriteData[1], 0x00060504u);
    EXPECT_EQ(s.RCFWDWriteData[2], 0x000C0008u); // G2 and G3 change, G3 wanted
    EXPECT_EQ(s.RCFWDProcess(true), h);
    EXPECT_EQ(ac->CMD, HexBytes("0DFEFF83E000040506000800"
                                "0C00"));
    ac->CMD.clear();

    // The echo: the driver's record 0 (REMOVE FROM GROUP 2, sent twice, no result yet).
    s.RCRecStore(0x00, 0x04060572, 0);
    EXPECT_EQ(s.RCFWDcount, 4);
    EXPECT_EQ(s.RCFWDsetMask, 0x0Fu);
    EXPECT_EQ(s.RCGetDataLow(1), 0x04060563u); // ADD TO GROUP 3
    EXPECT_EQ(s.RCGetDataLow(3), 0x080605C1u);
    EXPECT_EQ(s.RCFWDProcess(true), 0x80000000u | 0x1F); // results of records 0-7
    EXPECT_EQ(ac->CMD, HexBytes("05FE1F000080"));
    ac->CMD.clear();
    s.RCRecStore(0x80, 0x08081414, 0); // the group commands done, the queries still waiting
    EXPECT_EQ(s.RCFWDfinMask, 0x03u);
    s.RCRecStore(0x80, 0x28281414, 0); // both queries answered
    EXPECT_EQ(s.RCFWDfinMask, 0x0Fu);
    EXPECT_EQ(s.RCFWDProcess(false), 0x38000000u | 0x1F); // backward bytes of records 0-7
    s.RCRecStore(0x38, 0x000A0000, 0x00);
    EXPECT_EQ(l.GroupsRead, 0x0A00u);
    EXPECT_EQ(l.Values[0xC0], 0x0Au | DaliValue::Valid);
    EXPECT_EQ(s.RCFWDProcess(false), 0xFF000000u);
}

TEST(DaliForwardMacro, AMoveTakesThePendingOldAddressAndFinishesTheMove)
{
    auto e = Dimmer(8, 0x03);
    TDALISEARCH s(e.get(), true);
    // A3's gear waits to move to A6 and join G4.
    s.Lamps[3].ShortAddr = DaliSlot::Moved;
    TDaliLamp &l = s.Lamps[6];
    l.ShortAddr = 0x0D;
    l.OldShortAddr = 0x07;
    l.ConfigState = 4;
    l.Groups = 0x1000;
    s.RCFWDCreateMakro(6, 5, 0);
    EXPECT_EQ(s.RCFWDWriteData[1], 0x00000D05u);
    EXPECT_EQ(s.RCFWDWriteData[2], 0x00101407u);
    s.RCFWDProcess(true);
    s.DaliACObject->CMD.clear();
    s.RCRecStore(0x00, 0x06000780, 0x000D0000); // SET SHORT ADDRESS A3 -> A6
    EXPECT_EQ(s.RCGetDataLow(1), 0x08000D90u);
    EXPECT_EQ(s.RCGetDataLow(2), 0x04000D64u);
    // Record 0 done without a backward frame: the gear took its address.
    s.RCRecStore(0x80, 0x08040816, 0x08);
    EXPECT_EQ(l.OldShortAddr, 0);
    EXPECT_EQ(s.Lamps[3].ShortAddr, 0);
    EXPECT_TRUE(s.SetClearPerVarChanged(6, -1));
}

// One request sent and waited for: the frame goes out once, a busy channel waits, a missing
// result sends it again, the result forgets the request and, when asked, ends the work.
TEST(DaliChannel, RequestStepSendsWaitsAndAnswers)
{
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    TZRF8Object *ac = s.DaliACObject;
    s.NewRqDaliCmd = 0x0AC8; // A5: level 200
    EXPECT_EQ(s.DaliRqStep(0x17, 20), -2);
    EXPECT_EQ(ac->CMD.size(), 5u);
    EXPECT_EQ(ac->CMD[3], 0x0A);
    EXPECT_EQ(ac->CMD[4], 0xC8);
    EXPECT_TRUE(s.SearchProgress.visible);
    EXPECT_EQ(s.SearchProgress.position, 20);
    EXPECT_EQ(s.DaliRqStep(0x17, 20), 0); // still on its way
    s.NewRqDaliCmd = 0x0B05;
    EXPECT_EQ(s.DaliRqStep(0x17, 20), -3); // busy with another frame
    s.NewRqDaliCmd = 0x0AC8;

    // Answered without a result (a stale sequence): sent again.
    ac->CMD.clear();
    ac->MemStateState = MemState::Read;
    const int32_t seq = s.DaliCmd[0];
    ac->MemSlaveState = {uint8_t((seq + 1) & 0x0F), 0x10, 0};
    s.ReceiveProcess(true);
    EXPECT_EQ(s.DaliRqStep(0x17, 20), -1);
    ASSERT_EQ(ac->CMD.size(), 5u);
    EXPECT_EQ(s.DaliCmd[0], (seq + 1) % 16);

    ac->CMD.clear();
    ac->MemStateState = MemState::Read;
    ac->MemSlaveState = {uint8_t(s.DaliCmd[0]), 0x10, 0};
    s.ReceiveProcess(true);
    EXPECT_EQ(s.DaliRqStep(0x17 | 0x40, 90), 0x1000);
    EXPECT_EQ(s.NewRqDaliCmd, 0);
    EXPECT_EQ(s.DaliCmd[2], 0xFF);
    EXPECT_EQ(s.AState, 2);
    EXPECT_EQ(s.SearchProgress.position, 100);

    // Lamps waiting to save their persistent variables are saved first.
    s.SetClearPerVarChanged(4, 1);
    s.SearchFinish(true);
    EXPECT_EQ(s.AState, 0x2200);
    EXPECT_EQ(s.SearchProgress.text, "DALIConfig/SavePerVar");
}

} // namespace

namespace {

// The English language file for the texts of a test; no language after it.
struct EnglishTexts {
    EnglishTexts()
    {
        auto doc = std::make_unique<pugi::xml_document>();
        EXPECT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
    }
    ~EnglishTexts() { LngSetDocument(nullptr); }
};

TEST(DaliBusModel, HintOfASlotNamesItsStateMoveErrorsAndGroups)
{
    EnglishTexts en;
    TDaliLamp l(5);
    l.Name = "Hall";
    l.ShortAddr = 0x0B;
    l.ConfigState = 4;
    l.Groups = 0x0900;     // G0, G3
    l.GroupsRead = 0x0100; // G0
    QString t;
    l.GetHintString(7, "\n", t);
    EXPECT_EQ(t, "Hall\rA5 : Present, changed.\r");
    l.GetHintString(0x28, "\n", t);
    EXPECT_EQ(t, "Status: Present, changed.\r\nGroup: G0,G3\nGroup in CG: G0!");

    // A move waiting, read errors, and the controller table in another group.
    l.OldShortAddr = 0x0F;
    l.BWDCollCount = 10;
    l.ACHasMB2 = true;
    l.MB2CGConfig = 0x85; // in use, G2
    l.GetHintString(0x41, " | ", t);
    EXPECT_EQ(t, "A5 \r | Short address: A5<<A7 | Read error! (10) | Group in AC: G2!");
    l.MB2CGConfig = 0x81; // G0: only one group, the wanted are G0 and G3
    l.GetHintString(0x40, "|", t);
    EXPECT_TRUE(t.contains("Group in AC: G0!"));
    l.Groups = 0x0100;
    l.GetHintString(0x40, "|", t);
    EXPECT_FALSE(t.contains("Group in AC")); // agrees with the table
    EXPECT_EQ(TDaliLamp::StateGridText(7), "7-SCAN VALID");
    EXPECT_EQ(TDaliLamp::StateHintText(8), "");
}

TEST(DaliBusModel, AddressPanelCellsByStateAndByCache)
{
    EnglishTexts en;
    auto e = Dimmer();
    TDALISEARCH s(e.get(), true);
    const TDaliColor silver{0xC0, 0xC0, 0xC0}, black{0, 0, 0}, red{0xFF, 0, 0}, lime{0, 0xFF, 0},
        fuchsia{0xFF, 0, 0xFF}, white{0xFF, 0xFF, 0xFF}, yellow{0xFF, 0xFF, 0}, blue{0, 0, 0xFF};
    s.Lamps[1].ConfigState = 3;
    s.Lamps[1].ShortAddr = 0x03;
    s.Lamps[1].LockShort = true;
    s.Lamps[2].ShortAddr = DaliSlot::Moved;
    s.Lamps[3].ConfigState = 5;
    s.Lamps[3].BWDCollCount = 1;
    s.Lamps[4].ConfigState = 1;
    EXPECT_EQ(s.AddrUsedPanelCell(0, 0).brush, silver);
    const TDaliAddrCell present = s.AddrUsedPanelCell(1, 0);
    EXPECT_EQ(present.brush, lime);
    EXPECT_TRUE(present.ellipse);
    EXPECT_EQ(present.pen, black);
    EXPECT_TRUE(present.hint.startsWith("\rA1 : Present\r"));
    EXPECT_EQ(s.AddrUsedPanelCell(2, 0).brush, black); // moved away, not yet written
    EXPECT_EQ(s.AddrUsedPanelCell(3, 0).brush, fuchsia);
    EXPECT_EQ(s.AddrUsedPanelCell(3, 0).pen, red);
    EXPECT_EQ(s.AddrUsedPanelCell(64, 0), TDaliAddrCell{});

    // During the cached scan: read gear of device type 6 with each curve, gear only seen, lost.
    s.RCSetType(0x82, 0);
    s.RCRecStore(5, 0x00C60000, 0); // read, device type 6, logarithmic
    s.RCRecStore(6, 0x00D60000, 0); // read, device type 6, linear
    s.RCRecStore(7, 0x00800000, 0); // answered, not yet read
    s.RCRecStore(8, 0x00C20000, 0); // read, another device type
    EXPECT_EQ(s.AddrUsedPanelCell(5, 1).brush, blue);
    EXPECT_TRUE(s.AddrUsedPanelCell(5, 1).ellipse);
    EXPECT_EQ(s.AddrUsedPanelCell(6, 1).brush, lime);
    EXPECT_EQ(s.AddrUsedPanelCell(7, 1).brush, white);
    EXPECT_EQ(s.AddrUsedPanelCell(8, 1).brush, yellow);
    EXPECT_EQ(s.AddrUsedPanelCell(4, 1).brush, red); // known but lost
    EXPECT_EQ(s.AddrUsedPanelCell(9, 1).hint, "A9\r");
    // During the random-address search: an address a record holds.
    s.RCSetType(0x81, 0);
    s.RCRecStore(0, 0x15123456, 0xFFFFFFFF); // A10
    EXPECT_EQ(s.AddrUsedPanelCell(10, 2).brush, white);
    EXPECT_EQ(s.AddrUsedPanelCell(11, 2).brush, silver);

    EXPECT_EQ(TDALISEARCH::AddrUsedPanelPos(23, 0, 2, 3, 20, 10), std::make_pair(2 + 22 * 3, 3 + 13 * 2));
    EXPECT_EQ(TDALISEARCH::AddrUsedPanelPos(23, 8, 2, 3, 20, 10), std::make_pair(2 + 22 * 7, 3 + 13 * 2));
}

} // namespace
