// The relay modules' element operations and the relay link window's rules without a window: the
// action choices each sender report enables, the time controls, and the bytes OK writes.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/Relay8Element.h"
#include "devices/actuators/RelayLinkModel.h"
#include "devices/actuators/RelaySetupModel.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RelayTest : public CatalogueTextsTest {
protected:
    // A relay module of the catalogue with its outputs configured, a base memory with the given
    // firmware version in bytes 14-15 and an empty link table.
    static std::unique_ptr<TZRF8Element> Relay(int32_t id, int32_t outputs, int32_t version = 0x0101)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        EXPECT_NE(dynamic_cast<TZRF8ElementRelay8 *>(e.get()), nullptr);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->IDNum = uint8_t(outputs);
        e->ObjNum = uint8_t(outputs);
        e->CheckObjectCount(true, true, false);
        for (int32_t i = 0; i < outputs; ++i) {
            TZRF8Object *o = e->ObjectOfIndex(i);
            o->ObjType = 1;
            o->MemConfig = {1, 0x80};
        }
        e->MemBase.Mem.assign(32, 0);
        e->MemBase.Mem[14] = uint8_t(version >> 8);
        e->MemBase.Mem[15] = uint8_t(version);
        e->MemBase.Length = 32;
        e->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
        e->UpdateTxRecMem(-2, -1);
        return e;
    }
    static std::unique_ptr<TZRF8Element> Button(int32_t id)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        return e;
    }
};

// A record over its own image with the given hex bytes.
struct TRecord {
    TZRF8Mem mem;
    TZRF8TxRec rec;
    TRecord(TZRF8Element *receiver, const char *hex)
    {
        std::string h = std::string(hex).substr(0, 32);
        h.resize(32, '0');
        mem = MemFromHex(h.c_str(), MemAlloc::FreeFF);
        rec.TxMem = &mem;
        rec.Delka = 16;
        rec.Prvek = receiver;
    }
    std::string Hex() const
    {
        return QByteArray(reinterpret_cast<const char *>(mem.Mem.data()), 16).toHex().toUpper().toStdString();
    }
};

std::string EnabledSet(const TRelaySensModel &m)
{
    std::string s;
    for (int32_t i = 0; i < m.ChoiceCount(); ++i)
        if (m.ChoiceEnabled(i))
            s += (s.empty() ? "" : ",") + std::to_string(i);
    return s;
}

TEST_F(RelayTest, EnabledChoicesForEachSenderReport)
{
    struct Case {
        int32_t id;
        uint32_t inputType, btns;
        const char *enabled;
    };
    const Case cases[] = {
        // Until the panel reports, nothing.
        {0x201B2C, 0, 0, ""},
        // No button or state input (low byte 0), or no button selected.
        {0x201B2C, 0x100, 0xF, ""},
        {0x201B2C, 0x01, 0x0, ""},
        // One button of a button kind: the pair actions off, PUSH and ADDTIMER/LTOFF on.
        {0x201B2C, 0x01, 0x1, "0,3,4,5,6,7,9,10,11"},
        {0xBC0001, 0x01, 0x4, "0,3,4,5,6,7,9,10,11,12"},
        // One state input without bits 0-3: PUSH and ADDTIMER/LTOFF off too.
        {0x201B2C, 0x10, 0x1, "0,3,4,6,7,9,11"},
        // A pair of buttons: PUSH and the ADDTIMER choices off.
        {0x201B2C, 0x02, 0x3, "0,1,2,3,4,6,7,8"},
        {0xBC0001, 0x02, 0x3, "0,1,2,3,4,6,7,8,13"},
        // Both buttons of 0xA allow the three-button choice.
        {0xBC0001, 0x02, 0xF, "0,1,2,3,4,6,7,8,13,14"},
        {0xBC0001, 0x02, 0xA, "0,3,4,5,6,7,9,10,11,12"}, // 0xA alone is no pair
    };
    for (const Case &c : cases) {
        auto relay = Relay(c.id, 2);
        TRecord r(relay.get(), "BF12348000000003200000000000000000");
        TRelaySensModel m(relay.get(), &r.rec);
        EXPECT_EQ(m.ChoiceCount(), (c.id >> 16) == 0xBC ? 15 : 12);
        m.SensInputChanged(c.inputType, c.btns);
        EXPECT_EQ(EnabledSet(m), c.enabled) << std::hex << c.id << " " << c.inputType << " " << c.btns;
    }
}

