// The commissioning machine's pieces that need no bus: the level frames of a flash, how a flash
// or level command is taken apart, the search report's buttons and what they do, and the
// debug command.
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/dali/DaliFlashCfg.h"
#include "devices/dali/DaliSearch.h"

#include <gtest/gtest.h>

namespace {

TEST(DaliFlashLevels, LevelCodesBecomeFrames)
{
    const struct {
        int32_t code;
        uint32_t word;
        uint16_t frame;
    } cases[] = {
        {3, 0x0A00, 0x0B05},   // RECALL MAX LEVEL to A5
        {200, 0x0A00, 0x0AC8}, // direct arc power 200 to A5
        {1, 0x0A00, 0x0B00},   // OFF
        {2, 0x0000, 0x0106},   // RECALL MIN LEVEL to A0
        {254, 0xFE00, 0xFEFE}, // broadcast direct arc power
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDALISEARCH::ConvertARCtoFWD(c.code, c.word), c.frame) << c.code;
}

class DaliFlashCmd : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = DaliFlashingCfg();
        DaliFlashingCfg().history[0] = {0x0AC10003, 0x05DC0301};
    }
    void TearDown() override { DaliFlashingCfg() = saved_; }
    TDaliFlashingCfg saved_;
    TDALISEARCH s{nullptr, false};
};

TEST_F(DaliFlashCmd, MarkerChoosesRequestSingleStepOrFlash)
{
    // Without the flash marker the frame is one request.
    EXPECT_EQ(s.RCFLASHCmd(0x0B05, 0), 256);
    EXPECT_EQ(s.NewRqDaliCmd, 0x0B05);

    // Kind 0x40: a single level through the flash mechanism, no repetitions.
    EXPECT_EQ(s.RCFLASHCmd(0x0AFE, 0x40000000), 0x400);
    EXPECT_EQ(s.Flash.RCFlashData[1], 0x00C00AFEu);
    EXPECT_EQ(s.Flash.RCFlashData[2], 0xFEFEu);

    // Kind 0x41: the configured flash for the frame's address.
    EXPECT_EQ(s.RCFLASHCmd(0x0A00, 0x41000000), 0x400);
    EXPECT_EQ(s.Flash.RCFlashData[1], 0x0AC10A03u);
    EXPECT_EQ(s.Flash.RCFlashData[2], 0x05DC0301u);

    // Kind 0x42: the final level is the frame's (RECALL MAX LEVEL -> code 3 ... OFF -> 1).
    s.RCFLASHCmd(0x0B00, 0x42000000);
    EXPECT_EQ(s.Flash.RCFlashData[1] & 0xFF, 1u);

    // DIRECT ARC POWER 0 to A0 is a zero frame: still a flash when the marker comes apart.
    s.AState = 1;
    EXPECT_EQ(s.RCFLASHCmd(0, 0x41000000), 0x400);
    EXPECT_EQ(s.Flash.RCFlashData[1] & 0xFE00, 0u);
    s.AState = 1;
    EXPECT_EQ(s.RCFLASHCmd(0, 0), 1);
}

TEST_F(DaliFlashCmd, LampCommandsFlashTheActiveAddress)
{
    s.Lamps[5].ShortAddr = 0x0B;
    s.Lamps[5].ConfigState = 3;
    s.LampConfigCmd(5, 0x41000000);
    EXPECT_EQ(s.AState, 0x400);
    EXPECT_EQ(s.Flash.RCFlashData[1] >> 8 & 0xFE, 0x0Au);
    s.AState = 1;
    s.LampConfigCmd(5, 0x24000005); // switch: RECALL MAX LEVEL as one level step
    EXPECT_EQ(s.AState, 0x400);
    EXPECT_EQ(s.Flash.RCFlashData[1], 0x00C00A03u);
}

class DaliReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        s.OnShowReport = [this](bool, const QString &text, const QString &, const QString &b1, const QString &b2,
                                const QString &b3) {
            text_ = text;
            buttons_ = {b1, b2, b3};
        };
    }
    void TearDown() override { LngSetDocument(nullptr); }
    // Random-address records: the address bytes of the gear found (0xFF none).
    void Found(std::initializer_list<uint32_t> addrs)
    {
        s.RCSetType(0x81, 0);
        uint32_t random = 0x100000;
        for (uint32_t a : addrs)
            s.RCRecStore(uint8_t(s.RCRecRead), random++ | a << 24, 0xFF000000u);
    }
    TDALISEARCH s{nullptr, false};
    QString text_;
    QStringList buttons_;
};

