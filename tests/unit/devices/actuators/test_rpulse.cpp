// The pulse relay without a window: a new link and its time presets, typed times, the link text,
// only-hold states by firmware, the kept security bit, the setup window's limits, typed widths,
// the test pulse, the state poll, the diagnostic values and what OK writes.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/RPulseElement.h"
#include "devices/actuators/RPulseLinkModel.h"
#include "devices/actuators/RPulseSetupModel.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture for tests that run without a window or a device. Pulse() builds a relay in memory whose
// base, configuration and state blocks are marked as already read, and Button() supplies the
// sender. A test links the two with NewSens, edits the link record or the setup through a model,
// calls Apply, and then compares raw bytes. RecHex prints a record as 32 hex digits, so substr(14)
// in the tests starts at byte 7.
class RPulseTest : public CatalogueTextsTest {
protected:
    // The catalogue's pulse relay with firmware version `version` (base bytes 14-15), read,
    // with an empty link table.
    static std::unique_ptr<TZRF8Element> Pulse(int32_t version = 0x0117)
    {
        auto e = TZRF8InitElement::NewElement(0x2C0010, 0);
        // Checks that the factory picked the pulse relay class for this address. EXPECT is used
        // because ASSERT returns without a value and so cannot stand in a function that returns
        // one.
        EXPECT_NE(dynamic_cast<TZRF8ElementRPulse *>(e.get()), nullptr);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        // The version is stored high byte first: 0x0117 gives 0x01 in byte 14 and 0x17 in byte 15.
        // Tests of firmware limits depend on this order.
        e->MemBase.Mem[14] = uint8_t(version >> 8);
        e->MemBase.Mem[15] = uint8_t(version);
        e->MemBase.State = MemState::Read;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            o->MemConfigState = MemState::Read;
            o->MemStateState = MemState::Read;
        }
        // 128 hex digits make 64 bytes of 0xFF, which is the empty table that NewSens later takes
        // a record from.
        e->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
        e->UpdateTxRecMem(-2, -1);
        return e;
    }
    static std::unique_ptr<TZRF8Element> Button()
    {
        auto e = TZRF8InitElement::NewElement(0xBF1234, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        return e;
    }
    static std::string RecHex(const TZRF8TxRec &rec)
    {
        std::string s;
        for (int32_t i = 0; i < 16; ++i)
            s += QStringLiteral("%1").arg(rec.GetRecData(i, 0xFF), 2, 16, QLatin1Char('0')).toUpper().toStdString();
        return s;
    }
};

TEST_F(RPulseTest, CatalogueRowMatchesTheChannelAndMemoryLayout)
{
    auto e = Pulse();
    ASSERT_EQ(e->ObjNum, 2);
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        EXPECT_EQ(o->MemConfig, HexBytes("01800A00")) << o->Index; // enabled, 1.0 s, no delay
    // The longest pulse is taken from the first three configuration bytes, so the catalogue must
    // provide at least that many.
    ASSERT_GE(e->MemConfig.Usable(), 3);
    EXPECT_EQ(TZRF8ElementRPulse::LongestPulse(e.get()), 100); // 10.0 s
}

TEST_F(RPulseTest, NewLinkTakesTheChannelsTimesAndKeepsThemOnOk)
{
    auto e = Pulse();
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(1), button->Objects);
    ASSERT_NE(rec, nullptr);
    // From byte 7 on: 02 selects channel 2, bytes 9 to 11 hold the time and bytes 12 and 13 the
    // delay. All 0xFF there means the preset, so the link follows the channel's own configuration.
    // Byte 15 carries the only-hold flag.
    EXPECT_EQ(RecHex(*rec).substr(14), "022CFFFFFFFFFF0000");
    EXPECT_EQ(e->KompatibilniTyp(e->ObjectOfIndex(0), button->Objects), 1);

    TRPulseSensModel m(e.get(), rec);
    ASSERT_NE(m.CurSensSet(), nullptr);
    EXPECT_TRUE(m.TimePreset);
    EXPECT_TRUE(m.DelayPreset);
    // Even with the preset on, the index is filled with the channel's width of 10 tenths, so there
    // is a starting value if the preset is switched off.
    EXPECT_EQ(m.TimeIndex, 10);
    EXPECT_EQ(m.DelayIndex, 0);
    EXPECT_EQ(m.OutputChoice(), 1);
    EXPECT_EQ(m.TimeShown(), 10); // channel 2's configured width behind the preset
    EXPECT_FALSE(m.TimeEditable());
    ASSERT_TRUE(m.CanApply());
    ASSERT_TRUE(m.Apply(*rec));
    // Apply must write the 0xFF markers again, not the 10 tenths held in TimeIndex. Otherwise the
    // link would stop following the channel.
    EXPECT_EQ(RecHex(*rec).substr(14), "022CFFFFFFFFFF0000");
    EXPECT_EQ(rec->State, TXREC_EDIT);
}

