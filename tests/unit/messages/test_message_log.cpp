#include "messages/MessageLog.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestPrint.h"

namespace {

std::unique_ptr<TZRF8Message> received(const char *hex, uint32_t time = 100)
{
    std::unique_ptr<TZRF8Message> m(NewZRF8Message(time));
    m->RAWData = QByteArray(hex);
    TZRF8CodecContext ctx;
    DecodeRAWData(m.get(), ctx);
    return m;
}

// Hands the record to the log and gives it back, owned by the log now.
PZRF8Message logged(TZRF8MessageLogger &log, std::unique_ptr<TZRF8Message> m)
{
    PZRF8Message p = m.get();
    log.AddMessage(std::move(m));
    return p;
}

} // namespace

TEST(MessageLog, SaveLineRoundTripAndRejectedLines)
{
    std::unique_ptr<TZRF8Message> m = received("08010012345628000500C4");
    m->RSSI = -60;
    m->LQI = 0x2A;
    m->Time = 1234;
    m->TimeRef = true;
    const QString line = TZRF8MessageLogger::MessageToSaveString(m.get());
    EXPECT_EQ(line, "1234:Ref_1:FFFFFFC4:2A:08010012345628000500C4");
    std::unique_ptr<TZRF8Message> r = TZRF8MessageLogger::RestoreMessage(line, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->RSSI, -60);
    EXPECT_EQ(r->LQI, 0x2A);
    EXPECT_TRUE(r->TimeRef);
    EXPECT_EQ(r->Time, 1234u);
    EXPECT_EQ(r->DevID, 0x123456u);

    const struct {
        const char *line;
        bool valid;
    } cases[] = {
        {"10:Ref_0:7F:00:0801001234562800050000", false}, // 127 is not an RSSI
        {"10:Ref_0:C4:00", false},                        // four fields
        {"-5:Ref_0:C4:00:0801001234562800050000", false}, // negative time
        {"x:Ref_0:C4:00:0801001234562800050000", false},
        {"10:Ref_0:ZZ:00:0801001234562800050000", false},
        {"10:Ref_0:C4:QQ:0801001234562800050000", false},
        {"10:Ref_0:C4:00:0801001234562800050000:extra", true},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TZRF8Message> x = TZRF8MessageLogger::RestoreMessage(c.line, false);
        EXPECT_EQ(x != nullptr, c.valid) << c.line;
        if (x) {
            EXPECT_EQ(x->RAWData, QByteArray("0801001234562800050000"));
        }
    }
}

TEST(MessageLog, NumberingFilterAndClear)
{
    TZRF8MessageLogger log;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(log.AddMessage(received("08010012345628000500C4", uint32_t(i))), i + 1);
    EXPECT_EQ(log.LastMessage()->Index, 5u);
    log.OnFilterPass = [](const TZRF8Message *m) { return m->Index % 2 ? 1 : 0; };
    EXPECT_EQ(log.FilterRefresh(), 3);
    std::vector<uint32_t> idx;
    for (int32_t i = 0; i < log.Count(); ++i)
        idx.push_back(log.At(i)->FilterIndex);
    EXPECT_EQ(idx, (std::vector<uint32_t>{1, 0, 2, 0, 3}));
    log.Changed = false;
    log.ArrayClear();
    EXPECT_TRUE(log.Changed);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(log.FirstMessage(), nullptr);
    EXPECT_EQ(log.AddMessage(nullptr), 0);
}