TEST_F(RelayTest, ChoiceFromRecordAndDeselectedWhenTheSenderDisallowsIt)
{
    auto relay = Relay(0x201B2C, 2);
    TRecord r(relay.get(), "BF1234800000000121000000000000");
    TRelaySensModel m(relay.get(), &r.rec);
    EXPECT_EQ(m.Selected(), 1); // ON+OFF
    EXPECT_FALSE(m.CanApply()); // nothing allowed until the panel reports
    m.SensInputChanged(0x02, 0x3);
    EXPECT_TRUE(m.CanApply());
    m.SensInputChanged(0x01, 0x1); // one button: ON+OFF is not possible
    EXPECT_EQ(m.Selected(), -1);
    EXPECT_FALSE(m.CanApply());
    m.Select(1); // disabled: ignored
    EXPECT_EQ(m.Selected(), -1);

    // A pulse link (0x2C) opens without a choice.
    TRecord pulse(relay.get(), "BF123480000000012C000000000000");
    TRelaySensModel p(relay.get(), &pulse.rec);
    p.SensInputChanged(0x01, 0x1);
    EXPECT_EQ(p.Selected(), -1);
    EXPECT_FALSE(p.CanApply());
    // No checked output: no OK either.
    p.Select(0);
    EXPECT_TRUE(p.CanApply());
    p.SetOutput(0, false);
    EXPECT_FALSE(p.CanApply());
}

TEST_F(RelayTest, TimeControlsOfEachChoice)
{
    struct Case {
        int32_t choice;
        bool time, delay;
        const char *timeLabel;
    };
    const Case cases[] = {{0, false, true, "Timer"}, {5, false, false, "Timer"},  {6, true, true, "Timer"},
                          {7, true, false, "Timer"}, {9, true, true, "TimerMax"}, {12, true, false, "Timer"}};
    auto relay = Relay(0xBC0001, 2);
    for (const Case &c : cases) {
        TRecord r(relay.get(), "BF12348000000003200000000000000000");
        TRelaySensModel m(relay.get(), &r.rec);
        m.SensInputChanged(0x01, 0x1);
        m.Select(c.choice);
        ASSERT_EQ(m.Selected(), c.choice);
        EXPECT_EQ(m.TimeOn(), c.time) << c.choice;
        EXPECT_EQ(m.DelayOn(), c.delay) << c.choice;
        EXPECT_EQ(m.TimeLabelPath(), QStringLiteral("Control/TimeSettings/") + QLatin1String(c.timeLabel));
    }
}

TEST_F(RelayTest, OkWritesFunctionAndParametersByChoice)
{
    struct Case {
        int32_t id, choice;
        uint32_t btns, time, delay;
        const char *record; // before
        const char *after;
    };
    const Case cases[] = {
        // TIMER with time 0 stores 10 minutes; the delay stays.
        {0x201B2C, 6, 0x1, 0, 5, "BF12349000000001200000000000000000", "BF12349000000002260017700005000000"},
        // ON clears the time; TIMER/OFF clears the delay.
        {0x201B2C, 3, 0x1, 50, 7, "BF12349000000001200000000000000000", "BF12349000000002230000000007000000"},
        {0x201B2C, 7, 0x1, 50, 7, "BF12349000000001200000000000000000", "BF12349000000002270000320000000000"},
        // PUSH clears both.
        {0x201B2C, 5, 0x1, 50, 7, "BF12349000000001200000000000000000", "BF12349000000002250000000000000000"},
        // The combined choices of family 0xBC: fixed delay codes, and the extension of 0x2F.
        {0xBC0001, 12, 0x1, 30, 9, "BF12349000000003200000000000000000", "BF123490000000022D00001E13000000"},
        {0xBC0001, 14, 0xF, 30, 9, "BF12349000000003200000000000000000", "BF123490000000022F00001E4402FF02"},
    };
    for (const Case &c : cases) {
        auto relay = Relay(c.id, 2);
        TRecord r(relay.get(), c.record);
        TRelaySensModel m(relay.get(), &r.rec);
        m.SensInputChanged(0x02, c.btns);
        m.Select(c.choice);
        m.SetOutput(0, false);
        m.SetOutput(1, true);
        m.Time.Set(c.time);
        m.Delay.Set(c.delay);
        ASSERT_TRUE(m.Apply(r.rec)) << c.choice;
        EXPECT_EQ(r.Hex(), std::string(c.after).substr(0, 32)) << c.choice;
        EXPECT_EQ(r.rec.State, TXREC_EDIT);
    }
}

