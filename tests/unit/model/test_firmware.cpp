// Firmware capabilities from the base memory, their texts, connection-state texts, the
// diagnostic text, the service-memory availability, tree images by state and the RSSI history
// with its export text.
#include "TestPrint.h"
#include "model/Message.h"
#include <QStringList>
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

namespace {

using FirmwareTest = ElementTextsTest;

} // namespace

TEST_F(FirmwareTest, CapabilityTable)
{
    // byte 12 (capability byte), byte 16 (protocol), transmitter table, byte 0 -> FWAbleFnc
    const struct {
        // Rows 1 and 2 differ in byte 0, whose bit 7 adds 0x2000000. Row 3 lowers the protocol
        // from 8 to 7 and loses 0x400, 0x1000, 0x40000 and 0x100000. Row 4 raises it to 9, which
        // adds 0x800 and 0x200000, and has a transmitter table, which adds 0x100 and 0x10000. The
        // last three rows vary byte 12.
        uint8_t f, e;
        bool tx;
        uint8_t b0;
        uint32_t expect;
    } cases[] = {
        {0x00, 8, false, 0x00, 0x4 | 0x20 | 0x200 | 0x400 | 0x1000 | 0x40000 | 0x100000},
        {0x00, 8, false, 0x80, 0x4 | 0x20 | 0x200 | 0x400 | 0x1000 | 0x40000 | 0x100000 | 0x2000000},
        {0x00, 7, false, 0x00, 0x4 | 0x20 | 0x200},
        {0x00, 9, true, 0x00,
         0x4 | 0x20 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x40000 | 0x100000 | 0x200000 | 0x10000 | 0x100},
        {0x81, 9, false, 0x00, 0x4 | 0x20 | 0x200 | 0x400 | 0x800 | 0x20000 | 0x200000 | 0x100000},
        {0x8C, 9, false, 0x00, 0x4 | 0x20 | 0x200 | 0x400 | 0x800 | 0x8000 | 0x400000 | 0x800000 | 0x100000},
        {0xF2, 8, false, 0x00, 0x4 | 0x20 | 0x200 | 0x400 | 0x4000 | 0x2000 | 0x1000 | 0x40000 | 0x80000 | 0x100000},
    };
    for (const auto &c : cases) {
        auto e = MakeDevice(0x123456, {1});
        e->ArrayIdent = ElementList::Search1; // not in the project
        e->MemBase.Mem[12] = c.f;
        e->MemBase.Mem[16] = c.e;
        e->MemBase.Mem[0] = c.b0;
        e->MemBase.Mem[13] = 3;
        // Bytes 14 and 15 join into the version, 0x02 and 0x1A giving 0x021A, and byte 13 is the
        // variant. Both are filled in by GetFWParams, so they are checked after that call.
        e->MemBase.Mem[14] = 0x02;
        e->MemBase.Mem[15] = 0x1A;
        if (c.tx) {
            // One free record is enough: a table without links counts as a transmitter table.
            // Length is kept in step with the bytes by hand.
            e->MemTx.Mem.assign(16, 0xFF);
            e->MemTx.Length = 16;
        }
        EXPECT_EQ(e->GetFWParams(true), c.expect) << std::hex << int(c.f) << " " << int(c.e);
        EXPECT_EQ(e->FWVer, 0x021A);
        EXPECT_EQ(e->FWVar, 3);
    }
}

