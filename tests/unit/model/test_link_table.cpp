// Transmitter table (memory 7): analysis of images, the record list, first-fit allocation,
// edits, deletion, reply codes of the device, write strategies and record tests.
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/LinkTableAnswers.h"
#include "base/Services.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace {

// Slot texts for the fixtures (32 hex digits each).
std::string Free() { return std::string(32, 'F'); }
std::string Cont() { return "01" + std::string(30, '0'); }
std::string Zero() { return std::string(32, '0'); }
// A first slot: ID, flags (byte 3), bytes 4-6, channel mask, function, parameters 9-15.
std::string Rec(const char *id6, const char *flags, const char *mask = "01", const char *fnc = "00",
                const char *b456 = "000000", const char *params = "00000000000000")
{
    return std::string(id6) + flags + b456 + mask + fnc + params;
}
// A deleted record keeping bytes 3 and 8.
std::string Del(const char *b3 = "00", const char *b8 = "00")
{
    return std::string("020000") + b3 + "00000000" + b8 + std::string(14, '0');
}
std::string FreeTail(int nSlots)
{
    std::string s;
    for (int i = 0; i < nSlots; ++i)
        s += Free();
    return s;
}

TBytes FromHex(const std::string &hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray::fromStdString(hex));
    return TBytes(b.begin(), b.end());
}

std::string ToHex(const TBytes &bytes, int from, int count)
{
    QByteArray b;
    for (int i = from; i < from + count && i < int(bytes.size()); ++i)
        b.append(char(bytes[size_t(i)]));
    return b.toHex().toUpper().toStdString();
}

// A receiving device whose memory 7 holds the given image. With guard > 0 the array carries
// that many extra bytes 0xA5 beyond the memory's length, which no operation may touch.
struct Device {
    TZRF8Element e;
    explicit Device(const std::string &hex, int guard = 0, int32_t id = 0x1A0010)
    {
        e.Platny = true;
        e.CMDIMode = CMDIModes::Normal;
        e.ArrayIdent = ElementList::Real;
        e.ID = id;
        Load(hex, guard);
    }
    void Load(const std::string &hex, int guard = 0)
    {
        e.MemTx.MemType = 7;
        e.MemTx.DataAllocType = 1;
        e.MemTx.Mem = FromHex(hex);
        e.MemTx.Length = int32_t(e.MemTx.Mem.size());
        e.MemTx.Mem.insert(e.MemTx.Mem.end(), size_t(guard), 0xA5);
    }
    std::string Slot(int addr) const { return ToHex(e.MemTx.Mem, addr, 16); }
    std::vector<TZRF8TxRec *> Records() const
    {
        std::vector<TZRF8TxRec *> v;
        for (TZRF8TxRec *r = e.PrvniTx; r; r = r->Dalsi)
            v.push_back(r);
        return v;
    }
    // "address:length:state" of every record, in list order.
    std::string Layout() const
    {
        std::string s;
        for (TZRF8TxRec *r : Records())
            s += std::to_string(r->Adresa) + ":" + std::to_string(r->Delka) + ":" +
                 TZRF8TxRec::StateText(r->State).toStdString() + " ";
        return s;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Analysis of single nSlots.

TEST(TxTableAnalyse, CodesOfSlotKinds)
{
    struct Case {
        const char *what;
        std::string image;
        int addr;
        int end;
        int expect;
    };
    const std::vector<Case> cases = {
        {"free 1024-byte table", FreeTail(64), 0, -1, 4},
        {"two free nSlots", FreeTail(2), 0, -1, 2},
        {"20 bytes of 0xFF", std::string(40, 'F'), 0, -1, 1},
        {"10 bytes of 0xFF", std::string(20, 'F'), 0, -1, 0x801},
        {"three-slot record", Rec("123456", "80") + Cont() + Cont() + Free(), 0, -1, 0x33},
        {"three-slot record, one slot asked", Rec("123456", "80") + Cont() + Cont(), 0, -2, 0x31},
        {"record ends at the next first slot", Rec("123456", "80") + Rec("123457", "80"), 0, -1, 0x31},
        {"four continuations: capped at four nSlots", Rec("123456", "80") + Cont() + Cont() + Cont() + Cont(), 0, -1,
         0x34},
        {"deleted record", Del("85") + Free(), 0, -1, 0x11},
        {"deleted two-slot record", Del("85", "01") + Cont() + Free(), 0, -1, 0x12},
        {"0x02 with a non-zero ID byte is in use", "020100" + std::string(26, '0') + Free(), 0, -1, 0x31},
        {"orphan continuation", Free() + Cont() + Free(), 16, -1, 0x881},
        {"zero slot", Zero() + Free(), 0, -1, 0x21},
        {"zero slot with data", "0000000080" + std::string(22, '0') + Free(), 0, -1, 0x821},
        {"unaligned address rounds down", Rec("123456", "80") + Free(), 5, -1, 0x31},
        {"negative address", FreeTail(2), -16, -1, 0xFF0},
        {"address at the end", FreeTail(2), 32, -1, 0xFF0},
        {"end before the address", FreeTail(4), 32, 16, 0xFF0},
        {"record cut by a short image", Rec("123456", "80").substr(0, 20), 0, -1, 0x30},
        {"end beyond the image is the image", Rec("123456", "80") + Cont(), 0, 4096, 0x32},
    };
    for (const Case &c : cases) {
        Device d(c.image);
        EXPECT_EQ(d.e.AnalyseTxRecMem(c.addr, c.end), c.expect) << c.what;
    }
}

// ---------------------------------------------------------------------------------------
// Rebuilding the list from a read image.

namespace {
// 256 bytes: a two-slot record, a free slot, a deleted record, a locked record, a free slot,
// an orphan continuation, a zero slot and a free tail.
std::string LinkTable()
{
    return Rec("123456", "80", "01", "00") + Cont() // 0: READ, 32 bytes
           + Free()                                 // 32
           + Del("85", "00")                        // 48: DELE, marker 0x85
           + Rec("2A0001", "C0", "02", "05")        // 64: READ, locked, marker 0x05C0
           + Free()                                 // 80
           + Cont()                                 // 96: orphan continuation, READ
           + Zero()                                 // 112: neither free nor a record
           + FreeTail(8);
}
} // namespace

TEST(TxTableList, LinkTableAnalysedIntoRecords)
{
    Device d(LinkTable());
    EXPECT_EQ(d.e.UpdateTxRecMem(-2, 0x4700), 4);
    EXPECT_EQ(d.Layout(), "0:32:[READ] 48:16:[FREE] 64:16:[READ] 96:16:[READ] ");
    const auto recs = d.Records();
    EXPECT_EQ(recs[0]->GetID(), 0x123456);
    EXPECT_EQ(recs[0]->NextAddres(), 32);
    EXPECT_EQ(recs[0]->InDevice, 0x80);
    EXPECT_EQ(recs[1]->InDevice, 0x85);
    EXPECT_TRUE(recs[2]->GetLocked());
    EXPECT_EQ(recs[2]->InDevice, 0x05C0);
    EXPECT_TRUE(recs[2]->IsLockInDevice());
    EXPECT_EQ(recs[3]->InDevice, 0);
    // The list is a view: reading the image does not change it or the memory's state.
    EXPECT_EQ(d.e.MemTx.State, 0);
    EXPECT_EQ(ToHex(d.e.MemTx.Mem, 0, 256), QByteArray::fromStdString(LinkTable()).toUpper().toStdString());

    // A second pass over the same image gives the same list.
    EXPECT_EQ(d.e.UpdateTxRecMem(-2, -1), 4);
    EXPECT_EQ(d.Layout(), "0:32:[READ] 48:16:[FREE] 64:16:[READ] 96:16:[READ] ");
}

TEST(TxTableList, FreeTableHasNoRecords)
{
    Device d(FreeTail(64));
    EXPECT_EQ(d.e.AnalyseTxRecMem(0, -1), 4);
    EXPECT_EQ(d.e.UpdateTxRecMem(-2, -1), 0);
    EXPECT_EQ(d.e.PrvniTx, nullptr);
}

TEST(TxTableList, RebuildDropsRecordsTheImageNoLongerHolds)
{
    Device d(LinkTable());
    d.e.UpdateTxRecMem(-2, 0x4700);
    // A record over the second slot of the two-slot record, and one over a free slot.
    TZRF8TxRec *stale = d.e.AddTxRec(32, 16, TXREC_EDIT, nullptr);
    ASSERT_NE(stale, nullptr);
    // The image now says the first record spans three nSlots.
    d.e.MemTx.Mem[32] = 0x01;
    EXPECT_EQ(d.e.UpdateTxRecMem(-2, 0x4700), 4);
    EXPECT_EQ(d.Layout(), "0:48:[READ] 48:16:[FREE] 64:16:[READ] 96:16:[READ] ");
}

TEST(TxTableList, RebuildUpToAnEndAddress)
{
    Device d(LinkTable());
    EXPECT_EQ(d.e.UpdateTxRecMem(64, 0x4700), 2);
    EXPECT_EQ(d.Layout(), "0:32:[READ] 48:16:[FREE] ");
}

TEST(TxTableList, AddTxRecKeepsOrderAndSplitsACoveringRecord)
{
    Device d(Rec("123456", "80") + Cont() + Cont() + Free() + FreeTail(4));
    d.e.UpdateTxRecMem(-2, -1);
    EXPECT_EQ(d.Layout(), "0:48:[READ] ");
    // A continuation slot may not be taken out of its record.
    EXPECT_EQ(d.e.AddTxRec(16, 16, TXREC_EDIT, nullptr), nullptr);
    // Once it no longer continues the record, the record is cut there.
    d.e.MemTx.Mem[32] = 0xFF;
    TZRF8TxRec *r = d.e.AddTxRec(40, 16, TXREC_EDIT, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Adresa, 32);
    EXPECT_EQ(d.Layout(), "0:32:[READ] 32:16:[EDIT] ");
    ASSERT_NE(d.e.AddTxRec(96, 16, TXREC_NEWx, nullptr), nullptr);
    ASSERT_NE(d.e.AddTxRec(64, 16, TXREC_NEWx, r), nullptr);
    EXPECT_EQ(d.Layout(), "0:32:[READ] 32:16:[EDIT] 64:16:[NEWx] 96:16:[NEWx] ");
    // Outside the table nothing is added.
    EXPECT_EQ(d.e.AddTxRec(-1, 16, TXREC_NEWx, nullptr), nullptr);
    EXPECT_EQ(d.e.AddTxRec(128, 16, TXREC_NEWx, nullptr), nullptr);
    // A length the image cannot hold becomes one slot.
    TZRF8TxRec *last = d.e.AddTxRec(112, 64, TXREC_NEWx, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Delka, 16);
}

// ---------------------------------------------------------------------------------------
// First fit, edit, delete and marking, with the memory's state after each step.

TEST(TxTableEdit, NewRecordTakesTheFirstFreeGap)
{
    Device d(Rec("111111", "80") + Free() + Rec("222222", "80") + FreeTail(5));
    d.e.UpdateTxRecMem(-2, 0x4700);
    d.e.MemTx.State = 8;
    TZRF8TxRec *r = d.e.NewTxRec(16, 0x333333);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Adresa, 16);
    EXPECT_EQ(r->State, TXREC_NEWx);
    EXPECT_EQ(r->InDevice, -1);
    EXPECT_EQ(d.Slot(16), "333333" + std::string(26, '0'));
    EXPECT_EQ(d.Layout(), "0:16:[READ] 16:16:[NEWx] 32:16:[READ] ");
    // The table is not marked by the allocation itself; the editor marks it.
    EXPECT_EQ(d.e.MemTx.State, 8);
    EXPECT_EQ(d.e.SetTxRecMemState(0x10, 0), 0x10);
    EXPECT_EQ(d.e.MemTx.State, 0x10);
    EXPECT_EQ(d.Layout(), "0:16:[EDIT] 16:16:[EDIT] 32:16:[EDIT] ");

    // A two-slot record does not fit a one-slot gap: it goes after the last record.
    TZRF8TxRec *big = d.e.NewTxRec(32, 0x444444);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Adresa, 48);
    EXPECT_EQ(d.Slot(48), "444444" + std::string(26, '0'));
    EXPECT_EQ(d.Slot(64), Cont());
}