TEST(MessageLog, FilesInBothFormsRoundTrip)
{
    QTemporaryDir dir;
    TZRF8MessageLogger log;
    log.AddMessage(received("08010012345628000500C4", 10));
    log.AddMessage(received("0B9101123456E0000005060000", 20));
    const QString rfl = dir.filePath("traffic.RFL");
    EXPECT_EQ(log.SaveToLogFile(rfl), 2);
    QFile f(rfl);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("ZRF8 Sniffer log file\r\n#LogData\r\n10:Ref_0:"));
    const QString xml = dir.filePath("traffic.xml");
    EXPECT_EQ(log.SaveToLogFile(xml), 2); // a good save reports its count
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(xml.toUtf8().constData()));
    EXPECT_STREQ(doc.child("Data").child("ProgramInfo").child("XMLDataVersion").text().get(), "02");

    // The records read are stamped with the wall-clock time of the reading.
    TManualClock clock(5000, 46100.75);
    SetClock(&clock);
    for (const QString &name : {rfl, xml}) {
        TZRF8MessageLogger back;
        EXPECT_EQ(back.LoadFromFile(name), 2) << name.toStdString();
        ASSERT_NE(back.LastMessage(), nullptr);
        EXPECT_EQ(back.LastMessage()->RAWData, log.LastMessage()->RAWData);
        EXPECT_EQ(back.LastMessage()->Time, 20u);
        EXPECT_DOUBLE_EQ(back.FirstMessage()->RealTime, 46100.75);
        EXPECT_DOUBLE_EQ(back.LastMessage()->RealTime, 46100.75);
    }
    SetClock(nullptr);
    TZRF8MessageLogger none;
    EXPECT_EQ(none.LoadFromFile(dir.filePath("missing.rfl")), -1);

    // Told in the program's language.
    auto english = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(english->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(english));
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    EXPECT_EQ(log.SaveToLogFile(dir.filePath("no/such/dir/x.rfl")), -1);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].text, QStringLiteral("The file cannot be opened."));
    SetPrompt(nullptr);
    LngSetDocument(nullptr);
}

TEST(MessageLog, MasterKeyAndNewPasswordNeverReachTheLog)
{
    // Master-key login: code 7, 16 key bytes, unencrypted.
    const QByteArray key = "00112233445566778899AABBCCDDEEFF";
    const QByteArray login = "1990"
                             "01"
                             "123456"
                             "FF"
                             "0000"
                             "07" +
                             key;
    // Password change without a current password: code 4, new password bytes in clear.
    const QByteArray change = "1790"
                              "01"
                              "123456"
                              "FF"
                              "0001"
                              "04"
                              "414243444546"
                              "0000000000000000";
    TZRF8MessageLogger log;
    PZRF8Message a = logged(log, received(login.constData()));
    ASSERT_GE(a->DecodeState, 0);
    logged(log, received(change.constData()));
    pugi::xml_document doc;
    doc.append_child("Project");
    log.SaveToXML(doc);
    std::ostringstream os;
    doc.save(os);
    const std::string saved = os.str();
    EXPECT_EQ(saved.find("8899AABB"), std::string::npos);
    EXPECT_EQ(saved.find("414243"), std::string::npos);
    EXPECT_NE(saved.find("123456FF000007"), std::string::npos); // the rest stays readable
    for (int i = 10; i <= 25; ++i)
        EXPECT_EQ(a->MsgData[i], 0) << i;
    // Other commands keep their bytes.
    std::unique_ptr<TZRF8Message> c = received("099801123456FF000147");
    TZRF8Message copy = *c;
    EXPECT_FALSE(MaskMessageSecrets(c.get()));
    EXPECT_EQ(c->RAWData, copy.RAWData);
}

// A master-key login to device 123456 in the clear: key bytes 10-25 are the secret.
const char kMasterKeyLogin[] = "1990"
                               "01"
                               "123456"
                               "FF"
                               "0000"
                               "07"
                               "00112233445566778899AABBCCDDEEFF";