TEST_F(RPulseTest, PresetOfBothChannelsWithDifferentWidthsShowsNothing)
{
    auto e = Pulse();
    // Byte 2 is the pulse width in tenths. Channel 2 now has 2.5 s while channel 1 keeps 1.0 s, so
    // a link to both has no single width to show, and TimeShown gives -1.
    e->ObjectOfIndex(1)->MemConfig[2] = 25;
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
    TRPulseSensModel m(e.get(), rec);
    // The link was created on channel 1, so this adds channel 2 and selects both.
    m.SetOutput(1, true);
    EXPECT_EQ(m.OutputChoice(), 2);
    EXPECT_EQ(m.TimeShown(), -1);
    EXPECT_EQ(TRPulseSensModel::TenthsText(m.TimeShown()), QString());
    EXPECT_EQ(m.DelayShown(), 0); // both channels without delay
    // No channel: nothing to take a preset from.
    m.SetOutput(0, false);
    m.SetOutput(1, false);
    EXPECT_FALSE(m.TimePresetEnabled());
    EXPECT_EQ(m.ApplyBlock(), TRPulseSensModel::TApplyBlock::NoOutput);
}

TEST_F(RPulseTest, TypedTimesAreRoundedAndLimited)
{
    const struct {
        const char *typed;
        std::optional<uint32_t> time; // longest pulse 100
        std::optional<uint32_t> delay;
    } cases[] = {
        {"1.25", 12u, 12u}, {"1.35", 14u, 14u},      {"0", 1u, 0u},        {"0.04", 1u, 0u},
        {"25", 100u, 250u}, {"7000", 100u, 0xFFFEu}, {"1:30", 100u, 900u}, {"x", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<uint32_t> t = RPulseLink::TypedTime(QString::fromLatin1(c.typed), 100);
        const std::optional<uint32_t> d = RPulseLink::TypedDelay(QString::fromLatin1(c.typed));
        EXPECT_EQ(t, c.time) << c.typed;
        EXPECT_EQ(d, c.delay) << c.typed;
    }
    // Through the model: an own time and delay are written big-endian.
    auto e = Pulse();
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
    TRPulseSensModel m(e.get(), rec);
    m.TimePreset = false;
    m.DelayPreset = false;
    ASSERT_TRUE(m.TakeTyped(QStringLiteral("2.5"), QStringLiteral("7000")));
    // One unreadable field rejects the whole entry here: the valid delay of 1 s is not taken
    // either, and the record below still ends up with FFFE.
    EXPECT_FALSE(m.TakeTyped(QStringLiteral("abc"), QStringLiteral("1")));
    EXPECT_EQ(m.TimeIndex, 25);
    ASSERT_TRUE(m.Apply(*rec));
    // 2.5 s is 25 tenths, written as 000019 in three bytes, followed by the delay FFFE in two.
    EXPECT_EQ(RecHex(*rec).substr(14), "012C000019FFFE0000");
}

TEST_F(RPulseTest, LinkTextShowsDelayAndTime)
{
    auto e = Pulse();
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
    // Only the delay gets a value of its own, 15 tenths, shown as 1,5s. The time is still the
    // preset and shows as an asterisk.
    SetRecBigEndian(*rec, 12, 2, 15);
    QString text;
    EXPECT_EQ(e->DejSnimac(rec, button->Objects, e->ObjectOfIndex(0), text), 1);
    EXPECT_TRUE(text.endsWith(QStringLiteral("(D:1,5s;T:*)"))) << text.toStdString();
    // Now the roles change: the time is 0 and the delay is the preset. Together with the only-hold
    // bit in byte 15, the text has no T part.
    SetRecBigEndian(*rec, 9, 3, 0);
    SetRecBigEndian(*rec, 12, 2, 0xFFFF);
    rec->SetRecData(15, 0x10);
    EXPECT_EQ(e->DejSnimac(rec, button->Objects, nullptr, text), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("(D:*;) - "))) << text.toStdString();
}