TEST(TxTableEdit, FirstFitPlacesAndRefusals)
{
    // Empty table: address 0.
    {
        Device d(FreeTail(4));
        TZRF8TxRec *r = d.e.NewTxRec(16, 0x010203);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Adresa, 0);
    }
    // Room before the first record.
    {
        Device d(Free() + Free() + Rec("111111", "80") + Free());
        d.e.UpdateTxRecMem(-2, -1);
        TZRF8TxRec *r = d.e.NewTxRec(32, 0x010203);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Adresa, 0);
        EXPECT_EQ(r->Delka, 32);
    }
    // Full table, and a record longer than the free rest.
    {
        Device d(Rec("111111", "80") + Rec("222222", "80") + Free());
        d.e.UpdateTxRecMem(-2, -1);
        EXPECT_EQ(d.e.NewTxRec(32, 0x010203), nullptr);
        EXPECT_NE(d.e.NewTxRec(16, 0x010203), nullptr);
        EXPECT_EQ(d.e.NewTxRec(16, 0x010204), nullptr);
    }
    // Longer than a record can be; a transmitter-only device; an element without the table.
    {
        Device d(FreeTail(8));
        EXPECT_EQ(d.e.NewTxRec(80, 0x010203), nullptr);
        d.e.CMDIMode = CMDIModes::TxOnly;
        EXPECT_EQ(d.e.NewTxRec(16, 0x010203), nullptr);
        Device empty("");
        EXPECT_EQ(empty.e.NewTxRec(16, 0x010203), nullptr);
    }
}

TEST(TxTableEdit, DeletedRecordIsReusedAndItsRestSplitOff)
{
    Device d(Del("85", "07") + Cont() + Cont() + Rec("222222", "80") + FreeTail(4));
    d.e.UpdateTxRecMem(-2, -1);
    EXPECT_EQ(d.Layout(), "0:48:[DELE] 48:16:[READ] ");
    TZRF8TxRec *r = d.e.NewTxRec(16, 0x333333);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Adresa, 0);
    EXPECT_EQ(r->State, TXREC_NEWx);
    EXPECT_EQ(r->InDevice, 0x0785); // the slot still was in the device
    EXPECT_EQ(d.Layout(), "0:16:[NEWx] 16:16:[DELE] 32:16:[DELE] 48:16:[READ] ");
    EXPECT_EQ(d.Slot(0), "333333" + std::string(26, '0'));
    EXPECT_EQ(d.Slot(16), Del());
    EXPECT_EQ(d.Slot(32), Del());
}

