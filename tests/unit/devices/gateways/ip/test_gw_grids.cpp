// The project's devices as gateway objects: row codes of every object type, slots found in a
// read image, and the image built back from the grids.
#include "devices/gateways/ip/GwGrids.h"
#include "gw_test_util.h"

#include <gtest/gtest.h>

namespace {

// The map is returned by value and the temporary folder is deleted on return, so the map has to be
// complete before then. The load is checked with EXPECT_GT because the ASSERT macros need a
// function that returns void; a failed load is reported, but the test goes on.
TK5TRIPCfgRegMap AuthoredMap(int32_t variant, int32_t version)
{
    QTemporaryDir data;
    TK5TRIPCfgRegMap m;
    EXPECT_GT(LoadGwVariants(m, variant, version, AuthoredPlace(data.path())), 0);
    return m;
}

// Rows are numbered from 1, so 0 can stand for "not found". Callers check the result before they
// use it as a row number. The first row whose name cell matches wins.
int32_t FindRowNamed(const TGwObjectGrid &g, const QString &name)
{
    for (int32_t r = 1; r <= g.RowCount(); ++r)
        if (g.Row(r).Cells[1] == name)
            return r;
    return 0;
}

} // namespace

TEST(GwRowCodes, EveryObjectType)
{
    TZRF8Elements list;
    TZRF8Element *relay12 = AddDevice(list, 0x210100, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    TZRF8Element *roll = AddDevice(list, 0x240200, {2, 2});
    TZRF8Element *dimm = AddDevice(list, 0x280300, {3, 3, 1});
    TZRF8Element *dimm6 = AddDevice(list, 0x280400, {3, 4, 5, 7, 3, 3});
    TZRF8Element *sens = AddDevice(list, 0x400500, {96, 66, 19, 81, 25});

    // The low 24 bits of a row code are the device ID and the top byte depends on the device and
    // the channel number. Channel 1 of the twelve-channel relay gives 0x08, while channel 9 gives
    // 0x00 and leaves the bare ID.
    EXPECT_EQ(uint32_t(DestRowCode(relay12, 1)), 0x08210100u);
    EXPECT_EQ(uint32_t(DestRowCode(roll, 2)), 0x02240200u);
    EXPECT_EQ(uint32_t(DestRowCode(dimm, 3)), 0x02280300u);
    EXPECT_EQ(uint32_t(DestRowCode(dimm6, 3)), 0x04280400u);
    EXPECT_EQ(uint32_t(DestRowCode(relay12, 9)), 0x00210100u);
    EXPECT_EQ(DestGridType(relay12), 1);
    EXPECT_EQ(DestGridType(dimm6), 3);

    // The channels form a list linked through Dalsi, in the order passed to AddDevice: 96, 66, 19,
    // 81, 25. The fourth is therefore the one with kind 81 and the fifth the one with kind 25.
    TZRF8Object *ch = sens->Objects;
    const int32_t btnID = ch->ID;
    EXPECT_EQ(SourceRowCode(ch, 4, 0), btnID);                              // button
    EXPECT_EQ(SourceRowCode(ch->Dalsi, 5, -3), ch->Dalsi->ID);              // contact
    EXPECT_EQ(SourceRowCode(ch->Dalsi->Dalsi, 6, 0), ch->Dalsi->Dalsi->ID); // percent
    TZRF8Object *av = ch->Dalsi->Dalsi->Dalsi;
    EXPECT_EQ(uint32_t(SourceRowCode(av, 7, 0)), uint32_t(av->ID) | (2u << 24)); // kind code 81
    // The kind is read from MemConfig[0] on each call, so changing it changes the code while type
    // and ID stay the same. Kind 81 gives top byte 2, 82 gives 19, and 90 adds nothing.
    av->MemConfig[0] = 82;
    EXPECT_EQ(uint32_t(SourceRowCode(av, 7, 0)), uint32_t(av->ID) | (19u << 24));
    av->MemConfig[0] = 90;
    EXPECT_EQ(uint32_t(SourceRowCode(av, 7, 0)), uint32_t(av->ID));
    TZRF8Object *rd = av->Dalsi;
    EXPECT_EQ(uint32_t(SourceRowCode(rd, 18, 3)), uint32_t(rd->ID) | (3u << 24));
    // A sub-channel that is too large is limited to 15, not masked: 40 & 15 would give 8.
    EXPECT_EQ(uint32_t(SourceRowCode(rd, 18, 40)), uint32_t(rd->ID) | (15u << 24));
    EXPECT_EQ(SourceRowCode(nullptr, 18, 3), 0);

    // The top byte 05 becomes the bracketed sub-channel and the other 24 bits are printed as hex.
    // Slots count from 0 but names from 1, so slot 2 reads K5R_Data_3. Slot -1 drops the "as"
    // part.
    EXPECT_EQ(MBRowName(18, 0x05E01234, 0, 2, QString(), QString()), QStringLiteral("#E01234[5] as K5R_Data_3"));
    EXPECT_EQ(MBRowName(18, 0x05E01234, 0, -1, QStringLiteral("dev"), QStringLiteral("ch")),
              QStringLiteral("ch[5] (dev)"));
}

TEST(GwGridImage, ImageToGridsAndBackByteForByte)
{
    const TK5TRIPCfgRegMap m = AuthoredMap(99, 19); // every object type
    TZRF8Elements list;
    TZRF8Element gw(nullptr, 1);
    gw.ID = 0xE00001;
    TZRF8Element *relay = AddDevice(list, 0x210100, {1, 1, 1, 1});
    TZRF8Element *btn = AddDevice(list, 0x400500, {96, 65});

    TGwObjectGrids grids;
    // The button device is not in the first argument, yet its channels 96 and 65 must each give a
    // row, in grids 4 and 5.
    grids.InitObjectGrids({{QStringLiteral("Relay (R4)"), relay}}, list, gw);
    ASSERT_EQ(grids.Grid(1).RowCount(), 1);
    ASSERT_EQ(grids.Grid(4).RowCount(), 1);
    ASSERT_EQ(grids.Grid(5).RowCount(), 1);

    TGwRegImage img;
    // Slot n of a type has its configuration at ConfigOffset + n * ConfigStep and its data at
    // DataOffset + n * DataStep, with n counted from 0. The references point into m, which must
    // outlive them.
    const auto &r = m.MBObj(1), &b = m.MBObj(4), &rd = m.MBObj(18), &cv = m.MBObj(10), &dp = m.MBObj(13);
    img.SetImageLong(r.ConfigOffset + 2 * r.ConfigStep, 0x04210100);                 // the project's relay at slot 2
    img.SetImageLong(r.ConfigOffset + 5 * r.ConfigStep, 0x08E01234);                 // an unknown relay at slot 5
    img.SetImageLong(b.ConfigOffset + 0 * b.ConfigStep, uint32_t(btn->Objects->ID)); // the button, sub-code 0
    img.SetImageLong(b.ConfigOffset + 3 * b.ConfigStep, 0x00412345);                 // an unknown keyboard code
    // A long fills two 16-bit registers, so the slot's second long starts at +2. Its value 7 comes
    // back in the row name as [0007].
    img.SetImageLong(b.ConfigOffset + 3 * b.ConfigStep + 2, 0x00000007);
    img.SetImageLong(rd.ConfigOffset + rd.ConfigStep, 0x02E05555);     // received data, sub-channel 2
    // The period sits in the upper half of the long: 0x012C is 300.
    img.SetImageLong(rd.ConfigOffset + rd.ConfigStep + 2, 0x012C0000); // 300 s
    for (int32_t i = 0; i < cv.ConfigStep; ++i)                        // a curve's points
        img[cv.ConfigOffset + i] = uint16_t(0x0100 + i);
    img[dp.ConfigOffset + dp.ConfigStep + 3] = 0x0F78; // a day-plan stamp
    img[90] = 99;
    img[92] = 19;
    // Register 94 holds the second last argument of BuildRegImageFromGrids plus one, and register
    // 96 the last argument unchanged. The arguments 1, 1 below therefore match 2 and 1 here.
    img[94] = 2;
    img[96] = 1;
    const TGwRegImage original = img;

    grids.MapImageToGrids(m, img);
    EXPECT_EQ(grids.Grid(1).Row(1).Address(), r.DataOffset + 2 * r.DataStep);
    // Code 0x08E01234 matches no project device, so a row without an element is added. Slot 5
    // gives the name ending in _6.
    const int32_t unknown = FindRowNamed(grids.Grid(1), QStringLiteral("#E01234 as K5R8_6"));
    ASSERT_GT(unknown, 0);
    EXPECT_EQ(grids.Grid(1).Row(unknown).Element, nullptr);
    EXPECT_EQ(grids.Grid(4).Row(1).Address(), b.DataOffset);
    EXPECT_GT(FindRowNamed(grids.Grid(4), QStringLiteral("#412345[0007] as K5T_Btn_4")), 0);
    const int32_t rdRow = FindRowNamed(grids.Grid(18), QStringLiteral("#E05555[2] as K5R_Data_2"));
    ASSERT_GT(rdRow, 0);
    EXPECT_EQ(grids.Grid(18).Row(rdRow).Cells[3], QStringLiteral("300 s"));
    EXPECT_EQ(grids.Grid(5).Row(1).Address(), 0); // the contact has no slot

    TGwRegImage rebuilt = original;
    // After this, whatever the original held from register 99 up can only come back from the
    // grids, including entries that belong to no project device.
    rebuilt.ClearRange(99, GwCfgRegLast);
    grids.BuildRegImageFromGrids(m, rebuilt, 99, 19, 1, 1);
    for (int32_t reg = 90; reg <= GwCfgRegLast; ++reg)
        ASSERT_EQ(rebuilt[reg], original[reg]) << "register " << reg;
}

TEST(GwGridImage, AssignmentsWriteTheirCodes)
{
    const TK5TRIPCfgRegMap m = AuthoredMap(11, 24);
    TZRF8Elements list;
    TZRF8Element gw(nullptr, 1);
    gw.ID = 0xE00001;
    TZRF8Element *relay = AddDevice(list, 0x210100, {1, 1});
    TZRF8Element *av = AddDevice(list, 0x800600, {83});

    TGwObjectGrids grids;
    grids.InitObjectGrids({{QStringLiteral("Relay"), relay}}, list, gw);
    const auto &r = m.MBObj(1), &a = m.MBObj(7);
    // The row is given a data address, and the build has to turn it back into a slot: three data
    // steps past DataOffset means configuration slot 3.
    grids.Grid(1).SetAddress(1, r.DataOffset + 3 * r.DataStep);
    grids.Grid(7).SetAddress(1, a.DataOffset + a.DataStep);
    // A second row with the same address: both write, the later row wins.
    TGwGridRow extra;
    extra.Cells[1] = QStringLiteral("other");
    extra.RowCode = 0x01AA0000;
    // The address is given only as decimal text in cell 2, and the build takes the slot from it.
    extra.Cells[2] = QString::number(r.DataOffset + 3 * r.DataStep);
    grids.Grid(1).AppendRow(extra);
    // An address below the block's data registers writes nothing.
    TGwGridRow low;
    low.RowCode = 0x01BB0000;
    low.Cells[2] = QString::number(r.DataOffset - 4);
    grids.Grid(1).AppendRow(low);

    TGwRegImage img;
    img[500] = 0x7777; // inside the cleared configuration range
    grids.BuildRegImageFromGrids(m, img, 11, 24, 0, 3);
    EXPECT_EQ(img.GetImageLong(r.ConfigOffset + 3 * r.ConfigStep), 0x01AA0000u);
    // Kind 83 puts 6 in the top byte, next to the channel's ID.
    EXPECT_EQ(img.GetImageLong(a.ConfigOffset + a.ConfigStep), uint32_t(av->Objects->ID) | (6u << 24));
    EXPECT_EQ(img.GetImageLong(a.ConfigOffset + a.ConfigStep + 2), 0u);
    EXPECT_EQ(img[500], 0);
    EXPECT_EQ(img[94], 1);
    EXPECT_EQ(img[96], 3);
    // The scan starts well before the relay block because an address below DataOffset would work
    // out to a negative slot, which lands in front of ConfigOffset. It moves by 2 since each code
    // takes two registers.
    for (int32_t reg = 100; reg < r.ConfigOffset + r.Count * r.ConfigStep; reg += 2)
        EXPECT_NE(img.GetImageLong(reg), 0x01BB0000u);
}

TEST(GwGridImage, ReceivedDataRowWithoutSubChannels)
{
    TZRF8Elements list;
    TZRF8Element gw(nullptr, 1);
    TGwObjectGrids grids;
    TZRF8Element *dev = AddDevice(list, 0x700700, {25});
    TZRF8Object *ch = dev->Objects;
    // InitObjectGrids is not called here, so the row comes from this call alone, and the returned
    // number is used to read it. With -1 for both middle arguments the code stays the bare channel
    // ID, and cell 3 shows 700 s although the last argument is 0.
    const int32_t row = grids.SetMBGridRow(grids.Grid(18), 0, ch, QStringLiteral("x"), -1, -1, 0);
    EXPECT_EQ(grids.Grid(18).Row(row).RowCode, uint32_t(ch->ID));
    EXPECT_EQ(grids.Grid(18).Row(row).Cells[3], QStringLiteral("700 s"));
}