TEST_F(FirmwareTest, CapabilityTextsAndSetupBits)
{
    auto e = MakeDevice(0x123456, {1});
    e->ArrayIdent = ElementList::Search1;
    e->MemBase.Mem[16] = 8;
    e->MemBase.Mem[14] = 0x02;
    e->MemBase.Mem[15] = 0x1A;
    e->MemBase.Mem[13] = 3;
    EXPECT_EQ(e->GetFWParamsString(true, false, true), "DS, Retr, Priority, Dest, USMP0Code, USMAV, ");
    // The version is written as two hexadecimal numbers, so 0x021A reads 2.1A and not 2.26. When
    // the capability list is asked for as well, it follows after a carriage return.
    EXPECT_EQ(e->GetFWParamsString(false, true, false), "FW: 2.1A var.3");
    EXPECT_EQ(e->GetFWParamsString(false, true, true), "FW: 2.1A var.3\rDS, Retr, Priority, Dest, USMP0Code, USMAV, ");
    EXPECT_EQ(e->FWAbleSetup, 0x414u | 0x20u);
    EXPECT_EQ(e->FWAblePNEdit, 0xFFFFu);
    EXPECT_TRUE(e->IsFWParam(0x200));
    // The second argument is the value expected under the mask. Here bit 0x200 is set and bit 0x1
    // is not, so mask 0x201 yields 0x200 and passes. Without that argument all bits of the mask
    // must be set, and the same mask fails.
    EXPECT_TRUE(e->IsFWParam(0x201, 0x200));
    EXPECT_FALSE(e->IsFWParam(0x201));
    // Types 0-4 need the universal-sensor table (0x10000) as well.
    EXPECT_FALSE(e->IsUSMCompatibleMsgType(2));
    e->MemTx.Mem.assign(16, 0xFF);
    e->MemTx.Length = 16;
    // The stored capabilities do not follow the memory on their own. Without this call the new
    // table would go unnoticed and type 2 would still be refused.
    e->GetFWParams(true);
    EXPECT_TRUE(e->IsUSMCompatibleMsgType(2));
    EXPECT_TRUE(e->IsUSMCompatibleMsgType(5));
    EXPECT_FALSE(e->IsUSMCompatibleMsgType(9)); // needs 0x200000
    EXPECT_FALSE(e->IsUSMCompatibleMsgType(8));
    EXPECT_EQ(e->FWAbleSetup & 0x8000u, 0x8000u);

    // A transmitter-only device evaluates no base memory.
    e->CMDIMode = CMDIModes::TxOnly;
    // Although the base memory still holds protocol and version, the result is the single bit 0x2,
    // and the version read earlier is reset to 0.
    EXPECT_EQ(e->GetFWParams(true), 0x2u);
    EXPECT_EQ(e->FWAbleSetup, 0x410u);
    EXPECT_EQ(e->FWAblePNEdit, 0x5555u);
    EXPECT_EQ(e->FWVer, 0);
    // Without UpdateData the stored value stands while a version is known.
    auto f = MakeDevice(0x123456, {1});
    f->FWVer = 1;
    f->FWAbleFnc = 0x4242;
    EXPECT_EQ(f->GetFWParams(false), 0x4242u);
}

TEST_F(FirmwareTest, ConnectionStateTexts)
{
    auto e = MakeDevice(0x123456, {1});
    // The low mode bits choose which states get a text: 0x1 the error states, 0x2 connected, 0x4
    // disconnected, 0x8 login. A state that is not asked for gives an empty string, as Off with
    // 0x3. Bit 0x1000 puts exclamation marks around errors, and 0xC001 gives the menu text an
    // extra blank on both sides.
    const struct {
        TCMDIState state;
        int32_t mode;
        const char *expect;
    } cases[] = {
        {stCMDIOff, 0x4, " Disconnect"},
        {stCMDIOff, 0x3, ""},
        {stCMDILogin, 0x8, " Login now"},
        {stCMDIConnect, 0x2, " Connect"},
        {stCMDILost, 0x1001, "!! Not responding!!"},
        {stCMDIBadPass, 0x1, " Invalid password"},
        {stCMDIActiveMenu, 0xC001, "  Menu is active now "},
        {stCMDIConnect, 0x1002, " Connect"}, // only errors are wrapped
    };
    for (const auto &c : cases) {
        e->CMDIState = c.state;
        EXPECT_EQ(e->GetCMDIStateString(c.mode), QString::fromLatin1(c.expect)) << int(c.state) << " " << c.mode;
    }
    e->CMDIState = stCMDIDeviceLock;
    // The detail is stored together with the state it belongs to. It shows up as (#12) in the full
    // text, can be read as a number for that state, and is empty for another one. Setting
    // stCMDIOff with an empty text drops it.
    e->CMDIErrDataSet(stCMDIDeviceLock, "12");
    EXPECT_EQ(e->GetCMDIStateString(-1), "!! Device is locked now (#12)!!");
    EXPECT_EQ(e->CMDIErrDataGetID(stCMDIDeviceLock), 12);
    EXPECT_EQ(e->CMDIErrDataGet(stCMDINoBaseID), "");
    e->CMDIErrDataSet(stCMDIOff, "");
    EXPECT_EQ(e->CMDIErrDataGetID(stCMDIDeviceLock), 0);
    // For a battery device there is no connection state to show, even with all mode bits set and a
    // locked state stored.
    e->CMDIMode = CMDIModes::Battery;
    EXPECT_EQ(e->GetCMDIStateString(-1), "");
}

