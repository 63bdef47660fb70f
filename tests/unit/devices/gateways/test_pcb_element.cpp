// The IP gateway's element: its type name from the hardware the window stored, the stored facts
// read without the window, and its channel kinds.
#include "devices/gateways/PCBElement.h"
#include "model/Object.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TZRF8ElementPCB> Gateway()
{
    auto e = std::make_unique<TZRF8ElementPCB>();
    e->ID = 0xE00040;
    e->ObjNum = e->IDNum = 4;
    e->CheckObjectCount(true, true, false);
    const int32_t types[4] = {77, 104, 92, 25};
    int i = 0;
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        o->ObjType = types[i++];
    return e;
}

} // namespace

TEST(PCBElement, HardwareTypeFromTheStoredApplication)
{
    struct Case {
        int32_t variant, version, hw; // hw stored by the window (sub-channel 92), 0 none
        uint32_t expected;
    } const cases[] = {{0, 21, 0, 0x28}, {0, 24, 0, 0x14}, {10, 11, 0, 0x14},   {12, 10, 0, 0x28},
                       {45, 3, 0, 0x28}, {11, 24, 0, 0},   {11, 24, 0x28, 0x28}};
    for (const Case &c : cases) {
        auto gw = Gateway();
        gw->Objects->SetSubChannel(91, c.variant, QString());
        gw->Objects->SetSubChannel(93, c.version, QString());
        if (c.hw)
            gw->Objects->SetSubChannel(92, c.hw, QString());
        EXPECT_EQ(gw->GetAppValue(106, 0), c.expected) << c.variant << "/" << c.version;
    }
    // The status word of the window wins over the sub-channels.
    auto gw = Gateway();
    gw->CfgPlus = std::make_unique<TZRF8SubChannelCache>();
    gw->CfgPlus->SetValue(-21, int32_t(0x01140B18), QStringLiteral("00000000;000400FE;MapOfK5X=16;"));
    EXPECT_EQ(gw->GetAppValue(106, 0), 0x14u);
    EXPECT_EQ(gw->GetAppValue(104, 0), 0x18u);
    EXPECT_EQ(gw->GetAppValue(105, 0), 0x0Bu);
    EXPECT_EQ(gw->GetAppValue(103, 0), 0x01u);
    EXPECT_EQ(gw->GetAppValue(122, 0), 0x0004u);
    EXPECT_EQ(gw->GetAppValue(120, 0xFF), 0xFEu);
    gw->Objects->SetSubChannel(89, 0x01E00040, QString());
    EXPECT_EQ(gw->GetAppValue(200, 0), 0xE00040u);
}

TEST(PCBElement, NamesAndChannelKinds)
{
    auto gw = Gateway();
    EXPECT_EQ(gw->Nazev(63, false), QStringLiteral("K5 TR IP, K5 HUV DIN")); // no language file: defaults
    gw->Objects->SetSubChannel(93, 21, QString());
    EXPECT_EQ(gw->Nazev(63, false), QStringLiteral("K5 HUV DIN"));
    EXPECT_EQ(gw->Nazev(100, false), QStringLiteral("?"));
    // Its name stays in the project: the name memory counts as read.
    gw->MemOBJName.Mem.assign(160, 0);
    gw->MemOBJName.Length = 160;
    gw->MemOBJName.State = MemState::Changed;
    EXPECT_EQ(gw->NastavNazev(0, QStringLiteral("x")), -1);
    gw->NastavNazev(-1, QStringLiteral("Gateway"));
    EXPECT_EQ(gw->MemOBJName.State, MemState::Read);

    TZRF8Object *ch[4];
    int i = 0;
    for (TZRF8Object *o = gw->Objects; o; o = o->Dalsi)
        ch[i++] = o;
    EXPECT_EQ(gw->DejTyp(ch[0], true), 77);
    EXPECT_EQ(gw->DejTyp(ch[1], false), 1);
    EXPECT_EQ(gw->DejTyp(ch[3], false), -1); // transmitted data not switched on
    ch[3]->MemConfig = {25, 0x90};
    EXPECT_EQ(gw->DejTyp(ch[3], false), 14);
    EXPECT_EQ(gw->DejTyp(ch[3], true), 25);
    EXPECT_EQ(gw->GenerujCfgProGrafiku(ch[3]), 0x0313130E);
    EXPECT_EQ(gw->GenerujCfgProGrafiku(ch[0]), -1);
}
