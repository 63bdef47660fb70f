// The RF range page's model: level colours, widths and texts, the neighbour rule, taking over
// the detection's table, placing devices (drop, swap, route fill) and storing the levels into
// the devices' signal history. The message layer is the real one, over a kernel whose link is
// marked open (no port) and a manual clock.
#include "rfrange/RfRange.h"

#include "base/Services.h"
#include "link/CommunicationKernel.h"
#include "messages/MessageLayer.h"
#include "model/ElementList.h"
#include "model/Model.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kIface = 0x2C3456; // the transceiver (registers 19-21)

std::unique_ptr<TZRF8Element> Device(int32_t id, std::vector<int32_t> route = {})
{
    auto e = std::make_unique<TZRF8Element>(nullptr, 1);
    e->ID = id;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->CMDIMode = CMDIModes::Normal;
    for (size_t i = 0; i < route.size() && i < 4; ++i)
        e->RID.RouteID[i] = route[i];
    return e;
}

class TRangeRig {
public:
    TRangeRig()
    {
        SetClock(&clock);
        {
            std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
            TRF868ComDrvData &d = k.Data();
            for (auto [r, v] : std::map<int, int>{{6, 9}, {7, 0x40}, {19, 0x2C}, {20, 0x34}, {21, 0x56}, {22, 4}})
                d.Reg(r) = v;
            d.DrvState = dstOpened;
        }
        m.Sniffer = &s;
        m.FirstElement = [this] { return list.FirstElement(); };
    }
    ~TRangeRig()
    {
        {
            std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
            k.Data().DrvState = dstNone;
        }
        SetClock(nullptr);
    }
    TZRF8Element *Add(int32_t id, std::vector<int32_t> route = {})
    {
        return list.Add(Device(id, std::move(route)), false);
    }
    // A finished detection over the given IDs (index 1-4) with levels [rx][tx].
    void Detected(std::array<int32_t, 5> ids, std::map<std::pair<int, int>, int> levels)
    {
        TDetectRssiData &d = s.Detect;
        d.ID = ids;
        d.DetectRssi.fill(RSSI_UNKNOWN);
        for (auto [rxtx, v] : levels)
            d.DetectRssi[size_t(rxtx.first * 5 + rxtx.second)] = int8_t(v);
        d.State = 0;
        d.TimeOut = clock.now() - 1.0 / 86400;
    }
    std::vector<int32_t> RowIDs() const
    {
        std::vector<int32_t> v;
        for (int r = 1; r < 5; ++r)
            v.push_back(m.Rows[size_t(r)].DeviceID);
        return v;
    }

    TManualClock clock;
    TRF868ComKernel k;
    TRF868SnifferKernel s{&k};
    TZRF8Elements list;
    TRfRangeModel m;
};

} // namespace