TEST_F(RelayTest, OnlyHoldStatesByFirmwareAndBox)
{
    // Older firmware: the box is hidden and byte 15 is kept.
    auto old = Relay(0x201B2C, 2, 1000);
    TRecord r1(old.get(), "BF123490000000012000000000000012");
    TRelaySensModel m1(old.get(), &r1.rec);
    EXPECT_FALSE(m1.OnlyHoldVisible());
    EXPECT_TRUE(m1.OnlyHold);
    m1.SensInputChanged(0x01, 0x1);
    ASSERT_TRUE(m1.Apply(r1.rec));
    EXPECT_EQ(r1.rec.GetRecData(15, 0xFF), 0x12);
    // Newer firmware: the box decides bits 4-7.
    auto fresh = Relay(0x201B2C, 2, 1031);
    TRecord r2(fresh.get(), "BF123490000000012000000000000012");
    TRelaySensModel m2(fresh.get(), &r2.rec);
    EXPECT_TRUE(m2.OnlyHoldVisible());
    m2.SensInputChanged(0x01, 0x1);
    m2.OnlyHold = false;
    ASSERT_TRUE(m2.Apply(r2.rec));
    EXPECT_EQ(r2.rec.GetRecData(15, 0xFF), 0x02);
    struct Case {
        int32_t id, version;
        bool able;
    };
    for (const Case &c : {Case{0x2E0000, 871, true}, Case{0x2E0000, 870, false}, Case{0xB10000, 1031, true},
                          Case{0x2F7FFF, 2000, true}, Case{0x2F8000, 2000, false}, Case{0x240000, 2000, false}})
        EXPECT_EQ(TRelaySensModel::OnlyHoldAble(c.id, c.version), c.able) << std::hex << c.id;
}

TEST_F(RelayTest, NewLinkFromAButton)
{
    auto relay = Relay(0x201B2C, 2);
    auto button = Button(0xBF1234);
    ASSERT_NE(button->Objects, nullptr);
    TZRF8Object *out = relay->ObjectOfIndex(1);
    EXPECT_EQ(relay->KompatibilniTyp(out, button->Objects), 1);
    TZRF8TxRec *rec = relay->NewSens(out, button->Objects);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->State, TXREC_NEWx);
    EXPECT_EQ(rec->GetID(), 0xBF1234);
    EXPECT_EQ(rec->GetRecData(7, 0xFF), 0x02);
    for (int32_t i = 8; i < 16; ++i)
        EXPECT_EQ(rec->GetRecData(i, 0xFF), 0) << i;

    // Family 0xBC: one link drives both outputs.
    auto both = Relay(0xBC0001, 2);
    TZRF8TxRec *rb = both->NewSens(both->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->GetRecData(7, 0xFF), 0x03);
}

TEST_F(RelayTest, LinkWindowAndSetupWindowThroughTheWindowService)
{
    auto relay = Relay(0x201B2C, 2);
    auto button = Button(0xBF1234);
    TZRF8TxRec *rec = relay->NewSens(relay->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    // Without the window: -1 (the links fall back to the generic editor), also without a sender.
    EXPECT_EQ(relay->SensEdit(rec, button->Objects), -1);
    int32_t shown = 0;
    SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), [&](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        EXPECT_EQ(&p, relay.get());
        EXPECT_EQ(&t, rec);
        EXPECT_EQ(&s, button->Objects);
        ++shown;
        return 1;
    });
    EXPECT_EQ(OpenLinkWindow(rec, button->Objects), 1);
    EXPECT_EQ(relay->SensEdit(rec, nullptr), -1);
    EXPECT_EQ(shown, 1);
    SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), nullptr);

    int32_t start = -5;
    SetSetupWindowOpener(QStringLiteral("TRelaySetupForm"), [&](TZRF8Element &, bool, int32_t s) {
        start = s;
        return 1;
    });
    EXPECT_EQ(OpenDeviceSetup(relay.get(), false, 101), 1);
    EXPECT_EQ(start, 101);
    // A device whose base memory is not read does not open the window.
    relay->MemBase.Length = 0;
    start = -5;
    EXPECT_NE(OpenDeviceSetup(relay.get(), false, -1), 1);
    EXPECT_EQ(start, -5);
    SetSetupWindowOpener(QStringLiteral("TRelaySetupForm"), nullptr);
}

