// Application settings and global records: internet consent and safe links, feature tests,
// debug counters, the message filter in the settings file, pop-up commands, service secrets.
#include "model/AppSetup.h"

#include "TestPrint.h"
#include "base/Codings.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Element.h"
#include "model/Object.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads a language file from the source tree, so the tests that use it need the checkout at the
// path compiled in as FENDRAL_SOURCE_DIR.
std::unique_ptr<pugi::xml_document> LoadLanguage(const char *file)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const QString path = QStringLiteral(FENDRAL_SOURCE_DIR "/lang/") + QLatin1String(file);
    // EXPECT and not ASSERT, because ASSERT only works in functions returning void. After a failed
    // load the test is marked as failed but goes on with a document that is still not null.
    EXPECT_TRUE(doc->load_file(path.toUtf8().constData())) << path.toStdString();
    return doc;
}

// Resets the global records around each test and records what would be opened.
class AppSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings, prompt, opener and attention hook are global to the process, so each one is
        // replaced here before the test body runs.
        AppSetup = TAppSetup();
        SetPrompt(&prompt);
        // Nothing is really opened: the address is noted first and then openerWorks is returned,
        // so a simulated failure still leaves its entry in opened.
        SetShellOpener([this](const QString &url) {
            opened.push_back(url);
            return openerWorks;
        });
        SetAttentionRequest([this] { ++attention; });
        LngSetDocument(LoadLanguage("EN.lng"));
    }
    // The hooks point into this fixture object, which gtest destroys after the test. They must be
    // withdrawn here, or a later call would reach a dead prompt or a dangling this.
    void TearDown() override
    {
        SetPrompt(nullptr);
        SetShellOpener(nullptr);
        SetAttentionRequest(nullptr);
        LngSetDocument(nullptr);
        AppSetup = TAppSetup();
    }

    TScriptedPrompt prompt;
    std::vector<QString> opened;
    // The result the fake opener reports. Set it to false to play a desktop that cannot open the
    // link.
    bool openerWorks = true;
    int attention = 0;
};

TEST_F(AppSetupTest, AccessToWebIsAnExactComparison)
{
    // Only the exact upper-case words give 0 and 2. Lower case or a trailing blank falls back to
    // 1, so a mistyped setting leads to a question and neither to silent access nor to a silent
    // block.
    const std::pair<const char *, int> reads[] = {{"NO", 0},  {"YES", 2}, {"ASK", 1}, {"", 1},
                                                  {"yes", 1}, {"no", 1},  {"YES ", 1}};
    for (auto [text, expected] : reads) {
        AppSetup.AccessToInternet = QString::fromLatin1(text);
        EXPECT_EQ(AppSetup.GetAccessToWeb(), expected) << text;
    }
    // Numbers outside 0 to 2 are stored as ASK, the same fallback as in reading.
    const std::pair<int, const char *> writes[] = {{0, "NO"}, {2, "YES"}, {1, "ASK"}, {7, "ASK"}, {-1, "ASK"}};
    for (auto [n, expected] : writes) {
        AppSetup.SetAccessToWeb(n);
        EXPECT_EQ(AppSetup.AccessToInternet, QString::fromLatin1(expected)) << n;
    }
}

TEST(SafeLinks, OnlyHttpHttpsAndMailto)
{
    // The scheme may be in any letter case, blanks around the address are tolerated, and a port or
    // a numeric host is fine.
    const char *accepted[] = {
        "http://example.com",        "https://example.com/doc/manual.pdf?x=1#p2",
        "HTTPS://EXAMPLE.COM/",      "mailto:service@example.com",
        "  https://example.com/a  ", "http://127.0.0.1:8080/update.txt",
    };
    for (const char *u : accepted)
        EXPECT_FALSE(SafeLinkUrl(QString::fromLatin1(u)).isEmpty()) << u;
    const char *refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/",
        "data:text/html,x",
        "/usr/bin/xterm",
        "../secret.txt",
        "manual.pdf",
        "www.example.com",
        "calc.exe",
        "http://",
        "http:///path",
        "mailto:",
        "http://exa mple.com/",
        "https://example.com/a b",
        "rm -rf ~; http://x",
        "$(reboot)",
        "`id`",
        "http://example.com/\nrm",
        "smb://host/share",
        "\\\\host\\share",
        "C:\\Windows\\system32\\cmd.exe",
    };
    for (const char *u : refused)
        EXPECT_TRUE(SafeLinkUrl(QString::fromLatin1(u)).isEmpty()) << u;
}

