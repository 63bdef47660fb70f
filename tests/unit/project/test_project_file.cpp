#include "project/ProjectFile.h"
#include "project/ElementXml.h"
#include "project/ProjectSetup.h"
#include "radio/RadioKeys.h"
#include "radio/PacketSecurity.h"
#include "radio/Telegram.h"
#include "unit/radio_keys_fixture.h"
#include "base/DateTime.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/LinkRecord.h"
#include "model/ViewChange.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"

#include <array>
#include <map>
#include <typeinfo>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <sstream>
#include <gtest/gtest.h>

#include <numeric>
#include <sys/resource.h>
#include <sys/stat.h>

#include "TestPrint.h"

namespace {

// Devices of family 0xEE are unknown to this test's catalogue.
std::unique_ptr<TZRF8Element> testFactory(int32_t id, pugi::xml_node node, uint32_t, int32_t &readResult)
{
    if ((id >> 16) == 0xEE)
        return nullptr;
    auto e = std::make_unique<TZRF8Element>();
    e->Platny = true;
    e->ID = id;
    int objs = 0;
    for (pugi::xml_node o = node.child("Obj"); o; o = o.next_sibling("Obj"))
        ++objs;
    e->ObjNum = uint8_t(objs);
    e->CheckObjectCount(false, true, false);
    readResult = XmlReadElement(node, e.get());
    return e;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Telegrams in turn plain, hashed and encrypted with the system key, as received (with signal
// bytes), decoded into the log.
void addCodedTelegrams(TZRF8MessageLogger &log, int count)
{
    TZRF8CodecContext ctx;
    for (int i = 0; i < count; ++i) {
        TZRF8Message m;
        const uint8_t flags = i % 3 == 0 ? 0x00 : (i % 3 == 1 ? 0x20 : 0x30);
        const uint8_t t[] = {0x52, flags, 0x9A, 0x3F, uint8_t(i), 0x80, 0x11, uint8_t(i >> 4), 0x33};
        m.MsgData[0] = uint8_t(sizeof t);
        std::copy(std::begin(t), std::end(t), m.MsgData + 1);
        m.MsgType = t[0] & 0x0F;
        m.CntH = uint8_t(i);
        m.CntL = 0xC7;
        m.DecodeState = ZRF8_MSG_RQ;
        ASSERT_EQ(CompileZRF8Message(&m, ctx), ZRF8_MSG_COMP);
        std::unique_ptr<TZRF8Message> r(NewZRF8Message(uint32_t(1000 + i)));
        r->RAWData = m.RAWData + "C85A";
        DecodeRAWData(r.get(), ctx);
        ASSERT_EQ(r->DecodeState, ZRF8_DEC_OK);
        log.AddMessage(std::move(r));
    }
}

class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRadioKeys(FixtureRadioKeys());
        SetClock(&clock);
        SetPrompt(&prompt);
        TZRF8ProjectFile::SetElementFactory(testFactory);
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
    }
    void TearDown() override
    {
        TZRF8ProjectFile::SetElementFactory(nullptr);
        SetProjectFileChooser(nullptr);
        SetPrompt(nullptr);
        SetClock(nullptr);
        ClearRadioKeys();
        LngSetDocument(nullptr);
    }

    // A project with places, groups, three elements (one with passwords), settings and a log.
    std::unique_ptr<TZRF8ProjectFile> sampleProject()
    {
        auto p = std::make_unique<TZRF8ProjectFile>();
        p->Config.ProjName = QStringLiteral("Rodinný dům");
        p->Config.Owner = "Owner";
        p->Config.Version = 3;
        p->Config.Desc = {"line one", "line two"};
        p->Config.DefPass = "defpass";
        p->Config.PreferedCodePage = 1250;
        p->Config.DevNameGenerator = "%T-%N";
        p->Config.DeviceGroupName[5] = "Lights";
        p->Config.UserGroupName[2] = "Night";
        p->AddPlaceElement(0x010203, QStringLiteral("Kuchyň"));
        p->AddPlaceElement(0x020000, "Garage");
        for (int i = 0; i < 3; ++i) {
            auto owned = std::make_unique<TZRF8Element>();
            owned->ID = 0x100000 + 0x100 * i;
            TZRF8Element *e = p->Elements->Add(std::move(owned), true);
            e->Platny = true;
            e->ArrayIdent = ElementList::Real;
            e->ObjNum = uint8_t(i + 1);
            e->CheckObjectCount(false, true, false);
            // The base memory tells how many objects the device has.
            e->MemBase.Mem.assign(32, 0);
            e->MemBase.Length = 32;
            e->MemBase.Mem[24] = e->MemBase.Mem[25] = uint8_t(i + 1);
            const QByteArray cfg = QByteArray::fromHex("0011223344556677") + char(i);
            e->MemConfig.Mem.assign(cfg.begin(), cfg.end());
            e->MemConfig.Length = int32_t(cfg.size());
            e->MemConfig.State = MemState::Read;
            e->Objects->MemConfig = {uint8_t(i), 1, 2};
            if (i == 1) {
                e->Heslo = "pass-1";
                e->HesloNew = "pass-2";
                e->HesloRqSet = true;
            }
        }
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<TZRF8Message> m(NewZRF8Message(uint32_t(100 + i)));
            m->RAWData = "08010012345628000500C4";
            TZRF8CodecContext ctx;
            DecodeRAWData(m.get(), ctx);
            p->Log->AddMessage(std::move(m));
        }
        p->lastViewMode = 3;
        p->lastInfoID = 0x100000;
        return p;
    }

    TManualClock clock{1000, 46000.5};
    TScriptedPrompt prompt;
};

} // namespace

// The devices an open reads are told to the views once, when they join the project's list (a
// view then looks at every device), not one by one from the readers' threads while no view
// can see them; a change after the open is told of its device again.
TEST_F(ProjectFileTest, AnOpenTellsTheViewsOnceOfTheDevicesItRead)
{
    auto p = sampleProject();
    QTemporaryDir dir;
    const QString path = dir.filePath("told.k5c");
    ASSERT_EQ(p->SaveToFile(path), 0);

    ViewChange::TToldReader view;
    view.Mark();
    const uint32_t before = ViewChange::Count();
    TZRF8ProjectFile q;
    ASSERT_EQ(q.LoadFromFile(path), 1);
    ASSERT_EQ(q.Elements->Size(), 3);
    EXPECT_NE(ViewChange::Count(), before);
    std::vector<const TEIOClass *> told;
    EXPECT_FALSE(view.Told(told)); // the list changed: look at everything
    for (int i = 0; i < q.Elements->Size(); ++i) {
        const TZRF8Element *e = q.Elements->At(i);
        EXPECT_EQ(e->JournalEntry, 0u) << i; // never told one by one
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            EXPECT_EQ(o->JournalEntry, 0u) << i;
    }

    view.Mark();
    TZRF8Element *e = q.Elements->At(1);
    e->ZmenaZobrazeni = true; // its redraw flag
    told.clear();
    ASSERT_TRUE(view.Told(told));
    EXPECT_EQ(told, std::vector<const TEIOClass *>{e});
}

TEST_F(ProjectFileTest, PlaceTree)
{
    TZRF8ProjectFile p;
    PZRF8PlaceElement c = p.AddPlaceElement(0x010283);
    ASSERT_NE(c, nullptr);
    std::vector<std::pair<uint32_t, QString>> got;
    for (PZRF8PlaceElement x = p.Config.PlaceArray; x; x = x->Dalsi)
        got.push_back({x->ID, x->Text});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(0x010000u, QString("Section 1")));
    EXPECT_EQ(got[1], std::make_pair(0x010200u, QString("Floor 1/2")));
    EXPECT_EQ(got[2], std::make_pair(0x010283u, QString("Cabinet 1/2/3")));
    p.AddPlaceElement(0x020101, "Other");
    p.AddPlaceElement(0x010201, "Room one");
    EXPECT_EQ(p.GetProjectPlaceName(0x010201, 0xFFFFFF, false), "Room one");
    EXPECT_EQ(p.GetProjectPlaceName(0x030000, 0xFF0000, true), "(3)");
    EXPECT_EQ(PlaceFullName(p.Config.PlaceArray, 0x010201, true, false), "Section 1\rFloor 1/2\rRoom one");
    p.DeletePlaceElement(p.Config.PlaceArray); // section 1 and everything below it
    ASSERT_NE(p.Config.PlaceArray, nullptr);
    EXPECT_EQ(p.Config.PlaceArray->ID, 0x020000u);
    int left = 0;
    for (PZRF8PlaceElement x = p.Config.PlaceArray; x; x = x->Dalsi)
        ++left;
    EXPECT_EQ(left, 3);
    EXPECT_EQ(p.AddPlaceElement(0), nullptr);
}

