// The DALI command vocabulary: attribute words and names of forward frames, answer texts, levels,
// addresses, group masks and the debug text of a DALI dimmer's configuration record. The names keep
// the spellings the devices' service texts have always used.
#include "devices/dali/DaliTexts.h"
#include "model/Element.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>

namespace {

TEST(DaliVocabulary, AttributesOfFrames)
{
    using namespace DaliAttr;
    struct Case {
        uint32_t F;
        int32_t DT;
        uint32_t want;
    };
    const Case cases[] = {
        {0xFF2A, 0, 0x46042AA1},                                          // broadcast SET MAX LEVEL
        {0x0190, 0, 0x48010090},                                          // A0 QUERY STATUS
        {0x0191, 0, Always | Short | Query | YesNo | 0x91},               // CONTROL GEAR PRESENT
        {0x0480, 0, Always | Short | Dapc},                               // direct arc power
        {0x8390, 0, Always | Group | Query | 0x90},                       // G1 QUERY STATUS
        {0x0150, 0, Always | Short | Config | 80u << 8 | 176},            // REMOVE FROM SCENE 0
        {0x0142, 0, Always | Short | UsesDtr | Config | 66u << 8 | 178},  // SET SCENE 2
        {0x01B2, 0, Always | Short | Query | 66u << 8 | 178},             // QUERY SCENE LEVEL 2
        {0x01A5, 0, Always | Short | Query | 46u << 8 | 165},             // FADE TIME/RATE
        {0x01C5, 0, Always | Short | UsesDtr | Query},                    // READ MEMORY LOCATION
        {0x0103, 0, Always | Short},                                      // STEP UP
        {0xA500, 0, Always | Special | SpecialData | Config},             // INITIALISE
        {0xA900, 0, Always | Special | Query | YesNo},                    // COMPARE
        {0xA100, 0, Always | Special},                                    // TERMINATE
        {0xCB00, 0, Always | Special},                                    // undefined
        {0x01EE, 6, Always | Short | Query | AppExt | 227u << 8 | 238},   // DT6 QUERY DIMMING CURVE
        {0x01E1, 0xFE, Always | Short | Config | AppExt | 251},           // mark: type 6
        {0x01EE, 0xFD, Always | Short | AppExt},                          // mark: type 8
        {0x0601EE, 0, Always | Short | Query | AppExt | 227u << 8 | 238}, // type in the frame
        {0x01F4, 6, Always | Short | Query | AppExt | YesNo | 0xF4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DaliCmdAttributes(c.F, c.DT), c.want) << std::hex << c.F << " DT " << c.DT;
}

// Every set command and the query that reads back what it set, both ways: the set command's
// attribute word names its query, the query's names its set command, and a value of either is
// decoded with the same pair (SYSTEM FAILURE LEVEL is set by 44 and read by 164, POWER ON LEVEL
// set by 45 and read by 163).
TEST(DaliVocabulary, LinkedSetCommandsAndQueries)
{
    struct Pair {
        int32_t set, query;
    };
    std::vector<Pair> pairs = {{35, 158}, {42, 161}, {43, 162}, {44, 164}, {45, 163}, {46, 165}, {47, 165}, {48, 168}};
    for (int32_t n = 0; n < 16; ++n)
        pairs.push_back({64 + n, 176 + n}); // SET SCENE n, QUERY SCENE LEVEL n
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.set);
        const uint32_t setAttr = DaliCmdAttributes(0x0100u | uint32_t(p.set), 0);
        EXPECT_EQ(setAttr & 0xFFFF, uint32_t(p.set) << 8 | uint32_t(p.query));
        EXPECT_TRUE(setAttr & DaliAttr::Config);
        EXPECT_FALSE(setAttr & DaliAttr::Query);
        const uint32_t queryAttr = DaliCmdAttributes(0x0100u | uint32_t(p.query), 0);
        EXPECT_TRUE(queryAttr & DaliAttr::Query);
        // FADE TIME/RATE is read for both its set commands and names the first.
        EXPECT_EQ(queryAttr & 0xFFFF, uint32_t(p.set == 47 ? 46 : p.set) << 8 | uint32_t(p.query));
    }

