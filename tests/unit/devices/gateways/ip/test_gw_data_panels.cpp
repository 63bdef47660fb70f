// The live data panels of the gateway's object pages against the scriptable gateway of tests/sim:
// a slot's block shown only while its configuration names the row's device, read on demand with
// the gateway changing the block between reads, relay, roller and dimmer state words written as
// single registers and the block read again, and the read-only members' value texts.
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/GwDataPanels.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "gw_test_util.h"
#include "support/WaitFor.h"
#include "tests/sim/SimModbusGateway.h"

#include <QLocale>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using Fault = TSimModbusGateway::Fault;

std::unique_ptr<pugi::xml_document> EnglishTexts()
{
    auto d = std::make_unique<pugi::xml_document>();
    d->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
    return d;
}

class GwDataPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LngSetDocument(EnglishTexts());
        SetPrompt(&prompt);
        ASSERT_TRUE(sim.Listen());
        gw->ID = 0xE00042;
        gw->Platny = true;
        gw->ArrayIdent = ElementList::Real;
        gw->ObjNum = gw->IDNum = 4;
        gw->CheckObjectCount(true, true, false);
        model.PauseScale = 0;
        model.IPAddressText = QStringLiteral("127.0.0.1:") + QString::number(sim.Port());
        model.FormShow();
        // The development application: every object type.
        model.SetGwAppVariant(99, 19);
        ASSERT_TRUE(model.MapFits());
    }
    void TearDown() override
    {
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
    }
    bool Finish()
    {
        return WaitFor([this] { return !model.Busy(); }, kWaitHangGuardMs);
    }
    // Puts a row for the device (destinations) or channel (sources) on slot i of its type, the
    // slot's configuration in the image naming it with the given code; the row's number.
    int32_t Assign(int32_t type, TZRF8Element *e, TZRF8Object *ch, int32_t slot, uint32_t code)
    {
        const TK5TRIPMBECfg &b = model.Map.MBObj(type);
        TGwGridRow row;
        row.Element = e;
        row.Channel = ch;
        row.Cells[1] = e ? e->Nazev(-1, false) : QStringLiteral("channel");
        row.RowCode = code;
        TGwObjectGrid &g = model.Grids.Grid(type);
        const int32_t r = g.AppendRow(row);
        g.SetAddress(r, b.DataOffset + slot * b.DataStep);
        model.ModbusTemp.SetImageLong(b.ConfigOffset + slot * b.ConfigStep, code);
        return r;
    }
    // "fc reg count" of every request since the log was cleared.
    QStringList Requests() const
    {
        QStringList s;
        for (const auto &q : sim.Log())
            s << QStringLiteral("%1 %2 %3").arg(q.fc).arg(q.reg).arg(q.count);
        return s;
    }

    TGwAuthoredFolder folder;
    TScriptedPrompt prompt;
    TSimModbusGateway sim{ModbusCfgUnlockCode};
    TZRF8Elements devices;
    std::unique_ptr<TZRF8Element> gw = std::make_unique<TZRF8Element>(nullptr, 1);
    TPCBSetupModel model{*gw, &devices};
};

} // namespace