// The places of a file come in any order and keep their texts as written, an empty one too;
// the places a file leaves out above a room get their default names.
TEST_F(ProjectFileTest, PlacesOfAFileInAnyOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("places.k5c");
    ASSERT_EQ(sampleProject()->SaveToFile(path), 0);
    QByteArray text = readAll(path);
    const qsizetype from = text.indexOf("<ProjectPlace"), to = text.lastIndexOf("</ProjectPlace>") + 15;
    ASSERT_GT(from, 0);
    text.replace(
        from, to - from,
        "<ProjectPlace Index=\"131844\">Hall</ProjectPlace><ProjectPlace Index=\"65793\"></ProjectPlace>"
        "<ProjectPlace Index=\"65536\">East wing</ProjectPlace>"
        "<ProjectPlace Index=\"131845\">Store</ProjectPlace><ProjectPlace Index=\"65794\">Bath</ProjectPlace>");
    writeFile(path, text);
    TZRF8ProjectFile q;
    ASSERT_EQ(q.LoadFromFile(path), 1);
    std::vector<std::pair<uint32_t, QString>> got;
    for (PZRF8PlaceElement x = q.Config.PlaceArray; x; x = x->Dalsi) {
        got.push_back({x->ID, x->Text});
        if (x->Dalsi) {
            EXPECT_EQ(x->Dalsi->Predchozi, x);
        }
    }
    const std::vector<std::pair<uint32_t, QString>> want = {
        {0x010000, "East wing"}, {0x010100, "Floor 1/1"}, {0x010101, ""},     {0x010102, "Bath"},
        {0x020000, "Section 2"}, {0x020300, "Floor 2/3"}, {0x020304, "Hall"}, {0x020305, "Store"}};
    EXPECT_EQ(got, want);
}

TEST_F(ProjectFileTest, TitlesAndSavedStatus)
{
    TZRF8ProjectFile p;
    EXPECT_EQ(p.GetAppTitleProjectName(), "");
    EXPECT_EQ(p.GetSavedStatus(), 0);
    p.SetChanged();
    EXPECT_EQ(p.GetAppTitleProjectName(), "*(New) - ");
    EXPECT_EQ(p.GetSavedStatus(), 5);
    p.iProjectFileName = "/x/house.v2.k5c";
    EXPECT_EQ(p.GetAppTitleProjectName(), "*house - ");
    EXPECT_EQ(p.GetAppStatusBarProjectName(), "* /x/house.v2.k5c");
    EXPECT_EQ(p.GetSavedStatus(), 3);
}

TEST_F(ProjectFileTest, AutoSaveTiming)
{
    TZRF8ProjectFile p;
    TZRF8ProjectFile::AutoSaveMode = EPFASSave;
    TZRF8ProjectFile::AutoSavePeriod = 10;
    p.AutoSaveResetTimer();
    p.SetChanged();
    clock.advance(598 * 1000);
    EXPECT_EQ(p.AutoSaveDebugString(), "{-2 s}");
    clock.advance(1000);
    EXPECT_EQ(p.AutoSaveDebugString(), "-GO-");
    EXPECT_FALSE(p.AutoSaveProcess());
    clock.advance(2000);
    EXPECT_TRUE(p.AutoSaveProcess());
    EXPECT_EQ(p.AutoSaveQuery(), EPFASSave);
    EXPECT_EQ(p.AutoSaveTimer(), 0);

    TZRF8ProjectFile::AutoSaveMode = EPFASWarnSA;
    prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(p.AutoSaveQuery(), EPFASSaveAs);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_TRUE(prompt.Calls()[0].text.contains("\"Save as\""));
    TZRF8ProjectFile::AutoSaveMode = EPFASNone;
}

TEST_F(ProjectFileTest, SaveLoadRoundTripKeepsEveryField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("house.k5c");
    auto p = sampleProject();
    ASSERT_EQ(p->SaveToFile(path), 0);
    EXPECT_TRUE(p->iSaved);
    EXPECT_EQ(p->iProjectFileName, path);
    const QByteArray text = readAll(path);
    EXPECT_FALSE(text.contains("pass-1"));
    EXPECT_FALSE(text.contains("defpass"));
    EXPECT_TRUE(text.contains("\n    <ProjectSettings>") || text.contains("\n  <ProjectSettings>"));

    TZRF8ProjectFile q;
    ASSERT_EQ(q.LoadFromFile(path), 1);
    EXPECT_TRUE(q.iSaved);
    EXPECT_TRUE(q.iAfterOpen);
    EXPECT_EQ(q.Config.ProjName, p->Config.ProjName);
    EXPECT_EQ(q.Config.Owner, "Owner");
    EXPECT_EQ(q.Config.Version, 3);
    EXPECT_EQ(q.Config.Desc, p->Config.Desc);
    EXPECT_EQ(q.Config.DefPass, "defpass");
    EXPECT_EQ(q.Config.PreferedCodePage, 1250);
    EXPECT_EQ(q.Config.DevNameGenerator, "%T-%N");
    EXPECT_EQ(q.Config.DeviceGroupName, p->Config.DeviceGroupName);
    EXPECT_EQ(q.Config.UserGroupName, p->Config.UserGroupName);
    std::vector<std::pair<uint32_t, QString>> a, b;
    for (PZRF8PlaceElement x = p->Config.PlaceArray; x; x = x->Dalsi)
        a.push_back({x->ID, x->Text});
    for (PZRF8PlaceElement x = q.Config.PlaceArray; x; x = x->Dalsi)
        b.push_back({x->ID, x->Text});
    EXPECT_EQ(a, b);
    EXPECT_EQ(q.GetLastIDValue(EPFlastViewMode, true), 3);
    EXPECT_EQ(q.GetLastIDValue(EPFlastInfoID, false), 0x100000);
    EXPECT_EQ(q.GetLastIDValue(EPFlastViewMode, false), 0); // taken once
    EXPECT_GT(q.iSavedDate, 0);
    EXPECT_EQ(q.iSavedPrevDate, 0);
    ASSERT_EQ(q.Elements->Count(15), 3);
    for (int32_t i = 0; i < q.Elements->Size(); ++i) {
        TZRF8Element *x = p->Elements->At(i), *y = q.Elements->At(i);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(y->ID, x->ID);
        EXPECT_EQ(y->Heslo, x->Heslo);
        EXPECT_EQ(y->HesloNew, x->HesloNew);
        EXPECT_EQ(y->HesloRqSet, x->HesloRqSet);
        EXPECT_EQ(y->MemConfig.Mem, x->MemConfig.Mem);
        EXPECT_EQ(y->ObjNum, x->ObjNum);
        EXPECT_EQ(y->Objects->MemConfig, x->Objects->MemConfig);
    }
    ASSERT_EQ(q.Log->Count(), 2);
    EXPECT_EQ(q.Log->LastMessage()->RAWData, p->Log->LastMessage()->RAWData);
    EXPECT_EQ(q.Log->LastMessage()->Time, 101u);
    EXPECT_TRUE(prompt.Calls().empty());

    // Saving the loaded project again records the first save time as the previous one.
    const double first = q.iSavedDate;
    clock.advance(60000);
    ASSERT_EQ(q.SaveToFile(path), 0);
    TZRF8ProjectFile r;
    ASSERT_EQ(r.LoadFromFile(path), 1);
    EXPECT_DOUBLE_EQ(r.iSavedPrevDate, first);
}

