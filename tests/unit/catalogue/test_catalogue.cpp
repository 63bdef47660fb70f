/*
 * Checks the device catalogue from the entry text up to the lookup: texts are parsed into entries,
 * entries are written back as source lines, added by hand, from lines or from a file, and then
 * found again by device ID and version word. The catalogue and its hooks are static members of
 * TZRF8InitElement, so a test that adds entries or installs a hook opens with a CatalogueGuard to
 * start and end empty. The clock, the language document and AppSetup lie outside that guard, and
 * the tests that change them put them back by hand. The last tests cover the element factory and
 * the ID rule of the radio system.
 */
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Route.h"
#include "catalogue/Compatibility.h"
#include "catalogue/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

// Leaves an empty catalogue and no hooks behind.
struct CatalogueGuard {
    // Resetting on entry as well as on exit means a test does not depend on what ran before it in
    // the same process.
    CatalogueGuard() { Reset(); }
    ~CatalogueGuard()
    {
        Reset();
        // The program folder decides which catalogue file FillInitElements reads, so a folder left
        // set would bring the fixture rows into later tests.
        AppPaths::SetProgramFolder(QString());
    }
    // Some hooks are lambdas that capture a test's local variables by reference, and the factory
    // is a plain pointer to a local object. Left installed after the test, they would refer to
    // variables that no longer exist.
    static void Reset()
    {
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetTypeNameMaker(nullptr);
        TZRF8InitElement::SetAfterFill(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
    }
};

// A factory that writes down what it is asked and makes a base element when told to.
class TRecordingFactory final : public TElementFactory {
public:
    // The calls in the order they came, each closed by ";", so one string comparison checks their
    // number, order and arguments together.
    std::string asked;
    bool makes = false;

    std::unique_ptr<TZRF8Element> CreateElement(TZRF8InitParam &param) override
    {
        return Note("CreateElement " + Hex(param.ID) + " " + ClassName(param.ElementClassType));
    }
    std::unique_ptr<TZRF8Element> CreateElementByInit(TElementClassType ect, const TZRF8InitElement *) override
    {
        return Note("CreateElementByInit " + ClassName(ect));
    }
    std::unique_ptr<TZRF8Element> NewElement(int32_t id, uint32_t word) override
    {
        return Note("NewElement " + Hex(id) + " " + Hex(int32_t(word)));
    }
    std::unique_ptr<TZRF8Element> NewElementFromSDR(int32_t id, const TZRF8Message *) override
    {
        return Note("NewElementFromSDR " + Hex(id));
    }
    // Writes 1 through readResult so that a caller who preset another value can see that its own
    // pointer was handed through. A null pointer is accepted.
    std::unique_ptr<TZRF8Element> NewElementFromXml(int32_t id, const pugi::xml_node &, int32_t format,
                                                    int32_t *readResult) override
    {
        if (readResult)
            *readResult = 1;
        return Note("NewElementFromXml " + Hex(id) + " " + std::to_string(format));
    }
    std::unique_ptr<TZRF8Element> NewElementVirtual(int32_t id, uint32_t word, int32_t vi) override
    {
        return Note("NewElementVirtual " + Hex(id) + " " + Hex(int32_t(word)) + " " + std::to_string(vi));
    }

private:
    static std::string Hex(int32_t v) { return QString::number(v, 16).toUpper().toStdString(); }
    static std::string ClassName(TElementClassType ect)
    {
        return TZRF8InitElement::ElementClassTypeToStr(ect, false).toStdString();
    }
    // The call is written down before the result is chosen, so a request answered with null is in
    // the record too.
    std::unique_ptr<TZRF8Element> Note(const std::string &call)
    {
        asked += call + ";";
        return makes ? std::make_unique<TZRF8Element>(nullptr, ectUnknown) : nullptr;
    }
};

// The entry belongs to the caller and is in no catalogue until it is passed to AddToArray.
std::unique_ptr<TZRF8InitElement> Parse(const QString &text) { return TZRF8InitElement::CreateByStr(text); }

} // namespace

