// The setup editing model: shadows that reach the element only on OK, the common rule by which
// setup windows write base-memory bytes 27-39, and the object-state polling of live windows.
#include "devconfig/ElementSetup.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Element.h"
#include "tests/unit/model_test_util.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

constexpr uint32_t kFeatureMulti = 0x1000000;

// A relay-like element: base memory of the given length, a names memory with the device and
// two channel labels, a plain configuration memory and two objects, everything read.
struct Rig {
    TZRF8Element e;
    explicit Rig(int32_t baseLen = 40, int32_t objects = 2)
    {
        e.ID = 0x201B2C;
        e.Platny = true;
        e.ArrayIdent = ElementList::Real;
        e.CMDIMode = CMDIModes::Normal;
        e.MemBase.Mem.assign(size_t(baseLen), 0);
        for (int32_t i = 0; i < baseLen; ++i)
            e.MemBase.Mem[size_t(i)] = uint8_t(0x10 + i);
        e.MemBase.Length = baseLen;
        e.MemBase.Mem[27] = 0x45;
        e.MemConfig.Mem = HexBytes("01 02 03 04 05 06 07 08");
        e.MemConfig.Length = 8;
        e.MemOBJName.Mem.assign(size_t(32 * (objects + 1)), 0);
        e.MemOBJName.Length = 32 * (objects + 1);
        e.ObjNum = uint8_t(objects);
        e.CheckObjectCount(true, true, false);
        for (int32_t i = 0; i < objects; ++i) {
            TZRF8Object *o = e.ObjectOfIndex(i);
            o->MemConfig = {0x01, 0x80, uint8_t(0x20 + i)};
            o->MemConfigState = MemState::Read;
        }
        e.NastavNazev(-1, QStringLiteral("Hall"));
        e.NastavNazev(0, QStringLiteral("Light"));
        for (TZRF8Mem *m : {&e.MemBase, &e.MemConfig, &e.MemOBJName})
            m->State = MemState::Read;
    }
};

// Everything of an element that a setup window could change.
struct Snapshot {
    std::vector<std::pair<TBytes, int32_t>> mems;
    std::vector<std::tuple<TBytes, int32_t, int32_t>> objects;
    bool redraw;
    QString names;

