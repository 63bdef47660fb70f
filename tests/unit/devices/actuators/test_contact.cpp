// The contact module: its input configuration record (decoding, every option of the input dialog,
// the texts of both languages' paths, the state word), and the element's operations.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/ContactConfig.h"
#include "devices/actuators/TRnVEKElement.h"
#include "devices/actuators/TRnVEKSetupModel.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SensPanelModel.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every text is "{key}" (or carries its macro), so a test sees which path was taken.
const char *kContactDoc = R"(<Language>
  <Base><Config><TxNotSet>{TxNotSet}</TxNotSet><RepeatAbbr>{RepeatAbbr}</RepeatAbbr><Repeat>{Repeat}</Repeat>
    <Ack>{Ack}</Ack><AckHint>{AckHint}</AckHint><RepeatLong>{RepeatLong}</RepeatLong>
    <RepeatStableState>{RSS}</RepeatStableState><RepeatStableStateHint>{RSSHint}</RepeatStableStateHint>
    <TxChState>{TxCh}</TxChState><TxChStateHint>{TxChHint}</TxChStateHint><TxSetup>{TxSetup}</TxSetup>
    <TimeSettings><Title>{TimeTitle}</Title></TimeSettings></Config></Base>
  <Contact><Config><NoNcHint>{NoNcHint}</NoNcHint><InModeNx>[%NX]</InModeNx>
    <ControlByInp>{ByInp %I}</ControlByInp><ControlBy2Inp>{By2Inp %I}</ControlBy2Inp>
    <ControlByBtn>{ByBtn %I}</ControlByBtn><ControlBy2Btn>{By2Btn %I}</ControlBy2Btn>
    <Mode1>{Mode1}</Mode1><Mode2>{Mode2}</Mode2><Mode3>{Mode3}</Mode3><Mode4>{Mode4}</Mode4>
    <Event0>{E0}</Event0><Event1>{E1}</Event1><Event2>{E2}</Event2><Event3>{E3}</Event3><Event4>{E4}</Event4>
    <Event5>{E5}</Event5><Event6>{E6}</Event6><Event7>{E7}</Event7>
    <TxType2Btn>{Tx2Btn}</TxType2Btn><TxTypeBtn>{TxBtn}</TxTypeBtn><TxTypeAll>{All}</TxTypeAll>
    <TxTypeOnlyOff>{Off}</TxTypeOnlyOff><TxTypeOnlyOn>{On}</TxTypeOnlyOn><TxTypeSpecial>{Sp}</TxTypeSpecial>
    <TxTypeAllHint>{AllH}</TxTypeAllHint><TxTypeOnlyOffHint>{OffH}</TxTypeOnlyOffHint>
    <TxTypeOnlyOnHint>{OnH}</TxTypeOnlyOnHint><TxTypeSpecialHint>{SpH}</TxTypeSpecialHint>
    <CfgColInp>{ColInp}</CfgColInp><CfgColName>{ColName}</CfgColName><InputSetupTitle>{Title}</InputSetupTitle>
    <Filter>{Filter}</Filter><FilterN>{FN}</FilterN><FilterLA>{FLA}</FilterLA><FilterParamA>{FPA}</FilterParamA>
  </Config>
  <State><stNOpen>{Open}</stNOpen><stNClose>{Close}</stNClose><stNVoltageFree>{VFree}</stNVoltageFree>
    <stNUnderVoltage>{UVolt}</stNUnderVoltage><InputIsOpen>{IsOpen}</InputIsOpen><InputIsClose>{IsClose}</InputIsClose>
    <InputIsVoltageFree>{IsVF}</InputIsVoltageFree><InputIsUnderVoltage>{IsUV}</InputIsUnderVoltage>
    <makroTNC>{NC}</makroTNC><stNormally>{Normal%TNC}</stNormally><stBtnRelease>{Rel%TNC}</stBtnRelease>
    <stActive>{Active%TNC}</stActive><stBtnPush>{Push%TNC}</stBtnPush></State></Contact>
</Language>)";

class ContactTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_string(kContactDoc));
        LngSetDocument(std::move(doc));
    }
    void TearDown() override { LngSetDocument(nullptr); }
};

TZRF8ContactConfig Cfg(uint32_t cfg0123, uint32_t level = 0, uint32_t cfg45 = 0, uint32_t st = 0)
{
    TZRF8ContactConfig c;
    c.Cfg0123 = cfg0123;
    c.Cfg45 = cfg45;
    c.St0123 = st;
    c.CfgLevel = level;
    return c;
}

constexpr uint32_t kFactory = 0x41D4010B; // M1, enabled, transmitting with repetition, period 11

TEST(ContactConfig, FactoryInputDecodes)
{
    TZRF8ContactConfig c = Cfg(kFactory);
    EXPECT_EQ(c.TXTYPE(), ContactMode::M1);
    EXPECT_TRUE(c.isTXEN() && c.isREPEATTX() && c.isSET(ContactBits::EN));
    EXPECT_FALSE(c.isACK() || c.isNEG() || c.isSHAREDST() || c.isSHARESRC());
    EXPECT_EQ(c.TXPERIOD(), 11);
    EXPECT_EQ(c.STYPE(), 0);
    EXPECT_EQ(c.InputTypeIndex(), 0);
    EXPECT_FALSE(c.RequestAdvMode());
    EXPECT_EQ(c.CfgLevel, 0u);
    EXPECT_EQ(c.GetTxPeriodString(), QStringLiteral("10 min"));
    for (int32_t st : {1, 2}) {
        c.SetSTYPE(st);
        EXPECT_EQ(c.GetTxPeriodString(), QStringLiteral("~30 s")) << st;
    }
    EXPECT_EQ(Cfg(kFactory).GetDbgString(),
              QStringLiteral("Cfg0123,45: 41D4010Bh 0000h TT=1 IT=0 ST=0 C1=[REP][T][r][E] Rep=11x2.56=31s"));
    // Without transmission or repetition there is no period.
    EXPECT_EQ(Cfg(kFactory & ~ContactBits::REP).GetTxPeriodString(), QString());
}