TEST_F(RelayTest, LinkTextsNameFunctionAndParameters)
{
    auto relay = Relay(0x201B2C, 2);
    TRecord timerOff(relay.get(), "BF12349000000001270002580000000000");
    QString text;
    EXPECT_EQ(relay->DejSnimac(&timerOff.rec, nullptr, relay->ObjectOfIndex(0), text), 1);
    EXPECT_TRUE(text.contains(QStringLiteral(" -> "))) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('(')), 1) << text.toStdString();
    EXPECT_EQ(relay->DejSnimac(&timerOff.rec, nullptr, relay->ObjectOfIndex(1), text), -1);
    TRecord on(relay.get(), "BF12349000000001230000000000000000");
    EXPECT_EQ(relay->DejSnimac(&on.rec, nullptr, nullptr, text), 0);
    EXPECT_FALSE(text.contains(QLatin1Char('('))) << text.toStdString();
    EXPECT_EQ(RelayLink::FunctionName(0x2A), QStringLiteral("ADDTIMER/LTOFF"));
}

} // namespace

// ---- The relay setup window's rules ----

namespace {

// Byte 27 and bytes 29-31 of a relay with a 32-byte base memory.
void SetupBytes(TZRF8Element &e, uint8_t b27, uint8_t b29, uint8_t b30, uint8_t b31)
{
    e.MemBase.Mem[27] = b27;
    e.MemBase.Mem[29] = b29;
    e.MemBase.Mem[30] = b30;
    e.MemBase.Mem[31] = b31;
    e.MemBase.State = MemState::Read;
}

std::string Bytes27to31(const TZRF8Element &e)
{
    return QByteArray(reinterpret_cast<const char *>(e.MemBase.Mem.data()) + 27, 5).toHex().toUpper().toStdString();
}

} // namespace

TEST_F(RelayTest, SetupOpensFromTheDeviceAndOkWritesOnlyWhatChanged)
{
    auto relay = Relay(0x222D3E, 8);
    relay->MemOBJName.Mem.assign(32 * 9, 0);
    relay->MemOBJName.Length = 32 * 9;
    relay->NastavNazev(-1, QStringLiteral("Hall"));
    relay->MemOBJName.State = MemState::Read;
    // Search visible for a while (bits 7-6 = 11), manual programming allowed, control not;
    // repeating active in group 5 as the second repeater.
    SetupBytes(*relay, 0xC6, 0x42, 0x00, 0xAA);
    {
        TRelaySetupModel m(relay.get(), true, -1);
        EXPECT_EQ(m.DeviceName, QStringLiteral("Hall"));
        EXPECT_EQ(m.Base.SearchIndex, 2);
        EXPECT_TRUE(m.Base.ManProg);
        EXPECT_FALSE(m.Base.ManControl);
        EXPECT_TRUE(m.Base.RetrActive);
        EXPECT_FALSE(m.Base.RetrAuto);
        EXPECT_EQ(m.Base.RetrGroupID, 5);
        EXPECT_EQ(m.Base.RetrID, 2);
        // Nothing changed: OK writes nothing but the redraw flag.
        relay->ZmenaZobrazeni = false;
        m.Apply();
        EXPECT_TRUE(relay->ZmenaZobrazeni);
        EXPECT_EQ(relay->MemBase.State, MemState::Read);
        EXPECT_EQ(relay->MemOBJName.State, MemState::Read);
        EXPECT_NE(relay->ObjectOfIndex(0)->MemConfigState, 16);
    }
    {
        TRelaySetupModel m(relay.get(), true, -1);
        m.SetDeviceName(QStringLiteral("Corridor"));
        m.Base.SetSearchIndex(1); // never
        m.Base.SetManControl(true);
        m.Base.SetRetrAuto(true);
        m.Apply();
        EXPECT_EQ(relay->Nazev(-1, false), QStringLiteral("Corridor"));
        EXPECT_EQ(relay->MemOBJName.State, MemState::Changed);
        // 0x45 + 0x40 x 1; repeating active, automatic group.
        EXPECT_EQ(Bytes27to31(*relay), "8500420000");
        EXPECT_EQ(relay->MemBase.State, MemState::Changed);
    }
    {
        SetupBytes(*relay, 0x45, 0x82, 0x00, 0x00);
        TRelaySetupModel m(relay.get(), true, -1);
        EXPECT_TRUE(m.Base.RetrAuto);
        EXPECT_FALSE(m.Base.RetrActive);
        m.Base.SetRetrAuto(false);
        m.Base.SetRetrManual(2047, 4);
        m.Apply();
        // Group 2047 as the third repeater: byte 30 = 0xFF, byte 31 = 0xE0 + 0x14.
        EXPECT_EQ(Bytes27to31(*relay), "450082FFF4") << Bytes27to31(*relay);
    }
}