TEST(RfRangeLevels, ColourWidthAndTextsByLevel)
{
    struct Case {
        int level;
        QColor colour;
        int width;
        QString label;   // dBm shown
        QString percent; // level label without dBm
    };
    const QColor red(255, 0, 0), silver(192, 192, 192), olive(128, 128, 0), teal(0, 128, 128), green(0, 128, 0);
    const Case cases[] = {
        {-128, silver, 2, "????    ", "????    "},
        {-127, red, 2, "----    ", "----    "},
        {-126, silver, 2, "?        ", "?        "},
        {-120, olive, 2, "", ""},
        {-95, olive, 2, "-95dBm", "0%"},
        {-91, olive, 2, "-91dBm", "0%"},
        {-90, teal, 2, "-90dBm", "0%"},
        {-81, teal, 2, "-81dBm", "18%"},
        {-80, green, 2, "-80dBm", "20%"},
        {-78, green, 3, "-78dBm", "24%"},
        {-40, green, 6, "-40dBm", "100%"},
        {-39, green, 5, "-39dBm", "100%"},
        {-1, green, 5, "-1dBm", "100%"},
        {0, QColor(Qt::black), 5, "????    ", "????    "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(RangeLevelColor(c.level), c.colour);
        EXPECT_EQ(RangeLineWidth(c.level), c.width);
        EXPECT_EQ(RangeLabelText(c.level, true), c.label);
        EXPECT_EQ(RangeLabelText(c.level, false), c.percent);
    }
}

TEST(RfRangeLevels, PanelHintsNameBothDirections)
{
    EXPECT_EQ(RangeLevelHint(-128, -127, true), "- / -");
    EXPECT_EQ(RangeLevelHint(-127, -70, true), " - / -70dBm");
    EXPECT_EQ(RangeLevelHint(-70, -128, true), "-70dBm / -");
    EXPECT_EQ(RangeLevelHint(-70, -85, true), "-70dBm / -85dBm");
    EXPECT_EQ(RangeLevelHint(-70, -85, false), "40% / 10%");
}

TEST(RfRangeLevels, IconByFamilyByte)
{
    const std::pair<int32_t, int> cases[] = {
        {0x101234, 0}, {0x131234, 0}, {0x2A0001, 1}, {0xB10001, 1},  {0x201B2C, 3},  {0x222D3E, 2},
        {0x241000, 1}, {0x2C0907, 5}, {0x300000, 4}, {0x370000, 4},  {0x8A0000, 4},  {0xE00001, 6},
        {0xF80001, 7}, {0x940000, 8}, {0x9F0000, 8}, {0x140000, 14}, {0xBF1234, 14}, {0xBF9234, 15},
    };
    for (auto [id, index] : cases)
        EXPECT_EQ(RangeIconIndex(id), index) << std::hex << id;
}

TEST(RfRangeModel, NeighbourRuleListsTheNearestConfiguredOnEachSide)
{
    struct Case {
        std::array<int32_t, 5> ids; // row 0 the interface
        std::array<std::vector<int>, 5> listed;
    };
    const Case cases[] = {
        // All rows set: the chain neighbours (row 0 by its flags: all devices).
        {{kIface, 0x201001, 0x201002, 0x201003, 0x201004}, {{{1, 2, 3, 4}, {0, 2}, {1, 3}, {2, 4}, {3}}}},
        // Rows 2 and 3 empty: rows 1 and 4 list each other; the interface counts in both.
        {{kIface, 0x201001, 0, 0, 0x201004}, {{{1, 4}, {0, 4}, {}, {}, {1}}}},
        // No interface ID: rows 1 and 4 still list it, rows 2 and 3 do not.
        {{0, 0, 0x201002, 0x201003, 0}, {{{2, 3}, {}, {3}, {2}, {}}}},
        {{0, 0x201001, 0, 0x201003, 0}, {{{1, 3}, {0, 3}, {}, {1}, {}}}},
    };
    for (const Case &c : cases) {
        TRfRangeModel m;
        m.Init();
        for (int r = 0; r < 5; ++r)
            m.Rows[size_t(r)].DeviceID = c.ids[size_t(r)];
        for (int r = 0; r < 5; ++r) {
            if (c.ids[size_t(r)] <= 0)
                continue; // an empty row lists nothing (its labels are hidden)
            SCOPED_TRACE(testing::Message() << "row " << r << " of case " << std::hex << c.ids[1] << c.ids[2]);
            EXPECT_EQ(m.ListedParticipants(r), c.listed[size_t(r)]);
        }
    }
    // A flag adds a participant beyond the neighbours; a flag for an empty row adds nothing.
    TRfRangeModel m;
    m.Init();
    for (int r = 0; r < 5; ++r)
        m.Rows[size_t(r)].DeviceID = r == 3 ? 0 : 0x201000 + r;
    m.ToggleListed(1, 4);
    m.ToggleListed(1, 3);
    EXPECT_EQ(m.ListedParticipants(1), (std::vector<int>{0, 2, 4}));
}

TEST(RfRangeModel, LevelsComeFromTheDetectionByIDWhateverItsOrder)
{
    TRangeRig rig;
    rig.Add(0x201001);
    rig.Add(0x201002);
    // Pictures told apart by their red part: 10 + the picture number.
    rig.m.IconPicture = [](int index) {
        QImage img(TRfRangeModel::kIconSize, TRfRangeModel::kIconSize, QImage::Format_RGB32);
        img.fill(qRgb(10 + index, 0, 0));
        return img;
    };
    rig.m.Init();
    EXPECT_EQ(qRed(rig.m.Rows[0].Icon.Bmp.pixel(20, 20)), 10); // picture = row at first
    EXPECT_EQ(qRed(rig.m.Rows[3].Icon.Bmp.pixel(20, 20)), 13);
    rig.m.InitRangeRow(1, 0x201001, nullptr);
    rig.m.InitRangeRow(3, 0x201002, nullptr);
    // The detection ran over 0x201002 (index 1) and 0x201001 (index 2).
    rig.Detected({kIface, 0x201002, 0x201001, 0, 0},
                 {{{2, 0}, -55}, {{0, 2}, -60}, {{1, 2}, -71}, {{2, 1}, -127}, {{0, 1}, -126}});
    rig.m.Refresh();
    const auto &rows = rig.m.Rows;
    EXPECT_EQ(rows[0].DeviceID, kIface);
    EXPECT_EQ(qRed(rows[0].Icon.Bmp.pixel(20, 20)), 10 + RangeIconIndex(kIface)); // follows the transceiver's ID
    EXPECT_EQ(RangeIconIndex(kIface), 5);
    EXPECT_EQ(rows[1].Element, rig.list.SearchElementID(0x201001, ElementList::Real, false));
    EXPECT_EQ(rows[1].Levels[0], -55); // row 1 heard the interface
    EXPECT_EQ(rows[1].Levels[5], -60); // the interface heard row 1
    EXPECT_EQ(rows[0].Levels[1], -60);
    EXPECT_EQ(rows[0].Levels[6], -55);
    EXPECT_EQ(rows[3].Levels[1], -71);  // row 3 heard row 1
    EXPECT_EQ(rows[1].Levels[3], -127); // row 1 did not hear row 3
    EXPECT_EQ(rows[1].Levels[8], -71);
    EXPECT_EQ(rows[0].Levels[3], -126);
    EXPECT_EQ(rows[2].Levels[0], -128); // an empty row matches nothing
    EXPECT_EQ(rows[0].Levels[2], -128);
    EXPECT_EQ(rows[1].Weaker[0], -60);
    EXPECT_EQ(rows[1].Weaker[3], -128); // one direction unheard
    EXPECT_EQ(rows[3].Weaker[1], -128);
}

// All four rows placed, in another order than the detection's: row 1's device stands at the
// detection's fourth place, row 4's at its first. Every pair's levels reach the rows, those of
// the fourth place and of the fourth row included.
TEST(RfRangeModel, AllFourRowsTakeTheirLevelsTheFourthPlaceIncluded)
{
    TRangeRig rig;
    const std::array<int32_t, 5> rowIds{0, 0x201001, 0x201002, 0x201003, 0x201004};
    for (int r = 1; r <= 4; ++r)
        rig.Add(rowIds[size_t(r)]);
    rig.m.Init();
    for (int r = 1; r <= 4; ++r)
        rig.m.InitRangeRow(r, rowIds[size_t(r)], nullptr);
    // Row r's device at detection place 5 - r; the interface at place 0.
    const std::array<int, 5> place{0, 4, 3, 2, 1};
    auto level = [](int rx, int tx) { return -(40 + 10 * rx + tx); }; // each pair its own level
    std::map<std::pair<int, int>, int> levels;
    for (int rx = 0; rx < 5; ++rx)
        for (int tx = 0; tx < 5; ++tx)
            if (rx != tx)
                levels[{rx, tx}] = level(rx, tx);
    rig.Detected({kIface, rowIds[4], rowIds[3], rowIds[2], rowIds[1]}, levels);
    rig.m.Refresh();
    const auto &rows = rig.m.Rows;
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 5; ++k) {
            if (r == k)
                continue;
            SCOPED_TRACE(testing::Message() << "row " << r << ", participant " << k);
            const int8_t want = int8_t(level(place[size_t(r)], place[size_t(k)]));
            EXPECT_EQ(rows[size_t(r)].Levels[size_t(k)], want);
            EXPECT_EQ(rows[size_t(k)].Levels[size_t(5 + r)], want);
        }
    EXPECT_EQ(rows[1].Levels[0], -80); // row 1 (place 4) heard the interface
    EXPECT_EQ(rows[0].Levels[1], -44); // the interface heard row 1
    EXPECT_EQ(rows[4].Levels[1], -54); // row 4 (place 1) heard row 1
    EXPECT_EQ(rows[1].Weaker[4], -81); // the weaker of -81 and -54
    EXPECT_EQ(rows[4].Weaker[0], -50);
}