TEST(ContactConfig, ModeChangeKeepsOnlyEnableReservedAckAndNeg)
{
    TZRF8ContactConfig c = Cfg(kFactory);
    c.SetTxType(ContactMode::M2);
    EXPECT_EQ(c.Cfg0123, 0x41D0000Bu); // REP cleared, r kept, period 11
    // A paired M3 input with acknowledgement, NEG, events and a long period goes back to M1's
    // defaults but keeps A and NEG.
    c = Cfg(0x41DDF27F);
    c.SetTxType(ContactMode::M1);
    EXPECT_EQ(c.Cfg0123, 0x41DC810Bu);
    // Setting the mode it has changes nothing.
    c = Cfg(0x41DDF27F);
    c.SetTxType(ContactMode::M3);
    EXPECT_EQ(c.Cfg0123, 0x41DDF27Fu);
}

// Every button of the input dialog: start configuration, level, tag -> resulting Cfg0123 (0: the
// button is hidden).
TEST(ContactConfig, CopyAndCreateTagGivesEachButtonsConfiguration)
{
    const uint32_t M2 = 0x41D0000B, M3 = 0x41D4020B, M3Btn = 0x41D4620B;
    struct Case {
        uint32_t from;
        uint32_t level;
        int32_t tag;
        uint32_t want;
    } cases[] = {
        // modes
        {kFactory, 0, 16, M2},
        {kFactory, 0, 17, kFactory},
        {kFactory, 0, 18, 0},
        {kFactory, 1, 18, 0x41D4020B},
        {kFactory, 1, 19, 0},
        {kFactory, 2, 19, 0x41D4030B},
        // input kinds
        {kFactory, 0, 32, kFactory},
        {kFactory, 0, 33, 0},
        {kFactory, 0, 34, 0},
        {M2, 0, 32, M2},
        {M2, 0, 33, 0x41D1000B},
        {M2, 0, 35, 0},
        {M3, 1, 33, 0x41D5020B},
        {M3, 1, 34, M3Btn},
        {M3, 1, 35, 0x41D5620B},
        {0x41D5020B, 1, 32, M3}, // a pair back to one contact
        {0x41D6020B, 1, 32, M3}, // SRC is cleared by any kind
        // events
        {kFactory, 0, 48, kFactory},
        {kFactory, 0, 49, 0},
        {kFactory, 1, 49, 0x41D4110B},
        {kFactory, 1, 50, 0x41D4210B},
        {kFactory, 1, 51, 0},
        {0x41D5010B, 0, 49, 0x41D5110B}, // M1 pair: the second event needs no level
        {0x41D5010B, 1, 50, 0},
        {M2, 1, 49, 0x41D0300B},
        {M2, 1, 51, 0x41D0700B},
        {M3Btn, 0, 48, M3Btn},
        {M3Btn, 0, 49, 0x41D4720B},
        {M3Btn, 1, 50, 0},
        // transmission kinds
        {kFactory, 0, 64, kFactory},
        {kFactory, 0, 65, 0x41D4090B},
        {kFactory, 0, 66, 0x41D4050B},
        {kFactory, 1, 67, 0},
        {kFactory, 2, 67, 0x41D40D0B},
        {M2, 0, 64, M2},
        {M2, 2, 65, 0},
        // toggles
        {kFactory, 0, 0x8000, 0x41D4810B},
        {kFactory, 0, 0x40000, 0x41D0010B},
        {kFactory, 0, 0x80000, 0x41DC010B},
        {kFactory, 0, 0x100000, 0x41C4010B},
        // no such button
        {kFactory, 3, 20, 0},
        {kFactory, 3, 0x200000, 0},
    };
    for (const Case &k : cases) {
        TZRF8ContactConfig src = Cfg(k.from, k.level, 0x1234), c;
        EXPECT_EQ(uint32_t(c.CopyAndCreateTag(src, k.tag)), k.want)
            << std::hex << k.from << " level " << k.level << " tag " << k.tag;
        EXPECT_EQ(src.Cfg0123, k.from); // the source stays
    }
    // Tag 0 only copies, state and level included.
    TZRF8ContactConfig src = Cfg(kFactory, 2, 0x55, 0x01010000), c;
    EXPECT_EQ(uint32_t(c.CopyAndCreateTag(src, 0)), kFactory);
    EXPECT_TRUE(c.IsEq(src));
    EXPECT_EQ(c.St0123, 0x01010000u);
    EXPECT_EQ(c.CfgLevel, 2u);
}

