// The developer tools without windows: the developer panel's route and memory texts, the memory
// editor's grid, the service edit handed back to a device, the configuration-record manager's
// entries and memory use, and the device creator's entry.
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devtools/CfgRecUI.h"
#include "devtools/DeveloperPanel.h"
#include "devtools/DeviceCreator.h"
#include "devtools/MemEdit.h"
#include "model/Element.h"
#include "model/Memory.h"

#include <pugixml.hpp>

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Builds a route with up to two hops. The last two of the four IDs stay 0, and leaving out b gives
// a one-hop route.
TZRF8ROUTEIDS Route(int32_t a, int32_t b = 0)
{
    TZRF8ROUTEIDS r;
    r.SetRouteIDs(a, b, 0, 0);
    return r;
}

} // namespace

// The route line in the program's language (the English file here), the edit's value the same in
// every language.
TEST(DeveloperPanel, RouteLineAndEditValueByMode)
{
    auto doc = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    // The document is moved into state that the text functions read without being passed it, so
    // the test hands over nullptr at its end to keep these texts out of later tests.
    LngSetDocument(std::move(doc));
    const TZRF8ROUTEIDS two = Route(0x222D3E, 0x241000);
    // The edit text carries the mode in its first character: a space for 1, '+' for 2 and '=' for
    // 3. Mode 7 pins down the out-of-range case, where the label falls back to the text of mode 0
    // while the edit value takes the form of mode 3.
    struct Row {
        int32_t mode;
        const char *label;
        const char *edit;
    } rows[] = {
        {0, "No default route is set.", " 010000"},
        {1, "Empty routes replaced by: 222D3E >241000 >", " 222D3E 241000"},
        {2, "Route prefix for all: 222D3E >241000 >", "+222D3E 241000"},
        {3, "Everything routed through: 222D3E >241000 >", "=222D3E 241000"},
        {7, "No default route is set.", "=222D3E 241000"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(DefaultRouteLabelText(r.mode, two), r.label);
        EXPECT_EQ(DefaultRouteEditText(r.mode, two), r.edit);
    }
    LngSetDocument(nullptr);
}

// The reverse of DefaultRouteEditText: the first character picks the mode, and a bare ID counts as
// mode 1 just like one after a space. Without a readable ID the result is mode 0 even when a sign
// was typed, as "+xyz" shows.
TEST(DeveloperPanel, TypedRouteChoosesModeAndIDs)
{
    struct Row {
        const char *typed;
        int32_t mode;
        int32_t first, second;
    } rows[] = {
        {"+ 201B2C", 2, 0x201B2C, 0},
        {"=201B2C 222D3E", 3, 0x201B2C, 0x222D3E},
        {" 241000", 1, 0x241000, 0},
        {"241000", 1, 0x241000, 0},
        {"   ", 0, 0, 0},
        {"", 0, 0, 0},
        {"+xyz", 0, 0, 0},
        {" 010000", 1, 0x010000, 0}, // the value offered for "none" read back as typed
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        // The route starts with two other IDs, so an expected second ID of 0 proves that parsing
        // "241000" clears the old second hop and does not merely overwrite the first. For mode 0
        // the route's content is left unchecked.
        TZRF8ROUTEIDS route = Route(0x111111, 0x222222);
        EXPECT_EQ(DefaultRouteFromText(QString::fromUtf8(r.typed), route), r.mode);
        if (r.mode != 0) {
            EXPECT_EQ(route.RouteID[0], r.first);
            EXPECT_EQ(route.RouteID[1], r.second);
        }
    }
    // What the query offers reads back as the same route and mode.
    for (int32_t mode = 1; mode <= 3; ++mode) {
        // Mode 0 is left out of the round trip because its edit text " 010000" reads back as mode
        // 1.
        TZRF8ROUTEIDS back;
        EXPECT_EQ(DefaultRouteFromText(DefaultRouteEditText(mode, Route(0xBF1234, 0x201B2C)), back), mode);
        EXPECT_TRUE(back == Route(0xBF1234, 0x201B2C));
    }
}

TEST(DeveloperPanel, MemoryLineSplitsMegaKiloAndBytes)
{
    // 3 MB is 3145728 and 5 KB is 5120, which with the 7 bytes makes 3150855. Each figure is the
    // remainder after the larger unit is taken out.
    EXPECT_EQ(MemoryFigureText(3 * 1048576 + 5 * 1024 + 7), "3150855 B (3 MB, 5 KB, 7 B])");
    // The two edges of the split: 1023 is one byte short of a KB and stays in bytes, while 1048576
    // is exactly 1 MB and leaves 0 in both smaller units.
    EXPECT_EQ(MemoryLineText(1023, 1048576), "1023 B (0 MB, 0 KB, 1023 B])         1048576 B (1 MB, 0 KB, 0 B])");
}

// The texts the developer items show hold no password and no key of the device.
TEST(DeveloperPanel, DebugTextsHoldNoSecrets)
{
    TZRF8Element e;
    e.ID = 0x201B2C;
    // The three values differ from each other and from the ID, so a match in any text can only
    // come from the field that holds it.
    e.Heslo = QStringLiteral("Heslo7734");
    e.HesloNew = QStringLiteral("Nove5521");
    e.MasterKey = QStringLiteral("A1BA13C7DCAF8846544503BE9A28BE30");
    e.MemBase.Mem.assign(40, 0);
    e.MemBase.Length = 40;
    const QString texts[] = {e.GetDebugStatusString(1024, 256, 64), e.ServisMemGetString(0),
                             e.GetFWParamsString(true, true, true), e.TreeCacheGetString(0xFFFF, "\r")};
    // The search ignores case because the key is hexadecimal and would be just as readable if a
    // text printed it in lower case.
    for (const QString &t : texts)
        for (const QString &secret : {e.Heslo, e.HesloNew, e.MasterKey})
            EXPECT_FALSE(t.contains(secret, Qt::CaseInsensitive)) << t.toStdString();
}

// ---------------------------------------------------------------------------------------

TEST(MemEdit, BlockOffTheRowStartKeepsLeadingCellsEmptyAndReadsBackItsBytes)
{
    THexEditModel m;
    // The start address 0x13 is rounded down to the row start 0x10, so the three bytes land in
    // columns 3, 4 and 5 of a single row.
    m.SetData({0x41, 0x1F, 0xFF}, 0x13);
    EXPECT_EQ(m.GridAddr(), 0x10);
    ASSERT_EQ(m.RowCount(), 1);
    EXPECT_EQ(m.RowAddrText(0), "0010");
    // Columns 0 to 2 lie before the block, and 6 and 15 after its last byte at 0x15.
    for (int c : {0, 1, 2, 6, 15})
        EXPECT_TRUE(m.Cell(0, c).isEmpty()) << c;
    EXPECT_EQ(m.Cell(0, 3), "41");
    EXPECT_EQ(m.Cell(0, 5), "FF");
    EXPECT_EQ(m.CharCell(0, 3), "A");
    // 0x1F is a control code, so the character side shows a dot for it. That differs from a cell
    // outside the block, which is empty.
    EXPECT_EQ(m.CharCell(0, 4), ".");
    EXPECT_TRUE(m.CharCell(0, 0).isEmpty());
    EXPECT_EQ(m.AddressText(0, 4), "Address : x0014 (20)");
    // Only the block's own three bytes come back; the empty cells around them add nothing.
    EXPECT_EQ(m.ReadBack(), (std::vector<uint8_t>{0x41, 0x1F, 0xFF}));
}

TEST(MemEdit, TypingClearingAndReverting)
{
    THexEditModel m;
    // Twenty bytes fill one row of 16 and four cells of the next. Each byte equals its address, so
    // a value read back from the wrong place shows at once.
    std::vector<uint8_t> data(20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    m.SetData(data, 0);
    ASSERT_EQ(m.RowCount(), 2);

    // Keys: lower case is taken upper-cased, anything but a hex digit ends the cell's edit.
    struct Key {
        char in;
        bool accepted;
        char out;
    } keys[] = {{'a', true, 'A'}, {'5', true, '5'}, {'F', true, 'F'}, {'g', false, 'G'}, {'-', false, '-'}};
    for (const Key &k : keys) {
        QChar c = QLatin1Char(k.in);
        // The key is changed in place and upper-cased before it is judged, which is why the
        // refused 'g' still comes back as 'G'.
        EXPECT_EQ(THexEditModel::AcceptHexKey(c), k.accepted) << k.in;
        EXPECT_EQ(c, QLatin1Char(k.out));
    }
    EXPECT_TRUE(m.SetCellText(0, 1, "a5"));
    // The result tells whether the cell now has both digits, not whether the text was taken: the
    // single "7" gives false, yet reads back as 0x07 below.
    EXPECT_FALSE(m.SetCellText(0, 2, "7"));
    EXPECT_TRUE(m.SetCellText(0, 3, "12345")); // cut to two
    EXPECT_EQ(m.Cell(0, 3), "12");
    // Row 1, column 0 is address 16. A cleared cell inside the block still counts as a byte and
    // reads back as 0, so the length stays 20.
    m.SetCellText(1, 0, QString()); // cleared by the user
    // Typing on the character side stores the character's code at address 17. The control code on
    // the next line is refused, so address 18 keeps its value 18.
    EXPECT_TRUE(m.TypeChar(1, 1, QLatin1Char('z')));
    EXPECT_FALSE(m.TypeChar(1, 2, QChar(0x07)));

    const std::vector<uint8_t> back = m.ReadBack();
    ASSERT_EQ(back.size(), 20u);
    EXPECT_EQ(back[1], 0xA5);
    EXPECT_EQ(back[2], 0x07);
    EXPECT_EQ(back[3], 0x12);
    EXPECT_EQ(back[16], 0x00);
    EXPECT_EQ(back[17], uint8_t('z'));
    EXPECT_EQ(back[18], 18);
    EXPECT_EQ(m.HexData(), data); // the caller's bytes change only on OK

    // The cursor moves on across rows and wraps back to the first.
    int row = 0, col = 15;
    m.NextCell(row, col);
    EXPECT_EQ(std::pair(row, col), std::pair(1, 0));
    row = 1, col = 15;
    // Column 15 of the last row lies past the 20 bytes of data, yet the cursor may stand there:
    // wrapping goes by whole rows, not by the end of the block.
    m.NextCell(row, col);
    EXPECT_EQ(std::pair(row, col), std::pair(0, 0));

    // Fill loads the cells again from the bytes given to SetData, which the edits above left
    // untouched, and so drops every edit at once.
    m.Fill(); // "Obnovit"
    EXPECT_EQ(m.ReadBack(), data);
}

TEST(MemEdit, ExportAsCTable)
{
    THexEditModel m;
    std::vector<uint8_t> data(32);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(0xA0 + i);
    m.SetData(data, 0);
    // The text opens with a line break, so splitting it gives an empty first part and then one
    // line for each 16 bytes. Only the last line ends without a comma, as the end of an
    // initializer list.
    const QStringList table = m.ExportText(THexEditModel::ExportTable).split('\n');
    ASSERT_EQ(table.size(), 3);
    EXPECT_TRUE(table[0].isEmpty());
    EXPECT_TRUE(table[1].startsWith("  /*0x0000*/0xA0,0xA1,"));
    EXPECT_TRUE(table[1].endsWith("0xAF,"));
    EXPECT_TRUE(table[2].startsWith("  /*0x0010*/0xB0,"));
    EXPECT_TRUE(table[2].endsWith("0xBF"));

    const QStringList define = m.ExportText(THexEditModel::ExportDefine).split('\n');
    ASSERT_EQ(define.size(), 3);
    // The head is 40 characters long and is padded with 34 spaces, which puts the continuation
    // backslash in column 75. Each macro line but the last needs that backslash, since the first
    // line without one ends the macro.
    EXPECT_EQ(define[0], "#define xxx_MEM_DEF /* Size: 32 Bytes */" + QString(34, ' ') + "\\");
    EXPECT_TRUE(define[1].endsWith("0xAF,\\"));
    EXPECT_TRUE(define[2].endsWith("0xBF"));

    // Empty cells (before the block, after it, and one the user cleared) are written as the 0
    // that OK takes for them: a bare "0x" is no C literal.
    m.SetData({1, 2}, 0x02);
    m.SetCellText(0, 3, QString());
    const QString text = m.ExportText(THexEditModel::ExportTable);
    EXPECT_TRUE(text.contains("/*0x0000*/0x00,0x00,0x01,0x00,0x00,")) << text.toStdString();
    const QRegularExpression literal(QStringLiteral("^0x[0-9A-F]{1,2}$"));
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts))
        for (const QString &cell : line.section(QStringLiteral("*/"), 1).split(',', Qt::SkipEmptyParts))
            EXPECT_TRUE(literal.match(cell).hasMatch()) << cell.toStdString();
    EXPECT_TRUE(m.ExportText(THexEditModel::ExportNone).isEmpty());
}