TEST_F(AppSetupTest, OpenUrlFollowsTheConsentSetting)
{
    const QString url = QStringLiteral("https://example.com/manual");

    AppSetup.AccessToInternet = QStringLiteral("NO");
    // OpenURL has three results: 1 when the link was opened, 0 when the NO setting blocked it, and
    // -1 when the link was refused, the user declined or the opener failed.
    EXPECT_EQ(AppSetup.OpenURL(url), 0);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Warning);
    EXPECT_EQ(prompt.Calls()[0].caption, "Internet access");
    EXPECT_TRUE(prompt.Calls()[0].text.contains(url));
    // The warning text has a %u placeholder for the address; it must be filled in before the text
    // is shown.
    EXPECT_FALSE(prompt.Calls()[0].text.contains("%u"));
    EXPECT_EQ(attention, 1);

    // "NO" still lets the user write a mail.
    EXPECT_EQ(AppSetup.OpenURL("mailto:service@example.com"), 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "mailto:service@example.com");
    // Still the one warning from the web link: the mail caused neither a warning nor a question.
    EXPECT_EQ(prompt.Calls().size(), 1u);

    // ASK (and anything unknown) asks; only Yes opens.
    opened.clear();
    prompt.Clear();
    for (const char *setting : {"ASK", "", "yes"}) {
        AppSetup.AccessToInternet = QString::fromLatin1(setting);
        // The answer has to be queued before the call, since OpenURL asks and evaluates the reply
        // before it returns.
        prompt.Queue(TPromptAnswer::No);
        EXPECT_EQ(AppSetup.OpenURL(url), -1) << setting;
        prompt.Queue(TPromptAnswer::Yes);
        EXPECT_EQ(AppSetup.OpenURL(url), 1) << setting;
    }
    // Three settings with two calls each make 6 questions, of which the 3 answered with Yes opened
    // the link.
    EXPECT_EQ(prompt.Calls().size(), 6u);
    EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Question);
    EXPECT_TRUE(prompt.Calls()[0].text.contains(url));
    EXPECT_EQ(opened.size(), 3u);
    // The headless prompt's default answer must not open anything.
    SetPrompt(nullptr);
    EXPECT_EQ(AppSetup.OpenURL(url), -1);
    SetPrompt(&prompt);

    // YES opens without a question.
    opened.clear();
    prompt.Clear();
    AppSetup.AccessToInternet = QStringLiteral("YES");
    EXPECT_EQ(AppSetup.OpenURL(url), 1);
    EXPECT_EQ(opened, std::vector<QString>{url});
    EXPECT_TRUE(prompt.Calls().empty());

    // A desktop that cannot open the link is a failure, not a success.
    openerWorks = false;
    EXPECT_EQ(AppSetup.OpenURL(url), -1);
}