// A project's log is read in runs on several threads and made ready there (masked, numbered);
// the log then takes the records as they are. It must be the log that adding them one batch
// gives: the same numbers, secrets masked, nothing left for the filter; records not numbered
// from 1 on are numbered by the log as usual.
TEST(MessageLog, PreparedRunsMakeTheLogAnAddedBatchMakes)
{
    const QByteArray login = kMasterKeyLogin;
    const char *const lines[] = {"099801123456FF000147", login.constData(), "099801123456FF000148",
                                 "099801123456FF000149", login.constData()};
    auto run = [&](size_t from, size_t to) {
        std::vector<std::unique_ptr<TZRF8Message>> r;
        for (size_t i = from; i < to; ++i)
            r.push_back(received(lines[i], uint32_t(100 + i)));
        return r;
    };
    std::vector<std::unique_ptr<TZRF8Message>> first = run(0, 2), second = run(2, 5);
    TZRF8MessageLogger::PrepareRun(second, 3); // the runs are made ready in any order
    TZRF8MessageLogger::PrepareRun(first, 1);
    std::vector<std::unique_ptr<TZRF8Message>> prepared;
    for (auto *r : {&first, &second})
        for (auto &m : *r)
            prepared.push_back(std::move(m));

    TZRF8MessageLogger added, taken;
    added.ReplaceMessages(run(0, 5));
    logged(taken, received("099801123456FF000150")); // the log held something before
    std::vector<TListChange> before, after;
    taken.OnChange.Before = [&](const TListChange &c) { before.push_back(c); };
    taken.OnChange.After = [&](const TListChange &c) { after.push_back(c); };
    ASSERT_EQ(taken.ReplaceWithPrepared(std::move(prepared)), 5);
    // The views hear of the old record going and the five coming, as with ReplaceMessages.
    const std::vector<TListChange> told = {{TListChangeKind::Removed, 0, 0}, {TListChangeKind::Inserted, 0, 4}};
    EXPECT_EQ(before, told);
    EXPECT_EQ(after, told);
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TZRF8Message *a = added.At(i), *b = taken.At(i);
        EXPECT_EQ(b->Index, uint32_t(i + 1));
        EXPECT_EQ(b->Index, a->Index);
        EXPECT_EQ(b->FilterIndex, 0u);
        EXPECT_EQ(b->RAWData, a->RAWData);
        EXPECT_EQ(b->Time, a->Time);
    }
    EXPECT_EQ(taken.At(1)->RAWData.indexOf("8899AABB"), -1); // masked on the way

    // Records that were never made ready: numbered by the log, masked all the same.
    TZRF8MessageLogger plain;
    ASSERT_EQ(plain.ReplaceWithPrepared(run(0, 5)), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(plain.At(i)->Index, uint32_t(i + 1)) << i;
    EXPECT_EQ(plain.At(4)->RAWData.indexOf("8899AABB"), -1);
}