TEST(MemEdit, ServiceEditHandsBackOnlyWritableMemories)
{
    TZRF8Element e;
    for (int32_t id = 0; id <= 8; ++id) {
        TZRF8Mem *mem = e.GetMemP(id);
        ASSERT_NE(mem, nullptr) << id;
        // Known bytes, a matching Length and the state Read form the baseline: a refused edit must
        // leave the bytes and the state as they are here.
        mem->Mem.assign(8, 0x11);
        mem->Length = 8;
        mem->State = MemState::Read;
    }
    for (int32_t id = 0; id <= 8; ++id) {
        SCOPED_TRACE(id);
        const bool writable = id != MemID::OBJ && id != MemID::Servis;
        EXPECT_EQ(ServiceMemEditWritable(id), writable);
        // A longer edit is cut to the memory's bytes.
        EXPECT_EQ(ApplyServiceMemEdit(e, id, std::vector<uint8_t>(12, 0x5A)), writable);
        const TZRF8Mem *mem = e.GetMemP(id);
        EXPECT_EQ(mem->Mem.size(), 8u);
        EXPECT_EQ(mem->Mem[7], writable ? 0x5A : 0x11);
        EXPECT_EQ(mem->State, writable ? MemState::Changed : MemState::Read);
        if (writable) {
            EXPECT_EQ(mem->AAddr, 0);
            // The changed range covers the whole memory, and its end is exclusive: 8 is one past
            // the last byte at index 7.
            EXPECT_EQ(mem->AEndAddr, 8);
        }
    }
}

