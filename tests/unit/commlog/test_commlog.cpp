// The communication log view without widgets: row texts per message class, the view filter,
// the time references, the filter dialog's record and the item model over the message log.
#include "commlog/CommLogModel.h"
#include "commlog/LogFilter.h"
#include "commlog/LogRows.h"
#include "messages/MessageLog.h"
#include "base/LanguageTexts.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <set>

namespace {

// A received record from its telegram bytes (length byte first), as the codec leaves it.
std::unique_ptr<TZRF8Message> Msg(std::vector<uint8_t> bytes, uint8_t type, uint32_t devId = 0, uint32_t time = 0)
{
    auto m = std::make_unique<TZRF8Message>();
    for (size_t i = 0; i < bytes.size() && i < sizeof m->MsgData; ++i)
        m->MsgData[i] = bytes[i];
    m->RAWData = QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex().toUpper() +
                 "C4" + "2A";
    m->MsgType = type;
    m->DevID = devId;
    m->Time = time;
    m->RSSI = -60;
    m->LQI = 42;
    return m;
}

// A device telegram of one type from one device with a counter.
std::unique_ptr<TZRF8Message> DevMsg(uint8_t type, uint32_t id, uint8_t cnt, uint32_t time = 0)
{
    auto m = Msg({8, type, 0x08, uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), 0x01, 0x55, 0x66}, type, id, time);
    m->CntH = 0;
    m->CntL = cnt;
    return m;
}

TEST(CommLogRows, ColumnsFollowTheMessageClass)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        uint8_t type;
        uint8_t retr[3];
        const char *addr;
        const char *data;
    };
    const Case cases[] = {
        // Plain device telegram: ID, no flags (acknowledge not asked is RQACK clear)
        {"plain", {8, 0x01, 0x08, 0x20, 0x1B, 0x2C, 0x01, 0xAA, 0xBB}, 1, {}, "201B2C", "0108  01  AABB"},
        // Two retransmission bytes, identify and error flags, acknowledge asked
        {"flags",
         {8, 0x02, 0xC2, 0x20, 0x1B, 0x2C, 0x00, 0x11, 0x22},
         2,
         {0x41, 0x42, 0x43},
         "201B2C > 4142 - INI,RQACK,ERR",
         "02C2  00  1122"},
        // Hash: four trailer bytes are not payload
        {"hash",
         {12, 0x03, 0x28, 0x20, 0x1B, 0x2C, 0x02, 0x10, 0x20, 0xE1, 0xE2, 0xE3, 0xE4},
         3,
         {},
         "201B2C",
         "0328  02  1020"},
        // Counter: one check byte is not payload
        {"counter", {9, 0x03, 0x18, 0x20, 0x1B, 0x2C, 0x02, 0x10, 0x20, 0xC1}, 3, {}, "201B2C", "0318  02  1020"},
        // Encrypted: everything from byte 7
        {"encrypted", {9, 0x03, 0x38, 0x20, 0x1B, 0x2C, 0x02, 0x10, 0x20, 0x21}, 3, {}, "201B2C", "0338  02  102021"},
        {"search", {5, 0x84, 0x07, 0x01, 0x02, 0x03}, 0x84, {}, "07", "010203"},
        {"search answer", {7, 0x85, 0x07, 0x20, 0x1B, 0x2C, 0x98, 0x99}, 0x85, {}, "07 / 201B2C", "9899"},
        {"object",
         {11, 0x88, 0x20, 0x1B, 0x2C, 0x24, 0x10, 0x00, 0x05, 0x06, 0x07, 0x08},
         0x88,
         {},
         "201B2C -> 241000",
         "05  06  0708"},
        {"command",
         {10, 0x90, 0x07, 0x20, 0x1B, 0x2C, 0xFF, 0x12, 0x34, 0x98, 0x40},
         0x90,
         {},
         "07 / 201B2C",
         "FF  1234  9840"},
        {"other", {4, 0xC0, 0x01, 0x02, 0x03}, 0xC0, {}, "", "010203"},
    };
    for (const Case &c : cases) {
        auto m = Msg(c.bytes, c.type);
        std::copy(std::begin(c.retr), std::end(c.retr), m->RetrData);
        const TLogRowTexts t = LogRowTexts(*m);
        EXPECT_EQ(t.MsgType, QString::asprintf("%02X", c.type)) << c.what;
        EXPECT_EQ(t.Address, QString::fromLatin1(c.addr)) << c.what;
        EXPECT_EQ(t.Data, QString::fromLatin1(c.data)) << c.what;
    }
}