TEST(CatalogueEntry, EntryTextFieldsAndDefaults)
{
    // One row holds an entry text and the fields expected from it. The ancestor field has a test
    // of its own below and is left empty or unwritten here.
    struct Case {
        const char *text;
        TElementClassType ect;
        int32_t mask, bits;
        uint32_t vvb;
        // The fourth field of the text is split in two: the top byte is the template and the lower
        // three bytes go to vvb. $01020304 gives template 1 and 0x020304.
        int tmpl;
        uint32_t min, max;
        // This value and the three counts on the next line are packed into the seventh field, top
        // byte first. 50529024 is 0x03030300, so CMDIMode, IDNum and ObjNum are 3 and IDStep is 0;
        // $00010201 gives 0, 1, 2 and 1.
        int32_t cmdi;
        int idnum, objnum, idstep;
        const char *typeName, *description, *image, *initData;
    };
    const Case cases[] = {
        // The two-channel relay of the catalogue description.
        {"ectRelay8,$FF0000,$200000,$00000400,$000000,$00FFFF,$00010201,,*,,,;OC0S3$2=0180;OC1S3$2=0180;", ectRelay8,
         0xFF0000, 0x200000, 0x400, 0, 0, 0xFFFF, 0, 1, 2, 1, "*", "", "", ";OC0S3$2=0180;OC1S3$2=0180;"},
        // "x" range: the whole variant of field 4; the template is its top byte.
        {"ectRelay8,$FF0000,$200000,$01020304,x,x,$00010201,,*,,,;OC0=01;", ectRelay8, 0xFF0000, 0x200000, 0x020304, 1,
         0x020000, 0x02FFFF, 0, 1, 2, 1, "*", "", "", ";OC0=01;"},
        // Nothing readable: the documented defaults; bad hex and too many digits count as none.
        {"ECTTRVZ2,x,-,,$12G4,$,zz", ectTRVZ2, 0xFF0000, 0, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, "", "", "", ""},
        {"ectTqM,$123456789,$88000G", ectTqM, 0xFF0000, 0, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, "", "", "", ""},
        // Decimal numbers, an unknown class, a quoted description with commas.
        {"ectFoo,16711680,8912896,0,x,x,50529024,,*,\"a, b\",img.bmp", ectUnknown, 0xFF0000, 0x880000, 0, 0, 0, 0xFFFF,
         3, 3, 3, 0, "*", "a, b", "img.bmp", ""},
        // A last field of one character is read to the end.
        {"ectTqM,$FF0000,$880000,0,x,x,0,,*,\"d\",x", ectTqM, 0xFF0000, 0x880000, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, "*", "d",
         "x", ""},
        // A ";" before the 12th field is an ordinary field.
        {"ectTqM,$FF0000,$880000,0,;5,x,0,,*", ectTqM, 0xFF0000, 0x880000, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, "*", "", "",
         ""},
        // Fields after the 11th are skipped until one begins with ";".
        {"ectTqM,$FF0000,$880000,0,x,x,0,,*,,img,foo,;OC0=01;,x", ectTqM, 0xFF0000, 0x880000, 0, 0, 0, 0xFFFF, 0, 0, 0,
         0, "*", "", "img", ";OC0=01;,x"},
        // A quote that never closes takes the rest of the text.
        {"ectTqM,$FF0000,$880000,0,x,x,0,, Name,\"no end, here", ectTqM, 0xFF0000, 0x880000, 0, 0, 0, 0xFFFF, 0, 0, 0,
         0, " Name", "no end, here", "", ""},
        // A short text: the missing fields are not numbers.
        {"ectPCB", ectPCB, 0xFF0000, 0, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, "", "", "", ""},
    };
    for (const Case &c : cases) {
        // The checks below are the same source lines for every row, so the entry text is added to
        // a failure message to show which row it was.
        SCOPED_TRACE(c.text);
        auto e = Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(e->ElementClassType, c.ect);
        EXPECT_EQ(e->IDMask, c.mask);
        EXPECT_EQ(e->IDbits, c.bits);
        EXPECT_EQ(e->VarVerBuild, c.vvb);
        EXPECT_EQ(e->Template, c.tmpl);
        EXPECT_EQ(e->minVarVerBuild, c.min);
        EXPECT_EQ(e->maxVarVerBuild, c.max);
        EXPECT_EQ(e->CMDIMode, c.cmdi);
        EXPECT_EQ(e->IDNum, c.idnum);
        EXPECT_EQ(e->ObjNum, c.objnum);
        EXPECT_EQ(e->IDStep, c.idstep);
        EXPECT_EQ(e->TypeName, QString::fromUtf8(c.typeName));
        EXPECT_EQ(e->Description, QString::fromUtf8(c.description));
        EXPECT_EQ(e->Image, QString::fromUtf8(c.image));
        // The init data keeps its leading ";" and, being the last field, also any commas inside
        // it: ";OC0=01;,x" stays whole.
        EXPECT_EQ(e->InitDataStr, QString::fromUtf8(c.initData));
        EXPECT_FALSE(e->IsInArray());
    }
}

TEST(CatalogueEntry, AncestorNeedsTheSlashAtPositionEightOrLater)
{
    // "$123456" is seven characters long, so the slash is the eighth and both halves are read.
    auto e = Parse("ectTqM,$FF0000,$880000,0,x,x,0,$123456/$01020304,*");
    EXPECT_EQ(e->AncestorID, 0x123456);
    EXPECT_EQ(e->AncestorTempVarVerBuild, 0x01020304u);
    // Here the slash is the fourth character, and then neither half is taken, not even the
    // well-formed word after it.
    e = Parse("ectTqM,$FF0000,$880000,0,x,x,0,$12/$01020304,*");
    EXPECT_EQ(e->AncestorID, 0);
    EXPECT_EQ(e->AncestorTempVarVerBuild, 0u);
    // At most nine characters after the slash are read.
    e = Parse("ectTqM,$FF0000,$880000,0,x,x,0,1193046/$0102030405,*");
    // 1193046 is 0x123456 in decimal and also has seven digits, which puts the slash at position
    // eight again. The first nine characters of "$0102030405" are "$01020304".
    EXPECT_EQ(e->AncestorID, 0x123456);
    EXPECT_EQ(e->AncestorTempVarVerBuild, 0x01020304u);
}