// A device is reached through the interface and the repeaters of its route; an open that lost a
// place of it would leave the device out of reach without a word. Every place, the last one
// too, comes back as saved, and an empty place stays empty.
TEST_F(ProjectFileTest, RoutesOfUpToFourRepeatersSurviveSaveAndOpen)
{
    struct Route {
        int32_t interfaceIndex;
        std::array<int32_t, 4> places;
    };
    const Route routes[] = {
        {2, {0x112233, 0x223344, 0x334455, 0x445566}}, // four repeaters
        {1, {0x0A0B0C, 0x0D0E0F, 0, 0}},               // two repeaters
        {3, {0, 0, 0, 0}},                             // another interface, no repeater
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("routes.k5c");
    auto p = sampleProject();
    ASSERT_EQ(p->Elements->Size(), int32_t(std::size(routes)));
    for (int32_t i = 0; i < p->Elements->Size(); ++i) {
        TZRF8Element *e = p->Elements->At(i);
        e->InterfaceIndex = routes[i].interfaceIndex;
        for (int k = 0; k < 4; ++k)
            e->RID.RouteID[k] = routes[i].places[size_t(k)];
    }
    ASSERT_EQ(p->SaveToFile(path), 0);

    TZRF8ProjectFile q;
    ASSERT_EQ(q.LoadFromFile(path), 1);
    ASSERT_EQ(q.Elements->Size(), int32_t(std::size(routes)));
    for (int32_t i = 0; i < q.Elements->Size(); ++i) {
        SCOPED_TRACE(i);
        const TZRF8Element *e = q.Elements->At(i);
        EXPECT_EQ(e->InterfaceIndex, routes[i].interfaceIndex);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(e->RID.RouteID[k], routes[i].places[size_t(k)]) << "place " << k;
    }
}

// The log is decoded on a worker while the devices are read: hashed and encrypted telegrams
// (system key) must come back decoded exactly as on the window thread, and the window thread's
// own key must be the one it set, not the worker's.
TEST_F(ProjectFileTest, LogDecodedWhileDevicesAreReadMatchesADecodeOnThisThread)
{
    auto p = sampleProject();
    p->Log->ArrayClear();
    ASSERT_NO_FATAL_FAILURE(addCodedTelegrams(*p->Log, 300));
    QTemporaryDir dir;
    const QString path = dir.filePath("log.k5c");
    ASSERT_EQ(p->SaveToFile(path), 0);

    // A session key of this thread, which the worker's system key must not replace.
    ASSERT_EQ(SetSessionKey(0x21, 0x9A3F45, TPassBytes{1, 2, 3, 4, 5, 6}), 0);
    std::vector<uint8_t> block(32, 0x42);
    ASSERT_EQ(EncryptBlocks(block, 0, 31), 32);

    TZRF8ProjectFile q;
    ASSERT_EQ(q.LoadFromFile(path), 1);
    ASSERT_EQ(q.Log->Count(), p->Log->Count());
    for (int32_t i = 0; i < q.Log->Count(); ++i) {
        SCOPED_TRACE(i);
        const TZRF8Message *a = p->Log->At(i), *b = q.Log->At(i);
        EXPECT_EQ(b->RAWData, a->RAWData);
        EXPECT_EQ(b->DecodeState, a->DecodeState);
        EXPECT_EQ(b->DevID, a->DevID);
        EXPECT_EQ(b->MsgType, a->MsgType);
        EXPECT_EQ(b->HashOK, a->HashOK);
        EXPECT_TRUE(std::equal(b->MsgData, b->MsgData + ZRF8_MSGDATA_SIZE, a->MsgData));
    }
    ASSERT_EQ(DecryptBlocks(block, 0, 31), 32);
    EXPECT_EQ(block, std::vector<uint8_t>(32, 0x42));
}

// A large file is parsed in pieces on several threads. Whatever the file holds, the project read
// is the one a whole parse gives: files the cut cannot be trusted with, or whose pieces do not
// parse, are read whole; the first bad ID or unreadable device ends the load where it stands.
TEST_F(ProjectFileTest, LargeFilesReadInPiecesGiveTheProjectOfAWholeRead)
{
    auto p = std::make_unique<TZRF8ProjectFile>();
    p->Elements->AddOnEnd = true;
    constexpr int kDevices = 1500;
    for (int i = 0; i < kDevices; ++i) {
        auto owned = std::make_unique<TZRF8Element>();
        owned->ID = 0x100000 + i;
        TZRF8Element *e = p->Elements->Add(std::move(owned), false);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->ObjNum = 1;
        e->CheckObjectCount(false, true, false);
        e->MemBase.Mem.assign(32, 0);
        e->MemBase.Length = 32;
        e->MemBase.Mem[24] = e->MemBase.Mem[25] = 1;
        e->MemConfig.Mem.assign(200, uint8_t(i));
        e->MemConfig.Mem[0] = uint8_t(i >> 8);
        e->MemConfig.Length = 200;
        e->MemConfig.State = MemState::Read;
        e->Objects->MemConfig = {uint8_t(i), 1, 2};
        if (i % 5 == 0)
            e->Heslo = QStringLiteral("pw%1").arg(i);
    }
    ASSERT_NO_FATAL_FAILURE(addCodedTelegrams(*p->Log, 3000));
    QTemporaryDir dir;
    const QString saved = dir.filePath("large.k5c");
    ASSERT_EQ(p->SaveToFile(saved), 0);
    const QByteArray text = readAll(saved);
    ASSERT_GT(text.size(), 1024 * 1024);
    auto withText = [&](const QByteArray &from, const QByteArray &to, int nth) {
        QByteArray t = text;
        qsizetype at = -1;
        for (int k = 0; k <= nth; ++k)
            at = t.indexOf(from, at + 1);
        EXPECT_GE(at, 0) << from.toStdString();
        return t.replace(at, from.size(), to);
    };

    struct TCase {
        const char *what;
        QByteArray file;
        int32_t result;
        int devices; // read and kept, in file order from the first
    } cases[] = {
        {"as saved", text, 1, kDevices},
        // Long enough that some cut falls inside it: that run does not parse, and the file is
        // read whole.
        {"a long comment among the devices",
         withText("<Element ", "<!-- " + QByteArray("</Element><Element>").repeated(25000) + " --><Element ", 700), 1,
         kDevices},
        {"a device's tags that do not match", withText("<ID>1002BC</ID>", "<ID>1002BC</I>", 0), EPF_LOAD_XML_ERROR, 0},
        {"a comment among the log lines", withText("<LogLine>", "<!-- </LogLine> --><LogLine>", 1500), 1, kDevices},
        {"another encoding declared", withText("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"", 0), 1, kDevices},
        {"a bad ID", withText("<ID>1002BC</ID>", "<ID>zz</ID>", 0), EPF_LOAD_BAD_ID, 0x2BC},
        {"a device that cannot be read", withText("Length=\"200\"", "Length=\"9999999\"", 1200), EPF_LOAD_ELEMENT_ERROR,
         1200},
        {"a broken end", text.left(text.size() - 400), EPF_LOAD_XML_ERROR, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what).replace(' ', '-') + ".k5c");
        writeFile(path, c.file);
        prompt.Clear();
        std::vector<int32_t> counts;
        int32_t last = -1;

        TZRF8ProjectFile q;
        const int32_t r = q.LoadFromFile(path, [&](TZRF8ProjectFile *, TEIOClass *e, int32_t i) {
            if (e)
                counts.push_back(i);
            else
                last = i;
            return 1;
        });
        ASSERT_EQ(r, c.result) << q.lastError.toStdString();
        ASSERT_EQ(q.Elements->Size(), c.devices);
        for (int i = 0; i < c.devices; ++i) {
            const TZRF8Element *x = p->Elements->At(i), *y = q.Elements->At(i);
            ASSERT_EQ(y->ID, x->ID) << i;
            ASSERT_EQ(y->MemConfig.Mem, x->MemConfig.Mem) << i;
            ASSERT_EQ(y->Heslo, x->Heslo) << i;
            ASSERT_TRUE(y->Objects) << i;
            ASSERT_EQ(y->Objects->MemConfig, x->Objects->MemConfig) << i;
        }
        if (r != 1)
            continue;
        // Asked at every device, the progress hears of every device once, in order, whichever
        // reader read it (and after a read in pieces gave way to a whole read, from where it
        // was); then once more that all are read.
        std::vector<int32_t> every(kDevices);
        std::iota(every.begin(), every.end(), 1);
        every.push_back(kDevices);
        EXPECT_EQ(counts, every) << counts.size() << " calls";
        EXPECT_EQ(last, kDevices);
        // A file read in pieces whose log is plain lines leaves the log as its text until it is
        // first used; a file read whole, or a log with anything else, is read at the open.
        EXPECT_EQ(q.Log->HasUnreadText(), std::strcmp(c.what, "as saved") == 0);
        ASSERT_EQ(q.Log->Count(), p->Log->Count());
        EXPECT_FALSE(q.Log->HasUnreadText());
        for (int32_t i = 0; i < q.Log->Count(); ++i) {
            const TZRF8Message *a = p->Log->At(i), *b = q.Log->At(i);
            ASSERT_EQ(b->RAWData, a->RAWData) << i;
            ASSERT_EQ(b->DecodeState, a->DecodeState) << i;
            ASSERT_TRUE(std::equal(b->MsgData, b->MsgData + ZRF8_MSGDATA_SIZE, a->MsgData)) << i;
            // Numbered through the runs of every reader as one log.
            ASSERT_EQ(b->Index, uint32_t(i + 1)) << i;
            ASSERT_EQ(b->FilterIndex, 0u) << i;
        }
    }
}

TEST_F(ProjectFileTest, LoadFixtures)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.k5c");
    ASSERT_EQ(sampleProject()->SaveToFile(good), 0);
    const QByteArray g = readAll(good);

    QByteArray newer = g, older = g, noCount = g, unknown = g, nonHex = g, oversized = g;
    newer.replace("<XMLDataVersion>04<", "<XMLDataVersion>05<");
    older.replace("<XMLDataVersion>04</XMLDataVersion>", "");
    noCount.replace("Count=\"3\"", "");
    unknown.replace("<ID>100100</ID>", "<ID>EE0100</ID>");
    nonHex.replace("<ID>100100</ID>", "<ID>XYZ</ID>");
    oversized.replace("<Mem01 Length=\"9\"", "<Mem01 Length=\"70000\"");
    ASSERT_NE(oversized, g);
    const QByteArray truncated = g.left(g.size() * 2 / 3);
    const QByteArray malformed = "<Data><ProgramInfo></Data>";

    const struct {
        const char *name;
        QByteArray bytes;
        int32_t result;
        int elements;       // elements in the loaded project
        bool saved;         // the loaded project counts as saved
        bool named;         // the loaded project keeps the file name
        const char *prompt; // part of the one prompt shown, or null for none
    } cases[] = {
        {"newer", newer, 1, 3, true, true, "newer version"},
        {"older", older, 1, 3, true, true, "older version"},
        {"no count", noCount, 1, 3, true, true, nullptr},
        {"unknown id", unknown, 1, 2, false, true, "not supported"},
        {"non-hex id", nonHex, EPF_LOAD_BAD_ID, 1, false, false, "ID Error (XYZ)"},
        {"oversized", oversized, EPF_LOAD_ELEMENT_ERROR, 0, false, false, "cannot be read"},
        {"truncated", truncated, EPF_LOAD_XML_ERROR, 0, false, false, "cannot be read"},
        {"malformed", malformed, EPF_LOAD_XML_ERROR, 0, false, false, "cannot be read"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString(c.name) + ".k5c");
        writeFile(path, c.bytes);
        prompt.Clear();
        int32_t progressCount = -1;
        TZRF8ProjectFile p;
        const int32_t r = p.LoadFromFile(path, [&](TZRF8ProjectFile *, TEIOClass *e, int32_t i) {
            if (!e && i > 0)
                progressCount = i;
            return 1;
        });
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(p.Elements->Count(15), c.elements) << c.name;
        EXPECT_EQ(p.iSaved, c.saved) << c.name;
        EXPECT_EQ(!p.iProjectFileName.isEmpty(), c.named) << c.name;
        if (c.prompt) {
            ASSERT_EQ(prompt.Calls().size(), 1u) << c.name;
            EXPECT_TRUE(prompt.Calls()[0].text.contains(c.prompt))
                << c.name << ": " << prompt.Calls()[0].text.toStdString();
        } else {
            EXPECT_TRUE(prompt.Calls().empty()) << c.name;
        }
        if (std::string(c.name) == "no count") {
            EXPECT_EQ(p.resultInt, 3);
        }
    }
    prompt.Clear();
    TZRF8ProjectFile missing;
    EXPECT_EQ(missing.LoadFromFile(dir.filePath("missing.k5c")), -1);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_TRUE(prompt.Calls()[0].text.contains("missing.k5c"));
}

TEST_F(ProjectFileTest, FailedOpenKeepsTheOpenProject)
{
    QTemporaryDir dir;
    TZRF8ProjectFile::InitMainProject();
    TZRF8ProjectFile *before = TZRF8ProjectFile::GetMainProject();
    before->Config.ProjName = "still here";
    const QString bad = dir.filePath("bad.k5c");
    writeFile(bad, "<Data><Elements><Element><ID>XYZ</ID></Element></Elements></Data>");
    EXPECT_EQ(TZRF8ProjectFile::OpenAsMainProject(bad), EPF_LOAD_BAD_ID);
    EXPECT_EQ(TZRF8ProjectFile::GetMainProject(), before);
    EXPECT_EQ(ProjectElements(), before->Elements.get());
    const QString good = dir.filePath("good.k5c");
    ASSERT_EQ(sampleProject()->SaveToFile(good), 0);
    EXPECT_EQ(TZRF8ProjectFile::OpenAsMainProject(good), 1);
    EXPECT_NE(TZRF8ProjectFile::GetMainProject()->Config.ProjName, "still here");
    TZRF8ProjectFile::FreeMainProject();
}

TEST_F(ProjectFileTest, FailedSaveLeavesThePreviousFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("house.k5c");
    auto p = sampleProject();
    ASSERT_EQ(p->SaveToFile(path), 0);
    const QByteArray before = readAll(path);
    p->Config.ProjName = "changed";
    p->SetChanged();

    // A folder that cannot exist (its parent is a file).
    writeFile(dir.filePath("plain"), "x");
    EXPECT_EQ(p->SaveToFile(dir.filePath("plain/house.k5c")), EPF_SAVE_WRITE_ERROR);
    EXPECT_FALSE(p->iSaved);
    EXPECT_EQ(p->iProjectFileName, path);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Error);

    // The disk fills up part-way: writes beyond 200 bytes fail.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t r = p->SaveToFile(path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r, EPF_SAVE_WRITE_ERROR);
    EXPECT_EQ(readAll(path), before);
    EXPECT_FALSE(p->iSaved);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left

    // Without the key file passwords cannot be kept: the save refuses rather than drop them.
    ClearRadioKeys();
    EXPECT_EQ(p->SaveToFile(path), EPF_SAVE_ELEMENT_ERROR);
    EXPECT_EQ(readAll(path), before);
}