TEST(CommLogRows, ALengthByteFromTheAirIsCutToTheBytesReceived)
{
    // The length byte claims 45 bytes; five were received (the rest of MsgData is stale).
    auto m = Msg({45, 0xC3, 0x01, 0x02, 0x03, 0x04}, 0xC3);
    m->RAWData = "2DC301020304";
    for (int i = 6; i < ZRF8_MSGDATA_SIZE; ++i)
        m->MsgData[i] = 0xEE;
    EXPECT_EQ(LogRowTexts(*m).Data, "01020304");
    // A command whose length byte is shorter than its fixed fields shows only what it has.
    auto shortCmd = Msg({3, 0x90, 0x07, 0x20}, 0x90);
    EXPECT_EQ(LogRowTexts(*shortCmd).Address, "07 / 20");
    EXPECT_EQ(LogRowTexts(*shortCmd).Data, "    ");
    // Without raw text the record's own byte array still bounds it.
    auto noRaw = Msg({255, 0xC3}, 0xC3);
    noRaw->RAWData.clear();
    EXPECT_EQ(LogRowTexts(*noRaw).Data.size(), (ZRF8_MSGDATA_SIZE - 2) * 2);
}

TEST(CommLogRows, OtherColumnsAndColours)
{
    auto m = DevMsg(1, 0x201B2C, 1, 61234);
    m->Index = 17;
    m->RSSI = -71;
    EXPECT_EQ(LogRowText(*m, CommLogCol::No), "17");
    EXPECT_EQ(LogRowText(*m, CommLogCol::Time), "1:01,234");
    EXPECT_EQ(LogRowText(*m, CommLogCol::Rssi), "-71");
    EXPECT_EQ(LogRowText(*m, CommLogCol::Lqi), "42");
    // The description is the message decoder's, whether the log decoded the record or not.
    TZRF8Message decoded = *m;
    TZRF8MessageLogger::MessageToText(&decoded);
    ASSERT_FALSE(decoded.Description.isEmpty());
    EXPECT_EQ(LogRowText(*m, CommLogCol::Description), decoded.Description);
    m->Description = QStringLiteral("as decoded when logged");
    EXPECT_EQ(LogRowText(*m, CommLogCol::Description), m->Description);
    EXPECT_EQ(LogRowBackground(1), 0x9FFF9Fu);
    EXPECT_EQ(LogRowBackground(3), std::nullopt);
    EXPECT_EQ(LogRowBackground(0x86), 0xFF3E3Eu);
    EXPECT_EQ(LogRowBackground(0x91), 0x3EFF3Eu);
    EXPECT_EQ(LogRowBackground(0x92), 0xFF3E3Eu);
    EXPECT_EQ(LogRowBackground(0xC0), std::nullopt);
}

TEST(CommLogRefMarks, GroupsCycleAndTimesRunFromTheNearestReferenceAbove)
{
    std::vector<std::unique_ptr<TZRF8Message>> own;
    std::vector<const TZRF8Message *> rows;
    // Rows at 1000, 1250, ... ms; references at rows 2, 4, 6, 8, 9, 10, 11 (seven references).
    const std::set<int> refs = {2, 4, 6, 8, 9, 10, 11};
    for (int i = 0; i < 13; ++i) {
        own.push_back(DevMsg(1, 0x201B2C, uint8_t(i), 1000 + 250 * uint32_t(i)));
        own.back()->TimeRef = refs.count(i) > 0;
        rows.push_back(own.back().get());
    }
    const std::vector<TLogRefMark> marks = LogRefMarks(rows);
    EXPECT_EQ(marks[0].Text(), "");
    EXPECT_EQ(marks[1].Text(), "+0,250");
    EXPECT_EQ(marks[1].Group, 0);
    EXPECT_EQ(marks[2].Text(), "*REF*");
    EXPECT_EQ(marks[2].Group, 1);
    EXPECT_EQ(marks[3].Text(), "0,250");
    EXPECT_EQ(marks[3].Group, 1);
    EXPECT_EQ(marks[4].Group, 2);
    EXPECT_EQ(marks[5].Group, 2);
    EXPECT_EQ(marks[6].Group, 3);
    EXPECT_EQ(marks[7].Text(), "0,250");
    EXPECT_EQ(marks[7].Group, 3);
    EXPECT_EQ(marks[11].Text(), "*REF*");
    EXPECT_EQ(marks[11].Group, 1); // the seventh reference starts over
    EXPECT_EQ(marks[12].Group, 1);
    EXPECT_EQ(LogRefGroupColor(marks[4].Group), 0xFF0000u);

    // The running sequence gives the same marks row by row.
    TLogRefSequence seq;
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(seq.Next(*rows[i]).Text(), marks[i].Text()) << i;
}

