// The tree filter: fixed part (lists, inputs/outputs, disabled channels, the gateway's hidden
// channels) and user part (tables, places, groups).
#include "base/IniFile.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "trees/TreeFilter.h"

#include <gtest/gtest.h>

namespace {

// A device built by hand: ID, membership and channels with type and configuration bytes.
struct THandDevice {
    TZRF8Element e;
    explicit THandDevice(int32_t id, int32_t arrayIdent = ElementList::Real)
    {
        e.ID = id;
        e.ArrayIdent = arrayIdent;
        e.Platny = true;
    }
    TZRF8Object *Channel(int32_t index, int32_t type, TBytes cfg, uint32_t placeID = 0, uint32_t groups = 0)
    {
        TZRF8Object *o = e.ObjectChain.Append(std::make_unique<TZRF8Object>(&e, index));
        o->ObjType = type;
        o->MemConfig = std::move(cfg);
        o->TreeCachePlaceID = placeID;
        o->TreeCacheGroups = groups;
        ++e.ObjNum;
        return o;
    }
};

TEST(TreeFilter, FixedPartDecidesBeforeTheUserPart)
{
    THandDevice relay(0x201B2C);
    TZRF8Object *out = relay.Channel(0, 1, {0x01, 0x80});
    THandDevice found(0x201B2D, ElementList::Search1);
    TZRF8Object *foundOut = found.Channel(0, 1, {0x01, 0x80});

    TZRF8TreeFilter none(ElementList::Project, false, false, false);
    EXPECT_FALSE(none.ViewFilterPass(out)) << "neither inputs nor outputs: nothing is shown";

    TZRF8TreeFilter project(ElementList::Project, true, true, false);
    EXPECT_TRUE(project.ViewFilterPass(out));
    EXPECT_FALSE(project.ViewFilterPass(foundOut)) << "a device of another list";
    EXPECT_FALSE(project.ViewFilterPass(nullptr));

    // The user part cannot bring back a device of another list.
    TZRF8TreeFilter list1(ElementList::Virtual, true, true, false);
    list1.Enabled = true;
    list1.WithoutPlaceEnabled = true;
    list1.WithPlaceEnabled = true;
    EXPECT_FALSE(list1.ViewFilterPass(out));
}

TEST(TreeFilter, DisabledChannelsAndDeveloperChannels)
{
    THandDevice d(0x201B2C);
    struct Case {
        uint8_t byte0, byte1;
        bool disableObjects, debug;
        bool shown;
    } cases[] = {
        {20, 0x00, false, false, false}, // disabled channel of a kind that can be switched off
        {20, 0x80, false, false, true},  {20, 0x00, true, false, true}, // the tree shows disabled channels too
        {4, 0x00, false, false, false},  {83, 0x00, false, false, false},
        {1, 0x00, false, false, true},  // other kinds are never "disabled"
        {8, 0x80, false, false, false}, // developer channel
        {8, 0x80, false, true, true},
    };
    const bool oldDbg = AppSetup.DbgMode;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.byte0) << "/" << int(c.byte1) << " dis=" << c.disableObjects);
        THandDevice dev(0x201B2C);
        TZRF8Object *o = dev.Channel(0, 1, {c.byte0, c.byte1});
        AppSetup.DbgMode = c.debug;
        TZRF8TreeFilter f(ElementList::Project, true, true, c.disableObjects);
        EXPECT_EQ(f.ViewFilterPass(o), c.shown && (c.byte0 != 8 || IsDbgFcnEnabled()));
    }
    AppSetup.DbgMode = oldDbg;
}

TEST(TreeFilter, GatewayHidesItsUnusedChannels)
{
    THandDevice gw(0xE01234);
    TZRF8Object *ch1 = gw.Channel(1, 10, {10, 0x00});
    TZRF8Object *ch2 = gw.Channel(2, 10, {10, 0x00});
    TZRF8Object *ch3 = gw.Channel(3, 10, {10, 0x80});
    TZRF8Object *t92 = gw.Channel(0, 92, {92});
    TZRF8TreeFilter f(ElementList::Project, true, true, false);
    EXPECT_TRUE(f.ViewFilterPass(ch1));
    EXPECT_FALSE(f.ViewFilterPass(ch2));
    EXPECT_TRUE(f.ViewFilterPass(ch3));
    EXPECT_FALSE(f.ViewFilterPass(t92)) << "configuration shorter than 2 bytes";
}