TEST(CatalogueEntry, SourceLineReadsBackAndBreaksLongInitData)
{
    CatalogueGuard guard;
    auto e = Parse("ectTRData,$FF8000,$AE0000,$01010203,$010000,$01FFFF,$00040604,$123456/$00010000, Data unit,"
                   "\"Preset, night\",K5_AE.bmp,;CM0=;");
    const QString entry = e->GetEntryText();
    // The entry text has the literal joint '+' in front of the init data, because it is meant to
    // stand inside a quoted string of a source line. The description keeps its quotes since it
    // holds a comma.
    EXPECT_EQ(entry, "ectTRData,$FF8000,$AE0000,$01010203,$010000,$01FFFF,$00040604,$123456/$00010000, Data unit,"
                     "\"Preset, night\",K5_AE.bmp,'+';CM0=;");
    // The source-line form without its literal joints is the entry text again.
    auto back = Parse(QString(entry).remove(QStringLiteral("'+'")));
    // The joint has to go first: CreateByStr reads the bare entry text, in which '+' would be
    // ordinary characters.
    EXPECT_EQ(back->GetEntryText(), entry);
    EXPECT_EQ(back->Description, "Preset, night");
    EXPECT_EQ(back->AncestorID, 0x123456);

    // Macros: date from the clock, preset number, firmware; long init data in 230-character
    // pieces, a new source line once 936 characters are on the line.
    TManualClock clock(0, 46000.75); // 9.12.2025
    SetClock(&clock);
    // Each group is 22 characters long, so the loop stops at 137 groups or 3014 characters. That
    // needs at least 14 pieces of 230 and is enough for several source lines.
    QString init;
    for (int i = 0; init.size() < 3000; ++i)
        init += QStringLiteral(";OC%1=0102030405060708;").arg(i % 16, 1, 16);
    e->InitDataStr = init;
    // The macros are filled from the entry's own word $01010203: the top byte gives Preset1 and
    // the two low bytes give FW02,03.
    const QString line = e->GetCodeStr("{%D %P%F} x", true);
    // The clock is a local object, so it is taken out as soon as the line is made and before any
    // check.
    SetClock(nullptr);
    EXPECT_TRUE(line.startsWith("{09.12.2025 Preset1 FW02,03} x CreateByStr('ectTRData,$FF8000,"))
        << line.toStdString();
    // The line is written with a capital True, the form that AddByLine parses without adding.
    EXPECT_TRUE(line.endsWith("',True);"));
    const QString joint = QStringLiteral("' \r\n") + QString(16, QLatin1Char(' ')) + QStringLiteral("+'");
    EXPECT_GE(line.count(joint), 3);
    // The limit of 936 is not a hard one: a piece begun just below it still goes on the same line,
    // so a line may be longer by one piece of 230 and a few characters of joint.
    for (const QString &l : line.split(QStringLiteral("\r\n")))
        EXPECT_LE(l.size(), 936 + 230 + 4);
    // Cuts the init data out of the line: 10 is the length of "K5_AE.bmp," and the 8 characters
    // chopped next are "',True);". With both kinds of joint removed, what is left must be the
    // original string, so no character was lost or doubled at a break.
    QString pieces = line.mid(line.indexOf(QStringLiteral("K5_AE.bmp,")) + 10);
    pieces.chop(8);
    EXPECT_EQ(pieces.remove(joint).remove(QStringLiteral("'+'")), init);
}

TEST(CatalogueEntry, TransmitterInitDataFromChannelWords)
{
    struct Case {
        // One word per channel, in order; unused places are 0.
        uint32_t ch[4];
        const char *init;
        int idnum;
    };
    // A word whose last byte is 0 is written with six digits, so 0x50D00600 becomes 50D006 while
    // 0x60D0000F keeps all eight. The closing DM3S3 part depends on the number of channels: 1, 3
    // and 4 channels give 40, 80 and A0, which is 0x20 times the number plus one.
    const Case cases[] = {
        {{0x60D0000F, 0, 0, 0}, ";OC0=60D0000F;DM3S3$43=..4000;", 1},
        {{0x62D0000C, 0x62D0000C, 0x62D0000C, 0}, ";OC0=62D0000C;OC1=62D0000C;OC2=62D0000C;DM3S3$83=..8000;", 3},
        {{0x50D00600, 0, 0, 0}, ";OC0=50D006;DM3S3$43=..4000;", 1},
        {{0x4DD80D00, 0x68D00100, 0x5CD00700, 0x19000E00},
         ";OC0=4DD80D;OC1=68D001;OC2=5CD007;OC3=19000E;DM3S3$A3=..A000;",
         4},
        {{0x11111111, 0, 0x22222222, 0}, ";OC0=11111111;DM3S3$43=..4000;", 1}, // a 0 ends the chain
        {{0, 0x11111111, 0, 0}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.init);
        TZRF8InitElement e(ectButton4, 0xFF0000, 0x400000, 0, "*");
        // Checked before GenerateTxInit runs, so these two values come from the constructor alone.
        EXPECT_EQ(e.CMDIMode, cmdiTxOnly);
        EXPECT_EQ(e.maxVarVerBuild, 0xFFFFu);
        e.GenerateTxInit(c.ch[0], c.ch[1], c.ch[2], c.ch[3]);
        EXPECT_EQ(e.InitDataStr, QString::fromLatin1(c.init));
        // Both counts follow the words used up to the first 0. A 0 in the first place gives no
        // init data at all and leaves both counts at 0.
        EXPECT_EQ(e.IDNum, c.idnum);
        EXPECT_EQ(e.ObjNum, c.idnum);
    }
    TZRF8InitElement e(ectTqM, 0xFF0000, 0x880000, 0, "*");
    e.AddObj(0x12, "01");
    EXPECT_EQ(e.InitDataStr, ";OC12=01;");
    // Object numbers begin at 0, so adding object 0x12 means 0x13 objects, even though the lower
    // ones have no init data.
    EXPECT_EQ(e.ObjNum, 0x13);
}

