// What the gateway window keeps in the project and rebuilds from it when it opens again.
#include "devices/gateways/ip/PCBSetupModel.h"
#include "gw_test_util.h"

#include <gtest/gtest.h>

namespace {

// Builds the gateway element that the tests share as their project storage. The count is narrowed
// to a byte, so it has to stay within 0 to 255. Passing 0 gives the gateway without object zero
// that one test below needs.
std::unique_ptr<TZRF8Element> Gateway(int32_t channels)
{
    auto e = std::make_unique<TZRF8Element>(nullptr, 1);
    e->ID = 0xE00042;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->ObjNum = uint8_t(channels);
    e->IDNum = uint8_t(channels);
    // Runs last because the ID and both counts have to be set before the objects are brought into
    // line with them.
    e->CheckObjectCount(true, true, false);
    return e;
}

} // namespace

// Model a writes into the element and a fresh model b reads from it. The two share no other state,
// so whatever b shows has been through the project.
TEST(GwProjectState, SaveAndReopenRebuildsTheState)
{
    TGwAuthoredFolder folder;
    auto gw = Gateway(4);
    TPCBSetupModel a(*gw, nullptr);
    a.SetGwAppVariant(11, 24);
    ASSERT_TRUE(a.MapFits());
    // A reference, not a copy: the writes below land in the image that a saves.
    TGwRegImage &img = a.ModbusTemp;
    img.SetImageLong(88, 0x00E00042);
    img[91] = 0x14;
    img[96] = 3;
    img[98] = 0x0B;
    for (int32_t i = 0; i < 11; ++i)
        img[50 + i] = uint16_t(i + 1);
    img[74] = 1;
    img.SetImageLong(100, 0x02210100);
    img.SetImageLong(888, 0x12345678);
    a.VisibilityIndex = 2;
    a.UnitIDText = QStringLiteral("3");
    a.IPAddressText = QStringLiteral("10.0.0.5:1502");
    // Has to precede the save, since the mark travels in the top byte of the value stored under
    // -21.
    a.ShowChangedMark(1);
    a.SaveGwStateToProject();

    // Sub-channels are numbered one above their register: variant register 90 is found as 91, the
    // pair at 888 as 889.
    const TZRF8Object *o0 = gw->Objects;
    EXPECT_EQ(TZRF8SubChannel::Find(o0->SubChannel, 91)->Popis, QStringLiteral("Variant: 11"));
    EXPECT_EQ(TZRF8SubChannel::Find(o0->SubChannel, 93)->Popis, QStringLiteral("Version: 2.4"));
    EXPECT_EQ(TZRF8SubChannel::Find(o0->SubChannel, 92)->Popis, QStringLiteral("HW: TR_IP"));
    EXPECT_EQ(TZRF8SubChannel::Find(o0->SubChannel, 51)->Popis, QStringLiteral("NumOfK5X;1;2;3;4;5;6;7;8;9;10;11;"));
    EXPECT_EQ(TZRF8SubChannel::Find(o0->SubChannel, 889)->ObjType, 0x12345678);
    // Four bytes from the top: mark 1, register 91 (0x14), variant 11, version 24, together
    // 0x01140B18.
    EXPECT_EQ(uint32_t(gw->CfgPlus->GetValue(-21)), (1u << 24) | (0x14u << 16) | (11u << 8) | 24u);
    EXPECT_TRUE(gw->CfgPlus->GetText(-21).startsWith(QStringLiteral("00000000;000400FE;MapOfK5X=16;8;8;32;16;8;8;;")));

    TPCBSetupModel b(*gw, nullptr);
    b.LoadGwStateFromProject();
    EXPECT_EQ(b.ModbusAppVariant, 11);
    EXPECT_EQ(b.ModbusAppVersion, 24);
    EXPECT_TRUE(b.MapFits());
    EXPECT_EQ(b.UnitIDText, QStringLiteral("3"));
    EXPECT_EQ(b.IPAddressText, QStringLiteral("10.0.0.5:1502"));
    EXPECT_EQ(b.VisibilityIndex, 2);
    EXPECT_EQ(b.ChangedBits, 1u);
    EXPECT_TRUE(b.ChangeFrameVisible);
    // 89, 101 and 889 are the second words of pairs, so a pair restored only by half fails here.
    for (int32_t r : {50, 55, 60, 88, 89, 91, 96, 98, 74, 100, 101, 888, 889})
        EXPECT_EQ(b.ModbusTemp[r], img[r]) << "register " << r;
    EXPECT_EQ(b.ModbusTemp[90], 11);
    EXPECT_EQ(b.ModbusTemp[92], 24);
    EXPECT_EQ(b.ModbusTemp[94], 2); // the stored index; the write puts index + 1 there again
}