// ---------------------------------------------------------------------------------------

namespace {

// Gives each test a record list and a small set of texts with easily recognised values. The
// manager works on list_ through its address, so the list must outlive each manager made here; as
// a fixture member it does.
class CfgRecManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        // In the free-memory text %p becomes the percentage and %r the whole size text, built from
        // DataSizeBytes or DataSizeRows. With 46 bytes free that gives "[46 B]" or "[11 R]".
        ASSERT_TRUE(doc->load_string(R"(<Language><Base><Config><CfgRec>
            <UsedMemSize>U%p</UsedMemSize><FreeMemSize>F%p%r</FreeMemSize>
            <DataSizeBytes>[%B B]</DataSizeBytes><DataSizeRows>[%r R]</DataSizeRows>
            <CfgRecWarning1>W</CfgRecWarning1><BtnCleanHint>clean</BtnCleanHint>
            <BtnDeleteHint>delete</BtnDeleteHint></CfgRec></Config></Base>
            <Regli><Config><Curve1N>N1</Curve1N><Curve1L>L1</Curve1L></Config></Regli>
            <Light><Config><LightCorr><TabName>LC</TabName></LightCorr></Config></Light></Language>)"));
        LngSetDocument(std::move(doc));
    }
    void TearDown() override { LngSetDocument(nullptr); }