TEST(CatalogueEntry, StepsAvailabilityGroupsAndVariants)
{
    TZRF8InitElement e(ectRelay8, 0xFF0000, 0x200000, 0, "*");
    // Without a step of its own an entry takes IDNum rounded up to a power of two: 3 gives 4, 5
    // gives 8 and 17 gives 32. Zero gives 1, and so does 200, which lies above the largest step of
    // 128.
    const std::pair<int, int> steps[] = {{0, 1},   {1, 1},   {2, 2},     {3, 4},  {5, 8},
                                         {16, 16}, {17, 32}, {128, 128}, {200, 1}};
    for (auto [num, step] : steps) {
        e.IDNum = uint8_t(num);
        EXPECT_EQ(e.GetIDStep(), step) << num;
    }
    // A step set in the entry goes before the computed one: IDNum is still 200 here, which gave 1
    // a moment ago.
    e.IDStep = 16;
    EXPECT_EQ(e.GetIDStep(), 16);

    struct VA {
        int32_t mask, bits;
        int64_t arg;
        uint32_t va;
    };
    // With -1 the ID rule decides: the mask $FF8000 leaves 15 free bits and gives 0x7FFF, or
    // 0x8001 when bit 15 belongs to the block, and some blocks give 33. A number from 0 up is the
    // highest value and is stored plus one, so 0x7FFE becomes 0x7FFF; -4 gives 0.
    const VA vas[] = {
        {0xFF0000, 0x200000, -1, 0xFFFF}, {0xFF8000, 0x2C0000, -1, 0x7FFF},     {0xFF8000, 0x2C8000, -1, 0x8001},
        {0xFF0000, 0xA90000, -1, 33},     {0xFF0000, 0xF20000, -1, 33},         {0xFF0000, 0xA40000, -1, 0xFFFF},
        {0xFF0000, 0xBB0000, -1, 33},     {0xFF0000, 0x200000, 0x7FFE, 0x7FFF}, {0xFF0000, 0x200000, -4, 0},
    };
    for (const VA &v : vas) {
        e.IDMask = v.mask;
        e.IDbits = v.bits;
        EXPECT_EQ(e.SetVA(v.arg), v.va) << std::hex << v.bits << " " << v.arg;
        // SetVA both returns the value and stores it in the entry, and the two must agree.
        EXPECT_EQ(e.VirtualAvailable, v.va);
    }

    EXPECT_EQ(TZRF8InitElement::GetTypeNameGroup(ectTk4x8), 3);
    EXPECT_EQ(TZRF8InitElement::GetTypeNameGroup(ectTRnVEK), 5);
    EXPECT_EQ(TZRF8InitElement::GetTypeNameGroup(ectVZHX), 77);
    EXPECT_EQ(TZRF8InitElement::GetTypeNameGroup(ectTRJVBB), 128);
    EXPECT_EQ(TZRF8InitElement::GetTypeNameGroup(ectTR2Acc), 29);
    EXPECT_EQ(TZRF8InitElement::GetTypeNameGroup(ectElement), 1);
    EXPECT_EQ(TZRF8InitElement::ElementClassTypeToStr(15, true), "15=ectRelay8");
    EXPECT_EQ(TZRF8InitElement::ElementClassTypeToStr(31, false), "ectTRnVEK");
    // A number that has no class name is shown as the bare number, even though the number form
    // with "=" was asked for.
    EXPECT_EQ(TZRF8InitElement::ElementClassTypeToStr(40, true), "40");
    // Upper and lower case do not matter, but the "ect" prefix does: "Relay8" without it is
    // unknown.
    EXPECT_EQ(TZRF8InitElement::StrToElementClassType("ectrelaydesign"), ectRelayDesign);
    EXPECT_EQ(TZRF8InitElement::StrToElementClassType("Relay8"), ectUnknown);

    // The top byte 2 of the word is the template and the next byte 1 the variant. CheckVariant
    // takes the variant first, then the template, then an ID mask and ID bits; -1 leaves out the
    // variant or template test.
    TZRF8InitElement v(ectTRData, 0xFF8000, 0xAE0000, 0x02010203, "*");
    EXPECT_TRUE(v.CheckVariant(1, 2, -1, -1));
    EXPECT_FALSE(v.CheckVariant(0, 2, -1, -1));
    EXPECT_FALSE(v.CheckVariant(1, 0, -1, -1));
    EXPECT_TRUE(v.CheckVariant(-1, -1, 0xFF0000, 0xAE8000)); // bit 15 outside the given mask
    // Same ID as in the check before, but without the narrower mask bit 15 counts, and the entry's
    // block $AE0000 under $FF8000 has it clear.
    EXPECT_FALSE(v.CheckVariant(-1, -1, -1, 0xAE8000));
}

TEST(CatalogueEntry, PickerFilterByIdPrefixOrTypeNameLetters)
{
    CatalogueGuard guard;
    TZRF8InitElement e(ectRelay8, 0xFF8000, 0x2C0000, 0, " Pulse relay RFSP");
    struct Case {
        const char *filter;
        int32_t result;
    };
    // 1 lets the entry through and 255 hides it. ID digits are compared only where the entry's
    // mask reaches: of the digit after 2C only the top bit counts, so 7 passes and 8 does not.
    // Letters must occur in the type name in the given order but not side by side: "PRS" fits
    // "Pulse relay RFSP", while "yu" fails because no u follows the y. A match that stands only
    // after "=" does not count.
    const Case cases[] = {
        {"", 1},     {"#", 1},      {"#2", 1},        {"#2C", 1},       {"#2C0", 1},
        {"#2C7", 1}, {"#2C8", 255}, {"#2D", 255},     {"#2C0000FF", 1}, {" 2c", 1},
        {"#3", 255}, {"pulse", 1},  {"PRS", 1},       {"prsx", 255},    {"sp", 1},
        {"yu", 255}, {"rly", 1},    {"relay=#99", 1}, {"=relay", 255},  {"#99=relay", 255},
    };
    for (const Case &c : cases)
        EXPECT_EQ(e.CheckFilterStr(QString::fromUtf8(c.filter)), c.result) << c.filter;

    // "*" names come from the element model's namer.
    TZRF8InitElement star(ectTqM, 0xFF0000, 0x880000, 0, "*");
    // No namer is installed yet, so a "*" entry has no name in which the letters could be found.
    EXPECT_EQ(star.CheckFilterStr("motion"), 255);
    TZRF8InitElement::SetTypeNameMaker([](bool popis, int32_t base, int32_t sub, int32_t var, const QString &post) {
        return QStringLiteral("Motion sensor %1 %2 %3 %4%5")
            .arg(popis)
            .arg(base, 0, 16)
            .arg(sub, 0, 16)
            .arg(var, 0, 16)
            .arg(post);
    });
    // The made-up name simply lists the arguments the namer received. The version word 0 of this
    // entry arrives as -1.
    EXPECT_EQ(star.GetTypeNameStr(), "Motion sensor 1 880000 0 -1");
    EXPECT_EQ(star.CheckFilterStr("motion"), 1);
    // An empty type name goes to the namer just as "*" does. This time the version word is not 0
    // and is passed on as it is, 0x20105.
    TZRF8InitElement variant(ectUDavenRF, 0xFF000F, 0xB40003, 0x00020105, "");
    EXPECT_EQ(variant.GetTypeNameStr(), "Motion sensor 1 b40003 f 20105");
}