TEST(ContactConfig, TagsCarryConfigurationAndParameterWord)
{
    TZRF8ContactConfig c = Cfg(kFactory, 0, 0x1234);
    EXPECT_EQ(c.AsTag(false), int32_t(kFactory));
    EXPECT_EQ(uint32_t(c.AsTag(true)), 0x80001234u);
    // A configuration tag takes the low 23 bits: byte 0 and E stay.
    c.SetByTag(0x00140000 | 0x2000); // event conversion 2 keeps the parameter word
    EXPECT_EQ(c.Cfg0123, 0x41942000u);
    EXPECT_EQ(c.Cfg45, 0x1234u);
    c.SetByTag(0x00141000); // event conversion 1 clears it
    EXPECT_EQ(c.Cfg45, 0u);
    c.SetByTag(int32_t(0x80005678u));
    EXPECT_EQ(c.Cfg45, 0x5678u);
    EXPECT_EQ(c.Cfg0123, 0x41941000u);
    c.InitByTag(int32_t(0x8000ABCDu));
    EXPECT_EQ(c.Cfg0123, 0u);
    EXPECT_EQ(c.Cfg45, 0xABCDu);
    c.InitByTag(int32_t(kFactory));
    EXPECT_EQ(c.Cfg0123, kFactory);
    EXPECT_EQ(c.Cfg45, 0u);
    EXPECT_TRUE(Cfg(kFactory).IsEq(Cfg(kFactory | ContactBits::ACK), 0xFF00));
    EXPECT_FALSE(Cfg(kFactory).IsEq(Cfg(kFactory, 0, 1)));
}

// One line per channel mode with one or two contacts, buttons and the normally-closed flag.
TEST(ContactConfig, DerivedValuesOfEachModeAndKind)
{
    struct Case {
        uint32_t cfg;
        int32_t mode, index, icsIndex, available;
        bool button, adv;
    } cases[] = {
        {0x41D4010B, 0, 0, 8, 7, false, false},   // M1, one contact
        {0x41D5810B, 1, 5, 16, 3, false, true},   // M1, pair, normally closed
        {0x41D4710B, 0, 0, 15, 7, true, true},    // M1 with a button's events
        {0x41D0000B, 2, 2, 4, 1, true, false},    // M2, one button
        {0x41D1B00B, 3, 7, 5, 1, true, true},     // M2, two buttons, NC, event 3
        {0x41D0500B, 2, 2, -1, 1, true, true},    // M2 with event 5: no index
        {0x41D4220B, 4, 0, 10, 7, false, true},   // M3, one contact
        {0x41D5420B, 5, 4, 19, 3, false, true},   // M3, two contacts
        {0x41D4620B, 6, 2, 14, 0xC0, true, true}, // M3, one button
        {0x41D5730B, 7, 6, 21, 0xC0, true, true}, // M4, two buttons
        {0x41D4810B, 0, 1, 8, 7, false, true},    // M1, NC, STYPE 0
        {0x41D40D0B, 0, 0, 8, 7, false, true},    // M1 special transmission
        {0x41D4090B, 0, 0, 8, 7, false, false},   // M1 only ON needs no level
        {0x41D0040B, 2, 2, 4, 1, true, true},     // M2 with a transmission kind
    };
    for (const Case &k : cases) {
        TZRF8ContactConfig c = Cfg(k.cfg);
        EXPECT_EQ(c.InputTypeMode(), k.mode) << std::hex << k.cfg;
        EXPECT_EQ(c.InputTypeIndex(), k.index) << std::hex << k.cfg;
        EXPECT_EQ(c.ICSTypeIndex(), k.icsIndex) << std::hex << k.cfg;
        EXPECT_EQ(c.ICSTypeAvailable(), k.available) << std::hex << k.cfg;
        EXPECT_EQ(c.InputIsButton(), k.button) << std::hex << k.cfg;
        EXPECT_EQ(c.RequestAdvMode(), k.adv) << std::hex << k.cfg;
        EXPECT_EQ(c.isAdv(), k.adv) << std::hex << k.cfg;
    }
    // A parameter word alone asks for the advanced level.
    EXPECT_TRUE(Cfg(kFactory, 0, 1).RequestAdvMode(false));
}

TEST(ContactConfig, InputKindChangeSetsPairAndEvents)
{
    // In M2 only the pair bit follows the code; NEG from code bit 0 unless kept.
    TZRF8ContactConfig c = Cfg(0x41D0000B);
    EXPECT_TRUE(c.SetInputType(5, false));
    EXPECT_EQ(c.Cfg0123, 0x41D1800Bu);
    EXPECT_FALSE(c.SetInputType(4, true));
    EXPECT_EQ(c.Cfg0123, 0x41D1800Bu);
    // In M3 a change of kind sets the events of a contact (0) or a button (6).
    c = Cfg(0x41D4520B);
    EXPECT_TRUE(c.SetInputType(6, true));
    EXPECT_EQ(c.Cfg0123, 0x41D5620Bu);
    EXPECT_FALSE(c.SetInputType(7, false)); // same kind: only NEG
    EXPECT_EQ(c.Cfg0123, 0x41D5E20Bu);
}

TEST(ContactConfig, ShadowEntriesOfAPair)
{
    std::array<uint8_t, 32> even{}, odd{};
    even[0] = odd[0] = 6;
    even[1] = odd[1] = 0x41;
    // The pair configuration goes into the odd entry; saved as source it becomes the SRC form
    // (transmission off) in the even one.
    TZRF8ContactConfig pair = Cfg(0x41D5420B, 0, 0x0102);
    TZRF8ContactConfig c = pair;
    EXPECT_TRUE(c.SaveToShadowObjConfig(odd, false));
    EXPECT_EQ(TBytes(odd.begin(), odd.begin() + 7), (TBytes{6, 0x41, 0xD5, 0x42, 0x0B, 0x01, 0x02}));
    EXPECT_FALSE(c.SaveToShadowObjConfig(even, true));
    EXPECT_EQ(c.Cfg0123, 0x41C6420Bu);
    EXPECT_EQ(TBytes(even.begin(), even.begin() + 7), (TBytes{6, 0x41, 0xC6, 0x42, 0x0B, 0x01, 0x02}));
    TZRF8ContactConfig l;
    EXPECT_TRUE(l.LoadFromShadowObjConfig(even));
    EXPECT_FALSE(l.LoadFromShadowObjConfig(odd));
    EXPECT_TRUE(l.IsEq(pair));
    // A single configuration over an entry that held DST reports the pair's end.
    c = Cfg(0x41D4020B);
    EXPECT_TRUE(c.SaveToShadowObjConfig(odd, false));
    EXPECT_FALSE(c.SaveToShadowObjConfig(odd, false));
}