TEST(CommLogFilter, ConditionsInOrder)
{
    TZRF8Filter f;
    f.Clear();
    struct Case {
        const char *what;
        std::function<void(TZRF8Filter &)> set;
        std::vector<std::pair<uint32_t, uint8_t>> passing; // (ID, type) of the probes that pass
    };
    // Probes: device telegrams of 400001/1, 600002/2, 201B2C/1 and a search answer from 201B2C
    // with CFGI 7.
    auto probes = [] {
        std::vector<std::unique_ptr<TZRF8Message>> v;
        v.push_back(DevMsg(1, 0x400001, 1));
        v.push_back(DevMsg(2, 0x600002, 1));
        v.push_back(DevMsg(1, 0x201B2C, 1));
        v.push_back(Msg({7, 0x85, 0x07, 0x20, 0x1B, 0x2C, 0x98, 0x99}, 0x85, 0x201B2C));
        return v;
    };
    const Case cases[] = {
        {"everything off", [](TZRF8Filter &) {}, {{0x400001, 1}, {0x600002, 2}, {0x201B2C, 1}, {0x201B2C, 0x85}}},
        {"CFGI 7 passes the answer",
         [](TZRF8Filter &x) { x.CFGI_Enabled = true, x.CFGI = 7; },
         {{0x400001, 1}, {0x600002, 2}, {0x201B2C, 1}, {0x201B2C, 0x85}}},
        {"CFGI 8 hides system messages only",
         [](TZRF8Filter &x) { x.CFGI_Enabled = true, x.CFGI = 8; },
         {{0x400001, 1}, {0x600002, 2}, {0x201B2C, 1}}},
        {"IDs beginning with 40 or 60",
         [](TZRF8Filter &x) {
             x.DevID_Enabled = true;
             x.DevID = {0x400000, 0x600000};
             x.DevIDMask = {0xFF0000, 0xFF0000};
         },
         {{0x400001, 1}, {0x600002, 2}}},
        {"an ID without a mask is compared in full",
         [](TZRF8Filter &x) {
             x.DevID_Enabled = true;
             x.DevID = {0x400000, 0x201B2C};
             x.DevIDMask = {0xFF0000};
         },
         {{0x400001, 1}, {0x201B2C, 1}, {0x201B2C, 0x85}}},
        {"switched off ID list",
         [](TZRF8Filter &x) { x.DevID = {0x400000}; },
         {{0x400001, 1}, {0x600002, 2}, {0x201B2C, 1}, {0x201B2C, 0x85}}},
        {"types with bit 7 masked",
         [](TZRF8Filter &x) {
             x.MsgType_Enabled = true;
             x.MsgType = {0x80};
             x.MsgTypeMask = {0x80};
         },
         {{0x201B2C, 0x85}}},
        {"type 2 and the system messages",
         [](TZRF8Filter &x) {
             x.MsgType_Enabled = true;
             x.MsgType = {0x02, 0x85};
             x.MsgTypeMask = {0xFF, 0xFF};
         },
         {{0x600002, 2}, {0x201B2C, 0x85}}},
    };
    for (const Case &c : cases) {
        f.Clear();
        c.set(f);
        TLogFilterPass pass(f);
        std::vector<std::pair<uint32_t, uint8_t>> got;
        for (const auto &m : probes())
            if (pass.Pass(*m))
                got.emplace_back(m->DevID, m->MsgType);
        EXPECT_EQ(got, c.passing) << c.what;
    }
}

