/*
 * Checks how devices, channels and grouping items present themselves in a tree: their type codes,
 * conversions, place masks, cached texts and images, and the message texts built from them. An
 * item's EIOCode and mask mode decide which parts of its place or type appear, and the generated
 * result is kept in the TreeCache fields. Names come from global hooks for the project, the
 * language document, the text cache and the prompt. These hooks hold bare pointers to locals of a
 * test in several cases, so each such test resets its hook before it ends.
 */
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Model.h"

#include <gtest/gtest.h>

namespace {
// The smallest item that can carry a chosen EIOCode, which lets a test exercise grouping logic
// without a device or channel.
class TInfoItem : public TEIOClass {
public:
    explicit TInfoItem(int32_t code) { EIOCode = code; }
};

// Answers for one section, one floor and one room. Each level is looked up with the lower levels
// set to zero, and the group byte is not part of the ID: 0x03010203 asks for 0x010000, 0x010200
// and 0x010203.
class TFakeProject : public TTreeCacheProject {
public:
    bool PlaceName(uint32_t placeID, QString &name) const override
    {
        if (placeID == 0x010000) {
            name = "House";
            return true;
        }
        if (placeID == 0x010200) {
            name = "First floor";
            return true;
        }
        if (placeID == 0x010203) {
            name = "Kitchen";
            return true;
        }
        return false;
    }
    QString DeviceGroupName(int32_t group) const override { return QStringLiteral("Group %1").arg(group); }
};

// Installs a language document for one test and removes it afterwards.
struct LanguageGuard {
    explicit LanguageGuard(const char *xml)
    {
        auto doc = std::make_unique<pugi::xml_document>();
        EXPECT_TRUE(doc->load_string(xml));
        LngSetDocument(std::move(doc));
    }
    // Removing the document in the destructor also covers a test that leaves early through a
    // failed ASSERT.
    ~LanguageGuard() { LngSetDocument(nullptr); }
};
} // namespace

TEST(TridyTreeItem, ClassificationAndConversion)
{
    TZRF8Element e(nullptr, 1);
    e.ID = 0x123456;
    e.IDNum = 1;
    e.ObjNum = 1;
    // Creates the channel that ObjNum asks for; e.Objects is used only after this.
    e.CheckObjectCount(true, true, false);
    TZRF8Object *o = e.Objects;
    TInfoItem info(0x10C);
    TZRF8SubChannel sub;
    EXPECT_EQ(TEIOClass::GetEIOType(nullptr), 0);
    EXPECT_EQ(TEIOClass::GetEIOType(&e), 2);
    EXPECT_EQ(TEIOClass::GetEIOType(o), 1);
    EXPECT_EQ(TEIOClass::GetEIOType(&info), 0xF00);
    EXPECT_EQ(TEIOClass::GetEIOType(&sub), 0);
    EXPECT_TRUE(info.IsTypeObjectInfo());
    EXPECT_TRUE(info.IsEIOSubType(0x100));
    EXPECT_EQ(TEIOClass::asTZRF8Element(o, true), &e);
    // Without the flag a channel does not convert to its device; with it, the owning device is
    // returned.
    EXPECT_EQ(TEIOClass::asTZRF8Element(o, false), nullptr);
    EXPECT_EQ(TEIOClass::asTZRF8Element(&info, true), nullptr);
    EXPECT_EQ(TEIOClass::asTZRF8Object(&e, true, false), o); // exactly one object
    EXPECT_EQ(TEIOClass::asTZRF8Object(&e, false, false), nullptr);
    TZRF8Element *de = nullptr;
    TZRF8Object *dobj = nullptr;
    EXPECT_EQ(TEIOClass::EIOtoZRF8(o, de, dobj), 1);
    EXPECT_EQ(de, &e);
    EXPECT_EQ(dobj, o);
    EXPECT_EQ(TEIOClass::EIOtoZRF8(&sub, de, dobj), 0);
    // On failure the outputs are cleared, so the device found by the previous call cannot linger.
    EXPECT_EQ(de, nullptr);
    EXPECT_EQ(TEIOClass::GetZRF8ExtendedID(&e), 0x123456);
    EXPECT_EQ(TEIOClass::GetZRF8TreeID(&e), 0x40123456);
    // A channel yields its device's tree ID, which is the device ID with 0x40000000 added.
    EXPECT_EQ(TEIOClass::GetZRF8TreeID(o), 0x40123456);
    EXPECT_EQ(TEIOClass::GetZRF8TreeID(nullptr), 0);
    // The second argument is a mask of accepted types, 1 for channels and 2 for devices: 2 refuses
    // the channel, 3 accepts it.
    EXPECT_EQ(TEIOClass::ddGetEIOClassP(o, 2), nullptr);
    EXPECT_EQ(TEIOClass::ddGetEIOClassP(o, 3), o);
}

