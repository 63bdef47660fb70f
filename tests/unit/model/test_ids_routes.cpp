/*
 * Pins down how device IDs convert to and from text and to their virtual form, and how routes of
 * up to four such IDs are edited, counted, printed, parsed and compiled. A zero place in a route
 * is empty, and gaps may stand between used places until an operation packs them. Most route
 * checks compare all four places, so leftovers behind the last hop are caught too. The tests share
 * one piece of state, the global TransceiverDeviceID, which some route calls consult; a test that
 * depends on it sets it through a guard.
 */
#include "model/Route.h"

#include <gtest/gtest.h>

namespace {
// The member initializer reads the global before the constructor body overwrites it, and the
// destructor puts it back on every way out of the scope. Later tests therefore don't see the ID
// set here.
struct TransceiverIDGuard {
    int32_t saved = TransceiverDeviceID;
    explicit TransceiverIDGuard(int32_t id) { TransceiverDeviceID = id; }
    ~TransceiverIDGuard() { TransceiverDeviceID = saved; }
};
} // namespace

TEST(TridyIds, IDTextsPrintAndParse)
{
    // The low 24 bits print as six digits, and a top digit of 4 adds the object index from bits
    // 24-27: 0x4F123456 gives 123456/15. The value is 64 bits wide so that 0xFFFFFFFF arrives as a
    // positive number and gives "?", not the empty text of a negative one.
    const struct {
        int64_t value;
        const char *text;
    } cases[] = {
        {0x41A0B0C0, "A0B0C0/1"},
        {0x50000000, "?"},
        {0, ""},
        {-3, ""},
        {0xABCDEF, "ABCDEF"},
        {0x000102, "000102"},
        {0x4F123456, "123456/15"},
        {0x1000000, "?"},
        {0xFFFFFFFFLL, "?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IDToHexStr(c.value), QString::fromLatin1(c.text)) << std::hex << c.value;

    EXPECT_EQ(HexStrToID("A0B0C0/1"), 0x41A0B0C0);
    EXPECT_EQ(HexStrToID("abcdef"), 0xABCDEF);
    EXPECT_EQ(HexStrToID(" 123456/15 "), 0x4F123456);
    // Zero parses as a valid ID, although IDToHexStr prints 0 as an empty text, which does not
    // parse. Failure therefore has to be -1.
    EXPECT_EQ(HexStrToID("000000"), 0);
    for (const char *bad : {"", "12345", "12345G", "1234567", "123456/", "123456/16", "123456/-1", "123456/1a",
                            "123456:1", "0x1234", "123456/123"})
        EXPECT_EQ(HexStrToID(QString::fromLatin1(bad)), -1) << bad;
    // Round trip of every object index.
    for (int i = 0; i < 16; ++i) {
        const int32_t id = MakeObjectIndexID(0x9A3F45, i);
        EXPECT_EQ(HexStrToID(IDToHexStr(id)), id);
    }
}

// The virtual form puts C in front, moves the top three digits down one place and drops the F in
// the fourth: 9A3F45 becomes C9A345. The way back inserts that F again.
TEST(TridyIds, VirtualFormConvertsBothWays)
{
    EXPECT_EQ(ConvertIDtoVirtual(0x9A3F45), 0xC9A345);
    EXPECT_EQ(ConvertVirtualIDtoFull(0xC9A345), 0x9A3F45);
    EXPECT_TRUE(IsVirtualID(0xC9A345));
    EXPECT_FALSE(IsVirtualID(0x9A3F45));
    EXPECT_EQ(ConvertIDtoVirtual(0xC12345), 0xC12345);     // already virtual
    EXPECT_EQ(ConvertVirtualIDtoFull(0x9A3F45), 0x9A3F45); // not virtual
    EXPECT_EQ(ConvertVirtualIDtoFull(0xC00000) & 0xF00, 0xF00);
}

TEST(TridyRoutes, EditingPlaces)
{
    // AddRouteID returns the place it filled, or -1 once all four are taken. Duplicates are
    // accepted, and the search then reports the last one, here place 3 rather than 0.
    TZRF8ROUTEIDS r;
    EXPECT_EQ(r.AddRouteID(0x111111), 0);
    EXPECT_EQ(r.AddRouteID(0x222222), 1);
    EXPECT_EQ(r.AddRouteID(0x333333), 2);
    EXPECT_EQ(r.AddRouteID(0x111111), 3);
    EXPECT_EQ(r.AddRouteID(0x444444), -1);
    EXPECT_EQ(r.SearchRouteID(0x111111), 3);
    EXPECT_EQ(r.SearchRouteID(0), -1);
    r.DeleteRouteID(1, 1);
    EXPECT_EQ(r, (TZRF8ROUTEIDS{{0x111111, 0x333333, 0x111111, 0}}));
    // The last argument empties the places behind the one written, so the 0x111111 in place 2
    // goes.
    r.SetRouteID(0x555555, 1, true);
    EXPECT_EQ(r, (TZRF8ROUTEIDS{{0x111111, 0x555555, 0, 0}}));
    r.SetRouteID(0x666666, 4, true); // outside: nothing
    r.SetRouteID(0x666666, -1, true);
    EXPECT_EQ(r, (TZRF8ROUTEIDS{{0x111111, 0x555555, 0, 0}}));
    r.DeleteRouteID(0, -1); // a negative count shifts towards the end, never outside
    EXPECT_EQ(r, (TZRF8ROUTEIDS{{0, 0x111111, 0x555555, 0}}));
    TZRF8ROUTEIDS packed;
    // Both calls return the number of IDs, 2; true closes the gap at the front while false keeps
    // each ID in its place.
    EXPECT_EQ(r.CopyTo(packed, true), 2);
    EXPECT_EQ(packed, (TZRF8ROUTEIDS{{0x111111, 0x555555, 0, 0}}));
    TZRF8ROUTEIDS same;
    EXPECT_EQ(r.CopyTo(same, false), 2);
    EXPECT_EQ(same, r);
}

TEST(TridyRoutes, CountingSkipsTheInterface)
{
    const int32_t t = 0x0A0B0C, A = 0x111111, B = 0x222222;
    TZRF8ROUTEIDS r{{t, A, B, 0}};
    // Index -1 asks for the number of hops without the interface, and other indexes count past it,
    // so 0 yields A although t stands first.
    EXPECT_EQ(r.GetRouteID(-1, t), 2);
    EXPECT_EQ(r.GetRouteID(0, t), A);
    EXPECT_EQ(r.GetRouteID(1, t), B);
    EXPECT_EQ(r.GetRouteID(2, t), 0);
    EXPECT_EQ(r.GetJMPS(0), 3);
    // The argument -999 stands for the current TransceiverDeviceID, so the guard must be set
    // before these calls.
    TransceiverIDGuard g(t);
    EXPECT_EQ(r.GetJMPS(-999), 2);
    EXPECT_TRUE(r.HasRoute(-999));
    EXPECT_FALSE(TZRF8ROUTEIDS{}.HasRoute(0));
}

TEST(TridyRoutes, TextsPrintAndParse)
{
    TZRF8ROUTEIDS r;
    EXPECT_EQ(r.SetRouteByString("123456 ABCDEF;00FF01"), 3);
    EXPECT_EQ(r, (TZRF8ROUTEIDS{{0x123456, 0xABCDEF, 0x00FF01, 0}}));
    EXPECT_EQ(r.GetRouteString(0), "123456 ABCDEF 00FF01");
    EXPECT_EQ(r.GetRouteString(1), "->123456->ABCDEF->00FF01->");
    EXPECT_EQ(r.GetRouteString(2), "123456 >ABCDEF >00FF01 >");
    EXPECT_EQ(r.GetRouteString(3), "123456ABCDEF00FF01");
    EXPECT_EQ(r.GetRouteString(0x10), "123456 ABCDEF 00FF01");
    // Every six hex digits make an ID, with or without separators. Shorter remains are dropped, a
    // bad digit inside an ID ends the parse but keeps the IDs before it, and a fifth ID is
    // ignored.
    const struct {
        const char *text;
        int32_t n;
        TZRF8ROUTEIDS route;
    } cases[] = {
        {"", 0, {}},
        {"12345", 0, {}},
        {"111111+222222,333333/444444=555555", 4, {{0x111111, 0x222222, 0x333333, 0x444444}}},
        {"111111 22X222 333333", 1, {{0x111111, 0, 0, 0}}},
        {"  ;111111;", 1, {{0x111111, 0, 0, 0}}},
        {"1111112222223", 2, {{0x111111, 0x222222, 0, 0}}},
    };
    for (const auto &c : cases) {
        // The nines show that parsing also clears the places it does not fill.
        TZRF8ROUTEIDS x{{9, 9, 9, 9}};
        EXPECT_EQ(x.SetRouteByString(c.text), c.n) << c.text;
        EXPECT_EQ(x, c.route) << c.text;
    }
    uint8_t out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    TZRF8ROUTEIDS w{{0x010000, 0xA1B2C3, 0, 0}};
    w.WriteToBytes(1, out, 5, 1, false);
    EXPECT_EQ(out[1], 0xA1);
    EXPECT_EQ(out[3], 0xC3);
    EXPECT_EQ(out[4], 0xEE);
    // With the last argument true the ID itself is not written: 0x010000 has a 01 at one end in
    // either byte order, yet both end bytes are 0.
    w.WriteToBytes(0, out, 5, 0, true);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0);
    w.WriteToBytes(1, out, 5, 4, false); // only the first byte fits
    EXPECT_EQ(out[4], 0xA1);
}

TEST(TridyRoutes, CompileFromModes)
{
    const int32_t T = 0x0A0B0C, R1 = 0x111111, R2 = 0x222222, R3 = 0x333333;
    TransceiverIDGuard g(T);
    const TZRF8ROUTEIDS none{};
    // Mode 0 takes the source with its gaps closed, 1 the default only when the source is empty, 2
    // the default followed by the source, and 3 the default alone; 7 yields an empty route. In
    // mode 2, R1 R2 followed by R3 R1 returns to R1, so the loop is cut and one hop remains.
    struct Case {
        int32_t mode;
        TZRF8ROUTEIDS src, def;
        int32_t iface;
        TZRF8ROUTEIDS expect;
        int32_t hops;
    };
    const Case cases[] = {
        // Merge: the default up to the transceiver is dropped, the loop through R1 cut out.
        {2, {{R1, R2, 0, 0}}, {{T, R1, 0, 0}}, 0, {{R1, R2, 0, 0}}, 2},
        {2, none, {{R1, 0, 0, 0}}, 0, {{R1, 0, 0, 0}}, 1},
        {2, {{R2, 0, 0, 0}}, {{R1, 0, 0, 0}}, 0, {{R1, R2, 0, 0}}, 2},
        {2, {{R3, R1, 0, 0}}, {{R1, R2, 0, 0}}, 0, {{R1, 0, 0, 0}}, 1},
        {2, {{R1, R2, 0, 0}}, {{R3, 0, 0, 0}}, R1, {{R2, 0, 0, 0}}, 1},
        {0, {{0, R1, 0, R2}}, {{R3, 0, 0, 0}}, 0, {{R1, R2, 0, 0}}, 2},
        {0, none, {{R3, 0, 0, 0}}, 0, none, 0},
        {1, none, {{R3, 0, 0, 0}}, 0, {{R3, 0, 0, 0}}, 1},
        {1, {{R2, 0, 0, 0}}, {{R3, 0, 0, 0}}, 0, {{R2, 0, 0, 0}}, 1},
        {3, {{R2, 0, 0, 0}}, {{R3, R1, 0, 0}}, 0, {{R3, R1, 0, 0}}, 2},
        {7, {{R2, 0, 0, 0}}, {{R3, 0, 0, 0}}, 0, none, 0},
        // An interface ID inside the route: everything up to it goes.
        {3, none, {{R1, R2, R3, 0}}, R2, {{R3, 0, 0, 0}}, 1},
    };
    for (const Case &c : cases) {
        TZRF8ROUTEIDS r{{9, 9, 9, 9}};
        EXPECT_EQ(r.CompileFrom(c.src, c.def, c.mode, c.iface), c.hops) << c.mode;
        EXPECT_EQ(r, c.expect) << c.mode << " " << r.GetRouteString(0).toStdString();
    }
    // Clearing the result before the source has been read would lose the route here.
    TZRF8ROUTEIDS self{{R1, R2, 0, 0}};
    self.CompileFrom(self, none, 0, 0); // source and result the same record
    EXPECT_EQ(self, (TZRF8ROUTEIDS{{R1, R2, 0, 0}}));
}
