// The info grid's cells: status columns (repeater, signal strengths with their pictures, note)
// and place columns.
#include "TestPrint.h"
#include "project/ProjectFile.h"
#include "tests/unit/trees/tree_world.h"
#include "trees/InfoGrid.h"

#include <gtest/gtest.h>

namespace {

// Times are counted in days, which is why a second is 1/86400. A fixed now keeps the age of each
// value independent of the clock.
constexpr double kNow = 46000.5;
constexpr double kSecond = 1.0 / 86400.0;

class InfoGridTest : public ::testing::Test {
protected:
    TTreeWorld w;
    TZRF8Element *d = nullptr;
    TGridOptions o;
    void SetUp() override
    {
        d = w.Add(kRelay2, "Kitchen lights", 1, 1, 1, 1);
        d->CMDIMode = CMDIModes::Normal;
        o.now = kNow;
        o.developer = true; // signal strengths in dBm
    }
    // Fills one entry with a value that is age seconds old at kNow. The strength is kept as a
    // signed byte inside an unsigned one: -60 is stored as 196. The id names the transmitter that
    // was heard.
    void Rssi(int slot, int dbm, double age, int32_t id = 0)
    {
        d->RssiArray[size_t(slot)] = TZRF8RssiRec{uint8_t(int8_t(dbm)), kNow - age * kSecond, id};
    }
    // Unpacks the pictures of a cell: one number in each byte, the lowest byte first. A zero byte
    // means no picture and is skipped, so 0x0029170E gives 14, 23 and 41.
    static std::vector<int> Images(uint32_t word)
    {
        std::vector<int> v;
        for (int b = 0; b < 4; ++b)
            if ((word >> (8 * b)) & 0xFF)
                v.push_back(int((word >> (8 * b)) & 0xFF));
        return v;
    }
};

TEST_F(InfoGridTest, SignalStrengthsAlongARouteOfTwoHops)
{
    d->RID.RouteID[0] = 0x100001;
    d->RID.RouteID[1] = 0x100002;
    // Called with these arguments, GetRouteID gives the number of hops. The entries below follow
    // that route: the transmitter in slot 1 is the first hop and the one in slot 3 the second.
    ASSERT_EQ(d->GetRouteID(-1, -999), 2);
    Rssi(0, -60, 1);
    Rssi(1, -70, 2, 0x100001);
    Rssi(3, -100, 3, 0x100002);
    const TGridStatus s = GridStatusCells(d, o);
    // The text starts with three spaces for each picture, nine here for three pictures and six in
    // the next test for two.
    EXPECT_EQ(s.Rssi.Text, QString(9, ' ') + "-60dBm;-70dBm;-100dBm;      " + d->GetRouteString(1));
    // Fresh values: 10 x slot + 11 + the strength class (-60 class 3, -70 class 2, -100 class 0).
    EXPECT_EQ(Images(s.Rssi.Images), (std::vector<int>{14, 23, 41}));

    // Nothing in any entry: the column is empty, route text included.
    d->RssiArray = {};
    EXPECT_EQ(GridStatusCells(d, o).Rssi, TGridCell{});
}

TEST_F(InfoGridTest, OldMissingAndOtherTransmitterValues)
{
    Rssi(0, -60, 30); // older than 10 s
    Rssi(2, -80, 1, 0x999999);
    TGridStatus s = GridStatusCells(d, o);
    EXPECT_EQ(s.Rssi.Text, QString(6, ' ') + "-60dBm;-80dBm;");
    // The old -60 gets picture 19, where a fresh one in the same slot gets 14. The fresh -80 in
    // slot 2 gives 20 + 11 + 2 = 33.
    EXPECT_EQ(Images(s.Rssi.Images), (std::vector<int>{19, 33}));

    // Devices that are not always listening show entries 4 and 5; a missing one is "?;".
    d->CMDIMode = CMDIModes::Battery;
    Rssi(4, -90, 1);
    s = GridStatusCells(d, o);
    EXPECT_EQ(s.Rssi.Text, QString(6, ' ') + "-90dBm;?;");
    // Slot 4 gives 40 + 11 + 1 = 52. The missing slot 5 still gets a picture, 50 + 11 + 4 = 65.
    // Entries 0 and 2 are still filled but no longer shown.
    EXPECT_EQ(Images(s.Rssi.Images), (std::vector<int>{52, 65}));
    EXPECT_TRUE(s.Retr.Text.isEmpty());
}

// Signal strengths belong to the device. A channel row repeats them only when the tree has no
// device rows that would show them already.
TEST_F(InfoGridTest, ChannelRowsShowTheirDeviceOnlyWithoutADeviceLevel)
{
    Rssi(0, -60, 1);
    TZRF8Object *ch = d->Objects;
    o.deviceBranch = true;
    EXPECT_EQ(GridStatusCells(ch, o).Rssi, TGridCell{});
    o.deviceBranch = false;
    EXPECT_FALSE(GridStatusCells(ch, o).Rssi.Text.isEmpty());
    // deviceBranch is still false, so the grid kind alone empties the cell here.
    o.infoGrid = false; // the search grid: never for a channel
    EXPECT_EQ(GridStatusCells(ch, o).Rssi, TGridCell{});
    EXPECT_EQ(GridStatusCells(nullptr, o).Rssi, TGridCell{});
}

TEST_F(InfoGridTest, SearchGridNoteFlags)
{
    o.infoGrid = false;
    o.developer = false;
    d->MemBase.Mem.assign(32, 0);
    // 0x06 sets both menu bits, yet only the active menu is named; 0x02 alone, further down, gives
    // the word for a menu that was active.
    d->MemBase.Mem[26] = 0x01 | 0x06 | 0x20 | 0x80;
    // The flags in the language's words, the active menu before the used one.
    const QString words = " " + LngText("SearchTab/DeviceFlags/PowerOn") + ", " +
                          LngText("SearchTab/DeviceFlags/MenuIsActive") + ", " +
                          LngText("SearchTab/DeviceFlags/PasswordProtected");
    EXPECT_EQ(GridStatusCells(d, o).Note.Text, words);
    // The expected words come from LngText just like the cell's, so a placeholder would match
    // itself. These checks refuse such texts.
    EXPECT_FALSE(words.contains('#'));
    EXPECT_FALSE(words.contains("???"));
    o.developer = true;
    d->MemBase.Mem[16] = 7;
    EXPECT_EQ(GridStatusCells(d, o).Note.Text, words + "/#Error [G7]");
    d->MemBase.Mem[26] = 0x02 | 0x10;
    // Byte 16 still holds 7, but no error suffix is expected without the developer view.
    o.developer = false;
    EXPECT_EQ(GridStatusCells(d, o).Note.Text,
              " " + LngText("SearchTab/DeviceFlags/MenuWasActive") + ", " + LngText("SearchTab/DeviceFlags/Empty"));
}

TEST_F(InfoGridTest, PlaceColumns)
{
    TZRF8Project project;
    TZRF8PlaceElement section{0x010000, nullptr, nullptr, nullptr, "House"};
    project.PlaceArray = &section;
    project.UserGroupName[2] = "Night";
    // A name is shown where there is one, otherwise the number in brackets: section 1 is "House",
    // section 3 is "(3)". For row and column, a missing row becomes a dash, a missing column stays
    // blank, and with neither the cell is empty. User groups come before default ones, one per
    // bit: 0x0005 is groups 0 and 2, of which only 2 has a name, and 0x02 is GroupDef1.
    struct Case {
        int sec, floor, room;
        bool cabinet;
        int row, col;
        uint8_t def;
        uint16_t user;
        std::array<QString, 5> cells;
    } cases[] = {
        {1, 2, 0, false, 0, 3, 0, 0, {"House", "(2)", "", "-; 3", ""}},
        {0, 0, 0, false, 2, 0, 0, 0, {"", "", "", "2; ", ""}},
        {3, 1, 5, true, 0, 0, 0, 0, {"(3)", "(1)", "(" + LngText("PlaceSetup/Cabinet").left(1) + ": 5)", "", ""}},
        {1,
         1,
         4,
         false,
         1,
         2,
         0x02,
         0x0005,
         {"House", "(1)", "(" + LngText("PlaceSetup/Room").left(1) + ": 4)", "1; 2",
          "0, Night, " + LngText("PlaceSetup/GroupDef1")}},
    };
    for (const Case &c : cases) {
        TZRF8Place p;
        p.Enabled = true;
        p.Section = c.sec;
        p.Floor = c.floor;
        p.Room = c.room;
        p.Cabinet = c.cabinet;
        p.Row = c.row;
        p.Col = c.col;
        p.DefGroup = c.def;
        p.UserGroup = c.user;
        EXPECT_EQ(GridPlaceCells(&p, &project), c.cells) << c.sec << "/" << c.floor << "/" << c.room;
    }
    EXPECT_EQ(GridPlaceCells(nullptr, &project), (std::array<QString, 5>{}));
    // The section is a local declared after the project and so is destroyed first. Detaching it
    // leaves the project no pointer to it when its own destructor runs.
    project.PlaceArray = nullptr;
}

TEST_F(InfoGridTest, RowOfADeviceAndOfAChannel)
{
    const auto dev = InfoGridRow(d, o, nullptr);
    EXPECT_EQ(dev[InfoCol::ID].Text, d->IDhexStr(15));
    EXPECT_EQ(dev[InfoCol::Type].Text, d->Nazev(63, true));
    // Without a project there is no section name to look up, so the number is shown.
    EXPECT_EQ(dev[InfoCol::Section].Text, "(1)");
    const auto ch = InfoGridRow(d->Objects->Dalsi, o, nullptr);
    EXPECT_TRUE(ch[InfoCol::Type].Text.isEmpty());
    // A channel row leaves the type empty and puts its name in the description. Nazev of the
    // device takes the channel's index plus 256 to give that name.
    EXPECT_EQ(ch[InfoCol::Desc].Text, d->Nazev(d->Objects->Dalsi->Index + 256, true));
    EXPECT_EQ(InfoGridRow(nullptr, o, nullptr)[InfoCol::ID].Text, QString());
    for (const QString &h : InfoGridHeaders())
        EXPECT_FALSE(h.contains("???")) << h.toStdString();
}

} // namespace