TEST(TxTableEdit, EditThenWriteRecordByRecord)
{
    Device d(Rec("111111", "80") + Rec("222222", "80") + FreeTail(14));
    d.e.UpdateTxRecMem(-2, 0x4700);
    d.e.MemTx.State = 8;
    TZRF8TxRec *r = d.e.PrvniTx->Dalsi;
    r->SetFnc(5);
    r->SetRecData(9, 3);
    r->SetAck(true);
    EXPECT_EQ(d.Slot(16), Rec("222222", "90", "01", "05", "000000", "03000000000000"));
    EXPECT_EQ(d.e.SetTxRecMemState(0x10, 0), 0x10);
    EXPECT_EQ(d.e.TxMemStrategy, tmsNone);

    // The engine's picture after a write request: the record to write is in TOWR and the
    // memory's state is left for the record-wise write.
    d.e.PrvniTx->State = TXREC_READ;
    EXPECT_EQ(d.e.SetTxRecMemState(0x20, 0), 0x28);
    EXPECT_EQ(d.e.TxMemStrategy, tmsS2RecWrite);
    EXPECT_EQ(d.Layout(), "0:16:[READ] 16:16:[TOWR] ");
    EXPECT_EQ(d.e.MemTx.State, 0x10);

    // The device acknowledges the write; the image is the device's again.
    EXPECT_EQ(d.e.UpdateTxRec(16, -1, false, 0xE700, nullptr), r);
    EXPECT_EQ(r->State, TXREC_READ);
    EXPECT_EQ(d.e.SetTxRecMemState(-1, 0), 0x08);
}

TEST(TxTableEdit, DeleteNewReadAndLockedRecords)
{
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    Device d(Rec("111111", "80", "01", "03") + Rec("222222", "C0") + FreeTail(6));
    d.e.UpdateTxRecMem(-2, 0x4700);
    TZRF8TxRec *fresh = d.e.NewTxRec(16, 0x333333);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->Adresa, 32);

    // Never in the device: removed outright, its slot freed.
    EXPECT_EQ(d.e.DeleteSens(fresh, false, true, true), 0);
    EXPECT_EQ(d.Slot(32), Free());
    EXPECT_EQ(d.Layout(), "0:16:[READ] 16:16:[READ] ");

    // In the device: marked deleted, bytes 3 and 8 kept.
    TZRF8TxRec *read = d.e.PrvniTx;
    EXPECT_EQ(d.e.DeleteSens(read, false, true, true), 1);
    EXPECT_EQ(d.Slot(0), Del("80", "03"));
    EXPECT_EQ(read->State, TXREC_DELE);

    // Locked: asked first; No keeps it, Yes deletes it, and the caller may allow it outright.
    TZRF8TxRec *locked = read->Dalsi;
    prompt.Queue(TPromptAnswer::No);
    EXPECT_EQ(d.e.DeleteSens(locked, false, true, true), 255);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Question);
    EXPECT_EQ(locked->State, TXREC_READ);
    EXPECT_EQ(d.e.DeleteSens(locked, false, false, true), 255); // no question: refused
    EXPECT_EQ(prompt.Calls().size(), 1u);
    prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(d.e.DeleteSens(locked, false, true, true), 1);
    EXPECT_EQ(d.Slot(16), Del("C0", "00"));
    EXPECT_EQ(d.e.DeleteSens(nullptr, true, false, false), 254);
    SetPrompt(nullptr);

    // Marking for writing: deleted records are to be erased record by record.
    EXPECT_EQ(d.e.SetTxRecMemState(0x20, 0), 0x20);
    EXPECT_EQ(d.Layout(), "0:16:[TOER] 16:16:[TOER] ");
}

TEST(TxTableEdit, DeleteTxRecWithAndWithoutImage)
{
    Device d(Rec("111111", "80") + Cont() + Rec("222222", "80") + Free());
    d.e.UpdateTxRecMem(-2, -1);
    TZRF8TxRec *next = d.e.DeleteTxRec(d.e.PrvniTx, false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Adresa, 32);
    EXPECT_EQ(d.Slot(0), Rec("111111", "80"));
    EXPECT_EQ(d.e.DeleteTxRec(next, true), nullptr);
    EXPECT_EQ(d.Slot(32), Free());
    EXPECT_EQ(d.e.PrvniTx, nullptr);
}

// ---------------------------------------------------------------------------------------
// Replies of the device to record writes and erasures.

TEST(TxTableReply, OutcomeOfWritesAndErasures)
{
    struct Case {
        const char *what;
        int32_t startState;
        int32_t code;
        int32_t expectState; // -1: the record is gone
        std::string expectSlot;
        int32_t expectMarker;
    };
    const std::vector<Case> cases = {
        {"write refused: edited", TXREC_TOWR, 0xE781, TXREC_EDIT, Rec("111111", "81", "01", "02"), 0x0281},
        {"write of a deletion refused: deleted", TXREC_TOER, 0xE781, TXREC_DELE, Rec("111111", "81", "01", "02"),
         0x0281},
        {"erased: the slot is free", TXREC_TOER, 0x8700, -1, Free(), 0},
        {"erase refused, locked", TXREC_TOER, 0x878D, TXREC_TOER, Del("C1", "02"), 0x02C1},
        {"erase refused otherwise", TXREC_TOER, 0x8781, TXREC_DELE, Del("81", "02"), 0x0281},
        {"read back as a record in use", TXREC_EDIT, 0x4700, TXREC_READ, Rec("111111", "81", "01", "02"), 0x0281},
        {"another memory's code: by the image", TXREC_EDIT, 0x4600, TXREC_READ, Rec("111111", "81", "01", "02"),
         0x0281},
    };
    for (const Case &c : cases) {
        Device d(Rec("111111", "81", "01", "02") + FreeTail(3));
        d.e.UpdateTxRecMem(-2, 0x4700);
        TZRF8TxRec *r = d.e.PrvniTx;
        ASSERT_NE(r, nullptr);
        r->State = c.startState;
        TZRF8TxRec *got = d.e.UpdateTxRec(0, -1, false, c.code, r);
        if (c.expectState < 0) {
            EXPECT_EQ(got, nullptr) << c.what;
            EXPECT_EQ(d.e.PrvniTx, nullptr) << c.what;
        } else {
            ASSERT_EQ(got, r) << c.what;
            EXPECT_EQ(r->State, c.expectState) << c.what;
            EXPECT_EQ(r->InDevice, c.expectMarker) << c.what;
        }
        EXPECT_EQ(d.Slot(0), c.expectSlot) << c.what;
    }
}