TEST(TridyTreeItem, PlaceMasksByMode)
{
    TInfoItem item(0x470);
    // The mask bits 0x40, 0x20 and 0x10 select section, floor and room, and 0x80 the group. Mode 0
    // keeps the mask, mode 1 drops the levels whose byte is zero, and mode 2 keeps only the
    // deepest known level.
    item.TreeCachePlaceID = 0x010203; // section 1, floor 2, room 3
    EXPECT_EQ(item.TreeCacheCheckMask(0x70, 0), 0x70);
    EXPECT_EQ(item.TreeCacheCheckMask(0x70, 2), 0x10); // the room alone
    EXPECT_EQ(item.TreeCacheCheckMask(0x73, 1), 0x70);
    // When type bits (0x0C) are present they win over the place bits, while the low bits 0x03 of
    // the line above lose to them.
    EXPECT_EQ(item.TreeCacheCheckMask(0x7C, 1), 0x0C);
    item.TreeCachePlaceID = 0x000200;                  // floor only
    EXPECT_EQ(item.TreeCacheCheckMask(0x70, 1), 0x20); // unknown levels hidden
    EXPECT_EQ(item.TreeCacheCheckMask(0x70, 2), 0x20);
    EXPECT_EQ(item.TreeCacheCheckMask(0x40, 1), 0x00);
    EXPECT_EQ(item.TreeCacheCheckMask(0x40, 2), 0x40); // an unknown level alone shows "-"
    item.TreeCachePlaceID = 0;
    EXPECT_EQ(item.TreeCacheCheckMask(0x70, 2), 0x40);
    EXPECT_EQ(item.TreeCacheCheckMask(0x70, 3), 0x00);

    // The group of bits present sets the high digit of the code: 0x100 for types, 0x400 for places
    // with or without the group, 0x800 for the group alone. Device and channel bits pass
    // unchanged, and an unknown mask gives 0.
    const struct {
        int32_t mask, eio;
    } eio[] = {{1, 1},        {2, 2},        {0x04, 0x104}, {0x0C, 0x10C}, {0x30, 0x430},
               {0xB0, 0x4B0}, {0x80, 0x880}, {0x00, 0},     {0x100, 0}};
    for (const auto &c : eio)
        EXPECT_EQ(TEIOClass::TreeCacheMaskToEIO(c.mask), c.eio) << c.mask;

    TZRF8Place p;
    p.Section = 1;
    p.Floor = 2;
    p.Room = 0x83;
    p.Cabinet = true;
    EXPECT_EQ(TEIOClass::TreeCacheGenPlaceID(5, &p), 0x05000000u); // not enabled
    p.Enabled = true;
    // The bytes are, from the top, group, section, floor and room. A place that is not enabled
    // contributes nothing but the group.
    EXPECT_EQ(TEIOClass::TreeCacheGenPlaceID(5, &p), 0x05010283u);
    EXPECT_EQ(TEIOClass::TreeCacheGenPlaceID(5, nullptr), 0x05000000u);
}

TEST(TridyTreeItem, PlaceTextsFromProjectOrNumbers)
{
    TInfoItem item(0x470);
    int32_t image = 0;
    QString text;
    // No project is set yet, so the levels appear as numbers in brackets. The top bit of a level
    // is a sign, not two's complement: floor 0x82 reads as -2.
    item.TreeCachePlaceID = 0x018205;
    item.TreeCacheGenPlaceText(image, 0x70, text, 0);
    EXPECT_EQ(text, "(1)/(-2)/(5)");
    EXPECT_EQ(image, 16);
    item.TreeCachePlaceID = 0;
    item.TreeCacheGenPlaceText(image, 0x70, text, 0);
    EXPECT_EQ(text, "-/-/-");
    EXPECT_EQ(image, 17);
    TFakeProject project;
    SetTreeCacheProject(&project);
    item.TreeCachePlaceID = 0x03010203;
    item.TreeCacheGenPlaceText(image, 0xF0, text, 0);
    EXPECT_EQ(text, "Group 3/House/First floor/Kitchen");
    item.TreeCacheGenPlaceText(image, 0x70, text, 2);
    EXPECT_EQ(text, "Kitchen");
    // The item's own mask mode now takes effect: its code 0x470 asks for all three levels, and
    // mode 2 reduces them to the room.
    item.TreeCacheMask = 2;
    item.TreeCacheGenText(image, text);
    EXPECT_EQ(text, "Kitchen");
    SetTreeCacheProject(nullptr);
}