TEST_F(AppSetupTest, OpenUrlRefusesEverythingElseWithoutAsking)
{
    // With YES no consent stands in the way, so a refusal below can only come from the check of
    // the link itself.
    AppSetup.AccessToInternet = QStringLiteral("YES");
    for (const char *u : {"", "file:///etc/passwd", "javascript:alert(1)", "../../bin/sh", "xterm -e sh",
                          "http://a.com/;$(id)`id` x"}) {
        EXPECT_EQ(AppSetup.OpenURL(QString::fromLatin1(u)), -1) << u;
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(prompt.Calls().empty());
}

TEST_F(AppSetupTest, FeatureTests)
{
    EXPECT_FALSE(IsDbgFcnEnabled());
    EXPECT_FALSE(IsDbgModeEnabled());
    EXPECT_FALSE(IsBetaFcnEnabled());
    // Bit 0x200 is there in every case tested. The argument true adds 0x008, and the developer
    // functions add 0x001, which gives 0x209 further down.
    EXPECT_EQ(VirtualAvailableMask(false), 0x200);
    EXPECT_EQ(VirtualAvailableMask(true), 0x208);
    EXPECT_TRUE(IsVirtualAvailable(0x200));
    EXPECT_FALSE(IsVirtualAvailable(0x008));
    EXPECT_FALSE(IsVirtualAvailable(0x001));
    // Debug mode alone does not bring the beta functions; the developer value set below switches
    // on all three tests even with DbgMode off.
    AppSetup.DbgMode = true;
    EXPECT_TRUE(IsDbgModeEnabled());
    EXPECT_FALSE(IsBetaFcnEnabled());
    AppSetup.DbgMode = false;
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    EXPECT_TRUE(IsDbgFcnEnabled());
    EXPECT_TRUE(IsDbgModeEnabled());
    EXPECT_TRUE(IsBetaFcnEnabled());
    EXPECT_EQ(VirtualAvailableMask(true), 0x209);
    EXPECT_TRUE(IsVirtualAvailable(0x001));
    AppSetup.DbgFcnEn = 0x100; // other bits are not the developer functions
    EXPECT_FALSE(IsDbgFcnEnabled());
}

TEST(DebugCounters, CountResetAndText)
{
    // The counters are global and survive from test to test, so all 32 are cleared first. The
    // argument is a bit mask, with bit n standing for counter n.
    DebugCountersReset(0xFFFFFFFF);
    for (int i = 0; i < 1234; ++i)
        DebugCounterInc(0);
    // The text shows only the last three digits, 1234 becoming 234, while the counter itself keeps
    // the full value.
    EXPECT_EQ(DebugCountersStr(1), "RT=234 ");
    EXPECT_EQ(DebugCounter(0), 1234);
    DebugCounterInc(16);
    for (int i = 0; i < 5; ++i)
        DebugCounterInc(20);
    DebugCounterInc(-1); // out of range: ignored
    DebugCounterInc(32);
    SetAutoSaveDebugText([] { return QStringLiteral("on/30"); });
    // The mask picks counters 1, 16, 17 and 20, and they are printed in ascending order whatever
    // order the bits are written in. Number 17 shows the text of the callback instead of a count,
    // and 20 has no name, so its index appears in brackets.
    EXPECT_EQ(DebugCountersStr((1u << 16) | (1u << 17) | (1u << 20) | 2u), "RTGTR=0 PSC=1 AST=on/30 [20]=5 ");
    SetAutoSaveDebugText(nullptr);
    EXPECT_EQ(DebugCountersStr(1u << 17), "AST= ");
    // Mask 1 clears counter 0 only; counter 20 keeps its 5 until the full mask is used.
    DebugCountersReset(1);
    EXPECT_EQ(DebugCounter(0), 0);
    EXPECT_EQ(DebugCounter(20), 5);
    DebugCountersReset(0xFFFFFFFF);
    EXPECT_EQ(DebugCounter(20), 0);
}

TEST(MessageFilter, SaveAndLoadRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Fendral.ini");
    TZRF8Filter f;
    f.Clear();
    f.RefreshFilter = true;
    f.CFGI = 0x5A;
    f.CFGI_Enabled = true;
    // Two entries per list, so that the numbered keys and the stored length are tested beyond
    // index 0.
    f.MsgType = {0x12, 0xFF};
    f.MsgTypeMask = {0xF0, 0x0F};
    f.MsgType_Enabled = true;
    f.DevID = {0x123, 0xABCDEF};
    f.DevIDMask = {0xFFFFFF, 0xFF0000};
    f.DevID_Enabled = true;
    f.WhiteList = "not kept";
    {
        // The inner block ends the first TIniFile before the file is opened again, so the checks
        // below read what UpdateFile wrote to disk and not values left in memory.
        TIniFile ini(path);
        // Saving has to drop old keys of the section. Otherwise entries of a formerly longer list
        // would stay behind.
        ini.WriteString("ViewFilter", "Stale", "gone after saving");
        EXPECT_EQ(f.SaveToInitFile(ini, ""), 1);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile ini(path);
    // IDs are stored as six hex digits with leading zeros, so 0x123 becomes 000123, and the key
    // ends with the index of the entry.
    EXPECT_EQ(ini.ReadString("ViewFilter", "DevID0", ""), "000123");
    EXPECT_EQ(ini.ReadString("ViewFilter", "DevIDMask1", ""), "FF0000");
    EXPECT_EQ(ini.ReadInteger("ViewFilter", "DevID_Length", -1), 2);
    EXPECT_FALSE(ini.ValueExists("ViewFilter", "Stale"));
    EXPECT_FALSE(ini.ValueExists("ViewFilter", "WhiteList"));

    TZRF8Filter g;
    g.Clear();
    EXPECT_EQ(g.LoadFromInitFile(ini, "ViewFilter"), 1);
    EXPECT_TRUE(g.RefreshFilter);
    EXPECT_EQ(g.CFGI, 0x5A);
    EXPECT_TRUE(g.CFGI_Enabled);
    EXPECT_EQ(g.MsgType, f.MsgType);
    EXPECT_EQ(g.MsgTypeMask, f.MsgTypeMask);
    EXPECT_TRUE(g.MsgType_Enabled);
    EXPECT_EQ(g.DevID, f.DevID);
    EXPECT_EQ(g.DevIDMask, f.DevIDMask);
    EXPECT_TRUE(g.DevID_Enabled);
    // The test never sets Enabled itself, yet the filter must be active after loading.
    EXPECT_TRUE(g.Enabled);
    EXPECT_TRUE(g.WhiteList.isEmpty());
}

TEST(MessageFilter, LoadsTheSectionItIsGiven)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("f.ini"));
    // The same key holds different values in two sections, so reading the wrong section shows up
    // at once.
    ini.WriteInteger("ViewFilter", "CFGI", 1);
    ini.WriteInteger("OtherFilter", "CFGI", 2);
    ini.WriteInteger("OtherFilter", "DevID_Length", 1);
    ini.WriteString("OtherFilter", "DevID0", "12zz"); // unreadable: 0
    ini.WriteBool("OtherFilter", "DevID_Enabled", true);
    ini.WriteBool("OtherFilter", "MsgType_Enabled", true); // no types: stays off
    TZRF8Filter f;
    f.LoadFromInitFile(ini, "OtherFilter");
    EXPECT_EQ(f.CFGI, 2);
    // ASSERT, because the next lines access element 0 and must not run on an empty list.
    ASSERT_EQ(f.DevID.size(), 1u);
    EXPECT_EQ(f.DevID[0], 0);
    EXPECT_EQ(f.DevIDMask[0], 0); // missing mask: default "000000"
    EXPECT_TRUE(f.DevID_Enabled);
    EXPECT_FALSE(f.MsgType_Enabled);
    EXPECT_TRUE(f.MsgType.empty());
    // The same filter object is loaded again: the lists and flags of the previous section must be
    // replaced, not merged.
    f.LoadFromInitFile(ini, "");
    EXPECT_EQ(f.CFGI, 1);
    EXPECT_TRUE(f.DevID.empty());
    EXPECT_FALSE(f.DevID_Enabled);

    // A damaged length neither allocates without end nor goes negative.
    ini.WriteInteger("Broken", "MsgType_Length", 2000000000);
    ini.WriteInteger("Broken", "DevID_Length", -5);
    f.LoadFromInitFile(ini, "Broken");
    // A length of 2000000000 in the file must be cut to at most 1000 entries; the negative one
    // below gives an empty list.
    EXPECT_LE(f.MsgType.size(), 1000u);
    EXPECT_TRUE(f.DevID.empty());
}

