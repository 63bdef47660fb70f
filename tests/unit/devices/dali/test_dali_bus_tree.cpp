// The bus tab's logic without its widgets: the tree of interface, groups and gear, the parameter
// rows of the selected element, what the value buttons, arc power, reset and curve items put into
// the slots and the machine.
#include "base/LanguageTexts.h"
#include "devices/dali/DaliBusTree.h"
#include "devices/dali/DaliOldMachine.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/DaliTexts.h"
#include "model/Element.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>

namespace {

// A DALI dimmer with two channels and the controller (object 2); the group table: G1 driven by
// channel 0.
std::unique_ptr<TZRF8Element> Dimmer()
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = 0x3A1200;
    e->IDNum = e->ObjNum = 3;
    e->CheckObjectCount(true, true, false);
    e->ObjectOfIndex(0)->MemConfig = HexBytes("0480");
    e->ObjectOfIndex(1)->MemConfig = HexBytes("0480");
    TZRF8Object *ac = e->ObjectOfIndex(2);
    ac->MemConfig = HexBytes("0880000000C0030200");
    ac->MemState = TBytes{0x0E, 0x00, 0x06, 0x1B, 0x03, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
    ac->MemStateState = MemState::Read;
    e->MemType6.Mem = TBytes(176, 0);
    e->MemType6.Mem[DaliMem6::GC] = 16;
    e->MemType6.Mem[DaliMem6::GC + 1] = 15;
    e->MemType6.Mem[DaliMem6::CGC] = 48;
    e->MemType6.Mem[DaliMem6::CGC + 1] = 63;
    e->MemType6.Mem[16 + 2] = 0xA0;
    e->MemType6.Length = 176;
    e->MemType6.State = MemState::Read;
    return e;
}

class DaliBusTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        e_ = Dimmer();
        s_ = std::make_unique<TDALISEARCH>(e_.get(), true);
        m_ = std::make_unique<TDaliBusTreeModel>(*s_);
    }
    void TearDown() override { LngSetDocument(nullptr); }
    TDaliLamp &Gear(int32_t a, uint32_t read, uint32_t wanted)
    {
        TDaliLamp &l = s_->Lamps[size_t(a)];
        l.ShortAddr = uint8_t(2 * a + 1);
        l.ConfigState = 3;
        l.GroupsRead = read << 8;
        l.Groups = wanted << 8;
        return l;
    }
    std::unique_ptr<TZRF8Element> e_;
    std::unique_ptr<TDALISEARCH> s_;
    std::unique_ptr<TDaliBusTreeModel> m_;
};

TEST_F(DaliBusTree, TreeHangsGearUnderTheGroupsItAnswered)
{
    Gear(2, 0x000A, 0x000A); // G1 and G3
    Gear(4, 0x0000, 0x0000); // no group: under the interface
    Gear(7, 0x0002, 0x0008); // wants G3, answered G1: marked
    const auto t = m_->BuildTree();
    ASSERT_EQ(t[0].addr, 0xFF);
    EXPECT_EQ(t[0].text, QStringLiteral("Interface"));
    const int32_t g1 = TDaliBusTreeModel::FindNode(t, 0x83, -1);
    const int32_t g4 = TDaliBusTreeModel::FindNode(t, 0x89, -1);
    ASSERT_GT(g1, 0);
    EXPECT_EQ(t[size_t(g1)].picture, 2);
    EXPECT_TRUE(t[size_t(g1)].text.startsWith(QStringLiteral("G1 << AC0"))) << qPrintable(t[size_t(g1)].text);
    EXPECT_EQ(t[size_t(g4)].text, QStringLiteral("(G4 Group)"));
    EXPECT_EQ(t[size_t(g4)].picture, 3);

    EXPECT_GT(TDaliBusTreeModel::FindNode(t, 0x05, 1), 0);
    EXPECT_GT(TDaliBusTreeModel::FindNode(t, 0x05, 3), 0);
    EXPECT_LT(TDaliBusTreeModel::FindNode(t, 0x05, -1), 0);
    const int32_t a4 = TDaliBusTreeModel::FindNode(t, 0x09, -1);
    ASSERT_GT(a4, 0);
    EXPECT_EQ(t[size_t(a4)].picture, 4);
    const int32_t a7 = TDaliBusTreeModel::FindNode(t, 0x0F, 1);
    ASSERT_GT(a7, 0);
    EXPECT_EQ(t[size_t(a7)].text, QStringLiteral("*A7 : (A7)"));
    const int32_t a5 = TDaliBusTreeModel::FindNode(t, 0x0B, -1);
    ASSERT_GT(a5, 0);
    EXPECT_EQ(t[size_t(a5)].text, QStringLiteral("(A5)"));
    EXPECT_EQ(t[size_t(a5)].picture, 5);
    EXPECT_EQ(t[0].children.size(), 16u + 62u); // 16 groups, 62 slots not in a group
}

