// The link window framework's rules without a window: time entry, the capability boxes, the
// action table look-ups, the action pictures' states and the framework's OK steps on a record.
#include "devconfig/LinkWindow.h"
#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkTimeEntry, TypedTextsAsSecondsOrRefused)
{
    struct Case {
        const char *text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {"90", 90.0},         {"1:30", 90.0},        {"1:00:05", 3605.0},    {" 2,5 ", 2.5},
        {"0.3", 0.3},         {"", std::nullopt},    {"abc", std::nullopt},  {"1:2:3:4", std::nullopt},
        {"-5", std::nullopt}, {"1e3", std::nullopt}, {"1::2", std::nullopt}, {"1:", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<double> s = EditTimeToSeconds(QString::fromLatin1(c.text));
        ASSERT_EQ(s.has_value(), c.seconds.has_value()) << c.text;
        if (s) {
            EXPECT_NEAR(*s, *c.seconds, 1e-9) << c.text;
        }
    }
}

TEST(LinkTimeEntry, TenthsAreTruncatedOrRoundedAndLimited)
{
    TLinkTime t(0xFFFE, TTimeQuant::Truncate);
    EXPECT_TRUE(t.Parse(QStringLiteral("1:30")));
    EXPECT_EQ(t.Value(), 900u);
    EXPECT_TRUE(t.Parse(QStringLiteral("0.3")));
    EXPECT_EQ(t.Value(), 3u); // not 2 by the binary fraction
    EXPECT_TRUE(t.Parse(QStringLiteral("1.29")));
    EXPECT_EQ(t.Value(), 12u);
    EXPECT_TRUE(t.Parse(QStringLiteral("99:00:00")));
    EXPECT_EQ(t.Value(), 0xFFFEu);
    // A text that does not parse keeps the stored value.
    EXPECT_FALSE(t.Parse(QStringLiteral("abc")));
    EXPECT_EQ(t.Value(), 0xFFFEu);
    t.StepUp();
    EXPECT_EQ(t.Value(), 0xFFFEu);
    t.Set(0);
    t.StepDown();
    EXPECT_EQ(t.Value(), 0u);
    t.StepUp();
    EXPECT_EQ(t.Value(), 1u);

    TLinkTime r(100, TTimeQuant::RoundHalfEven);
    EXPECT_TRUE(r.Parse(QStringLiteral("1.29")));
    EXPECT_EQ(r.Value(), 13u);
}

TEST(LinkTimeEntry, ShownAtOneDecimalWithoutUnit)
{
    TLinkTime t(0xFFFFFE, TTimeQuant::Truncate);
    t.Set(900);
    EXPECT_EQ(t.Text(), QStringLiteral("1:30"));
    t.Set(25);
    EXPECT_EQ(t.Text(), QStringLiteral("2.5"));
    // What is shown parses back to the same value.
    for (uint32_t v : {1u, 25u, 600u, 6000u, 36001u, 0xFFFFFEu}) {
        t.Set(v);
        TLinkTime back(0xFFFFFE, TTimeQuant::Truncate);
        ASSERT_TRUE(back.Parse(t.Text())) << v;
        EXPECT_EQ(back.Value(), v) << t.Text().toStdString();
    }
}

TEST(LinkFlagBoxes, CapabilityDecidesWhetherTheFlagCanBeSetAnew)
{
    // Capable sender: shown and enabled, checked or not.
    EXPECT_TRUE(CapabilityBoxState(SensInput::AckAble, SensInput::AckAble, false).Enabled);
    // Not capable but the record has the flag: kept, shown disabled.
    const TFlagBoxState kept = CapabilityBoxState(SensInput::SecureAble, SensInput::AckAble, true);
    EXPECT_TRUE(kept.Visible);
    EXPECT_FALSE(kept.Enabled);
    // Not capable, no flag: hidden.
    EXPECT_FALSE(CapabilityBoxState(0xFF, SensInput::SecureAble, false).Visible);
}

TEST(LinkActionTable, ChoicesAreEnabledByTheirRowsMasks)
{
    const std::vector<TSensSet> table = {{0x10, 0, 0, 0x11, 0}, {0x11, 1, 1, 0x22, 0}, {0x12, 2, 3, 0x300, 0}};
    EXPECT_EQ(FindSensSetByFnc(table, 0x11)->Index, 1);
    EXPECT_EQ(FindSensSetByFnc(table, 0x55), nullptr);
    EXPECT_EQ(FindSensSetByIndex(table, 2)->FNC, 0x12);
    EXPECT_TRUE(SensSetChoiceEnabled(table, 0, 0x01));
    EXPECT_FALSE(SensSetChoiceEnabled(table, 1, 0x01));
    EXPECT_TRUE(SensSetChoiceEnabled(table, 2, 0x100));
    EXPECT_FALSE(SensSetChoiceEnabled(table, 3, SensInput::AllAllowed)); // no row
    EXPECT_TRUE(IsButtonPair(0x3));
    EXPECT_TRUE(IsButtonPair(0xC));
    EXPECT_FALSE(IsButtonPair(0x5));
    EXPECT_FALSE(IsButtonPair(0xA));
}

// The two ways a kind builds its action choices from its table: the roller appends choices
// while positions follow one another, the valve overwrites its fixed choices.
TEST(LinkActionTable, ChoicesAreBuiltByAppendingOrOverwriting)
{
    auto doc = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(doc->load_string("<L><Kind><TxFnc01>Up</TxFnc01><TxFnc02>Down</TxFnc02>"
                                 "<TxFnc0A>Stop</TxFnc0A><TxFncFE>Sun</TxFncFE></Kind></L>"));
    LngSetDocument(std::move(doc));

    // Rows out of order; position 3 is missing, so the row at 4 is never reached.
    const std::vector<TSensSet> rollers = {
        {0x0A, 2, 2, 0x44, 0}, {0x01, 0, 0, 0x11, 0}, {0x02, 1, 1, 0x22, 0}, {0xFE, 4, 3, 0x300, 0}};
    const std::vector<TSensSetChoice> appended = SensSetChoicesAppend(rollers, QStringLiteral("Kind/"));
    ASSERT_EQ(appended.size(), 3u);
    EXPECT_EQ(appended[0].Caption, QStringLiteral("    Up"));
    EXPECT_EQ(appended[1].Caption, QStringLiteral("    Down"));
    EXPECT_EQ(appended[2].Caption, QStringLiteral("    Stop"));
    EXPECT_EQ(appended[2].Position, 2);
    EXPECT_EQ(appended[2].IconIndex, 2);
    EXPECT_TRUE(SensSetChoicesAppend({}, QStringLiteral("Kind/")).empty());

    // Five fixed choices: unused rows (FNC 0 or below) and rows past the last choice change
    // nothing; a two-digit code is looked up in upper case.
    const std::vector<TSensSet> valves = {
        {0x01, 3, 0, 0x11, 0}, {0, 1, 1, 0x22, 0}, {-1, 2, 1, 0x22, 0}, {0xFE, 0, 3, 0x300, 0}, {0x02, 5, 0, 0x11, 0}};
    const std::vector<TSensSetChoice> fixed = SensSetChoicesOverwrite(valves, 5, QStringLiteral("Kind/"));
    ASSERT_EQ(fixed.size(), 5u);
    const char *captions[] = {"    Sun", "-", "-", "    Up", "-"};
    const int32_t icons[] = {3, -1, -1, 0, -1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fixed[size_t(i)].Caption, QString::fromLatin1(captions[i])) << i;
        EXPECT_EQ(fixed[size_t(i)].Position, i);
        EXPECT_EQ(fixed[size_t(i)].IconIndex, icons[i]) << i;
    }
    LngSetDocument(nullptr);
}

