// The search tab's window-free rules: the manual device ID, the typed search area with its
// repeaters and searched device, a device dropped on the area, and the control states the
// refresh tick derives.
#include "model/AppSetup.h"
#include "search/SearchRules.h"

#include <gtest/gtest.h>

TEST(SearchRules, ManualIdTakesSixHexDigitsOfASearchableFamily)
{
    struct Case {
        const char *answer;
        bool developer;
        int32_t id;
    };
    const Case cases[] = {
        {"4A1234", false, 0x4A1234}, // family 0x4A is offered
        {"4a1234", false, 0x4A1234}, // lower case is hex too
        {"801B2C", false, 0x801B2C}, {"891000", false, 0x891000}, {"911234", false, 0x911234},
        {"4A123", false, 0},                               // five digits
        {"4A12345", false, 0},                             // seven digits
        {"000000", false, 0},                              // not above 0
        {"841234", false, 0},                              // family 0x84 only for developers
        {"841234", true, 0x841234},  {"??????", false, 0}, // the unchanged default (also what Cancel returns)
        {" 4A123", false, 0},                              // a blank is not a digit
        {"4A12G4", false, 0},        {"-4A123", false, 0},        {"", false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SearchManualID(QString::fromLatin1(c.answer), c.developer), c.id)
            << c.answer << " developer " << c.developer;
}

TEST(SearchRules, SearchAreaTakesRepeatersAndADeviceAfterTheColon)
{
    struct Case {
        const char *before; // the area before the edit (route text, blanks between)
        const char *typed;
        const char *after;
        int32_t searched;
    };
    const Case cases[] = {
        {"", "201B2C 222D3E:241000", "201B2C 222D3E", 0x241000}, // two repeaters and a device through them
        {"201B2C", ":241000", "", 0x241000},                     // the device alone: the transceiver's range
        {"", "201B2C", "201B2C", 0},                             // one ID only sets the area
        {"201B2C 222D3E", "", "", 0},                            // an empty text clears the area
        {"", "201B2C 222D3E 241000 BF1234 4A0001", "201B2C 222D3E 241000 BF1234", 0}, // four at most
        {"", "201B2C:24", "201B2C", 0x24},                // fewer than six digits are read as they stand
        {"", "201B2C:XYZ", "201B2C", 0},                  // not a number: no search
        {"", "201B2C:2410001", "201B2C", 0x241000},       // only six characters after the colon
        {"", "201B2C:241000:BF1234", "201B2C", 0x241000}, // the first colon counts
        {"", "20XB2C 222D3E", "", 0},                     // an area that does not parse stops at the bad ID
    };
    for (const Case &c : cases) {
        TZRF8ROUTEIDS route;
        route.SetRouteByString(QString::fromLatin1(c.before));
        const int32_t id = SearchAreaApply(QString::fromLatin1(c.typed), route);
        EXPECT_EQ(route.GetRouteString(0), QString::fromLatin1(c.after)) << c.typed;
        EXPECT_EQ(id, c.searched) << c.typed;
    }
}

TEST(SearchRules, DroppedDeviceReplacesTheAreaOrWithShiftJoinsItsEnd)
{
    TZRF8ROUTEIDS route;
    route.SetRouteByString(QStringLiteral("201B2C 222D3E"));
    SearchAreaDrop(route, 0x241000, true);
    EXPECT_EQ(route.GetRouteString(0), QStringLiteral("201B2C 222D3E 241000"));
    SearchAreaDrop(route, 0xBF1234, true);
    EXPECT_EQ(route.GetRouteString(0), QStringLiteral("201B2C 222D3E 241000 BF1234"));
    // Full: Shift changes nothing.
    SearchAreaDrop(route, 0x4A0001, true);
    EXPECT_EQ(route.GetRouteString(0), QStringLiteral("201B2C 222D3E 241000 BF1234"));
    // Without Shift the device is the only repeater.
    SearchAreaDrop(route, 0x4A0001, false);
    EXPECT_EQ(route.GetRouteString(0), QStringLiteral("4A0001"));

    EXPECT_EQ(SearchAreaText(TZRF8ROUTEIDS(), QStringLiteral("Interface")), QStringLiteral("Interface > ?"));
    EXPECT_EQ(SearchAreaText(route, QStringLiteral("Interface")), QStringLiteral("Interface > 4A0001 > ?"));
}

TEST(SearchRules, TabStateFollowsLinkSearchAndListening)
{
    TSearchTabInputs idle;
    idle.connected = true;
    idle.treeHasNodes = true;
    TSearchTabState s = SearchTabState(idle);
    EXPECT_TRUE(s.findVisible && s.findEnabled);
    EXPECT_FALSE(s.progressVisible || s.stopVisible);
    EXPECT_TRUE(s.cleanEnabled);
    EXPECT_TRUE(s.routeBtnEnabled);
    EXPECT_EQ(s.routeBtnText, QStringLiteral("+"));
    EXPECT_TRUE(s.listenEnabled && s.listenAllEnabled);
    EXPECT_FALSE(s.addIDVisible || s.listenAllVisible);
    EXPECT_FALSE(s.addEnabled);

    // A search in round 2 of 5: progress 20 x 3, stop offered, nothing to clean while it runs.
    TSearchTabInputs running = idle;
    running.searchRunning = true;
    running.round = 2;
    running.roundCount = 5;
    running.routeEmpty = false;
    running.selectedKind = 2;
    s = SearchTabState(running);
    EXPECT_FALSE(s.findVisible || s.findEnabled);
    EXPECT_TRUE(s.progressVisible && s.stopVisible && s.stopEnabled && s.treeDrag);
    EXPECT_EQ(s.progress, 60);
    EXPECT_FALSE(s.cleanEnabled);
    EXPECT_EQ(s.routeBtnText, QStringLiteral("-"));
    EXPECT_TRUE(s.addEnabled);
    // Stopped: the round count came down to the round; the stop button is spent.
    running.roundCount = 2;
    EXPECT_FALSE(SearchTabState(running).stopEnabled);
    running.roundCount = 0;
    EXPECT_EQ(SearchTabState(running).progress, 100);

    // Listening: the button offers to stop, listen-all is locked; with the listening window open
    // the button is off and the box shows the layer's switch.
    TSearchTabInputs listening = idle;
    listening.listenMode = true;
    listening.dbgFcnEn = DBGFCN_LISTEN_ALL | DBGFCN_ADD_ID;
    s = SearchTabState(listening);
    EXPECT_TRUE(s.listenStop && s.listenEnabled);
    EXPECT_FALSE(s.listenAllEnabled);
    EXPECT_TRUE(s.listenAllVisible && s.addIDVisible);
    listening.identOpen = true;
    s = SearchTabState(listening);
    EXPECT_FALSE(s.listenEnabled);
    EXPECT_TRUE(s.listenAllFollowsLayer);

    // Not connected: find shown but off, route button off, listening off.
    TSearchTabInputs offline;
    s = SearchTabState(offline);
    EXPECT_TRUE(s.findVisible);
    EXPECT_FALSE(s.findEnabled || s.routeBtnEnabled || s.listenEnabled || s.cleanEnabled);
}
