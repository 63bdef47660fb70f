/*
 * Exercises the device model without hardware: elements are built in memory, filled with known
 * bytes and then asked for values, resized, reconfigured or merged into one another. An element
 * holds several memory images and a linked chain of channel objects; most tests set the images or
 * the ID and channel counts first, then call the method that rebuilds the objects or records from
 * them, and finally compare both. Clock, prompt and language document are process-wide settings,
 * so a test that installs one puts null back before it ends. A scripted prompt stands in for the
 * installer and records each question.
 */
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Model.h"
#include "unit/model_test_util.h"

#include "tests/LogCapture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {
// A valid element with a base memory of n bytes holding bytes 0, 1, 2 ...
std::unique_ptr<TZRF8Element> MakeElement(int32_t id, int32_t baseLen = 32)
{
    // Byte i of the base memory holds the value i, so an expected number in a test also tells
    // which address was read: 0x1D can only have come from address 29. State is left alone, so the
    // image counts as not read until a test sets it.
    auto e = std::make_unique<TZRF8Element>(nullptr, 1);
    e->ID = id;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->CMDIMode = CMDIModes::Normal;
    e->MemBase.Mem.resize(size_t(baseLen));
    for (int32_t i = 0; i < baseLen; ++i)
        e->MemBase.Mem[size_t(i)] = uint8_t(i);
    // Length is kept apart from the size of the byte array, so both have to be set for the image
    // to be consistent.
    e->MemBase.Length = baseLen;
    return e;
}

// Follows the Dalsi links from the given object, so a comparison with the result checks the order
// of the chain as well as the numbering. A null start gives an empty list.
std::vector<int32_t> indexes(const TZRF8Object *o)
{
    std::vector<int32_t> v;
    for (; o; o = o->Dalsi)
        v.push_back(o->Index);
    return v;
}
} // namespace

TEST(TridyElement, CreateGivesDefaultImagesAndNoObjects)
{
    // A bare element, not one from MakeElement, because the values set by the constructor are what
    // is checked here.
    TZRF8Element e(nullptr, 1);
    EXPECT_EQ(e.EIOCode, EIOKind::Element);
    EXPECT_EQ(e.MemBase.Length, 32);
    // The base memory already has its nominal length of 32 although nothing was read from a
    // device.
    EXPECT_EQ(e.MemBase.DataSize, 3);
    EXPECT_EQ(e.MemTx.DataAllocType, MemAlloc::FreeFF);
    EXPECT_EQ(e.MemType6.DataAllocType, MemAlloc::Header);
    EXPECT_TRUE(e.MemTx.Mem.empty());
    for (int32_t id = 0; id <= 8; ++id)
        EXPECT_EQ(e.GetMemP(id)->MemType, id);
    EXPECT_EQ(e.CMDIMode, -1);
    // Memory numbers run from 0 to 8; one step outside on either side gives null, not a
    // neighbouring image.
    EXPECT_EQ(e.GetMemP(9), nullptr);
    EXPECT_EQ(e.GetMemP(-1), nullptr);
    // The second argument is the answer for a memory with no size yet: memory 7, still empty,
    // gives back -5, while memory 0 gives its own 32.
    EXPECT_EQ(e.GetMemSize(7, -5), -5);
    EXPECT_EQ(e.GetMemSize(0, -5), 32);
    EXPECT_EQ(TZRF8Element::MemTag(7), "_TXMEM_");
    EXPECT_FALSE(e.IsInArray(ElementList::All)); // not valid yet
}

