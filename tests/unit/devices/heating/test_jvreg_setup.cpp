// The floor-heating thermostat's setup model: temperature texts with their sign, the bars and
// the bytes they write, the floor-failure text, the groups and state rows of each firmware, the
// relay commands and what OK writes.
#include "base/LanguageTexts.h"
#include "devices/heating/JvRegElement.h"
#include "devices/heating/JvRegSetupModel.h"
#include "devconfig/ReceiverState.h"
#include "model/AppSetup.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Drives the thermostat's setup model against an element assembled in memory, so no device or
// window is needed. A test takes a Thermostat of some firmware, builds a TJvRegSetupModel over it
// with an online flag, changes settings through the model's setters and lets Apply carry them into
// the relay's configuration or the base memory. Readings go the other way: SetState plants state
// bytes in an object, and StateRows and DebugText turn them into text. The language document and
// AppSetup.DbgMode are shared globals, so the fixture sets them before a test and resets them
// after it.
const char kDoc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language Code="EN">
  <JVREG><Config><HeatUpToOverPeriod>heat %1 for %2 of every %3</HeatUpToOverPeriod></Config>
    <State><InvalidSensor>(invalid)</InvalidSensor><FloorOverFlow>(over)</FloorOverFlow></State></JVREG>
  <State><RelayOn>On</RelayOn><RelayOff>Off</RelayOff><RelayForcedOff>Forced off</RelayForcedOff></State>
</Language>)";

// Relay configuration: keep state off, offline after 1800 s, floor limit 27.0 °C, offline
// limit 20.0 °C, hysteresis 0.5 °C, load 1500 W, failure period 3600 s, duty 30 %.
const char kRelayCfg[] = "11 80 00 0708 0A8C 07D0 32 0F 0E10 1E 00";

class JvRegSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with texts missing.
        // The document is then moved into the language module, which the tests query indirectly
        // through the model.
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_string(kDoc));
        LngSetDocument(std::move(doc));
        AppSetup.DbgMode = false;
    }
    void TearDown() override
    {
        LngSetDocument(nullptr);
        AppSetup.DbgMode = false;
    }

    // A thermostat of the firmware version: from 0x0020 the light variant (relay, floor), before
    // it the full one (relay, room temperature, humidity, floor).
    static std::unique_ptr<TZRF8ElementJVReg> Thermostat(int32_t fw)
    {
        auto e = std::make_unique<TZRF8ElementJVReg>();
        e->ID = 0x4C0010;
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        const bool light = fw >= 0x20;
        const std::vector<int32_t> types = light ? std::vector<int32_t>{17, 80} : std::vector<int32_t>{17, 80, 81, 80};
        // The counts must stand before CheckObjectCount, because the loop below dereferences one
        // object for each entry of types.
        e->IDNum = e->ObjNum = uint8_t(types.size());
        e->CheckObjectCount(true, true, false);
        for (size_t i = 0; i < types.size(); ++i) {
            TZRF8Object *o = e->ObjectOfIndex(int32_t(i));
            o->ObjType = types[i];
            o->MemConfig = types[i] == 17 ? HexBytes(kRelayCfg) : TBytes{uint8_t(types[i]), 0xD0, 0x06};
            o->MemConfigState = MemState::Read;
        }
        e->MemBase.Mem.assign(40, 0);
        // The firmware version is stored high byte first: 0x0101 gives 01 01, and 0x0020 gives 00
        // 20. The model gets no version argument, so these two bytes must agree with the object
        // list chosen above.
        e->MemBase.Mem[14] = uint8_t(fw >> 8);
        e->MemBase.Mem[15] = uint8_t(fw);
        e->MemBase.Mem[27] = 0x45;
        e->MemBase.Mem[29] = 0x82;
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        return e;
    }
    // Imitates a finished read. Despite the names, MemState holds the state bytes and
    // MemStateState the request status; bytes planted without StateRead would not look like a
    // completed reading.
    static void SetState(TZRF8Object *o, const char *hex)
    {
        o->MemState = HexBytes(hex);
        o->MemStateState = ObjRequest::StateRead;
    }
};