TEST_F(DaliBusTree, SelectionAndTheRowsOfTheGrid)
{
    const struct {
        int32_t addr, lamp, group, slot;
    } sel[] = {{0xFF, -1, 16, 80}, {0x87, -1, 3, 67}, {0x0B, 5, -1, 5}};
    for (const auto &c : sel) {
        m_->LampSelect(c.addr);
        EXPECT_EQ(m_->SelectedLampIndex(false), c.lamp);
        EXPECT_EQ(m_->SelectedLampIndex(true), c.group);
        EXPECT_EQ(m_->SelectedSlotIndex(), c.slot);
    }
    m_->LampSelect(0x40); // neither a short address nor a group: ignored
    EXPECT_EQ(m_->SelectedAddr, 0x0B);

    // A group: the four levels; Query hidden, presets and Store shown.
    m_->LampSelect(0x87);
    auto rows = m_->GridRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].opcode, 161);
    EXPECT_FALSE(m_->ReadAllEnabled());
    auto b = m_->ButtonsFor(161);
    EXPECT_EQ(b.query, -1);
    EXPECT_EQ(b.store, 42 << 8);
    EXPECT_EQ(b.preset[0], 240 | 42 << 8);

    // A gear: ten rows, fourteen with an LED gear; answered values, "No", "!" and "?".
    TDaliLamp &l = Gear(5, 0, 0);
    m_->LampSelect(0x0B);
    EXPECT_EQ(m_->GridRows().size(), 10u);
    l.Values[153] = 6 | DaliValue::Valid;
    l.Values[161] = 254 | DaliValue::Valid;
    l.Values[162] = DaliValue::NoAnswer;
    l.Values[163] = DaliValue::Error;
    l.Values[164] = 200 | DaliValue::Valid | DaliValue::ToRead;
    rows = m_->GridRows();
    ASSERT_EQ(rows.size(), 14u);
    auto row = [&](int32_t op) {
        for (const auto &r : rows)
            if (r.opcode == op)
                return r;
        return TDaliBusTreeModel::TGridRow{};
    };
    EXPECT_EQ(row(161).value, QStringLiteral("254"));
    EXPECT_FALSE(row(161).desc.isEmpty());
    EXPECT_FALSE(row(161).name.isEmpty());
    EXPECT_EQ(row(162).value, QStringLiteral("No"));
    EXPECT_EQ(row(163).value, QStringLiteral("!"));
    EXPECT_EQ(row(164).value, QStringLiteral("?"));
    EXPECT_EQ(row(160).value, QString());
    EXPECT_TRUE(m_->ReadAllEnabled());
    b = m_->ButtonsFor(163);
    EXPECT_EQ(b.query, 163 << 8);
    EXPECT_EQ(b.preset[3], 255 | 45 << 8); // POWER ON: MASK offered
}

