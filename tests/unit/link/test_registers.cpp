// The transceiver's configuration registers: identification by firmware, reports, requests,
// the sniffer mode, refusals, and the reopen of a transceiver that went silent.
#include "unit/link_rig.h"

#include <gtest/gtest.h>

namespace {

// Registers left out here are reported as 0 by the rig. Register 10 gets 0x77 so that a later test
// can tell whether it was touched.
std::map<int, int> Transceiver(int fw)
{
    return {{6, fw}, {7, 0x40}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 4}, {23, 0}, {10, 0x77}};
}

void SetRq(TSerialRig &rig, int reg, int value)
{
    std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
    rig.data.RegRq(reg) = value;
}

int Rq(TSerialRig &rig, int reg)
{
    std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
    return rig.data.RegRq(reg);
}

QList<QByteArray> Hex(std::initializer_list<int> regs)
{
    QList<QByteArray> out;
    for (int r : regs)
        out << ByteToHex(r);
    return out;
}

} // namespace

TEST(LinkRegisters, IdentificationReadsWhatTheFirmwareNeeds)
{
    struct Case {
        int fw;
        QList<QByteArray> requests;
    };
    const Case cases[] = {
        // below 7: firmware and hardware type are enough
        {6, Hex({6, 0, 1, 2, 3, 4, 5, 7})},
        // 7: the device ID registers are needed as well, read one by one
        {7, Hex({6, 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})},
        // from 8: one all-registers read
        {9, QList<QByteArray>{"06", "FF"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fw);
        TSerialRig rig("COM /dev/fake");
        rig.regs = Transceiver(c.fw);
        ASSERT_GT(rig.drv->Open(false), 0);
        ASSERT_TRUE(rig.RunUntil([&] { return rig.State() == dstOpened; }));
        // (the reads after opening may follow in the same cycle)
        EXPECT_EQ(rig.requests.mid(0, c.requests.size()), c.requests);
        EXPECT_EQ(rig.Reg(6), c.fw);
        if (c.fw >= 7) {
            EXPECT_EQ(rig.Reg(21), 0x56);
        }
        // After opening, every register still unknown is read.
        rig.RunUntil([] { return false; }, 200);
        for (int r = 0; r < 24; ++r)
            EXPECT_GE(rig.Reg(r), 0) << r;
        EXPECT_FALSE(rig.data.GoReopen);
    }
}

TEST(LinkRegisters, AllRegistersReportSetsOnlyTheValuesItCarries)
{
    TSerialRig rig("COM /dev/fake");
    rig.regs = Transceiver(9);
    ASSERT_TRUE(rig.OpenAndIdentify());
    ASSERT_EQ(rig.Reg(10), 0x77);
    rig.Feed(Fr('S', "FF"
                     "01020304050607080900"));
    rig.Cycle();
    // Ten values follow FF, 1 to 9 and then 0, so register 8 must be 9 and register 9 must be 0.
    // Register 10 lies past the end of the report and keeps 0x77.
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(rig.Reg(r), (r + 1) % 10) << r;
    EXPECT_EQ(rig.Reg(10), 0x77);
    EXPECT_EQ(rig.Reg(REG_ALL), 11);
    // Register numbers above 23 are ignored.
    rig.Feed(Fr('S', "1899"));
    rig.Cycle();
    EXPECT_EQ(rig.Reg(10), 0x77);
}

TEST(LinkRegisters, SnifferModeIsKeptAsTheProgramWants)
{
    struct Case {
        const char *name;
        int fw;
        bool sniffer;
        std::map<int, int> start;
        QByteArray firstWrite; // payload of the first register write
    };
    // In the first two cases register 4 already holds T, so the first write clears the one bit
    // still in the way: 0x05 without bit 0 is 04, and 0x07 without bit 1 is 05. In the others the
    // payload is register 04 and the mode, 54 for T, 55 for U or 00 for none.
    const Case cases[] = {
        {"firmware 9 with T already: register 0 bit 0 cleared", 9, true, {{4, 'T'}, {0, 0x05}}, "0004"},
        {"firmware 9 with T already: register 3 bit 1 cleared", 9, true, {{4, 'T'}, {3, 0x07}}, "0305"},
        {"firmware 9 without the mode: T written", 9, true, {{4, 0}}, "0454"},
        {"firmware 6: U written", 6, true, {{4, 0}}, "0455"},
        {"mode not wanted: 0 written", 9, false, {{4, 'T'}}, "0400"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSerialRig rig("COM /dev/fake");
        rig.regs = Transceiver(c.fw);
        for (auto [r, v] : c.start)
            rig.regs[r] = v;
        rig.data.GoSnifferMode = c.sniffer;
        ASSERT_TRUE(rig.OpenAndIdentify());
        rig.RunUntil([] { return false; }, 200);
        QList<QByteArray> writes;
        // A read carries just the register number, two digits; a write carries number and value,
        // four digits.
        for (const QByteArray &p : rig.requests)
            if (p.size() == 4)
                writes << p;
        ASSERT_FALSE(writes.isEmpty());
        EXPECT_EQ(writes.first(), c.firstWrite);
        // Written, read back, and then left alone.
        rig.requests.clear();
        // The rig stores what is written and reports it back, so the read-back agrees and no
        // further write may follow.
        rig.RunUntil([] { return false; }, 100);
        for (const QByteArray &p : rig.requests)
            EXPECT_NE(p.size(), 4) << p.constData();
    }
}

TEST(LinkRegisters, WriteWhoseReadBackDiffersIsNotWrittenAgain)
{
    TSerialRig rig("COM /dev/fake");
    rig.regs = Transceiver(9);
    ASSERT_TRUE(rig.OpenAndIdentify());
    rig.RunUntil([] { return false; }, 50);
    rig.requests.clear();
    SetRq(rig, 0x10, 0x33);
    // The transceiver keeps its own value: answer every request by hand with 0x44.
    int writes = 0;
    for (int i = 0; i < 100; ++i) {
        rig.Cycle();
        for (const QByteArray &f : Frames(rig.Written())) {
            if (f.startsWith(":S10")) {
                // The write :S1033BD has 8 characters and the read :S10F0 has 6, so writes alone
                // are counted.
                writes += f.size() == 8;
                rig.Feed(Fr('S', "1044"));
            }
        }
        // RunUntil empties the S receive slot after each cycle; a loop that answers by hand has to
        // do it too.
        QByteArray msg;
        uint32_t t;
        rig.drv->GetPacket(FT_S, msg, t);
    }
    EXPECT_EQ(writes, 1);
    // The driver takes over the value it was told, 0x44, and drops the request for 0x33; otherwise
    // it would go on writing without end.
    EXPECT_EQ(rig.Reg(0x10), 0x44);
    EXPECT_EQ(Rq(rig, 0x10), RQ_NONE);
}

TEST(LinkRegisters, RefusedRegisterIsGivenUpAndRefusedAllRegistersReadSwitchesToSingleReads)
{
    TSerialRig rig("COM /dev/fake");
    rig.regs = Transceiver(9);
    ASSERT_TRUE(rig.OpenAndIdentify());
    rig.RunUntil([] { return false; }, 50);

    auto refuseWhile = [&](const QByteArray &request, int cycles) {
        int refused = 0;
        for (int i = 0; i < cycles; ++i) {
            rig.Cycle();
            for (const QByteArray &f : Frames(rig.Written())) {
                // Strips the leading :S and the two checksum digits, so :S0AF6 is compared as 0A.
                // Refused requests are not passed to AnswerRegisters and so do not appear in
                // rig.requests.
                if (f.mid(2, f.size() - 4) == request) {
                    rig.Feed(":S!\r");
                    ++refused;
                } else {
                    rig.AnswerRegisters(f + '\r');
                }
            }
            QByteArray msg;
            uint32_t t;
            rig.drv->GetPacket(FT_S, msg, t);
        }
        return refused;
    };

    SetRq(rig, 10, RQ_READ);
    // Five refusals end the request, and the 0x77 known until then is discarded with it.
    EXPECT_EQ(refuseWhile("0A", 60), 5);
    EXPECT_EQ(rig.Reg(10), REG_UNKNOWN);
    EXPECT_EQ(Rq(rig, 10), RQ_NONE);

    // The monitor's refresh asks for all registers; refused five times, the registers are read
    // one by one from then on.
    rig.requests.clear();
    {
        std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
        TRF868ComDrv::DrvDataInitSetBuff(&rig.data, 5);
    }
    EXPECT_EQ(refuseWhile("FF", 200), 5);
    EXPECT_EQ(rig.Reg(REG_ALL), 0);
    // These single reads were answered and therefore recorded. The 12 below is hexadecimal,
    // register 18, the last of the range 8 to 18.
    EXPECT_TRUE(rig.requests.contains("00"));
    EXPECT_TRUE(rig.requests.contains("12"));
    EXPECT_FALSE(rig.requests.contains("07")); // only 0-5 and 8-18
    {
        std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
        TRF868ComDrv::DrvDataInitSetBuff(&rig.data, 5);
        EXPECT_EQ(rig.data.RegRq(REG_ALL), RQ_NONE); // not supported any more
        EXPECT_EQ(rig.data.RegRq(4), RQ_READ);
    }
}

TEST(LinkRegisters, SilentTransceiverEndsTheIdentification)
{
    TSerialRig rig("COM /dev/fake");
    ASSERT_GT(rig.drv->Open(false), 0);
    int sends = 0;
    // Nothing answers here, since the output is read but not passed to AnswerRegisters. Five sends
    // of the firmware request must end the attempt within the bound of 200 cycles.
    for (int i = 0; i < 200 && rig.State() != dstError; ++i) {
        rig.Cycle();
        sends += int(Frames(rig.Written()).count(":S06FA"));
    }
    EXPECT_EQ(sends, 5);
    EXPECT_EQ(rig.State(), dstError);
    EXPECT_EQ(rig.drv->ErrCode(), ERR_NOIDENT);
    EXPECT_EQ(rig.drv->GetInterfaceAddress(), nullptr);
}

TEST(LinkRegisters, LostTransceiverIsReopenedOnceThenGivenUp)
{
    struct Case {
        const char *name;
        bool answersAgain;
        bool portBack;
        TDRVSTATE end;
        int32_t err;
    };
    const Case cases[] = {
        {"answers after the reopen", true, true, dstOpened, 0},
        {"stays silent after the reopen", false, true, dstError, ERR_LOST},
        {"port gone at the reopen", false, false, dstError, ERR_LOST},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSerialRig rig("COM /dev/fake");
        rig.regs = Transceiver(9);
        ASSERT_TRUE(rig.OpenAndIdentify());
        rig.RunUntil([] { return false; }, 50);
        // Kept to measure the pause; the unsigned subtraction below holds even if the counter
        // wraps.
        const uint32_t before = rig.data.LockTime;
        // Silence: the next register request goes unanswered five times.
        {
            std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
            TRF868ComDrv::DrvDataInitSetBuff(&rig.data, 5);
        }
        // The output is thrown away unanswered, which is how the rig plays a dead transceiver.
        for (int i = 0; i < 200 && !rig.data.GoReopen; ++i) {
            rig.Cycle();
            rig.Written();
        }
        ASSERT_TRUE(rig.data.GoReopen);
        // Must be set before the next cycle, since that is where the factory is called. With
        // available false it returns null and created stays at 1.
        rig.available = c.portBack;
        rig.Cycle();
        EXPECT_GE(rig.data.LockTime - before, 1000u); // the driver paused before reopening
        // RunUntil would answer the register requests, so the silent cases need a loop of their
        // own that just drains the output. Silence after a reopen ends with ERR_LOST, not with the
        // ERR_NOIDENT of a first identification.
        if (c.answersAgain)
            rig.RunUntil([&] { return rig.State() == c.end; });
        else
            for (int i = 0; i < 400 && rig.State() != dstError; ++i) {
                rig.Cycle();
                rig.Written();
            }
        EXPECT_EQ(rig.State(), c.end);
        EXPECT_EQ(rig.drv->ErrCode(), c.err);
        EXPECT_EQ(rig.created, c.portBack ? 2 : 1);
        if (c.end == dstOpened) {
            EXPECT_FALSE(rig.data.GoReopen);
        }
    }
}