    const struct {
        int32_t opcode, value, result, set, query;
    } replies[] = {
        {44, 257, 170, 44, 164}, {164, 230, 230, 44, 164}, {164, 259, 255, 44, 164},
        {45, 258, 230, 45, 163}, {163, 254, 254, 45, 163}, {163, 256, 0, 45, 163},
    };
    for (const auto &r : replies) {
        SCOPED_TRACE(r.opcode);
        QString t, older;
        int32_t set = 0, query = 0;
        EXPECT_EQ(DaliReplyToStr(t, 0, r.opcode, r.value, set, query), r.result);
        EXPECT_EQ(t, DaliLevelToStr(r.result));
        EXPECT_EQ(set, r.set);
        EXPECT_EQ(query, r.query);
        set = query = 0;
        EXPECT_EQ(DaliReplyToStrOld(older, 0, r.opcode, r.value, set, query), r.result);
        EXPECT_EQ(set, r.set);
        EXPECT_EQ(query, r.query);
    }
}

TEST(DaliVocabulary, FrameNamesKeepTheirSpellings)
{
    struct Case {
        uint32_t F;
        int32_t DT;
        const char *text;
        int32_t key;
    };
    const Case cases[] = {
        {0xFF2A, 0, "Broadcast: SET MAX LEVEL (DTR0)", 42},
        {0x0190, 0, "A0: QUERY STATUS", 144},
        {0x0396, 0, "A1: QUERY MISSIGN SHORT ADDRESS", 150},
        {0x059F, 0, "A2: QUERY LIGTH SOURCE TYPE", 159},
        {0x0153, 0, "A0: REMONE FROM SCENE (3)", 83},
        {0x8764, 0, "G3: ADD TO GROUP (4)", 100},
        {0x01B2, 0, "A0: QUERY SCENE LEVEL (2)", 178},
        {0x0114, 0, "A0: GO TO SCENE (4)", 20},
        {0x01C5, 0, "A0: READ MEMORY LOCATION (DTR1,DTR0)", 197},
        {0x0480, 0, "A2: DAPC (128)", -1},
        {0xA312, 0, "-: DTR0 (18)", 0x151},
        {0xA100, 0, "-: TERMINATE", 0x150},
        {0xCB07, 0, "-: reserved", 0x165},
        {0x01FF, 0, "A0: QUERY EXTENDED VERSION NUMBER", 255},
        {0x01EE, 6, "A0: QUERY DT6: DIMMING CURVE", 0x600EE},
        {0x01E3, 0xFE, "A0: SELECT DIMMING CURVE", 0x600E3},
        {0x01EE, 0xFD, "A0: reserved", 0x800EE},
        {0x010C, 0, "A0: reserved", 12},
    };
    for (const Case &c : cases) {
        QString t;
        EXPECT_EQ(DaliCmdToStr(t, c.DT, c.F), c.key) << c.text;
        EXPECT_EQ(t, QString::fromLatin1(c.text));
    }
    QString t;
    DaliCmdToStr(t, 0, 0x0190, DaliStr::Name);
    EXPECT_EQ(t, "STATUS");
    DaliCmdToStr(t, 0, 0x0190, DaliStr::Address | DaliStr::Name);
    EXPECT_EQ(t, "A0: STATUS");
}

TEST(DaliVocabulary, ReplyTexts)
{
    struct Case {
        int32_t DT, opcode, value;
        const char *text;
        int32_t result, set, query;
    };
    const QString maxPreset = DaliLevelToStr(245);
    const Case cases[] = {
        {0, 153, 252, "multi: DT8,DT6,...", 255, -1, 153},
        {0, 153, 6, "LED modules (EN 62386-207)", 6, -1, 153},
        {0, 151, 9, "2.1", 9, -1, 151},
        {0, 151, 1, "ed.1; IEC 2009", 1, -1, 151},
        {0, 151, 3, "unknown standard!", 3, -1, 151},
        {0, 165, 0x23, "Time: 2 (1.0s) / rate: 3", 0x23, -1, 165},
        {0, 165, 0x07, "Time: (extended) / rate: 7", 0x07, -1, 165},
        {0, 144, 0x05, "ControlGearFailure,LampOn", 0x05, -1, 144},
        {6, 241, 0x81, "short circuit,reference measurement failed", 0x81, -1, 241},
        {6, 227, 257, "linear", 257, 227, 238},
        {6, 238, 256, "logarithmic", 256, 227, 238},
        {6, 238, 5, "?", 5, 227, 238},
        {6, 227, 258, "", -2, -1, -1}, // no third curve preset
        {0, 153, 20, "", 20, -1, 153}, // a type without a name
        {0, 144, 256, "", -2, -1, -1}, // a STATUS has no presets
        {0, 200, 5, "", -2, -1, -1},   // no decoding
        {0, 255, 5, "", -2, -1, -1},
    };
    for (const Case &c : cases) {
        QString t;
        int32_t set = 0, query = 0;
        EXPECT_EQ(DaliReplyToStr(t, c.DT, c.opcode, c.value, set, query), c.result) << c.text;
        EXPECT_EQ(t, QString::fromLatin1(c.text));
        EXPECT_EQ(set, c.set) << c.text;
        EXPECT_EQ(query, c.query) << c.text;
    }
    QString t;
    int32_t set = 0, query = 0;
    EXPECT_EQ(DaliReplyToStr(t, 0, 161, 257, set, query), 245); // second preset of MAX LEVEL
    EXPECT_EQ(t, maxPreset);
    EXPECT_EQ(set, 42);
}