TEST(GwProjectState, PairsBeyondTheCommonRangeAreKept)
{
    TGwProgramFolder pf(QByteArray(R"(<gateway><variants>
        <variant1 vermin="10" vermax="10"><mbobj type="12" count="4" cfgaddr="880" cfgstep="6"/></variant1>
        </variants></gateway>)"));
    auto gw = Gateway(1);
    TPCBSetupModel a(*gw, nullptr);
    a.SetGwAppVariant(1, 10);
    // The block spans 4 x 6 = 24 words, 880 to 903, which makes 902 the last register where a pair
    // can start.
    ASSERT_EQ(a.Map.MBObj(12).ConfigOffset, 880);
    // 888 lies in the common range, 890 starts the first pair of the block's rule, 902 is its last.
    for (int32_t r : {888, 890, 892, 902})
        a.ModbusTemp.SetImageLong(r, 0x00010000u + uint32_t(r));
    a.SaveGwStateToProject();

    TPCBSetupModel b(*gw, nullptr);
    b.LoadGwStateFromProject();
    for (int32_t r : {888, 890, 892, 902})
        EXPECT_EQ(b.ModbusTemp.GetImageLong(r), 0x00010000u + uint32_t(r)) << "pair " << r;
}

TEST(GwProjectState, WithoutObjectZeroOnlyTheChangeMarkIsKept)
{
    TGwAuthoredFolder folder;
    auto gw = Gateway(0);
    TPCBSetupModel a(*gw, nullptr);
    a.SetGwAppVariant(11, 24);
    a.ModbusTemp.SetImageLong(100, 0x02210100);
    a.ShowChangedMark(4);
    a.SaveGwStateToProject();
    // Variant 11 and version 24 were applied, yet the lower three bytes stay zero: 0x04000000.
    EXPECT_EQ(uint32_t(gw->CfgPlus->GetValue(-21)), 4u << 24);

    TPCBSetupModel b(*gw, nullptr);
    b.LoadGwStateFromProject();
    EXPECT_EQ(b.ChangedBits, 4u);
    EXPECT_EQ(b.ModbusAppVariant, 0);
    EXPECT_EQ(b.ModbusTemp.GetImageLong(100), 0u);
}

TEST(GwProjectState, ListenedTransmittersKeepTheirTicks)
{
    TZRF8Elements list;
    auto gwOwned = Gateway(4);
    TZRF8Element *tx = AddDevice(list, 0x400900, {96, 97});
    tx->CMDIMode = 3;
    AddDevice(list, 0x210100, {1}); // a receiver: not listed

    TPCBSetupModel a(*gwOwned, &list);
    a.LoadListenList();
    ASSERT_EQ(a.ListenList.size(), 2u);
    // Nothing has been saved yet, so ticked is the default.
    for (auto &i : a.ListenList)
        EXPECT_TRUE(i.Checked);
    a.ListenList[0].Checked = false;
    // Copied out because b builds a list of its own, where entries can be matched by code only.
    const uint32_t unticked = a.ListenList[0].Code;
    a.SaveListenList();

    // Added after the save, so its code has no stored tick and must come up ticked, as the third
    // entry.
    TZRF8Element *later = AddDevice(list, 0x400A00, {98});
    later->CMDIMode = 3;
    TPCBSetupModel b(*gwOwned, &list);
    b.LoadListenList();
    ASSERT_EQ(b.ListenList.size(), 3u);
    for (auto &i : b.ListenList)
        EXPECT_EQ(i.Checked, i.Code != unticked) << i.Text.toStdString();
}