TEST(RfRangeModel, RowViewShowsUnheardRedAndUnknownSilver)
{
    TRangeRig rig;
    rig.m.Init();
    rig.m.InitRangeRow(1, 0x201001, nullptr);
    rig.m.InitRangeRow(2, 0x201002, nullptr);
    rig.Detected({kIface, 0x201001, 0x201002, 0, 0}, {{{1, 0}, -127}, {{1, 2}, -75}});
    rig.m.ShowDbm = true;
    rig.m.Refresh();
    const TRfRangeRowView &v = rig.m.View[1];
    EXPECT_EQ(v.caption, "1 - [ID: 201001]");
    EXPECT_EQ(v.name, "[ID: 201001]");
    EXPECT_FALSE(v.panels[1].visible); // its own participant
    EXPECT_FALSE(v.panels[3].visible); // no device in row 3
    EXPECT_TRUE(v.panels[0].visible);
    EXPECT_EQ(v.panels[0].colour, QColor(255, 0, 0));
    EXPECT_EQ(v.panels[2].colour, QColor(0, 128, 0));
    ASSERT_TRUE(v.labels[0].visible && v.labels[1].visible);
    EXPECT_EQ(v.labels[0].number, "0:");
    EXPECT_EQ(v.labels[0].level, "----    ");
    EXPECT_EQ(v.labels[1].number, "2:");
    EXPECT_EQ(v.labels[1].level, "-75dBm");
    EXPECT_FALSE(v.labels[2].visible);
    // Lines: an unheard link stays drawn (red), an unknown one is hidden.
    EXPECT_TRUE(rig.m.LineEntity[1][0].Visible);
    EXPECT_EQ(rig.m.LineEntity[1][0].Text, "-");
    EXPECT_TRUE(rig.m.LineEntity[1][2].Visible);
    EXPECT_EQ(rig.m.LineEntity[1][2].Text, "-75dBm");
    EXPECT_FALSE(rig.m.LineEntity[2][1].Visible); // row 2's level of row 1 is unknown
    EXPECT_EQ(rig.m.View[2].panels[1].colour, QColor(192, 192, 192));
    EXPECT_EQ(rig.m.View[2].labels[0].number, "1:");
    EXPECT_EQ(rig.m.View[2].labels[0].level, "????    ");
    EXPECT_EQ(rig.m.View[3].caption, "3 - ???");
    EXPECT_TRUE(rig.m.View[3].addVisible);
    EXPECT_FALSE(rig.m.LineEntity[3][1].Visible);
    EXPECT_FALSE(rig.m.Rows[3].Icon.Visible);
    EXPECT_TRUE(rig.m.Rows[0].Icon.Visible);
}