// A project's log left as its text at the open is read at the first look, whichever it is, into
// the log that reading its lines at once gives: the same records and numbers, secrets masked,
// a line that is no record left out. A new record comes after the file's; a clear drops the
// text without telling anybody of rows nobody saw.
TEST(MessageLog, TextLeftUnreadIsReadAtTheFirstLookAsItWouldHaveBeenAtOnce)
{
    const std::string login = kMasterKeyLogin;
    const std::string text = "<LogLine>100:Ref_0:C8:5A:099801123456FF000147</LogLine>\n  "
                             "<LogLine>101:Ref_1:C8:5A:" +
                             login +
                             "</LogLine>\n"
                             "<LogLine>not a record</LogLine>"
                             "<LogLine>103:Ref_0:FFFFFFB0:5A:099801123456FF000148</LogLine>\n";
    ASSERT_TRUE(TZRF8MessageLogger::PlainLineRun(text.data(), text.data() + text.size()));
    std::vector<std::unique_ptr<TZRF8Message>> atOnce;
    ASSERT_TRUE(TZRF8MessageLogger::ReadLineRunText(text.data(), text.data() + text.size(), 7.5, atOnce));
    TZRF8MessageLogger expected;
    expected.ReplaceMessages(std::move(atOnce));
    ASSERT_EQ(expected.Count(), 3);

    const std::function<void(TZRF8MessageLogger &)> firstLooks[] = {
        [](TZRF8MessageLogger &log) { EXPECT_EQ(log.Count(), 3); },
        [](TZRF8MessageLogger &log) { EXPECT_NE(log.At(2), nullptr); },
        [](TZRF8MessageLogger &log) { EXPECT_EQ(log.FilterRefresh(), 3); },
        [](TZRF8MessageLogger &log) {
            pugi::xml_document doc;
            doc.append_child("Project");
            EXPECT_EQ(log.SaveToXML(doc), 3);
            std::ostringstream os;
            doc.save(os);
            EXPECT_EQ(os.str().find("8899AABB"), std::string::npos); // masked in the file too
        },
    };
    for (size_t k = 0; k < std::size(firstLooks); ++k) {
        SCOPED_TRACE(k);
        TZRF8MessageLogger log;
        logged(log, received("099801123456FF000150")); // replaced by the file's
        std::vector<TListChange> told;
        log.OnChange.After = [&](const TListChange &c) { told.push_back(c); };
        log.ReplaceWithText(text, 7.5);
        EXPECT_EQ(told, (std::vector<TListChange>{{TListChangeKind::Removed, 0, 0}}));
        ASSERT_TRUE(log.HasUnreadText());
        firstLooks[k](log);
        EXPECT_FALSE(log.HasUnreadText());
        ASSERT_EQ(log.Count(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const TZRF8Message *a = expected.At(i), *b = log.At(i);
            EXPECT_EQ(b->Index, uint32_t(i + 1));
            EXPECT_EQ(b->RAWData, a->RAWData);
            EXPECT_EQ(b->Time, a->Time);
            EXPECT_EQ(b->TimeRef, a->TimeRef);
            EXPECT_EQ(b->RSSI, a->RSSI);
            EXPECT_EQ(b->DecodeState, a->DecodeState);
        }
        EXPECT_EQ(log.At(1)->RAWData.indexOf("8899AABB"), -1);
    }

    // A new record follows the file's records, and the views hear of it as the fourth.
    TZRF8MessageLogger log;
    log.ReplaceWithText(text, 7.5);
    std::vector<TListChange> told;
    log.OnChange.After = [&](const TListChange &c) { told.push_back(c); };
    EXPECT_EQ(log.AddMessage(received("099801123456FF000151", 200)), 4);
    EXPECT_EQ(told, (std::vector<TListChange>{{TListChangeKind::Inserted, 3, 3}}));
    EXPECT_EQ(log.At(3)->Index, 4u);
    EXPECT_EQ(log.At(0)->RAWData, expected.At(0)->RAWData);

    // Cleared unread: nothing is read, no view hears of rows it never had, the log has changed.
    TZRF8MessageLogger cleared;
    cleared.ReplaceWithText(text, 7.5);
    cleared.Changed = false;
    told.clear();
    cleared.OnChange.Before = [&](const TListChange &c) { told.push_back(c); };
    cleared.ArrayClear();
    EXPECT_FALSE(cleared.HasUnreadText());
    EXPECT_TRUE(cleared.Changed);
    EXPECT_EQ(cleared.Count(), 0);
    EXPECT_TRUE(told.empty());
}

// A routed copy keeps the command's bytes in place and carries the plain type byte and the
// repeater IDs behind them: exactly the secret bytes are masked, for every number of hops, in the
// air copy and in the decoded bytes; the type byte, the route and the bytes around stay.
TEST(MessageLog, RoutedMasterKeyAndNewPasswordAreMaskedExactly)
{
    const struct {
        const char *name;
        QByteArray plain;
        int first, last;
    } commands[] = {
        {"master-key login",
         "1990"
         "01"
         "123456"
         "FF"
         "0000"
         "07"
         "00112233445566778899AABBCCDDEEFF",
         10, 25},
        // The bytes after the new password are not secret and stay readable.
        {"password change",
         "1790"
         "01"
         "123456"
         "FF"
         "0001"
         "04"
         "414243444546"
         "0102030405060708",
         10, 15},
    };
    const QByteArray repeaters = "A1B2C3"
                                 "A1B2C4"
                                 "A1B2C5"
                                 "A1B2C6";
    for (const auto &c : commands) {
        const int len = c.plain.left(2).toInt(nullptr, 16);
        for (int hops = 1; hops <= 4; ++hops) {
            const QByteArray routed = QByteArray::number(len + 3 * hops + 1, 16).rightJustified(2, '0').toUpper() +
                                      QByteArray::number(0xC1 + 16 * (hops - 1), 16).toUpper() + c.plain.mid(4) +
                                      c.plain.mid(2, 2) + repeaters.left(6 * hops);
            QByteArray expected = routed;
            for (int i = c.first; i <= c.last; ++i)
                expected.replace(2 * i, 2, "00");
            TZRF8MessageLogger log;
            PZRF8Message m = logged(log, received(routed.constData()));
            ASSERT_GE(m->DecodeState, 0) << c.name << " " << hops;
            ASSERT_EQ(m->RouteState, 0xC1 + 16 * (hops - 1));
            EXPECT_EQ(m->RAWData, expected) << c.name << " " << hops;
            for (int i = c.first; i <= c.last; ++i)
                EXPECT_EQ(m->MsgData[i], 0) << c.name << " " << hops << " byte " << i;
            EXPECT_EQ(m->MsgData[c.first - 1], uint8_t(c.plain.mid(2 * (c.first - 1), 2).toInt(nullptr, 16)));
            if (c.last < len) {
                EXPECT_EQ(m->MsgData[c.last + 1], uint8_t(c.plain.mid(2 * (c.last + 1), 2).toInt(nullptr, 16)));
            }
            EXPECT_EQ(m->RID.RouteID[hops - 1], int32_t(repeaters.mid(6 * (hops - 1), 6).toInt(nullptr, 16)));
        }
    }
}

TEST(MessageLog, SavedLinesAreTheSaveStrings)
{
    // Signal values of both signs and widths, both time kinds, and raw data beyond ASCII.
    const struct {
        uint32_t time;
        bool ref;
        int8_t rssi;
        uint8_t lqi;
        QByteArray raw;
    } cases[] = {
        {0, false, 1, 0, "08010012345628000500"},
        {4294967295u, true, -90, 255, "0785001234560000"},
        {12345, false, 127, 7, ""},
        {77, true, -1, 16, QByteArray("0A\xE9\xFF", 4)},
    };
    TZRF8MessageLogger log;
    std::vector<QString> expected;
    for (const auto &c : cases) {
        std::unique_ptr<TZRF8Message> m(NewZRF8Message(c.time));
        m->Time = c.time;
        m->TimeRef = c.ref;
        m->RSSI = c.rssi;
        m->LQI = c.lqi;
        m->RAWData = c.raw;
        expected.push_back(TZRF8MessageLogger::MessageToSaveString(m.get()));
        log.AddMessage(std::move(m));
    }
    pugi::xml_document doc;
    doc.append_child("Project");
    ASSERT_EQ(log.SaveToXML(doc), 4);
    size_t i = 0;
    for (pugi::xml_node l = doc.child("Project").child("Log").child("LogLine"); l; l = l.next_sibling(), ++i) {
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(QString::fromUtf8(l.text().get()), expected[i]) << i;
    }
    EXPECT_EQ(i, expected.size());
}

// The decoder's descriptions in the program's language: the words come from the language file
// loaded, English as well as Czech; the protocol's tokens are the same in both.
TEST(MessageLog, TextDecoderTable)
{
    const struct {
        const char *hex;
        const char *czech, *english;
        uint32_t colour;
        bool described;
    } cases[] = {
        {"08010012345628000500", "0005h/5: Držení [ON1] ", "0005h/5: Hold [ON1] ", 0x9FFF9F, true},
        {"08010012345618000500", "0005h/5: Konec stisku [ON1] ", "0005h/5: Press end [ON1] ", 0x9FFF9F, true},
        {"0B9101123456E0000005060000", "<DS: Device lock! (CFGI=05)", "<DS: Device lock! (CFGI=05)", 0x1010FF, true},
        {"0B9101123456C00000000000", "<DS: Busy!", "<DS: Busy!", 0x1010FF, true},
        {"099801123456FF000147", ">DS: Čtení paměti Vysílačů", ">DS: Memory read: transmitters", 0x80A0FF, true},
        {"0999011234568F000147", "<DS: Čtení paměti Vysílačů !NOT FOUND!", "<DS: Memory read: transmitters !NOT FOUND!",
         0x5E5EFF, true},
        {"099001123456FF000000", ">DS: Přihlášení", ">DS: Login", 0x2080FF, true},
        {"099001123456FF000001", ">DS: Odhlášení", ">DS: Logout", 0x2080FF, true},
        {"099401123456FF000000", ">DS: komunikace s objekty", ">DS: communication with objects", 0x80A0FF, true},
        {"0785001234560000", "Identifikace přístroje po resetu", "Device identification after a reset", 0x80FFFF, true},
        {"088501123456000000", "Vyhledávací odpověď", "Search answer", 0x40FFFF, true},
        {"080800123456000000", "Přenos stavové informace", "State information transfer", 0xE0E0E0, false},
        {"0B0400123456089D0100FF00", "^ 78,5% [0,5%]", "^ 78,5% [0,5%]", 0x9FCCFF, true},
    };
    for (const char *file : {FENDRAL_SOURCE_DIR "/lang/CZ.lng", FENDRAL_SOURCE_DIR "/lang/EN.lng"}) {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(file)) << file;
        LngSetDocument(std::move(doc));
        const bool czech = QByteArray(file).endsWith("CZ.lng");
        for (const auto &c : cases) {
            std::unique_ptr<TZRF8Message> m = received(c.hex);
            ASSERT_GE(m->DecodeState, 0) << c.hex;
            EXPECT_EQ(TZRF8MessageLogger::MessageToText(m.get()), c.described) << c.hex;
            EXPECT_EQ(m->Description, QString::fromUtf8(czech ? c.czech : c.english)) << c.hex << " " << file;
            EXPECT_EQ(m->LineColor, c.colour) << c.hex;
        }
        std::unique_ptr<TZRF8Message> bad = received("02");
        EXPECT_FALSE(TZRF8MessageLogger::MessageToText(bad.get()));
        EXPECT_EQ(bad->Description,
                  QString::fromUtf8(czech ? "!Nekorektní obsah paketu!" : "!Invalid packet content!"));
    }
    LngSetDocument(nullptr);
}