// A large project's text reaches the file piece by piece while it is made: a disk that fills up
// after the first pieces (or at the first byte) still leaves the previous file as it was, and no
// temporary file beside it.
TEST_F(ProjectFileTest, ASaveCutOffPartWayLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.k5c");
    TZRF8ProjectFile p;
    p.Elements->AddOnEnd = true;
    for (int i = 0; i < 600; ++i) {
        auto owned = std::make_unique<TZRF8Element>();
        owned->ID = 0x300000 + 0x100 * i;
        TZRF8Element *e = p.Elements->Add(std::move(owned), false);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->MemConfig.Mem.assign(512, uint8_t(i));
        e->MemConfig.Length = 512;
        e->MemConfig.State = MemState::Read;
    }
    ASSERT_EQ(p.SaveToFile(path), 0);
    const QByteArray before = readAll(path);
    ASSERT_GT(before.size(), 3 * 256 * 1024); // several pieces
    p.Config.ProjName = "changed";
    p.SetChanged();

    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const rlim_t limit : {rlim_t(0), rlim_t(100), rlim_t(256 * 1024 + 10), rlim_t(before.size() - 10)}) {
        SCOPED_TRACE(limit);
        struct rlimit small = old;
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int32_t r = p.SaveToFile(path);
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(r, EPF_SAVE_WRITE_ERROR);
        EXPECT_EQ(readAll(path), before);
        EXPECT_FALSE(p.iSaved);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"large.k5c"});
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(prompt.Calls().size(), 4u);
    ASSERT_EQ(p.SaveToFile(path), 0);
    EXPECT_TRUE(readAll(path).contains("<ProjectName>changed</ProjectName>"));
}

TEST_F(ProjectFileTest, OnlyRegularFilesAreOpened)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.k5c");
    ASSERT_EQ(sampleProject()->SaveToFile(good), 0);
    const QString link = dir.filePath("link.k5c");
    ASSERT_TRUE(QFile::link(good, link));
    const QString fifo = dir.filePath("pipe.k5c");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.k5c");

    // A folder made the XML library ask for 2^63 bytes; a pipe blocked the open for good.
    const struct {
        QString path;
        int32_t result;
    } cases[] = {
        {dir.path(), EPF_LOAD_XML_ERROR},
        {dir.filePath("folder.k5c"), EPF_LOAD_XML_ERROR},
        {fifo, EPF_LOAD_XML_ERROR},
        {QStringLiteral("/dev/zero"), EPF_LOAD_XML_ERROR},
        {link, 1}, // a link to a project file is that file
    };
    for (const auto &c : cases) {
        prompt.Clear();
        TZRF8ProjectFile p;
        EXPECT_EQ(p.LoadFromFile(c.path), c.result) << c.path.toStdString();
        if (c.result == 1) {
            EXPECT_EQ(p.Elements->Count(15), 3);
            EXPECT_TRUE(prompt.Calls().empty());
            continue;
        }
        EXPECT_FALSE(p.iSaved);
        EXPECT_TRUE(p.iProjectFileName.isEmpty());
        ASSERT_EQ(prompt.Calls().size(), 1u) << c.path.toStdString();
        EXPECT_TRUE(prompt.Calls()[0].text.contains("cannot be read")) << c.path.toStdString();
    }
}