TEST(TridyTreeItem, CacheSettersInvalidateTrees)
{
    TInfoItem item(0x104);
    EXPECT_EQ(item.TreeCacheImageIndex, -1);
    for (int32_t &h : item.TreeHash)
        h = 5;
    // An argument of -1 means "leave as it is", so nothing changes, the result is false and the
    // hashes keep their 5.
    EXPECT_FALSE(item.TreeCacheSetImage(-1, -1, -1));
    EXPECT_EQ(item.TreeHash[0], 5);
    EXPECT_TRUE(item.TreeCacheSetImage(2, -1, -1)); // from state -1: counts -1
    EXPECT_EQ(item.TreeHash[3], -1);
    for (int32_t &h : item.TreeHash)
        h = 5;
    EXPECT_TRUE(item.TreeCacheSetImage(3, -1, -1)); // between states of 2 or more: 0
    EXPECT_EQ(item.TreeHash[1], 0);
    // A new text resets every tree's hash to -1, the stronger mark, where the state change before
    // it left 0. The same text again reports no change.
    EXPECT_TRUE(item.TreeCacheSetText("x"));
    EXPECT_FALSE(item.TreeCacheSetText("x"));
    EXPECT_EQ(item.TreeHash[1], -1);
    EXPECT_TRUE(item.TreeCacheSetFilterData(1, 2, 3));
    EXPECT_FALSE(item.TreeCacheSetFilterData(1, 2, 3));
    // The type word is printed in two parts, the upper five hex digits for the device and the
    // lower three for the channel, so type 2 appears as 00000 002.
    EXPECT_EQ(item.TreeCacheGetString(0, "|"), "TreeCache: EIO = 104 [00]|PlaceID/Groups = 0x00000001/0x00000003|"
                                               "DevType,ObjType = 0x00000 002|State/Image/Overlay = 3/-1/-1");
    EXPECT_TRUE(item.TreeCacheUpdate(-2));
    EXPECT_EQ(item.TreeCacheText, "");
    EXPECT_EQ(item.TreeCacheStateIndex, -1);
    EXPECT_FALSE(item.TreeCacheUpdate(0));
    TZRF8SubChannel sub;
    int32_t image = 0;
    QString text;
    // An item with no type code still yields a visible placeholder and the image used for unknown
    // places.
    sub.TreeCacheGenText(image, text);
    EXPECT_EQ(text, "?_00_?");
    EXPECT_EQ(image, 17);
}

TEST(TridyTreeItem, TypeTextsByLanguagePathWithFallbacks)
{
    LanguageGuard lang("<L><FCA18>Sub type</FCA18><FCA1V02>Variant two</FCA1V02><OBJType21>Relay</OBJType21></L>");
    TLngCache cache(50);
    SetTreeTypeTextCache(&cache);
    // The upper digits select the language element: 0x00A18 looks for FCA18, and a nonzero top
    // byte, as in 0x02A10, looks for the variant FCA1V02. The low three digits stay zero when a
    // device type is asked for.
    EXPECT_EQ(TEIOClass::TreeCacheTypeText(0x00A18000, true), "Sub type");
    EXPECT_EQ(TEIOClass::TreeCacheTypeText(0x02A10000, true), "Variant two");
    EXPECT_EQ(TEIOClass::TreeCacheTypeText(0x00A10000, true), "A10"); // no text: the digits
    EXPECT_EQ(TEIOClass::TreeCacheTypeText(0x01010000, true), " DG1");
    EXPECT_EQ(TEIOClass::TreeCacheTypeText(0x05020000, true), "G5");
    EXPECT_EQ(TEIOClass::TreeCacheTypeText(0x21, false), "Relay");
    EXPECT_EQ(TEIOClass::TreeCacheTypeText(0x22, false), "22");
    EXPECT_EQ(TEIOClass::TreeCacheTypeText(0x123, false), "G123");
    EXPECT_EQ(TEIOClass::TreeCacheTypeText(0x234, false), "234");
    QString cached;
    EXPECT_TRUE(cache.Find(0x00A18000, cached));
    EXPECT_FALSE(cache.Find(0x05020000, cached)); // family 0-3 group texts are not cached
    TInfoItem both(0x10C);
    // Code 0x10C has both type bits set, so the device part 0x00A18 and the channel part 0x021 of
    // one word are joined by a slash.
    both.TreeCacheType = 0x00A18021;
    int32_t image = 0;
    QString text;
    both.TreeCacheGenText(image, text);
    EXPECT_EQ(text, "Sub type / Relay");
    EXPECT_EQ(image, 19);
    SetTreeTypeTextCache(nullptr);
}