TEST_F(DaliBusTree, ValueActionsWriteAndRequestReadBack)
{
    TDaliLamp &l = Gear(5, 0, 0);
    using S = TDaliBusTreeModel::TSender;
    const struct {
        S sender;
        int32_t tag, opcode;
        std::optional<QString> typed;
        int32_t written, writtenValue, read;
    } cases[] = {
        {S::Store, 43 << 8, 162, QStringLiteral("100"), 43, 100, 162},
        {S::Grid, 0, 161, QStringLiteral(" 250 "), 42, 250, 161},
        {S::Store, 43 << 8, 162, QStringLiteral("300"), -1, 0, 162}, // out of range: read only
        {S::Store, 43 << 8, 162, QStringLiteral("abc"), -1, 0, 162},
        {S::Store, 43 << 8, 162, std::nullopt, -1, 0, 162},          // cancelled
        {S::Preset, 255 | 45 << 8, 163, std::nullopt, 45, 255, 163}, // MASK is stored
        {S::Preset, 255 | 44 << 8, 164, std::nullopt, 44, 255, 164},
        {S::Preset, 254 | 42 << 8, 161, std::nullopt, 42, 254, 161},
        {S::Query, 151 << 8, 151, std::nullopt, -1, 0, 151},
        {S::CurveLin, 0, -1, std::nullopt, 227, 1, 238},
    };
    m_->LampSelect(0x0B);
    for (const auto &c : cases) {
        l.Values.fill(0);
        s_->AState = 0;
        int asked = 0;
        EXPECT_TRUE(m_->ValueEdit(c.sender, c.tag, c.opcode, [&](const QString &) {
            ++asked;
            return c.typed;
        })) << c.opcode;
        for (int32_t op = 0; op < 256; ++op) {
            const uint32_t v = l.Values[size_t(op)];
            if (op == c.written)
                EXPECT_EQ(v, uint32_t(c.writtenValue) | DaliValue::ToWrite) << c.opcode;
            else if (op == c.read)
                EXPECT_EQ(v, DaliValue::ToRead) << c.opcode;
            else
                EXPECT_EQ(v, 0u) << c.opcode << " " << op;
        }
        EXPECT_EQ(asked, c.sender == S::Store || c.sender == S::Grid ? 1 : 0) << c.opcode;
        EXPECT_EQ(s_->AState & 0xFF00, 5 << 8) << c.opcode; // the value job of A5
    }
    // A row without a set/query pair does nothing on a double click.
    s_->AState = 0;
    EXPECT_FALSE(m_->ValueEdit(S::Grid, 0, 144, [](const QString &) { return QStringLiteral("1"); }));
    EXPECT_EQ(s_->AState, 0);

    // A group: the value is written, nothing read back.
    m_->LampSelect(0x87);
    TDaliLamp &g3 = s_->Lamps[67];
    EXPECT_TRUE(m_->ValueEdit(S::Preset, 170 | 45 << 8, 163, nullptr));
    EXPECT_EQ(g3.Values[45], 170 | DaliValue::ToWrite);
    EXPECT_EQ(g3.Values[163], 0u);
}

TEST_F(DaliBusTree, ReadAllArcPowerAndReset)
{
    TDaliLamp &l = Gear(5, 0x0008, 0x0008);
    Gear(6, 0x0001, 0x0001);
    m_->LampSelect(0x0B);
    l.Values[161] = 254 | DaliValue::Valid | DaliValue::ToWrite;
    ASSERT_TRUE(m_->ReadAll());
    EXPECT_EQ(l.Values[161], 254 | DaliValue::Valid | DaliValue::ToRead);
    EXPECT_EQ(l.Values[165], 0u); // FADE TIME is not among them
    EXPECT_EQ(l.Values[237], DaliValue::ToRead);
    m_->LampSelect(0x87);
    EXPECT_FALSE(m_->ReadAll());

    // "64" with G3 selected: a constant level of 64 for the group address 0x86.
    s_->AState = 0;
    m_->ArcPower(64);
    EXPECT_EQ(s_->AState, 0x400);
    EXPECT_EQ(s_->Flash.RCFlashData[1] & 0xFFFF, 0x8600u | 64);
    // Saving persistent variables is one command, no constant level.
    s_->AState = 0;
    m_->ArcPower(290);
    EXPECT_EQ(s_->AState, 256);
    EXPECT_EQ(s_->NewRqDaliCmd, 0x8722);

    // Reset: the group's gear only; the interface asks first and takes every slot.
    EXPECT_FALSE(m_->ResetAsks());
    l.Values[161] = 200 | DaliValue::Valid;
    s_->Lamps[6].Values[161] = 200 | DaliValue::Valid;
    m_->Reset();
    EXPECT_EQ(s_->NewRqDaliCmd, 0x8720);
    EXPECT_EQ(s_->AState, 256);
    EXPECT_EQ(l.Values[161], 0u);
    EXPECT_NE(s_->Lamps[6].Values[161], 0u);
    m_->LampSelect(0xFF);
    EXPECT_TRUE(m_->ResetAsks());
    m_->Reset();
    EXPECT_EQ(s_->NewRqDaliCmd, 0xFF20);
    EXPECT_EQ(s_->Lamps[6].Values[161], 0u);
}