TEST_F(ProjectFileTest, PasswordsThatCannotBeReadAreNeverSavedAwaySilently)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("house.k5c");
    auto original = sampleProject();
    // A password shorter than six characters carries blank padding, which shows a wrong key.
    original->Elements->FirstElement()->Heslo = "abc";
    ASSERT_EQ(original->SaveToFile(path), 0);
    const QByteArray file = readAll(path);
    const QString question = LngText("Messages/ProjectPassDropQuestion");

    // Without the key file: the user is told on open, and a save asks before dropping them.
    ClearRadioKeys();
    {
        prompt.Clear();
        TZRF8ProjectFile p;
        ASSERT_EQ(p.LoadFromFile(path), 1);
        ASSERT_EQ(prompt.Calls().size(), 1u);
        EXPECT_EQ(prompt.Calls()[0].text, LngText("Messages/ProjectPassNoKey"));
        EXPECT_EQ(p.Config.DefPass, "");
        prompt.Clear();
        prompt.Queue(TPromptAnswer::No);
        EXPECT_EQ(p.SaveToFile(path), EPF_SAVE_PASSWORDS_KEPT);
        ASSERT_EQ(prompt.Calls().size(), 1u);
        EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Question);
        EXPECT_EQ(prompt.Calls()[0].text, question);
        EXPECT_EQ(readAll(path), file);
        EXPECT_EQ(p.iProjectFileName, path);
        EXPECT_TRUE(p.iAfterOpen);
        // Saving elsewhere would leave the passwords out as well.
        prompt.Clear();
        EXPECT_EQ(p.SaveToFile(dir.filePath("copy.k5c")), EPF_SAVE_PASSWORDS_KEPT);
        EXPECT_FALSE(QFile::exists(dir.filePath("copy.k5c")));

        // The user drops them: saved without passwords, and not asked again.
        prompt.Clear();
        prompt.Queue(TPromptAnswer::Yes);
        ASSERT_EQ(p.SaveToFile(path), 0);
        EXPECT_FALSE(readAll(path).contains("<Pass>"));
        prompt.Clear();
        ASSERT_EQ(p.SaveToFile(path), 0);
        EXPECT_TRUE(prompt.Calls().empty());
    }
    writeFile(path, file);

    // A key file with other constants: the padding gives it away.
    QFile keyFile(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    QByteArray keyText = keyFile.readAll();
    ASSERT_TRUE(keyText.contains("project_pass_mask   = 4b1d"));
    keyText.replace("project_pass_mask   = 4b1d", "project_pass_mask   = 4b1e");
    TRadioKeys wrong;
    ASSERT_EQ(wrong.ParseText(keyText), RADIOKEYS_OK);
    SetRadioKeys(wrong);
    {
        prompt.Clear();
        TZRF8ProjectFile p;
        ASSERT_EQ(p.LoadFromFile(path), 1);
        ASSERT_EQ(prompt.Calls().size(), 1u);
        EXPECT_EQ(prompt.Calls()[0].text, LngText("Messages/ProjectPassWrongKey"));
        prompt.Clear();
        EXPECT_EQ(p.SaveToFile(path), EPF_SAVE_PASSWORDS_KEPT); // the default answer is No
        EXPECT_EQ(readAll(path), file);
    }

    // With the right key file nothing is said, and a project without passwords needs no key:
    // the coded empty default password tells its length in the clear.
    SetRadioKeys(FixtureRadioKeys());
    {
        prompt.Clear();
        TZRF8ProjectFile p;
        ASSERT_EQ(p.LoadFromFile(path), 1);
        EXPECT_TRUE(prompt.Calls().empty());
        EXPECT_EQ(p.Elements->FirstElement()->Heslo, "abc");
        p.Config.DefPass.clear();
        for (TZRF8Element *e : *p.Elements) {
            e->Heslo.clear();
            e->HesloNew.clear();
            e->HesloRqSet = false;
        }
        ASSERT_EQ(p.SaveToFile(path), 0);
    }
    ASSERT_TRUE(readAll(path).contains("<DeviceDefPass>"));
    ClearRadioKeys();
    {
        prompt.Clear();
        TZRF8ProjectFile p;
        ASSERT_EQ(p.LoadFromFile(path), 1);
        EXPECT_TRUE(prompt.Calls().empty());
        EXPECT_EQ(p.SaveToFile(path), 0);
    }
}

TEST_F(ProjectFileTest, SaveQuestionAndDialog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("house.k5c");
    ASSERT_EQ(sampleProject()->SaveToFile(path), 0);
    TZRF8ProjectFile p;
    ASSERT_EQ(p.LoadFromFile(path), 1);
    EXPECT_EQ(p.FileSaveQuery(true, false), 7); // saved: nothing to ask
    p.SetChanged();
    QStringList asked;
    SetProjectFileChooser([&](const TFileDialogRequest &r) {
        asked << r.initialFile;
        return r.save ? dir.filePath("other.k5c") : QString();
    });
    prompt.Queue(TPromptAnswer::Yes); // save the changes
    prompt.Queue(TPromptAnswer::No);  // do not overwrite the opened file
    EXPECT_EQ(p.FileSaveQuery(true, false), 6);
    EXPECT_EQ(p.resultString, dir.filePath("other.k5c"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], path);
    ASSERT_EQ(prompt.Calls().size(), 2u);
    EXPECT_TRUE(prompt.Calls()[1].text.contains("house.k5c"));
    prompt.Queue(TPromptAnswer::Cancel);
    EXPECT_EQ(p.FileSaveQuery(true, false), 2);

    // Enter on the overwrite question (its default answer) saves over the opened file, with no
    // save dialog.
    asked.clear();
    prompt.Clear();
    prompt.Queue(TPromptAnswer::Yes); // save the changes; the overwrite question takes its default
    EXPECT_EQ(p.FileSaveQuery(true, false), 6);
    EXPECT_EQ(prompt.Calls().size(), 2u);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ProjectFileTest, LargeProjectsAreWrittenWithoutIndentation)
{
    QTemporaryDir dir;
    TZRF8ProjectFile p;
    p.Elements->AddOnEnd = true;
    for (int i = 0; i < 501; ++i) {
        auto e = std::make_unique<TZRF8Element>();
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->ID = 0x200000 + 0x100 * i;
        p.Elements->Add(std::move(e), false);
    }
    const QString path = dir.filePath("big.k5c");
    ASSERT_EQ(p.SaveToFile(path), 0);
    const QByteArray text = readAll(path);
    EXPECT_FALSE(text.contains("\n  <"));
    EXPECT_TRUE(text.contains("ASM=\"END\""));
    // The devices read join the list as one batch: a view learns of 501 rows at once.
    std::vector<std::pair<TListChange, int32_t>> before, after;
    TZRF8ProjectFile q;
    q.Elements->OnChange.Before = [&](const TListChange &c) { before.push_back({c, q.Elements->Size()}); };
    q.Elements->OnChange.After = [&](const TListChange &c) { after.push_back({c, q.Elements->Size()}); };
    ASSERT_EQ(q.LoadFromFile(path), 1);
    EXPECT_EQ(q.Elements->Count(15), 501);
    const TListChange all{TListChangeKind::Inserted, 0, 500};
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(before[0], std::make_pair(all, 0));
    EXPECT_EQ(after[0], std::make_pair(all, 501));
}