TEST(CatalogueFile, LinesAreTakenOnlyInTheirExactForm)
{
    CatalogueGuard guard;
    const QString good = "{x} CreateByStr('ectTqM,$FF0000,$880000,0,x,x,$03030300,,*,,,;OC0=62D0000C;',true);";
    TZRF8InitElement *e = TZRF8InitElement::AddByLine(good);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsInArray());
    EXPECT_EQ(e->InitDataStr, ";OC0=62D0000C;");
    EXPECT_EQ(e->VirtualAvailable, 0xFFFFu);

    // Parsed but not added: capital True, or an entry text that holds "',".
    EXPECT_EQ(TZRF8InitElement::AddByLine("{x} CreateByStr('ectTqM,$FF0000,$890000',True);"), nullptr);
    // The entry text ends at the first "',", even inside a quoted description. The rest of the
    // line is then s"',true); and not the exact ending that adding requires.
    EXPECT_EQ(TZRF8InitElement::AddByLine("{x} CreateByStr('ectTqM,\"it',s\"',true);"), nullptr);
    // Missing markers.
    EXPECT_EQ(TZRF8InitElement::AddByLine("CreateByStr('ectTqM',true);"), nullptr);
    EXPECT_EQ(TZRF8InitElement::AddByLine("{x} CreateByStr('ectTqM',true)"), nullptr);
    EXPECT_EQ(TZRF8InitElement::CreateByLine("CreateByStr('ectTqM',true);"), nullptr);
    EXPECT_EQ(TZRF8InitElement::CreateByLine("{x} CreateByStr('ectTqM',true)"), nullptr);
    // Only the first line was added; the refused ones left nothing behind.
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 1);

    // Not adding: the caller gets the parsed entry whatever the line's end.
    std::unique_ptr<TZRF8InitElement> loose =
        TZRF8InitElement::CreateByLine("{x} CreateByStr('ectTqM,$FF0000,$880000,0,x,x,0,,*,\"it',s\"',true);");
    ASSERT_NE(loose, nullptr);
    // The text was cut at "',", so the quote never closes and the description is what stood before
    // the cut.
    EXPECT_EQ(loose->Description, "it");
    EXPECT_FALSE(loose->IsInArray());

    // Returns the number of entries added by this call, 2 of the 4 lines. The line that was
    // already added above is added a second time, since equal entries are not merged, and so the
    // total below is 3.
    EXPECT_EQ(TZRF8InitElement::FillInitElementsFromLines(
                  {good, "no markers", "{x} CreateByStr('ectTqM,$FF0000,$890000',True);",
                   "{y} CreateByStr('ectTOJ,$FF0000,$890000,0,x,x,$03010100,,*,,,',true);"}),
              2);
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 3);
    EXPECT_EQ(TZRF8InitElement::LastInitElement()->ElementClassType, ectTOJ);
    // A file that is not there gives -1, which keeps it apart from a file without usable lines.
    EXPECT_EQ(TZRF8InitElement::FillInitElementsFromFile(QDir::temp().filePath("no-such.Inits")), -1);
}

TEST(CatalogueFile, DevelopmentFileOnlyInsideTheSourceTree)
{
    QTemporaryDir tmp;
    QDir root(tmp.path());
    root.mkpath("build/bin");
    // The folders are there but CMakeLists.txt is not, so this does not count as a source tree.
    EXPECT_EQ(TZRF8InitElement::DevelopmentInitFileName(root.filePath("build/bin")), QString());
    // An empty file is enough, as only its presence two levels above the program folder matters.
    // The returned file itself is never created here, so the name is given without a check that it
    // exists.
    QFile cm(root.filePath("CMakeLists.txt"));
    ASSERT_TRUE(cm.open(QIODevice::WriteOnly));
    cm.close();
    EXPECT_EQ(TZRF8InitElement::DevelopmentInitFileName(root.filePath("build/bin")),
              root.filePath("core/ZRF8Devices.Inits"));
    EXPECT_EQ(TZRF8InitElement::DevelopmentInitFileName("/usr/share/fendral"), QString());
}

namespace {

// Two built-in rows of the same ID block: variant 1 and variant 0 (any version and build).
void FillTwoVariants()
{
    TZRF8InitElement::AddToArray(
        TZRF8InitElement::CreateByStr("ectTRVZ2,$FF0000,$900000,$00010000,$010000,$01FFFF,$00010101,,*,\"v1\",,"));
    TZRF8InitElement::AddToArray(
        TZRF8InitElement::CreateByStr("ectTRVZ2,$FF0000,$900000,$00000000,$000000,$00FFFF,$00010101,,*,\"v0\",,"));
    // The third row has the ID block and range of variant 0, but its word has template 1 in the
    // top byte. It is there to tell a template query from a plain one.
    TZRF8InitElement::AddToArray(
        TZRF8InitElement::CreateByStr("ectTRVZ2,$FF0000,$900000,$01000000,$000000,$00FFFF,$00010101,,*,\"preset\",,"));
}

// Gives the description instead of the entry, so an expectation can name the row it wants and a
// miss reads "none".
QString Found(int32_t id, uint32_t word)
{
    TZRF8InitElement *e = TZRF8InitElement::SearchInitFull(id, word);
    return e ? e->Description : QStringLiteral("none");
}

} // namespace

