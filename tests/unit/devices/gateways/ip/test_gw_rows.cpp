// Object rows of the gateway window: list order and row numbers, configuration words by size
// code, and their place in the register map.
#include "devices/gateways/ip/GwRows.h"
#include "devices/gateways/ip/GwValuePanel.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <QStringList>

namespace {

// Rows of one type with the given descriptions, in list order.
std::vector<TTRIPElement *> MakeRows(TTRIPElementList &l, int32_t type, std::initializer_list<const char *> names)
{
    std::vector<TTRIPElement *> out;
    for (const char *n : names) {
        auto *r = new TTRIPElement;
        r->MBType = type;
        r->Popis = QString::fromLatin1(n);
        r->Insert(l.First, 0);
        out.push_back(r);
    }
    return out;
}

// "name:row" per row of the type, in list order.
QString Order(const TTRIPElementList &l, int32_t type)
{
    QStringList s;
    for (TTRIPElement *r = l.First; r; r = r->Next)
        if (r->MBType == type)
            s << r->Popis + QLatin1Char(':') + QString::number(r->RowIndex);
    return s.join(QLatin1Char(' '));
}

} // namespace

TEST(GwRows, InsertDeleteMoveKeepRowNumbers)
{
    TTRIPElementList l;
    auto rows = MakeRows(l, 10, {"a", "b", "c"});
    MakeRows(l, 12, {"z"}); // another type is never renumbered
    EXPECT_EQ(Order(l, 10), QStringLiteral("a:1 b:2 c:3"));

    auto *n = new TTRIPElement;
    n->MBType = 10;
    n->Popis = QStringLiteral("new");
    n->Insert(l.First, 2);
    EXPECT_EQ(Order(l, 10), QStringLiteral("a:1 new:2 b:3 c:4"));

    n->Delete(l.First);
    delete n;
    EXPECT_EQ(Order(l, 10), QStringLiteral("a:1 b:2 c:3"));

    // Row 1 moved to row 3 lands before the row that had number 3.
    EXPECT_EQ(rows[0]->Move(l.First, 3), 1);
    EXPECT_EQ(Order(l, 10), QStringLiteral("b:1 a:2 c:3"));

    // Inserting at row 1 makes the row the head of the list.
    auto *h = new TTRIPElement;
    h->MBType = 10;
    h->Popis = QStringLiteral("h");
    h->Insert(l.First, 1);
    EXPECT_EQ(l.First, h);
    EXPECT_EQ(Order(l, 10), QStringLiteral("h:1 b:2 a:3 c:4"));
    EXPECT_EQ(Order(l, 12), QStringLiteral("z:1"));

    EXPECT_EQ(TTRIPElement::Count(l.First, 10), 4);
    EXPECT_EQ(TTRIPElement::Count(l.First, 0), 5);
    EXPECT_EQ(TTRIPElement::FindRow(l.First, 10, 3), rows[0]);
    EXPECT_EQ(rows[0]->FindNext(10), rows[2]);
    TTRIPElement::ClearAll(l.First, 10);
    EXPECT_EQ(Order(l, 12), QStringLiteral("z:1"));
    EXPECT_EQ(TTRIPElement::Count(l.First, 0), 1);
}

TEST(GwRows, ConfigurationWordsBySizeCode)
{
    TTRIPElement r;
    r.MBConfigArray = {0x1234, 0x5678};
    struct Case {
        int32_t reg, size;
        uint32_t value;
    } const get[] = {{0, 1, 0x34},   {0, 0, 0x12},   {0, 3, 0x78}, {0, -2, 0x56}, {0, 4, 0x12345678},
                     {0, 2, 0x1234}, {1, 2, 0x5678}, {1, 4, 0},    {0, 5, 0},     {-1, 2, 0}};
    for (const Case &c : get)
        EXPECT_EQ(r.GetMBConfigReg(c.reg, c.size), c.value) << c.reg << "/" << c.size;

    // A byte write changes that byte only; the array grows to four words first.
    r.SetMBConfigReg(0, 1, 0xAB);
    EXPECT_EQ(r.MBConfigArray.size(), 4u);
    EXPECT_EQ(r.MBConfigArray[0], 0x12AB);
    r.SetMBConfigReg(1, 0, 0xCD);
    EXPECT_EQ(r.MBConfigArray[1], 0xCD78);
    r.SetMBConfigReg(2, 4, 0xDEADBEEF);
    EXPECT_EQ(r.MBConfigExtDef(), 0xDEADBEEFu);
    r.SetMBConfigReg(3, 4, 0x11112222); // the pair would reach past the array: ignored
    EXPECT_EQ(r.MBConfigArray[3], 0xBEEF);
}