TEST(ContactConfig, StateWord)
{
    // Pictures: contact (bits 9-8 set, bit 14 clear) or button, active (bit 16), NC (bit 15).
    struct Case {
        uint32_t cfg, st;
        int32_t img;
        bool valid, active, inputTrue;
    } cases[] = {
        {kFactory, 0, 0, false, false, false},
        {0x41D5810B, 0, 1, false, false, false}, // no state: the configured kind
        {0x41D0000B, 0, 2, false, false, false},
        {kFactory, 0x00000100, 0, true, false, false},   // contact, normal
        {kFactory, 0x00010100, 4, true, true, true},     // contact, active
        {kFactory, 0x00018100, 5, true, true, false},    // contact NC, active (open)
        {kFactory, 0x00008100, 1, true, false, true},    // contact NC, normal (closed)
        {0x41D0000B, 0x00004000, 2, true, false, false}, // button released
        {0x41D0000B, 0x0001C100, 7, true, true, false},  // button NC pushed
    };
    for (const Case &k : cases) {
        TZRF8ContactConfig c = Cfg(k.cfg, 0, 0, k.st);
        EXPECT_EQ(c.stInputImgIndex(), k.img) << std::hex << k.cfg << " " << k.st;
        EXPECT_EQ(c.stInpIsValid(), k.valid) << std::hex << k.st;
        EXPECT_EQ(c.stIsActiveInput(), k.active) << std::hex << k.st;
        EXPECT_EQ(c.stIsInputTrue(), k.inputTrue) << std::hex << k.st;
    }
    struct Out {
        uint32_t cfg;
        int32_t state;
        const char *text;
        bool active;
    } outs[] = {
        {0x41D0000B, 40, " Hold ON", true},
        {0x41D0000B, 36, " Hold OFF", false},
        {0x41D0000B, 44, " Hold ON+OFF", true},
        {0x41D0000B, 5, "", true},
        {kFactory, 23, "7", true},
        {kFactory, 0, "init.", false},
        {kFactory, 24, "ON1", true},
        {0x41D4020B, 28, "ON1+OFF1", true},
        {0x41D4030B, 28, "12", true},
        {0x41D4030B, 20, "4", false},
    };
    for (const Out &o : outs) {
        TZRF8ContactConfig c = Cfg(o.cfg, 0, 0, uint32_t(o.state) << 24);
        EXPECT_EQ(c.stObjState(), o.state);
        EXPECT_EQ(c.stObjStateString(), QLatin1String(o.text)) << std::hex << o.cfg << " " << std::dec << o.state;
        EXPECT_EQ(c.stObjActive(), o.active) << o.state;
    }
    EXPECT_EQ(TZRF8ContactConfig::GetNAColor(true, 0), 0x8080FFu);
    EXPECT_EQ(TZRF8ContactConfig::GetNAColor(false, 1), 0x80FF80u);
    EXPECT_EQ(TZRF8ContactConfig::GetNAColor(true, 10), 0x0000FFu);
    EXPECT_EQ(TZRF8ContactConfig::GetNAColor(false, 10), 0xC0C0C0u);
}

TEST(ContactConfig, RepeatTrackBar)
{
    TContactTrackSetup t;
    TZRF8ContactConfig c = Cfg(0x41D4050B); // only OFF, period 11
    EXPECT_TRUE(c.TxPeriodToTrackBar(t, true));
    EXPECT_EQ(t.Min, 11);
    EXPECT_EQ(t.Max, 117);
    EXPECT_EQ(t.Position, 11);
    EXPECT_EQ(t.Hint, QStringLiteral("~30 s"));
    c = Cfg(kFactory, 2); // developer level, STYPE 0: the maximum
    EXPECT_FALSE(c.TxPeriodToTrackBar(t, false));
    EXPECT_EQ(t.Min, 3);
    EXPECT_EQ(t.Position, 128);
}