TEST(CatalogueLookup, SlotsChooseVariantThenRangeThenSixteenBitRule)
{
    CatalogueGuard guard;
    FillTwoVariants();
    // 0x901234 under the mask $FF0000 is 0x900000, the block of all three rows, so in these
    // lookups the version word alone decides.
    EXPECT_EQ(Found(0x901234, 0x00010105), "v1");     // slot A
    EXPECT_EQ(Found(0x901234, 0x00000105), "v0");     // slot A of variant 0
    EXPECT_EQ(Found(0x901234, 0x00020000), "v0");     // no range holds: 16-bit rule, slot D
    EXPECT_EQ(Found(0x901234, 0x01000105), "preset"); // template 1 asked
    EXPECT_EQ(Found(0x901234, 0x01010105), "v1");     // template 1 of variant 1: the plain entry (slot C)
    // 0x911234 falls into block 0x910000, which no row covers, and a fitting version word does not
    // make up for that.
    EXPECT_EQ(Found(0x911234, 0x00000105), "none");

    // A later entry wins within its slot.
    TZRF8InitElement::AddToArray(TZRF8InitElement::CreateByStr(
        "ectTRVZ2,$FF0000,$900000,$00010000,$010000,$01FFFF,$00010101,,*,\"v1 later\",,"));
    EXPECT_EQ(Found(0x901234, 0x00010105), "v1 later");
}

TEST(CatalogueLookup, FollowsEntriesRemovedAndRulesChanged)
{
    CatalogueGuard guard;
    FillTwoVariants();
    TZRF8InitElement *later = TZRF8InitElement::AddToArray(TZRF8InitElement::CreateByStr(
        "ectTRVZ2,$FF0000,$900000,$00010000,$010000,$01FFFF,$00010101,,*,\"v1 later\",,"));
    EXPECT_EQ(Found(0x901234, 0x00010105), "v1 later");
    // A removed entry is no longer found; the one before it of the same slot is again.
    EXPECT_NE(later->RemoveFromArray(), nullptr); // handed back and freed here
    EXPECT_EQ(Found(0x901234, 0x00010105), "v1");
    // An entry taken out is not found; put back, it is again.
    TZRF8InitElement *v0 = TZRF8InitElement::SearchInitFull(0x901234, 0x00000105);
    ASSERT_NE(v0, nullptr);
    // Ownership passes to the caller, but the object stays where it is. That is why the raw
    // pointer v0 can still be used below, as long as `taken` or the catalogue holds the entry.
    std::unique_ptr<TZRF8InitElement> taken = v0->RemoveFromArray();
    ASSERT_EQ(taken.get(), v0);
    EXPECT_FALSE(v0->IsInArray());
    EXPECT_EQ(v0->RemoveFromArray(), nullptr); // not held any more
    // The preset row covers this ID and range too, but it is not offered to a word with template
    // 0, and the v1 row does not fit variant 0.
    EXPECT_EQ(Found(0x901234, 0x00000105), "none");
    EXPECT_EQ(TZRF8InitElement::AddToArray(std::move(taken)), v0);
    EXPECT_EQ(Found(0x901234, 0x00000105), "v0");
    // An ID rule changed in place is followed once the catalogue is told.
    v0->IDbits = 0x910000;
    v0->RuleChanged();
    EXPECT_EQ(Found(0x911234, 0x00000105), "v0");
    EXPECT_EQ(Found(0x901234, 0x00000105), "none");
    // Clearing the catalogue leaves nothing to find.
    TZRF8InitElement::ClearInitElements();
    EXPECT_EQ(Found(0x901234, 0x00010105), "none");
}

// The catalogue frees what it holds, and only that: an entry taken out is the caller's and
// outlives a clear; the minimal entries a lookup adds go with the clear (checked for leaks and
// double frees in the sanitizer build).
TEST(CatalogueLookup, TakenEntriesOutliveAClearThatFreesTheHeldOnes)
{
    CatalogueGuard guard;
    // The finder is the source of minimal entries: it fills in the row and returns true for a
    // block it knows, and returns false for any other.
    TZRF8InitElement::SetFallbackRowFinder([](int32_t id, TZRF8FallbackRow &row) {
        if ((id & 0xFF0000) != 0x330000)
            return false;
        row = {ectRelay8, 0xFF0000, 0x330000, 0x00010201, "block"};
        return true;
    });
    FillTwoVariants();
    TZRF8InitElement *v1 = TZRF8InitElement::SearchInitFull(0x901234, 0x00010105);
    ASSERT_NE(v1, nullptr);
    std::unique_ptr<TZRF8InitElement> taken = v1->RemoveFromArray();
    TZRF8InitParam p;
    p.ID = 0x331234;
    p.TempVarVerBuild = 0x00010105;
    TZRF8InitElement *minimal = TZRF8InitElement::SearchInit(p, false);
    ASSERT_NE(minimal, nullptr);
    EXPECT_TRUE(minimal->IsFallback());
    // Two of the three rows are left after one was taken out, and the lookup has appended the
    // minimal entry.
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 3);

    // From here on `minimal` points to a freed entry and must not be read; v1 is still good
    // because `taken` owns it.
    TZRF8InitElement::ClearInitElements();
    EXPECT_EQ(TZRF8InitElement::FirstInitElement(), nullptr);
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 0);
    EXPECT_EQ(taken->Description, "v1");
    EXPECT_FALSE(taken->IsInArray());
    EXPECT_EQ(TZRF8InitElement::AddToArray(std::move(taken)), v1);
    EXPECT_EQ(Found(0x901234, 0x00010105), "v1");
}