// The older window's vocabulary: a few queries named otherwise, device types taken as given, its
// own level texts and MIN LEVEL presets, and no VERSION or FADE TIME/RATE decoding.
TEST(DaliVocabulary, OlderWindowTexts)
{
    const struct {
        uint32_t F;
        int32_t DT;
        const char *text, *newer;
    } frames[] = {
        {0x0197, 0, "A0: QUERY VERSION NUMBER", "A0: QUERY VERSION EN 62386-102"},
        {0x01EE, 6, "A0: QUERY DIMMING CURVE", "A0: QUERY DT6: DIMMING CURVE"},
        {0x01ED, 6, "A0: QUERY GEAR TYPE", "A0: QUERY DT6: GEAR TYPE"},
        {0x01FF, 6, "A0: QUERY EXTENDED VERSION NUMBER", "A0: QUERY DT6: EXTENDED VERSION NUMBER"},
        // A combination mark is no device type there.
        {0x01EE, 0xFE, "A0: reserved", "A0: QUERY DT6: DIMMING CURVE"},
        {0x0190, 0, "A0: QUERY STATUS", "A0: QUERY STATUS"},
        {0xFF2A, 0, "Broadcast: SET MAX LEVEL (DTR0)", "Broadcast: SET MAX LEVEL (DTR0)"},
    };
    for (const auto &c : frames) {
        QString older, newer;
        DaliCmdToStrOld(older, c.DT, c.F);
        DaliCmdToStr(newer, c.DT, c.F);
        EXPECT_EQ(older, QString::fromLatin1(c.text));
        EXPECT_EQ(newer, QString::fromLatin1(c.newer));
    }

    EXPECT_EQ(DaliLevelToStrOld(255, false), "mask");
    EXPECT_EQ(DaliLevelToStrOld(254, false), "100.0 % arc power");
    EXPECT_EQ(DaliLevelToStrOld(1, false), "0.100 % arc power");
    EXPECT_EQ(DaliLevelToStrOld(51, true), "20.0 % arc power");
    EXPECT_EQ(DaliLevelToStrOld(0, false), "0 % arc power"); // off, not the curve's 0.0973

    const struct {
        int32_t DT, opcode, value;
        QString text;
        int32_t result, set, query;
    } replies[] = {
        {0, 162, 257, DaliLevelToStrOld(160, false), 160, 43, 162}, // MIN LEVEL presets 55, 160, 205, 230
        {0, 43, 259, DaliLevelToStrOld(230, false), 230, 43, 162},
        {0, 161, 257, DaliLevelToStrOld(245, false), 245, 42, 161},
        {0, 160, 254, "100.0 % arc power", 254, -1, 160},
        {0, 153, 6, "LED modules (EN 62386-207)", 6, -1, 153},
        {0, 153, 252, "", 252, -1, 153}, // types named up to 9 only
        {0, 151, 9, "", -2, -1, -1},     // no VERSION decoding
        {0, 165, 0x23, "", -2, -1, -1},  // nor FADE TIME/RATE
        {0, 144, 0x05, "ControlGearFailure,LampOn", 0x05, -1, 144},
        {6, 238, 1, "linear", 1, 227, 238},
    };
    for (const auto &c : replies) {
        QString t;
        int32_t set = 0, query = 0;
        EXPECT_EQ(DaliReplyToStrOld(t, c.DT, c.opcode, c.value, set, query), c.result) << c.opcode << " " << c.value;
        EXPECT_EQ(t, c.text) << c.opcode << " " << c.value;
        EXPECT_EQ(set, c.set) << c.opcode;
        EXPECT_EQ(query, c.query) << c.opcode;
    }
}