// The saved text is the file format other copies of the program read: written to the file as it
// is made, it stays byte for byte what a save wrote when it made the whole text first (the
// fixtures were written that way), indented for a small project and raw for a large one.
// Passwords are left out: every save codes them afresh.
TEST_F(ProjectFileTest, SavedTextIsByteForByteTheTextOfEarlierSaves)
{
    const auto project = [](int devices) {
        auto p = std::make_unique<TZRF8ProjectFile>();
        p->Config.ProjName = QStringLiteral("Dům <A&B> \"sever\" 'jih'");
        p->Config.Owner = "Owner & Co.";
        p->Config.Version = 7;
        p->Config.Desc = {"line <one>", "", "  spaces kept  "};
        p->Config.PreferedCodePage = 1250;
        p->Config.DevNameGenerator = "%T-%N";
        p->Config.DeviceGroupName[5] = "Lights & blinds";
        p->Config.UserGroupName[2] = QStringLiteral("Noc");
        p->AddPlaceElement(0x010203, QStringLiteral("Kuchyň"));
        p->AddPlaceElement(0x010000, "Ground <floor>");
        p->AddPlaceElement(0x020000, "");
        p->Elements->AddOnEnd = true;
        for (int i = 0; i < devices; ++i) {
            auto owned = std::make_unique<TZRF8Element>();
            owned->ID = 0x100000 + 0x100 * i;
            TZRF8Element *e = p->Elements->Add(std::move(owned), false);
            e->Platny = true;
            e->ArrayIdent = ElementList::Real;
            e->ObjNum = uint8_t(1 + i % 4);
            e->CheckObjectCount(false, true, false);
            e->MemBase.Mem.assign(32, uint8_t(i));
            e->MemBase.Length = 32;
            e->MemBase.Mem[24] = e->MemBase.Mem[25] = e->ObjNum;
            e->MemBase.State = MemState::Read;
            e->MemBase.ReadDate = 46000.25 + i;
            const QByteArray cfg = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF").left(1 + i % 16);
            e->MemConfig.Mem.assign(cfg.begin(), cfg.end());
            e->MemConfig.Length = int32_t(cfg.size());
            e->MemConfig.State = i % 3 ? MemState::Read : MemState::Changed;
            e->Objects->MemConfig = {uint8_t(i), 1, 2};
            e->Objects->SetSubChannel(i % 5, 3, QStringLiteral("Sub <%1> & \"x\"").arg(i));
            e->COLLECTIONSet(-1, 0x10000 + i, QStringLiteral("Sbírka %1").arg(i));
        }
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<TZRF8Message> m(NewZRF8Message(uint32_t(100 + i)));
            m->RAWData = "08010012345628000500C4";
            TZRF8CodecContext ctx;
            DecodeRAWData(m.get(), ctx);
            p->Log->AddMessage(std::move(m));
        }
        p->lastViewMode = 2;
        p->lastInfoID = 0x100100;
        p->lastInputID = 0x100200;
        return p;
    };
    // The default password is always written, coded afresh by every save.
    const auto withoutPasswords = [](const QByteArray &text) {
        static const QRegularExpression coded(QStringLiteral("<DeviceDefPass>[0-9A-F]{28}</DeviceDefPass>"));
        return QString::fromUtf8(text).replace(coded, QStringLiteral("<DeviceDefPass>*</DeviceDefPass>")).toUtf8();
    };
    // Where two texts first differ, with the text around it.
    const auto sameText = [](const QByteArray &written, const QByteArray &expected) {
        qsizetype at = 0;
        while (at < written.size() && at < expected.size() && written[at] == expected[at])
            ++at;
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_EQ(written.mid(std::max<qsizetype>(0, at - 80), 160).toStdString(),
                  expected.mid(std::max<qsizetype>(0, at - 80), 160).toStdString())
            << "first difference at byte " << at;
    };
    QTemporaryDir dir;

    // A small project: the earlier save's text in full, so a difference shows where it is.
    ASSERT_EQ(project(5)->SaveToFile(dir.filePath("small.k5c")), 0);
    const QByteArray expected = withoutPasswords(readAll(FENDRAL_FIXTURES "/project/saved-indented.k5c"));
    ASSERT_FALSE(expected.isEmpty());
    sameText(withoutPasswords(readAll(dir.filePath("small.k5c"))), expected);

    // A large one, raw, longer than a piece of the writing: the earlier save's text by its size
    // and hash (365 kB).
    ASSERT_EQ(project(520)->SaveToFile(dir.filePath("large.k5c")), 0);
    const QByteArray large = withoutPasswords(readAll(dir.filePath("large.k5c")));
    EXPECT_FALSE(large.contains("\n"));
    EXPECT_EQ(large.size(), 365257);
    EXPECT_EQ(QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex(),
              "2c9f24a0037db90ee6c394fa8567de58b143d87220cece2b29a7aaa1e277faaf");

    // Around the edges (no device: an empty "Elements"; the last indented size and the first
    // raw one) the text is the library's own writing of the document it holds.
    for (const int devices : {0, 1, 500, 501}) {
        SCOPED_TRACE(devices);
        const QString path = dir.filePath(QStringLiteral("edge-%1.k5c").arg(devices));
        ASSERT_EQ(project(devices)->SaveToFile(path), 0);
        const QByteArray text = readAll(path);
        pugi::xml_document doc;
        ASSERT_TRUE(
            doc.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default | pugi::parse_declaration));
        std::ostringstream again;
        if (devices <= 500)
            doc.save(again, "  ", pugi::format_indent, pugi::encoding_utf8);
        else
            doc.save(again, "", pugi::format_raw, pugi::encoding_utf8);
        sameText(text, QByteArray::fromStdString(again.str()));
        EXPECT_EQ(text.contains("\n  <Elements"), devices <= 500);
    }

    // A save whose progress lets a device join on the way: the 501 devices written are raw, as
    // a text of 501 devices is.
    auto p = project(500);
    const auto addOne = [&p](TZRF8ProjectFile *, TEIOClass *, int32_t written) {
        if (written == 10) {
            auto owned = std::make_unique<TZRF8Element>();
            owned->ID = 0x2F0000;
            TZRF8Element *e = p->Elements->Add(std::move(owned), false);
            e->Platny = true;
            e->ArrayIdent = ElementList::Real;
        }
        return 1;
    };
    const QString grown = dir.filePath("grown.k5c");
    ASSERT_EQ(p->SaveToFile(grown, addOne), 0);
    const QByteArray text = readAll(grown);
    EXPECT_FALSE(text.contains("\n"));
    EXPECT_EQ(text.count("<Element "), 501);
    EXPECT_TRUE(text.contains("<ID>2F0000</ID>"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default | pugi::parse_declaration));
    std::ostringstream again;
    doc.save(again, "", pugi::format_raw, pugi::encoding_utf8);
    sameText(text, QByteArray::fromStdString(again.str()));
    EXPECT_EQ(QDir(dir.path()).entryList({"grown*"}, QDir::Files), QStringList{"grown.k5c"});
}

TEST_F(ProjectFileTest, CatalogueDevicesSurviveSaveAndOpen)
{
    QTemporaryDir empty;
    InstallDeviceCatalogue();
    AppPaths::SetProgramFolder(empty.path());
    TZRF8InitElement::FillInitElements();
    InstallProjectFileReader();

    QTemporaryDir dir;
    const QString path = dir.filePath("catalogue.k5c");
    TZRF8ProjectFile p;
    for (int32_t id : {0x200120, 0x2C0010, 0xB40120}) {
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, 0x000401);
        ASSERT_NE(e, nullptr) << std::hex << id;
        e->ArrayIdent = ElementList::Real;
        p.Elements->Add(std::move(e), true);
    }
    TZRF8Element *relay = p.Elements->FirstElement();
    ASSERT_GT(relay->MemOBJName.Mem.size(), 4u);
    relay->MemOBJName.Mem[3] = 0x5A;
    relay->MemOBJName.State = MemState::Changed;
    relay->Heslo = "relay-pass";
    ASSERT_EQ(p.SaveToFile(path), 0);

    TZRF8ProjectFile q;
    ASSERT_EQ(q.LoadFromFile(path), 1);
    EXPECT_TRUE(q.iSaved);
    ASSERT_EQ(q.Elements->Count(15), 3);
    for (int32_t i = 0; i < p.Elements->Size(); ++i) {
        TZRF8Element *x = p.Elements->At(i), *y = q.Elements->At(i);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(typeid(*y), typeid(*x));
        EXPECT_EQ(y->ID, x->ID);
        EXPECT_EQ(y->ObjNum, x->ObjNum);
        EXPECT_EQ(y->Heslo, x->Heslo);
        for (int m = 0; m <= 8; ++m) {
            EXPECT_EQ(y->GetMemP(m)->Mem, x->GetMemP(m)->Mem) << std::hex << x->ID << " mem " << m;
            EXPECT_EQ(y->GetMemP(m)->State, x->GetMemP(m)->State) << std::hex << x->ID << " mem " << m;
        }
        TZRF8Object *yo = y->Objects;
        for (TZRF8Object *xo = x->Objects; xo; xo = xo->Dalsi, yo = yo->Dalsi) {
            ASSERT_NE(yo, nullptr);
            EXPECT_EQ(yo->ObjType, xo->ObjType);
            EXPECT_EQ(yo->MemConfig, xo->MemConfig);
        }
    }
    TZRF8InitElement::ClearInitElements();
    TZRF8InitElement::SetBuiltInFiller(nullptr);
    TZRF8InitElement::SetFallbackRowFinder(nullptr);
    TZRF8InitElement::SetElementFactory(nullptr);
    SetXmlElementReader(nullptr);
    AppPaths::SetProgramFolder(QString());
}