TEST_F(FirmwareTest, ServiceMemoryAvailability)
{
    auto e = MakeDevice(0x123456, {1});
    // The result climbs from 0 to 4 as conditions are added: bit 7 of byte 0, allocated memory,
    // memory that was read, and a known read date. Earlier conditions stay in place, so the steps
    // cannot be reordered.
    EXPECT_EQ(e->ServisMemAble(), 0); // byte 0 without bit 7
    e->MemBase.Mem[0] = 0x80;
    EXPECT_EQ(e->ServisMemAble(), 1);
    e->MemServis.Mem.assign(32, 0);
    e->MemServis.Length = 32;
    EXPECT_EQ(e->ServisMemAble(), 2);
    e->MemServis.State = MemState::Read;
    EXPECT_EQ(e->ServisMemAble(), 3);
    e->MemServis.ReadDate = 46000;
    EXPECT_EQ(e->ServisMemAble(), 4);
    e->CMDIMode = CMDIModes::Battery;
    // The battery mode overrides everything gathered above and brings the result from 4 straight
    // to 0.
    EXPECT_EQ(e->ServisMemAble(), 0);
}

TEST_F(FirmwareTest, DiagnosticText)
{
    auto e = MakeDevice(0x123456, {1});
    TBytes &b = e->MemBase.Mem;
    b[16] = 11;
    b[17] = 33;   // 3,3 V
    b[10] = 0x16; // 22 degrees as a temperature byte (protocol 11)
    b[19] = 0;
    b[20] = 0x02;
    // Bytes 19-21 form one number with the highest byte first: 0x000258 = 600 tenths of a second.
    b[21] = 0x58; // 600 tenths = 1 minute
    b[36] = 0;
    EXPECT_EQ(e->BMGetDiagDataString(0x4 | 0x1 | 0x2), QStringLiteral(" [G11/3,3V/22 \u00B0C]"));
    EXPECT_EQ(e->BMGetDiagDataString(0x10), "Run: " + TenthsToDurationStr(600, true, 1));
    b[19] = b[20] = b[21] = 0xFF;
    // Three FF bytes are the end of the counter's range, so a lower limit is shown instead of a
    // duration. Compared with mask 0x10 above, bit 0x1 adds just the leading slash here.
    EXPECT_EQ(e->BMGetDiagDataString(0x11), "/Run: >18d");
    b[36] = 0xB0;
    EXPECT_EQ(e->BMGetDiagDataString(0x20), " RTH" + RssiByteToStr(0xB0, false));
    // Leaves bytes 0-20, so the last byte of the run time is missing. The text is then empty as a
    // whole, even for the parts whose bytes are still there.
    e->MemBase.Mem.resize(21);
    EXPECT_EQ(e->BMGetDiagDataString(0xFF), "");
}