TEST(CommLogFilter, RepeatedCopiesOfATelegramShowOnce)
{
    TZRF8Filter f;
    f.Clear();
    f.RefreshFilter = true;
    TLogFilterPass pass(f);
    EXPECT_TRUE(pass.Pass(*DevMsg(1, 0x201B2C, 5)));
    EXPECT_FALSE(pass.Pass(*DevMsg(1, 0x201B2C, 5))); // a repeater's copy
    EXPECT_TRUE(pass.Pass(*DevMsg(1, 0x201B2C, 6)));  // the next telegram
    EXPECT_TRUE(pass.Pass(*DevMsg(2, 0x201B2C, 5)));  // another type
    EXPECT_TRUE(pass.Pass(*DevMsg(1, 0x241000, 5)));  // another device
    // A copy hidden by another condition still counts as seen: the next copy is a repeat too.
    f.DevID_Enabled = true;
    f.DevID = {0x999999};
    EXPECT_FALSE(pass.Pass(*DevMsg(1, 0x400000, 1)));
    f.DevID_Enabled = false;
    EXPECT_FALSE(pass.Pass(*DevMsg(1, 0x400000, 1)));
    // System messages are never repeats.
    auto answer = [] { return Msg({7, 0x85, 0x07, 0x20, 0x1B, 0x2C, 0x98, 0x99}, 0x85, 0x201B2C); };
    EXPECT_TRUE(pass.Pass(*answer()));
    EXPECT_TRUE(pass.Pass(*answer()));
    // Without the switch the copies show.
    f.RefreshFilter = false;
    EXPECT_TRUE(pass.Pass(*DevMsg(1, 0x201B2C, 5)));
}

TEST(CommLogFilterText, ItemsAndInvalidItems)
{
    struct Case {
        const char *text;
        std::vector<uint32_t> items;
        QStringList errors;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"400000;600000", {0x400000, 0x600000}, {}},
        {"400000;", {0x400000}, {}},
        {"1A2B3C4D", {0x2B3C4D}, {}}, // the lower 24 bits
        {"ff0000", {0xFF0000}, {}},
        {";400000", {}, {"E: ;400000"}}, // a leading ";" keeps the rest in one item
        {"400000;;600000", {0x400000}, {"E: ;600000"}},
        {"40000G;600000", {0x600000}, {"E: 40000G"}},
        {"-1;123456789", {}, {"E: -1", "E: 123456789"}},
    };
    for (const Case &c : cases) {
        QStringList errors;
        EXPECT_EQ(ParseFilterList(QString::fromLatin1(c.text), 0xFFFFFF, "E: ", errors), c.items) << c.text;
        EXPECT_EQ(errors, c.errors) << c.text;
    }
    EXPECT_EQ(FilterListText({0x400000, 0x1B2C}, 6), "400000;001B2C");
}

// The English texts for the test's scope.
class TEnglishTexts {
public:
    TEnglishTexts()
    {
        auto doc = std::make_unique<pugi::xml_document>();
        EXPECT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        LngTextCache().Clear();
    }
    ~TEnglishTexts()
    {
        LngTextCache().Clear();
        LngSetDocument(nullptr);
    }
};