// A relay of two channels on slot 1 (data 1004). The slot named for another device shows nothing
// and offers no read; named for this one, the block is read with the gateway changing it between
// reads; a box ticked writes the state word as one register and reads the block again; a write
// that fails is red, offered again, and the image keeps the gateway's word.
TEST_F(GwDataPanelsTest, RelayReadChangedBetweenReadsAndWritten)
{
    TZRF8Element *relay = AddDevice(devices, 0x201001, {1, 1});
    const uint32_t code = uint32_t(DestRowCode(relay, 1));
    ASSERT_EQ(code, 0x02201001u);
    const int32_t r = Assign(1, relay, nullptr, 1, 0x02209999);
    TGwDataPanel &p = model.DataPanel(1);
    p.ShowRow(r);
    EXPECT_EQ(p.CommAddrText, QStringLiteral("1004"));
    EXPECT_EQ(p.IdText, QStringLiteral("201001"));
    EXPECT_EQ(p.Edits[0], QStringLiteral("-"));
    EXPECT_FALSE(p.ReadEnabled);
    EXPECT_FALSE(p.StartRead());

    model.ModbusTemp.SetImageLong(102, code);
    p.ShowRow(r);
    ASSERT_TRUE(p.ReadEnabled);
    EXPECT_EQ(p.AddrText[0], QStringLiteral("1005"));
    EXPECT_EQ(p.BoxCaptions[7], QStringLiteral("8 - 1011"));
    EXPECT_EQ(p.Colours[0], TGwEditColour::Window);
    sim.Regs[1004] = 0x0001;
    sim.Regs[1005] = 0x0005;
    sim.ClearLog();
    ASSERT_TRUE(p.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Requests(), QStringList({"3 1004 4"}));
    EXPECT_EQ(p.CommEdit, QStringLiteral("$0001"));
    EXPECT_EQ(p.Edits[0], QStringLiteral("$0005"));
    EXPECT_EQ(p.Boxes, 0b101); // boxes 1 and 3
    EXPECT_EQ(p.Colours[0], TGwEditColour::Good);
    EXPECT_FALSE(p.WriteEnabled[0]);
    // Ticking box 8 as well: the word, yellow, its write offered.
    p.SetRelayBox(7, true);
    EXPECT_EQ(p.Edits[0], QStringLiteral("$0085"));
    EXPECT_EQ(p.Colours[0], TGwEditColour::Changed);
    EXPECT_TRUE(p.WriteEnabled[0]);

    // The gateway changes the block before the next read.
    sim.Regs[1005] = 0x0003;
    sim.Regs[1004] = 0x0002;
    ASSERT_TRUE(p.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(p.Edits[0], QStringLiteral("$0003"));
    EXPECT_EQ(p.CommEdit, QStringLiteral("$0002"));
    EXPECT_EQ(p.Boxes, 0b011);

    p.SetRelayBox(7, true);
    sim.ClearLog();
    ASSERT_TRUE(p.StartWrite(0));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Requests(), QStringList({"6 1005 1", "3 1004 4"}));
    EXPECT_EQ(sim.Regs[1005], 0x0083);
    EXPECT_EQ(p.Edits[0], QStringLiteral("$0083"));
    EXPECT_EQ(p.Colours[0], TGwEditColour::Good);
    EXPECT_FALSE(p.WriteEnabled[0]);

    sim.FailWhen([](const auto &q) { return q.fc == 6; }, Fault::Exception);
    p.EditChanged(0, QStringLiteral("$00FF"));
    ASSERT_TRUE(p.StartWrite(0));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    EXPECT_EQ(p.Colours[0], TGwEditColour::Failed);
    EXPECT_TRUE(p.WriteEnabled[0]);
    EXPECT_EQ(model.ModbusTemp[1005], 0x0083);
    EXPECT_EQ(p.Edits[0], QStringLiteral("$0083"));
    // A text that is not a "$" word writes nothing.
    p.EditChanged(0, QStringLiteral("12"));
    EXPECT_FALSE(p.StartWrite(0));

    // Another row shows the empty panel; the colour of this slot does not follow it.
    p.ShowRow(0);
    EXPECT_EQ(p.IdText, QStringLiteral("ID"));
    EXPECT_EQ(p.CommAddrText, QStringLiteral("-"));
    EXPECT_FALSE(p.ReadEnabled);
}

