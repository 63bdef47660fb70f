// The rows of the forward and back links grids, and the used-slot bar.
#include "links/LinkRows.h"
#include "links_fixture.h"

#include "base/LanguageTexts.h"

#include <gtest/gtest.h>

using namespace linktest;

namespace {
constexpr int32_t kR = 0x1A0010, kR2 = 0x1A0020, kS = 0x8A0100;
}

TEST(LinkRows, ForwardRowsOfAReceiver)
{
    TProject p;
    // Priority record of sender channel 0 driving outputs 0 and 2; a record of a transmitter
    // outside the project; a new record (not listed, but counted as used).
    TZRF8Element *r =
        p.Receiver(kR, Rec("8A0100", "81", "05", "05", "01000000000000") + Rec("8A0177") + Rec("8A0101") + Free(5));
    TSenderElement *s = p.Sender(kS, {1, 1});
    Records(r)[2]->State = TXREC_NEWx;
    const TLinksForwardFill f = VazbyForwardRows(r, 1, QStringLiteral("  "));
    ASSERT_TRUE(f.GridVisible);
    ASSERT_EQ(f.Rows.size(), 2u);
    EXPECT_EQ(f.Rows[0].Cells[0], QStringLiteral("1"));
    // Neither the sender nor its channels nor the receiver's outputs have names of their own: the
    // columns show what the trees show for them (their kind and number), never nothing.
    ASSERT_TRUE(s->Nazev(0, false).isEmpty());
    ASSERT_FALSE(s->Nazev(0, true).isEmpty());
    EXPECT_EQ(f.Rows[0].Cells[1], s->Nazev(0, true));
    ASSERT_TRUE(s->Nazev(-1, false).trimmed().isEmpty());
    EXPECT_EQ(f.Rows[0].Cells[2], s->Nazev(-1, true));
    EXPECT_FALSE(f.Rows[0].Cells[2].trimmed().isEmpty());
    EXPECT_TRUE(f.Rows[0].Cells[3].startsWith(QStringLiteral("  ")));
    ASSERT_TRUE(r->Nazev(0, false).isEmpty());
    EXPECT_EQ(f.Rows[0].Cells[4], r->Nazev(0, true) + QStringLiteral(", ") + r->Nazev(2, true));
    EXPECT_EQ(f.Rows[0].Record, r->PrvniTx);
    EXPECT_EQ(f.Rows[1].Cells[1], QStringLiteral("8A0177"));
    EXPECT_EQ(f.Rows[1].Cells[2], QString());
    EXPECT_EQ(f.CurrentRow, 1);
    EXPECT_TRUE(f.UsedVisible);
    EXPECT_EQ(f.UsedText, QStringLiteral("3 / 8"));
    EXPECT_EQ(f.BarState, TLinksBarState::Normal);

    // From output 1: a priority record is listed from every output, a plain record that the
    // receiver does not describe for that output is not.
    const TLinksForwardFill f1 = VazbyForwardRows(r->ObjectOfIndex(1), -1, QString());
    ASSERT_EQ(f1.Rows.size(), 1u);
    EXPECT_EQ(f1.Rows[0].Record, r->PrvniTx);
}

TEST(LinkRows, UsedSlotBar)
{
    struct TCase {
        int used, total;
        bool visible;
        TLinksBarState state;
    };
    const TCase cases[] = {
        {4, 8, true, TLinksBarState::Normal},
        {5, 8, true, TLinksBarState::Warning},
        {8, 8, true, TLinksBarState::Error},
        {0, 0, false, TLinksBarState::Error},
    };
    for (const TCase &c : cases) {
        TProject p;
        std::string table;
        for (int i = 0; i < c.used; ++i)
            table += Rec("8A0100");
        table += Free(c.total - c.used);
        TZRF8Element *r = p.Receiver(kR, table.empty() ? std::string("FFFFFFFF") : table);
        const TLinksForwardFill f = VazbyForwardRows(r, -1, QString());
        EXPECT_EQ(f.UsedVisible, c.visible) << c.used << "/" << c.total;
        EXPECT_EQ(f.BarState, c.state) << c.used << "/" << c.total;
    }
}

TEST(LinkRows, BackRowsOfASenderAcrossReceivers)
{
    TProject p;
    TZRF8Element *r = p.Receiver(kR, Rec("8A0100", "81", "05", "05", "01000000000000") + Free(3));
    p.Receiver(kR2, Rec("8A0101") + Rec("8A0100", "81", "02", "05", "01000000000000") + Free(2));
    TSenderElement *s = p.Sender(kS, {1, 1});
    const std::vector<TEIOClass *> scope = LinksDeviceScope(s);

    TLinksBackFill b = LinksBackRows(scope, false, true, QString());
    EXPECT_EQ(b.Channels, 2);
    EXPECT_EQ(b.Devices, 1);
    EXPECT_TRUE(b.ShowCol1);
    ASSERT_EQ(b.Rows.size(), 3u);
    // Channel 0's records in project order, then channel 1's.
    EXPECT_FALSE(b.Rows[0].Cells[5].trimmed().isEmpty());
    EXPECT_EQ(b.Rows[0].Cells[5], r->Nazev(-1, false).trimmed().isEmpty() ? r->Nazev(-1, true) : r->Nazev(-1, false));
    EXPECT_EQ(b.Rows[0].Cells[1], s->Nazev(0, true));
    EXPECT_EQ(b.Rows[0].Cells[4], r->Nazev(0, true) + QStringLiteral(", ") + r->Nazev(2, true));
    EXPECT_EQ(b.Rows[1].ReceiverID, kR2);
    EXPECT_EQ(b.Rows[1].Address, 16);
    EXPECT_EQ(b.Rows[2].ChannelID, kS + 1);
    EXPECT_EQ(b.Rows[2].Cells[0], QStringLiteral("3"));

    // Reselect: the receiver at the address first, then the channel, then the given row.
    EXPECT_EQ(VazbyZpetReselect(b.Rows, kS, kR2, 0, 16), 1);
    EXPECT_EQ(VazbyZpetReselect(b.Rows, kS + 1, 0x123456, 2, 0), 2);
    EXPECT_EQ(VazbyZpetReselect(b.Rows, kS, 0x123456, 2, 0), 1);
    EXPECT_EQ(VazbyZpetReselect(b.Rows, 0x777777, 0x123456, 9, 0), 0);

    // Separate outputs: the record driving outputs 0 and 2 gives rows 1a and 1b.
    b = LinksBackRows(scope, true, true, QString());
    ASSERT_EQ(b.Rows.size(), 4u);
    EXPECT_EQ(b.Rows[0].Cells[0], QStringLiteral("1a"));
    EXPECT_EQ(b.Rows[1].Cells[0], QStringLiteral("1b"));
    EXPECT_EQ(b.Rows[1].Cells[4], r->Nazev(2, true));
    EXPECT_EQ(b.Rows[1].Address, 2);
    // A separate-output row carries its output index in the address.
    EXPECT_EQ(VazbyZpetReselect(b.Rows, kS, kR, 0, 2), 1);

    // One channel of a tree with a device level shows neither sender column.
    b = LinksBackRows({s->ObjectOfIndex(0)}, false, true, QString());
    EXPECT_FALSE(b.ShowCol1);
    EXPECT_FALSE(b.ShowCol2);
    // No channel: no grid.
    EXPECT_FALSE(LinksBackRows({r}, false, true, QString()).GridVisible);
}
