// Link list display: column mapping by the mode word, widths kept by column type in the INI
// file, hidden columns that remember their width, and the texts of a link row.
#include "links/TxRecGridSetup.h"
#include "links_fixture.h"

#include "base/IniFile.h"
#include "base/LanguageTexts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace linktest;

TEST(TxRecGrid, ColumnsOfTheModeWord)
{
    struct TCase {
        int32_t mode;
        std::vector<int32_t> types; // type of each column
    };
    const TCase cases[] = {
        {0x05, {0, 1, 2, 3, 4}},        {0x436, {0, 6, 1, 2, 3, 4}}, // device copy, receiver side
        {0x27, {0, 6, 1, 2, 3, 4, 5}},                               // device copy, transmitter side
        {0x47, {0, 2, 1, 3, 5, 4, -1}},                              // device names first; no extra column without 0x20
        {0x67, {0, 6, 2, 1, 3, 5, 4}},  {0x01, {0, 1}},              // at least two columns
    };
    for (const TCase &c : cases) {
        for (int32_t col = 0; col < int32_t(c.types.size()); ++col) {
            const int32_t t = TZRF8TxRecGridSetup::GetColType(c.mode, col);
            EXPECT_EQ(t, c.types[size_t(col)]) << std::hex << c.mode << " column " << col;
            if (t >= 0) {
                EXPECT_EQ(TZRF8TxRecGridSetup::GetColIndex(c.mode, t), col) << std::hex << c.mode << " type " << t;
            }
        }
    }
    EXPECT_EQ(TZRF8TxRecGridSetup::GetColIndex(0x05, 6), -1);
    EXPECT_EQ(TZRF8TxRecGridSetup::GetColIndex(0x03, 4), -1);
}

TEST(TxRecGrid, WidthsFromTheIniFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.ini"));
    {
        TIniFile ini(path);
        ini.WriteInteger(QStringLiteral("DCLinksIn"), QStringLiteral("Col1"), 0);
        ini.WriteInteger(QStringLiteral("DCLinksIn"), QStringLiteral("Col2"), -5);
        ini.WriteInteger(QStringLiteral("DCLinksIn"), QStringLiteral("Col3"), 420);
        ini.WriteInteger(QStringLiteral("DCLinksIn"), QStringLiteral("Col4"), 40); // below the minimum
    }
    TIniFile ini(path);
    TZRF8TxRecGridSetup g;
    g.GridInit(0x27, false, false, 0);
    EXPECT_EQ(g.LoadSetup(&ini, QStringLiteral("DCLinksIn")), 2);
    const std::array<int32_t, 7> widths{25, 120, 120, 420, 40, 120, 100};
    EXPECT_EQ(g.iColWidth, widths);
    // Applied: the too narrow column is raised to its minimum.
    EXPECT_EQ(g.ColWidths[size_t(TZRF8TxRecGridSetup::GetColIndex(0x27, 4))], 120);
    EXPECT_EQ(g.ColWidths[size_t(TZRF8TxRecGridSetup::GetColIndex(0x27, 3))], 420);
    EXPECT_EQ(g.LoadSetup(nullptr, QStringLiteral("DCLinksIn")), 0);
    EXPECT_EQ(g.iColWidth, TZRF8TxRecGridSetup::DefaultWidths);

    // Saved by type, positive widths only, read from the grid when asked.
    g.ColWidths[size_t(TZRF8TxRecGridSetup::GetColIndex(0x27, 1))] = 155;
    EXPECT_EQ(g.SaveSetup(&ini, true, QStringLiteral("DCLinksOut")), 0);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DCLinksOut"), QStringLiteral("Col1"), 0), 155);
    EXPECT_EQ(g.SaveSetup(&ini, true, QString()), -1);
}