TEST(CommLogFilterEdit, OkAppliesInTheDialogsOrderAndStopsAtALengthMismatch)
{
    TEnglishTexts english;
    TZRF8Filter f;
    f.Clear();
    TLogFilterEdit e;
    e.Load(f);
    e.CFGI = 0x1A;
    EXPECT_EQ(e.CFGILabel(), "0x1A");
    e.CFGIEnabled = true;
    e.IDEnabled = true;
    e.IDText = "400000;600000";
    e.IDMaskText = "FF0000";
    QStringList messages;
    EXPECT_FALSE(e.Apply(f, messages));
    EXPECT_EQ(messages, QStringList{"The device IDs and the ID masks differ in length."});
    EXPECT_TRUE(f.CFGI_Enabled); // the first step is applied
    EXPECT_EQ(f.CFGI, 0x1A);
    EXPECT_TRUE(f.DevID.empty());

    e.IDMaskText = "FF0000;FF0000";
    e.MsgTypeEnabled = true;
    e.MsgTypeText = "01;02";
    e.MsgTypeMaskText = "FF";
    messages.clear();
    EXPECT_FALSE(e.Apply(f, messages));
    EXPECT_EQ(messages, QStringList{"The message types and the type masks differ in length."});
    EXPECT_EQ(f.DevID, (std::vector<int32_t>{0x400000, 0x600000})); // the ID part stays applied
    EXPECT_TRUE(f.DevID_Enabled);

    e.MsgTypeText = "01;XY";
    e.MsgTypeMaskText = "FF;FF";
    e.WBEnabled = true;
    e.WhiteList = "201B2C";
    messages.clear();
    EXPECT_TRUE(e.Apply(f, messages));
    EXPECT_EQ(messages, QStringList{"Invalid message type: XY"});
    EXPECT_EQ(f.MsgType, (std::vector<uint8_t>{0x01}));
    EXPECT_TRUE(f.MsgType_Enabled);
    EXPECT_TRUE(f.WhiteBlack_Enabled);
    EXPECT_EQ(f.WhiteList, "201B2C");

    // A box on over a list that is empty switches the condition off.
    e.IDText.clear();
    e.IDMaskText.clear();
    messages.clear();
    EXPECT_TRUE(e.Apply(f, messages));
    EXPECT_FALSE(f.DevID_Enabled);

    // The show step reads back what OK wrote.
    TLogFilterEdit back;
    back.Load(f);
    EXPECT_EQ(back.MsgTypeText, "01");
    EXPECT_EQ(back.MsgTypeMaskText, "FF;FF");
    EXPECT_EQ(back.CFGI, 0x1A);
    EXPECT_TRUE(back.CFGIEnabled);
}

// Items typed without masks are taken whole, IDs and message types alike; with masks the lists
// must still agree in length.
TEST(CommLogFilterEdit, PlainItemsWithoutMasksAreTakenWhole)
{
    TEnglishTexts english;
    TZRF8Filter f;
    f.Clear();
    TLogFilterEdit e;
    e.Load(f);
    e.IDEnabled = true;
    e.IDText = "201B2C;222D3E";
    e.MsgTypeEnabled = true;
    e.MsgTypeText = "05;85";
    QStringList messages;
    ASSERT_TRUE(e.Apply(f, messages));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    EXPECT_TRUE(f.DevID_Enabled && f.MsgType_Enabled);
    auto msg = [](uint32_t id, uint8_t type) {
        TZRF8Message m;
        m.DevID = id;
        m.MsgType = type;
        return m;
    };
    const struct {
        uint32_t id;
        uint8_t type;
        bool pass;
    } cases[] = {{0x201B2C, 0x05, true},
                 {0x222D3E, 0x85, true},
                 {0x201B2D, 0x05, false},
                 {0x201B2C, 0x06, false},
                 {0x301B2C, 0x85, false}};
    TLogFilterPass pass(f);
    for (const auto &c : cases)
        EXPECT_EQ(pass.Pass(msg(c.id, c.type)), c.pass) << std::hex << c.id << " " << int(c.type);
}