TEST_F(FirmwareTest, TreeImagesFollowTheState)
{
    auto e = MakeDevice(0x123456, {1, 1});
    // With the connection off, the image follows the element state: 8 gives 2 and 0x10 gives 5. A
    // connection problem wins over it: the same state 8 gives 6 when the device is lost, 11 when
    // it is locked and 9 after a bad password.
    const struct {
        int32_t last;
        TCMDIState state;
        int32_t image;
    } cases[] = {
        {0, stCMDIOff, 0},     {8, stCMDIOff, 2},  {0x10, stCMDIOff, 5},      {3, stCMDIOff, 3},
        {0x100, stCMDIOff, 6}, {8, stCMDILost, 6}, {8, stCMDIDeviceLock, 11}, {8, stCMDIBadPass, 9},
    };
    for (const auto &c : cases) {
        e->LastElementState = c.last;
        e->CMDIState = c.state;
        EXPECT_TRUE(e->TreeCacheUpdate(-1));
        EXPECT_EQ(e->TreeCacheStateIndex, c.image) << c.last << " " << int(c.state);
    }
    // A channel with a pending change shows it over the device's "read" image.
    e->LastElementState = 8;
    e->CMDIState = stCMDIOff;
    e->ObjectOfIndex(1)->LastObjectState = 0x10;
    e->TreeCacheUpdate(-1);
    EXPECT_EQ(e->ObjectOfIndex(0)->TreeCacheStateIndex, 2);
    EXPECT_EQ(e->ObjectOfIndex(1)->TreeCacheStateIndex, 5);
    EXPECT_EQ(e->ObjectOfIndex(0)->TreeCacheText, QStringLiteral("Kanál 1"));
    EXPECT_EQ(e->TreeCacheImageIndex, 19);
    EXPECT_FALSE(e->TreeCacheUpdate(-3));

    // A search result shows its status bits (bytes 26-29) instead.
    e->ArrayIdent = ElementList::Search1;
    e->MemBase.Mem[26] = 0x10;
    e->MemBase.Mem[29] = 0x40;
    // LastElementState is still 8, which gave image 2 before. The different images below therefore
    // come from the change of list and the status bytes.
    e->TreeCacheUpdate(-1);
    EXPECT_EQ(e->TreeCacheImageIndex, 32);
    EXPECT_EQ(e->TreeCacheStateIndex, 6);
    EXPECT_EQ(e->ObjectOfIndex(0)->TreeCacheImageIndex, 3);
}

TEST_F(FirmwareTest, RssiImagesAndLastValue)
{
    // The second argument is returned when the level has no image, as for 0 and for 135, which is
    // too weak. The level is a signed number held in a byte, so a stronger signal has the higher
    // value: 200 stands for -56 and 150 for -106.
    EXPECT_EQ(TZRF8Element::RssiToImgIndex(0, 7), 7);
    EXPECT_EQ(TZRF8Element::RssiToImgIndex(150, 7), 0);
    EXPECT_EQ(TZRF8Element::RssiToImgIndex(170, 7), 1);
    EXPECT_EQ(TZRF8Element::RssiToImgIndex(180, 7), 2);
    EXPECT_EQ(TZRF8Element::RssiToImgIndex(200, 7), 3);
    EXPECT_EQ(TZRF8Element::RssiToImgIndex(135, 7), 7);
    auto e = MakeDevice(0x123456, {1});
    e->RssiSet(0, 0xA0, 1, e->ID);
    e->RssiSet(1, 0xB0, 1, 0x111111);
    // The history has entries 0-5. A call with another index must be ignored and not write beyond
    // them.
    e->RssiSet(6, 0xC0, 1, 0); // no such entry
    EXPECT_EQ(e->LastRSSi(), 0xA0);
    // A route set in RID moves the last value from entry 0, the device heard directly, to entry 1,
    // the first repeater.
    e->RID.SetRouteIDs(0x111111, 0, 0, 0);
    EXPECT_EQ(e->LastRSSi(), 0xB0);
    e->CMDIMode = CMDIModes::TxOnly;
    e->RssiSet(5, 0x99, 1, 0);
    EXPECT_EQ(e->LastRSSi(), 0x99);
    // The argument is a bit mask of entries: 0x20 is bit 5, the entry a transmitter-only device
    // has just been read from.
    e->RssiClear(0x20);
    EXPECT_EQ(e->LastRSSi(), 0);
}

