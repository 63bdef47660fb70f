// The rules of the project settings and place setup dialogs without their windows: the next
// place number of each level, the immediate edits and the close that marks the project changed,
// the name generator's macros, and the place edits with copy and paste.
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "project/PlaceSetup.h"
#include "project/ProjectFile.h"
#include "project/ProjectSetup.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A place list from IDs, as the project keeps it (sorted).
class TPlaces {
public:
    explicit TPlaces(std::initializer_list<uint32_t> ids)
    {
        for (uint32_t id : ids)
            project_.AddPlaceElement(id);
    }
    const TZRF8PlaceElement *First() const { return project_.Config.PlaceArray; }

private:
    TZRF8ProjectFile project_;
};

} // namespace

TEST(ProjectSetupRules, NextPlaceNumberPerLevel)
{
    const int64_t full = PLACE_ADD_FULL;
    struct Case {
        const char *name;
        std::initializer_list<uint32_t> places;
        TPlaceKind kind;
        uint32_t selected;
        int64_t next;
    };
    const Case cases[] = {
        {"first section of an empty project", {}, TPlaceKind::Section, 0, 0x010000},
        {"first floor of section 1", {0x010000}, TPlaceKind::Floor, 0x010000, 0x010100},
        {"a floor needs a section", {}, TPlaceKind::Floor, 0, 0},
        {"next room after rooms 1, 2, 5", {0x010101, 0x010102, 0x010105}, TPlaceKind::Room, 0x010102, 0x010106},
        {"a room from a selected section has no floor", {0x010000}, TPlaceKind::Room, 0x010000, 0},
        {"rooms of another floor do not count", {0x010205, 0x010101}, TPlaceKind::Room, 0x010100, 0x010102},
        {"cabinets are numbered apart from rooms",
         {0x010101, 0x010102, 0x010103},
         TPlaceKind::Cabinet,
         0x010100,
         0x010181},
        {"room 127 fills the floor", {0x01017F}, TPlaceKind::Room, 0x010100, full},
        {"cabinet 127 fills the floor's cabinets", {0x0101FF}, TPlaceKind::Cabinet, 0x010100, full},
        {"but leaves rooms free", {0x0101FF}, TPlaceKind::Room, 0x010100, 0x010101},
        {"section 255 is the last", {0xFF0000}, TPlaceKind::Section, 0, full},
        {"floor 255 is the last", {0x02FF00}, TPlaceKind::Floor, 0x020000, full},
        {"next section after 3", {0x030000, 0x030100}, TPlaceKind::Section, 0x030100, 0x040000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPlaces places(c.places);
        EXPECT_EQ(NextPlaceID(places.First(), c.kind, c.selected), c.next);
    }
}

// Places and group names change in the project as they are edited; the four project texts wait
// for OK. However the window closes, the project is marked changed (and the trees told) only when
// what it keeps of its settings changed: an edit undone before the close, a place renamed to its
// own name or a window only looked at leave it as it was.
TEST(ProjectSetupRules, TheCloseMarksTheProjectOnlyWhenItsSettingsChanged)
{
    struct Case {
        const char *name;
        std::function<void(TProjectSetupModel &)> edit;
        bool ok;
        bool marked;
    };
    const Case cases[] = {
        {"OK over nothing changed", [](TProjectSetupModel &) {}, true, false},
        {"closed unchanged", [](TProjectSetupModel &) {}, false, false},
        {"a section added, closed", [](TProjectSetupModel &m) { m.AddPlace(TPlaceKind::Section, 0); }, false, true},
        {"a room added and deleted",
         [](TProjectSetupModel &m) { m.DeletePlace(uint32_t(m.AddPlace(TPlaceKind::Room, 0x010100))); }, true, false},
        {"a place renamed, closed", [](TProjectSetupModel &m) { m.RenamePlace(0x010100, "Ground"); }, false, true},
        {"a place renamed to its own name", [](TProjectSetupModel &m) { m.RenamePlace(0x010100, "Floor"); }, true,
         false},
        {"a room deleted", [](TProjectSetupModel &m) { m.DeletePlace(0x010101); }, true, true},
        {"a device group named, closed", [](TProjectSetupModel &m) { m.SetDeviceGroupName(3, "Kitchen"); }, false,
         true},
        {"a device group named and named back",
         [](TProjectSetupModel &m) {
             m.SetDeviceGroupName(4, "Hall 2");
             m.SetDeviceGroupName(4, "Hall");
         },
         true, false},
        {"a user group named", [](TProjectSetupModel &m) { m.SetUserGroupName(0, "Night"); }, true, true},
        {"the project name typed, closed", [](TProjectSetupModel &m) { m.ProjName = "New"; }, false, false},
        {"the project name typed, OK", [](TProjectSetupModel &m) { m.ProjName = "New"; }, true, true},
        {"the name typed as it was, OK", [](TProjectSetupModel &m) { m.ProjName = "Old"; }, true, false},
        {"the description, OK", [](TProjectSetupModel &m) { m.Desc = QStringList{"line"}; }, true, true},
        {"the owner alone, OK", [](TProjectSetupModel &m) { m.Owner = "Installer"; }, true, true},
        {"the version alone, OK", [](TProjectSetupModel &m) { m.Version = 4; }, true, true},
        {"the version alone, closed", [](TProjectSetupModel &m) { m.Version = 4; }, false, false},
        {"the version as it was, OK", [](TProjectSetupModel &m) { m.Version = 3; }, true, false},
    };
    int notices = 0;
    TZRF8ProjectFile::SetDataChangeHandler([&notices](int32_t) { ++notices; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZRF8ProjectFile p;
        p.Config.ProjName = "Old";
        p.Config.Version = 3;
        p.Config.DeviceGroupName[4] = "Hall";
        p.AddPlaceElement(0x010101);
        p.Config.PlaceArray->Dalsi->Text = "Floor";
        p.iSaved = true;
        notices = 0;
        TProjectSetupModel m(&p);
        c.edit(m);
        EXPECT_TRUE(p.iSaved) << "marked before the window closed";
        EXPECT_EQ(m.Close(c.ok), c.marked);
        EXPECT_EQ(p.iSaved, !c.marked);
        EXPECT_EQ(notices, c.marked ? 1 : 0);
    }
    TZRF8ProjectFile::SetDataChangeHandler(nullptr);
}

// The edits themselves: places and group names in the project at once, device group 0 never
// renamed, the project's name only by OK.
TEST(ProjectSetupRules, PlaceAndGroupEditsApplyAtOnce)
{
    TZRF8ProjectFile p;
    p.Config.ProjName = "Old";
    TProjectSetupModel m(&p);
    EXPECT_EQ(m.AddPlace(TPlaceKind::Section, 0), 0x010000);
    EXPECT_EQ(m.AddPlace(TPlaceKind::Floor, 0x010000), 0x010100);
    EXPECT_EQ(m.AddPlace(TPlaceKind::Room, 0x010100), 0x010101);
    EXPECT_TRUE(m.RenamePlace(0x010101, "Hall"));
    EXPECT_EQ(p.GetProjectPlaceName(0x010101, 0xFFFFFF, false), "Hall");
    EXPECT_TRUE(m.SetDeviceGroupName(3, "Kitchen"));
    EXPECT_TRUE(m.SetUserGroupName(0, "Night"));
    EXPECT_TRUE(m.DeletePlace(0x010100));
    // The floor went with its room; the section stays.
    ASSERT_NE(p.Config.PlaceArray, nullptr);
    EXPECT_EQ(p.Config.PlaceArray->ID, 0x010000u);
    EXPECT_EQ(p.Config.PlaceArray->Dalsi, nullptr);
    EXPECT_FALSE(m.RenamePlace(0x010101, "Gone"));
    EXPECT_EQ(p.Config.DeviceGroupName[3], "Kitchen");
    EXPECT_EQ(p.Config.UserGroupName[0], "Night");

    EXPECT_FALSE(m.SetDeviceGroupName(0, "Mine"));
    m.ProjName = "New";
    EXPECT_EQ(p.Config.ProjName, "Old");
    EXPECT_TRUE(m.Close(true));
    EXPECT_EQ(p.Config.ProjName, "New");
    EXPECT_FALSE(p.iSaved);
}

// The generator's macros on the examples of a switch with ID 2A1234.
TEST(NameGenerator, MacrosExpand)
{
    TNameGenInput in;
    in.DeviceID = 0x2A1234;
    in.TypeName = "K5 Switch";
    in.Group = 2;
    in.PlaceID = 0x010203;
    in.GroupName = [](int32_t g) { return g == 2 ? QStringLiteral("Kitchen") : QStringLiteral("G%1").arg(g); };
    in.PlaceName = [](uint32_t id, uint32_t mask) {
        switch (id & mask) {
        case 0x010000:
            return QStringLiteral("House");
        case 0x010200:
            return QStringLiteral("Ground");
        case 0x010203:
            return QStringLiteral("Hall");
        default:
            return "(" + QString::number(id & mask, 16) + ")";
        }
    };
    struct Case {
        const char *macro;
        const char *name;
    };
    const Case cases[] = {
        {"%i - %t ", "2A1234 - K5 Switch "},
        {"%I %T", "2A 1234 Switch"},
        {"%x", "?"},
        {"%2.5s", "House"},
        {"%s/%f/%r", "House/Ground/Hall"},
        {"%p", "Hall"},
        {"100%% %d", "100% Kitchen"},
        {"%1.2.3.4.5D", "Kitchen"},
        // More than five numbers: the macro text is refused, the default name is made.
        {"%1.2.3.4.5.6i", "Kitchen House Ground Hall - Switch"},
        {"", "Kitchen House Ground Hall - Switch"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GenerateDeviceName(c.macro, in).toStdString(), c.name) << c.macro;

    // Place parts by what the place has: a floor place names no room, a section place no floor.
    in.PlaceID = 0x010200;
    EXPECT_EQ(GenerateDeviceName("%p|%r", in), "Ground|");
    in.PlaceID = 0x010000;
    EXPECT_EQ(GenerateDeviceName("%p|%f", in), "House|");
    in.PlaceID = 0;
    in.Group = 0;
    EXPECT_EQ(GenerateDeviceName("%D|%p", in), "|");
    EXPECT_EQ(GenerateDeviceName("", in), "G0 - Switch");
    EXPECT_FALSE(NameMacroValid("%....."));
    EXPECT_TRUE(NameMacroValid("%...."));
}

namespace {

// A relay of the real catalogue in a main project with a named place tree.
class PlaceSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDeviceCatalogue();
        AppPaths::SetProgramFolder(empty_.path());
        TZRF8InitElement::FillInitElements();
        TZRF8ProjectFile::InitMainProject();
        p_ = TZRF8ProjectFile::GetMainProject();
        p_->AddPlaceElement(0x010203);
        for (PZRF8PlaceElement e = p_->Config.PlaceArray; e; e = e->Dalsi)
            e->Text = e->ID == 0x010000 ? "House" : e->ID == 0x010200 ? "Ground" : "Hall";
        p_->Config.DeviceGroupName[4] = "Kitchen";
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(0x2A1234 & 0x20FFFF, 0x000401);
        ASSERT_NE(e, nullptr);
        e->ArrayIdent = ElementList::Real;
        relay_ = p_->Elements->Add(std::move(e), true);
        TPlaceSetupModel::ClearCopyStore();
        TZRF8ProjectFile::SetDataChangeHandler([this](int32_t) { ++notices_; });
    }
    void TearDown() override
    {
        TZRF8ProjectFile::SetDataChangeHandler(nullptr);
        TPlaceSetupModel::ClearCopyStore();
        TZRF8ProjectFile::FreeMainProject();
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        AppPaths::SetProgramFolder(QString());
        LngSetDocument(nullptr);
    }
    TZRF8Place PlaceOf(int32_t label) { return *relay_->GetUmisteni(label, true); }

    QTemporaryDir empty_;
    TZRF8ProjectFile *p_ = nullptr;
    TZRF8Element *relay_ = nullptr;
    int notices_ = 0;
};

} // namespace

// The edits follow the dialog's rules and reach the device only with Apply.
TEST_F(PlaceSetupTest, EditsResetLowerLevelsAndWriteOnlyOnApply)
{
    TPlaceSetupModel m;
    m.Open(nullptr, relay_, nullptr, false, false);
    ASSERT_FALSE(m.EditPlace.Enabled);
    EXPECT_EQ(m.LabelMaxLength(), 31);
    m.SetSection(1);
    EXPECT_EQ(m.EditPlace.Section, 0) << "no own place: the place fields stay";
    m.SetOwnPlace(true);
    EXPECT_EQ(m.LabelMaxLength(), 24);
    m.SetSection(1);
    m.SetFloor(2);
    m.SetRoom(3);
    EXPECT_EQ(m.SectionItems().back(), std::make_pair(QString("House"), 1));
    EXPECT_EQ(m.FloorItems().back(), std::make_pair(QString("Ground"), 2));
    EXPECT_EQ(m.RoomItems(false).back(), std::make_pair(QString("Hall"), 3));
    EXPECT_EQ(m.RoomItems(true).size(), 1u) << "no cabinet on this floor";
    // With every number offered (debug mode) a place the project does not name is told by its
    // kind and number, not a bare "(2)".
    auto texts = std::make_unique<pugi::xml_document>();
    texts->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
    LngSetDocument(std::move(texts));
    m.AllPlaces = true;
    ASSERT_EQ(m.SectionItems().size(), 256u);
    EXPECT_EQ(m.SectionItems()[1], std::make_pair(QString("House"), 1));
    EXPECT_EQ(m.SectionItems()[2], std::make_pair(QString("Section 2"), 2));
    EXPECT_EQ(m.FloorItems()[1], std::make_pair(QString("Floor 1"), 1));
    EXPECT_EQ(m.RoomItems(false)[31], std::make_pair(QString("Room 31"), 31));
    EXPECT_EQ(m.RoomItems(true)[5], std::make_pair(QString("Cabinet 5"), 5));
    m.AllPlaces = false;
    m.SetCabinet(true);
    EXPECT_EQ(m.EditPlace.Room, 0) << "switching to a cabinet resets the number";
    m.SetCabinet(false);
    m.SetRoom(3);
    m.SetFloor(4);
    EXPECT_EQ(m.EditPlace.Room, 0) << "another floor resets the room";
    m.SetFloor(2);
    m.SetRoom(3);
    m.SetSection(2);
    EXPECT_EQ(m.EditPlace.Floor, 0);
    EXPECT_EQ(m.EditPlace.Room, 0);
    m.SetSection(1);
    m.SetFloor(2);
    m.SetRoom(3);
    m.SetDeviceGroup(4);
    m.SetLabel(QString(40, QChar('x')));
    EXPECT_EQ(m.Label.size(), 24);

    EXPECT_FALSE(PlaceOf(-1).Enabled) << "nothing written before OK";
    m.Apply();
    const TZRF8Place p = PlaceOf(-1);
    EXPECT_TRUE(p.Enabled);
    EXPECT_EQ(p.Section, 1);
    EXPECT_EQ(p.Floor, 2);
    EXPECT_EQ(p.Room, 3);
    EXPECT_EQ(relay_->DeviceGroup(), 4);
    EXPECT_EQ(relay_->Nazev(-1, false), QString(24, QChar('x')));
}

// The name generator over the device: the default name on the place example, cut to 24
// characters; presets change the project's macro text at once and mark the project changed.
TEST_F(PlaceSetupTest, GeneratorDefaultNameAndPresets)
{
    TPlaceSetupModel m;
    m.Open(nullptr, relay_, nullptr, false, true);
    m.SetOwnPlace(true);
    m.SetSection(1);
    m.SetFloor(2);
    m.SetRoom(3);
    m.SetDeviceGroup(4);
    m.GenerateLabel();
    const QString type = relay_->Nazev(63, false);
    const QString full = "Kitchen House Ground Hall - " + (type.startsWith("K5 ") ? type.mid(3) : type);
    EXPECT_EQ(m.Label, full.left(24));
    EXPECT_TRUE(m.LabelChange);

    p_->iSaved = true;
    m.ChoosePreset(1);
    EXPECT_EQ(p_->Config.DevNameGenerator, "%i - %t ");
    EXPECT_FALSE(p_->iSaved);
    EXPECT_EQ(notices_, 1);
    EXPECT_EQ(m.CheckedPreset(), 1);
    m.GenerateLabel();
    EXPECT_EQ(m.Label, ("%1 - " + type + " ").arg(relay_->ID, 6, 16, QChar('0')).toUpper().left(24));
    EXPECT_FALSE(m.SetUserMacro("%1.2.3.4.5.6i"));
    EXPECT_EQ(p_->Config.DevNameGenerator, "%i - %t ");
    EXPECT_TRUE(m.SetUserMacro("%T"));
    EXPECT_EQ(m.CheckedPreset(), -1);
    EXPECT_EQ(notices_, 2);

    // Without debug mode or beta functions the macro text is not used.
    TPlaceSetupModel plain;
    plain.Open(nullptr, relay_, nullptr, false, false);
    EXPECT_TRUE(plain.MacroText().isEmpty());
}

// Copy on a device without a place and paste on another removes its place; copy and paste of a
// place carries every field; a channel switched to no own place shows its device's place.
TEST_F(PlaceSetupTest, CopyPasteAndChannelFollowingItsDevice)
{
    TZRF8Place place;
    place.Enabled = true;
    place.Section = 1;
    place.Floor = 2;
    place.Room = 5;
    place.Cabinet = true;
    place.Col = 3;
    place.Row = 4;
    place.DefGroup = 0x81;
    place.UserGroup = 0x8001;
    relay_->NastavUmisteni(-1, place);

    TPlaceSetupModel a;
    a.Open(nullptr, relay_, nullptr, false, false);
    a.Copy();
    EXPECT_EQ(TPlaceSetupModel::CopyPlaceWord(), 0x010285u);
    EXPECT_EQ(TPlaceSetupModel::CopyGroupWord(), 0x34818001u);
    ASSERT_NE(relay_->Objects, nullptr);
    TPlaceSetupModel ch;
    ch.Open(nullptr, relay_, relay_->Objects, false, false);
    ch.SetOwnPlace(true);
    ch.Paste();
    EXPECT_TRUE(ch.EditPlace.Enabled);
    EXPECT_EQ(ch.EditPlace.Room, 5);
    EXPECT_TRUE(ch.EditPlace.Cabinet);
    EXPECT_EQ(ch.EditPlace.Col, 3);
    EXPECT_EQ(ch.EditPlace.Row, 4);
    EXPECT_EQ(ch.EditPlace.UserGroup, 0x8001);
    ch.SetSection(7);
    ch.SetOwnPlace(false);
    EXPECT_FALSE(ch.EditPlace.Enabled);
    EXPECT_EQ(ch.EditPlace.Section, 1) << "the channel shows its device's place";
    EXPECT_EQ(ch.EditPlace.Room, 5);

    // A device without a place copied: the paste removes the place.
    TPlaceSetupModel none;
    none.Open(nullptr, relay_, nullptr, false, false);
    none.SetOwnPlace(false);
    none.Copy();
    EXPECT_EQ(TPlaceSetupModel::CopyPlaceWord(), 0u);
    a.Paste();
    EXPECT_FALSE(a.EditPlace.Enabled);
    a.Apply();
    EXPECT_FALSE(PlaceOf(-1).Enabled);
}