TEST(CatalogueLookup, FileEntriesOverrideBuiltInRows)
{
    CatalogueGuard guard;
    TZRF8InitElement::SetBuiltInFiller([] {
        TZRF8InitElement::AddToArray(
            TZRF8InitElement::CreateByStr("ectRelay8,$FF0000,$200000,$00000400,$000000,$00FFFF,$00010201,,*,"
                                          "\"built in\",,;OC0S3$2=0180;OC1S3$2=0180;"));
        // Three channel words are given, and the 0 in the fourth place ends the chain.
        TZRF8InitElement::AddTxToArray(ectTqM, 0xFF0000, 0x880000, 0, 0x62D0000C, 0x41D0020C, 0x41D0020C, 0, "*");
    });
    int afterFill = 0;
    TZRF8InitElement::SetAfterFill([&afterFill] { ++afterFill; });
    // The folder must be set before FillInitElements, which looks there for the catalogue file.
    // FENDRAL_FIXTURES is a string literal from the build, joined to the folder name at compile
    // time.
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_FIXTURES "/catalogue"));
    ASSERT_FALSE(TZRF8InitElement::GetInitFileName(1, true).isEmpty());
    EXPECT_TRUE(TZRF8InitElement::GetInitFileName(2, false).isEmpty());

    TZRF8InitElement::FillInitElements();
    EXPECT_EQ(afterFill, 1);
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 4); // 2 built in + 2 of the file
    // The built-in row has the same block and range. The file's row is added after it, and within
    // a slot the later entry wins.
    TZRF8InitElement *relay = TZRF8InitElement::SearchInitFull(0x200123, 0x000401);
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->Description, "from file");
    EXPECT_EQ(relay->GetTypeNameStr(), "Site relay");
    EXPECT_EQ(relay->InitDataStr, ";OC0S3$2=0181;OC1S3$2=0181;");
    // The file's own kind comes after the built-in one of the same block and so wins too.
    TZRF8InitElement *tqm = TZRF8InitElement::SearchInitFull(0x880001, 0);
    ASSERT_NE(tqm, nullptr);
    EXPECT_EQ(tqm->CMDIMode, cmdiTxOnly);
    EXPECT_EQ(tqm->ObjNum, 3);
    EXPECT_EQ(tqm->Description, QString::fromUtf8("Popis žaluzie"));

    // A second fill starts again from the built-in rows.
    TZRF8InitElement::FillInitElements();
    // Still 4: had the first rows not been dropped, the second fill would have doubled them.
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 4);
}

TEST(CatalogueEntry, TypeNameIsLiteralLanguageTextOrMadeByTheModel)
{
    CatalogueGuard guard;
    auto doc = std::make_unique<pugi::xml_document>();
    // The text is loaded before the document is handed over, because LngSetDocument takes
    // ownership of it.
    ASSERT_TRUE(doc->load_string("<Language><TuDaven><Info><DeviceTypeDef3>Glass panel, 3 keys</DeviceTypeDef3>"
                                 "</Info></TuDaven></Language>"));
    LngSetDocument(std::move(doc));
    TZRF8InitElement e(ectUDavenRF, 0xFF000F, 0xB40003, 0, "TuDaven/Info/DeviceTypeDef3");
    EXPECT_EQ(e.GetTypeNameStr(), "Glass panel, 3 keys");
    // A leading blank marks the name as literal text, and the blank itself is not shown.
    e.SetTypeName(" RFxy-1, literal");
    EXPECT_EQ(e.GetTypeNameStr(), "RFxy-1, literal");
    e.SetTypeName(QStringLiteral(" ") + QString(300, QLatin1Char('a')));
    // A literal name is cut to 200 characters.
    EXPECT_EQ(e.GetTypeNameStr().size(), 200);
    e.SetTypeName("Model 5714 without path"); // a blank: shown as written
    EXPECT_EQ(e.GetTypeNameStr(), "Model 5714 without path");
    e.SetTypeName("TuDaven/Info/Missing");
    // A name in path form that leads to no text gives the fixed missing-text marker, not the path.
    EXPECT_EQ(e.GetTypeNameStr(), LNG_MISSING);
    // The guard does not reset the language document, so it is removed here.
    LngSetDocument(nullptr);
}

TEST(CatalogueLookup, MinimalEntriesAreMadeOnceAndNeverDisplaceFullRows)
{
    CatalogueGuard guard;
    int asked = 0;
    TZRF8InitElement::SetFallbackRowFinder([&asked](int32_t id, TZRF8FallbackRow &row) {
        ++asked;
        const int top = id >> 16;
        if (top == 0x2C)
            row = {ectRPulse, 0xFF0000, 0x2C0000, 0x00010100, QStringLiteral("RFpulse")};
        else if (top == 0x3D)
            row = {ectValve, 0xFF0000, 0x3D0000, 0x00010100, QStringLiteral("RFvalve")};
        else
            return false;
        return true;
    });
    // The mask $FF8000 limits this full row to IDs of block 2C with bit 15 clear, which leaves the
    // upper half of the block to the finder.
    TZRF8InitElement::AddToArray(
        TZRF8InitElement::CreateByStr("ectRPulse,$FF8000,$2C0000,$00000115,x,x,$00010201,,*,\"full\",,;OC0=01;"));

    TZRF8InitParam p;
    TZRF8InitElement *e = TZRF8InitElement::SetInitParam(p, 0x2C0001, 0x00000115, true, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Description, "full");
    EXPECT_EQ(p.InitClass, e);
    EXPECT_EQ(p.ElementClassType, ectRPulse);
    // The finder was not called at all: a full row that fits settles the lookup before it.
    EXPECT_EQ(asked, 0);

    // Bit 15 set: no full row, a minimal entry of the block is appended.
    e = TZRF8InitElement::SetInitParam(p, 0x2C8001, 0x00000115, true, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 2);
    EXPECT_EQ(TZRF8InitElement::LastInitElement(), e);
    EXPECT_TRUE(e->IsFallback());
    // The description is the finder's name with a "?" in front, which shows that the entry is not
    // a full row.
    EXPECT_EQ(e->Description, "?RFpulse");
    EXPECT_EQ(e->IDMask, 0xFF0000);
    EXPECT_EQ(e->minVarVerBuild, 0u);
    EXPECT_EQ(e->maxVarVerBuild, 0xFFFFu);
    EXPECT_EQ(e->IDNum, 1);
    EXPECT_EQ(e->ObjNum, 1);
    EXPECT_EQ(e->CMDIMode, 0);
    EXPECT_TRUE(e->InitDataStr.isEmpty());
    EXPECT_EQ(e->VirtualAvailable, 0xFFFFu);
    // Found again, not made again; the full row keeps its IDs.
    EXPECT_EQ(TZRF8InitElement::SetInitParam(p, 0x2C8002, 0x00000115, true, false), e);
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 2);
    // The minimal entry covers the whole block $2C0000 under $FF0000, this ID included, and it
    // also comes later in the list. The full row still goes first.
    EXPECT_EQ(TZRF8InitElement::SetInitParam(p, 0x2C0001, 0x00000115, true, false)->Description, "full");

    // A virtual ID is looked up in its full form, the known blocks included.
    const int32_t virt = ConvertIDtoVirtual(0x3D0105);
    ASSERT_TRUE(IsVirtualID(virt));
    e = TZRF8InitElement::SetInitParam(p, virt, 0, true, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ElementClassType, ectValve);
    // Only the lookup uses the full form; the parameter keeps the virtual ID it was given.
    EXPECT_EQ(p.ID, virt);

    // Unknown block: nothing, nothing appended.
    const int32_t before = TZRF8InitElement::InitElementCount();
    EXPECT_EQ(TZRF8InitElement::SetInitParam(p, 0x121234, 0, true, true), nullptr);
    // p still held the class of the lookup before, so these checks show that a miss clears the old
    // result.
    EXPECT_EQ(p.InitClass, nullptr);
    EXPECT_EQ(p.ElementClassType, ectUnknown);
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), before);

    // The factory is asked only when a class was found.
    TRecordingFactory factory;
    TZRF8InitElement::SetElementFactory(&factory);
    TZRF8InitElement::SetInitParam(p, 0x2C0001, 0x00000115, true, true);
    TZRF8InitElement::SetInitParam(p, 0x121234, 0, true, true);
    TZRF8InitElement::SetInitParam(p, 0x2C0001, 0x00000115, true, false);
    // One call out of three: the second ID has no class, and the third passes false as its last
    // argument, which leaves the factory out.
    EXPECT_EQ(factory.asked, "CreateElement 2C0001 ectRPulse;");
    // Taken out before the local factory goes out of scope; the guard was made first and would
    // reset the hook only after that.
    TZRF8InitElement::SetElementFactory(nullptr);
}