TEST(MessageLog, TextDecoderStaysInsideTheRecordWhateverItHolds)
{
    std::mt19937 rng(7);
    for (int n = 0; n < 2000; ++n) {
        TZRF8Message m;
        InitZRF8Message(m);
        for (uint8_t &x : m.MsgData)
            x = uint8_t(rng());
        m.DecodeState = 0;
        m.MsgType = uint8_t(rng());
        m.RouteState = uint8_t(rng());
        m.DevID = rng() & 0xFFFFFF;
        TZRF8MessageLogger::MessageToText(&m);
        // An air copy of any length whose bytes 1 and 9 often look like a session command (or a
        // route of one) with the code of a login or a password change.
        QByteArray air(1 + int(rng() % 48), '\0');
        for (char &x : air)
            x = char(rng());
        const uint8_t types[] = {0x90, 0x92, 0x91, 0x94, uint8_t(0xC1 + 16 * (rng() % 4)), uint8_t(rng())};
        if (air.size() > 1)
            air[1] = char(types[rng() % std::size(types)]);
        if (air.size() > 9)
            air[9] = char((rng() & 1) ? 7 : 4);
        m.RAWData = air.toHex().toUpper();
        if (rng() % 8 == 0)
            m.RAWData.chop(1); // an odd digit count
        const TZRF8Message before = m;
        const bool masked = MaskMessageSecrets(&m);
        // Masking only ever turns whole pairs from byte 10 on into "00"; a refusal changes nothing.
        ASSERT_EQ(m.RAWData.size(), before.RAWData.size()) << n;
        for (int i = 0; i < m.RAWData.size(); i += 2) {
            const QByteArray now = m.RAWData.mid(i, 2), was = before.RAWData.mid(i, 2);
            if (!masked || i < 20 || now != "00") {
                ASSERT_EQ(now, was) << n << " pair " << i / 2;
            }
        }
        for (int i = 0; i < ZRF8_MSGDATA_SIZE; ++i) {
            if (!masked || i < 10 || m.MsgData[i] != 0) {
                ASSERT_EQ(m.MsgData[i], before.MsgData[i]) << n << " byte " << i;
            }
        }
    }
}