TEST(DaliVocabulary, LevelsAddressesAndGroups)
{
    EXPECT_EQ(DaliLevelToStr(255), "mask");
    EXPECT_EQ(DaliLevelToStr(254), "100.0 / 100.0 (lin)");
    EXPECT_EQ(DaliLevelToStr(1), "0.100 / 0.394 (lin)");
    EXPECT_EQ(DaliLevelToStr(0), "0 / 0 (lin)"); // off: the curve begins at level 1
    // ACTUAL LEVEL 0 and the POWER ON preset 0 are described as off.
    QString actual;
    int32_t set = 0, query = 0;
    DaliReplyToStr(actual, 0, 160, 0, set, query);
    EXPECT_EQ(actual, "0 / 0 (lin)");
    EXPECT_EQ(DaliReplyToStr(actual, 0, 163, 256, set, query), 0);
    EXPECT_EQ(actual, "0 / 0 (lin)");
    EXPECT_EQ(DaliShortAddrByte(5), 11);
    EXPECT_EQ(DaliShortAddrByte(64), 0);
    EXPECT_EQ(DaliAddrByteToStr(0x0E), "A7");
    EXPECT_EQ(DaliAddrByteToStr(0x85), "G2");
    EXPECT_EQ(DaliAddrByteToStr(255), "MASK");
    EXPECT_EQ(DaliAddrByteToStr(0xA0), "");
    EXPECT_EQ(DaliGroupsToStr(9, false, true), "G0,G3");
    EXPECT_EQ(DaliGroupsToStr(9, true, true), "0009 G0,G3");
    EXPECT_EQ(DaliGroupsToStr(0, true, true), "0000 --");
    EXPECT_EQ(DaliGroupsToStr(0, false, true), " --");
    EXPECT_EQ(DaliGroupsToStr(0x8000, true, false), "8000");
    EXPECT_EQ(DaliBitsToStr(0x06, true, {"a", "b", "c"}), "Bit1=b,Bit2=c");
    EXPECT_EQ(DaliRCTargetToStr(0x030500), "A1/I5");
    EXPECT_EQ(DaliRCTargetToStr(0x83FE00), "DG1/Device");
    EXPECT_EQ(DaliRCTargetToStr(0xFDFC00), "BrUnaddr/FDevL");
    EXPECT_EQ(DaliRCTargetToStr(0xFFFF00), "Broadcast/IBroadcast");
    EXPECT_EQ(DaliRCTargetToStr(0x05A100), "A2/FIGL1");
    EXPECT_EQ(DaliRCTargetToStr(0x054000), "A2");
    EXPECT_EQ(DaliRCTargetToStr(0x040500), "");
}

TEST(DaliVocabulary, DriverRecordDebugTextListsOnlyTheChannelsTheImageHolds)
{
    TZRF8Element e;
    auto text = [&](const char *hex) {
        e.MemConfig.Mem = HexBytes(hex);
        e.MemConfig.Length = int32_t(e.MemConfig.Mem.size());
        QString t = QStringLiteral(">");
        DaliDrvMemDebugStr(&e, t);
        return t;
    };
    const QString head = QStringLiteral(">DALIDRV_VER:0605; 4xDDIMM; DSAvailable:[RCACHE][RCMB2];\r\n"
                                        " >> DaliState:[Pwr][Ready][On]; AS:0x00; RAS:0x41; RCacheType:2"
                                        "; DaliCFGM10-15:0x0A,0x0B,0x0C,0x0D,0x0E,0xFF;\r\n  >> DALIDIMM:");
    EXPECT_EQ(text("2004060504090E0041020A0B0C0D0EFF"
                   "80A081A182A283A3"
                   "0000000000000000"),
              head + "DD0(0xA080); DD1(0xA181); DD2(0xA282); DD3(0xA383); ");
    EXPECT_EQ(text("2004060504090E0041020A0B0C0D0EFF"
                   "80A081A1"),
              head + "DD0(0xA080); DD1(0xA181); ");
    const QString nine = text("2004060509090E0041020A0B0C0D0EFF"
                              "80A081A182A283A384A485A586A687A7");
    EXPECT_TRUE(nine.endsWith("DD6(0xA686); DD7(0xA787); ")) << qPrintable(nine);
    EXPECT_EQ(text("2004060504090E0041020A0B0C0D0E"), ">");                     // 15 bytes
    EXPECT_EQ(text("2104060504090E0041020A0B0C0D0EFF80A0"), ">");               // no record header
    EXPECT_EQ(text("2004050004090E0041020A0B0C0D0EFF80A0"), ">");               // driver before 6.00
    EXPECT_EQ(text("2004060500090E0041020A0B0C0D0EFF").endsWith("0xFF"), true); // no channels
}

} // namespace