TEST(TxRecGrid, HiddenColumnRemembersItsWidth)
{
    TZRF8TxRecGridSetup g;
    g.GridInit(0x06, true, true, -1);
    const int32_t col = TZRF8TxRecGridSetup::GetColIndex(0x06, 1);
    g.ColWidths[size_t(col)] = 170; // dragged by the user
    g.iMode = 0x206;
    EXPECT_EQ(g.GridColWidthUpdate(false, false), 1);
    EXPECT_EQ(g.ColWidths[size_t(col)], 0);
    g.iMode = 0x06;
    EXPECT_EQ(g.GridColWidthUpdate(false, false), 1);
    EXPECT_EQ(g.ColWidths[size_t(col)], 170);
    // Narrower than the minimum when hidden: the remembered width stays.
    g.ColWidths[size_t(col)] = 60;
    g.iMode = 0x206;
    g.GridColWidthUpdate(false, false);
    g.iMode = 0x06;
    g.GridColWidthUpdate(false, false);
    EXPECT_EQ(g.ColWidths[size_t(col)], 170);
}

TEST(TxRecGrid, RowsOfLinks)
{
    TProject p;
    TZRF8Element *r = p.Receiver(0x1A0010, Rec("8A0100") + Rec("040000") + Rec("8A0177") + Free(1));
    TSenderElement *s = p.Sender(0x8A0100, {1});
    TZRF8TxRecGridSetup g;
    g.GridInit(0x16, true, true, -1);
    EXPECT_EQ(g.Rows.size(), 2u);
    g.GridUpdate(nullptr, true);
    ASSERT_EQ(g.Rows.size(), 2u);
    EXPECT_EQ(g.GetGridTxRec(1), nullptr);

    // The chain: slot 1 found by the walk (no hint), then slots 0 and 2.
    auto *d1 = new TZRF8TxRecDisplay(nullptr, nullptr);
    d1->OutDevID = r->ID;
    d1->Index = 1;
    d1->UpdateData(false, nullptr, nullptr);
    auto *d0 = new TZRF8TxRecDisplay(r->PrvniTx, s);
    auto *d2 = new TZRF8TxRecDisplay(Records(r)[2], nullptr);
    d1->Next = d0;
    d0->Next = d2;
    g.GridUpdate(d1, true);
    ASSERT_EQ(g.Rows.size(), 4u);
    EXPECT_EQ(g.Rows[1][0].Text, QStringLiteral("2")); // slot numbers (mode 0x10)
    EXPECT_EQ(g.GetGridTxRec(1), Records(r)[1]);
    EXPECT_EQ(g.GetGridTxRecDisplay(2), d0);
    // A local function of the receiver: the language's device text, the ID without a channel.
    EXPECT_EQ(d1->InDevName, LngText(QStringLiteral("SensLFB/LFBDevice")));
    EXPECT_EQ(d1->InObjName, QStringLiteral("040000"));
    // A transmitter without names: its device's and channel's kinds, as the trees show them.
    ASSERT_TRUE(s->Nazev(-1, false).isEmpty());
    EXPECT_EQ(d0->InDevName, s->Nazev(-1, true));
    EXPECT_EQ(d0->InObjName, s->Nazev(0, true));
    EXPECT_FALSE(d0->InObjName.isEmpty());
    EXPECT_EQ(d2->InDevName, QStringLiteral("?"));
    EXPECT_EQ(d2->InObjName, QStringLiteral("?"));
    // A function text without " -> " is all second half.
    EXPECT_FALSE(d0->FcnFullText.contains(QStringLiteral(" -> ")));
    EXPECT_TRUE(d0->FcnInState.isEmpty());
    EXPECT_EQ(d0->FcnText, d0->FcnFullText);

    // A record that disappears leaves its row's texts and state -1.
    r->DeleteTxRec(Records(r)[2], true);
    d2->UpdateData(true, nullptr, nullptr);
    EXPECT_EQ(d2->RecState, -1);
    EXPECT_EQ(d2->InObjName, QStringLiteral("?"));
}
