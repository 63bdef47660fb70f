// The listening window's settings-file section and its signal-strength grid, without a window:
// each option of a bit set takes its own default when its key is missing, a written section
// reads back the same, and the grid's columns show the path a telegram came by (or the path
// whose word stands in for it) with the repeaters' group in front of the title.
#include "base/IniFile.h"
#include "search/IdentTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString WriteIni(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("Fendral.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
}

TIdentSettings Loaded(const QString &path)
{
    const TIniFile ini(path);
    TIdentSettings s;
    s.Load(ini);
    return s;
}

} // namespace

TEST(IdentSettings, MissingKeysTakeEachItemsDefaultAndPresentKeysTheirBits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        QByteArray section;
        uint32_t config, mode, rows;
        uint32_t chosenRows;
    };
    using namespace IdentConfig;
    const Case cases[] = {
        // No section: identified devices to the top and erasing added devices on, the rest
        // off, four rows.
        {"no section", "", IniTop | AutoErase, 0, 4, 4},
        {"other keys only", "[Identification]\nColIDW=80\n", IniTop | AutoErase, 0, 4, 4},
        // A present key holds every bit of its set: items that default to on may be off.
        {"config all off", "[Identification]\nConfig=0\n", 0, 0, 4, 4},
        {"config sort and close", "[Identification]\nConfig=10\n", Sort | AutoClose, 0, 4, 4},
        {"mode alone", "[Identification]\nMode=7\n", IniTop | AutoErase, 7, 4, 4},
        {"sixteen rows", "[Identification]\nRowCount=16\n", IniTop | AutoErase, 0, 16, 16},
        {"one row", "[Identification]\nRowCount=1\n", IniTop | AutoErase, 0, 1, 1},
        // No size chosen: the grid is as high as its used rows.
        {"no size", "[Identification]\nRowCount=0\n", IniTop | AutoErase, 0, 0, 0},
        {"bits of two sizes", "[Identification]\nRowCount=12\n", IniTop | AutoErase, 0, 12, 8},
        {"hexadecimal", "[Identification]\nConfig=$21\nMode=0x2\n", IniTop | AutoErase, 2, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TIdentSettings s = Loaded(WriteIni(dir, c.section));
        EXPECT_EQ(s.Config, c.config);
        EXPECT_EQ(s.Mode, c.mode);
        EXPECT_EQ(s.RowCount, c.rows);
        EXPECT_EQ(IdentRows::Chosen(s.RowCount), c.chosenRows);
    }
}

TEST(IdentSettings, WidthsFallBackPerKeyAndTheSectionReadsBackAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Widths that are missing, zero, negative or not numbers take their own default.
    const QString path = WriteIni(dir, "[Identification]\nListening/FormWidth=0\nColBattW=30\nColRssiW=-4\n"
                                       "ColIDW=abc\nColStateW=250\n[Other]\nColTimeW=5\n");
    TIdentSettings s = Loaded(path);
    EXPECT_EQ(s.FormWidth, TIdentSettings::kDefaultFormWidth);
    const std::array<int, 8> expected = {30, 21, 21, 86, 168, 94, 250, 61};
    EXPECT_EQ(s.ColWidths, expected);

    // Written and read again, into a file that has other sections too.
    s.FormWidth = 733;
    s.ColWidths = {25, 26, 27, 90, 200, 120, 300, 70};
    s.Config = IdentConfig::AutoClose | IdentConfig::AddNonIni;
    s.Mode = IdentMode::RssiShow | IdentMode::dBm;
    s.RowCount = 0;
    {
        TIniFile ini(path);
        s.Save(ini);
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    }
    const TIdentSettings back = Loaded(path);
    EXPECT_EQ(back.FormWidth, 733);
    EXPECT_EQ(back.ColWidths, s.ColWidths);
    EXPECT_EQ(back.Config, s.Config);
    EXPECT_EQ(back.Mode, s.Mode);
    EXPECT_EQ(back.RowCount, 0u);
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Other"), QStringLiteral("ColTimeW"), 0), 5);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Identification"), QStringLiteral("ColNameW"), 0), 200);
}

TEST(IdentRssiColumns, PathsTitlesAndStandInWords)
{
    // Word of a path: data byte 1 (31-24), byte 2 (23-16), retransmission word (15-0).
    const auto word = [](uint8_t b1, uint8_t b2, uint32_t retr) { return (uint32_t(b1) << 24) | (b2 << 16) | retr; };
    struct Column {
        const char *title;
        int32_t rssi;
    };
    struct Case {
        const char *name;
        bool ack;
        std::vector<std::pair<int, std::pair<uint32_t, int32_t>>> paths; // path -> word, dBm
        std::vector<Column> columns;
    };
    // Group 5, repeater index 1, one-hot bit 1: 5 << 5 | 1 << 3 | 2.
    constexpr uint32_t kRetr2 = 0xAA;
    const Case cases[] = {
        {"direct, no acknowledgement",
         false,
         {{7, {word(1, 0x08, 0), -50}}},
         // Without acknowledgements the telegram's own paths are 7, 4, 5, 6.
         {{"Tx", -50}, {"", 0}, {"", 0}, {"", 0}}},
        {"direct with acknowledgement",
         true,
         {{3, {word(1, 0x80, 0), -95}}},
         {{"Tx", -95}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
        {"through the second repeater",
         true,
         {{3, {word(1, 0x00, 0), -70}}, {1, {word(1, 0x01, kRetr2), -60}}},
         // Path 0 has nothing of its own: no word with its one-hot bit. Path 1 shows its
         // group; path 2 has none either.
         {{"Tx", -70}, {"", 0}, {"5 [2]", -60}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
        {"acknowledgement through a repeater stands in",
         true,
         {{3, {word(1, 0x00, 0), -70}}, {6, {word(1, 0x09, 0x80 | 0x10 | 0x02), -80}}},
         // Path 5 ("[2]" of the acknowledgement) takes path 6's word: it carries one-hot bit 1
         // and the acknowledgement's direction bit, but has no strength of its own.
         {{"Tx", -70}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"4 [2]", 0}, {"4 [3]", -80}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TIdentRec r;
        r.DevID = 0xBF1234;
        r.ACKUsed = c.ack;
        for (const auto &[path, v] : c.paths) {
            r.B12RT[size_t(path)] = v.first;
            r.Rssi[size_t(path)] = v.second;
        }
        const std::vector<TIdentRssiColumn> got = TIdentTable::RssiColumns(r);
        ASSERT_EQ(got.size(), c.columns.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].Title, QLatin1String(c.columns[i].title));
            EXPECT_EQ(got[i].Rssi, c.columns[i].rssi);
        }
    }
    // The column order of the eight: the telegram's paths 3, 0, 1, 2, then the acknowledgement's.
    TIdentRec r;
    r.ACKUsed = true;
    std::vector<int> order;
    for (const TIdentRssiColumn &col : TIdentTable::RssiColumns(r))
        order.push_back(col.Path);
    EXPECT_EQ(order, (std::vector<int>{3, 0, 1, 2, 7, 4, 5, 6}));
}

TEST(IdentRssiColumns, LevelIconsByStrength)
{
    const std::pair<int32_t, int> cases[] = {{-128, 0}, {-127, 7}, {-91, 7}, {-90, 6}, {-81, 6}, {-80, 5},
                                             {-41, 5},  {-40, 4},  {-1, 4},  {0, 0},   {5, 0}};
    for (const auto &[dbm, icon] : cases)
        EXPECT_EQ(TIdentTable::RssiLevelIcon(dbm), icon) << dbm;
}