TEST(PopupCommands, AtMostFive)
{
    TZRF8PopupObjCmd c;
    c.Clear();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.AddCmd(QString("T%1").arg(i), QString("C%1").arg(i)), i);
    EXPECT_EQ(c.AddCmd("T5", "C5"), -1);
    EXPECT_EQ(c.CmdCount, 5);
    EXPECT_EQ(c.CmdTitle[4], "T4");
    EXPECT_EQ(c.Cmd[4], "C4");
    c.Clear();
    EXPECT_EQ(c.CmdCount, 0);
    EXPECT_TRUE(c.CmdTitle[0].isEmpty());
}

// An element that records the object commands it is asked to send.
class TCommandRecorder : public TZRF8Element {
public:
    using TZRF8Element::TZRF8Element;
    struct Sent {
        int32_t index;
        QString cmd;
        int32_t type;
    };
    std::vector<Sent> sent;
    // Replaces the base method without calling it, so nothing is sent; the arguments are kept in
    // call order for the checks.
    int32_t CmdForObject(int32_t aObjIndex, const QString &sCmd, int32_t aType) override
    {
        sent.push_back({aObjIndex, sCmd, aType});
        return 1;
    }
};

TEST(PopupCommands, ProcessSendsASingleChannelCommand)
{
    TCommandRecorder element;
    TZRF8Object channel;
    // CmdProcess reaches the element through Parent and names the channel by Index, so both must
    // be set before the call.
    channel.Parent = &element;
    channel.Index = 2;
    TZRF8PopupObjCmd c;
    c.AddCmd("Blink", "0A01");
    c.AddCmd("Empty", "");
    EXPECT_EQ(c.CmdProcess(0, &channel), 1);
    ASSERT_EQ(element.sent.size(), 1u);
    EXPECT_EQ(element.sent[0].index, 2);
    EXPECT_EQ(element.sent[0].cmd, "0A01");
    EXPECT_EQ(element.sent[0].type, 0);       // single channel
    EXPECT_EQ(c.CmdProcess(1, &channel), -1); // empty command
    EXPECT_EQ(c.CmdProcess(2, &channel), -1); // not stored
    EXPECT_EQ(c.CmdProcess(-1, &channel), -1);
    EXPECT_EQ(c.CmdProcess(0, nullptr), -1);
    // The four refused calls above sent nothing, so the count is still 1.
    EXPECT_EQ(element.sent.size(), 1u);
}