TEST_F(ContactTextsTest, ModeAndControlTexts)
{
    struct Case {
        uint32_t cfg;
        int32_t code, variant;
        const char *text;
    } cases[] = {
        {0x41D0000B, 16, 0, "M2"},
        {0x41D4030B, 16, 0, "M4"},
        {kFactory, 16, 2, "M1: {Mode1}"},
        {kFactory, 16, 1, "M1: {Mode1} {ByInp IN1} [NO] ({Open})"},
        {0x41D4810B, 18, 3, "M1: {Mode1} {ByInp IN3} [NC] ({Close})"},
        {0x41D1000B, 33, 1, "M2: {Mode2} {By2Btn IN1-ON a IN2-OFF} [NO] ({Open})"},
        {0x41D5010B, 19, 1, "M1: {Mode1} {By2Inp IN3-S a IN4-R} [NO] ({Open})"},
        {0x41D5420B, 21, 1, "M3: {Mode3} {By2Inp IN5-S a IN6-R} [NO] ({Open})"},
        {0x41D4620B, 16, 1, "M3: {Mode3} {ByBtn IN1} [NO] ({Open})"},
        {0x41D5730B, 23, 3, "M4: {Mode4} {By2Btn IN7-S a IN8-R} [NO] ({Open})"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(Cfg(k.cfg).GetString(k.code, k.variant), QString::fromUtf8(k.text))
            << std::hex << k.cfg << std::dec << " " << k.code << "/" << k.variant;
}

TEST_F(ContactTextsTest, ContactAndStateTexts)
{
    const TZRF8ContactConfig no = Cfg(kFactory), nc = Cfg(0x41D4810B);
    struct Case {
        int32_t n;
        const char *text;
    } cases[] = {
        {0, "NO"},
        {1, "NC"},
        {2, "{Open}"},
        {4, "(NO)"},
        {6, "({Open})"},
        {8, "NO ({Open})"},
        {10, "[NO] ({Open})"},
        {12, "NO-NC {Open}"},
        {14, "{NoNcHint}"},
        {19, "{UVolt}"},
        {23, "({UVolt})"},
        {26, "[NO] ({VFree})"},
        {29, "NO-NC {UVolt}"},
        {31, "{NoNcHint}"},
        {32, ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(no.GetString(1552, k.n), QString::fromUtf8(k.text)) << k.n;
    EXPECT_EQ(no.ContactText(110), no.ContactText(10));
    EXPECT_EQ(nc.ContactText(110), nc.ContactText(11));
    // The NEG toggle describes the configuration after the click.
    EXPECT_EQ(nc.GetString(0x8000, 2), QStringLiteral("NO-NC {Open}"));
    EXPECT_EQ(no.GetString(0x8000, 2), QStringLiteral("NO-NC {Close}"));
    EXPECT_EQ(no.GetString(0x8000, 3), QStringLiteral("{NoNcHint}"));
    // State texts: odd variants carry the normally-closed macro.
    EXPECT_EQ(no.GetString(1600, 0), QStringLiteral("{Normal}\r - {IsOpen}"));
    EXPECT_EQ(no.GetString(1600, 5), QStringLiteral("{Active {NC}}\r - {IsOpen}"));
    EXPECT_EQ(no.GetString(1600, 6), QStringLiteral("{Push}\r - {IsClose}"));
    EXPECT_EQ(no.GetString(1536, 3), QStringLiteral("{IsUV}"));
    EXPECT_EQ(Cfg(kFactory, 0, 0, 0x00018100).stInputString(), QStringLiteral("{Active {NC}}\r - {IsOpen}"));
    // State-page labels of pairs.
    EXPECT_EQ(Cfg(0x41D5420B).GetString(1584 + 3, 0), QStringLiteral("IN4-R"));
    EXPECT_EQ(Cfg(0x41C6420B).GetString(1584 + 2, 0), QStringLiteral("IN3-S"));
    EXPECT_EQ(Cfg(0x41C6010B).GetString(1584 + 0, 0), QStringLiteral("IN1-ON"));
    EXPECT_EQ(Cfg(0x41D5010B).GetString(1584 + 1, 0), QStringLiteral("IN2-OFF"));
    EXPECT_EQ(Cfg(0x41D5730B).GetString(1584 + 5, 0), QStringLiteral("IN6"));
    EXPECT_EQ(no.GetString(1584 + 7, 0), QStringLiteral("IN8"));
}

TEST_F(ContactTextsTest, EventTexts)
{
    struct Case {
        uint32_t cfg;
        int32_t i, variant;
        const char *text;
    } cases[] = {
        {kFactory, 0, 0, "ON+OFF"},
        {kFactory, 0, 2, "{E2} IN1 >> ON\r{E0} IN1 >> OFF"},
        {0x41D4110B, 2, 2, "{E3} IN3 >> ON\r{E0} IN3 >> OFF"},
        {0x41D4210B, 2, 0, "HON+HOFF"},
        {0x41D4620B, 0, 0, "ON/LTOFF"},
        {0x41D4720B, 0, 2, "{E7} IN1 >> ON\r{E4} IN1 >> OFF"},
        {0x41D0000B, 0, 0, "{E4}\r{E7}"},
        {0x41D0000B, 4, 2, "{E5} IN5 >> ON\r"},
        {0x41D1000B, 5, 2, "{E5} IN5 >> ON\r{E5} IN6 >> OFF"},
        {0x41D0300B, 0, 0, "{E6}"},
        {0x41D5010B, 3, 0, "ON"},
        {0x41D5010B, 3, 2, "{E2} IN3 >> ON\r{E2} IN4 >> OFF"},
        {0x41D5110B, 3, 2, "{E3} IN3 >> ON\r{E3} IN4 >> OFF"},
        {0x41D5420B, 1, 0, "HON"},
        {0x41D5620B, 1, 2, "{E4} IN1 >> ON\r{E4} IN2 >> OFF"},
        {0x41D5730B, 7, 2, "{E7} IN7 >> ON\r{E7} IN8 >> OFF"},
        {0x41D5730B, 7, 1, ""},
        {0x41D0500B, 0, 0, ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(Cfg(k.cfg).GetString(48 + k.i, k.variant), QString::fromUtf8(k.text))
            << std::hex << k.cfg << std::dec << " " << k.i << "/" << k.variant;
}

TEST_F(ContactTextsTest, TransmissionTexts)
{
    struct Case {
        uint32_t cfg;
        int32_t variant;
        const char *text;
    } cases[] = {
        {kFactory & ~ContactBits::TXEN, 0, "{TxNotSet}"},
        {kFactory & ~ContactBits::TXEN, 1, "{TxNotSet}"},
        {kFactory & ~ContactBits::TXEN, 2, "{All}"},
        {kFactory, 0, "{All}\r{Repeat} 10 min"},
        {kFactory | ContactBits::ACK, 0, "{All}\r{RepeatAbbr} 10 min, {Ack}"},
        {0x41DC050B, 1, "{Off}. - {OffH}\r{Ack}. \r{RepeatLong}"},
        {0x41D8090B, 0, "{On}\r{Ack}"},
        {0x41D40D0B, 3, "{Sp}. - {SpH}"},
        {0x41D0000B, 1, "{TxBtn}"},
        {0x41D1000B, 0, "{Tx2Btn}\r"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(Cfg(k.cfg).GetString(64, k.variant), QString::fromUtf8(k.text))
            << std::hex << k.cfg << std::dec << " /" << k.variant;
    const TZRF8ContactConfig c = Cfg(kFactory);
    EXPECT_EQ(c.GetString(0x100000, 2), QStringLiteral("{TxCh}"));
    EXPECT_EQ(c.GetString(0x80000, 3), QStringLiteral("{AckHint}"));
    EXPECT_EQ(c.GetString(0x40000, 0), QStringLiteral("{RSSHint}"));
    EXPECT_EQ(c.GetString(2064, 1), QStringLiteral("{ColInp}"));
    EXPECT_EQ(c.GetString(2064, 5), QStringLiteral("{ColName}"));
    EXPECT_EQ(c.GetString(2080, 0), QStringLiteral("{Title}"));
    EXPECT_EQ(c.GetString(2080, 4), QStringLiteral("{TxSetup}"));
    EXPECT_EQ(c.GetString(2560, 0), QStringLiteral("{Filter}"));
    EXPECT_EQ(c.GetString(2576, 3), QStringLiteral("{FLA}"));
    EXPECT_EQ(c.GetString(2592, 0), QStringLiteral("{TimeTitle}"));
    EXPECT_EQ(c.GetString(2608, 2), QStringLiteral("{FPA}"));
    EXPECT_EQ(c.GetString(5000, 0), QString());
    EXPECT_EQ(c.GetString(100, 0), QString());
}

// Every text path the record looks up is in both language files.
TEST(ContactConfig, AllTextsExistInBothLanguages)
{
    for (const char *lang : {"EN.lng", "CZ.lng"}) {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file((std::string(FENDRAL_SOURCE_DIR) + "/lang/" + lang).c_str())) << lang;
        LngSetDocument(std::move(doc));
        const uint32_t configs[] = {kFactory,   0x41D5810B, 0x41D0000B, 0x41D1B00B, 0x41D4220B, 0x41D5420B,
                                    0x41D4620B, 0x41D5730B, 0x41DC050B, 0x41D40D0B, 0x41D4090B, 0x41C4010B};
        for (uint32_t cfg : configs) {
            TZRF8ContactConfig c = Cfg(cfg);
            const int32_t codes[] = {16,   19,   51,   64,   1536, 1552,   1584,    1600,    2064,
                                     2080, 2560, 2576, 2592, 2608, 0x8000, 0x40000, 0x80000, 0x100000};
            for (int32_t code : codes)
                for (int32_t v = 0; v < 32; ++v)
                    EXPECT_FALSE(c.GetString(code, v).contains(QStringLiteral("???")))
                        << lang << " " << std::hex << cfg << std::dec << " " << code << "/" << v;
        }
    }
    LngSetDocument(nullptr);
}

class ContactElementTest : public CatalogueTextsTest {
protected:
    TZRF8Elements project;

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        CatalogueTextsTest::SetUp();
        SetProjectElements(&project);
    }
    void TearDown() override
    {
        SetProjectElements(nullptr);
        project.Clear(TACType::acForce);
        CatalogueTextsTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }
};

TEST_F(ContactElementTest, CatalogueMakesEightFactoryInputs)
{
    auto e = TZRF8InitElement::NewElement(0x860005, 0);
    ASSERT_NE(e, nullptr);
    auto *k = dynamic_cast<TZRF8ElementTRnVEK *>(e.get());
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(e->ObjNum, 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(e->ObjectOfIndex(i)->MemConfig, (TBytes{0x41, 0xD4, 0x01, 0x0B, 0x00, 0x00})) << i;
    // The input-analyser word's factory value in configuration bytes 8-11.
    ASSERT_GE(e->MemConfig.Mem.size(), 12u);
    EXPECT_EQ(TBytes(e->MemConfig.Mem.begin() + 8, e->MemConfig.Mem.begin() + 12), (TBytes{0x82, 0x03, 0x19, 0x19}));
    e->FWAbleFnc = 0;
    const uint32_t fnc = e->GetFWParams(true);
    EXPECT_EQ(fnc & ~0xFF7F73FFu, 0u);
    EXPECT_EQ(e->FWAbleFnc, fnc);
    EXPECT_EQ(k->ContactNum, 8);
    EXPECT_EQ(k->RelayNum, 0);
}

TEST_F(ContactElementTest, InputsAreSendersOnly)
{
    auto e = TZRF8InitElement::NewElement(0x860005, 0);
    ASSERT_NE(e, nullptr);
    TZRF8Object *in = e->ObjectOfIndex(0);
    // Message types: M1 transmitting 2, M2 transmitting 0, not transmitting -1.
    struct Case {
        uint8_t b1, b2;
        int32_t type;
    } cases[] = {{0xD4, 0x01, 2}, {0x90, 0x00, 0}, {0x80, 0x00, -1}, {0x90, 0x02, 2}, {0x10, 0x01, -1}};
    for (const Case &k : cases) {
        in->MemConfig = {0x41, k.b1, k.b2, 0x0B, 0, 0};
        EXPECT_EQ(e->DejTyp(in, false), k.type) << std::hex << int(k.b1) << " " << int(k.b2);
        EXPECT_EQ(e->DejTyp(in, true), 0x41);
    }
    EXPECT_EQ(e->DejTyp(nullptr, false), -1);
    EXPECT_EQ(e->NewSens(e->ObjectOfIndex(1), in), nullptr);
    EXPECT_EQ(e->SensEdit(nullptr, in), -1);

    // The sender words: M2 without language prefix, the others with the common sender texts.
    struct Word {
        TBytes cfg;
        uint32_t word;
        bool prefix;
    } words[] = {
        {{0x41, 0x90, 0x00, 0x0B}, 0x3020800, false},
        {{0x41, 0x91, 0x00, 0x0B}, 0x3020C00, false},
        {{0x41, 0xD4, 0x01, 0x0B}, 0x3020C02, true},
        {{0x41, 0xD4, 0x05, 0x0B}, 0x3020402, true},
        {{0x41, 0xD4, 0x0A, 0x0B}, 0x3020802, true},
        {{0x41, 0xD4, 0x03, 0x0B}, 0x3020F02, true},
        {{0x01, 0x80}, 0, false},
    };
    for (const Word &w : words) {
        in->MemConfig = w.cfg;
        bool prefix = !w.prefix;
        EXPECT_EQ(TZRF8ElementTRnVEK::GetSensType(in, &prefix), w.word) << std::hex << int(w.cfg[2]);
        EXPECT_EQ(prefix, w.prefix);
        TSensPanelSetup setup;
        EXPECT_EQ(e->SnimacPanelSetup(in, setup), w.word ? 1 : -1);
        if (w.word) {
            EXPECT_EQ(setup.SensType, w.word);
            // The senders' texts live under "Base/Sens/"; no other prefix reaches them.
            EXPECT_EQ(setup.LngPath, w.prefix ? QStringLiteral("Base/Sens/") : QString());
        }
    }
    // A description of a link from an M1 input takes its texts from "Base/Sens/" (the test
    // document has no other sender section), never "???".
    in->MemConfig = {0x41, 0xD4, 0x01, 0x0B, 0, 0};
    auto relay = MakeDevice(0x010203, {1});
    relay->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
    relay->UpdateTxRecMem(-2, -1);
    TZRF8TxRec *rec = relay->NewTxRec(TXREC_SLOT, e->ID);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(e->ZapisSnimacData(in, rec), 1);
    EXPECT_EQ(rec->GetRecData(4, 0xFF), 0); // no state chosen yet
    rec->SetRecData(4, 0x08);
    const QString text = e->DejVstupPopis(in, rec);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(QStringLiteral("???"))) << text.toStdString();
    // A relay output takes a contact input; the module itself takes nothing by message type but
    // the local-function kind 13.
    EXPECT_EQ(e->KompatibilniTyp(relay->ObjectOfIndex(0), in), 1);
    EXPECT_EQ(e->KompatibilniTyp(e->ObjectOfIndex(1), in), 0);
    EXPECT_EQ(e->KompatibilniTyp(nullptr, in), 0);
}

// The setup model over a catalogue-made module: eight factory inputs, the analyser word.
class ContactSetupTest : public ContactElementTest {
protected:
    std::unique_ptr<TZRF8Element> e;
    TZRF8ElementSetupTRnVE setup;

    void SetUp() override
    {
        ContactElementTest::SetUp();
        e = TZRF8InitElement::NewElement(0x860005, 0);
        ASSERT_NE(e, nullptr);
        setup.Bind(e.get(), false, -1);
        ASSERT_NE(setup.ElementTRnVEK, nullptr);
        ASSERT_EQ(setup.ContactNum(), 8);
    }
    TBytes Entry(int32_t i) const
    {
        const auto &x = setup.ShadowObjConfig[size_t(i)];
        return TBytes(x.begin() + 1, x.begin() + 1 + x[0]);
    }
};

TEST_F(ContactSetupTest, TwoButtonsOnAnEvenInputMakeAPairWithTheNextOne)
{
    setup.AdvanceMode = true;
    TContactInputModel m;
    m.Open(setup, 2);
    EXPECT_EQ(m.Option(18), 0x41D4020B); // M3 offered at the advanced level
    m.Click(18);
    m.Click(35); // two buttons: the edit moves to input 3, which holds the pair
    EXPECT_EQ(m.EditObjIndex, 3);
    m.Apply(setup, false);
    EXPECT_EQ(Entry(3), (TBytes{0x41, 0xD5, 0x62, 0x0B, 0, 0}));
    EXPECT_EQ(Entry(2), (TBytes{0x41, 0xC6, 0x62, 0x0B, 0, 0})); // source form: transmission off
    EXPECT_TRUE(setup.ChangeObjConfig[2] && setup.ChangeObjConfig[3]);
    EXPECT_FALSE(setup.ChangeObjConfig[1] || setup.ChangeObjConfig[4]);
    // Opened again on the even input, the dialog edits the odd one.
    TContactInputModel again;
    again.Open(setup, 2);
    EXPECT_EQ(again.EditObjIndex, 3);
    EXPECT_EQ(again.ContactCfg.Cfg0123, 0x41D5620Bu);
    // One contact on the odd input ends the pair: the even input gets it too, SRC cleared.
    again.Click(32);
    again.Apply(setup, false);
    EXPECT_EQ(Entry(3), (TBytes{0x41, 0xD4, 0x02, 0x0B, 0, 0}));
    EXPECT_EQ(Entry(2), (TBytes{0x41, 0xD4, 0x02, 0x0B, 0, 0}));
    // OK writes what changed into the objects and marks them for writing.
    ASSERT_EQ(setup.ApplyShadow(0xFFFF), SetupApply::Ok);
    EXPECT_EQ(e->ObjectOfIndex(3)->MemConfig, (TBytes{0x41, 0xD4, 0x02, 0x0B, 0, 0}));
    EXPECT_EQ(e->ObjectOfIndex(3)->MemConfigState, MemState::Changed);
    EXPECT_NE(e->ObjectOfIndex(4)->MemConfigState, MemState::Changed);
}

TEST_F(ContactSetupTest, ApplyToAllFurtherInputs)
{
    struct Case {
        int32_t from;
        std::vector<int32_t> tags;
        std::vector<TBytes> want; // inputs 0-7
    };
    const TBytes F{0x41, 0xD4, 0x01, 0x0B, 0, 0}, M2{0x41, 0xD0, 0x00, 0x0B, 0, 0};
    const TBytes P{0x41, 0xD1, 0x00, 0x0B, 0, 0}, S{0x41, 0xC2, 0x00, 0x0B, 0, 0};
    const Case cases[] = {
        {3, {16}, {F, F, F, M2, M2, M2, M2, M2}},
        {1, {16, 33}, {S, P, S, P, S, P, S, P}},
        {0, {16, 33}, {S, P, S, P, S, P, S, P}}, // the pair moves the edit to input 1
    };
    for (const Case &k : cases) {
        TZRF8ElementSetupTRnVE s;
        s.Bind(e.get(), false, -1);
        TContactInputModel m;
        m.Open(s, k.from);
        for (int32_t tag : k.tags)
            m.Click(tag);
        m.Apply(s, true);
        for (int32_t i = 0; i < 8; ++i) {
            const auto &x = s.ShadowObjConfig[size_t(i)];
            EXPECT_EQ(TBytes(x.begin() + 1, x.begin() + 1 + x[0]), k.want[size_t(i)])
                << "from " << k.from << " input " << i;
        }
    }
}

TEST_F(ContactSetupTest, DialogVisibilityRules)
{
    TContactInputModel m;
    m.Open(setup, 0);
    EXPECT_FALSE(m.NegVisible());
    EXPECT_FALSE(m.EventGroupVisible());
    EXPECT_TRUE(m.TxDetailsVisible() && m.RepeatToggleVisible());
    EXPECT_TRUE(m.IsChosen(17));
    EXPECT_FALSE(m.IsChosen(16));
    m.Click(int32_t(ContactBits::TXEN)); // transmission off: ack, kinds and repeat go
    EXPECT_FALSE(m.TxDetailsVisible() || m.RepeatToggleVisible());
    m.Click(int32_t(ContactBits::TXEN));
    m.Click(16); // M2 without repetition hides the repeat toggle
    EXPECT_FALSE(m.RepeatToggleVisible());
    // A configuration that needs the advanced level opens at it.
    setup.ShadowObjConfig[4][3] = 0x81; // NEG
    TContactInputModel nc;
    nc.Open(setup, 4);
    EXPECT_TRUE(nc.ContactCfg.isAdv());
    EXPECT_TRUE(nc.NegVisible());
    EXPECT_TRUE(setup.AnyInputNeedsAdvance());
}

TEST_F(ContactSetupTest, AnalyserWordAndItsTimes)
{
    EXPECT_EQ(setup.GetInpAnCfg(), TZRF8ContactConfig::FactoryAnalyserWord);
    TContactAnalyserModel a;
    a.InpAnCfgValue = setup.GetInpAnCfg();
    const int32_t ms[4] = {40, 60, 500, 500};
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(TContactAnalyserModel::MsText(a.GetCfgValX(n)), QStringLiteral("%1 ms").arg(ms[n]));
    // Developer mode: a long time below its filter lowers the filter; a filter above its long time
    // raises the long time; byte 8 keeps bit 7.
    a.DevelopMode = true;
    a.SetCfgValX(0, 5);
    a.SetCfgValX(2, 3);
    EXPECT_EQ(a.GetCfgValX(0), 3);
    EXPECT_EQ(a.GetCfgValX(2), 3);
    a.SetCfgValX(0, 100);
    EXPECT_EQ(a.GetCfgValX(2), 100);
    EXPECT_EQ(a.InpAnCfgValue & 0xFF, 0x80u | 100u);
    a.SetCfgValX(1, 200); // seven bits
    EXPECT_EQ(a.GetCfgValX(1), 200 & 0x7F);
    EXPECT_EQ((a.InpAnCfgValue >> 8) & 0x80, 0u);
    a.SetCfgValX(3, 20);
    EXPECT_EQ(a.GetCfgValX(1), 20);
    int32_t min = 0, max = 0;
    a.TrackRange(2, min, max);
    EXPECT_EQ(min, 2);
    EXPECT_EQ(max, 255);
    a.DevelopMode = false;
    a.TrackRange(0, min, max);
    EXPECT_EQ(max, 10);
    EXPECT_EQ(a.TrackPosition(0), 10); // 100 clamped
    EXPECT_EQ(a.TrackSelEnd(2), 100);  // parameter 0 within the long time's range
    EXPECT_EQ(a.TrackSelEnd(0), 2);

    // The word reaches the shadow only when it differs; the factory preset writes 82 03 19 19.
    setup.SetInpAnCfg(a.InpAnCfgValue);
    EXPECT_TRUE(setup.ChangeCfgMem);
    a.Factory();
    setup.SetInpAnCfg(a.InpAnCfgValue);
    setup.ChangeCfgMem = false;
    setup.SetInpAnCfg(a.InpAnCfgValue);
    EXPECT_FALSE(setup.ChangeCfgMem);
    setup.ChangeCfgMem = true;
    e->MemConfig.Mem[8] = 0;
    ASSERT_EQ(setup.ApplyShadow(0xFFFF), SetupApply::Ok);
    EXPECT_EQ(TBytes(e->MemConfig.Mem.begin() + 8, e->MemConfig.Mem.begin() + 12), (TBytes{0x82, 0x03, 0x19, 0x19}));
    EXPECT_EQ(e->MemConfig.State, MemState::Changed);
}

} // namespace