TEST(RfRangeModel, DropsMoveSwapAndFillTheRoute)
{
    TRangeRig rig;
    TZRF8Element *a = rig.Add(0x201001);
    TZRF8Element *b = rig.Add(0x201002);
    TZRF8Element *far2 = rig.Add(0x241000, {0x201001, 0x222D3E});
    TZRF8Element *far1 = rig.Add(0x241001, {0x222D3E});
    rig.m.Init();

    rig.m.Drop(1, a);
    rig.m.Drop(3, a); // already in row 1: row 1 is emptied
    EXPECT_EQ(rig.RowIDs(), (std::vector<int32_t>{0, 0, 0x201001, 0}));
    rig.m.Drop(2, b);
    rig.m.Drop(4, nullptr, 2); // row 2's group onto row 4 (empty): they swap
    EXPECT_EQ(rig.RowIDs(), (std::vector<int32_t>{0, 0, 0x201001, 0x201002}));
    rig.m.Drop(3, nullptr, 4); // and back between two placed devices
    EXPECT_EQ(rig.RowIDs(), (std::vector<int32_t>{0, 0, 0x201002, 0x201001}));
    EXPECT_EQ(rig.m.Rows[3].Element, b);
    EXPECT_EQ(rig.m.Rows[4].Element, a);

    // Route to range: the device on row 4, its last repeater on row 3, the first on row 2.
    rig.m.InitRangeRow(1, 0x201002, b);
    rig.m.PlaceWithRoute(far2);
    EXPECT_EQ(rig.RowIDs(), (std::vector<int32_t>{0x201002, 0x201001, 0x222D3E, 0x241000}));
    EXPECT_FALSE(rig.m.InputWithRoute);
    // One repeater: row 3 takes it, row 2 is cleared, row 1 stays.
    rig.m.PlaceWithRoute(far1);
    EXPECT_EQ(rig.RowIDs(), (std::vector<int32_t>{0x201002, 0, 0x222D3E, 0x241001}));
    // After a refresh rows find their elements again; the repeater is not in the project.
    EXPECT_EQ(rig.m.Rows[3].Element, nullptr);
    EXPECT_EQ(rig.m.Rows[4].Element, far1);
    EXPECT_EQ(rig.m.View[4].caption, "4 - [ID: 241001] (Route:->222D3E->)");

    // Refused: row 0, a device that cannot be configured over the air, an empty source row.
    TZRF8Element *virt = rig.Add(0xC01234);
    virt->ArrayIdent = ElementList::Virtual;
    EXPECT_FALSE(rig.m.AcceptDrop(0, a));
    EXPECT_FALSE(rig.m.AcceptDrop(2, virt));
    EXPECT_FALSE(rig.m.AcceptDrop(1, nullptr, 2));
    TZRF8Element *gw = rig.Add(0xE00001);
    gw->ArrayIdent = ElementList::Virtual;
    EXPECT_TRUE(rig.m.AcceptDrop(2, gw));
    rig.m.Drop(2, virt);
    EXPECT_EQ(rig.m.Rows[2].DeviceID, 0);

    rig.m.DeleteRow(4);
    EXPECT_EQ(rig.m.Rows[4].DeviceID, 0);
    rig.m.Reset();
    EXPECT_EQ(rig.RowIDs(), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(rig.m.Rows[0].DeviceID, kIface);
}

TEST(RfRangeModel, ScanRunsOverThePlacedDevicesUntilTheDetectionEnds)
{
    TRangeRig rig;
    rig.m.Init();
    rig.m.InitRangeRow(2, 0x201002, nullptr);
    rig.m.InitRangeRow(4, 0x201004, nullptr);
    EXPECT_TRUE(rig.m.DetectionIdle());
    ASSERT_TRUE(rig.m.Scan());
    EXPECT_TRUE(rig.m.IsRun);
    // The placed IDs closed up, in row order.
    EXPECT_EQ(rig.s.Detect.ID, (std::array<int32_t, 5>{kIface, 0x201002, 0x201004, 0, 0}));
    // Right after the start, and between two attempts, the detection's time-out lies in the
    // past while it still runs: that must not count as its end (the page would take the
    // unfinished table as the result and never store the real one).
    rig.clock.advance(5);
    EXPECT_LT(rig.s.Detect.TimeOut, rig.clock.now());
    EXPECT_FALSE(rig.m.DetectionIdle());
    for (int i = 0; i < 2000 && rig.s.Detect.State > 0; ++i) {
        rig.clock.advance(10);
        rig.s.RxTimerTimer();
        EXPECT_TRUE(rig.s.Detect.State <= 0 || !rig.m.DetectionIdle());
    }
    // The kernel has no transceiver behind it: nothing comes back, not even the report of the
    // telegram sent, and the detection ends as not sent.
    EXPECT_EQ(rig.s.Detect.State, -1);
    EXPECT_TRUE(rig.m.DetectionIdle());
}

TEST(RfRangeModel, ExportStoresMeasuredLevelsIntoTheSignalSlots)
{
    TRangeRig rig;
    TZRF8Element *r1 = rig.Add(0x201001);
    TZRF8Element *r2 = rig.Add(0x201002, {0x201001});
    TZRF8Element *dev = rig.Add(0x241000, {0x201001, 0x201002});
    rig.m.Init();
    for (TZRF8Element *e : {r1, r2, dev})
        rig.m.Drop(rig.m.Rows[1].DeviceID ? rig.m.Rows[2].DeviceID ? 3 : 2 : 1, e);
    ASSERT_EQ(rig.RowIDs(), (std::vector<int32_t>{0x201001, 0x201002, 0x241000, 0}));

    rig.Detected({kIface, 0x201001, 0x201002, 0x241000, 0},
                 {{{1, 0}, -50}, {{0, 1}, -52}, {{2, 1}, -71}, {{1, 2}, -73}, {{3, 2}, -66}, {{2, 3}, -127}});
    rig.m.Refresh();
    const double now = rig.clock.now();
    rig.m.RssiExport(now);
    auto slot = [](TZRF8Element *e, int i) {
        return std::make_tuple(int(int8_t(e->RssiArray[size_t(i)].Rssi)), e->RssiArray[size_t(i)].ID);
    };
    // Row 1 (no route): heard the interface (slot 2) and was heard by it (slot 0).
    EXPECT_EQ(slot(r1, 2), std::make_tuple(-50, kIface));
    EXPECT_EQ(slot(r1, 0), std::make_tuple(-52, 0x201001));
    EXPECT_DOUBLE_EQ(r1->RssiArray[0].Time, now);
    EXPECT_EQ(r1->RssiArray[1].Rssi, 0);
    // Row 2 behind row 1: the interface heard its first repeater (slot 1), it heard row 1 (3).
    EXPECT_EQ(r2->RssiArray[0].Rssi, 0); // unknown levels are not stored
    EXPECT_EQ(slot(r2, 1), std::make_tuple(-52, 0x201001));
    EXPECT_EQ(slot(r2, 3), std::make_tuple(-71, 0x201001));
    // Row 3 behind rows 1 and 2.
    EXPECT_EQ(slot(dev, 1), std::make_tuple(-52, 0x201001));
    EXPECT_EQ(slot(dev, 3), std::make_tuple(-66, 0x201002));
    EXPECT_EQ(dev->RssiArray[0].Rssi, 0);

    // The route's repeaters elsewhere than in the rows before it: only the direct levels.
    rig.m.Drop(1, dev);
    ASSERT_EQ(rig.RowIDs(), (std::vector<int32_t>{0x241000, 0x201002, 0, 0}));
    dev->RssiClear(0x3F);
    r2->RssiClear(0x3F);
    rig.m.RssiExport(now);
    EXPECT_EQ(dev->RssiArray[1].Rssi, 0);
    EXPECT_EQ(r2->RssiArray[1].Rssi, 0);
    EXPECT_EQ(r2->RssiArray[3].Rssi, 0);
}

// A scan that finds the link gone at the refresh is cut off: over, said so, nothing of it taken
// for a measurement (no row blames the one before it, nothing stored), and the detection is
// ended with its telegram unsent, so a link opened again does not carry it on unasked.
TEST(RfRangeModel, AScanWhoseLinkWentIsCutOffAndMeasuresNothing)
{
    TRangeRig rig; // its kernel has no driver thread: the page sees the link as not open
    TZRF8Element *relay = rig.Add(0x201001);
    rig.m.Init();
    rig.m.Drop(1, relay);
    ASSERT_TRUE(rig.m.Scan());
    ASSERT_GT(rig.s.Detect.State, 0);
    rig.s.Detect.Msg.DecodeState = ZRF8_MSG_TOSEND;
    rig.m.Refresh();
    EXPECT_FALSE(rig.m.IsRun);
    EXPECT_FALSE(rig.m.Scanned);
    EXPECT_EQ(rig.m.ScanFailure, TRfRangeModel::TScanFailure::CutOff);
    EXPECT_TRUE(rig.m.View[1].note.isEmpty()) << rig.m.View[1].note.toStdString();
    for (const auto &slot : relay->RssiArray)
        EXPECT_EQ(slot.Rssi, 0);
    EXPECT_EQ(rig.s.Detect.State, 0);
    EXPECT_NE(rig.s.Detect.Msg.DecodeState, ZRF8_MSG_TOSEND);
    EXPECT_TRUE(rig.m.DetectionIdle());

    // The next scan starts without the old failure.
    ASSERT_TRUE(rig.m.Scan());
    EXPECT_EQ(rig.m.ScanFailure, TRfRangeModel::TScanFailure::None);
}