    // A record of the type with data bytes; its length is data + 2.
    TZRF8CfgRecord *Add(int32_t type, int32_t data)
    {
        TZRF8CfgRecord *r = TZRF8CfgRecList::AddRec(list_, type, 1000);
        r->SetRecType(type, false, 1, data);
        r->SetDataLen(data);
        return r;
    }
    // The list and the memory size must be set before CfgRecInfoUpdate, because that call works
    // out the figures and the entries from them.
    TZRF8CfgRecUI Manager(int32_t memLength, uint32_t mode)
    {
        TZRF8CfgRecUI ui;
        ui.SetCfgRec(&list_, nullptr);
        ui.CfgMemSize = memLength;
        ui.CfgRecInfoUpdate(mode);
        return ui;
    }
    TZRF8CfgRecList list_;
};

} // namespace

TEST_F(CfgRecManager, MemoryUseFigures)
{
    // The five records take 10 + 18 + 2 + 32 + 6 = 68 bytes of the 120. The user's space is 120
    // less the 10 bytes of definitions and 10 more held back, which leaves 100; the records of
    // types 1 and 2 use 18 + 2 + 32 = 52 of it.
    Add(0, 8);  // 10 bytes of definitions: not the user's
    Add(1, 16); // 18
    Add(1, 0);  // 2
    Add(2, 30); // 32
    Add(7, 4);  // 6: framing, counted nowhere but in the free bytes
    TZRF8CfgRecUI ui = Manager(120, CfgRecMode::QWxx);
    EXPECT_EQ(ui.CfgMemUserSize, 120 - 10 - 10);
    EXPECT_EQ(ui.CfgMemUserUsed, 52);
    EXPECT_EQ(ui.CfgMemUserFree, 120 - 68);
    EXPECT_EQ(ui.UsedPercent(), 52);                   // ceil(5200 / 100)
    EXPECT_EQ(ui.UsedMemText(), "U52 %\nF48 %[11 R]"); // 100 - 52 - 2 = 46 free bytes = 11 points
    EXPECT_EQ(ui.UsedMemHint(), "52/100/120");

    // There is one entry for each record, in list order, hidden ones included. TagIndex counts
    // only the visible ones, so the record at index 1 has tag 0 and hidden records get -1.
    ASSERT_EQ(ui.iCRI.size(), 5u);
    // The percentage uses the full record length, 18 of 100 for the first curve, but the caption
    // uses the data alone: 16 bytes are 4 points, and 30 bytes are 7 with the rest dropped. Only
    // the last record of a type may offer deletion, since removing an earlier one would renumber
    // those after it.
    struct Row {
        bool visible;
        int32_t tag, perc;
        const char *caption;
        TZRF8CfgRecInfoCommand b1, b2;
    } rows[] = {
        {false, -1, -1, "DEVICE DEFINE", criCmdNone, criCmdNone},
        {true, 0, 18, "N1 / L1 [4 R]", criCmdNone, criCmdClean}, // not the last curve record
        {true, 1, 2, "N2 / L2 [0 R]", criCmdNone, criCmdDel},    // last and empty
        {true, 2, 32, "LC [7 R]", criCmdNone, criCmdDel},
        {false, -1, -1, "MEM_CONSIST", criCmdNone, criCmdNone},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TZRF8CfgRecInfo &c = ui.iCRI[i];
        EXPECT_EQ(c.Visible, rows[i].visible);
        EXPECT_EQ(c.TagIndex, rows[i].tag);
        EXPECT_EQ(c.UsagePerc, rows[i].perc);
        EXPECT_EQ(c.Caption[0], rows[i].caption);
        EXPECT_EQ(c.Cmd[0], rows[i].b1);
        EXPECT_EQ(c.Cmd[1], rows[i].b2);
    }
    EXPECT_EQ(ui.iCRI[1].ImageResStr[1], "BTN_CLEAN");
    EXPECT_EQ(ui.iCRI[2].Hint[1], "delete");

    // Developer mode shows every record; curve editing gives the edit command.
    ui.showAllRec = true;
    // Changing showAllRec does nothing by itself; the entries follow at the next update.
    ui.CfgRecInfoUpdate(CfgRecMode::QWxx | CfgRecMode::EditCrvEnabled);
    EXPECT_EQ(ui.VisibleCount(), 5);
    EXPECT_EQ(ui.iCRI[1].Cmd[0], criCmdEdit);
    EXPECT_EQ(ui.iCRI[1].ImageResStr[0], "BTN_SET");

    // Outside the light-regulation family: byte figures and plain captions.
    TZRF8CfgRecUI plain = Manager(120, 0);
    EXPECT_EQ(plain.UsedMemText(), "U52 %\nF48 %[46 B]");
    // Without the family's flag a caption is the record's type and its running number within that
    // type, so the first type 2 record is "2-1" although it is fourth in the list.
    EXPECT_EQ(plain.iCRI[1].Caption[0], "1-1");
    EXPECT_EQ(plain.iCRI[3].Caption[0], "2-1");
}