TEST_F(RPulseTest, OnlyHoldStatesByFirmwareAndKeptSecurity)
{
    // The two versions lie on either side of the limit: only-hold exists above 0x116, not at it.
    for (int32_t version : {0x116, 0x117}) {
        SCOPED_TRACE(version);
        auto e = Pulse(version);
        auto button = Button();
        TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
        // 0x05 stands for other bits of byte 15 that must survive. Newer firmware adds 0x10 to
        // give 0x15; older firmware must keep 0x05 although OnlyHold is set on the model below.
        rec->SetRecData(15, 0x05);
        rec->SetRecData(3, rec->GetRecData(3, 0xFF) | LinkFlag::Security);
        TRPulseSensModel m(e.get(), rec);
        EXPECT_EQ(m.OnlyHoldVisible(), version > 0x116);
        m.OnlyHold = true;
        // The sender reports no security: the stored bit stays, shown disabled.
        m.SensInputChanged(0xFF, 15);
        EXPECT_FALSE(CapabilityBoxState(m.SensInputType(), SensInput::SecureAble, m.Flags.Security).Enabled);
        ASSERT_TRUE(m.Apply(*rec));
        EXPECT_EQ(rec->GetRecData(15, 0xFF), version > 0x116 ? 0x15 : 0x05);
        EXPECT_TRUE(rec->GetRecData(3, 0xFF) & LinkFlag::Security);
    }
}

TEST_F(RPulseTest, SetupLimitsTypedWidthsToTheLongestPulse)
{
    const struct {
        const char *cfg;
        // 0x0096 is 150 tenths. 0x03E8 is 1000, but the channel keeps its width in one byte, so
        // the limit is cut to 255.
        int32_t max;
    } limits[] = {{"000096", 150}, {"0003E8", 255}, {"", 50}};
    for (const auto &l : limits) {
        auto e = Pulse();
        // Only three bytes are overwritten and the rest of the block stays. The temporary from
        // HexBytes lives until the end of the copy_n statement, so its iterator remains valid
        // during the copy.
        if (*l.cfg)
            std::copy_n(HexBytes(l.cfg).begin(), 3, e->MemConfig.Mem.begin());
        else
            e->MemConfig.Length = 0;
        TRPulseSetupModel m(e.get(), false);
        EXPECT_EQ(m.MaxWidth(), l.max) << l.cfg;
        m.SetWidth(0, 1000);
        EXPECT_EQ(m.Width(0), l.max) << l.cfg;
    }
    const struct {
        const char *typed;
        std::optional<int32_t> width; // longest pulse 150
        std::optional<int32_t> delay;
    } typed[] = {
        {"0.55", 6, 6},
        {"0.54", 5, 5},
        {"0", 1, 0},
        {"0.03", 1, 0},
        {"25.4", 150, 254},
        {"30", 150, 255},
        {"-", std::nullopt, std::nullopt},
    };
    for (const auto &c : typed) {
        // Width and delay have different bounds. 25.4 s is 254 tenths, cut to 150 as a width but
        // kept as a delay. 30 s is 300, and the delay stops at 255, the most one byte holds.
        EXPECT_EQ(RPulseSetup::TypedWidth(QString::fromLatin1(c.typed), 150), c.width) << c.typed;
        EXPECT_EQ(RPulseSetup::TypedDelay(QString::fromLatin1(c.typed)), c.delay) << c.typed;
    }
}

