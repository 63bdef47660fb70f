// What the tree filter dialog edits: the show step from a filter and the project, the rules
// between the place controls, and the mapping onto the filter at OK.
#include "TestPrint.h"
#include "tests/unit/trees/tree_world.h"
#include "trees/TreeFilter.h"
#include "trees/TreeFilterEdit.h"

#include <gtest/gtest.h>

namespace {

// Load both reads the filter and writes to it: it renews the 0x80 "present" marks in FC from the
// devices passed in and leaves bit 0, the user's choice, as it was.
TEST(TreeFilterEdit, ShowMarksWhatTheProjectHolds)
{
    TTreeWorld w;
    w.Add(kRelay2, "Kitchen lights");
    w.Add(kSwitch, "Switch");
    TZRF8TreeFilter f(ElementList::Project, true, true, false);
    f.FC[0x30] = 0x80; // a stale mark from an earlier show
    f.FC[0x20] = 1;
    f.GroupsMask = 0x0102; // only a group mask: opens with the with-place box checked
    TTreeFilterEdit edit;
    edit.Load(&f, w.list.FirstElement());
    std::vector<int> fc;
    for (const auto &i : edit.FCItems)
        fc.push_back(i.index);
    // Only the families of the two devices get an item. 0x30 gets none, because its mark was
    // stale.
    EXPECT_EQ(fc, (std::vector<int>{0x20, 0xBF}));
    EXPECT_TRUE(edit.FCItems[0].checked);
    EXPECT_FALSE(edit.FCItems[1].checked);
    EXPECT_EQ(f.FC[0x30], 0u) << "marks are renewed";
    EXPECT_FALSE(edit.ObjTypeItems.empty());
    EXPECT_TRUE(edit.EditPlace.Enabled);
    EXPECT_EQ(edit.EditPlace.Section, 0) << "the place combos at \"-\"";
    // The group mask 0x0102 is split by byte: the low byte 0x02 gives 2 here, the high byte 0x01
    // gives the user group 1.
    EXPECT_EQ(edit.EditPlace.DefGroup, 2);
    EXPECT_EQ(edit.EditPlace.UserGroup, 1);
    EXPECT_EQ(TTreeFilterEdit::FCItemText(0x20), LngText("FCS/FC20"));
    // An index of 256 or more is the sub-family half of FC. The family 03 is printed first, then
    // the digit 8 for that half.
    EXPECT_EQ(TTreeFilterEdit::FCItemText(0x03 + 256), "(038)") << "no text: hex digits in parentheses";
    EXPECT_EQ(TTreeFilterEdit::ObjTypeItemText(0xEE), "EE");
}

// The steps share one edit object, so each expectation depends on the calls before it.
TEST(TreeFilterEdit, PlaceControlsResetWhatHangsBelowThem)
{
    TTreeFilterEdit e;
    e.SetSection(2); // ignored while the with-place box is off
    EXPECT_EQ(e.EditPlace.Section, 0);
    e.SetWithPlace(true);
    e.SetSection(2);
    e.SetFloor(3);
    e.SetRoom(4);
    e.SetSection(2); // the same section: floor and room stay
    EXPECT_EQ(e.EditPlace.Room, 4);
    e.SetFloor(1);
    EXPECT_EQ(e.EditPlace.Room, 0) << "another floor resets the room";
    e.SetRoom(5);
    e.SetCabinet(true);
    EXPECT_EQ(e.EditPlace.Room, 0) << "room and cabinet switch resets the number";
    // Gives the section change below a room to reset as well as floor 1.
    e.SetRoom(6);
    e.SetSection(7);
    EXPECT_EQ(e.EditPlace.Floor, 0);
    EXPECT_EQ(e.EditPlace.Room, 0);
    EXPECT_TRUE(e.ClearEnabled());
    e.Clear(8);
    EXPECT_FALSE(e.EditPlace.Enabled);
    EXPECT_FALSE(e.ClearEnabled()) << "nothing checked and both place boxes off";
}

TEST(TreeFilterEdit, OkMapping)
{
    struct Case {
        const char *name;
        void (*edit)(TTreeFilterEdit &);
        bool enabled, fcOn, withPlace, without;
        uint32_t placeID, placeMask, groups;
    } cases[] = {
        {"nothing", [](TTreeFilterEdit &) {}, false, false, false, false, 0, 0, 0},
        {"section 2 alone",
         [](TTreeFilterEdit &e) {
             // The box has to be on first, otherwise SetSection is ignored and PlaceID stays 0.
             e.SetWithPlace(true);
             e.SetSection(2);
         },
         true, false, true, false, 0x020000, 0xFF0000, 0},
        {"cabinet 5 of floor 1",
         [](TTreeFilterEdit &e) {
             e.SetWithPlace(true);
             e.SetSection(1);
             e.SetFloor(1);
             // Switching to cabinet resets the number, so it has to come before SetRoom. The
             // cabinet sets bit 0x80 of the lowest byte: 0x80 + 5 = 0x85.
             e.SetCabinet(true);
             e.SetRoom(5);
             // The second argument lands in the high byte: 0x0002 << 8 | 0x01 = 0x0201.
             e.SetGroups(0x01, 0x0002);
         },
         true, false, true, false, 0x010185, 0xFFFFFF, 0x0201},
        {"floor without room",
         [](TTreeFilterEdit &e) {
             e.SetWithPlace(true);
             e.SetSection(1);
             // With no room chosen the lowest mask byte stays 0, so the filter accepts any room on
             // the floor.
             e.SetFloor(2);
         },
         true, false, true, false, 0x010200, 0xFFFF00, 0},
        {"without place and a sub-family type",
         [](TTreeFilterEdit &e) {
             e.WithoutPlace = true;
             e.FCItems = {{0x20 + 256, true}, {0x21, false}};
         },
         true, true, false, true, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZRF8TreeFilter f(ElementList::Project, true, true, false);
        // Most cases have no FCItems at all and still expect bit 0 to go, so Apply also clears
        // entries that have no item.
        f.FC[0x21] = 1 | 0x80; // was checked: unchecking it at OK removes it
        TTreeFilterEdit e;
        c.edit(e);
        e.Apply(f);
        EXPECT_EQ(f.Enabled, c.enabled);
        EXPECT_EQ(f.FCEnabled, c.fcOn);
        EXPECT_EQ(f.WithPlaceEnabled, c.withPlace);
        EXPECT_EQ(f.WithoutPlaceEnabled, c.without);
        EXPECT_EQ(f.PlaceID, c.placeID);
        EXPECT_EQ(f.PlaceMask, c.placeMask);
        EXPECT_EQ(f.GroupsMask, c.groups);
        EXPECT_EQ(f.FC[0x21], 0x80u) << "bit 0 cleared, the mark kept";
        // Only the last case checks this item, so fcOn serves as its expected value too.
        EXPECT_EQ(f.FC[0x20 + 256] & 1, c.fcOn ? 1u : 0u);
    }
}

} // namespace