TEST_F(CfgRecManager, FullMemoryAndEmptyUserSpace)
{
    // 96 data bytes make a 98-byte record, exactly the user's space of 108 - 10.
    Add(1, 96);
    TZRF8CfgRecUI full = Manager(108, CfgRecMode::QWxx);
    EXPECT_EQ(full.UsedPercent(), 100);
    EXPECT_EQ(full.UsedMemText(), "U100 %"); // no free line

    // A memory that holds nothing but definitions: no division by its zero user size.
    list_.Clear();
    // The definitions take 22 bytes, and with the 10 held back nothing of the 32 is left for the
    // user.
    Add(0, 20);
    TZRF8CfgRecUI none = Manager(32, CfgRecMode::QWxx);
    EXPECT_LE(none.CfgMemUserSize, 0);
    EXPECT_EQ(none.UsedPercent(), 0);
    EXPECT_EQ(none.iCRI[0].UsagePerc, -1);
}

TEST_F(CfgRecManager, WarningShowsTheWholeRequestedSize)
{
    Add(1, 10);
    TZRF8CfgRecUI ui = Manager(210, 0);
    // The mode word packs the warning type and the low 7 bits of the requested size into separate
    // bit fields. The full size has to travel in RqFreeBytes.
    ui.iMode = (1u << CfgRecMode::WarningTypeShift) | (uint32_t(200 & 0x7F) << CfgRecMode::RqFreeSizeShift);
    ui.RqFreeBytes = 200; // a 200-byte record: the mode's 7 bits alone would say 72
    ui.WarningUpdate();
    EXPECT_TRUE(ui.WarningVisible);
    // The user's space is 210 - 10 = 200 bytes, so the request fills 100 % of it. The size shown
    // is 198, the request without the two bytes a record needs besides its data.
    EXPECT_EQ(ui.WarningString, "W\n100 %  [198 B]");

    // The fixture has no text for warning type 3, so the number itself appears between question
    // marks. Type 0 below means no warning and hides the line.
    ui.iMode = 3u << CfgRecMode::WarningTypeShift;
    ui.WarningUpdate();
    EXPECT_EQ(ui.WarningString, "?3?");
    ui.iMode = 0;
    ui.WarningUpdate();
    EXPECT_FALSE(ui.WarningVisible);
}

