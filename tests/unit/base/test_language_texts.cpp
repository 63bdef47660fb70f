#include "base/LanguageTexts.h"

#include <QDir>
#include <functional>
#include <future>
#include <thread>
#include <QDirIterator>
#include <QSet>
#include <gtest/gtest.h>

#include "TestPrint.h"

namespace {

std::unique_ptr<pugi::xml_document> LoadDoc(const QString &path)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result r = doc->load_file(path.toUtf8().constData());
    EXPECT_TRUE(r) << path.toStdString() << ": " << r.description();
    return doc;
}

// Installs the fixture as the current language document for one test.
class LngLib : public ::testing::Test {
protected:
    void SetUp() override { LngSetDocument(LoadDoc(QStringLiteral(FENDRAL_FIXTURES "/lng/paths.lng"))); }
    void TearDown() override { LngSetDocument(nullptr); }
};

struct TLookupCase {
    const char *path;
    const char *expected;
};

} // namespace

TEST_F(LngLib, LookupTable)
{
    const QString z200(200, 'Z');
    const TLookupCase cases[] = {
        // found, at any depth, the first in document order
        {"Base/Config/Channel", "Base/Config/Channel"},
        {"Config/Channel", "Base/Config/Channel"},
        {"NoConnect", "Messages/NoConnect"},
        {"Dash/MakroType42-p", "Dash/MakroType42-p"},
        {"Czech", "Žluťoučký kůň"},
        {"Base/Config/Commented", "Base/Config/Commented"},
        {"Base/Config/Cdata", "a < b"},
        // missing, and missing hints
        {"Base/Unknown", "???"},
        {"Base/UnknownHint", ""},
        {"HintBase/Unknown", ""},
        {"Base/unknownhint", "???"},          // "Hint" is case-sensitive
        {"Base/ShownHint", "Base/ShownHint"}, // a hint that exists is shown
        // literal texts
        {"", ""},
        {"Some text", "Some text"},
        {" CfgAddr", " CfgAddr"},
        {"Base/", "Base/"},
        {"Messages/NoConnect ", "Messages/NoConnect "},
        // empty texts and source texts
        {"Base/Config/Empty", ""},
        {"Base/Config/EmptySrc", "\?\?\?(Zapnuto)"},
        // an element holding elements
        {"Base/Config/Parent", "!!!"},
        {"Base/Config/Parent/Child", "Base/Config/Parent/Child"},
        // aliases: absolute, relative with the position-5 rule
        {"Base/Config/Abs", "Messages/NoConnect"},
        {"Base/Config/X", "Base/Config/Other"},
        {"Abc/X", "TopOnly"},       // its "/" at position 4 is no cut point
        {"Abcd/X", "Abcd/TopOnly"}, // "/" at position 5 is
        {"A/B/X", "TopOnly"},       // no "/" at position 5 or later
        {"Ab/Cd/X", "Ab/Cd/TopOnly"},
        {"Base/Config/ToHint", ""}, // the alias target is a missing hint
        {"Base/Config/ToEmpty", "???"},
        // chains: three aliases resolve, a fourth does not; a loop ends
        {"Chain/A", "Chain/D"},
        {"Chain/B", "Chain/D"},
        {"Chain/A5", "???"},
        {"Chain/B5", "Chain/E5"},
        {"Chain/Loop", "???"},
    };
    for (const TLookupCase &c : cases)
        EXPECT_EQ(LngGetText(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
    // The relative alias keeps at most 200 characters of the alias text.
    EXPECT_EQ(LngGetText("Base/Config/ToLong"), "cut at 200");
    EXPECT_EQ(LngGetText("Base/Config/" + z200), "cut at 200");
}

TEST_F(LngLib, UnsafePathsNeverReachXPathAndCountAsMissing)
{
    const TLookupCase cases[] = {
        {"Base/Config/ToSpace", "???"},     // alias text with blanks and an expression
        {"Base/Config/ToPredicate", "???"}, // alias text with a predicate
        {"Base/Config/Channel[1]", "???"},
        {"Base//Channel", "???"},
        {"/Base/Config/Channel", "???"},
        {"Base/Config/Channel|//Other", "???"},
        {"Base/Config/Channel/text()", "???"},
        {"Base/*", "???"},
        {"Base/Config/@srctxt", "???"},
        {"Base/../Base/Config/Channel", "???"},
        {"Base/1x", "???"},
        {"Base/-x", "???"},
        {"Base/Kanál", "???"},
        {"Base/Config/Channel\n", "???"},
        {"Base\tHint", ""}, // still a hint: shows nothing
    };
    for (const TLookupCase &c : cases)
        EXPECT_EQ(LngGetText(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
    EXPECT_TRUE(LngIsSafePath("Base/Config/Channel"));
    EXPECT_TRUE(LngIsSafePath("_a/b-2/FC0A1V03"));
    EXPECT_FALSE(LngIsSafePath("Base/"));
    EXPECT_FALSE(LngIsSafePath(""));
}

TEST_F(LngLib, WrappersAltDefRepl)
{
    const pugi::xml_document *none = nullptr;
    // Alt: the second path when the first gives exactly a marker.
    EXPECT_EQ(LngGetTextAlt(none, "Base/Config/Parent", "Messages/NoConnect"), "Messages/NoConnect");
    EXPECT_EQ(LngGetTextAlt(none, "Base/Missing", "Base/Config/Other"), "Base/Config/Other");
    EXPECT_EQ(LngGetTextAlt(none, "Base/Config/Channel", "Base/Config/Other"), "Base/Config/Channel");
    EXPECT_EQ(LngGetTextAlt(none, "Base/MissingHint", "Base/Config/Other"), "");
    EXPECT_EQ(LngTextAlt("Base/Missing", "Base/Missing2"), "???");
    // Def: the default for markers only.
    EXPECT_EQ(LngGetTextDef(none, "Base/Missing", "def"), "def");
    EXPECT_EQ(LngGetTextDef(none, "Base/Config/Parent", "def"), "def");
    EXPECT_EQ(LngGetTextDef(none, "Base/Config/EmptySrc", "def"), "\?\?\?(Zapnuto)");
    EXPECT_EQ(LngGetTextDef(none, "Base/Config/Empty", "def"), "");
    EXPECT_EQ(LngTextDef("Base/Config/Channel", "def"), "Base/Config/Channel");
    EXPECT_EQ(LngTextDef("Base/Missing", ""), "");
    // Repl: every occurrence, left to right, the inserted text not searched again.
    EXPECT_EQ(LngGetTextRepl(none, "Repl", "%n", "5"), "5 of 5 is 5n");
    EXPECT_EQ(LngGetTextRepl(none, "Repl", "%n", "%n%n"), "%n%n of %n%n is %n%nn");
    EXPECT_EQ(LngGetTextRepl(none, "Repl", "", "x"), "%n of %n is %nn");
    EXPECT_EQ(LngGetTextRepl(none, "Repl", "%n", ""), " of  is n");
    EXPECT_EQ(LngText("Base/Config/X"), "Base/Config/Other");
}

TEST_F(LngLib, ExplicitDocumentAndNoDocument)
{
    pugi::xml_document other;
    ASSERT_TRUE(other.load_string("<L><Base><Config><Channel>Kanál</Channel></Config></Base></L>"));
    EXPECT_EQ(LngText(&other, "Base/Config/Channel"), "Kanál");
    EXPECT_EQ(LngText(&other, "Messages/NoConnect"), "???");
    EXPECT_EQ(LngChannelName(0), "Base/Config/Channel 1");
    LngSetDocument(nullptr);
    EXPECT_EQ(lngSoubor(), nullptr);
    EXPECT_EQ(LngText("Base/Config/Channel"), "???");
    EXPECT_EQ(LngText("Base/Hint"), "");
    EXPECT_EQ(LngText("plain words"), "plain words");
    EXPECT_EQ(LngChannelName(0), "Kanal 1");
    EXPECT_EQ(LngChannelName(11), "Kanal 12");
}

// Looked-up texts are kept per thread for speed; a language set anew must be read anew, on the
// thread that set it and on a thread that read the old one (a project's readers live on).
TEST(LngMemo, ALanguageSetAnewIsReadAnewOnEveryThread)
{
    auto docOf = [](const char *xml) {
        auto doc = std::make_unique<pugi::xml_document>();
        EXPECT_TRUE(doc->load_string(xml));
        return doc;
    };
    std::promise<void> switched;
    std::promise<QString> firstRead, secondRead;
    auto readAgain = switched.get_future();
    LngSetDocument(docOf("<L><Word>one</Word><Alias>@@@Word</Alias></L>"));
    std::thread reader([&] {
        firstRead.set_value(LngText("Word") + '|' + LngText("Alias"));
        readAgain.wait();
        secondRead.set_value(LngText("Word") + '|' + LngText("Alias"));
    });
    EXPECT_EQ(firstRead.get_future().get(), "one|one");
    EXPECT_EQ(LngText("Alias"), "one");
    LngSetDocument(docOf("<L><Word>two</Word><Alias>@@@Word</Alias></L>"));
    EXPECT_EQ(LngText("Word"), "two");
    EXPECT_EQ(LngText("Alias"), "two");
    switched.set_value();
    EXPECT_EQ(secondRead.get_future().get(), "two|two");
    reader.join();
    LngSetDocument(nullptr);
    EXPECT_EQ(LngText("Word"), "???");
}

TEST_F(LngLib, MinutesText)
{
    struct Case {
        int minutes;
        bool plural;
        const char *fixture;
        const char *builtIn;
    } cases[] = {
        {0, true, "-", "-"},
        {-5, false, "-", "-"},
        {1, true, "1 minuta", "1 minute"},
        {3, true, "3 minuty", "3 minutes"},
        {4, true, "4 minuty", "4 minutes"},
        {5, true, "5 minut", "5 minutes"},
        {120, true, "120 minut", "120 minutes"},
        {1, false, "1 m", "1 min."},
        {7, false, "7 m", "7 min."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LngMinutesStr(c.minutes, c.plural), QString::fromUtf8(c.fixture)) << c.minutes;
    LngSetDocument(nullptr);
    for (const Case &c : cases)
        EXPECT_EQ(LngMinutesStr(c.minutes, c.plural), QString::fromUtf8(c.builtIn)) << c.minutes;
}

TEST(LngXml, SelectChildAndForceNode)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<Root><Cfg><A><B>b</B></A></Cfg><Other><A/></Other></Root>"));
    EXPECT_STREQ(XmlSelectChild(doc, "B", "A").text().get(), "b");
    EXPECT_STREQ(XmlSelectChild(doc, "Cfg", "Cfg").name(), "Cfg");
    EXPECT_FALSE(XmlSelectChild(doc, "C", "A"));
    EXPECT_FALSE(XmlSelectChild(pugi::xml_node(), "B", "A"));
    EXPECT_FALSE(XmlSelectChild(doc, "B | //Other", "A")); // not a name: nothing selected
    EXPECT_FALSE(XmlSelectNode(doc, "//Cfg["));            // broken expression: empty, no throw
    EXPECT_STREQ(XmlSelectNode(doc, "//Cfg/A/B").name(), "B");

    // Existing: returned as is.
    pugi::xml_node b = XmlForceNode(doc, "A/B", "Cfg");
    EXPECT_STREQ(b.text().get(), "b");
    // Missing tail: created below the deepest part that exists.
    pugi::xml_node d = XmlForceNode(doc, "A/C/D", "Cfg");
    ASSERT_TRUE(d);
    EXPECT_EQ(d, XmlSelectNode(doc, "//Cfg/A/C/D"));
    // Nothing of the path exists: created below the given node, the parent is not created.
    pugi::xml_node cfg = XmlSelectNode(doc, "//Cfg");
    pugi::xml_node y = XmlForceNode(cfg, "X/Y", "Missing");
    ASSERT_TRUE(y);
    EXPECT_EQ(y.parent().parent(), cfg);
    EXPECT_FALSE(XmlSelectNode(doc, "//Missing"));
    // Refused: an empty node, names that are not plain.
    EXPECT_FALSE(XmlForceNode(pugi::xml_node(), "A", "Cfg"));
    EXPECT_FALSE(XmlForceNode(doc, "A/../E", "Cfg"));
    EXPECT_FALSE(XmlForceNode(doc, "A", "Cfg]"));
    EXPECT_FALSE(XmlSelectNode(doc, "//E"));
}

TEST(LngCache, SortedInsertReplaceAndFull)
{
    TLngCache c(2);
    EXPECT_EQ(c.itCount(), 2u);
    EXPECT_EQ(c.itMinID(), 0x7FFFFFFFu);
    EXPECT_EQ(c.itMaxID(), 0u);
    QString t = "stale";
    EXPECT_TRUE(c.TryGetText(5, t)); // empty cache: "not found" is true
    EXPECT_EQ(t, "");
    EXPECT_EQ(c.AddText(5, "five"), 0);
    EXPECT_EQ(c.AddText(3, "three"), 0); // goes before 5
    EXPECT_EQ(c.GetTextByIndex(0), "three");
    EXPECT_EQ(c.GetTextByIndex(1), "five");
    EXPECT_EQ(c.AddText(9, "nine"), -1); // full
    EXPECT_EQ(c.AddText(3, "THREE"), 0); // replacing needs no room
    EXPECT_EQ(c.GetTextByIndex(0), "THREE");
    EXPECT_EQ(c.AddText(0, "zero"), -1);
    EXPECT_TRUE(c.TryGetText(4, t));
    EXPECT_FALSE(c.TryGetText(5, t));
    EXPECT_EQ(t, "five");
    EXPECT_TRUE(c.Find(3, t));
    EXPECT_EQ(t, "THREE");
    EXPECT_FALSE(c.Find(9, t));
    EXPECT_EQ(c.GetText(9), "");
    EXPECT_EQ(c.GetTextByIndex(2), "");
    EXPECT_EQ(c.GetTextByIndex(-1), "");
    EXPECT_EQ(c.itUsed(), 2u);
    EXPECT_EQ(c.itMinID(), 3u);
    EXPECT_EQ(c.itMaxID(), 5u);

    c.Clear();
    EXPECT_EQ(c.itUsed(), 0u);
    EXPECT_EQ(c.itCount(), 2u);
    EXPECT_EQ(c.itMinID(), 0x7FFFFFFFu);
    EXPECT_FALSE(c.Find(3, t));
    EXPECT_EQ(c.AddText(9, "nine"), 0);

    EXPECT_EQ(TLngCache(-1).itCount(), 100u);
    TLngCache zero(0);
    EXPECT_EQ(zero.AddText(1, "x"), -1);
}

TEST(LngCache, OrderTableAndUnsignedIds)
{
    // Insert in a scrambled order; the records stay sorted as unsigned numbers.
    const uint32_t ids[] = {0x01010000u, 0x40000u, 0xFFFFF000u, 7u, 0x80000000u, 0x7FFFFFFFu, 0x40000u};
    TLngCache c(10);
    for (uint32_t id : ids)
        c.AddText(id, QString::number(id, 16));
    const uint32_t sorted[] = {7u, 0x40000u, 0x01010000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFF000u};
    ASSERT_EQ(c.itUsed(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.Items()[i].TextID, sorted[i]);
        EXPECT_EQ(c.GetTextByIndex(i), QString::number(sorted[i], 16));
    }
    EXPECT_EQ(c.itMinID(), 7u);
    EXPECT_EQ(c.itMaxID(), 0xFFFFF000u);
    QString t;
    EXPECT_TRUE(c.Find(0xFFFFF000u, t));
    EXPECT_FALSE(c.Find(0xFFFFFFFFu, t)); // above the range
    EXPECT_FALSE(c.Find(6u, t));          // below the range
    EXPECT_FALSE(c.Find(0x90000000u, t)); // inside the range, not there
    // The same text as the shared program cache uses: 500 records.
    EXPECT_EQ(LngTextCache().itCount(), 500u);
}

TEST_F(LngLib, CacheFromLanguageTexts)
{
    TLngCache c(3);
    QString r;
    EXPECT_EQ(c.AddFromLngDef(0x100, "Base/Config/Channel", r, "def"), 0);
    EXPECT_EQ(r, "Base/Config/Channel");
    EXPECT_EQ(c.AddFromLngDef(0x50, "Base/Missing", r, "def"), 0);
    EXPECT_EQ(r, "def");
    EXPECT_EQ(c.AddTextStr(0x200, " DG1", r), 2);
    EXPECT_EQ(r, " DG1");
    EXPECT_EQ(c.AddTextStr(0x300, "full", r), -1);
    EXPECT_EQ(r, "full"); // the caller still gets its text
    EXPECT_EQ(c.GetText(0x50), "def");
}

namespace {

// Every element path of a language file that holds text ("A/B/C" for <A><B><C>text).
void CollectTextPaths(const pugi::xml_node &node, const QString &prefix, QSet<QString> &out)
{
    bool hasElement = false;
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        hasElement = true;
        CollectTextPaths(
            child, prefix.isEmpty() ? QString::fromUtf8(child.name()) : prefix + '/' + QString::fromUtf8(child.name()),
            out);
    }
    if (!hasElement && !prefix.isEmpty())
        out.insert(prefix);
}

} // namespace

TEST(LngFiles, BothLanguageFilesLoadAndHoldTheSamePaths)
{
    QSet<QString> paths[2];
    const char *files[] = {"CZ.lng", "EN.lng"};
    for (int i = 0; i < 2; ++i) {
        auto doc = LoadDoc(QStringLiteral(FENDRAL_SOURCE_DIR "/lang/") + files[i]);
        const pugi::xml_node root = doc->document_element();
        EXPECT_STREQ(root.name(), "Language") << files[i];
        CollectTextPaths(root, QString(), paths[i]);
        // The texts this area looks up are present and plain.
        for (const char *p :
             {"Base/Config/Channel", "Base/Config/TimeSettings/UnitMinutesAbbr", "Base/Config/TimeSettings/UnitMinute1",
              "Base/Config/TimeSettings/UnitMinutes2", "Base/Config/TimeSettings/UnitMinutes5"}) {
            const QString text = LngGetText(doc.get(), QString::fromLatin1(p));
            EXPECT_FALSE(text.isEmpty() || text.startsWith("???") || text == "!!!" || text.startsWith("@@@"))
                << files[i] << ": " << p << " -> " << text.toStdString();
        }
    }
    // A text present in one language only shows "???" in the other.
    for (const QString &p : paths[0] - paths[1])
        ADD_FAILURE() << "only in CZ.lng: " << p.toStdString();
    for (const QString &p : paths[1] - paths[0])
        ADD_FAILURE() << "only in EN.lng: " << p.toStdString();
}

// The current document answers from its index; any other document through the XPath engine.
// Both must agree on every path the documents hold, at every depth, and on paths they do not.
TEST(LngIndex, AgreesWithTheXPathLookupOnEveryPath)
{
    const QString deep =
        QStringLiteral(R"(<L><A><B><C><D><E><F><G><H><I><J>deep</J></I></H></G></F></E></D></C></B></A>)"
                       R"(<J>shallow</J><Dup><X>first</X></Dup><Dup><X>second</X><Y><X>third</X></Y></Dup>)"
                       R"(<Mixed>text<Z>inner</Z></Mixed><Y><X srctxt="src"/></Y><Alias>@@@.X</Alias></L>)");
    const QString files[] = {QStringLiteral(FENDRAL_SOURCE_DIR "/lang/EN.lng"),
                             QStringLiteral(FENDRAL_SOURCE_DIR "/lang/CZ.lng"),
                             QStringLiteral(FENDRAL_FIXTURES "/lng/paths.lng"), QString()};
    for (const QString &file : files) {
        auto load = [&] {
            if (!file.isEmpty())
                return LoadDoc(file);
            auto doc = std::make_unique<pugi::xml_document>();
            EXPECT_TRUE(doc->load_string(deep.toUtf8().constData()));
            return doc;
        };
        auto reference = load();
        LngSetDocument(load());
        // Every tail of every element's chain of names, plus a few that are not there.
        QStringList paths = {"Missing", "Missing/Hint", "L/Missing", "Base/NoSuchHint", "J/J", "Y/X/X"};
        std::vector<QString> chain;
        std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element)
                    continue;
                chain.push_back(QString::fromUtf8(c.name()));
                QString tail;
                for (int k = int(chain.size()) - 1; k >= 0; --k) {
                    tail = tail.isEmpty() ? chain[size_t(k)] : chain[size_t(k)] + '/' + tail;
                    paths << tail;
                }
                walk(c);
                chain.pop_back();
            }
        };
        walk(*reference);
        for (const QString &p : paths)
            EXPECT_EQ(LngText(p), LngGetText(reference.get(), p)) << file.toStdString() << ": " << p.toStdString();
        if (file.isEmpty()) {
            EXPECT_EQ(LngText("A/B/C/D/E/F/G/H/I/J"), "deep"); // ten levels deep
            EXPECT_EQ(LngText("J"), "deep");                   // the first in document order
            EXPECT_EQ(LngText("L/J"), "shallow");
            EXPECT_EQ(LngText("Dup/X"), "first");
            EXPECT_EQ(LngText("Y/X"), "third");
            EXPECT_EQ(LngText("Mixed"), "!!!");
            EXPECT_EQ(LngText("L/Y/X"), "\?\?\?(src)");
            EXPECT_EQ(LngText("Alias"), "first"); // "@@@.X" from "Alias" is "X"
        }
        LngSetDocument(nullptr);
        EXPECT_EQ(LngText("J"), "???");
    }
}