// A time beyond what the device allows is set to the longest it does, and a text that is not a
// time is kept as it was: each is told, naming the field, what was typed and what was set.
TEST_F(RPulseTest, TimesNotTakenAsTypedAreTold)
{
    auto texts = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(texts->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(texts));
    auto e = Pulse();
    std::copy_n(HexBytes("000096").begin(), 3, e->MemConfig.Mem.begin()); // longest pulse 15.0 s
    TRPulseSetupModel m(e.get(), false);
    const struct {
        const char *width, *delay;
        int32_t widthSet, delaySet;
        QStringList notes;
    } cases[] = {
        {"2",
         "9999999",
         20,
         255,
         {QStringLiteral("Channel 1 - Delay (s): 9999999 is more than the device allows; 25.5 was set.")}},
        {"16",
         "25.5",
         150,
         255,
         {QStringLiteral("Channel 1 - Pulse length (s): 16 is more than the device allows; 15.0 was set.")}},
        {"abc", "1", 150, 10, {QStringLiteral("Channel 1 - Pulse length (s): \"abc\" is not a time; 15.0 was kept.")}},
        {"15", "0", 150, 0, {}},
    };
    // The rows share one model, so their order matters: "abc" keeps the 150 left by the row before
    // it. Unlike in the link window, the delay beside an unreadable width is still taken, here as
    // 10.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        QStringList notes;
        m.TakeTyped(0, QLatin1String(c.width), QLatin1String(c.delay), &notes);
        EXPECT_EQ(m.Width(0), c.widthSet);
        EXPECT_EQ(m.Delay(0), c.delaySet);
        EXPECT_EQ(notes.join(QLatin1Char('|')).toStdString(), c.notes.join(QLatin1Char('|')).toStdString());
    }

    // The link window: a delay beyond the longest a link holds, a time beyond the longest pulse.
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
    TRPulseSensModel l(e.get(), rec);
    l.TimePreset = false;
    l.DelayPreset = false;
    QStringList notes;
    // A value that had to be limited still counts as taken, so the call returns true and the notes
    // are the only sign of the change. The pulse length is reported before the delay.
    ASSERT_TRUE(l.TakeTyped(QStringLiteral("20"), QStringLiteral("9999999"), &notes));
    EXPECT_EQ(l.DelayIndex, int32_t(RPulseLink::DelayMax));
    EXPECT_EQ(notes.join(QLatin1Char('|')),
              QStringLiteral("Pulse length: 20 is more than the device allows; 15.0 was set.|"
                             "Delay: 9999999 is more than the device allows; %1 was set.")
                  .arg(TRPulseSensModel::TenthsText(int32_t(RPulseLink::DelayMax))));
    notes.clear();
    // A pulse shorter than the shortest is raised to it, and told so.
    ASSERT_TRUE(l.TakeTyped(QStringLiteral("0"), QStringLiteral("3"), &notes));
    EXPECT_EQ(l.TimeIndex, 1);
    EXPECT_EQ(notes.join(QLatin1Char('|')),
              QStringLiteral("Pulse length: 0 is less than the device allows; 0.1 was set."));
    notes.clear();
    ASSERT_TRUE(l.TakeTyped(QStringLiteral("2"), QStringLiteral("3"), &notes));
    EXPECT_TRUE(notes.isEmpty());
    LngSetDocument(nullptr);
}

TEST_F(RPulseTest, SetupOkWritesChangedChannelsAndByte27)
{
    auto e = Pulse();
    // Channel 2 has bytes after the width and delay. Apply may replace only bytes 2 and 3, here
    // with 0x19 for 25 tenths and 0x03 for 3, and must leave AA5566 alone.
    e->ObjectOfIndex(1)->MemConfig = HexBytes("01800A00AA5566"); // longer than 5 bytes
    e->MemBase.Mem[27] = 0x4A;
    TRPulseSetupModel m(e.get(), false);
    ASSERT_TRUE(m.TakeTyped(1, QStringLiteral("2.5"), QStringLiteral("0.3")));
    EXPECT_FALSE(m.TakeTyped(0, QStringLiteral("x"), QStringLiteral("0")));
    EXPECT_EQ(m.Width(0), 10); // unreadable: kept
    // The change flag stays false for a rejected entry, so Apply leaves channel 1 in the Read
    // state and does not mark it for writing.
    EXPECT_FALSE(m.ChangeObjConfig[0]);
    m.Base.SetSearchIndex(1);
    m.Base.SetManProg(true);
    m.Apply();
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, HexBytes("01801903AA5566"));
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read);
    EXPECT_EQ(e->MemBase.Mem[27], 0x86); // search 1, manual programming on, manual control off
}