TEST(TreeFilter, UserPartTablesPlacesAndGroups)
{
    THandDevice plain(0x201B2C);
    TZRF8Object *noPlace = plain.Channel(0, 1, {1, 0x80}, 0x00000000, 0x000);
    TZRF8Object *noPlaceUser0 = plain.Channel(1, 1, {1, 0x80}, 0x00000000, 0x100);
    TZRF8Object *kitchen = plain.Channel(2, 1, {1, 0x80}, 0x00010101, 0x001);
    TZRF8Object *bedroom = plain.Channel(3, 2, {2, 0x80}, 0x00010201, 0x000);
    THandDevice sub(0x2A9000); // family 0x2A with the sub-family bit
    TZRF8Object *subOut = sub.Channel(0, 3, {3, 0x80});

    struct Case {
        const char *name;
        void (*setup)(TZRF8TreeFilter &);
        std::vector<std::pair<TZRF8Object *, bool>> expect;
    };
    const Case cases[] = {
        {"only without place",
         [](TZRF8TreeFilter &f) { f.WithoutPlaceEnabled = true; },
         {{noPlace, true}, {noPlaceUser0, true}, {kitchen, false}}},
        {"without place and user group 0",
         [](TZRF8TreeFilter &f) {
             f.WithoutPlaceEnabled = true;
             f.GroupsMask = 0x100;
         },
         {{noPlace, false}, {noPlaceUser0, true}, {kitchen, false}}},
        {"floor 1 of section 1",
         [](TZRF8TreeFilter &f) {
             f.WithPlaceEnabled = true;
             f.PlaceID = 0x010100;
             f.PlaceMask = 0xFFFF00;
         },
         {{noPlace, false}, {kitchen, true}, {bedroom, false}}},
        {"section 1, only a group mask",
         [](TZRF8TreeFilter &f) {
             f.WithPlaceEnabled = true;
             f.PlaceID = 0x010000;
             f.PlaceMask = 0xFF0000;
             f.GroupsMask = 0x001;
         },
         {{kitchen, true}, {bedroom, false}}},
        {"channel type 2",
         [](TZRF8TreeFilter &f) {
             f.ObjectTypeEnabled = true;
             f.ObjectType[2] = 1 | 0x80;
             f.ObjectType[1] = 0x80; // only the "present" mark
         },
         {{kitchen, false}, {bedroom, true}}},
        {"sub-family device type",
         [](TZRF8TreeFilter &f) {
             f.FCEnabled = true;
             f.FC[0x2A + 256] = 1;
         },
         {{subOut, true}, {kitchen, false}}},
        {"family 0x20 without sub bit",
         [](TZRF8TreeFilter &f) {
             f.FCEnabled = true;
             f.FC[0x20] = 1;
         },
         {{subOut, false}, {kitchen, true}}},
        {"device group 0",
         [](TZRF8TreeFilter &f) {
             f.DevicegroupEnabled = true;
             f.DeviceGroup[0] = 1;
         },
         {{kitchen, true}, {subOut, true}}},
        {"device group 5",
         [](TZRF8TreeFilter &f) {
             f.DevicegroupEnabled = true;
             f.DeviceGroup[5] = 1;
         },
         {{kitchen, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZRF8TreeFilter f(ElementList::Project, true, true, false);
        f.Enabled = true;
        c.setup(f);
        for (const auto &[o, shown] : c.expect)
            EXPECT_EQ(f.ViewFilterPass(o), shown) << "channel " << o->Index << " of " << std::hex << o->Parent->ID;
        // While the user part is off the same channels all pass.
        f.Enabled = false;
        for (const auto &[o, shown] : c.expect)
            EXPECT_TRUE(f.ViewFilterPass(o));
    }
}

// A device whose class gives its channels an input type (the base class gives none).
class TInputDevice : public TZRF8Element {
public:
    int32_t inputType = 1;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override
    {
        return ObjMsgType ? TZRF8Element::DejTyp(Kanal, true) : inputType;
    }
};

// An inputs-only tree: the configuration bits 0x80 and 0x10 together, else the family and the
// object type decide. Both edges of the excluded family range, the two single families beside
// it and the object type's edge.
TEST(TreeFilter, InputsOnlyByConfigurationFamilyAndObjectType)
{
    struct Case {
        int32_t id;
        int32_t inputType; // what the device's class answers for the channel
        int32_t objType;
        uint8_t byte1;
        bool shown;
    };
    const Case cases[] = {
        {0x931234, 1, 64, 0x00, true},  // below the excluded range
        {0x941234, 1, 64, 0x00, false}, // its first family
        {0x971234, 1, 64, 0x00, false}, // its last family
        {0x981234, 1, 64, 0x00, true},  // above it
        {0x8B1234, 1, 64, 0x00, true},
        {0x8C1234, 1, 64, 0x00, false},
        {0x8D1234, 1, 64, 0x00, false},
        {0x8E1234, 1, 64, 0x00, true},
        {0x201234, 1, 63, 0x00, false}, // object type below 64
        {0x201234, 1, 64, 0x00, true},
        {0x201234, 1, 63, 0x90, true}, // both configuration bits: shown whatever type and family
        {0x941234, 1, 63, 0x90, true},
        {0x8C1234, 1, 10, 0xFF, true},
        {0x201234, 1, 63, 0x80, false}, // one bit alone is not enough
        {0x201234, 1, 63, 0x10, false},
        {0x201234, -1, 64, 0x90, false}, // no input type: never an input
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "ID " << c.id << " type " << std::dec << c.objType << " byte 1 "
                                        << std::hex << int(c.byte1) << " input type " << c.inputType);
        TInputDevice e;
        e.ID = c.id;
        e.ArrayIdent = ElementList::Real;
        e.Platny = true;
        e.inputType = c.inputType;
        TZRF8Object *o = e.ObjectChain.Append(std::make_unique<TZRF8Object>(&e, 0));
        o->ObjType = c.objType;
        o->MemConfig = {0x01, c.byte1};
        e.ObjNum = 1;
        TZRF8TreeFilter inputs(ElementList::Project, true, false, false);
        EXPECT_EQ(inputs.ViewFilterPass(o), c.shown);
        // With outputs too every channel kind passes.
        TZRF8TreeFilter both(ElementList::Project, true, true, false);
        EXPECT_TRUE(both.ViewFilterPass(o));
    }
}

// An outputs-only tree: channels that can be a link's target, on a device with a link table.
TEST(TreeFilter, OutputsOnlyByChannelType)
{
    struct Case {
        uint8_t byte0;
        bool table;
        bool shown;
    };
    const Case cases[] = {
        {1, true, true},  {63, true, true},  {8, true, false}, {25, true, false},
        {0, true, false}, {64, true, false}, {67, true, true}, {1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "byte 0 " << int(c.byte0) << (c.table ? " with" : " without") << " table");
        THandDevice d(0x201B2C);
        if (c.table) {
            d.e.MemTx.Mem = TBytes(64, 0xFF);
            d.e.MemTx.Length = 64;
        }
        TZRF8Object *o = d.Channel(0, 70, {c.byte0, 0x80});
        TZRF8TreeFilter outputs(ElementList::Project, false, true, true);
        EXPECT_EQ(outputs.ViewFilterPass(o), c.shown);
    }
}

TEST(TreeFilter, ClearKeepsTheFixedPart)
{
    THandDevice d(0x201B2C);
    TZRF8TreeFilter f(ElementList::SearchResults, true, false, true);
    f.LFBPrvek = &d.e;
    f.Enabled = f.WithPlaceEnabled = f.FCEnabled = true;
    f.PlaceID = 0x010203;
    f.FC[3] = 1;
    f.Clear();
    EXPECT_FALSE(f.Enabled || f.WithPlaceEnabled || f.FCEnabled);
    EXPECT_EQ(f.PlaceID, 0u);
    EXPECT_EQ(f.FC[3], 0u);
    EXPECT_EQ(f.ArrayIdent, ElementList::SearchResults);
    EXPECT_TRUE(f.Inputs && !f.Outputs && f.DisableObjects);
    EXPECT_EQ(f.LFBPrvek, &d.e);
}

} // namespace