// A deleted slot (02 00 00) the device itself answered with, read out or echoed from a write,
// is the device's: nothing to write. In an image of other origin (the project file, a device
// copy, init data: code -1) it is a deletion still to be written, unless the record was known
// as the device's deleted slot already and the image keeps it as it was (a read undone).
TEST(TxTableReply, DeletedSlotTheDeviceAnsweredWithIsNothingToWrite)
{
    struct Case {
        const char *what;
        int32_t before; // the record's state before the answer, -1: no record
        int32_t code;
        int32_t expect;
    };
    const std::vector<Case> cases = {
        {"read", -1, 0x4700, TXREC_FREE},
        {"read of the used slots", -1, 0x6700, TXREC_FREE},
        {"write echo", -1, 0xE700, TXREC_FREE},
        {"read over the installer's deletion", TXREC_DELE, 0x4700, TXREC_FREE},
        {"read over a record still being erased", TXREC_TOER, 0x4700, TXREC_FREE},
        {"image of other origin", -1, -1, TXREC_DELE},
        {"image of other origin over a deletion", TXREC_DELE, -1, TXREC_DELE},
        {"image of other origin over a record in use", TXREC_READ, -1, TXREC_DELE},
        {"the device's deleted slot, image kept", TXREC_FREE, -1, TXREC_FREE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Device d(Rec("111111", "80") + Del("85", "02") + FreeTail(6));
        if (c.before >= 0) {
            TZRF8TxRec *r = d.e.AddTxRec(16, 16, c.before, d.e.PrvniTx);
            ASSERT_NE(r, nullptr);
            d.e.AddTxRec(0, 16, TXREC_READ, nullptr);
        }
        d.e.UpdateTxRecMem(-2, c.code);
        ASSERT_EQ(d.Layout(), "0:16:[READ] 16:16:" + TZRF8TxRec::StateText(c.expect).toStdString() + " ");
        TZRF8TxRec *deleted = d.e.PrvniTx->Dalsi;
        EXPECT_TRUE(deleted->HoldsNoLink());
        EXPECT_EQ(d.Slot(16), Del("85", "02"));
        const bool pending = c.expect == TXREC_DELE;
        EXPECT_EQ(d.e.SetTxRecMemState(-1, -1) & 0x10, pending ? 0x10 : 0);
        // Asked to write: only a pending deletion is erased.
        d.e.SetTxRecMemState(0x20, tmsS2RecWrite);
        EXPECT_EQ(deleted->State, pending ? TXREC_TOER : TXREC_FREE);
        EXPECT_EQ(d.e.PrvniTx->State, TXREC_READ);
    }
}

// The device's deleted slot holds no link: deleting it again changes nothing, and a new record
// takes its room first, written over its bytes; slots left over from a longer one are erased with
// the write, since the device may still hold them as the old record's continuation.
TEST(TxTableEdit, TheDevicesDeletedSlotIsReused)
{
    Device d(Rec("111111", "80") + Del("85", "02") + Cont() + Rec("222222", "80") + FreeTail(4));
    d.e.UpdateTxRecMem(-2, 0x4700);
    ASSERT_EQ(d.Layout(), "0:16:[READ] 16:32:[FREE] 48:16:[READ] ");
    TZRF8TxRec *held = d.e.PrvniTx->Dalsi;
    EXPECT_EQ(d.e.DeleteSens(held, false, false, false), 1);
    EXPECT_EQ(held->State, TXREC_FREE);
    EXPECT_EQ(d.Slot(16), Del("85", "02"));

    TZRF8TxRec *r = d.e.NewTxRec(16, 0x333333);
    ASSERT_EQ(r, held);
    EXPECT_EQ(r->State, TXREC_NEWx);
    EXPECT_EQ(d.Layout(), "0:16:[READ] 16:16:[NEWx] 32:16:[DELE] 48:16:[READ] ");
    EXPECT_EQ(d.Slot(16).substr(0, 6), "333333");
    EXPECT_EQ(d.Slot(32), Del());
}

TEST(TxTableReply, LockedRefusalMarksImageAndMarker)
{
    // A record deleted in the editor and refused by the device because it is locked there.
    Device d(Rec("111111", "80", "01", "00") + FreeTail(3));
    d.e.UpdateTxRecMem(-2, 0x4700);
    TZRF8TxRec *r = d.e.PrvniTx;
    ASSERT_EQ(d.e.DeleteSens(r, true, false, false), 1);
    EXPECT_EQ(d.e.SetTxRecMemState(0x20, 0), 0x20);
    ASSERT_EQ(r->State, TXREC_TOER);
    EXPECT_EQ(d.e.UpdateTxRec(0, -1, false, 0x878D, nullptr), r);
    EXPECT_EQ(r->State, TXREC_TOER);
    EXPECT_TRUE(r->GetLocked());
    EXPECT_TRUE(r->IsLockInDevice());
    EXPECT_EQ(d.Slot(0), Del("C0", "00"));
}

TEST(TxTableReply, ErasedSlotWithoutRecordBecomesFree)
{
    Device d(Del("80") + FreeTail(1));
    EXPECT_EQ(d.e.UpdateTxRec(0, -1, false, 0x8700, nullptr), nullptr);
    EXPECT_EQ(d.Slot(0), Free());
}

TEST(TxTableReply, ContinuationJoinsTheRecordBefore)
{
    Device d(Rec("111111", "80") + Free() + FreeTail(2));
    d.e.UpdateTxRecMem(-2, 0x4700);
    // The device now reports the second slot as a continuation of the first record.
    d.e.MemTx.Mem[16] = 0x01;
    for (int i = 17; i < 32; ++i)
        d.e.MemTx.Mem[size_t(i)] = 0;
    TZRF8TxRec *r = d.e.UpdateTxRec(16, -1, false, 0x4700, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Adresa, 0);
    EXPECT_EQ(r->Delka, 32);
    EXPECT_EQ(r->State, TXREC_READ);
    EXPECT_EQ(d.Layout(), "0:32:[READ] ");
}

// ---------------------------------------------------------------------------------------
// Write strategies.

namespace {
// A 256-byte table (16 nSlots) with n edited one-slot records.
Device *EditedTable(int n)
{
    std::string img;
    for (int i = 0; i < 16; ++i)
        img += i < n ? Rec("111111", "80") : Free();
    Device *d = new Device(img);
    d->e.UpdateTxRecMem(-2, 0x4700);
    for (TZRF8TxRec *r = d->e.PrvniTx; r; r = r->Dalsi)
        r->State = TXREC_EDIT;
    d->e.MemTx.State = 0x10;
    d->e.MemTx.AEndAddr = 256;
    return d;
}
} // namespace

TEST(TxTableStrategy, HalfTheSlotsDecidesTheWholeMemoryWrite)
{
    {
        std::unique_ptr<Device> d(EditedTable(8)); // 8 of 16 nSlots: record by record
        EXPECT_EQ(d->e.SetTxRecMemState(0x20, 0), 0x20);
        EXPECT_EQ(d->e.TxMemStrategy, tmsS2RecWrite);
        EXPECT_EQ(d->e.MemTx.State, 0x10);
        EXPECT_EQ(d->e.PrvniTx->State, TXREC_TOWR);
    }
    {
        std::unique_ptr<Device> d(EditedTable(9)); // more than half: the whole memory
        EXPECT_EQ(d->e.SetTxRecMemState(0x20, 0), 0x10);
        EXPECT_EQ(d->e.TxMemStrategy, tmsS4AllWrite);
        EXPECT_EQ(d->e.MemTx.State, 0x20);
        EXPECT_EQ(d->e.MemTx.AAddr, 0);
        EXPECT_EQ(d->e.MemTx.AEndAddr, 256);
        EXPECT_EQ(d->e.PrvniTx->State, TXREC_EDIT);
        // Once chosen, a further write request stays with the whole memory.
        for (TZRF8TxRec *r = d->e.PrvniTx->Dalsi; r; r = r->Dalsi)
            r->State = TXREC_READ;
        d->e.SetTxRecMemState(0x20, 0);
        EXPECT_EQ(d->e.TxMemStrategy, tmsS4AllWrite);
    }
    {
        std::unique_ptr<Device> d(EditedTable(1)); // the caller's preference wins
        d->e.SetTxRecMemState(0x20, tmsS4AllWrite);
        EXPECT_EQ(d->e.TxMemStrategy, tmsS4AllWrite);
        EXPECT_EQ(d->e.MemTx.State, 0x20);
    }
    {
        std::unique_ptr<Device> d(EditedTable(0)); // nothing pending: nothing changes
        d->e.MemTx.State = 8;
        EXPECT_EQ(d->e.SetTxRecMemState(0x20, 0), 0);
        EXPECT_EQ(d->e.TxMemStrategy, tmsNone);
        EXPECT_EQ(d->e.MemTx.State, 8);
    }
}

TEST(TxTableStrategy, ReadWriteAllAndReconnect)
{
    std::unique_ptr<Device> d(EditedTable(3));
    d->e.PrvniTx->State = TXREC_TOWR;
    d->e.PrvniTx->Dalsi->State = TXREC_TOER;
    EXPECT_EQ(d->e.SetTxRecMemState(1, 0), 0x10);
    EXPECT_EQ(d->e.TxMemStrategy, tmsS2AllRead);
    EXPECT_EQ(d->e.MemTx.State, 1);
    EXPECT_EQ(d->Layout(), "0:16:[EDIT] 16:16:[DELE] 32:16:[EDIT] ");

    EXPECT_EQ(d->e.SetTxRecMemState(0x40, 0), 0x10);
    EXPECT_EQ(d->e.TxMemStrategy, tmsS4AllWrite);
    EXPECT_EQ(d->e.MemTx.State, 0x20);
    EXPECT_EQ(d->Slot(16), Del("80")); // a deleted record is written as such

    d->e.MemTx.State = 0x80;
    d->e.SetTxRecMemState(0xFFFF, 0);
    EXPECT_EQ(d->e.MemTx.State, 0x20);
    d->e.MemTx.State = 0x04;
    d->e.SetTxRecMemState(0xFFFF, 0);
    EXPECT_EQ(d->e.MemTx.State, 0x01);

    // Edited: every record counts as changed, the range runs on from where it stood.
    d->e.MemTx.AEndAddr = 64;
    EXPECT_EQ(d->e.SetTxRecMemState(0x10, 0), 0x10);
    EXPECT_EQ(d->e.MemTx.AAddr, 64);
    EXPECT_EQ(d->e.MemTx.AEndAddr, 256);
    EXPECT_EQ(d->e.TxMemStrategy, tmsNone);
}

// ---------------------------------------------------------------------------------------
// Record properties and tests.

TEST(TxRecord, PropertiesOverTheBytes)
{
    Device d(Rec("C01234", "BD", "05", "0C", "8A0B0C", "01020304050607") + Cont() + FreeTail(2));
    d.e.UpdateTxRecMem(-2, -1);
    TZRF8TxRec *r = d.e.PrvniTx;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetID(), 0xC01234);
    EXPECT_EQ(r->GetIDwithFC(), 0x012F34);
    EXPECT_TRUE(r->GetEnabled());
    EXPECT_FALSE(r->GetLocked());
    EXPECT_TRUE(r->GetSecurity());
    EXPECT_TRUE(r->GetAck());
    EXPECT_EQ(r->GetMsgType(), 0x0D);
    EXPECT_EQ(r->GetMaskAndConvert(), 0x0D8A0B0C);
    EXPECT_EQ(r->GetFnc(), 12);
    EXPECT_EQ(r->GetObjIndex(), 256 + 5);
    EXPECT_EQ(r->GetRecIndex(), 0);
    EXPECT_EQ(r->GetRecData(16, 0xFF), 1); // the continuation byte
    EXPECT_EQ(r->GetRecData(32, 0xFF), 0); // beyond the record
    EXPECT_EQ(r->GetRecDataLongWord(12, false, 0xFFFFFFFF), 0x04050607u);
    EXPECT_EQ(r->GetRecDataLongWord(12, true, 0xFFFFFFFF), 0x07060504u);
    EXPECT_EQ(r->GetRecDataLongWord(14, false, 0xFFFFFFFF), 0x06070000u); // past byte 15 reads 0
    EXPECT_EQ(r->GetRecDataLongWord(253, false, 0xFFFFFFFF), 0u);

    r->SetMsgType(0x0F);
    EXPECT_EQ(r->GetFlags(), 0xBF);
    EXPECT_EQ(r->GetFnc(), 512);
    r->SetObjIndex(3);
    EXPECT_EQ(r->GetObjIndex(), 3);
    r->SetObjIndex(-1);
    EXPECT_EQ(r->GetObjIndex(), -1);
    r->SetLocked(true);
    r->SetEnabled(false);
    EXPECT_EQ(r->GetFlags(), 0x7F);
    r->SetID(0x0A0B0C);
    r->SetMaskAndConvert(0x7F010203);
    EXPECT_EQ(d.Slot(0).substr(0, 14), "0A0B0C7F010203");

    // Without image every property is neutral.
    TZRF8TxRec lone;
    EXPECT_EQ(lone.GetID(), 0);
    EXPECT_EQ(lone.GetMsgType(), -1);
    EXPECT_EQ(lone.GetFnc(), -1);
    EXPECT_EQ(lone.GetObjIndex(), -2);
    EXPECT_EQ(lone.CheckParam(0, 0, -1), -1);
    lone.SetID(5); // nothing to write into
    EXPECT_EQ(lone.GetFunctionName(nullptr, true, true), "!");
}