// With the shipped language files, the device kinds an installer meets (the floor-heating
// thermostat comes from a catalogue file) have names, not their family's hex digits.
TEST(TridyTreeItem, ShippedLanguageFilesNameTheThermostatsType)
{
    for (const char *file : {FENDRAL_SOURCE_DIR "/lang/EN.lng", FENDRAL_SOURCE_DIR "/lang/CZ.lng"}) {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(file));
        LngSetDocument(std::move(doc));
        // A fresh cache per file is needed: a text remembered from the first language would
        // otherwise answer for the second and hide a missing name.
        TLngCache cache(50);
        SetTreeTypeTextCache(&cache);
        const QString text = TEIOClass::TreeCacheTypeText(0x004C0000, true);
        // "4C0" is what the lookup falls back to when the file has no name for this type.
        EXPECT_NE(text, "4C0") << file;
        EXPECT_FALSE(text.isEmpty()) << file;
        SetTreeTypeTextCache(nullptr);
    }
    LngSetDocument(nullptr);
}

TEST(TridyTreeItem, MacroTextsAndMessageBoxes)
{
    LanguageGuard lang("<L><Q>Move %nd (%id) to %ns?\\nSure</Q><C>%i</C></L>");
    TZRF8Element e(nullptr, 1);
    e.ID = 0x0A0B0C;
    e.IDNum = 1;
    e.ObjNum = 1;
    e.TreeCacheText = "Kitchen";
    e.CheckObjectCount(true, true, false);
    QString text;
    // Called on the channel, the macros still give the device's name and ID. With no second item
    // %ns becomes "-", and the two characters \n in the language text become a carriage return.
    e.Objects->LngMakroText(nullptr, "Q", text, nullptr);
    EXPECT_EQ(text, "Move Kitchen (0A0B0C) to -?\rSure");
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    // Each queued answer serves one question, so No and Yes must be queued in the order of the
    // calls.
    prompt.Queue(TPromptAnswer::No);
    EXPECT_FALSE(e.LngMessageBoxYesNo("Q", "C", &e));
    prompt.Queue(TPromptAnswer::Yes);
    EXPECT_TRUE(e.LngMessageBoxYesNo("Q", "C", &e));
    // The size is asserted first because the lines below index into the recorded calls.
    ASSERT_EQ(prompt.Calls().size(), 2u);
    EXPECT_EQ(prompt.Calls()[0].caption, "0A0B0C");
    EXPECT_EQ(prompt.Calls()[0].text, "Move Kitchen (0A0B0C) to Kitchen?\rSure");
    EXPECT_EQ(e.LngMessageBox("Q", "C", nullptr, 0x10), 1);
    EXPECT_EQ(prompt.Calls()[2].kind, TPromptKind::Error);
    SetPrompt(nullptr);
}

TEST(TridyTreeItem, ChannelImagesFollowConfigurationFlags)
{
    TZRF8Element e(nullptr, 1);
    e.ID = 0x0A0B0C;
    e.IDNum = 1;
    e.ObjNum = 1;
    e.CheckObjectCount(true, true, false);
    // The image follows two bits of the second configuration byte: 0x80 with 0x10 gives 40, 0x80
    // alone 42, and without 0x80 it is 41. An empty configuration must not be read and also gives
    // 41.
    const struct {
        const char *cfg;
        int32_t image;
    } cases[] = {{"0790", 40}, {"0780", 42}, {"0710", 41}, {"", 41}};
    for (const auto &c : cases) {
        const QByteArray b = QByteArray::fromHex(c.cfg);
        e.Objects->MemConfig.assign(b.begin(), b.end());
        int32_t image = 0;
        QString text;
        e.Objects->TreeCacheGenText(image, text);
        EXPECT_EQ(image, c.image) << c.cfg;
        EXPECT_FALSE(text.isEmpty());
    }
    // Updating the device refreshes its channel as well. The last case left the configuration
    // empty, hence image 41 there, and a device without a name shows its ID.
    EXPECT_TRUE(e.TreeCacheUpdate(-1));
    EXPECT_EQ(e.TreeCacheImageIndex, 19);
    EXPECT_EQ(e.TreeCacheText, "0A0B0C");
    EXPECT_EQ(e.Objects->TreeCacheImageIndex, 41);
}