TEST_F(CfgRecManager, ButtonsCleanDeleteAndEditCurves)
{
    Add(1, 8);
    Add(1, 8);
    TZRF8CfgRecUI ui = Manager(120, CfgRecMode::QWxx | CfgRecMode::EditCrvEnabled);
    std::vector<int32_t> curves;
    // The callback stands in for the curve editor and notes which curve it was asked to open.
    ui.EditCurve = [&](TZRF8CfgRecord *, int32_t curve) {
        curves.push_back(curve);
        return true;
    };
    // Button 2 of row 0 (Tag 102): the first record is not the last one: clean.
    EXPECT_TRUE(ui.ClickTag(TZRF8CfgRecUI::grIndexToBaseTag(0, 2) + 0 * 100));
    EXPECT_TRUE(ui.ChangeCfgMem);
    // Cleaning takes away the data but keeps the record, so the count stays at 2 and the second
    // record keeps its number.
    EXPECT_EQ(list_.First()->GetDataLen(), 0);
    EXPECT_EQ(list_.Count(), 2);
    // The second record: button 1 edits curve (2 - 1) x 2; button 2 cleans its data, then
    // deletes it once empty.
    EXPECT_TRUE(ui.ClickTag(201));
    EXPECT_EQ(curves, std::vector<int32_t>{2});
    EXPECT_TRUE(ui.ClickTag(202));
    // The click has already refreshed the entries: with its data gone, this last record now offers
    // deletion on the same button.
    EXPECT_EQ(ui.iCRI[1].Cmd[1], criCmdDel);
    EXPECT_TRUE(ui.ClickTag(202));
    EXPECT_EQ(list_.Count(), 1);
    EXPECT_FALSE(ui.ClickTag(99));
    EXPECT_FALSE(ui.ClickTag(903)); // no such row
}