TEST(TridyElement, GetMemDataWidthOrderAndBounds)
{
    // The size selects the byte order. Size 0 takes the width from the mask and reads
    // little-endian, so mask 0xFFFF at 30 gives 0x1F1E; an explicit size reads big-endian, so size
    // 3 at 29 gives 0x1D1E1F. A read that does not fit the image, an unknown or empty memory and a
    // size above 4 all give 0, with no partial value.
    auto e = MakeElement(0x123456);
    const struct {
        int32_t mem, addr, size;
        uint32_t mask;
        int32_t expect;
    } cases[] = {
        {0, 26, 0, 0xFFFFFFFF, int32_t(0x1D1C1B1A)}, // 4 bytes little-endian
        {0, 29, 3, 0xFFFFFF, 0x1D1E1F},              // 3 bytes big-endian
        {0, 30, 0, 0xFFFF, 0x1F1E},
        {0, 30, 0, 0xFF, 0x1E},
        {0, 29, 0, 0xFFFFFF, 0x1F1E1D},
        {0, 30, 4, 0xFFFFFFFF, 0}, // runs past the end
        {0, 31, 1, 0x0F, 0x0F},
        {0, 32, 1, 0xFF, 0},
        {0, 0x10000 + 3, 1, 0xFF, 3}, // the address is a 16-bit value
        {0, -1, 1, 0xFF, 0},
        {9, 0, 1, 0xFF, 0},
        {7, 0, 1, 0xFF, 0},
        {0, 0, 5, 0xFF, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(e->GetMemData(c.mem, c.addr, c.size, c.mask), c.expect) << c.addr << "/" << c.size;
    // With bytes that count up, 16 is the value at address 16 and the group's 28 the value at
    // address 28. The image of 16 bytes ends at address 15, so both answers fall back to 0.
    EXPECT_EQ(e->GetProtocolVersion(), 16);
    auto shortBase = MakeElement(0x123456, 16);
    EXPECT_EQ(shortBase->GetProtocolVersion(), 0);
    EXPECT_EQ(shortBase->DeviceGroup(), 0);
}

TEST(TridyElement, DeviceGroupWritesOnlyAReadImage)
{
    // The value 28 seen below is simply the start content of byte 28, which shows that the first
    // write had no effect.
    auto e = MakeElement(0x123456);
    e->SetDeviceGroup(5);
    EXPECT_EQ(e->DeviceGroup(), 28); // state 0: not read, nothing written
    // Only after the image counts as read may a write go into it; otherwise a change would be made
    // to bytes that were not the device's.
    e->MemBase.State = MemState::Read;
    e->SetDeviceGroup(28);
    EXPECT_EQ(e->MemBase.State, MemState::Read); // unchanged value: nothing to write
    EXPECT_FALSE(e->ZmenaZobrazeni);
    // A real change does three things together: it stores the byte, marks the image Changed and
    // asks for a redraw.
    e->SetDeviceGroup(5);
    EXPECT_EQ(e->DeviceGroup(), 5);
    EXPECT_EQ(e->MemBase.State, MemState::Changed);
    EXPECT_TRUE(e->ZmenaZobrazeni);
}

TEST(TridyElement, BaseIDClearsBitsForTheBlock)
{
    // The count is rounded up to a power of two and that many low values are cleared from the ID.
    // For 5 the block is 8, so the low three bits go and 0xFF becomes 0xF8; 129 needs a block of
    // 256 and clears the whole low byte.
    const struct {
        int32_t idNum, expect;
    } cases[] = {
        {0, 0x1234FF},  {1, 0x1234FF},  {2, 0x1234FE},   {3, 0x1234FC},   {4, 0x1234FC},
        {5, 0x1234F8},  {8, 0x1234F8},  {9, 0x1234F0},   {16, 0x1234F0},  {17, 0x1234E0},
        {33, 0x1234C0}, {65, 0x123480}, {128, 0x123480}, {129, 0x123400}, {255, 0x123400},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TZRF8Element::BaseID(0x1234FF, c.idNum), c.expect) << c.idNum;
    // A device with no channels (ID count 0) keeps its ID.
    auto tx = MakeElement(0x8A12C7);
    // Zero channels means no block to align to, so even the call that may rewrite the ID reports
    // false and leaves it.
    tx->IDNum = 0;
    EXPECT_FALSE(tx->CheckBaseID(true));
    EXPECT_EQ(tx->ID, 0x8A12C7);
    // Four IDs need the two low bits clear, and 0xC7 has both set. The argument decides whether
    // the ID is only reported as misaligned (false) or also corrected to 0xC4 (true).
    tx->IDNum = 4;
    EXPECT_TRUE(tx->CheckBaseID(false));
    EXPECT_EQ(tx->ID, 0x8A12C7);
    EXPECT_TRUE(tx->CheckBaseID(true));
    EXPECT_EQ(tx->ID, 0x8A12C4);
}

TEST(TridyElement, CheckObjectCountAddsRenumbersAndFrees)
{
    // The base 0x123450 is already aligned for four IDs, so the channel IDs are simply base plus
    // index, up to 0x123453.
    auto e = MakeElement(0x123450);
    e->IDNum = 4;
    e->ObjNum = 4;
    EXPECT_EQ(e->CheckObjectCount(true, true, false), 4);
    EXPECT_EQ(indexes(e->Objects), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(e->ObjectOfIndex(3)->ID, 0x123453);
    EXPECT_EQ(e->ObjectOfIndex(3)->Predchozi, e->ObjectOfIndex(2));
    EXPECT_EQ(e->ObjectOfTxID(0x123452, false), e->ObjectOfIndex(2));
    // The object at index 2 gets a type of its own so that the lookup by type has exactly one
    // match.
    e->ObjectOfIndex(2)->MemConfig = HexBytes("0710");
    e->ObjectOfIndex(2)->ObjType = 7;
    EXPECT_EQ(e->ObjectOfType(7), e->ObjectOfIndex(2));
    // Lowering ObjNum alone frees nothing: the chain keeps its four objects until CheckObjectCount
    // is called with its flags set.
    e->ObjNum = 2;
    EXPECT_EQ(e->CheckObjectCount(false, false, false), 4); // counted and kept
    EXPECT_EQ(e->CheckObjectCount(true, true, false), 2);
    EXPECT_EQ(indexes(e->Objects), (std::vector<int32_t>{0, 1}));
    // The last remaining object must end the chain, or a walk along Dalsi would run into freed
    // objects.
    EXPECT_EQ(e->ObjectOfIndex(1)->Dalsi, nullptr);
    // Zero is a valid count and empties the chain, leaving the head pointer null.
    e->ObjNum = 0;
    EXPECT_EQ(e->CheckObjectCount(true, true, false), 0);
    EXPECT_EQ(e->Objects, nullptr);
    // Objects beyond the ID count get no radio ID.
    e->IDNum = 1;
    // Three channels share a single ID here, so only index 0 carries a radio ID and index 2 has 0.
    e->ObjNum = 3;
    e->CheckObjectCount(true, true, false);
    EXPECT_EQ(e->ObjectOfIndex(0)->ID, 0x123450);
    EXPECT_EQ(e->ObjectOfIndex(2)->ID, 0);
    // An ID of 0 means "none", so searching for 0 must not return the channel that has no ID.
    EXPECT_EQ(e->ObjectOfTxID(0, false), nullptr);
}

TEST(TridyElement, BaseMemNumbersFromFamilyOrBaseBytes)
{
    // The two counts come from base bytes 24 (IDs) and 25 (channels), but some families fix them
    // by the device ID whatever the bytes say: 0xAC0013 with 9 and 5 gets 2 and 2. Others take the
    // bytes up to a limit, so 0x8A0020 turns 40 and 12 into 16 and 8, while 0x050020 keeps both.
    const struct {
        int32_t id;
        uint8_t ids, objs;
        int32_t expectIDs, expectObjs, expectID;
    } cases[] = {
        {0x300001, 8, 8, 1, 1, 0x300001},     {0xE10005, 2, 2, 4, 4, 0xE10004}, // (ID shr 18) and 0x3F = 0x38
        {0x8A0013, 4, 3, 4, 3, 0x8A0010},     {0xF80011, 9, 0, 2, 1, 0xF80010},    {0xF90011, 9, 5, 2, 1, 0xF90010},
        {0xAC0013, 9, 5, 2, 2, 0xAC0012},     {0x8A0020, 40, 12, 16, 8, 0x8A0020}, // capped
        {0x050020, 40, 12, 40, 12, 0x050020},
    };
    for (const auto &c : cases) {
        // Each row starts from a fresh element without objects, so the length of the chain
        // afterwards is due to this one update.
        auto e = MakeElement(c.id);
        e->MemBase.Mem[24] = c.ids;
        e->MemBase.Mem[25] = c.objs;
        e->BaseMemNumbersUpdate();
        EXPECT_EQ(e->IDNum, c.expectIDs) << std::hex << c.id;
        EXPECT_EQ(e->ObjNum, c.expectObjs) << std::hex << c.id;
        EXPECT_EQ(indexes(e->Objects).size(), size_t(c.expectObjs));
        EXPECT_EQ(e->ID, c.id); // CheckBaseID(false) reports, it does not rewrite
    }
    // An image of 24 bytes ends at address 23, just before the counts, so no channels are made
    // from it.
    auto shortBase = MakeElement(0x8A0010, 24);
    shortBase->BaseMemNumbersUpdate();
    EXPECT_EQ(shortBase->ObjNum, 0);
}

// The base memory's numbers of IDs and channels are the device's own and are taken, whatever
// its type says (more channels, fewer, other IDs); only numbers that cannot be a device's answer
// are refused, and the device keeps its channels: no channels where its type has channels (a
// block of zeros among them) and more than the caps of its family. The refusal is logged once
// and stays noted while it stands; numbers taken later end it.
TEST(TridyElement, BaseMemNumbersAreTakenUnlessTheyCannotBeTheDevicesOwn)
{
    // The type's numbers are the starting point and the base bytes the answer to be judged. One
    // channel above the family's eight, or one ID above its sixteen, is enough for a refusal, and
    // then both numbers stay as the type gave them.
    const struct {
        const char *what;
        int32_t id;
        uint8_t typeIDs, typeObjs, ids, objs;
        int32_t expectIDs, expectObjs;
        bool refused;
    } cases[] = {
        {"zeros against one channel", 0xBF1201, 1, 1, 0, 0, 1, 1, true},
        {"no channels against eight", 0x222D01, 1, 8, 1, 0, 1, 8, true},
        {"more channels than a device of its family has", 0x222D02, 1, 8, 1, 9, 1, 8, true},
        {"more IDs than a device of its family has", 0x222D03, 1, 8, 17, 8, 1, 8, true},
        {"two channels against eight", 0x222D3E, 1, 8, 1, 2, 1, 2, false},
        {"four channels against two", 0x201B2C, 1, 2, 4, 4, 4, 4, false},
        {"agreeing numbers", 0x201B2C, 1, 2, 1, 2, 1, 2, false},
        {"a type that does not tell", 0x201B2C, 0, 0, 1, 3, 1, 3, false},
        {"a type without channels", 0x201B2C, 1, 0, 0, 0, 0, 0, false},
        {"a fixed family rule", 0xAC0012, 1, 1, 9, 5, 2, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the device as it stands before its base memory is evaluated: the channels of its
        // type already exist, so a refusal has something to keep. A type that tells no ID count
        // still starts with one ID, while TypeIDNum stays 0 to mark it as unknown.
        auto make = [&c] {
            auto e = MakeElement(c.id);
            e->IDNum = c.typeIDs ? c.typeIDs : 1;
            e->ObjNum = c.typeObjs;
            e->CheckObjectCount(true, true, false);
            e->TypeIDNum = c.typeIDs;
            e->TypeObjNum = c.typeObjs;
            e->MemBase.Mem[24] = c.ids;
            e->MemBase.Mem[25] = c.objs;
            return e;
        };
        auto e = make();
        TLogCapture log;
        e->BaseMemNumbersUpdate();
        e->BaseMemNumbersUpdate(); // a second read of the same memory
        // A second element with the same ID has no memory of the first one's warning, yet the log
        // may hold only one line for both. The note that it was told must therefore outlive a
        // single element, while BaseCountsRefused is set on each.
        auto again = make();       // the device again: the project opened again
        again->BaseMemNumbersUpdate();
        EXPECT_EQ(again->BaseCountsRefused, c.refused);
        EXPECT_EQ(e->IDNum, c.expectIDs);
        EXPECT_EQ(e->ObjNum, c.expectObjs);
        EXPECT_EQ(indexes(e->Objects).size(), size_t(c.expectObjs));
        EXPECT_EQ(e->BaseCountsRefused, c.refused);
        // Counted over all three updates, two on the first element and one on the second; rows
        // that are not refused must log none.
        size_t warnings = 0;
        for (const auto &l : log.Lines())
            warnings += l.text.contains("cannot be its own");
        EXPECT_EQ(warnings, c.refused ? 1u : 0u) << "told once";
        if (c.refused) {
            // A later answer with the device's own numbers is taken and ends the refusal.
            e->MemBase.Mem[24] = 1;
            // One ID and one channel are within every limit, so the new answer replaces the
            // channels kept from the type, even where that takes eight down to one.
            e->MemBase.Mem[25] = 1;
            e->BaseMemNumbersUpdate();
            EXPECT_FALSE(e->BaseCountsRefused);
            EXPECT_EQ(e->ObjNum, 1);
        }
    }
}

TEST(TridyElement, ReadOnlySizesAndMembership)
{
    // The first 27 bytes of the base memory are read-only, which is why ReplaceConfig takes over
    // bytes only from address 27 on.
    auto e = MakeElement(0x123456);
    EXPECT_EQ(e->GetMemReadOnlySize(0), 27);
    EXPECT_EQ(e->GetMemReadOnlySize(2), 0);
    // Memory 2 reports no read-only part until it is set up; with 24 bytes all of them count as
    // read-only.
    ZRF8MEM(&e->MemOBJ).Init(2, 24, -1, 0);
    EXPECT_EQ(e->GetMemReadOnlySize(2), 24);
    EXPECT_EQ(e->GetMemReadOnlySize(3), 0);
    EXPECT_EQ(e->GetMemReadOnlySize(12), 0);
    // The argument is a mask of lists: 15 includes the list of a real device, 0x700 does not.
    EXPECT_TRUE(e->IsInArray(15));
    EXPECT_FALSE(e->IsInArray(0x700));
    EXPECT_TRUE(e->IsRealDevice());
    EXPECT_TRUE(e->IsRCAvailable());
    e->CMDIMode = CMDIModes::TxOnly;
    EXPECT_TRUE(e->IsTxOnly());
    EXPECT_FALSE(e->IsRCSupports());
    // An element that is no longer valid belongs to no list, even with a mask of all bits; a null
    // element is answered the same way.
    e->Platny = false;
    EXPECT_FALSE(e->IsInArray(0x7FFF));
    EXPECT_FALSE(TZRF8Element::IsInArray(nullptr, 0x7FFF));
    // The manual clock stands at day 100.0, which makes the hold time exact: 43200000 ms is half a
    // day, so the end is 100.5. A later -1 only gives the stored time back, and 0 clears it.
    TManualClock clock(0, 100.0);
    SetClock(&clock);
    EXPECT_DOUBLE_EQ(e->SetCMDIHoldTime(86400000 / 2), 100.5);
    EXPECT_DOUBLE_EQ(e->SetCMDIHoldTime(-1), 100.5);
    EXPECT_DOUBLE_EQ(e->SetCMDIHoldTime(0), 0.0);
    // The clock is a local object, so the global pointer to it has to be dropped before the test
    // returns.
    SetClock(nullptr);
    // One lock against two unlocks: the counter stops at 0, so an extra Unlock cannot make a later
    // Lockup ineffective.
    e->Lockup();
    e->Unlock();
    e->Unlock();
    EXPECT_EQ(e->Lock, 0);
}

TEST(TridyObject, ConfigAndStateValues)
{
    // In the configuration, byte 0 is the object's type (7) and the settings follow it. The sign
    // of the count gives the byte order: 2 at address 2 reads 0xA1B2, -2 reads 0xB2A1. A count
    // above 4 is cut to 4 before the bounds are checked, so 6 still gives a value although only
    // five bytes remain; 3 at address 5 does not fit and gives the default -9.
    TZRF8Object o;
    o.MemConfig = HexBytes("0790A1B2C3D4E5");
    o.MemState = HexBytes("0102");
    const struct {
        int32_t addr, count;
        uint32_t mask;
        int32_t expect;
    } cases[] = {
        {0, 0, 0xFFFFFFFF, 7},
        {1, 1, 0xFF, 0x90},
        {2, 2, 0xFFFF, 0xA1B2},
        {2, -2, 0xFFFF, 0xB2A1},
        {2, 6, 0xFFFFFFFF, int32_t(0xA1B2C3D4)},
        {5, 3, 0xFFFFFF, -9},
        {-1, 1, 0xFF, -9},
        {2, 2, 0x0F0F, 0x0102},
    };
    for (const auto &c : cases)
        EXPECT_EQ(o.GetCfgValue(c.addr, c.count, c.mask, -9), c.expect) << c.addr << "/" << c.count;
    EXPECT_EQ(o.GetStateValue(0, -2, 0xFFFF, -9), 0x0201);
    EXPECT_EQ(TZRF8Object::GetCfgValue(nullptr, 0, 1, 0xFF, -4), -4);
    EXPECT_TRUE(o.IsObjConfigSet(0x90, 0x90));
    // Only the bits in the mask change: 0x90 with 0x05 under mask 0x0F keeps the high nibble and
    // becomes 0x95.
    o.SetCfgByte(1, 0x05, 0x0F);
    EXPECT_EQ(o.MemConfig[1], 0x95);
    EXPECT_EQ(o.MemConfigState, MemState::Changed);
    // The value 8 serves as a marker; if any of the three calls below counted as a change, the
    // state would be overwritten.
    o.MemConfigState = 8;
    o.SetCfgByte(0, 0, 0xFF);    // byte 0 (the type) is never set
    o.SetCfgByte(7, 0, 0xFF);    // outside
    o.SetCfgByte(1, 0x95, 0xFF); // unchanged
    EXPECT_EQ(o.MemConfigState, 8);
    EXPECT_EQ(o.MemConfig[0], 7);
    // Only bytes added by a resize get the fill value, so growing from 3 to 5 leaves the three
    // 0xAA in place. Asking for address 0 with count 0 returns the length, and a read past the end
    // gives -1.
    o.MemSlaveDataResize(3, 0xAA);
    EXPECT_EQ(o.MemSlaveDataGetValue(1, 2), 0xAAAA);
    EXPECT_EQ(o.MemSlaveDataGetValue(2, 2), -1);
    EXPECT_EQ(o.MemSlaveDataGetValue(0, 0), 3);
    o.MemSlaveDataResize(5, 0x01);
    EXPECT_EQ(o.MemSlaveData, HexBytes("AAAAAA0101"));
    // Reading stops at the first characters that are not hex, so two bytes remain, and the type
    // follows the new byte 0 (0x0A is 10). An empty text clears the configuration but leaves the
    // last known type standing.
    o.ReplaceConfigByStr("0A0Bzz", 0x10);
    EXPECT_EQ(o.MemConfig, HexBytes("0A0B"));
    EXPECT_EQ(o.ObjType, 10);
    EXPECT_EQ(o.MemConfigState, 0x10);
    o.ReplaceConfigByStr("", 8);
    EXPECT_TRUE(o.MemConfig.empty());
    EXPECT_EQ(o.ObjType, 10);
}

TEST(TridyObject, IdentityAndForwarding)
{
    // An object without a parent has to answer each call with a neutral value instead of following
    // the null parent pointer.
    TZRF8Object orphan;
    EXPECT_EQ(orphan.GetObjID(), 0);
    EXPECT_EQ(orphan.Nazev(true), "(!!!notHaveDevice!!!)");
    EXPECT_EQ(orphan.DejPopisStavuKanalu({}, 3), "?");
    EXPECT_EQ(orphan.DejTyp(false), -1);
    // With true, the type is read from byte 0 of the configuration; ObjType itself is not needed
    // for it.
    orphan.MemConfig = HexBytes("21");
    EXPECT_EQ(orphan.DejTyp(true), 0x21);
    EXPECT_EQ(orphan.CmdForObject("00", 0), -1);
    EXPECT_EQ(orphan.GetPriorityLevel(), -2);
    EXPECT_FALSE(orphan.ParentIsInArray(0x7FFF));

    auto e = MakeElement(0xA0B0C0);
    // Three channels but two IDs, so index 2 is the one without a radio ID and shows "-".
    e->IDNum = 2;
    e->ObjNum = 3;
    e->CheckObjectCount(true, true, false);
    TZRF8Object *o1 = e->ObjectOfIndex(1);
    // The low three bytes are the device's ID, and the top byte is 0x41 for channel index 1, so
    // channels of one device differ there.
    EXPECT_EQ(o1->GetObjID(), 0x41A0B0C0);
    EXPECT_EQ(o1->IDhexStr(2), "A0B0C0/1");
    EXPECT_EQ(o1->IDhexStr(1), ""); // no own ID unless configured so
    o1->ObjType = 9;
    // This type and configuration make the channel use its own ID, which is the device's ID plus
    // the index: 0xA0B0C0 + 1.
    o1->MemConfig = HexBytes("0990");
    EXPECT_EQ(o1->IDhexStr(1), "A0B0C1");
    EXPECT_EQ(e->ObjectOfIndex(2)->IDhexStr(8), "-");
    EXPECT_EQ(o1->GetFC(0xFF0000), 0xA00000);
    EXPECT_TRUE(o1->ParentIsInArray(2));
    // The lock is held on the parent element, so locking one channel locks the whole device.
    o1->Lockup();
    EXPECT_EQ(e->Lock, 1);
    o1->Unlock();
    EXPECT_EQ(e->Lock, 0);
}

TEST(TridyObject, ReplaceConfigNeedsSameTypeAndLength)
{
    // Type and length decide together. Both a and b have type 07 and three bytes, so the exchange
    // goes through, takes the subchannel along and drops a's waiting command, which belonged to
    // the old configuration.
    TZRF8Object a, b;
    a.MemConfig = HexBytes("0710AA");
    b.MemConfig = HexBytes("0790BB");
    b.SetSubChannel(1, 2, "sub");
    a.CMD = HexBytes("01");
    EXPECT_EQ(a.ReplaceConfig(&b, 0), 0);
    EXPECT_EQ(a.MemConfig, HexBytes("0790BB"));
    EXPECT_EQ(a.MemConfigState, MemState::Changed);
    ASSERT_NE(a.SubChannel, nullptr);
    EXPECT_EQ(a.SubChannel->Popis, "sub");
    EXPECT_TRUE(a.CMD.empty());
    TZRF8Object c;
    // Same length but type 08: the call returns -1 and leaves the bytes alone, though a redraw is
    // requested all the same.
    c.MemConfig = HexBytes("0890BB");
    EXPECT_EQ(c.ReplaceConfig(&b, 0), -1);
    EXPECT_EQ(c.MemConfig, HexBytes("0890BB"));
    EXPECT_TRUE(c.ZmenaZobrazeni);
    // The type matches now, but two bytes against three is refused as well.
    c.MemConfig = HexBytes("0790");
    EXPECT_EQ(c.ReplaceConfig(&b, 0), -1);
    EXPECT_EQ(c.ReplaceConfig(nullptr, 0), -1);
}

TEST(TridyElement, RetranslationSettingFromBaseMemory)
{
    // The setting sits in base bytes 29 to 31, and without bit 0x200 in FWAbleFnc they are ignored
    // and the answer is 0. With bytes 30 and 31 zero, -1 fills in the low 16 bits and -2 leaves
    // them 0; a value that is not negative comes back as given.
    auto e = MakeElement(0xA9B2C3);
    e->MemBase.Mem[29] = 0x42;
    e->MemBase.Mem[30] = 0;
    e->MemBase.Mem[31] = 0;
    EXPECT_EQ(e->GetRetrID(false, -1), 0); // no capability
    e->FWAbleFnc = 0x200;
    EXPECT_EQ(e->GetRetrID(false, -1), 0x42C32A);
    EXPECT_EQ(e->GetRetrID(false, -2), 0x420000);
    EXPECT_EQ(e->GetRetrID(true, -1), 0x42C32A);
    EXPECT_EQ(e->GetRetrID(false, 0x123), 0x123);
    // The value is stored with one more bit set, so 0x410050 reads back as 0x410054.
    e->RetrConfigSet(0x410050);
    EXPECT_EQ(e->RetrConfigGet(false), 0x410054);
    EXPECT_EQ(e->MemBase.State, MemState::Changed);
    // Disabling with false changes only the top byte, 0x41 to 0x81, and keeps the rest for a later
    // return; with true the low 16 bits are cleared too.
    e->RetrConfigDisable(false);
    EXPECT_EQ(e->RetrConfigGet(false), 0x810054);
    e->RetrConfigDisable(true);
    EXPECT_EQ(e->RetrConfigGet(false), 0x820000);
}

TEST(TridyElement, ReplaceConfigTakesOverAnotherDevice)
{
    auto dst = MakeElement(0x8A0010);
    auto src = MakeElement(0xC8A010);
    // Both devices get the same channel count and the same type in channel 0, since a channel's
    // configuration is exchanged only between equal types.
    for (auto *e : {dst.get(), src.get()}) {
        e->FWAbleFnc = 0x200;
        e->IDNum = 2;
        e->ObjNum = 2;
        e->CheckObjectCount(true, true, false);
        e->MemBase.State = MemState::Read;
        e->ObjectOfIndex(0)->MemConfig = HexBytes("0710");
    }
    // The source image is made longer than the target's 32 bytes to show that the target keeps its
    // own length.
    src->MemBase.Mem.resize(40, 0x77);
    src->MemBase.Mem[27] = 0xA7;
    src->MemBase.Mem[28] = 0xA8;
    src->MemBase.Mem[29] = 0x40;
    src->MemBase.Mem[30] = 0x12;
    src->MemBase.Mem[31] = 0x35; // active
    src->MemBase.Mem[0] = 0xEE;
    dst->MemBase.Mem[29] = 0x00;
    dst->MemBase.Mem[30] = 0;
    dst->MemBase.Mem[31] = 0; // none
    src->ObjectOfIndex(0)->MemConfig = HexBytes("0790");
    // The source is shorter here: its three bytes replace the first three of the target and the
    // last two stay 0xAA.
    src->MemConfig.Mem = HexBytes("010203");
    dst->MemConfig.Mem = HexBytes("AAAAAAAAAA");
    // The low battery image is neither taken nor kept but zeroed, as the other device's battery
    // says nothing about this one; the object memory stays the target's own.
    src->MemLowBat.Mem = HexBytes("0909");
    dst->MemLowBat.Mem = HexBytes("0505");
    src->MemOBJ.Mem = HexBytes("0101");
    dst->MemOBJ.Mem = HexBytes("0202");
    src->ArrayIdent = ElementList::Virtual;
    // Codes -2 and -8 must stay behind on the old device, while -9 goes over with the settings.
    src->CfgPlus->SetValue(-2, 0x8A0010, "real");
    src->CfgPlus->SetValue(-8, 5, "err");
    src->CfgPlus->SetValue(-9, 3, "collection");

    EXPECT_EQ(dst->ReplaceConfig(src.get(), true), 0);
    EXPECT_EQ(dst->MemBase.Mem[0], 0); // read-only part kept
    EXPECT_EQ(dst->MemBase.Mem[27], 0xA7);
    EXPECT_EQ(dst->MemBase.Mem[28], 0xA8);
    EXPECT_EQ(dst->MemBase.Mem.size(), 32u);
    EXPECT_EQ(dst->MemConfig.Mem, HexBytes("010203AAAA"));
    EXPECT_EQ(dst->MemLowBat.Mem, HexBytes("0000"));
    EXPECT_EQ(dst->MemOBJ.Mem, HexBytes("0202"));
    EXPECT_EQ(dst->MemConfig.State, MemState::Changed);
    EXPECT_EQ(dst->ObjectOfIndex(0)->MemConfig, HexBytes("0790"));
    EXPECT_FALSE(dst->CfgPlus->CodeExists(-2, true));
    EXPECT_FALSE(dst->CfgPlus->CodeExists(-8, true));
    EXPECT_EQ(dst->CfgPlus->GetValue(-9), 3);
    EXPECT_TRUE(dst->ZmenaZobrazeni);
    // Null and the element itself are refused; copying a device onto itself would have no meaning.
    EXPECT_EQ(dst->ReplaceConfig(nullptr, true), -1);
    EXPECT_EQ(dst->ReplaceConfig(dst.get(), true), -1);
}

TEST(TridyElement, TakingOverFromShortOrEmptyImagesStaysInside)
{
    // Images of any length on either side: only the common bytes are touched.
    for (int32_t srcLen : {0, 1, 20, 28, 29, 40}) {
        // The lengths lie on both sides of address 27, where the writable part starts, and include
        // empty images. No target image may grow or shrink, whatever the source brings.
        for (int32_t dstLen : {0, 16, 28, 32}) {
            auto dst = MakeElement(0x8A0010, dstLen);
            auto src = MakeElement(0xC8A010, srcLen);
            dst->FWAbleFnc = src->FWAbleFnc = 0x200;
            src->MemScene.Mem.assign(size_t(srcLen), 0x44);
            dst->MemScene.Mem.assign(3, 0x11);
            EXPECT_EQ(dst->ReplaceConfig(src.get(), true), 0);
            EXPECT_EQ(dst->MemBase.Mem.size(), size_t(dstLen));
            EXPECT_EQ(dst->MemScene.Mem.size(), 3u);
            if (srcLen > 0 && dstLen > 28) {
                // Both images count up, so 28 is right whether this byte was taken from the source
                // or kept; another value would mean a wrong offset or a fill.
                EXPECT_EQ(dst->MemBase.Mem[28], 28);
            }
        }
    }
}

TEST(TridyElement, SetupReadinessListsEveryMissingPart)
{
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    // Everything is missing at once: no base memory, two channels without configuration or state,
    // and a connection in progress. A single question has to list it all, with channels numbered
    // from 1.
    auto e = MakeElement(0x8A0010, 0);
    e->MemBase.Length = 0;
    e->IDNum = 2;
    e->ObjNum = 2;
    e->CheckObjectCount(true, true, false);
    e->CMDIState = stCMDIConnect;
    // Passed by reference, since NastaveniEx may turn it off for a device that cannot be reached.
    bool online = true;
    EXPECT_EQ(e->NastaveniEx(online, true), 2);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    const QString text = prompt.Calls()[0].text;
    EXPECT_TRUE(text.startsWith("Nelze otevřít nastavení protože (Unable to open settings because): \r"));
    EXPECT_TRUE(text.contains("Not loaded base memory device!"));
    EXPECT_TRUE(text.contains("Not Loaded setting channel 2!"));
    EXPECT_TRUE(text.contains("Not loaded state of channel 1!"));
    EXPECT_TRUE(text.contains("Now there is communication with the device!"));
    EXPECT_TRUE(online); // a real, addressable device stays online

    // Fills each gap reported above, so the same call now returns 0 and asks nothing; the count of
    // prompts staying at 1 proves it.
    ZRF8MEM(&e->MemBase).Init(0, 35, 0, 8);
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        o->MemConfig = HexBytes("0790");
        o->MemState = HexBytes("00");
    }
    e->CMDIState = stCMDILost;
    // A virtual device has no radio partner, so the online flag comes back false even though the
    // settings may be opened.
    e->ArrayIdent = ElementList::Virtual;
    online = true;
    EXPECT_EQ(e->Nastaveni(true, -1), 0);
    EXPECT_EQ(e->NastaveniEx(online, true), 0);
    EXPECT_FALSE(online);
    EXPECT_EQ(e->CMDIState, stCMDILost); // only an online check resets a lost connection
    EXPECT_EQ(prompt.Calls().size(), 1u);
    SetPrompt(nullptr);
}

// A virtual device moved onto a real one whose link table takes fewer of its links: a table of
// fewer slots, or one the device gave only up to a refused read (the slots past it are unknown).
// The question names each link that finds no slot, with why; No keeps everything as it was, Yes
// moves the links that fit, and the ones named stay behind.
TEST(TridyElement, MovingAVirtualDeviceNamesTheLinksTheRealTableWillNotTake)
{
    // Answers are queued before each call and taken in turn, and the text of each question is kept
    // for the checks.
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    auto english = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(english->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(english));
    const struct {
        const char *name;
        int32_t realSlots;
        int32_t unreadFrom;
        const char *after;
    } cases[] = {
        {"a table of two slots", 2, -1, ""},
        {"a table read up to its third slot", 4, 32,
         "\n\n8A0010 did not give its whole link table: read it again to find its free slots."},
    };
    // A slot takes 16 bytes, so UnreadFrom 32 leaves slots 0 and 1 known and all from slot 2 on
    // unknown. Both rows therefore offer two usable slots for three links, and BF1236, the last
    // one made, is left over.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TZRF8Elements list;
        auto v = MakeElement(0xC8A010);
        auto r = MakeElement(0x8A0010);
        // A table full of 0xFF consists of free slots. UpdateTxRecMem has to run after the bytes
        // are set, because it builds the records that NewTxRec then fills.
        for (auto [e, count] : {std::pair{v.get(), 4}, std::pair{r.get(), c.realSlots}}) {
            e->MemTx.MemType = MemID::Tx;
            e->MemTx.Mem.assign(size_t(16 * count), 0xFF);
            e->MemTx.Length = 16 * count;
            e->MemTx.State = MemState::Read;
            e->UpdateTxRecMem(-2, -1);
        }
        for (int32_t sender : {0xBF1234, 0xBF1235, 0xBF1236})
            ASSERT_NE(v->NewTxRec(TXREC_SLOT, sender), nullptr);
        v->ArrayIdent = ElementList::Virtual;
        // Set only after the records were built; -1 stands for a table read to its end.
        r->MemTx.UnreadFrom = c.unreadFrom;
        // The list takes ownership; the raw pointers kept here are what ReplaceElement and the
        // later checks use.
        TZRF8Element *virt = list.Add(std::move(v), false);
        TZRF8Element *real = list.Add(std::move(r), false);
        // Gives the sender IDs in table order and skips slots without a link, so it compares
        // contents and sequence in one step.
        const auto held = [](const TZRF8Element *e) {
            std::vector<int32_t> ids;
            for (const TZRF8TxRec *t = e->PrvniTx; t; t = t->Dalsi)
                if (!t->HoldsNoLink())
                    ids.push_back(t->GetID());
            return ids;
        };
        const QString named = QStringLiteral("\n\n1 link of the virtual device finds no free slot in the link table of "
                                             "8A0010 and will not be moved:\n- the link from BF1236") +
                              QString::fromUtf8(c.after);

        prompt.Clear();
        prompt.Queue(TPromptAnswer::No);
        // Refusing returns -1, and both tables are checked afterwards because nothing may be moved
        // before the answer.
        EXPECT_EQ(list.ReplaceElement(virt, real, true), -1);
        ASSERT_EQ(prompt.Calls().size(), 1u);
        EXPECT_TRUE(prompt.Calls()[0].text.endsWith(named)) << prompt.Calls()[0].text.toStdString();
        EXPECT_EQ(held(virt), (std::vector<int32_t>{0xBF1234, 0xBF1235, 0xBF1236}));
        EXPECT_TRUE(held(real).empty());

        // The second run starts from the same state, which works only because No changed nothing.
        // The two links that fit keep their order.
        prompt.Queue(TPromptAnswer::Yes);
        EXPECT_EQ(list.ReplaceElement(virt, real, true), 0);
        ASSERT_EQ(prompt.Calls().size(), 2u) << "nothing more told after the move";
        EXPECT_TRUE(prompt.Calls()[1].text.endsWith(named)) << prompt.Calls()[1].text.toStdString();
        EXPECT_EQ(held(real), (std::vector<int32_t>{0xBF1234, 0xBF1235}));
    }
    LngSetDocument(nullptr);
    SetPrompt(nullptr);
}

// A virtual device moved onto a real one that answered that it has no link table: the settings go
// over, the links do not (none could be written there; the real device keeps its table as it
// is), and the installer is told which links stayed behind and why.
TEST(TridyElement, MovingAVirtualDeviceBringsNoLinkIntoADeviceWithoutALinkTable)
{
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    auto english = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(english->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(english));
    TZRF8Elements list;
    auto v = MakeElement(0xC8A010);
    auto r = MakeElement(0x8A0010);
    for (TZRF8Element *e : {v.get(), r.get()}) {
        e->MemTx.MemType = MemID::Tx;
        e->MemTx.Mem.assign(32, 0xFF);
        e->MemTx.Length = 32;
        e->MemTx.State = MemState::Read;
        e->UpdateTxRecMem(-2, -1);
    }
    ASSERT_NE(v->NewTxRec(TXREC_SLOT, 0xBF1234), nullptr);
    v->ArrayIdent = ElementList::Virtual;
    // The table keeps its 32 bytes and its Read state; this flag alone makes NewTxRec return null,
    // even with free slots in the image.
    r->MemTx.Missing = true;
    ASSERT_EQ(r->NewTxRec(TXREC_SLOT, 0xBF1234), nullptr) << "no link is made in it";
    TZRF8Element *virt = list.Add(std::move(v), false);
    TZRF8Element *real = list.Add(std::move(r), false);
    // A copy from before the move, so that any byte written into the real table shows up. The
    // state must stay Read too, or the table would be marked for writing.
    const TBytes table = real->MemTx.Mem;

    prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(list.ReplaceElement(virt, real, true), 0);
    int links = 0;
    for (const TZRF8TxRec *t = real->PrvniTx; t; t = t->Dalsi)
        links += t->State != TXREC_FREE && t->State != TXREC_DELE;
    EXPECT_EQ(links, 0);
    EXPECT_EQ(real->MemTx.Mem, table);
    EXPECT_EQ(real->MemTx.State, MemState::Read);
    // The first prompt is the question answered Yes, the second the warning that comes after the
    // move.
    ASSERT_EQ(prompt.Calls().size(), 2u);
    EXPECT_EQ(prompt.Calls()[1].kind, TPromptKind::Warning);
    EXPECT_EQ(prompt.Calls()[1].text, QStringLiteral("The links of %1 were not moved: %2 has no link table, so no link "
                                                     "can be written into it.")
                                          .arg(virt->Nazev(-1, true), real->Nazev(-1, true)));
    // The virtual element is marked Removed but still exists, which is why its name can be read
    // above after the replacement.
    EXPECT_EQ(virt->ArrayIdent, ElementList::Removed);
    LngSetDocument(nullptr);
    SetPrompt(nullptr);
}
