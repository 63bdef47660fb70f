// The DALI flashing configuration: its history as settings text, the pair made current, the
// fields and their texts.
#include "devices/dali/DaliFlashCfg.h"
#include "model/AppSetup.h"

#include <gtest/gtest.h>

namespace {

// The flashing configuration and AppSetup are shared by the whole process, so TearDown puts both
// back; otherwise a history or developer flag set in one test would reach the next.
class DaliFlash : public ::testing::Test {
protected:
    void SetUp() override { AppSetup.DbgFcnEn = 0; }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        DaliFlashCfgLoadStr(QString());
    }
    static QString entry(int32_t i) { return DaliFlashCfgToStr(i, false); }
};

TEST_F(DaliFlash, EmptySettingsGiveThePresetsBehindTheStartDefault)
{
    DaliFlashCfgLoadStr(QString());
    // Each pair is saved as 16 hex digits, w0 before w1, so three presets make 48.
    EXPECT_EQ(DaliFlashCfgSaveStr(), "0AC0000305DC03010AC0000105DC0302C8C0000113880302");
    DaliFlashCfgSetCurrent(DaliFlashStartDefault.w0, DaliFlashStartDefault.w1);
    const QString saved = DaliFlashCfgSaveStr();
    // The start default carries 0xC1 where the first preset has 0xC0, so it counts as a new pair
    // and goes in front: 4 x 16 = 64 digits.
    EXPECT_EQ(saved.size(), 64);
    EXPECT_TRUE(saved.startsWith("0AC1000305DC0301"));
    EXPECT_EQ(DaliFlashCfgWord0(), 0x0AC10003u);
    EXPECT_EQ(DaliFlashCfgWord1(), 0x05DC0301u);
    EXPECT_EQ(entry(1), "10 x [OFF >> 1,5 s >> MAX >> 1,5 s ] >> MAX");
    EXPECT_EQ(entry(3), "200 x [MIN >> 5,0 s >> MAX >> 5,0 s ] >> OFF");

    // Every start appends the presets again until the history is full; nothing beyond 11.
    for (int i = 0; i < 5; ++i) {
        // The history grows from 4 pairs to 7, then 10, then stops at 11, so five rounds are
        // enough to reach the limit.
        DaliFlashCfgLoadStr(DaliFlashCfgSaveStr());
        DaliFlashCfgSetCurrent(DaliFlashStartDefault.w0, DaliFlashStartDefault.w1);
    }
    EXPECT_EQ(DaliFlashCfgSaveStr().size(), 11 * 16);
}

TEST_F(DaliFlash, LoadingToleratesBadText)
{
    // An unreadable word becomes 0 while its partner 13880302 is kept; the last 8 digits are half
    // a pair, so the presets follow from index 2.
    DaliFlashCfgLoadStr("0AC1000305DC0301zzzzzzzz13880302C8C00001");
    EXPECT_EQ(DaliFlashingCfg().history[0], (TDaliFlashPair{0x0AC10003, 0x05DC0301}));
    EXPECT_EQ(DaliFlashingCfg().history[1], (TDaliFlashPair{0, 0x13880302}));
    EXPECT_EQ(DaliFlashingCfg().history[2], (TDaliFlashPair{0x0AC00003, 0x05DC0301})); // short rest ignored
    EXPECT_EQ(DaliFlashingCfg().current, DaliFlashingCfg().history[0]);
}