TEST_F(JvRegSetupTest, TemperaturesKeepTheirSignAndDigits)
{
    // Values are signed hundredths of a degree while the bar counts tenths, so 2555 reads 25.55 °C
    // but sits at 255. Text keeps at least one decimal, and -50 must keep its minus sign although
    // its whole part is 0.
    struct Case {
        int32_t value;
        const char *text;
        int32_t bar;
    } cases[] = {
        {2550, "25.5 °C", 255}, {2555, "25.55 °C", 255}, {2500, "25.0 °C", 250},
        {-50, "-0.5 °C", 0},    {-150, "-1.5 °C", 0},    {5, "0.05 °C", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TJvRegSetupModel::TempText(c.value), QString::fromUtf8(c.text));
        auto t = Thermostat(0x0101);
        TZRF8Object *relay = t->ObjectOfIndex(0);
        relay->MemConfig[5] = uint8_t(uint16_t(c.value) >> 8);
        relay->MemConfig[6] = uint8_t(c.value);
        TJvRegSetupModel m(t.get(), false);
        EXPECT_EQ(m.FloorLimit(), c.value);
        EXPECT_EQ(m.FloorLimitText(), QString::fromUtf8(c.text));
        EXPECT_EQ(m.BarPosition(TJvRegBar::FloorLimit), c.bar) << "a value below the bar's range stays at its end";
        // OK without touching the bar writes the stored value back, not the bar's.
        m.SetPwrOn(false);
        m.Apply();
        // The cast restores the sign: -50 is stored as FF CE. The values 2555 and -50 matter most
        // here, since rebuilding them from the bar would give 2550 and 0.
        EXPECT_EQ(int16_t((relay->MemConfig[5] << 8) | relay->MemConfig[6]), c.value);
    }
}