// The catalogue's factory operations ask the factory installed, with what they were given; with
// none installed each answers nil.
TEST(CatalogueFactory, OperationsAskTheInstalledFactory)
{
    CatalogueGuard guard;
    TZRF8InitParam p;
    p.ID = 0x200123;
    p.ElementClassType = ectRelay8;
    const pugi::xml_node none;
    // 7 is a value the recording factory never writes, so the 1 found later must have come through
    // this pointer.
    int32_t readResult = 7;
    // Calls all six operations once and counts those that returned an element; each comparison
    // adds 0 or 1. The elements are freed at once.
    const auto askAll = [&] {
        int made = 0;
        made += TZRF8InitElement::CreateElement(p) != nullptr;
        made += TZRF8InitElement::CreateElementByInit(ectValve, nullptr) != nullptr;
        made += TZRF8InitElement::NewElement(0x200124, 0x400) != nullptr;
        made += TZRF8InitElement::NewElementFromSDR(0x200125, nullptr) != nullptr;
        made += TZRF8InitElement::NewElementFromXml(0x200126, none, 4, &readResult) != nullptr;
        made += TZRF8InitElement::NewElementVirtual(0x200127, 0x400, -1) != nullptr;
        return made;
    };
    ASSERT_EQ(TZRF8InitElement::ElementFactory(), nullptr);
    EXPECT_EQ(askAll(), 0);

    TRecordingFactory factory;
    // With elements being made, the count of 6 shows that the results come back to the caller as
    // well as that the calls arrive.
    factory.makes = true;
    TZRF8InitElement::SetElementFactory(&factory);
    EXPECT_EQ(TZRF8InitElement::ElementFactory(), &factory);
    EXPECT_EQ(askAll(), 6);
    EXPECT_EQ(factory.asked, "CreateElement 200123 ectRelay8;CreateElementByInit ectValve;NewElement 200124 400;"
                             "NewElementFromSDR 200125;NewElementFromXml 200126 4;NewElementVirtual 200127 400 -1;");
    EXPECT_EQ(readResult, 1);
    TZRF8InitElement::SetElementFactory(nullptr);
    EXPECT_EQ(askAll(), 0);
}

TEST(CatalogueCompat, IdRuleOfTheRadioSystem)
{
    struct Case {
        int32_t id;
        bool plain, developer; // without and with the developer bit 0x20
    };
    // In blocks 90 and 91 the low part may go up to 88FF without the developer bit, while in block
    // 12 an ID with bit 15 set is already refused. The bit lifts these limits only: blocks such as
    // A8 or BB are refused with it too.
    const Case cases[] = {
        {0x908000, true, true},   {0x9088FF, true, true},   {0x908900, false, true},  {0x918100, true, true},
        {0x918900, false, true},  {0x120000, true, true},   {0x128000, false, true},  {0xA40000, true, true},
        {0xA80000, false, false}, {0xA38000, false, false}, {0xBB0000, false, false}, {0xF20000, true, true},
        {0xF10000, false, false}, {0xF00000, false, false}, {0xB20000, false, false}, {0xB40000, true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IdIsRFSysCompatible(c.id, 0), c.plain) << std::hex << c.id;
        EXPECT_EQ(IdIsRFSysCompatible(c.id, DBGFCN_ID_8000), c.developer) << std::hex << c.id;
    }
    // The settings' developer bit and the virtual form.
    const uint32_t saved = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn = 0;
    EXPECT_FALSE(IdIsRFSysCompatible(0x128000));
    // The full form 0x120F05 has bit 15 clear, so it passes although the developer bit is off.
    EXPECT_TRUE(IdIsRFSysCompatible(ConvertIDtoVirtual(0x120105))); // full form 0x120F05
    AppSetup.DbgFcnEn = DBGFCN_ID_8000;
    EXPECT_TRUE(IdIsRFSysCompatible(0x128000));
    AppSetup.DbgFcnEn = saved;
}