// A device found by a search keeps across save and open what the window showed: a wall switch
// whose answer gave zero IDs and channels (its type has one of each) keeps its channel, the
// refusal noted for the user, and a relay's agreeing numbers are taken as they are; a file that
// holds such zeros already (saved before the refusal) opens with the channel too.
TEST_F(ProjectFileTest, FoundDevicesKeepTheirChannelsAcrossSaveAndOpen)
{
    QTemporaryDir empty;
    InstallDeviceCatalogue();
    AppPaths::SetProgramFolder(empty.path());
    TZRF8InitElement::FillInitElements();
    InstallProjectFileReader();
    // A search answer: counts in bytes 7-8, the variant/version/build word in bytes 15-17.
    auto answer = [](int32_t id, uint8_t ids, uint8_t objs) {
        TZRF8Message m;
        m.MsgType = 0x85;
        m.DevID = uint32_t(id);
        m.MsgData[0] = 18;
        m.MsgData[7] = ids;
        m.MsgData[8] = objs;
        m.MsgData[16] = 0x01;
        return m;
    };
    TZRF8ProjectFile p;
    const TZRF8Message zeros = answer(0xBF1234, 0, 0), relayAnswer = answer(0x201B2C, 1, 2);
    std::unique_ptr<TZRF8Element> sw = TZRF8InitElement::NewElementFromSDR(0xBF1234, &zeros);
    std::unique_ptr<TZRF8Element> relay = TZRF8InitElement::NewElementFromSDR(0x201B2C, &relayAnswer);
    ASSERT_TRUE(sw && relay);
    EXPECT_EQ(sw->ObjNum, 1);
    EXPECT_TRUE(sw->BaseCountsRefused);
    EXPECT_EQ(relay->ObjNum, 2);
    EXPECT_FALSE(relay->BaseCountsRefused);
    // An older save of the same switch: its base memory all zero.
    std::unique_ptr<TZRF8Element> older = TZRF8InitElement::NewElement(0xBF1235, 0);
    ASSERT_NE(older, nullptr);
    std::fill(older->MemBase.Mem.begin(), older->MemBase.Mem.end(), uint8_t(0));
    for (auto *e : {&sw, &relay, &older}) {
        (*e)->ArrayIdent = ElementList::Real;
        p.Elements->Add(std::move(*e), true);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("found.k5c");
    ASSERT_EQ(p.SaveToFile(path), 0);

    TZRF8ProjectFile q;
    ASSERT_EQ(q.LoadFromFile(path), 1);
    const struct {
        int32_t id;
        int objs;
        bool refused;
    } expected[] = {{0xBF1234, 1, true}, {0xBF1235, 1, true}, {0x201B2C, 2, false}};
    for (const auto &x : expected) {
        SCOPED_TRACE(QString::number(x.id, 16).toStdString());
        TZRF8Element *e = q.Elements->SearchElementID(x.id, ElementList::All, true);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ObjNum, x.objs);
        int channels = 0;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            ++channels;
        EXPECT_EQ(channels, x.objs);
        EXPECT_EQ(e->BaseCountsRefused, x.refused);
    }
    EXPECT_NE(q.Elements->SearchID(0xBF1234, ElementList::Project), nullptr) << "its channel is found by ID";
    TZRF8InitElement::ClearInitElements();
    TZRF8InitElement::SetBuiltInFiller(nullptr);
    TZRF8InitElement::SetFallbackRowFinder(nullptr);
    TZRF8InitElement::SetElementFactory(nullptr);
    SetXmlElementReader(nullptr);
    AppPaths::SetProgramFolder(QString());
}

// A file whose devices' base memories give other numbers of IDs and channels than their types
// (as a writer that takes the numbers from the memory makes them) opens with the numbers it
// holds, each channel with its configuration, and saves and opens again unchanged: a relay
// of a two-channel type with four channels, an eight-channel relay with two.
TEST_F(ProjectFileTest, DevicesWhoseMemoryCountsDifferFromTheirTypeRoundTripWithTheirCounts)
{
    QTemporaryDir empty;
    InstallDeviceCatalogue();
    AppPaths::SetProgramFolder(empty.path());
    TZRF8InitElement::FillInitElements();
    InstallProjectFileReader();
    const struct {
        int32_t id;
        uint8_t ids, objs;
    } devices[] = {{0x201B2C, 1, 4}, {0x222D3E, 1, 2}};
    TZRF8ProjectFile p;
    for (const auto &d : devices) {
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(d.id, 0);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->ObjNum, d.objs) << "the type has other counts";
        e->MemBase.Mem[24] = d.ids;
        e->MemBase.Mem[25] = d.objs;
        e->MemBase.State = MemState::Read;
        e->IDNum = d.ids;
        e->ObjNum = d.objs;
        e->CheckObjectCount(true, true, false);
        int i = 0;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi, ++i) {
            o->MemConfig = {0x01, uint8_t(0x10 + i)};
            o->MemConfigState = MemState::Read;
        }
        e->ArrayIdent = ElementList::Real;
        p.Elements->Add(std::move(e), true);
    }
    QTemporaryDir dir;
    const QString first = dir.filePath("first.k5c"), second = dir.filePath("second.k5c");
    ASSERT_EQ(p.SaveToFile(first), 0);
    auto check = [&](TZRF8ProjectFile &q) {
        for (const auto &d : devices) {
            SCOPED_TRACE(QString::number(d.id, 16).toStdString());
            TZRF8Element *e = q.Elements->SearchElementID(d.id, ElementList::All, true);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->IDNum, d.ids);
            EXPECT_EQ(e->ObjNum, d.objs);
            EXPECT_FALSE(e->BaseCountsRefused);
            int i = 0;
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi, ++i) {
                EXPECT_EQ(o->Index, i);
                EXPECT_EQ(o->MemConfig, (TBytes{0x01, uint8_t(0x10 + i)})) << i;
            }
            EXPECT_EQ(i, d.objs);
        }
    };
    TZRF8ProjectFile q;
    ASSERT_EQ(q.LoadFromFile(first), 1);
    check(q);
    ASSERT_EQ(q.SaveToFile(second), 0);
    TZRF8ProjectFile r;
    ASSERT_EQ(r.LoadFromFile(second), 1);
    check(r);
    TZRF8InitElement::ClearInitElements();
    TZRF8InitElement::SetBuiltInFiller(nullptr);
    TZRF8InitElement::SetFallbackRowFinder(nullptr);
    TZRF8InitElement::SetElementFactory(nullptr);
    SetXmlElementReader(nullptr);
    AppPaths::SetProgramFolder(QString());
}

// The link records of a device come from the transmitter memory the file holds, with the states
// the file gives them, whichever reader builds the element: the project file's own (which skips
// building them from the catalogue's template) or any other, after which the catalogue built them.
TEST_F(ProjectFileTest, LinkRecordsComeFromTheTransmitterMemoryOfTheFile)
{
    QTemporaryDir empty;
    InstallDeviceCatalogue();
    AppPaths::SetProgramFolder(empty.path());
    TZRF8InitElement::FillInitElements();

    // A catalogue device with a transmitter memory, its template records replaced by the file's.
    std::unique_ptr<TZRF8Element> made;
    for (const TZRF8InitElement *x = TZRF8InitElement::FirstInitElement(); x && !made; x = x->Dalsi) {
        if (x->IsFallback() || x->IDMask == 0)
            continue;
        const int32_t id = (x->IDbits & x->IDMask & 0xFFFFFF) | ((0x35 << 8) & ~x->IDMask & 0xFFFFFF);
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, x->TempVarVerBuild());
        if (e && e->TxMemAble() && e->MemTx.Usable() >= 96)
            made = std::move(e);
    }
    ASSERT_NE(made, nullptr);
    TZRF8Element *e = made.get();
    e->ArrayIdent = ElementList::Real;
    std::fill(e->MemTx.Mem.begin(), e->MemTx.Mem.end(), uint8_t(0xFF));
    const QByteArray image = QByteArray::fromHex("0C00AB12340100FF0000000000000000" // one slot
                                                 "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF" // free
                                                 "0C00AB12350100FF0000000000000000" // two slots
                                                 "01000000000000000000000000000000"
                                                 "02000000000000000000000000000000" // deleted
                                                 "0C00AB12360100FF0000000000000000");
    std::copy(image.begin(), image.end(), e->MemTx.Mem.begin());
    e->MemTx.State = MemState::Read;
    e->UpdateTxRecMem(-2, -1);
    const std::map<int32_t, int32_t> states = {{0, TXREC_TOWR}, {32, TXREC_EDIT}, {80, TXREC_READ}};
    for (TZRF8TxRec *t = e->PrvniTx; t; t = t->Dalsi)
        if (states.count(t->Adresa))
            t->State = states.at(t->Adresa);
    auto records = [](const TZRF8Element *el) {
        std::vector<std::array<int32_t, 4>> r;
        for (const TZRF8TxRec *t = el->PrvniTx; t; t = t->Dalsi)
            r.push_back({t->Adresa, t->Delka, t->State, t->InDevice});
        return r;
    };
    const auto expected = records(e);
    ASSERT_GE(expected.size(), 3u);

    QTemporaryDir dir;
    const QString path = dir.filePath("links.k5c");
    TZRF8ProjectFile p;
    p.Elements->Add(std::move(made), true);
    ASSERT_EQ(p.SaveToFile(path), 0);

    InstallProjectFileReader();
    TZRF8ProjectFile own;
    ASSERT_EQ(own.LoadFromFile(path), 1);
    ASSERT_EQ(own.Elements->Count(15), 1);
    EXPECT_EQ(records(own.Elements->At(0)), expected);

    SetXmlElementReader([](const pugi::xml_node &node, TZRF8Element *element, int32_t format) {
        return XmlReadElement(node, element, format);
    });
    TZRF8ProjectFile other;
    ASSERT_EQ(other.LoadFromFile(path), 1);
    ASSERT_EQ(other.Elements->Count(15), 1);
    EXPECT_EQ(records(other.Elements->At(0)), expected);

    TZRF8InitElement::ClearInitElements();
    TZRF8InitElement::SetBuiltInFiller(nullptr);
    TZRF8InitElement::SetFallbackRowFinder(nullptr);
    TZRF8InitElement::SetElementFactory(nullptr);
    SetXmlElementReader(nullptr);
    AppPaths::SetProgramFolder(QString());
}