// The older window's variant over its machine's records: channels 0-2 drive G0, G1 and G1 again
// (the last one names the group), channel 3 has no DALI address.
class DaliBusTreeOlder : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        e_ = std::make_unique<TZRF8Element>();
        e_->ID = 0x3A4500;
        e_->IDNum = e_->ObjNum = 4;
        e_->CheckObjectCount(true, true, false);
        for (int i = 0; i < 4; ++i)
            e_->ObjectOfIndex(i)->MemConfig = HexBytes("048002");
        e_->MemConfig.Mem.assign(32, 0);
        e_->MemConfig.Mem[9] = 0x81;
        e_->MemConfig.Mem[11] = 0x83;
        e_->MemConfig.Mem[13] = 0x83;
        e_->MemConfig.Length = 32;
        machine_ = std::make_unique<TDaliOldMachine>(e_.get(), false);
        m_ = std::make_unique<TDaliBusTreeModel>(machine_->Bus);
        m_->Older = true;
        m_->OlderChannelDA = machine_->ChannelDA;
        m_->OlderChannelName = {QStringLiteral("Hall"), QStringLiteral("Stairs"), QStringLiteral("Porch"), QString()};
    }
    void TearDown() override { LngSetDocument(nullptr); }
    TDaliLamp &Gear(int32_t a, uint8_t state, uint32_t read, uint32_t wanted, const QString &name = QString())
    {
        TDaliLamp &l = machine_->Bus.Lamps[size_t(a)];
        l.ShortAddr = uint8_t(2 * a + 1);
        l.ConfigState = state;
        l.GroupsRead = read << 8;
        l.Groups = wanted << 8;
        l.Name = name;
        return l;
    }
    TDALISEARCH &Bus() { return machine_->Bus; }
    std::unique_ptr<TZRF8Element> e_;
    std::unique_ptr<TDaliOldMachine> machine_;
    std::unique_ptr<TDaliBusTreeModel> m_;
};

TEST_F(DaliBusTreeOlder, TreeNamesGroupsByTheirChannels)
{
    ASSERT_EQ(machine_->ChannelDA[2], 0x83 | 0x200);
    Gear(3, 3, 0x0002, 0x0002, QStringLiteral("Desk")); // answered G1
    Gear(4, 1, 0x0000, 0x0001);                         // known, unnamed, wants G0
    const auto t = m_->BuildTree();
    const struct {
        int32_t addr, group;
        const char *text;
        int32_t picture;
    } nodes[] = {
        {0x81, -1, "G0 Hall", 3},  // driven by channel 0, but no present gear answered it
        {0x83, -1, "G1 Porch", 2}, // the last channel on G1 names it
        {0x85, -1, "G2 Group", 3}, // no channel
        {0x07, 1, "A3 Desk ( )", 4}, {0x09, -1, "*A4 Lamp 4 ( )", 4}, {0x0B, -1, "(A5 Ballast)", 5},
    };
    for (const auto &n : nodes) {
        const int32_t i = TDaliBusTreeModel::FindNode(t, n.addr, n.group);
        ASSERT_GT(i, 0) << n.text;
        EXPECT_EQ(t[size_t(i)].text, QLatin1String(n.text));
        EXPECT_EQ(t[size_t(i)].picture, n.picture) << n.text;
    }
    m_->LampSelect(0x83);
    EXPECT_EQ(m_->PanelColor().r, -1);
    EXPECT_FALSE(m_->ColourAvailable());
}