TEST_F(FirmwareTest, RssiExportImportRoundTrip)
{
    // Times are counted in days, so a minute is 1/1440.
    const double minute = 1.0 / 1440;
    auto e = MakeDevice(0x123456, {1});
    const double now = clock.now();
    e->RssiSet(0, 0xA0, now - 3 * minute, e->ID);
    e->RssiSet(1, 0xB4, now - 20 * minute, 0x0ABCDE); // older than 15 minutes
    e->RssiSet(4, 0x90, now, 0);
    e->LastSDRData = HexBytes("000012A5010203040506 0708");
    e->LastSDRTime = now - 5 * minute;
    int32_t mask = 0x1234500;
    // An item is the entry number, the age in minutes as one hexadecimal digit, the level and,
    // where needed, the ID. Entry 0 at three minutes with A0 gives 03A0. Entry 1 is 20 minutes
    // old, which is capped at F, and adds its ID. The ID of entry 0 is left out because it is the
    // device's own.
    EXPECT_EQ(e->RssiExport(mask, 0x03), "03A0;1FB40ABCDE;");
    EXPECT_EQ(mask, 0x1234503);
    const QString all = e->RssiExport(mask, 0xFF);
    EXPECT_EQ(all, "03A0;1FB40ABCDE;4090;75000012A50102030405060708;");
    // Bits are added for the items written: entries 0, 1 and 4 and the status report as item 7
    // make 0x93. The upper bits of the caller's mask are kept.
    EXPECT_EQ(mask, 0x1234593);

    auto f = MakeDevice(0x123456, {1});
    f->RssiSet(2, 0x55, now, 7); // cleared by the import
    // The broken items at the end must not disturb the good ones before them. The import also
    // empties entries that the text does not mention, here entry 2.
    f->RssiImport(all + "zz;9;", 0, true);
    EXPECT_EQ(f->RssiArray[2].Rssi, 0);
    EXPECT_EQ(f->RssiArray[0].Rssi, 0xA0);
    EXPECT_EQ(f->RssiArray[1].ID, 0x0ABCDE);
    EXPECT_EQ(f->LastSDRData, e->LastSDRData);
    // Imported entries keep their ages: now minus the exported minutes, not a fixed date.
    EXPECT_NEAR(f->RssiArray[0].Time, now - 3 * minute, 1e-9);
    EXPECT_NEAR(f->LastSDRTime, now - 5 * minute, 1e-9);
    int32_t mask2 = 0;
    EXPECT_EQ(f->RssiExport(mask2, 0xFF), all);
    // An unfinished last item is not read.
    auto g = MakeDevice(0x123456, {1});
    // The second item has no closing semicolon, so it may be cut short, and entry 1 stays empty.
    g->RssiImport("03A0;1FB4", 0, true);
    EXPECT_EQ(g->RssiArray[0].Rssi, 0xA0);
    EXPECT_EQ(g->RssiArray[1].Rssi, 0);
}