TEST(CommLogModel, FollowsTheLogAndRefiltersUnderQtsModelTester)
{
    TZRF8Filter f;
    f.Clear();
    TZRF8MessageLogger log;
    TCommLogModel model(f);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetLog(&log);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // A batch of five: one insert of five rows.
    std::vector<std::unique_ptr<TZRF8Message>> batch;
    for (int i = 0; i < 5; ++i)
        batch.push_back(DevMsg(1, i % 2 ? 0x400000 : 0x201B2C, uint8_t(i), 100 * uint32_t(i)));
    log.AddMessages(std::move(batch));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.index(4, CommLogCol::No).data().toString(), "5");
    EXPECT_EQ(model.index(1, CommLogCol::Delta).data().toString(), "+0,100");

    // Only devices 40xxxx: the model refilters without the log changing.
    f.DevID_Enabled = true;
    f.DevID = {0x400000};
    f.DevIDMask = {0xFF0000};
    model.Refilter();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.MessageAt(0)->Index, 2u);
    EXPECT_EQ(model.MessageAt(1)->Index, 4u);
    // A new message that does not pass adds no row; one that passes is appended.
    log.AddMessage(DevMsg(1, 0x201B2C, 9, 900));
    EXPECT_EQ(model.rowCount(), 2);
    log.AddMessage(DevMsg(1, 0x400077, 9, 1000));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.MessageAt(2)->Index, 7u);

    // A reference in the view: the time column follows and the log is marked changed.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    log.Changed = false;
    ASSERT_TRUE(model.ToggleTimeRef(1));
    EXPECT_TRUE(log.Changed);
    EXPECT_TRUE(log.At(3)->TimeRef);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.index(1, CommLogCol::Delta).data().toString(), "*REF*");
    EXPECT_EQ(model.index(2, CommLogCol::Delta).data().toString(), "0,700");
    EXPECT_TRUE(model.index(2, CommLogCol::Delta).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model.index(2, CommLogCol::Delta).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
    EXPECT_EQ(model.index(2, CommLogCol::Data).data(Qt::BackgroundRole).value<QColor>(), QColor(0x9F, 0xFF, 0x9F));
    EXPECT_FALSE(model.ToggleTimeRef(3));

    // Every row back, then the log emptied: no row points at a freed record.
    f.DevID_Enabled = false;
    model.Refilter();
    EXPECT_EQ(model.rowCount(), 7);
    log.ArrayClear();
    EXPECT_EQ(model.rowCount(), 0);
    log.AddMessage(DevMsg(1, 0x201B2C, 1, 5));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, CommLogCol::Delta).data().toString(), "");

    // A log that goes (its project was freed) takes its rows with it.
    auto gone = std::make_unique<TZRF8MessageLogger>();
    model.SetLog(gone.get());
    gone->AddMessage(DevMsg(1, 0x201B2C, 3, 7));
    ASSERT_EQ(model.rowCount(), 1);
    gone.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.Log(), nullptr);

    // Another log: the model lets go of the first one.
    model.SetLog(&log);
    TZRF8MessageLogger other;
    model.SetLog(&other);
    EXPECT_EQ(model.rowCount(), 0);
    log.AddMessage(DevMsg(1, 0x201B2C, 2, 6));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(CommLogModel, AnyNumberOfViewsFollowOneLogAndAViewThatGoesLetsGo)
{
    TZRF8Filter all;
    all.Clear();
    TZRF8Filter only40;
    only40.Clear();
    only40.DevID_Enabled = true;
    only40.DevID = {0x400000};
    only40.DevIDMask = {0xFF0000};
    auto log = std::make_unique<TZRF8MessageLogger>();
    TCommLogModel first(all);
    auto second = std::make_unique<TCommLogModel>(only40);
    QAbstractItemModelTester tester(&first, QAbstractItemModelTester::FailureReportingMode::Fatal);
    first.SetLog(log.get());
    second->SetLog(log.get());

    // Each view takes the batch through its own filter.
    std::vector<std::unique_ptr<TZRF8Message>> batch;
    for (int i = 0; i < 4; ++i)
        batch.push_back(DevMsg(1, i % 2 ? 0x400000 : 0x201B2C, uint8_t(i)));
    log->AddMessages(std::move(batch));
    EXPECT_EQ(first.rowCount(), 4);
    EXPECT_EQ(second->rowCount(), 2);

    // One view goes: the other still follows, nothing calls into the one that went.
    second.reset();
    log->AddMessage(DevMsg(1, 0x400001, 7));
    EXPECT_EQ(first.rowCount(), 5);

    // A view that turns to another log hears the first one no more; a third view comes and
    // goes with the log.
    TZRF8MessageLogger other;
    TCommLogModel third(all);
    third.SetLog(log.get());
    first.SetLog(&other);
    log->AddMessage(DevMsg(1, 0x400002, 8));
    EXPECT_EQ(first.rowCount(), 0);
    EXPECT_EQ(third.rowCount(), 6);
    log.reset();
    EXPECT_EQ(third.rowCount(), 0);
    EXPECT_EQ(third.Log(), nullptr);
    other.AddMessage(DevMsg(1, 0x400003, 9));
    EXPECT_EQ(first.rowCount(), 1);
}

} // namespace