TEST_F(DaliBusTreeOlder, GridShowsTheOlderRowsAndTexts)
{
    TDaliLamp &l = Gear(5, 3, 0, 0);
    m_->LampSelect(0x0B);
    auto ops = [&] {
        std::vector<int32_t> o;
        for (const auto &r : m_->GridRows())
            o.push_back(r.opcode);
        return o;
    };
    EXPECT_EQ(ops(), (std::vector<int32_t>{144, 153, 160, 154, 162, 161, 163, 164}));
    // A combination mark is not device type 6 here; only an answered 6 adds the LED gear's rows.
    l.Values[153] = 252 | DaliValue::Valid;
    EXPECT_EQ(ops().size(), 8u);
    l.Values[153] = 6 | DaliValue::Valid;
    l.Values[162] = 160 | DaliValue::Valid;
    l.Values[238] = 1 | DaliValue::Valid;
    EXPECT_EQ(ops(), (std::vector<int32_t>{144, 153, 160, 154, 162, 161, 163, 164, 238, 241}));
    const auto rows = m_->GridRows();
    EXPECT_EQ(rows[4].desc, DaliLevelToStrOld(160, false));
    EXPECT_EQ(rows[8].name, QStringLiteral("DIMMING CURVE"));
    EXPECT_EQ(rows[8].desc, QStringLiteral("linear"));
    // MIN LEVEL offers the older presets.
    const auto b = m_->ButtonsFor(162);
    EXPECT_EQ(b.preset[0], 55 | 43 << 8);
    EXPECT_EQ(b.preset[3], 230 | 43 << 8);
    m_->LampSelect(0x87);
    EXPECT_EQ(ops(), (std::vector<int32_t>{161, 162, 163, 164}));
}

TEST_F(DaliBusTreeOlder, ActionsBecomeTheOlderMachinesJobs)
{
    using S = TDaliBusTreeModel::TSender;
    TDaliLamp &l = Gear(5, 3, 0x0008, 0x0008, QStringLiteral("Hall"));
    Gear(6, 3, 0x0001, 0x0001);
    m_->LampSelect(0x0B);
    l.Values[161] = 254 | DaliValue::Valid;
    l.Values[165] = 7 | DaliValue::Valid | DaliValue::ToWrite;
    ASSERT_TRUE(m_->ReadAll());
    EXPECT_EQ(l.Values[161], DaliValue::ToRead); // the old answer is gone until the new one
    EXPECT_EQ(l.Values[165], 7 | DaliValue::Valid);
    EXPECT_EQ(Bus().AState, 5 << 8 | 0x20000);

    // Arc power and saving are one request of the machine: no flashing path.
    const struct {
        int32_t addr, tag, cmd;
    } power[] = {{0x87, 64, 0x8640}, {0x0B, 290, 0x0B22}, {0xFF, 261, 0xFF05}, {0x0B, 256, 0x0B00}};
    for (const auto &p : power) {
        m_->LampSelect(p.addr);
        Bus().AState = 1;
        m_->ArcPower(p.tag);
        EXPECT_EQ(Bus().AState, 256) << p.tag;
        EXPECT_EQ(Bus().NewRqDaliCmd, p.cmd) << p.tag;
        EXPECT_EQ(Bus().Flash.RCFlashData[1], 0u);
    }

    // A group gets the LED gear's curve as a gear of device type 6, and reads nothing back.
    m_->LampSelect(0x87);
    TDaliLamp &g3 = Bus().Lamps[67];
    ASSERT_TRUE(m_->ValueEdit(S::CurveLin, 0, -1, nullptr));
    EXPECT_EQ(g3.Values[153], DaliValue::Valid | 6);
    EXPECT_EQ(g3.Values[227], 1 | DaliValue::ToWrite);
    EXPECT_EQ(g3.Values[238], 0u);
    EXPECT_EQ(Bus().AState, 67 << 8 | 0x20000);

    // Reset of G3: its gear keep their place, state and name, nothing else.
    l.Values[161] = 200 | DaliValue::Valid;
    m_->Reset();
    EXPECT_EQ(Bus().NewRqDaliCmd, 0x8720);
    EXPECT_EQ(Bus().AState, 256);
    EXPECT_EQ(l.ShortAddr, 11);
    EXPECT_EQ(l.ConfigState, 3);
    EXPECT_EQ(l.Name, QStringLiteral("Hall"));
    EXPECT_EQ(l.GroupsRead, 0u);
    EXPECT_EQ(l.Values[161], 0u);
    EXPECT_EQ(Bus().Lamps[6].GroupsRead, 0x100u);
    // The interface: every slot; a slot without gear stays empty.
    m_->LampSelect(0xFF);
    m_->Reset();
    EXPECT_EQ(Bus().NewRqDaliCmd, 0xFF20);
    EXPECT_EQ(Bus().Lamps[6].GroupsRead, 0u);
    EXPECT_EQ(Bus().Lamps[6].ShortAddr, 13);
    EXPECT_EQ(Bus().Lamps[7].ShortAddr, 0);
    EXPECT_EQ(Bus().Lamps[67].GroupsRead, 1u << 11); // a group slot keeps its own group
}

} // namespace