// The output byte (7) holds one bit per output of the receiver: index n sets bit n alone,
// whatever outputs the record drove before, and -1 leaves it driving none. A record cloned or
// moved onto the eighth output (index 7) must drive that output and no other.
TEST(TxRecord, OutputIndexSetsItsOwnBitAlone)
{
    struct Case {
        int32_t index;
        const char *mask;
    };
    const Case cases[] = {{-1, "00"}, {0, "01"}, {1, "02"}, {2, "04"}, {3, "08"},
                          {4, "10"},  {5, "20"}, {6, "40"}, {7, "80"}};
    // Before: several outputs, and the first output alone (a record moved from output 1).
    for (const char *before : {"5A", "01"})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string("from ") + before + " to output " + std::to_string(c.index));
            Device d(Rec("C01234", "BD", before, "0C", "8A0B0C", "01020304050607") + FreeTail(1));
            d.e.UpdateTxRecMem(-2, -1);
            TZRF8TxRec *r = d.e.PrvniTx;
            ASSERT_NE(r, nullptr);
            r->SetObjIndex(c.index);
            EXPECT_EQ(d.Slot(0), Rec("C01234", "BD", c.mask, "0C", "8A0B0C", "01020304050607"));
            EXPECT_EQ(r->GetObjIndex(), c.index);
        }
}