// A log view of 100,000 rows reads any row directly: every position, in any order, gives the
// record numbered for it, and the neighbours follow the positions.
TEST(MessageLog, HundredThousandRecordsByIndex)
{
    constexpr int32_t kRecords = 100000;
    TZRF8MessageLogger log;
    std::vector<std::unique_ptr<TZRF8Message>> batch;
    batch.reserve(kRecords);
    for (int32_t i = 0; i < kRecords; ++i) {
        std::unique_ptr<TZRF8Message> m(NewZRF8Message(uint32_t(i + 1)));
        m->RAWData = "08010012345628000500C4";
        batch.push_back(std::move(m));
    }
    EXPECT_EQ(log.AddMessages(std::move(batch)), kRecords);
    ASSERT_EQ(log.Count(), kRecords);
    // Scattered reads from both ends: a walk from the first record per read would take
    // billions of steps here.
    std::mt19937 rng(11);
    for (int32_t n = 0; n < kRecords; ++n) {
        const int32_t i = (n % 2) ? int32_t(rng() % kRecords) : kRecords - 1 - n / 2;
        const TZRF8Message *m = log.At(i);
        ASSERT_NE(m, nullptr) << i;
        ASSERT_EQ(m->Index, uint32_t(i + 1));
        ASSERT_EQ(m->Time, uint32_t(i + 1));
        ASSERT_EQ(log.IndexOf(m), i);
        ASSERT_EQ(log.Next(m), log.At(i + 1));
        ASSERT_EQ(log.Prev(m), log.At(i - 1));
    }
    EXPECT_EQ(log.At(kRecords), nullptr);
    EXPECT_EQ(log.At(-1), nullptr);
    EXPECT_EQ(log.FirstMessage(), log.At(0));
    EXPECT_EQ(log.LastMessage(), log.At(kRecords - 1));
    // A copy of a record is not the record.
    TZRF8Message copy = *log.At(5);
    EXPECT_EQ(log.IndexOf(&copy), -1);
    EXPECT_EQ(log.Next(&copy), nullptr);
}