TEST_F(JvRegSetupTest, BarsWriteTheirBytes)
{
    // Positions are in the bar's unit and bytes in the device's, high byte first. Temperatures go
    // from tenths to hundredths: 305 becomes 3050, 0x0BEA. The failure period goes from minutes to
    // seconds: 1080 becomes 64800, 0xFD20, which fits 16 bits only as unsigned. The offline time
    // is already in seconds, so 60 is raised to 1200, 0x04B0. The load and duty positions are
    // stored as they are.
    struct Case {
        TJvRegBar bar;
        int32_t position;
        int32_t at, count;
        const char *bytes;
    } cases[] = {
        {TJvRegBar::Load, 23, 10, 1, "17"},         {TJvRegBar::OfflineTime, 7200, 3, 2, "1C20"},
        {TJvRegBar::OfflineTime, 60, 3, 2, "04B0"}, // below 1200 outside debug mode
        {TJvRegBar::FloorLimit, 305, 5, 2, "0BEA"}, {TJvRegBar::OfflineTemp, 180, 7, 2, "0708"},
        {TJvRegBar::Hysteresis, 25, 9, 1, "FA"},    {TJvRegBar::FloorErr, 1080, 11, 2, "FD20"},
        {TJvRegBar::DutyCycle, 10, 13, 1, "0A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        auto t = Thermostat(0x0101);
        TJvRegSetupModel m(t.get(), false);
        // Loading the stored configuration must not count as an edit; the flag rises with the
        // first SetBar.
        EXPECT_FALSE(m.ChangeObjConfig);
        m.SetBar(c.bar, c.position);
        EXPECT_TRUE(m.ChangeObjConfig);
        m.Apply();
        const TBytes &cfg = t->ObjectOfIndex(0)->MemConfig;
        EXPECT_EQ(TBytes(cfg.begin() + c.at, cfg.begin() + c.at + c.count), HexBytes(c.bytes));
        EXPECT_EQ(t->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    }
    // The debug mode opens the offline time down to a minute.
    AppSetup.DbgMode = true;
    auto t = Thermostat(0x0101);
    TJvRegSetupModel m(t.get(), false);
    m.SetBar(TJvRegBar::OfflineTime, 60);
    EXPECT_EQ(m.OfflineTime(), 60);
}

TEST_F(JvRegSetupTest, DutyKeepsBitSevenAndFillsTheFailureText)
{
    auto t = Thermostat(0x0020);
    // 0xB2 is bit 7 plus 50, so the bar must show 50 and not 178. Setting 10 then has to give 0x80
    // + 0x0A = 0x8A.
    t->ObjectOfIndex(0)->MemConfig[13] = 0xB2;
    TJvRegSetupModel m(t.get(), false);
    EXPECT_EQ(m.BarPosition(TJvRegBar::DutyCycle), 50);
    m.SetBar(TJvRegBar::DutyCycle, 10);
    EXPECT_EQ(m.CfgByte(13), 0x8A);
    m.SetBar(TJvRegBar::DutyCycle, 50);
    m.SetBar(TJvRegBar::FloorErr, 60);
    // The middle value is the duty share of the period: 50 % of 60 minutes is 30:00. Hours appear
    // only when needed, and a zero duration reads "0 s".
    EXPECT_EQ(m.FloorFailureText(QStringLiteral("heat %1 for %2 of every %3")),
              QStringLiteral("heat 50 % for 30:00 of every 1:00:00"));
    m.SetBar(TJvRegBar::FloorErr, 1080);
    m.SetBar(TJvRegBar::DutyCycle, 0);
    EXPECT_EQ(m.FloorFailureText(QStringLiteral("%1|%2|%3")), QStringLiteral("0 %|0 s|18:00:00"));
}

TEST_F(JvRegSetupTest, GroupsAndStateRowsByFirmware)
{
    // 0x001F and 0x0020 lie on both sides of the variant boundary. Two rows belong to the relay;
    // the full variant adds floor, room and humidity for 5, the light one only the floor for 3.
    struct Case {
        int32_t fw;
        bool failure, offlineTemp;
        size_t rows;
    } cases[] = {{0x001F, false, false, 5}, {0x0020, true, false, 3}, {0x0101, true, true, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fw);
        auto t = Thermostat(c.fw);
        TJvRegSetupModel m(t.get(), true);
        EXPECT_EQ(m.FloorFailureVisible(), c.failure);
        EXPECT_EQ(m.OfflineTempVisible(), c.offlineTemp);
        EXPECT_FALSE(m.LoadVisible());
        // Thermostat fills in configurations but no states, so even an online model has to show
        // "?" and leave the debug text empty.
        const auto rows = m.StateRows();
        ASSERT_EQ(rows.size(), c.rows);
        for (const auto &r : rows)
            EXPECT_EQ(r.Value, QStringLiteral("?")) << r.CaptionPath.toStdString();
        EXPECT_TRUE(m.DebugText().isEmpty());
    }
}

TEST_F(JvRegSetupTest, StateRowsFromTheReadStates)
{
    auto t = Thermostat(0x0010);
    // The relay forced off over the floor limit, asked for heat; 28.5 °C on the floor, over;
    // the room sensor invalid; 45 % humidity.
    SetState(t->ObjectOfIndex(0), "00 00 00 00 0B");
    // Byte 0 holds flags and bytes 1-4 a big-endian IEEE float: 41E40000 is 28.5, 41A80000 is 21.0
    // and 42340000 is 45.0. Flag 0x02 marks the floor as over its limit, and 0x20 marks the room
    // sensor as invalid. Object 3 is the floor, yet its row comes before the room and humidity
    // rows.
    SetState(t->ObjectOfIndex(3), "02 41E40000");
    SetState(t->ObjectOfIndex(1), "20 41A80000");
    SetState(t->ObjectOfIndex(2), "00 42340000");
    TJvRegSetupModel m(t.get(), true);
    const auto rows = m.StateRows();
    ASSERT_EQ(rows.size(), 5u);
    // 0x0B has bits 0, 1 and 3 set. Bit 0 is the request for heat shown in the first row. Bit 3
    // reports the relay output, but with bit 1, floor over, the second row must read "Forced off".
    EXPECT_EQ(rows[0].Value, QStringLiteral("On"));
    EXPECT_EQ(rows[1].Value, QStringLiteral("Forced off"));
    EXPECT_EQ(rows[2].Value, QStringLiteral("28.5 °C (over)"));
    EXPECT_EQ(rows[3].Value, QStringLiteral("21.0 °C (invalid)"));
    EXPECT_EQ(rows[4].Value, QStringLiteral("45.0 %"));
    EXPECT_EQ(m.DebugText(), QStringLiteral("JvRegState = 0x0B (FloorError=0, DutyCycle=0, OffRegOut=0, RelayOut=1, "
                                            "Offline=0, FloorOver=1, RegOut=1)"));
    // Relay on without the floor over its limit.
    SetState(t->ObjectOfIndex(0), "00 00 00 00 08");
    // The same model is asked again: rows are made from the object's current bytes at the call, so
    // a new reading needs no new model.
    EXPECT_EQ(m.StateRows()[0].Value, QStringLiteral("Off"));
    EXPECT_EQ(m.StateRows()[1].Value, QStringLiteral("On"));
}

TEST_F(JvRegSetupTest, RelayCommandsOnlyOnline)
{
    auto t = Thermostat(0x0010);
    {
        TJvRegSetupModel offline(t.get(), false);
        // An offline model refuses both calls and must leave the object untouched, with no command
        // byte and no request pending.
        EXPECT_FALSE(offline.Control(TJvRegSetupModel::TControl::On));
        EXPECT_FALSE(offline.ReadStates());
        EXPECT_TRUE(t->ObjectOfIndex(0)->MemCMD.empty());
        EXPECT_EQ(t->ObjectOfIndex(0)->MemStateState, 0);
        EXPECT_FALSE(offline.PollRunning());
    }
    TJvRegSetupModel m(t.get(), true);
    ASSERT_TRUE(m.Control(TJvRegSetupModel::TControl::On));
    EXPECT_EQ(t->ObjectOfIndex(0)->MemCMD, TBytes{0x1F});
    EXPECT_EQ(t->ObjectOfIndex(0)->MemStateState, ObjRequest::SendAndRead);
    // Only the relay carries a command; the sensors are asked for a plain read, so the rows
    // refresh together.
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ(t->ObjectOfIndex(i)->MemStateState, ObjRequest::ReadState) << i;
    EXPECT_TRUE(m.PollRunning());
    // Stands for the device's answer: it ends the pending request before the next command is
    // given.
    SetState(t->ObjectOfIndex(0), "00 00 00 00 09");
    ASSERT_TRUE(m.Control(TJvRegSetupModel::TControl::Off));
    EXPECT_EQ(t->ObjectOfIndex(0)->MemCMD, TBytes{0x0F});
    // The read button does not override a command still waiting to go out.
    ASSERT_TRUE(m.Control(TJvRegSetupModel::TControl::Read));
    EXPECT_EQ(t->ObjectOfIndex(0)->MemStateState, ObjRequest::SendAndRead);
}

TEST_F(JvRegSetupTest, OkWritesOnlyWhatChanged)
{
    auto t = Thermostat(0x0101);
    // A copy, not a reference, so the later comparison can detect a write to the base memory.
    const TBytes base = t->MemBase.Mem;
    {
        // Only the power-on box: the relay's byte 1 bit 5, nothing of the base memory.
        TJvRegSetupModel m(t.get(), false);
        EXPECT_FALSE(m.PwrOnRele1);
        m.SetPwrOn(true);
        m.Apply();
        EXPECT_EQ(t->ObjectOfIndex(0)->MemConfig, HexBytes("11 A0 00 0708 0A8C 07D0 32 0F 0E10 1E 00"));
        EXPECT_EQ(t->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
        EXPECT_EQ(t->MemBase.Mem, base);
        EXPECT_EQ(t->MemBase.State, MemState::Read);
    }
    // Clears the mark left by the first part, so a Changed state seen below could come only from
    // the second model. The relay bytes stay, which is why that model loads the power-on box as
    // ticked.
    t->ObjectOfIndex(0)->MemConfigState = MemState::Read;
    {
        // Repeating and search mode: base bytes 27 and 29-31, the relay untouched.
        TJvRegSetupModel m(t.get(), false);
        EXPECT_TRUE(m.PwrOnRele1);
        m.SetRetrActive(true);
        m.SetRetrItem(0x22011); // group 256, retransmitter 1
        m.SetSearchIndex(2);
        m.Apply();
        // Byte 27 gains bit 7, 0x45 to 0xC5, for repeating. The item 0x022011 spreads over bytes
        // 29-31, and its top byte 0x02 shares byte 29 with the search mode's 0x40, giving 0x42 in
        // place of 0x82.
        EXPECT_EQ(t->MemBase.Mem[27], 0xC5);
        EXPECT_EQ(TBytes(t->MemBase.Mem.begin() + 29, t->MemBase.Mem.begin() + 32), HexBytes("422011"));
        EXPECT_EQ(t->ObjectOfIndex(0)->MemConfigState, MemState::Read);
    }
}

} // namespace