TEST(TreeMultiSelect, ReInitClearsTheRest)
{
    TZRF8TreeMultiSelectItem item;
    // Every field gets a value different from its reset value, so that one left out by ReInit
    // would be noticed.
    item.SelExtID = 7;
    item.DuplicateElement = true;
    item.Flags = 3;
    item.Status = -2;
    item.ReInit(true, nullptr);
    EXPECT_TRUE(item.Selected);
    EXPECT_EQ(item.SelExtID, 0);
    EXPECT_FALSE(item.DuplicateElement);
    EXPECT_EQ(item.Flags, 0u);
    EXPECT_EQ(item.Status, 0);
}

TEST(AnsiCodePageSetting, ReadFromTheSettingsFile)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("cp.ini"));
    // The key is missing from the new file, so the default 1250 applies.
    EXPECT_EQ(LoadAnsiCodePageSetting(ini), 1250);
    ini.WriteInteger("AppSetup", "AnsiCodePage", 1251);
    EXPECT_EQ(LoadAnsiCodePageSetting(ini), 1251);
    // Loading also switches the conversion in use: byte C0 is the Cyrillic capital A, U+0410, in
    // code page 1251, but a different letter in 1250.
    EXPECT_EQ(AnsiToStr("\xC0"), QString(QChar(0x0410)));
    ini.WriteInteger("AppSetup", "AnsiCodePage", 65001);
    // 65001 is the number of UTF-8, which is not taken as an ANSI code page, so the setting falls
    // back to 1250. This also leaves the global conversion on the default for later tests.
    EXPECT_EQ(LoadAnsiCodePageSetting(ini), 1250);
    EXPECT_EQ(AnsiCodePage(), 1250);
}

TEST(ServiceSecrets, ComeFromTheSettingsFile)
{
    TIniFile ini(QStringLiteral(FENDRAL_FIXTURES "/service.ini"));
    TServiceSecrets s;
    // Nothing configured: no text is the password and no text is a code word.
    EXPECT_FALSE(s.IsServicePassword(""));
    EXPECT_EQ(s.CodeOf(""), TServiceCode::None);
    s.LoadFromIni(ini);
    // The expected words are read from the same file the object loads, so the test repeats none of
    // them and follows changes to the fixture.
    const QString password = ini.ReadString("Service", "Password", "");
    ASSERT_FALSE(password.isEmpty());
    EXPECT_TRUE(s.IsServicePassword(password));
    EXPECT_FALSE(s.IsServicePassword(password.toLower())); // letter case counts
    EXPECT_FALSE(s.IsServicePassword(""));
    const std::pair<const char *, TServiceCode> words[] = {
        {"FWViewOnly", TServiceCode::FWViewOnly},   {"Developer", TServiceCode::Developer},
        {"DaliBeta", TServiceCode::DaliBeta},       {"RfChart", TServiceCode::RfChart},
        {"Partner", TServiceCode::Partner},         {"NoService", TServiceCode::NoService},
        {"ShowFolders", TServiceCode::ShowFolders}, {"ShowPangrams", TServiceCode::ShowPangrams},
    };
    for (auto [key, code] : words) {
        const QString word = ini.ReadString("Service", key, "");
        // A key missing from the fixture stops the test here and is named in the message, instead
        // of surfacing as a puzzling wrong code below.
        ASSERT_FALSE(word.isEmpty()) << key;
        EXPECT_EQ(s.CodeOf(word), code) << key;
        // Code words ignore letter case, in contrast to the password checked above.
        EXPECT_EQ(s.CodeOf(word.toLower()), code) << key; // typed in lower case
    }
    EXPECT_EQ(s.CodeOf("something else"), TServiceCode::None);
    EXPECT_EQ(s.CodeOf(""), TServiceCode::None);
}

} // namespace