// A roller of two channels on slot 0 (data 1100, four words a slot): its two channels' edits,
// the bars at the bottom and at the top, a channel's own write.
TEST_F(GwDataPanelsTest, RollerChannelsAndBars)
{
    TZRF8Element *roll = AddDevice(devices, 0x240001, {2, 2});
    const int32_t r = Assign(2, roll, nullptr, 0, uint32_t(DestRowCode(roll, 2)));
    TGwDataPanel &p = model.DataPanel(2);
    model.ModbusTemp[1101] = 0x6432;
    p.ShowRow(r);
    EXPECT_EQ(p.EditVisible, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(p.Bars[0], 100);
    EXPECT_EQ(p.Bars[1], 50);
    EXPECT_EQ(TGwDataPanel::BarText(p.Bars[1]), QStringLiteral("25 %"));
    p.SetRollBars(0, 0);
    EXPECT_EQ(p.Edits[0], QStringLiteral("$0000"));
    EXPECT_EQ(TGwDataPanel::BarText(p.Bars[0]), QStringLiteral("0 %"));
    p.SetRollBars(200, 200);
    EXPECT_EQ(p.Edits[0], QStringLiteral("$C8C8"));
    EXPECT_EQ(TGwDataPanel::BarText(p.Bars[0]), QStringLiteral("100 %"));
    EXPECT_TRUE(p.WriteEnabled[0]);
    EXPECT_FALSE(p.WriteEnabled[1]);
    // A hidden channel takes no text.
    p.EditChanged(2, QStringLiteral("$0101"));
    EXPECT_FALSE(p.WriteEnabled[2]);

    p.EditChanged(1, QStringLiteral("$1020"));
    sim.ClearLog();
    ASSERT_TRUE(p.StartWrite(1));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Requests(), QStringList({"6 1102 1", "3 1100 4"}));
    EXPECT_EQ(sim.Regs[1102], 0x1020);
    EXPECT_EQ(sim.Regs[1101], 0); // channel 1's change waits for its own button
    EXPECT_EQ(p.Colours[0], TGwEditColour::Good);
    EXPECT_EQ(p.Colours[1], TGwEditColour::Good);
    EXPECT_EQ(p.Bars[0], 0);
}

// A dimmer of four channels: the slot's block of four words holds three of them, so the fourth
// is neither shown nor written (its register is the next slot's). Two changed channels are
// written as two single registers, then the block is read once.
TEST_F(GwDataPanelsTest, DimmerWritesEveryChangedChannelThenReadsOnce)
{
    TZRF8Element *dimm = AddDevice(devices, 0x250001, {3, 3, 3, 3});
    const int32_t r = Assign(3, dimm, nullptr, 0, uint32_t(DestRowCode(dimm, 3)));
    TGwDataPanel &p = model.DataPanel(3);
    p.ShowRow(r);
    EXPECT_EQ(p.EditVisible, (std::array<bool, 4>{true, true, true, false}));
    EXPECT_EQ(p.GroupTitles[1], dimm->Nazev(1, false));
    p.SetDimmLevel(0, 200);
    p.SetDimmLevel(2, 41);
    p.SetDimmLevel(3, 99);
    EXPECT_EQ(p.Edits[2], QStringLiteral("$0029"));
    EXPECT_FALSE(p.WriteEnabled[3]);
    sim.ClearLog();
    ASSERT_TRUE(p.StartWrite(2));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Requests(), QStringList({"6 1201 1", "6 1203 1", "3 1200 4"}));
    EXPECT_EQ(sim.Regs[1201], 200);
    EXPECT_EQ(sim.Regs[1203], 41);
    EXPECT_EQ(sim.Regs[1204], 0);
    EXPECT_EQ(p.Bars[2], 41);
    EXPECT_EQ(p.Colours[2], TGwEditColour::Good);
    EXPECT_FALSE(p.StartWrite(0)); // nothing changed any more
}