    explicit Snapshot(TZRF8Element &e)
    {
        for (int32_t m = 0; m <= 8; ++m)
            mems.emplace_back(e.GetMemP(m)->Mem, e.GetMemP(m)->State);
        for (int32_t i = 0; i < e.ObjNum; ++i) {
            const TZRF8Object *o = e.ObjectOfIndex(i);
            objects.emplace_back(o->MemConfig, o->MemConfigState, o->MemStateState);
        }
        redraw = e.ZmenaZobrazeni;
        for (int32_t i = -1; i < e.ObjNum; ++i)
            names += e.Nazev(i, false) + QLatin1Char('|');
    }
    bool operator==(const Snapshot &o) const
    {
        return mems == o.mems && objects == o.objects && redraw == o.redraw && names == o.names;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// The common rule of OK

TEST(CommonBaseRule, ByteTwentySevenFromTheWindowsChoices)
{
    struct Case {
        int32_t search; // 0 visible, 1 invisible, 2 visible for a while
        bool prog, control;
        uint8_t byte27;
    };
    const Case cases[] = {
        {0, true, true, 0x45}, {0, true, false, 0x46}, {0, false, true, 0x49}, {0, false, false, 0x4A},
        {1, true, true, 0x85}, {1, true, false, 0x86}, {1, false, true, 0x89}, {1, false, false, 0x8A},
        {2, true, true, 0xC5}, {2, true, false, 0xC6}, {2, false, true, 0xC9}, {2, false, false, 0xCA},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.search << c.prog << c.control);
        EXPECT_EQ(CommonBaseEnByte(c.search, c.prog, c.control), c.byte27);
        // The model's boxes and combo reach the same byte from any start.
        Rig r;
        r.e.MemBase.Mem[27] = 0x00;
        TZRF8ElementSetup s;
        s.SetElement(&r.e);
        s.BaseEnCombo(BaseEnTag::SearchMode, c.search);
        s.BaseEnCheck(BaseEnTag::ManProg, c.prog);
        s.BaseEnCheck(BaseEnTag::ManControl, c.control);
        EXPECT_EQ(s.BM27BaseEn(), c.byte27);
        EXPECT_EQ(s.BaseEnChecked(BaseEnTag::ManProg), c.prog);
        EXPECT_EQ(s.BaseEnChecked(BaseEnTag::ManControl), c.control);
        EXPECT_EQ(s.BaseEnSearchIndex(), c.search);
    }
}

TEST(CommonBaseRule, BoxesChangeOnlyTheirOwnBits)
{
    TZRF8ElementSetup s;
    Rig r;
    s.SetElement(&r.e);
    s.SetBM27BaseEn(0x4A);
    s.BaseEnCheck(BaseEnTag::ManProg, true); // allow manual programming
    EXPECT_EQ(s.BM27BaseEn(), 0x46);
    s.SetBM27BaseEn(0x45);
    s.BaseEnCheck(BaseEnTag::ManControl, false); // forbid manual control
    EXPECT_EQ(s.BM27BaseEn(), 0x46);
    s.BaseEnCombo(BaseEnTag::SearchMode, 2); // third item: bits 7-6 = 11
    EXPECT_EQ(s.BM27BaseEn(), 0xC6);
    s.BaseEnCheck(0, true); // a box without bits does nothing
    s.BaseEnCombo(BaseEnTag::SearchMode, -1);
    EXPECT_EQ(s.BM27BaseEn(), 0xC6);
    s.SetBM27BaseEn(0x05); // bits 7-6 = 00 select no item
    EXPECT_EQ(s.BaseEnSearchIndex(), -1);
}

// Bytes 29-31: the automatic choice, a group with each retransmitter, active or not; bits 21-18
// stay as the device has them, bits 17-16 are 10.
TEST(CommonBaseRule, RetransmissionWord)
{
    struct Case {
        uint32_t oldR;
        bool active, autoGroup;
        int32_t group, index;
        uint32_t r;
    };
    const Case cases[] = {
        {0x820000, true, true, 0, 0, 0x420000},     {0x420000, false, true, 0, 0, 0x820000},
        {0x420000, true, false, 1, 0, 0x420021},    {0x420000, true, false, 1, 1, 0x42002A},
        {0x420000, true, false, 1, 2, 0x420034},    {0x420000, true, false, 2047, 0, 0x42FFE1},
        {0x420000, true, false, 2047, 1, 0x42FFEA}, {0x420000, true, false, 2047, 2, 0x42FFF4},
        {0x7E1234, true, false, 5, 1, 0x7E00AA},    {0xBE0000, false, true, 0, 0, 0xBE0000},
        {0xFFFFFF, true, true, 0, 0, 0x7E0000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.r);
        EXPECT_EQ(CommonRetrWord(c.oldR, c.active, c.autoGroup, c.group, c.index), c.r);
        // The model's box and combo give the same word.
        Rig r;
        TZRF8ElementSetup s;
        s.SetElement(&r.e);
        s.SetRetrCfgData(c.oldR);
        s.RetrActiveClick(c.active);
        s.RetrComboChoose(c.autoGroup ? RetrItem::Factory : RetrItemValue(c.group, c.index));
        EXPECT_EQ(s.RetrCfgData(), c.r);
        EXPECT_EQ(s.RetrActive(), c.active);
    }
    // Group 1 with the second retransmitter; group 2047 with the third.
    EXPECT_EQ(CommonRetrWord(0x420000, true, false, 1, 1) & 0xFFFF, 0x002Au);
    EXPECT_EQ(CommonRetrWord(0x420000, true, false, 2047, 2) & 0xFFFF, 0xFFF4u);
}

TEST(CommonBaseRule, WindowsWriteOnlyTheBytesTheMemoryHas)
{
    Rig r(32);
    TCommonBaseSetup setup;
    setup.BaseEn = 0x89;
    setup.RetrCfg = 0x42002A;
    setup.Extra = {{28, 0x07}, {39, 0x80}, {20, 0xEE}};
    EXPECT_TRUE(ApplyCommonBaseSetup(r.e, setup));
    EXPECT_EQ(r.e.MemBase.Mem.size(), 32u);
    EXPECT_EQ(r.e.MemBase.Mem[27], 0x89);
    EXPECT_EQ(r.e.MemBase.Mem[28], 0x07);
    EXPECT_EQ(r.e.MemBase.Mem[29], 0x42);
    EXPECT_EQ(r.e.MemBase.Mem[30], 0x00);
    EXPECT_EQ(r.e.MemBase.Mem[31], 0x2A);
    EXPECT_EQ(r.e.MemBase.Mem[20], 0x24); // read-only bytes are never written
    EXPECT_EQ(r.e.MemBase.State, MemState::Changed);
    // The same choices again change nothing, and the memory stays as it is.
    r.e.MemBase.State = MemState::Read;
    EXPECT_FALSE(ApplyCommonBaseSetup(r.e, setup));
    EXPECT_EQ(r.e.MemBase.State, MemState::Read);
}

// ---------------------------------------------------------------------------------------
// Shadows and ApplyShadow

TEST(ElementSetup, CancelLeavesTheElementUntouched)
{
    Rig r;
    const Snapshot before(r.e);
    {
        TZRF8ElementSetup s;
        s.SetElementExt(&r.e, true, 1);
        s.BMSetByte(27, 0xCA);
        s.SetRetrCfgData(0x42FFF4);
        s.SetShadowName(-1, QStringLiteral("Kitchen"));
        s.SetShadowName(1, QStringLiteral("Fan"));
        s.ShadowCfgMem[0] = 0xEE;
        s.ChangeCfgMem = true;
        s.ShadowObjConfig[0][3] = 0x7F;
        EXPECT_TRUE(s.CheckDifferentCfgInDevice());
    }
    EXPECT_TRUE(Snapshot(r.e) == before);
}

TEST(ElementSetup, OkWritesWhatChangedAndOnlyThat)
{
    Rig r;
    TZRF8ElementSetup s;
    s.SetElement(&r.e);
    EXPECT_FALSE(s.CheckDifferentCfgInDevice());
    EXPECT_EQ(s.ShadowNameOf(-1), QStringLiteral("Hall"));
    EXPECT_EQ(s.ShadowNameOf(0), QStringLiteral("Light"));
    EXPECT_EQ(s.ShadowObjConfig[1][0], 3);
    EXPECT_EQ(s.GetObjCfgValue(1, 2, 1, 0xFF, -1), 0x21);

    s.BMSetByte(27, 0x89);
    s.SetATSOCfgData(0x800123);
    s.BMSetByte(39, 0x80);
    s.BMSetByte(26, 0x00); // below 27: kept in the shadow, never written
    s.SetShadowName(0, QStringLiteral("Lamp"));
    s.ShadowObjConfig[1][3] = 0x55;
    ASSERT_EQ(s.ApplyShadow(), SetupApply::Ok);

    EXPECT_EQ(r.e.MemBase.Mem[27], 0x89);
    EXPECT_EQ(r.e.MemBase.Mem[32], 0x80);
    EXPECT_EQ(r.e.MemBase.Mem[33], 0x01);
    EXPECT_EQ(r.e.MemBase.Mem[34], 0x23);
    EXPECT_EQ(r.e.MemBase.Mem[39], 0x80);
    EXPECT_EQ(r.e.MemBase.Mem[26], 0x10 + 26);
    EXPECT_EQ(r.e.MemBase.State, MemState::Changed);
    EXPECT_EQ(r.e.Nazev(0, false), QStringLiteral("Lamp"));
    EXPECT_EQ(r.e.Nazev(-1, false), QStringLiteral("Hall"));
    EXPECT_EQ(r.e.MemOBJName.State, MemState::Changed);
    EXPECT_EQ(r.e.ObjectOfIndex(1)->MemConfig, (TBytes{0x01, 0x80, 0x55}));
    EXPECT_EQ(r.e.ObjectOfIndex(1)->MemConfigState, MemState::Changed);
    EXPECT_EQ(r.e.ObjectOfIndex(0)->MemConfigState, MemState::Read);
    EXPECT_EQ(r.e.MemConfig.State, MemState::Read); // nothing of it changed
    EXPECT_TRUE(r.e.ZmenaZobrazeni);
    EXPECT_TRUE(s.CheckDifferentCfgInDevice());
}

TEST(ElementSetup, UnchangedNamesAreNotRewritten)
{
    Rig r;
    TZRF8ElementSetup s;
    s.SetElement(&r.e);
    s.SetShadowName(-1, QStringLiteral("Hall")); // the same text: no change
    EXPECT_FALSE(s.ChangeName[0]);
    ASSERT_EQ(s.ApplyShadow(), SetupApply::Ok);
    EXPECT_EQ(r.e.MemOBJName.State, MemState::Read);
    EXPECT_EQ(r.e.MemBase.State, MemState::Read);
}

// A base memory of 32 bytes: only bytes 27-31 go back; the shadow of 32-39 goes nowhere.
TEST(ElementSetup, ShortBaseMemoryTakesOnlyItsOwnBytes)
{
    Rig r(32);
    TZRF8ElementSetup s;
    s.SetElement(&r.e);
    EXPECT_EQ(s.BMGetByte(35), 0);
    EXPECT_EQ(s.BMGetByte(40), 0);
    s.BMSetByte(40, 0x12); // outside the shadow: ignored
    s.SetRetrCfgData(0x420021);
    s.SetBM35ObjWDTime(0x33);
    s.SetBM38Wizart(0x44);
    ASSERT_EQ(s.ApplyShadow(), SetupApply::Ok);
    EXPECT_EQ(r.e.MemBase.Mem.size(), 32u);
    EXPECT_EQ(r.e.MemBase.Mem[29], 0x42);
    EXPECT_EQ(r.e.MemBase.Mem[30], 0x00);
    EXPECT_EQ(r.e.MemBase.Mem[31], 0x21);
}

// A record memory goes back through its records, even when its plain copy was edited; a plain
// memory ignores records.
TEST(ElementSetup, ConfigurationMemoryByItsAllocationType)
{
    SetCfgRecRandom([] { return uint16_t(0x0A0B); });
    for (int32_t alloc : {300, 0}) {
        SCOPED_TRACE(alloc);
        Rig r;
        r.e.MemConfig.Mem = HexBytes("04 11 AA BB 06 73 0E 00 0B 0A 04 71 0B 0A 00 00 00 00 00 00 00 00 00 00");
        r.e.MemConfig.Length = 24;
        r.e.MemConfig.DataAllocType = alloc;
        TZRF8ElementSetup s;
        s.SetElement(&r.e);
        EXPECT_EQ(s.CfgRec.Count(), alloc == 300 ? 3 : 0);
        EXPECT_EQ(s.GetCfgMemValue(2, 2, 0xFFFF, -1), 0xAABB);
        EXPECT_EQ(s.GetCfgMemValue(2, -2, 0xFFFF, -1), 0xBBAA);
        EXPECT_EQ(s.GetCfgMemValue(0, 0, 0, -1), 24);
        EXPECT_EQ(s.GetCfgMemValue(22, 4, 0xFFFFFFFF, -1), -1);
        s.ShadowCfgMem[3] = 0xCC;
        s.ChangeCfgMem = true;
        if (alloc == 300) {
            TZRF8CfgRecList::GetRecOfIndex(s.CfgRec, 1, 1)->SetData(0, 0x99);
            s.ChangeCfgRec = true;
        }
        ASSERT_EQ(s.ApplyShadow(), SetupApply::Ok);
        EXPECT_EQ(r.e.MemConfig.State, MemState::Changed);
        if (alloc == 300) {
            // Type 0 has no records, so the address record comes first.
            EXPECT_EQ(r.e.MemConfig.Mem,
                      HexBytes("06 73 0E 00 0B 0A 04 11 99 BB 04 71 0B 0A 00 00 00 00 00 00 00 00 00 00"));
        } else {
            EXPECT_EQ(r.e.MemConfig.Mem[3], 0xCC);
        }
    }
    SetCfgRecRandom(nullptr);
}

// Records that have outgrown their memory: OK is refused and the element keeps everything,
// the other changes included, so the window can stay open and the user can free space.
TEST(ElementSetup, RecordsThatDoNotFitRefuseOkAndChangeNothing)
{
    Rig r;
    r.e.MemConfig.Mem = HexBytes("06 73 0A 00 00 00 04 71 00 00 00 00 00 00 00 00");
    r.e.MemConfig.Length = 16;
    r.e.MemConfig.DataAllocType = 256;
    TZRF8ElementSetup s;
    s.SetElement(&r.e);
    const Snapshot before(r.e);
    s.BMSetByte(27, 0x8A);
    s.SetShadowName(-1, QStringLiteral("Attic"));
    TZRF8CfgRecList::AddRec(s.CfgRec, 1, 10)->SetDataLen(10); // 12 bytes + 10 framing > 15
    s.ChangeCfgRec = true;
    EXPECT_EQ(s.ApplyShadow(), SetupApply::RecordsDoNotFit);
    EXPECT_TRUE(Snapshot(r.e) == before);
    // Once the record is small enough, OK goes through.
    TZRF8CfgRecList::GetRecOfIndex(s.CfgRec, 1, 1)->SetDataLen(2);
    EXPECT_EQ(s.ApplyShadow(), SetupApply::Ok);
    EXPECT_EQ(r.e.MemConfig.Mem[10], 0x04);
    EXPECT_EQ(r.e.MemBase.Mem[27], 0x8A);
    EXPECT_EQ(r.e.Nazev(-1, false), QStringLiteral("Attic"));
}

TEST(ElementSetup, CopiesNotInTheReadStateDifferFromTheDevice)
{
    struct Case {
        const char *what;
        std::function<void(TZRF8Element &)> change;
        bool different;
    };
    const Case cases[] = {
        {"all read", [](TZRF8Element &) {}, false},
        {"base memory changed", [](TZRF8Element &e) { e.MemBase.State = MemState::Changed; }, true},
        {"configuration never read", [](TZRF8Element &e) { e.MemConfig.State = 0; }, true},
        {"empty configuration in any state",
         [](TZRF8Element &e) {
             e.MemConfig.Mem.clear();
             e.MemConfig.State = 0;
         },
         false},
        {"an object to write", [](TZRF8Element &e) { e.ObjectOfIndex(1)->MemConfigState = MemState::Changed; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        c.change(r.e);
        TZRF8ElementSetup s;
        s.SetElement(&r.e);
        EXPECT_EQ(s.CheckDifferentCfgInDevice(), c.different);
    }
}

TEST(ElementSetup, SetupTextsByCode)
{
    TZRF8ElementSetup s;
    EXPECT_EQ(s.LngSetupText(1), "?");
    EXPECT_EQ(s.LngSetupText(0x10005), "?");
    EXPECT_EQ(s.LngSetupText(0), "");
    EXPECT_EQ(s.LngSetupText(105), "");
    // Without a language document every text path reads "???", which shows the lookup ran.
    EXPECT_TRUE(s.LngSetupText(100).startsWith("???"));
    EXPECT_TRUE(s.LngSetupText(204).startsWith("???"));
}

TEST(ElementSetup, TimingLog)
{
    auto english = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(english->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(english));
    TManualClock clock(5000);
    SetClock(&clock);
    TZRF8ElementSetup s;
    s.LogTime(QString(), true);
    clock.advance(30);
    s.LogTime(QStringLiteral("read"), false);
    clock.advance(12);
    s.LogTimeFin(QString());
    EXPECT_EQ(s.LogTimeLines(),
              (QStringList{"[0 ms] +0 ms >> Start", "[30 ms] +30 ms >> read", "[42 ms] +12 ms >> Done"}));
    EXPECT_TRUE(s.LogTimeFinished());
    SetClock(nullptr);
    LngSetDocument(nullptr);
}

// ---------------------------------------------------------------------------------------
// Object-state polling

TEST(ElementSetup, ObjectStatePollingFollowsTheRequests)
{
    TManualClock clock;
    SetClock(&clock);
    Rig r(40, 3);
    r.e.ObjectOfIndex(2)->MemConfig[1] = 0x00; // disabled: not watched
    TZRF8ElementSetup s;
    s.SetElementExt(&r.e, true, -1);
    EXPECT_EQ(s.ObjStateInit(0), 200);
    EXPECT_EQ(s.ObjExistAndEn, 0x03);
    EXPECT_EQ(s.ObjStateProcessResult, 0x03u);

    // Never read: old; online and nothing waiting.
    uint32_t bits = s.ObjStateProcess();
    EXPECT_EQ(bits & 0xFF, 0x03u);
    EXPECT_EQ((bits >> 16) & 0xFF, 0x03u);
    EXPECT_TRUE(bits & ObjStateBits::AllArrived);
    EXPECT_TRUE(bits & ObjStateBits::Old);
    EXPECT_FALSE(bits & ObjStateBits::Different);

    // Object 1 has a command pending: it is neither requested nor idle.
    r.e.ObjectOfIndex(1)->MemStateState = 32;
    r.e.CMDIState = stCMDILost;
    EXPECT_EQ(s.ReadObjState(0xFF, true), 0);
    EXPECT_EQ(r.e.ObjectOfIndex(0)->MemStateState, MemState::ReadRequested);
    EXPECT_EQ(r.e.ObjectOfIndex(1)->MemStateState, 32);
    EXPECT_EQ(r.e.ObjectOfIndex(2)->MemStateState, 0);
    EXPECT_EQ(r.e.CMDIState, stCMDIOff);
    EXPECT_EQ(s.ObjStateIsOld, 0);
    bits = s.ObjStateProcess();
    EXPECT_FALSE(bits & ObjStateBits::AllArrived);
    EXPECT_TRUE(bits & ObjStateBits::Old);
    EXPECT_EQ((bits >> 16) & 0xFF, 0x01u);

    // The engine delivered object 0's state.
    r.e.ObjectOfIndex(0)->MemStateState = MemState::Read;
    r.e.ObjectOfIndex(1)->MemStateState = MemState::Read;
    clock.advance(300);
    bits = s.ObjStateProcess();
    EXPECT_TRUE(bits & ObjStateBits::AllArrived);
    EXPECT_FALSE(bits & ObjStateBits::Old);
    EXPECT_EQ(s.ObjStateIsOld, 1);
    EXPECT_EQ(s.ObjStateReadStable[0], 1);
    EXPECT_EQ(s.ObjStateReadTime[0], clock.now());
    EXPECT_TRUE(s.ObjStateIsRead(0));
    EXPECT_EQ(s.ObjStateState(2), 0); // not watched

    // A change makes the settings differ from the device.
    s.BMSetByte(28, 3);
    EXPECT_TRUE(s.ObjStateProcess() & ObjStateBits::Different);

    // Offline: nothing is requested.
    s.Online = false;
    r.e.ObjectOfIndex(0)->MemStateState = MemState::Read;
    s.ReadObjState(0xFF, false);
    EXPECT_EQ(r.e.ObjectOfIndex(0)->MemStateState, MemState::Read);
    EXPECT_FALSE(s.ObjStateProcess() & ObjStateBits::AllArrived);
    SetClock(nullptr);
}

// With multi-object commands, one request asks every watched object's state.
TEST(ElementSetup, StateRequestsGoOutAsOneMultiObjectCommand)
{
    Rig r(40, 3);
    r.e.FWAbleFnc |= kFeatureMulti;
    r.e.FWVer = 0x0100; // keeps the features as set
    TZRF8ElementSetup s;
    s.SetElementExt(&r.e, true, -1);
    s.ObjStateInit(-1);
    s.ReadObjState(0x05, false);
    EXPECT_EQ(r.e.ObjMultiCmdCache, (TBytes{0x80, 0x00, 0x82, 0x00}));
    EXPECT_EQ(r.e.ObjectOfIndex(1)->MemStateState, 0);
    EXPECT_EQ(r.e.ObjectOfIndex(2)->MemStateState, MemState::ReadRequested);
    // A multi-object command already under way is left alone.
    r.e.ObjMultiState = 32;
    r.e.ObjMultiCmdCache = {0x81, 0x05};
    r.e.ObjectOfIndex(0)->MemStateState = MemState::Read;
    s.ReadObjState(0x01, false);
    EXPECT_EQ(r.e.ObjMultiCmdCache, (TBytes{0x81, 0x05}));
}