TEST_F(DaliReport, NextIsOfferedOnlyForMissingOrDuplicateAddressesAndWaits)
{
    Found({0x01, 0xFF, 0xFF});
    s.ShowSearchReport();
    EXPECT_EQ(s.AState, 18);
    EXPECT_EQ(buttons_, QStringList({"Next", "Read", "Cancel"}));
    EXPECT_TRUE(text_.contains(QStringLiteral("Without an address: 2")));
    EXPECT_TRUE(text_.contains(QStringLiteral("The button \"Next\" writes")));
    EXPECT_EQ(s.AState, 18); // no continuation without a click
    s.ShowReportOnClick(1);
    EXPECT_EQ(s.AState, 16);
    EXPECT_EQ(s.SearchCFG, 0x1254);

    Found({0x01, 0x03});
    s.ShowSearchReport();
    EXPECT_EQ(buttons_, QStringList({"", "Read", "Cancel"}));
    s.ShowReportOnClick(2);
    EXPECT_EQ(s.AState, 4);
    EXPECT_EQ(s.SearchSHORT, 1);
}

TEST_F(DaliReport, NothingFoundOffersOnlyCancelWhichLocks)
{
    Found({});
    s.ShowSearchReport();
    EXPECT_EQ(text_, QStringLiteral(" No control gear found!"));
    EXPECT_EQ(buttons_, QStringList({"Cancel", "", ""}));
    // Its only button is button 1: it must not start the addressing that "Next" would.
    s.ShowReportOnClick(1);
    EXPECT_EQ(s.AState, 1);
    EXPECT_EQ(s.SearchCFG, 0);
}

TEST(DaliMachine, ButtonsWithoutActionChangeNothing)
{
    TDALISEARCH s(nullptr, false);
    s.AState = 1;
    s.SearchCFG = 0x46;
    for (int32_t tag : {9, 14, 49, 51, -1}) {
        s.ControlAction(tag);
        EXPECT_EQ(s.AState, 1) << tag;
        EXPECT_EQ(s.SearchCFG, 0x46) << tag;
    }
}

TEST(DaliMachine, AskedActionsDoNothingWhenRefused)
{
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    TDALISEARCH s(nullptr, false);
    s.AState = 1;
    s.Lamps[3].ShortAddr = 0x07;
    s.Lamps[3].ConfigState = 3;
    prompt.Queue(TPromptAnswer::No);
    s.ControlAction(5);
    prompt.Queue(TPromptAnswer::No);
    s.ControlAction(8);
    EXPECT_EQ(s.AState, 1);
    EXPECT_EQ(s.Lamps[3].ShortAddr, 0x07);
    prompt.Queue(TPromptAnswer::Yes);
    s.ControlAction(5);
    EXPECT_EQ(s.AState, 35);
    EXPECT_EQ(s.SearchCFG, 0x57);
    EXPECT_EQ(s.Lamps[3].ShortAddr, 0);
    SetPrompt(nullptr);
}

TEST(DaliDebug, CommandEditedFromHexAndStateLine)
{
    TDALISEARCH s(nullptr, false);
    s.dbgCmdEdit(20, 0, QStringLiteral("1F0000F1"));
    EXPECT_EQ(s.Diag.dbgCmd[0], 0xF100001Fu);
    s.dbgCmdEdit(19, 0, QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(s.Diag.dbgCmd[0], 0xF100001Fu);
    s.dbgCmdEdit(20, 0, QStringLiteral("zz01"));
    EXPECT_EQ(s.Diag.dbgCmd[0] & 0xFFFF, 0x0100u);
    EXPECT_EQ(s.dbgSetCmdByte(13, 0xFF, 1), 0u);

    s.AState = 4;
    s.StateAge = 1;
    QString line;
    s.GetDbgStateStr(0, line);
    EXPECT_TRUE(line.startsWith(QStringLiteral("AS: 04 (1s) "))) << line.toStdString();
}

} // namespace