TEST(MessageLog, OneChangeNoticePerBatch)
{
    TZRF8MessageLogger log;
    struct TSeen {
        bool before;
        TListChange change;
        int32_t count;
    };
    std::vector<TSeen> seen;
    log.OnChange.Before = [&](const TListChange &c) { seen.push_back({true, c, log.Count()}); };
    log.OnChange.After = [&](const TListChange &c) { seen.push_back({false, c, log.Count()}); };
    auto expectOne = [&](const TListChange &c, int32_t before, int32_t after) {
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[0].before && !seen[1].before);
        EXPECT_EQ(seen[0].change, c);
        EXPECT_EQ(seen[1].change, c);
        EXPECT_EQ(seen[0].count, before);
        EXPECT_EQ(seen[1].count, after);
        seen.clear();
    };

    log.AddMessage(received("08010012345628000500C4", 1));
    expectOne({TListChangeKind::Inserted, 0, 0}, 0, 1);
    log.AddMessageGD(received("08010012345628000500C4", 2));
    expectOne({TListChangeKind::Inserted, 1, 1}, 1, 2);
    log.AddMessage(nullptr);
    EXPECT_TRUE(seen.empty());
    std::vector<std::unique_ptr<TZRF8Message>> batch;
    for (uint32_t t = 3; t <= 5; ++t)
        batch.push_back(received("08010012345628000500C4", t));
    batch.push_back(nullptr);
    EXPECT_EQ(log.AddMessages(std::move(batch)), 5);
    expectOne({TListChangeKind::Inserted, 2, 4}, 2, 5);
    EXPECT_EQ(log.At(4)->Index, 5u);

    // Loading a file replaces the records: one notice for the old rows, one for the new.
    QTemporaryDir dir;
    const QString rfl = dir.filePath("seven.rfl");
    TZRF8MessageLogger seven;
    for (uint32_t t = 1; t <= 7; ++t)
        seven.AddMessage(received("08010012345628000500C4", t));
    ASSERT_EQ(seven.SaveToLogFile(rfl), 7);
    EXPECT_EQ(log.LoadFromFile(rfl), 7);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].change, (TListChange{TListChangeKind::Removed, 0, 4}));
    EXPECT_EQ(seen[0].count, 5);
    EXPECT_EQ(seen[1].count, 0);
    EXPECT_EQ(seen[2].change, (TListChange{TListChangeKind::Inserted, 0, 6}));
    EXPECT_EQ(seen[3].count, 7);
    seen.clear();

    log.ArrayClear();
    expectOne({TListChangeKind::Removed, 0, 6}, 7, 0);
    log.ArrayClear();
    EXPECT_TRUE(seen.empty());
}