TEST(TxRecord, NextAddressByLength)
{
    TZRF8TxRec r;
    r.Adresa = 32;
    const std::vector<std::pair<int, int>> cases = {{0, 48}, {16, 48}, {17, 64}, {32, 64}, {48, 80}, {64, 96}};
    for (auto [len, next] : cases) {
        r.Delka = len;
        EXPECT_EQ(r.NextAddres(), next) << len;
    }
}

TEST(TxRecord, CheckParamFiltersByStateSenderAndFunction)
{
    // Records of a two-channel receiver.
    Device d(Rec("111111", "80", "02", "00") +                             // plain, output 1
             Rec("222220", "80", "00", "01", "000000", "000000000000FC") + // repeater {4xID}
             Rec("333333", "80", "FF", "07") +                             // priority
             Rec("444444", "00", "01", "05") +                             // priority set, disabled
             Rec("555555", "80", "01", "03") +                             // function 3
             FreeTail(3));
    d.e.ObjNum = 2;
    d.e.UpdateTxRecMem(-2, -1);
    const auto r = d.Records();
    ASSERT_EQ(r.size(), 5u);
    const int32_t anyState = 0x7F;
    struct Case {
        int rec;
        int32_t sens;
        int32_t out;
        int32_t mode;
        int32_t expect;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, anyState | 0x200, 2}, // addresses output 1
        {0, 0, 0, anyState | 0x200, 0},
        {0, 0, 1, anyState, 0},                   // output ignored without 0x200
        {0, 0, 1, 0x200 | (1 << TXREC_EDIT), -1}, // state not asked for
        {0, 0x111111, 1, anyState | 0x300, 2},
        {0, 0x111112, 1, anyState | 0x300, -1},    // another sender
        {0, 0, 1, anyState | 0xA00, -1},           // plain links filtered out
        {1, 0x222223, -1, anyState | 0x4100, 256}, // repeater covers the ID block
        {1, 0x222224, -1, anyState | 0x4100, -1},  // outside the block
        {1, 0, -1, anyState, 0},
        {2, 0, -1, anyState | 0x1000, 257},
        {3, 0, 0, anyState | 0x2000, 258},
        {3, 0, 0, anyState | 0x200, 1},
        {3, 0, 0, anyState | 0x600, -1}, // disabled filtered out
        {4, 0, 0, anyState | 0xA00, -1},
        {4, 0, 0, anyState | 0x200, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(r[size_t(c.rec)]->CheckParam(c.sens, c.out, c.mode), c.expect)
            << c.rec << " " << std::hex << c.sens << " " << c.mode;
    // Outputs the device does not have are never addressed.
    EXPECT_EQ(r[2]->CheckOutIndex(7), 0);
    EXPECT_EQ(r[2]->CheckOutIndex(1), 2);
}

TEST(TxRecord, CompareRecBits)
{
    Device d(Rec("111111", "80", "01", "00", "010203") + Rec("111111", "80", "01", "00", "010203") +
             Rec("111111", "80", "03", "00", "020203") + Rec("111111", "83", "01", "00", "010203") +
             Rec("220000", "80", "02", "05", "010203", "01000000000000") + FreeTail(3));
    d.e.UpdateTxRecMem(-2, -1);
    const auto r = d.Records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0]->CompareRec(nullptr, 0), -0x10000);

    const int32_t same = r[0]->CompareRec(r[1], 0);
    EXPECT_EQ(same & 0xFFFF, 0x3FFE);
    EXPECT_EQ(uint32_t(same) >> 16, 0x0001u); // families do not differ

    // Other selection byte and an overlapping mask: same target, other selection.
    const int32_t sel = r[0]->CompareRec(r[2], 0);
    EXPECT_EQ(sel & 0x108, 0x008);
    EXPECT_TRUE(sel & 0x0800);
    EXPECT_FALSE(sel & 0x0400);
    EXPECT_TRUE(sel & (0x0100 << 16));

    // Another message type: the type-bound tests fail even where the bytes agree.
    const int32_t type = r[0]->CompareRec(r[3], 0);
    EXPECT_EQ(type & 0x030C, 0);
    EXPECT_EQ((uint32_t(type) >> 16) & 0x030C, 0x030Cu);

    // Another sender family and function, disjoint outputs, other parameters.
    const int32_t other = r[0]->CompareRec(r[4], 0);
    EXPECT_TRUE(other & 0x0001);
    EXPECT_EQ(other & 0x3C0A, 0);
}

TEST(TxRecord, InDeviceMarkerFromTheImage)
{
    Device d(Zero() + Free() + Cont() + Rec("123456", "C5", "01", "03") + "05020304");
    EXPECT_EQ(TZRF8TxRec::CreateInDeviceValue(&d.e.MemTx, 0), -1);
    EXPECT_EQ(TZRF8TxRec::CreateInDeviceValue(&d.e.MemTx, 16), -1);
    EXPECT_EQ(TZRF8TxRec::CreateInDeviceValue(&d.e.MemTx, 32), 0);
    EXPECT_EQ(TZRF8TxRec::CreateInDeviceValue(&d.e.MemTx, 48), 0x03C5);
    EXPECT_EQ(TZRF8TxRec::CreateInDeviceValue(&d.e.MemTx, 64), 4); // byte 8 lies outside
    EXPECT_EQ(TZRF8TxRec::CreateInDeviceValue(&d.e.MemTx, 4096), -1);
    TZRF8TxRec::RestoreInDeviceValue(&d.e.MemTx, 0, 0x0240);
    EXPECT_EQ(d.Slot(0), "00000040000000000200000000000000");
    TZRF8TxRec::RestoreInDeviceValue(&d.e.MemTx, 64, 0x0240); // byte 8 would be outside
    EXPECT_EQ(ToHex(d.e.MemTx.Mem, 64, 4), "05020340");
}

// ---------------------------------------------------------------------------------------
// Object pairs: deleting one half deletes the other in the partner device.

TEST(TxTablePair, DeletingOneHalfDeletesTheOther)
{
    TZRF8Elements list;
    SetProjectElements(&list);
    auto make = [](int32_t id) {
        auto e = std::make_unique<TZRF8Element>();
        e->Platny = true;
        e->CMDIMode = CMDIModes::Normal;
        e->ArrayIdent = ElementList::Real;
        e->ID = id;
        e->IDNum = 4;
        e->ObjNum = 4;
        e->CheckObjectCount(true, true, false);
        e->MemTx.MemType = 7;
        e->MemTx.Mem = FromHex(FreeTail(4));
        e->MemTx.Length = 64;
        return e;
    };
    TZRF8Element *a = list.Add(make(0x1A0010), false);
    TZRF8Element *b = list.Add(make(0x1B0020), false);
    // a's output 2 listens to b's object 1; b's output 1 listens to a's object 2.
    a->MemTx.Mem = FromHex(Rec("1B0021", "8F", "00", "00", "010200") + Rec("777777", "80") + FreeTail(2));
    b->MemTx.Mem = FromHex(Rec("1B0000", "80") + Rec("1A0010", "8F", "00", "00", "020100") + FreeTail(2));
    a->UpdateTxRecMem(-2, 0x4700);
    b->UpdateTxRecMem(-2, 0x4700);
    ASSERT_EQ(b->PrvniTx->Dalsi->State, TXREC_READ);

    EXPECT_EQ(a->DeleteSens(a->PrvniTx, false, false, true), 1);
    EXPECT_EQ(a->PrvniTx->State, TXREC_DELE);
    EXPECT_EQ(b->PrvniTx->State, TXREC_READ);
    EXPECT_EQ(b->PrvniTx->Dalsi->State, TXREC_DELE);
    EXPECT_EQ(ToHex(b->MemTx.Mem, 16, 3), "020000");

    // Without pairing only the one record goes.
    a->MemTx.Mem = FromHex(Rec("1B0021", "8F", "00", "00", "010200") + FreeTail(3));
    b->MemTx.Mem = FromHex(Rec("1A0010", "8F", "00", "00", "020100") + FreeTail(3));
    a->UpdateTxRecMem(-2, 0x4700);
    b->UpdateTxRecMem(-2, 0x4700);
    EXPECT_EQ(a->DeleteSens(a->PrvniTx, false, false, false), 1);
    EXPECT_EQ(b->PrvniTx->State, TXREC_READ);
    SetProjectElements(nullptr);
}