TEST(LinkActionImages, TagsFollowKindAndEnabledState)
{
    AppSetup.DbgFcnEn = 0;
    TActionImagesModel m(0);
    EXPECT_EQ(m.LegendEnabled(), 0);
    EXPECT_EQ(m.SetAction(24, 1), -1);
    EXPECT_EQ(m.SetAction(3, -1), -1);
    EXPECT_EQ(m.Tag(3), -1);
    EXPECT_EQ(m.SetAction(3, 1), 1);
    EXPECT_EQ(m.Tag(3), 129);
    EXPECT_TRUE(m.UpdateItem(3, true));
    EXPECT_EQ(m.Tag(3), 1);
    EXPECT_FALSE(m.UpdateItem(3, true)); // unchanged: no reload
    EXPECT_TRUE(m.UpdateItem(3, false));
    EXPECT_EQ(m.Tag(3), 9);
    EXPECT_FALSE(m.UpdateItem(5, true)); // no picture

    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    EXPECT_EQ(TActionImagesModel(0).LegendEnabled(), 31);
    EXPECT_EQ(TActionImagesModel(4).LegendEnabled(), 4);
    AppSetup.DbgFcnEn = 0;
    // The legend picture matching the sender's kind is in colour, the others greyed.
    EXPECT_EQ(TActionImagesModel::LegendEntry(1, 0x02), 1);
    EXPECT_EQ(TActionImagesModel::LegendEntry(0, 0x02), 8);
    EXPECT_EQ(TActionImagesModel::LegendEntry(3, 0x100), 3);
    EXPECT_EQ(TActionImagesModel::LegendEntry(5, 0xFFFF), 13);
    EXPECT_TRUE(TActionImagesModel::HintPath(5).isEmpty());
}

TEST(LinkRecordSteps, FlagsOutputsAndFunctionWithMessageTypeKept)
{
    TZRF8Mem mem = MemFromHex("BF12340DAA0102FF0000000000000000", MemAlloc::FreeFF);
    TZRF8TxRec rec;
    rec.TxMem = &mem;
    rec.Delka = 16;
    TLinkRecordEdit e = TLinkRecordEdit::Load(rec);
    EXPECT_FALSE(e.Enabled);
    EXPECT_EQ(e.Outputs, 0xFF);
    e.Enabled = true;
    e.Security = true;
    e.Outputs = 0x02;
    e.Fnc = 0x26;
    ApplyLinkRecordEdit(rec, e);
    EXPECT_EQ(rec.GetRecData(3, 0xFF), 0xAD);
    EXPECT_EQ(rec.GetRecData(4, 0xFF), 0xAA); // the sender's bytes are not the framework's
    EXPECT_EQ(rec.GetRecData(7, 0xFF), 0x02);
    EXPECT_EQ(rec.GetRecData(8, 0xFF), 0x26);
    EXPECT_EQ(rec.State, TXREC_EDIT);
    SetRecBigEndian(rec, 9, 3, 0x001770);
    EXPECT_EQ(rec.GetRecData(10, 0xFF), 0x17);
    EXPECT_EQ(RecBigEndian(rec, 9, 3), 0x1770u);
}

} // namespace