TEST(CfgRecEditor, RowTextsAndEdits)
{
    TZRF8CfgRecord rec;
    // The header length 3 counts one byte more than iHeaderData holds, here two. The whole record
    // adds another byte to header and data: 1 + 3 + 2 = 6, as the row text shows.
    rec.SetRecType(3, false, 3, 2);
    rec.Index = 2;
    rec.Note = "v";
    rec.iHeaderData = {0xAB, 0x01};
    rec.iData = {0x41, 0x00};
    EXPECT_EQ(CfgRecEdit::RowTexts(4, rec), (QStringList{"4", "3 / 2 {v}", "6 (3;2)", "33: AB 01", "41 00"}));
    EXPECT_TRUE(CfgRecEdit::DataHasZero(rec));
    // 0x41 is shown as 'A' and the zero byte as an underscore, so it keeps a visible place in the
    // text.
    EXPECT_EQ(CfgRecEdit::DataText(rec), "A_");

    CfgRecEdit::SetHeaderHex(rec, "01 02 03 04");
    EXPECT_EQ(rec.GetHeaderLen(), 5);
    EXPECT_EQ(rec.iHeaderData, (std::vector<uint8_t>{1, 2, 3, 4}));
    CfgRecEdit::SetDataHex(rec, "de ad be ef");
    EXPECT_EQ(rec.iData, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
    // The total follows both edits: 1 + 5 header bytes + 4 data bytes = 10.
    EXPECT_EQ(rec.iRecLen, 10);
    // The text holds a backslash and an 'n' as two characters, the way a user types them, and they
    // are stored as one line feed.
    CfgRecEdit::SetDataText(rec, "Hi\\n");
    EXPECT_EQ(rec.iData, (std::vector<uint8_t>{'H', 'i', '\n'}));
    // Forty digits are 20 bytes; they are cut to 14, and the extra counted byte makes the header
    // length 15.
    CfgRecEdit::SetHeaderHex(rec, QString(40, 'F')); // at most 14 header bytes
    EXPECT_EQ(rec.GetHeaderLen(), 15);
    CfgRecEdit::SetDisabled(rec, true);
    EXPECT_TRUE(rec.IsDisabled());
    CfgRecEdit::Clean(rec);
    EXPECT_EQ(rec.GetHeaderLen(), 1);
    EXPECT_EQ(rec.GetDataLen(), 0);
    // Clean empties header and data but leaves the disabled mark as it was.
    EXPECT_TRUE(rec.IsDisabled());
    EXPECT_TRUE(rec.Change);
}

// ---------------------------------------------------------------------------------------

TEST(DeviceCreator, NewEntryFieldsAndGroups)
{
    TDeviceCreatorModel m;
    EXPECT_EQ(m.Entry().ElementClassType, ectUnknown);
    EXPECT_EQ(m.FieldText(TDeviceCreatorModel::IDMask), "FF8000");
    EXPECT_EQ(m.FieldText(TDeviceCreatorModel::TypeName), "*");
    EXPECT_TRUE(m.AncestorText().isEmpty());

    // Items stand for 0, 1, 2, 4, 8 and so on up to 128. A value between two steps goes to the
    // next larger one, so 5 picks item 4, which is 8, and 33 picks item 7, which is 64. Values
    // above 128 stay on the last item.
    struct Step {
        int value, item;
    } steps[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {8, 4}, {9, 5}, {33, 7}, {65, 8}, {255, 8}};
    for (const Step &s : steps)
        EXPECT_EQ(TDeviceCreatorModel::IDStepItem(s.value), s.item) << s.value;
    EXPECT_EQ(TDeviceCreatorModel::IDStepItems()[3], "4");
    EXPECT_EQ(TDeviceCreatorModel::IDStepFromItem(3), 4);
    EXPECT_EQ(TDeviceCreatorModel::IDStepFromItem(0), 0);
    EXPECT_EQ(TDeviceCreatorModel::IDStepFromItem(8), 128);
    // The item captioned "16" stands for 16 both ways.
    EXPECT_EQ(TDeviceCreatorModel::CountItems()[9], "16");
    EXPECT_EQ(TDeviceCreatorModel::CountFromItem(9), 16);
    EXPECT_EQ(TDeviceCreatorModel::CountItem(16), 9);
    EXPECT_EQ(TDeviceCreatorModel::ClassItems().size(), 32);
    EXPECT_EQ(TDeviceCreatorModel::TemplateItems().size(), 256);

    // Text that is no hex number does not keep the old value but gives the field's own default,
    // 00FFFF for the maximum and 000000 for the minimum. Hex is shown in upper case, while the
    // description is kept as typed, trailing space included.
    struct Typed {
        TDeviceCreatorModel::TField field;
        const char *text;
        const char *shown;
    } typed[] = {
        {TDeviceCreatorModel::MaxVarVerBuild, "zz", "00FFFF"},  {TDeviceCreatorModel::MinVarVerBuild, "zz", "000000"},
        {TDeviceCreatorModel::VarVerBuild, "010203", "010203"}, {TDeviceCreatorModel::IDBits, "9a1234", "9A1234"},
        {TDeviceCreatorModel::Description, "Relay ", "Relay "},
    };
    for (const Typed &t : typed) {
        m.TakeText(t.field, t.text);
        EXPECT_EQ(m.FieldText(t.field), t.shown) << t.text;
    }
    // The "9A" in the name is the top byte of the ID bits 9A1234 taken in the loop above, so this
    // step depends on that one.
    m.SetTypeNameFC();
    EXPECT_EQ(m.Entry().TypeName, "FCS/FC9A");
    m.SetTypeNameStar();
    EXPECT_EQ(m.Entry().TypeName, "*");
    // Entry gives access to the model's own entry, so these writes show up in AncestorText, which
    // was empty while no ancestor was set.
    m.Entry().AncestorID = 0x201B2C;
    m.Entry().AncestorTempVarVerBuild = 0x01020304;
    EXPECT_EQ(m.AncestorText(), "201B2C/01020304");
}