TEST_F(RelayTest, SetupWritesRepeatingByteWholeAndKeepsASearchModeItHasNoChoiceFor)
{
    // Byte 29 is written whole, 0x42 active or 0x82 not, whatever bits 5-2 held when read; a
    // search mode none of the three choices has (bits 7-6 = 00) stays as read.
    struct TCase {
        uint8_t b27, b29;
        bool active;
        const char *written; // bytes 27-31 after OK
    } cases[] = {
        {0x05, 0x5E, true, "0500420000"},  // read active with bits 5-2 set: stays active
        {0x05, 0x5E, false, "0500820000"}, // switched off
        {0x45, 0x9E, true, "4500420000"},  // read inactive with bits 5-2 set, switched on
        {0x45, 0xBF, false, "4500820000"},
    };
    for (const TCase &c : cases) {
        auto relay = Relay(0x201B2C, 2);
        SetupBytes(*relay, c.b27, c.b29, 0x00, 0x00);
        TRelaySetupModel m(relay.get(), true, -1);
        EXPECT_EQ(m.Base.SearchIndex, c.b27 >> 6 ? (c.b27 >> 6) - 1 : -1);
        EXPECT_EQ(m.ReadBaseEn(), c.b27);
        m.Base.SetRetrActive(c.active);
        m.Apply();
        EXPECT_EQ(Bytes27to31(*relay), c.written) << int(c.b29) << " " << c.active;
    }
}

TEST_F(RelayTest, SetupKeepsEachOutputsWatchdogTypeAndDisabledChannels)
{
    auto relay = Relay(0x270001, 4);
    // Output 0 watchdog type 2, output 1 type 3, output 2 off, output 3 disabled with power-loss
    // kept and type 3.
    relay->ObjectOfIndex(0)->MemConfig = {1, 0x82};
    relay->ObjectOfIndex(1)->MemConfig = {1, 0x83};
    relay->ObjectOfIndex(2)->MemConfig = {1, 0x80};
    relay->ObjectOfIndex(3)->MemConfig = {1, 0x23};
    TRelaySetupModel m(relay.get(), false, -1);
    EXPECT_TRUE(m.OBJWDTAble());
    EXPECT_FALSE(m.Output(3)->Enabled);
    // A power-loss change of one output writes every output's configuration, each keeping its
    // own watchdog type.
    m.SetPwrOn(2, true);
    m.Apply();
    EXPECT_EQ(relay->ObjectOfIndex(0)->MemConfig[1], 0x82);
    EXPECT_EQ(relay->ObjectOfIndex(1)->MemConfig[1], 0x83);
    EXPECT_EQ(relay->ObjectOfIndex(2)->MemConfig[1], 0xA0);
    EXPECT_EQ(relay->ObjectOfIndex(3)->MemConfig[1], 0x23);
    EXPECT_EQ(relay->ObjectOfIndex(2)->MemConfigState, 16);

    // Choosing a type in the list gives it to every output whose watchdog is on.
    TRelaySetupModel t(relay.get(), false, -1);
    t.SetWdtType(2);
    t.SetWdt(1, true);
    t.Apply();
    EXPECT_EQ(relay->ObjectOfIndex(1)->MemConfig[1] & 3, 2);
    EXPECT_EQ(relay->ObjectOfIndex(3)->MemConfig[1] & 3, 2);

    // Without any watchdog when opened: none offered, and a configuration change writes 0.
    auto plain = Relay(0x230001, 1);
    plain->ObjectOfIndex(0)->MemConfig = {1, 0x81};
    TRelaySetupModel p(plain.get(), false, -1);
    EXPECT_FALSE(p.OBJWDTAble());
    EXPECT_FALSE(p.ManControlVisible());
    p.SetPwrOn(0, true);
    p.Apply();
    EXPECT_EQ(plain->ObjectOfIndex(0)->MemConfig[1], 0xA0);
}