// ---------------------------------------------------------------------------------------
// Images of every length: nothing is read or written outside them.

TEST(TxTableBounds, NoAccessOutsideImagesOfAnyLength)
{
    const std::string pattern =
        Rec("123456", "C0", "01", "05") + Cont() + Del("85", "01") + Free() + Cont() + Zero() + Rec("2A0001", "80");
    for (int len = 0; len <= int(pattern.size() / 2); ++len) {
        // Length shorter than the array: the bytes past Length are a guard.
        Device d(pattern.substr(0, size_t(len) * 2), 24);
        const TBytes guard(24, 0xA5);
        auto guardIntact = [&] { return TBytes(d.e.MemTx.Mem.begin() + len, d.e.MemTx.Mem.end()) == guard; };
        for (int a = -16; a < len + 32; a += 4)
            d.e.AnalyseTxRecMem(a, -1);
        d.e.UpdateTxRecMem(-2, 0x4700);
        for (TZRF8TxRec *r = d.e.PrvniTx; r; r = r->Dalsi) {
            EXPECT_LT(r->Adresa, len);
            r->GetRecDataLongWord(12, false, 0xFFFFFFFF);
            r->SetRecData(15, 0x77);
            r->SetID(0x010203);
        }
        while (d.e.NewTxRec(16, 0x0A0B0C)) {
        }
        d.e.NewTxRec(64, 0x0A0B0D);
        for (TZRF8TxRec *r = d.e.PrvniTx; r;) {
            TZRF8TxRec *next = r->Dalsi;
            d.e.DeleteSens(r, true, false, false);
            r = next;
        }
        d.e.SetTxRecMemState(0x20, tmsS2RecWrite);
        d.e.SetTxRecMemState(0x40, 0);
        for (int a = 0; a < len + 32; a += 16) {
            d.e.UpdateTxRec(a, -1, true, 0x878D, nullptr);
            d.e.UpdateTxRec(a, -1, true, 0x8700, nullptr);
            d.e.FillTxRecMem(a, 64, 0x020000, 0x1234);
        }
        EXPECT_TRUE(guardIntact()) << "length " << len;
        EXPECT_EQ(d.e.MemTx.Mem.size(), size_t(len) + 24) << "length " << len;
        // The list stays in order and free of overlaps.
        int32_t end = 0;
        for (TZRF8TxRec *r = d.e.PrvniTx; r; r = r->Dalsi) {
            EXPECT_GE(r->Adresa, end) << "length " << len;
            end = r->NextAddres();
        }
    }
}

TEST(TxTableBounds, LengthBeyondTheArray)
{
    // The memory claims more bytes than the image holds: only the image counts.
    Device d(Rec("123456", "80") + Cont());
    d.e.MemTx.Length = 1024;
    EXPECT_EQ(d.e.AnalyseTxRecMem(0, -1), 0x32);
    EXPECT_EQ(d.e.AnalyseTxRecMem(32, -1), 0xFF0);
    EXPECT_EQ(d.e.UpdateTxRecMem(-2, -1), 1);
    EXPECT_EQ(d.e.NewTxRec(16, 0x010203), nullptr);
    EXPECT_EQ(d.e.AddTxRec(48, 16, TXREC_NEWx, nullptr), nullptr);
    d.e.FillTxRecMem(16, 64, 0xFFFFFF, -1);
    EXPECT_EQ(d.e.MemTx.Mem.size(), 32u);
    EXPECT_EQ(d.Slot(16), Free());
}

// ---------------------------------------------------------------------------------------
// Texts the table looks up exist in both language files.

TEST(TxTableTexts, LanguageFilesHoldTheTexts)
{
    for (const char *file : {"CZ.lng", "EN.lng"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((std::string(FENDRAL_SOURCE_DIR) + "/lang/" + file).c_str())) << file;
        for (const char *path : {"//ControlTab/DeleteButton", "//Messages/DelLockSens"}) {
            const pugi::xpath_node n = doc.select_node(path);
            ASSERT_TRUE(n) << file << " " << path;
            EXPECT_FALSE(std::string(n.node().child_value()).empty()) << file << " " << path;
        }
    }
    EXPECT_EQ(TZRF8TxRec::StateText(TXREC_TOER), "[TOER]");
}

// ---------------------------------------------------------------------------------------
// Texts and pictures of records in the links lists.

namespace {
// A receiver kind that describes its links, as the device kinds do.
class TDescribingElement : public TZRF8Element {
public:
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *, TZRF8Object *, QString &PopisFunkce) override
    {
        if (Snimac->GetFnc() == 9) {
            PopisFunkce.clear();
            return -1;
        }
        PopisFunkce = QStringLiteral("Button (left) -> Priority (T:3): Set (R:1)");
        return 0;
    }
};
} // namespace

TEST(TxRecordTexts, FunctionNameCutsSenderAndParameters)
{
    TDescribingElement e;
    e.Platny = true;
    e.CMDIMode = CMDIModes::Normal;
    e.MemTx.Mem = FromHex(Rec("111111", "80", "01", "05") + Rec("222222", "80", "01", "09"));
    e.MemTx.Length = 32;
    e.UpdateTxRecMem(-2, -1);
    TZRF8TxRec *r = e.PrvniTx;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetFunctionName(nullptr, true, true), "Button (left) -> Priority (T:3): Set (R:1)");
    EXPECT_EQ(r->GetFunctionName(nullptr, true, false), "Button (left) -> Priority");
    EXPECT_EQ(r->GetFunctionName(nullptr, false, true), "Priority (T:3): Set (R:1)");
    EXPECT_EQ(r->GetFunctionName(nullptr, false, false), "Priority");
    EXPECT_EQ(r->Dalsi->GetFunctionName(nullptr, true, true), "!");
}