TEST_F(DaliFlash, MakingAnEntryCurrentMovesItToTheFront)
{
    QString text;
    // Eleven pairs leave no room for presets, and the number in the low bits of w0 shows where
    // each one ends up.
    for (uint32_t i = 1; i <= 11; ++i)
        text += QStringLiteral("%1%2")
                    .arg(0x01C10000u + i, 8, 16, QLatin1Char('0'))
                    .arg(0x03E80302u, 8, 16, QLatin1Char('0'));
    DaliFlashCfgLoadStr(text);
    DaliFlashCfgSelect(5);
    // Index 5 holds number 6; it goes to the front and numbers 1 to 5 shift down one place, while
    // later entries stay put.
    DaliFlashCfgToFront();
    EXPECT_EQ(DaliFlashCfgWord0(), 0x01C10006u);
    for (uint32_t i = 1; i <= 5; ++i)
        EXPECT_EQ(DaliFlashingCfg().history[i].w0, 0x01C10000u + i);
    EXPECT_EQ(DaliFlashingCfg().history[10].w0, 0x01C1000Bu); // nothing lost
    DaliFlashCfgSetCurrent(0x02C10003, 0x03E80301);           // a new pair: the oldest drops out
    EXPECT_EQ(DaliFlashingCfg().history[1].w0, 0x01C10006u);
    EXPECT_EQ(DaliFlashingCfg().history[10].w0, 0x01C1000Au);
    DaliFlashCfgSelect(11); // ignored
    EXPECT_EQ(DaliFlashingCfg().current.w0, 0x02C10003u);
}

TEST_F(DaliFlash, LockFlagsNeedDeveloperFunctions)
{
    // The lock bits are the low six of w0's second byte: 0x3F is cut to 1 in the current pair,
    // which therefore reads 0xC1 there.
    DaliFlashCfgLoadStr("0A3F000305DC0301");
    EXPECT_EQ(DaliFlashCfgGetField(DaliFlashField::Lock), 1);
    EXPECT_EQ(DaliFlashingCfg().current.w0, 0x0AC10003u);
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    // Selecting again picks up the full 0x3F, so the history must keep the loaded bits even while
    // the current pair has them cut.
    DaliFlashCfgSelect(0);
    EXPECT_EQ(DaliFlashCfgGetField(DaliFlashField::Lock), 0x3F);
    EXPECT_EQ(DaliFlashCfgToStr(-1, true), "0x0AFF0003: 10 x [OFF >> 1,5 s >> MAX >> 1,5 s ] >> MAX");
}

TEST_F(DaliFlash, FieldsAndTheirTexts)
{
    DaliFlashCfgLoadStr(QString());
    struct Case {
        int32_t field, value, stored;
        const char *text;
    };
    const Case cases[] = {
        {DaliFlashField::Count, 0x1FF, 0xFF, "255 x"},
        {DaliFlashField::Time, 1550, 1550, "1550 ms"},
        {DaliFlashField::Time, 2000, 2000, "2,0 s"},
        {DaliFlashField::Time, 0x7FFF, 0x3FFF, "16383 ms"},
        {DaliFlashField::L0, 2, 2, "MIN"},
        {DaliFlashField::L1, 0x180, 0x80, "DAPC(128)"},
        {DaliFlashField::L2, 1, 1, "OFF"},
        {DaliFlashField::Lock, 0x46, 6, "0x06: x->LOCK,LOCK->0,"},
        {DaliFlashField::Lock, 0, 0, "0x00: -,-"},
    };
    // Values are cut to the field's width, such as 0x1FF to 0xFF. The rows build on one another in
    // the same current pair, which the checks after the loop read.
    for (const Case &c : cases) {
        EXPECT_EQ(DaliFlashCfgSetField(c.field, c.value), c.stored) << c.text;
        EXPECT_EQ(DaliFlashCfgFieldToStr(c.field, c.stored), c.text);
    }
    // Time has 14 bits, so an oversized value must not spill into the top two bits of w1.
    EXPECT_EQ(DaliFlashingCfg().current.w1 >> 30, 0u);
    EXPECT_EQ(DaliFlashCfgToStr(-1, false), "255 x [MIN >> 16383 ms >> DAPC(128) >> 16383 ms ] >> OFF");
    DaliFlashCfgSetField(DaliFlashField::Count, 0);
    EXPECT_EQ(DaliFlashCfgToStr(-1, false), "OFF");
    EXPECT_EQ(DaliFlashCfgToStr(11, false), "");
}

} // namespace