TEST_F(RelayTest, SetupSwitchesAndReadsOutputsAtOnce)
{
    auto relay = Relay(0x201B2C, 2);
    TRelaySetupModel m(relay.get(), true, 100);
    m.SwitchOutput(1, true);
    EXPECT_EQ(relay->ObjectOfIndex(1)->MemCMD, TBytes{0x1F});
    EXPECT_EQ(relay->ObjectOfIndex(1)->MemStateState, 64);
    m.SwitchOutput(1, false);
    EXPECT_EQ(relay->ObjectOfIndex(1)->MemCMD, TBytes{0x0F});
    // A read is requested for outputs that are not busy.
    relay->ObjectOfIndex(0)->MemStateState = 8;
    m.RequestStates();
    EXPECT_EQ(relay->ObjectOfIndex(0)->MemStateState, 1);
    EXPECT_EQ(relay->ObjectOfIndex(1)->MemStateState, 64);
    EXPECT_FALSE(m.PollStates());
    EXPECT_EQ(m.StateRead(), TRelaySetupModel::TStateRead::Reading);
    // The answers arrive: the states and the measured power of output 0.
    for (int32_t i = 0; i < 2; ++i)
        relay->ObjectOfIndex(i)->MemStateState = 8;
    relay->ObjectOfIndex(0)->MemState = {0x01, 0, 0, 0, 0x01, 0x2C};
    relay->ObjectOfIndex(1)->MemState = {0x00};
    EXPECT_TRUE(m.PollStates());
    EXPECT_EQ(m.StateRead(), TRelaySetupModel::TStateRead::Read);
    EXPECT_TRUE(m.Output(0)->On);
    EXPECT_FALSE(m.Output(1)->On);
    EXPECT_EQ(m.PowerText(), QStringLiteral("30,0 W"));
    relay->ObjectOfIndex(0)->MemState = {0x01};
    EXPECT_TRUE(m.PowerText().isEmpty());

    // A read the device refuses: the engine puts the requested state back to none.
    m.RequestStates();
    EXPECT_EQ(m.StateRead(), TRelaySetupModel::TStateRead::Reading);
    relay->ObjectOfIndex(0)->MemStateState = 8;
    relay->ObjectOfIndex(1)->MemStateState = 0;
    EXPECT_FALSE(m.PollStates());
    EXPECT_EQ(m.StateRead(), TRelaySetupModel::TStateRead::Refused);
    EXPECT_TRUE(m.Output(0)->On); // what was known stays
}

// Every family of relay modules comes from a full row of the program's own catalogue: the relay
// class, its outputs as configured objects, the model designation of the base memory, a label per
// output and the device's own, and an empty link table. The setup feature bit 0x08 follows the
// family and the output count the row gives.
TEST_F(RelayTest, EveryRelayFamilyHasItsFullCatalogueRow)
{
    const struct {
        int32_t id;
        int32_t outputs;
        const char *designation;
        bool setupBit;
    } cases[] = {
        {0x200010, 2, "K5RE2   ", false}, {0x210010, 8, "K5RE8D  ", true},  {0x220010, 8, "K5RE8   ", true},
        {0x230010, 1, "K5RE1   ", false}, {0x260010, 2, "K5RE2P  ", true},  {0x270010, 4, "K5RE4   ", true},
        {0x2E0010, 2, "K5RE2D  ", true},  {0x2F0010, 2, "K5RE2S  ", false}, {0xA10010, 1, "JVREC1  ", false},
        {0xA20010, 1, "JVREC2  ", false}, {0xBC0010, 2, "K5RE2C  ", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1").arg(c.id, 6, 16).toStdString());
        TZRF8InitParam p;
        TZRF8InitElement *row = TZRF8InitElement::SetInitParam(p, c.id, 0, true, false);
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->IsFallback());
        auto e = TZRF8InitElement::NewElement(c.id, 0);
        ASSERT_NE(dynamic_cast<TZRF8ElementRelay8 *>(e.get()), nullptr);
        EXPECT_EQ(e->ObjNum, c.outputs);
        ASSERT_GE(e->MemBase.Mem.size(), 26u);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(e->MemBase.Mem.data()), 8), QByteArray(c.designation));
        EXPECT_EQ(e->MemBase.Mem[25], c.outputs);
        int32_t n = 0;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi, ++n) {
            EXPECT_EQ(o->ObjType, 1);
            EXPECT_EQ(o->MemConfig, (TBytes{1, 0x80})) << o->Index; // enabled, state not sent
        }
        EXPECT_EQ(n, c.outputs);
        EXPECT_EQ(e->MemOBJName.Length, (c.outputs + 1) * 32);
        EXPECT_EQ(e->MemTx.Mem, TBytes(512, 0xFF));
        e->GetFWParams(true);
        EXPECT_EQ((e->FWAbleSetup & 0x08) != 0, c.setupBit);
    }
}