// A run of a project's log is read straight from its text when it holds only plain "LogLine"
// elements; the records are those the parsed run gives. Any other run is refused untouched and
// goes the parsed way.
TEST(MessageLog, PlainLineRunsReadFromTheTextAsParsed)
{
    const struct {
        const char *text;
        bool plain;
    } runs[] = {
        {"<LogLine>100:Ref_0:C4:2A:08010012345628000500C4</LogLine><LogLine>101:Ref_1:01:00:099801123456FF000147</"
         "LogLine>",
         true},
        {"\n  <LogLine>100:Ref_0:C4:2A:08010012345628000500C4</LogLine>\n\t<LogLine> 7:Ref_0:01:00:0801 </LogLine>\n",
         true},
        {"<LogLine>not a line</LogLine><LogLine>   </LogLine><LogLine>5:Ref_0:01:00:0801:extra</LogLine>", true},
        {"", true},
        {"<LogLine>100:Ref_0:C4:2A:0801&amp;</LogLine>", false},
        {"<LogLine>100:Ref_0:C4:2A:08010012345628000500C4</LogLine>\r\n<LogLine>1:Ref_0:01:00:0801</LogLine>", false},
        {"<LogLine>100:Ref_0:C4:2A:0801\r0012</LogLine>", false},
        {"<!-- note --><LogLine>1:Ref_0:01:00:0801</LogLine>", false},
        {"<Other>1</Other><LogLine>1:Ref_0:01:00:0801</LogLine>", false},
        {"<LogLine Id=\"1\">1:Ref_0:01:00:0801</LogLine>", false},
        {"<LogLine/><LogLine>1:Ref_0:01:00:0801</LogLine>", false},
        {"<LogLine></LogLine>", false},
        {"<LogLine><![CDATA[1:Ref_0:01:00:0801]]></LogLine>", false},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.text);
        std::string text = r.text;
        std::vector<std::unique_ptr<TZRF8Message>> direct;
        direct.push_back(received("0801")); // what the vector held before stays
        const bool read = TZRF8MessageLogger::ReadLineRunText(text.data(), text.data() + text.size(), 44000.5, direct);
        EXPECT_EQ(read, r.plain);
        if (!read) {
            EXPECT_EQ(direct.size(), 1u);
            continue;
        }
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(r.text, std::strlen(r.text), pugi::parse_default | pugi::parse_fragment,
                                    pugi::encoding_utf8));
        std::vector<std::unique_ptr<TZRF8Message>> parsed;
        TZRF8MessageLogger::ReadXMLLineRun(doc.child("LogLine"), 44000.5, parsed);
        ASSERT_EQ(direct.size(), parsed.size() + 1);
        for (size_t i = 0; i < parsed.size(); ++i) {
            SCOPED_TRACE(i);
            const TZRF8Message &a = *direct[i + 1], &b = *parsed[i];
            EXPECT_EQ(a.RAWData, b.RAWData);
            EXPECT_EQ(a.Time, b.Time);
            EXPECT_EQ(a.TimeRef, b.TimeRef);
            EXPECT_EQ(a.RSSI, b.RSSI);
            EXPECT_EQ(a.LQI, b.LQI);
            EXPECT_EQ(a.RealTime, b.RealTime);
            EXPECT_EQ(a.DecodeState, b.DecodeState);
            EXPECT_EQ(a.MsgType, b.MsgType);
            EXPECT_EQ(a.DevID, b.DevID);
            EXPECT_EQ(std::memcmp(a.MsgData, b.MsgData, sizeof a.MsgData), 0);
        }
    }
}