// The read-only members show their words and value texts from the image; a slot configured for
// another radio ID shows nothing.
TEST_F(GwDataPanelsTest, ReadOnlyMembersValueTexts)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Czech));
    TZRF8Element *src = AddDevice(devices, 0x300001, {80, 96, 120});
    TZRF8Object *ch0 = src->Objects;
    const uint32_t id = uint32_t(ch0->ID) & 0xFFFFFF;
    float v = 22.5f;
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    ASSERT_EQ(bits, 0x41B40000u);
    struct Case {
        int32_t type;
        uint32_t kindByte;
        std::vector<uint16_t> block; // words +0.. of the slot
        QString edit0, value;
    } const cases[] = {
        {7, 4, {1, 0, 0x41B4, 0x0000}, QStringLiteral("$41B40000"), QStringLiteral("22,50 °C")},
        {7, 2, {1, 0, 0x41B4, 0x0000}, QStringLiteral("$41B40000"), QStringLiteral("22,5 %")},
        {7, 6, {1, 0, 0x41B4, 0x0000}, QStringLiteral("$41B40000"), QStringLiteral("22,50 lux")},
        {7, 9, {1, 0, 0x41B4, 0x0000}, QStringLiteral("$41B40000"), QStringLiteral("22,50")},
        {6, 0, {1, uint16_t((100 << 9) | (50 << 1))}, QStringLiteral("$C864"), QStringLiteral("100/50 %")},
        {5, 0, {1, 0x0001}, QStringLiteral("$0001"), QStringLiteral("On")},
        {5, 0, {1, 0x0100}, QStringLiteral("$0100"), QStringLiteral("Off")},
        {4, 0, {3, 0x0042}, QStringLiteral("$0042"), QString()},
    };
    for (const Case &c : cases) {
        const TK5TRIPMBECfg &b = model.Map.MBObj(c.type);
        model.Grids.Grid(c.type).Clear();
        const int32_t r = Assign(c.type, nullptr, ch0, 2, id | (c.kindByte << 24));
        for (size_t w = 0; w < c.block.size(); ++w)
            model.ModbusTemp[b.DataOffset + 2 * b.DataStep + int32_t(w)] = c.block[w];
        TGwDataPanel &p = model.DataPanel(c.type);
        p.ShowRow(r);
        EXPECT_TRUE(p.ReadEnabled) << c.type;
        EXPECT_EQ(p.Edits[0], c.edit0) << c.type;
        EXPECT_EQ(p.ValueText, c.value) << c.type;
        EXPECT_EQ(p.Colours[0], TGwEditColour::Silver) << c.type;
        EXPECT_FALSE(p.Writable());
        // The contact's second word lies beyond its two-word block: not shown.
        EXPECT_FALSE(p.EditVisible[1]) << c.type;
        // Configured for another radio ID (the kind byte is not compared, the ID is).
        model.ModbusTemp.SetImageLong(b.ConfigOffset + 2 * b.ConfigStep, (id + 1) | (c.kindByte << 24));
        p.ShowRow(r);
        EXPECT_FALSE(p.ReadEnabled) << c.type;
        EXPECT_EQ(p.Edits[0], QStringLiteral("-")) << c.type;
    }
    EXPECT_EQ(model.DataPanel(7).ValueText, QStringLiteral("?"));
    QLocale::setDefault(saved);
}

// Received data: the slot configured for another ID shows both IDs and no data; configured for
// the row's, the words in hex and decimal, the decimal marked until the block was read now.
TEST_F(GwDataPanelsTest, ReceivedDataWarnsOfAnotherIdAndMarksUnreadWords)
{
    TZRF8Element *src = AddDevice(devices, 0x310001, {120});
    TZRF8Object *ch = src->Objects;
    const uint32_t id = uint32_t(ch->ID) & 0xFFFFFF;
    const int32_t r = Assign(18, nullptr, ch, 1, 0x300099);
    TGwDataPanel &p = model.DataPanel(18);
    p.ShowRow(r);
    EXPECT_EQ(p.IdText, QStringLiteral("!!! 310001 >> 300099!!!"));
    EXPECT_TRUE(p.DataRows.empty());
    EXPECT_FALSE(p.ReadEnabled);

    model.ModbusTemp.SetImageLong(504, id);
    model.ModbusTemp[2011] = 0xFFFF;
    p.ShowRow(r);
    EXPECT_EQ(p.IdText, QStringLiteral("310001"));
    EXPECT_EQ(p.CommAddrText, QStringLiteral("2010"));
    ASSERT_EQ(p.DataRows.size(), 9u);
    EXPECT_EQ(p.DataRows[0], (std::array<QString, 3>{"2011", "$FFFF", "65535?"}));
    EXPECT_EQ(p.CommColour, TGwEditColour::Silver);

    sim.Regs[2010] = 7;
    sim.Regs[2019] = 0x1234;
    ASSERT_TRUE(p.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(p.CommEdit, QStringLiteral("$0007"));
    EXPECT_EQ(p.DataRows[8], (std::array<QString, 3>{"2019", "$1234", "4660"}));
    EXPECT_EQ(p.DataRows[0][2], QStringLiteral("0"));
    EXPECT_EQ(p.CommColour, TGwEditColour::Good);

    sim.FailWhen([](const auto &q) { return q.fc == 3; }, Fault::Exception);
    ASSERT_TRUE(p.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(p.CommColour, TGwEditColour::Failed);
    EXPECT_EQ(p.CommEdit, QStringLiteral("$0007"));
}