TEST(TxRecordTexts, OutputsNamedByTheChannelMask)
{
    Device d(Rec("111111", "80", "05", "00") + Rec("222222", "80", "00", "00") + Rec("333333", "80", "FF", "01") +
             Rec("444444", "8F", "00", "00", "010300") + FreeTail(4));
    d.e.IDNum = 4;
    d.e.ObjNum = 4;
    d.e.CheckObjectCount(true, true, false);
    for (int i = 0; i < 4; ++i)
        d.e.ObjectOfIndex(i)->MemConfig = {1, uint8_t(i == 2 ? 0x00 : 0x80)};
    d.e.UpdateTxRecMem(-2, -1);
    const auto r = d.Records();
    ASSERT_EQ(r.size(), 4u);
    const QString n0 = d.e.ObjectOfIndex(0)->Nazev(true), n2 = d.e.ObjectOfIndex(2)->Nazev(true),
                  n3 = d.e.ObjectOfIndex(3)->Nazev(true);
    EXPECT_EQ(r[0]->GetOutputsName(-1, false), n0 + ", (" + n2 + ")"); // channel 2 is not configured
    EXPECT_EQ(r[0]->GetOutputsName(0, false), n0);
    EXPECT_EQ(r[0]->GetOutputsName(1, false), "-");
    EXPECT_EQ(r[1]->GetOutputsName(-1, false), "-");
    EXPECT_EQ(r[2]->GetOutputsName(-1, false), ""); // repeater records name none
    EXPECT_EQ(r[3]->GetOutputsName(-1, false), n3); // object pair: byte 5
    EXPECT_EQ(r[0]->GetObject(0), nullptr);         // two outputs: no single one
    EXPECT_EQ(r[0]->GetObject(2), d.e.ObjectOfIndex(2));
    EXPECT_EQ(r[0]->GetObject(3), nullptr);
    EXPECT_EQ(r[0]->GetObjectType(1), 1);
}

TEST(TxRecordTexts, PictureAndColourOfRecords)
{
    Device d(Rec("111111", "80") + Rec("111111", "00") + Rec("111111", "8D") + Rec("111111", "C0", "01", "05") +
             Rec("111111", "80", "00", "01", "000000", "42000000000000") + Del() + FreeTail(2));
    d.e.UpdateTxRecMem(-2, -1);
    const auto r = d.Records();
    ASSERT_EQ(r.size(), 6u);
    struct Case {
        int rec;
        int32_t image;
        int32_t colour;
    };
    const std::vector<Case> cases = {
        {0, 6 + 0x10000, 0},
        {1, 6 + 1032 + 0x10000, 0xC0C0C0}, // disabled
        {2, 7 + 0x10000, 0xA0B0FF},        // destination without acknowledgement
        {3, 9 + 0x10000 + 0x3000000, 0},   // priority, locked
        {4, 8 + 0x10000, 0xA0B0FF},        // repeater on the device's setting, which is off
        {5, 6 + 1032 + 0x20000, 0xC0C0FF}, // deleted
    };
    for (const Case &c : cases) {
        int32_t colour = -1;
        EXPECT_EQ(r[size_t(c.rec)]->GetFcnImageIndex(colour), c.image) << c.rec;
        EXPECT_EQ(colour, c.colour) << c.rec;
    }
    // With the device's repeater setting active the repeater record is an ordinary one.
    d.e.FWAbleFnc = 0x200;
    d.e.MemBase.Mem = TBytes(32, 0);
    d.e.MemBase.Length = 32;
    d.e.MemBase.Mem[29] = 0x42;
    d.e.MemBase.Mem[30] = 0x12;
    d.e.MemBase.Mem[31] = 0x34;
    int32_t colour = -1;
    r[4]->State = TXREC_EDIT;
    EXPECT_EQ(r[4]->GetFcnImageIndex(colour), 8 + 0x20000);
    EXPECT_EQ(colour, 0);
}

// ---------------------------------------------------------------------------------------
// Records made from others: clones, repeater and priority records.

TEST(TxTableEdit, CloneCopiesTheRecordUnderANewID)
{
    Device src(Rec("111111", "B3", "06", "05", "0A0B0C", "01020304050607") + "01" + std::string(28, '0') + "EE" +
               FreeTail(2));
    src.e.UpdateTxRecMem(-2, 0x4700);
    ASSERT_EQ(src.Layout(), "0:32:[READ] ");
    Device dst(Rec("999999", "80") + FreeTail(5));
    dst.e.UpdateTxRecMem(-2, 0x4700);

    TZRF8TxRec *c = dst.e.NewCloneSens(src.e.PrvniTx, 0x222222, TXREC_EDIT);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Adresa, 16);
    EXPECT_EQ(c->Delka, 32);
    EXPECT_EQ(c->State, TXREC_EDIT);
    EXPECT_EQ(dst.Slot(16), Rec("222222", "B3", "06", "05", "0A0B0C", "01020304050607"));
    EXPECT_EQ(dst.Slot(32), "01" + std::string(28, '0') + "EE");

    // The source's own ID when none is given; a bare record when there is no source.
    TZRF8TxRec *same = dst.e.NewCloneSens(src.e.PrvniTx, 0, TXREC_EDIT);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetID(), 0x111111);
    TZRF8TxRec *bare = dst.e.NewCloneSens(nullptr, 0x333333, TXREC_EDIT);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(dst.Slot(bare->Adresa), "33333380" + std::string(24, '0'));
    EXPECT_EQ(dst.e.NewCloneSens(nullptr, 0, TXREC_EDIT), nullptr);
}

TEST(TxTableEdit, RepeaterAndPriorityRecords)
{
    TZRF8Element sender;
    sender.Platny = true;
    sender.CMDIMode = CMDIModes::Normal;
    sender.ID = 0x2B0040;
    sender.IDNum = 2;
    sender.ObjNum = 2;
    sender.CheckObjectCount(true, true, false);
    TZRF8Object *in = sender.ObjectOfIndex(1);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(in->ID, 0x2B0041);

    Device d(FreeTail(2));
    TZRF8TxRec *retr = d.e.NewRetr(in);
    ASSERT_NE(retr, nullptr);
    EXPECT_EQ(retr->State, TXREC_NEWx);
    // The sender's base writes its part: enabled, message type 0, all four buttons.
    EXPECT_EQ(d.Slot(0), "2B0041800F00000001" + std::string(14, '0'));
    TZRF8TxRec *pri = d.e.NewPri(in);
    ASSERT_NE(pri, nullptr);
    EXPECT_EQ(d.Slot(16), "2B0041800F0000FF07" + std::string(14, '0'));
    EXPECT_EQ(d.e.NewPri(in), nullptr); // the table is full
    EXPECT_EQ(d.e.NewRetr(nullptr), nullptr);
}

// The device's answers over a table a mark was taken of: only the slots an answer covered count,
// and an element freed counts as answered over its whole table, so that an element made later
// at its address (another project's) is never taken for it.
TEST(LinkTableAnswers, OnlyTheSlotsAnsweredAndAFreedElementWhole)
{
    auto e = std::make_unique<TZRF8Element>();
    const TZRF8Element *at = e.get();
    const uint64_t mark = LinkTableMark(at);
    EXPECT_FALSE(LinkTableAnsweredSince(at, mark, 0, 64));
    NoteLinkTableAnswer(at, 40, 48);
    EXPECT_FALSE(LinkTableAnsweredSince(at, mark, 0, 32));
    EXPECT_FALSE(LinkTableAnsweredSince(at, mark, 48, 64));
    EXPECT_TRUE(LinkTableAnsweredSince(at, mark, 32, 48));
    EXPECT_FALSE(LinkTableAnsweredSince(at, LinkTableMark(at), 0, 64)) << "a mark taken after it";
    const uint64_t before = LinkTableMark(at);
    e.reset();
    EXPECT_TRUE(LinkTableAnsweredSince(at, before, 0, 16));
}