// The element as the project file writes it, without the passwords (coded afresh each time).
std::string elementText(TZRF8Element *e)
{
    pugi::xml_document doc;
    pugi::xml_node n = XmlWriteElement(doc.append_child("P"), e);
    n.remove_child("Pass");
    n.remove_child("Pass2");
    std::ostringstream os;
    n.print(os, "", pugi::format_raw);
    return os.str();
}

TEST_F(ProjectFileTest, ThousandDevicesOpenSaveAndOpenAgainLoseNoField)
{
    QTemporaryDir empty;
    InstallDeviceCatalogue();
    AppPaths::SetProgramFolder(empty.path());
    TZRF8InitElement::FillInitElements();
    InstallProjectFileReader();

    // Devices of every kind the catalogue knows, each with a serial in the bits its mask leaves.
    std::vector<const TZRF8InitElement *> entries;
    for (const TZRF8InitElement *x = TZRF8InitElement::FirstInitElement(); x; x = x->Dalsi)
        if (!x->IsFallback() && x->IDMask != 0)
            entries.push_back(x);
    ASSERT_FALSE(entries.empty());
    QTemporaryDir dir;
    TZRF8ProjectFile p;
    p.Elements->AddOnEnd = true;
    p.Config.DefPass = "abc";
    QSet<int32_t> used;
    int made = 0;
    for (int serial = 1; made < 1000 && serial < 0x1000; ++serial) {
        for (const TZRF8InitElement *x : entries) {
            const int32_t bits = (serial << 8) & ~x->IDMask & 0xFFFFFF;
            const int32_t id = (x->IDbits & x->IDMask & 0xFFFFFF) | bits;
            if (made >= 1000 || bits == 0 || used.contains(id))
                continue;
            std::unique_ptr<TZRF8Element> owned = TZRF8InitElement::NewElement(id, x->TempVarVerBuild());
            if (!owned)
                continue;
            TZRF8Element *e = p.Elements->Add(std::move(owned), false);
            used.insert(id);
            e->ArrayIdent = ElementList::Real;
            e->Heslo = made % 3 ? QStringLiteral("pw%1").arg(made) : QString();
            if (made % 7 == 0) {
                e->HesloNew = "next";
                e->HesloRqSet = true;
            }
            e->CMDIState = stCMDIDeviceLock;
            e->InterfaceIndex = made % 2;
            e->RID.RouteID[1] = 0x100000 + made;
            for (int m = 1; m <= 8; ++m) {
                TZRF8Mem *mem = e->GetMemP(m);
                if (!mem || mem->Mem.empty() || m == MemID::OBJName || m == MemID::Tx)
                    continue;
                for (size_t b = 0; b < mem->Mem.size(); ++b)
                    mem->Mem[b] = uint8_t(b * 13 + made);
                mem->State = MemState::Read;
                mem->ReadDate = 46000.5 + made;
            }
            e->NastavNazev(-1, QStringLiteral("Zařízení %1").arg(made));
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
                o->Priority = uint32_t(made + 1);
                o->MemState = {uint8_t(made), 2};
                o->MemStateState = MemState::Read;
                o->SetSubChannel(1, 0x1234 + made, "wide");
                o->SetSubChannel(2, 7, "narrow");
            }
            if (!e->CfgPlus)
                e->CfgPlus = std::make_unique<TZRF8SubChannelCache>();
            e->CfgPlus->SetValue(CfgPlusCode::RealDevice, 0x2C0000 + made, "real device");
            e->CfgPlus->SetValue(CfgPlusCode::CollectionDevice, 0x10000 + made, "collection");
            e->CfgPlus->SetValue(CfgPlusCode::CollectionChannel0 - 1, 256 + made, "channel 1");
            e->CfgPlus->SetValue(CfgPlusCode::CMDIError, int32_t(stCMDIDeviceLock), "locked");
            e->CfgPlus->SetValue(CfgPlusCode::DaliBallast0 - 3, -5 - made, "ballast");
            ++made;
        }
    }
    ASSERT_EQ(made, 1000);
    const QString first = dir.filePath("first.k5c"), second = dir.filePath("second.k5c");
    ASSERT_EQ(p.SaveToFile(first), 0);

    TZRF8ProjectFile q1, q2;
    ASSERT_EQ(q1.LoadFromFile(first), 1);
    ASSERT_EQ(q1.SaveToFile(second), 0);
    ASSERT_EQ(q2.LoadFromFile(second), 1);
    EXPECT_TRUE(prompt.Calls().empty());
    ASSERT_EQ(q1.Elements->Count(15), 1000);
    ASSERT_EQ(q2.Elements->Count(15), 1000);
    EXPECT_EQ(q2.Config.DefPass, "abc");
    for (int i = 0; i < p.Elements->Size(); ++i) {
        TZRF8Element *x = p.Elements->At(i), *y1 = q1.Elements->At(i), *y2 = q2.Elements->At(i);
        ASSERT_TRUE(y1 && y2) << i;
        const std::string original = elementText(x);
        EXPECT_EQ(elementText(y1), original) << std::hex << x->ID;
        EXPECT_EQ(elementText(y2), original) << std::hex << x->ID;
        EXPECT_EQ(typeid(*y2), typeid(*x));
        EXPECT_EQ(y2->Heslo, x->Heslo);
        EXPECT_EQ(y2->HesloNew, x->HesloNew);
        EXPECT_EQ(y2->HesloRqSet, x->HesloRqSet);
        EXPECT_EQ(y2->CfgPlus->GetValue(CfgPlusCode::RealDevice), 0x2C0000 + i);
        EXPECT_EQ(y2->CfgPlus->GetValue(CfgPlusCode::CollectionChannel0 - 1), 256 + i);
        EXPECT_EQ(y2->CfgPlus->GetValue(CfgPlusCode::DaliBallast0 - 3), -5 - i);
        EXPECT_EQ(y2->Objects->SubChannel->ObjType, 0x1234 + i);
        if (HasFailure())
            break;
    }
    TZRF8InitElement::ClearInitElements();
    TZRF8InitElement::SetBuiltInFiller(nullptr);
    TZRF8InitElement::SetFallbackRowFinder(nullptr);
    TZRF8InitElement::SetElementFactory(nullptr);
    SetXmlElementReader(nullptr);
    AppPaths::SetProgramFolder(QString());
}

// The user groups named in the project settings, the last one (group 16, index 15) among them,
// saved and opened again: every name is kept under its own number, and the settings list them so.
TEST_F(ProjectFileTest, UserGroupNamesUpToTheLastAreKeptAcrossSaveAndOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("groups.k5c");
    TZRF8ProjectFile p;
    p.Config.ProjName = "Groups";
    {
        TProjectSetupModel m(&p);
        EXPECT_TRUE(m.SetUserGroupName(0, QStringLiteral("Den")));
        EXPECT_TRUE(m.SetUserGroupName(14, QStringLiteral("Patnáct")));
        EXPECT_TRUE(m.SetUserGroupName(15, QStringLiteral("Noční <16>")));
        EXPECT_FALSE(m.SetUserGroupName(16, QStringLiteral("beyond")));
        EXPECT_TRUE(m.Close(true));
    }
    ASSERT_EQ(p.SaveToFile(path), 0);

    TZRF8ProjectFile q;
    ASSERT_EQ(q.LoadFromFile(path), 1);
    EXPECT_EQ(q.Config.UserGroupName, p.Config.UserGroupName);
    EXPECT_EQ(q.Config.UserGroupName[15], QStringLiteral("Noční <16>"));
    const QStringList items = TProjectSetupModel(&q).UserGroupItems();
    ASSERT_EQ(items.size(), 16);
    EXPECT_EQ(items.last(), QStringLiteral("15 Noční <16>"));
    EXPECT_EQ(items[14], QStringLiteral("14 Patnáct"));
}