TEST(GwRows, PlaceInTheMapAndImage)
{
    TK5TRIPCfgRegMap m;
    auto &b = m.MBObj(10);
    b.Typ = 10;
    b.Count = 2;
    b.ConfigOffset = 300;
    b.ConfigStep = 6;
    b.DataOffset = 1000;
    b.DataStep = 3;

    TTRIPElement r;
    r.MBType = 10;
    r.MBIndex = 2; // equals Count: no registers, but the array still follows the step
    EXPECT_EQ(r.UpdateMBData(m, false), 0);
    EXPECT_EQ(r.MBAddr, 0);
    EXPECT_EQ(r.MBCfgAddr, 0);
    EXPECT_EQ(r.MBConfigArray.size(), 6u);

    r.MBIndex = 1;
    EXPECT_EQ(r.UpdateMBData(m, true), 1003);
    EXPECT_EQ(r.MBCfgAddr, 306);

    TGwRegImage img;
    for (int32_t i = 0; i < 6; ++i)
        img[306 + i] = uint16_t(0x100 + i);
    EXPECT_EQ(r.ReadMBConfig(m, img, false), 306);
    EXPECT_EQ(r.MBConfigArray[5], 0x105);
    r.MBConfigArray[0] = 0xAAAA;
    TGwRegImage out;
    EXPECT_EQ(r.WriteMBConfig(m, out), 306);
    EXPECT_EQ(out[306], 0xAAAA);
    EXPECT_EQ(out[311], 0x105);
    EXPECT_EQ(out[312], 0);
}

TEST(GwValuePanel, TypedTextsPresetsAndImage)
{
    TTRIPElement row;
    row.MBType = 19;
    row.MBAddr = 2100;
    THUVVariantModel p(true);
    EXPECT_EQ(p.getMBCount(), 0); // nothing bound
    p.setTRIPElement(&row);
    EXPECT_EQ(p.getMBCount(), 11);
    EXPECT_EQ(p.ColumnName(0), QStringLiteral("Index "));
    EXPECT_EQ(p.ColumnName(10), QStringLiteral("Transmit "));
    struct Case {
        int32_t col;
        bool hex;
        const char *text;
        bool taken;
        uint16_t stored;
    } const cases[] = {{10, false, "7", true, 3},         {0, true, "#1F", true, 0xF},      {3, true, "12", false, 0},
                       {3, false, "-2", true, 0xFFFE},    {3, false, "abc", false, 0xFFFE}, {4, false, "0", true, 0},
                       {5, true, "$FFFF1", true, 0xFFF1}, {6, false, "#zz", true, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(p.SetValByString(c.col, c.hex, QString::fromLatin1(c.text)), c.taken) << c.text;
        EXPECT_EQ(p.iData[size_t(c.col)], c.stored) << c.text;
    }
    EXPECT_EQ(p.GetValString(3, false), QStringLiteral("-2"));
    EXPECT_EQ(p.GetValString(3, true), QStringLiteral("#FFFE"));
    EXPECT_TRUE(p.InitFlag());

    p.ApplyPreset(17);
    EXPECT_EQ(p.iData[0], 1);
    p.ApplyPreset(512);
    EXPECT_EQ(p.iData[4], 0x4400);
    EXPECT_EQ(p.iData[9], 0xFFFF);

    TGwRegImage img;
    EXPECT_EQ(p.ExportRegData(img, true), 1);
    EXPECT_EQ(img[2104], 0x4400);
    EXPECT_EQ(img[2110], p.iData[10]);
    THUVVariantModel r(false);
    TTRIPElement rd;
    rd.MBType = 18;
    rd.MBAddr = 2100;
    r.setTRIPElement(&rd);
    EXPECT_EQ(r.ColumnName(0), QStringLiteral("error "));
    EXPECT_EQ(r.ImportRegData(img), 1);
    EXPECT_EQ(r.iData[9], 0xFFFF);
    EXPECT_EQ(r.iData[10], 1); // received data has ten columns
}