TEST_F(FirmwareTest, RssiHistoryFromTelegrams)
{
    auto e = MakeDevice(0x123456, {1});
    // All telegrams carry the same two repeater IDs, so it is the route state that tells a direct
    // telegram (0) from a repeated one.
    auto telegram = [](uint8_t type, int8_t rssi, uint8_t routeState, const char *hex) {
        TZRF8Message m;
        m.MsgType = type;
        m.RSSI = rssi;
        m.RouteState = routeState;
        m.RID.SetRouteIDs(0x0A0001, 0x0A0002, 0, 0);
        const TBytes b = HexBytes(hex);
        std::copy(b.begin(), b.end(), m.MsgData);
        return m;
    };
    // A reply of the device heard directly.
    TZRF8Message direct = telegram(0x93, -60, 0, "08 93 00 12 34 56 00 00 00");
    // Puts a value into the repeater's entry beforehand, so that the check below can see it being
    // cleared.
    e->RssiSet(1, 0x77, clock.now(), 0x0A0001);
    e->RssiAdd(&direct);
    EXPECT_EQ(e->RssiArray[0].Rssi, uint8_t(-60));
    EXPECT_EQ(e->RssiArray[0].ID, 0x123456);
    EXPECT_EQ(e->RssiArray[1].Rssi, 0); // no route: the repeater's entry goes

    // Over a route of two repeaters: the first repeater's copy on the way back.
    clock.setNow(clock.now() + 3.0 / 86400);
    TZRF8Message viaRepeater = telegram(0x93, -70, 0xD8, "08 93 00 12 34 56 00 00 00");
    e->RssiAdd(&viaRepeater);
    EXPECT_EQ(e->RssiArray[1].Rssi, uint8_t(-70));
    EXPECT_EQ(e->RssiArray[1].ID, 0x0A0001);
    EXPECT_EQ(e->RssiArray[0].Rssi, 0); // older than 2 seconds

    // A status report heard directly: 16 report bytes for a long telegram.
    TZRF8Message report = telegram(0x85, -50, 0, "14 85 07 12 34 56 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF");
    e->RssiSet(3, 0x10, clock.now(), 1);
    e->RssiAdd(&report);
    ASSERT_EQ(e->LastSDRData.size(), 16u);
    // The stored report has a fixed 16 bytes: two zeros, byte 2 of the telegram and thirteen data
    // bytes, so AE and AF fall away. Entry 2 takes its level from the first data byte, A1, and its
    // ID from byte 2.
    EXPECT_EQ(e->LastSDRData, HexBytes("00 00 07 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD"));
    EXPECT_EQ(e->RssiArray[2].Rssi, 0xA1);
    EXPECT_EQ(e->RssiArray[2].ID, 7);
    EXPECT_EQ(e->RssiArray[3].Rssi, 0);
    EXPECT_DOUBLE_EQ(e->LastSDRTime, clock.now());

    // Transmitter telegrams.
    TZRF8Message tx = telegram(0x02, -80, 0, "07 02 00 12 34 56 00 00");
    e->RssiAdd(&tx);
    EXPECT_EQ(e->RssiArray[4].Rssi, uint8_t(-80));
    // Differs from the telegram before in byte 2, where 08 sends the level to entry 5 instead of
    // entry 4.
    TZRF8Message tx5 = telegram(0x02, -81, 0, "07 02 08 12 34 56 00 00");
    e->RssiAdd(&tx5);
    EXPECT_EQ(e->RssiArray[5].Rssi, uint8_t(-81));
    // Has no expectation after it: the point is that a null message is ignored without a crash.
    e->RssiAdd(nullptr);
}

TEST_F(FirmwareTest, DebugDumpNamesMemoriesObjectsAndRecords)
{
    auto e = MakeDevice(0x123456, {1});
    e->MemTx = MemFromHex("654321800F000001 00000000000000 00"
                          "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                          MemAlloc::FreeFF);
    e->MemTx.MemType = MemID::Tx;
    e->UpdateTxRecMem(-2, -1);
    // Gives the channel a pending command, so that the dump has a state and command bytes to show:
    // ST=32 and C[2]=0105.
    e->ObjectOfIndex(0)->MemStateState = 0x20;
    e->ObjectOfIndex(0)->CMD = {0x01, 0x05};
    const QString dump = e->GetDebugStatusString(4, 8, 0);
    const QStringList lines = dump.split("\r\n", Qt::SkipEmptyParts);
    // Has to stop the test on failure, because the lines are indexed directly below.
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("123456:")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(":0=Normal:Array=0002:1xID,1xOBJ,"));
    EXPECT_TRUE(lines[1].startsWith("CMDIState=0, Disconnect"));
    // The base memory is 0x28 = 40 bytes long, but its data is cut after four bytes, which the two
    // dots mark.
    EXPECT_TRUE(dump.contains("MEM0_BASE_:0x0028/3,S=0 [NONE], D=00000000..")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("OBJ0[id 123456], OT=0x01, CFG=0 [NONE], D[2]=0180, ST=32"));
    EXPECT_TRUE(dump.contains(", C[2]=0105"));
    EXPECT_TRUE(dump.contains("TR0 A=0000/16, S=3[READ], InD=")) << dump.toStdString();
}