TEST_F(RPulseTest, TestPulseSendsTheShownWidthAndStartsPolling)
{
    auto e = Pulse();
    // The second argument is false for a model without a connection. Such a model refuses the test
    // pulse and requests no states.
    TRPulseSetupModel offline(e.get(), false);
    EXPECT_FALSE(offline.TestPulse(0));
    offline.ReadAllStates();
    EXPECT_EQ(e->ObjectOfIndex(0)->MemStateState, MemState::Read);

    TRPulseSetupModel m(e.get(), true);
    m.SetWidth(0, 35);
    m.SetDelay(0, 2);
    ASSERT_TRUE(m.TestPulse(0));
    TZRF8Object *o = e->ObjectOfIndex(0);
    // The pulse uses the values in the model without Apply being called first. 35 tenths is sent
    // as 000023 in three bytes and the delay of 2 as 0002 in two.
    EXPECT_EQ(o->CMD, HexBytes("06C7000023 0002"));
    EXPECT_EQ(o->MemStateState, 64);
    // The command is done: the state is read 0.2 s later, then each second until byte 1 stayed
    // the same in three readings.
    o->MemStateState = MemState::Read;
    o->MemState = HexBytes("01010000");
    clock.advance(200);
    m.PollStates();
    EXPECT_EQ(o->MemStateState, MemState::ReadRequested);
    EXPECT_TRUE(m.ChannelOn(0));
    // Starts at 1 for the request already seen above. In the loop byte 1 reads 00 each time: the
    // first and second such readings each lead to another request, and the third ends the polling,
    // so the total is 3. The ten steps show that no request follows later.
    int reads = 1;
    for (int step = 0; step < 10; ++step) {
        o->MemStateState = MemState::Read;
        o->MemState = HexBytes("00000000");
        clock.advance(1001);
        m.PollStates();
        if (o->MemStateState == MemState::ReadRequested)
            ++reads;
    }
    EXPECT_EQ(reads, 3);
    EXPECT_FALSE(m.ChannelOn(0));
}

TEST_F(RPulseTest, DiagnosticValuesByFirmware)
{
    // 0x96 is 150, shown as 15.0 s, and 0x19 is 25 °C. 0xF6 is read as a signed byte and gives -10
    // °C. 0x00E6 is 230 and shows as 23.0 V.
    const std::vector<uint8_t> cfg = HexBytes("000096 19 2D F6 00E6 00F0 00DC 1234 0ABC");
    const QStringList old = RPulseSetup::DiagnosticLines(cfg, 0x115);
    ASSERT_EQ(old.size(), 12);
    EXPECT_EQ(old[1], QStringLiteral("HWMaxTime = 15.0 s"));
    EXPECT_EQ(old[2], QStringLiteral("T =25 °C"));
    EXPECT_EQ(old[4], QStringLiteral("Tmin =-10 °C"));
    EXPECT_EQ(old[5], QStringLiteral("U = 23.0 V"));
    EXPECT_EQ(old[8], QStringLiteral("ResC = 0x12"));
    EXPECT_EQ(old[11], QStringLiteral("ResF = 0xBC"));
    // From 0x116 on, the last four bytes are read as two big-endian words instead of four single
    // values: 0x1234 is 4660, shown as 466.0 V, and 0x0ABC is 2748. This limit includes 0x116,
    // unlike the one for only-hold.
    const QStringList now = RPulseSetup::DiagnosticLines(cfg, 0x116);
    EXPECT_EQ(now[8], QStringLiteral("Ufw116 = 466.0 V"));
    EXPECT_EQ(now[9], QStringLiteral("?"));
    EXPECT_EQ(now[10], QStringLiteral("ADCfw116 = 2748"));
    EXPECT_EQ(now[11], QStringLiteral(" (0xABC) >> 2.2 V"));
    // With only three bytes the line shows a question mark, even though the bytes of the longest
    // pulse are there.
    EXPECT_EQ(RPulseSetup::DiagnosticLines(HexBytes("000096"), 0x116)[1], QStringLiteral("?"));
}

} // namespace
