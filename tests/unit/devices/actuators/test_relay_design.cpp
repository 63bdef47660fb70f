// The design relay without a window: its local button records as the setup window edits and
// stores them (byte for byte after each kind of change), the choices its buttons allow, tab
// changes blocked by an invalid record, and the element's own operations.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "devconfig/LocalButtonRecords.h"
#include "devices/actuators/RelayDesignElement.h"
#include "devices/actuators/RelayDesignSetupModel.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

class RelayDesignTest : public CatalogueTextsTest {
protected:
    // A design relay as the catalogue makes it, read: its memories in state Read.
    static std::unique_ptr<TZRF8Element> Design(int32_t id = 0x300010)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        EXPECT_NE(dynamic_cast<TZRF8ElementRelayDesign *>(e.get()), nullptr);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->MemBase.State = MemState::Read;
        e->MemConfig.State = MemState::Read;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            o->MemConfigState = MemState::Read;
        return e;
    }
    static std::string Hex(const TZRF8Mem &m, int32_t first, int32_t count)
    {
        return QByteArray(reinterpret_cast<const char *>(m.Mem.data()) + first, count).toHex().toUpper().toStdString();
    }
};

constexpr const char *kDefaultRecord1 = "010000C00FFFFF012100000000000000";
constexpr const char *kZeroRecord = "00000000000000000000000000000000";

TEST_F(RelayDesignTest, CatalogueGivesBothFamiliesTheDefaultButtonRecords)
{
    for (int32_t id : {0x300010, 0x310010}) {
        auto e = Design(id);
        ASSERT_GE(e->MemConfig.Usable(), 32) << std::hex << id;
        EXPECT_EQ(Hex(e->MemConfig, 0, 16), kDefaultRecord1);
        EXPECT_EQ(Hex(e->MemConfig, 16, 16), kZeroRecord);
        TRelayDesignSetupModel m(e.get(), false);
        ASSERT_TRUE(m.ButtonsAvailable());
        EXPECT_TRUE(m.Input().Active);
        EXPECT_TRUE(m.Input().OnButton);
        EXPECT_TRUE(m.Input().OffButton);
        EXPECT_EQ(m.Choice(), 1); // ON+OFF
        EXPECT_TRUE(m.OutputChecked(0));
        EXPECT_FALSE(m.ChangeConfig);
    }
}

TEST_F(RelayDesignTest, EachKindOfButtonChangeIsWrittenOnOk)
{
    // Every change alone must reach the configuration memory: a change that did not mark the
    // configuration changed would leave OK writing nothing.
    struct Case {
        const char *what;
        std::function<void(TRelayDesignSetupModel &)> change;
        const char *record1;
    };
    const Case cases[] = {
        {"function", [](TRelayDesignSetupModel &m) { m.SelectChoice(2); }, "010000C00FFFFF012200000000000000"},
        {"function with times",
         [](TRelayDesignSetupModel &m) {
             m.SelectChoice(8); // TIMER+OFF: time and delay
             ASSERT_TRUE(m.Time.Parse(QStringLiteral("1:30")));
             ASSERT_TRUE(m.Delay.Parse(QStringLiteral("2.35")));
             m.TimesChanged();
         },
         "010000C00FFFFF012800038400170000"},
        {"buttons",
         [](TRelayDesignSetupModel &m) {
             m.SetOffButton(false); // ON+OFF needs both: deselected
             EXPECT_EQ(m.Choice(), -1);
             m.SelectChoice(3); // ON: delay only
         },
         "010000C00AFFFF012300000000000000"},
        {"active box",
         [](TRelayDesignSetupModel &m) {
             m.SetOnButton(false);
             m.SetOffButton(false);
             m.SetActive(false);
         },
         "0100000000FFFF011F00000000000000"},
        {"outputs", [](TRelayDesignSetupModel &m) { m.SetRecordOutput(0, false); }, "010000C00FFFFF002100000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto e = Design();
        TRelayDesignSetupModel m(e.get(), false);
        c.change(m);
        EXPECT_TRUE(m.ChangeConfig);
        ASSERT_TRUE(m.Apply());
        EXPECT_EQ(Hex(e->MemConfig, 0, 16), c.record1);
        EXPECT_EQ(Hex(e->MemConfig, 16, 16), kZeroRecord);
        EXPECT_EQ(e->MemConfig.State, MemState::Changed);
    }
}

TEST_F(RelayDesignTest, TimesOfAFunctionWithoutThemAreStoredAsZero)
{
    auto e = Design();
    TRelayDesignSetupModel m(e.get(), false);
    m.SetOffButton(false);
    m.SelectChoice(7); // TIMER/OFF: time only
    ASSERT_TRUE(m.Time.Parse(QStringLiteral("12.3")));
    ASSERT_TRUE(m.Delay.Parse(QStringLiteral("4")));
    m.TimesChanged();
    ASSERT_TRUE(m.StoreShown());
    EXPECT_EQ(TLocalButtonRecords::BigEndian(m.Buttons().Record(0), 9, 3), 123u);
    EXPECT_EQ(TLocalButtonRecords::BigEndian(m.Buttons().Record(0), 12, 2), 0u);
    m.SelectChoice(3); // ON: no time, though one was typed before
    ASSERT_TRUE(m.StoreShown());
    EXPECT_EQ(TLocalButtonRecords::BigEndian(m.Buttons().Record(0), 9, 3), 0u);
    EXPECT_EQ(TLocalButtonRecords::BigEndian(m.Buttons().Record(0), 12, 2), 40u);
}

TEST_F(RelayDesignTest, ButtonsDecideWhichFunctionsAreOffered)
{
    const struct {
        bool on, off;
        const char *enabled;
    } cases[] = {
        {false, false, ""},
        {true, true, "1,2,8"},
        {true, false, "0,3,4,5,6,7,9,10,11"},
        {false, true, "0,3,4,5,6,7,9,10,11"},
    };
    auto e = Design();
    for (const auto &c : cases) {
        TRelayDesignSetupModel m(e.get(), false);
        m.SetOnButton(c.on);
        m.SetOffButton(c.off);
        std::string s;
        for (int32_t i = 0; i < TRelayDesignSetupModel::Choices; ++i)
            if (m.ChoiceEnabled(i))
                s += (s.empty() ? "" : ",") + std::to_string(i);
        EXPECT_EQ(s, c.enabled) << c.on << c.off;
    }
}

TEST_F(RelayDesignTest, InvalidRecordBlocksTabChangeAndOk)
{
    auto e = Design();
    // Record 2 with outputs byte 0: shown with output 1 checked, stored as output 1.
    e->MemConfig.Mem[16 + 3] = 0xC0;
    e->MemConfig.Mem[16 + 4] = 0x0A;
    e->MemConfig.Mem[16 + 8] = 0x23;
    TRelayDesignSetupModel m(e.get(), false);
    // Active with neither button: invalid; the tab stays and the stored bytes come back.
    m.SetOnButton(false);
    m.SetOffButton(false);
    EXPECT_FALSE(m.ShownValid());
    EXPECT_FALSE(m.ShowRecord(1));
    EXPECT_EQ(m.TxI(), 0);
    EXPECT_TRUE(m.Input().OnButton);
    EXPECT_EQ(m.Choice(), 1);
    m.SetOnButton(false);
    m.SetOffButton(false);
    EXPECT_FALSE(m.Apply());
    EXPECT_EQ(Hex(e->MemConfig, 0, 16), kDefaultRecord1);
    EXPECT_NE(e->MemConfig.State, MemState::Changed);

    // A valid change moves to record 2, which shows output 1 for byte 7 = 0.
    m.SetOnButton(true);
    m.SelectChoice(4);
    ASSERT_TRUE(m.ShowRecord(1));
    EXPECT_EQ(m.TxI(), 1);
    EXPECT_EQ(m.Choice(), 3);
    EXPECT_TRUE(m.OutputChecked(0));
    m.SelectChoice(0);
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(Hex(e->MemConfig, 0, 16), "010000C00AFFFF012400000000000000");
    EXPECT_EQ(Hex(e->MemConfig, 16, 16), "000000C00A0000012000000000000000");
}

TEST_F(RelayDesignTest, ShortConfigurationMemoryHidesTheButtonsAndWritesNoRecords)
{
    auto e = Design();
    e->MemConfig.Length = 24;
    TRelayDesignSetupModel m(e.get(), false);
    EXPECT_FALSE(m.ButtonsAvailable());
    m.Base.SetManProg(!m.Base.ManProg);
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
    EXPECT_EQ(e->MemBase.State, MemState::Changed);
}

TEST_F(RelayDesignTest, OkWritesOutputBitsAndByte27WithManualControlAlwaysOn)
{
    auto e = Design();
    e->MemBase.Mem[27] = 0x4A; // visible, manual programming off, manual control off
    TRelayDesignSetupModel m(e.get(), false);
    EXPECT_FALSE(m.Base.ManProg);
    EXPECT_EQ(m.Base.SearchIndex, 0);
    m.SetPwrOn(0, true);
    m.SetTxState(0, true);
    m.Base.SetManProg(true);
    m.Base.SetSearchIndex(1);
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, (TBytes{1, 0x80 | 0x20 | 0x10}));
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->MemBase.Mem[27], 0x85);
    // The records did not change: the configuration memory stays as read.
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
}

// "Keep the state after a power loss" switched on and off changes its bit (5) alone: every other
// bit of the output's configuration byte stays as read, set or clear.
TEST_F(RelayDesignTest, PowerLossBitSwitchedEitherWayLeavesTheOtherBits)
{
    for (const uint8_t others : {uint8_t(0xDF), uint8_t(0x80)})
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::to_string(others) + (keep ? " on" : " off"));
            auto e = Design();
            e->ObjectOfIndex(0)->MemConfig = {1, uint8_t(keep ? others : others | 0x20)};
            TRelayDesignSetupModel m(e.get(), false);
            ASSERT_EQ(m.Output(0)->PwrOn, !keep);
            m.SetPwrOn(0, keep);
            ASSERT_TRUE(m.Apply());
            EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, (TBytes{1, uint8_t(keep ? others | 0x20 : others)}));
        }
}

TEST_F(RelayDesignTest, ElementLinksOutputsAndNamesTheRelayFunction)
{
    auto e = Design();
    auto button = TZRF8InitElement::NewElement(0xBF1234, 0);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    e->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
    e->UpdateTxRecMem(-2, -1);
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->GetRecData(7, 0xFF), 1);
    for (int32_t i = 8; i < 16; ++i)
        EXPECT_EQ(rec->GetRecData(i, 0xFF), 0) << i;
    EXPECT_EQ(e->KompatibilniTyp(e->ObjectOfIndex(0), button->Objects), 1);
    rec->SetRecData(8, 0x27);
    QString text;
    EXPECT_EQ(e->DejSnimac(rec, button->Objects, e->ObjectOfIndex(0), text), 1);
    EXPECT_TRUE(text.endsWith(QStringLiteral(" -> TIMER/OFF"))) << text.toStdString();

    // The setup window comes through the window service.
    bool online = true;
    SetSetupWindowOpener(QStringLiteral("TRelayDesignSetupForm"), [&](TZRF8Element &p, bool o, int32_t) {
        EXPECT_EQ(&p, e.get());
        online = o;
        return 1;
    });
    EXPECT_EQ(OpenDeviceSetup(e.get(), false, -1), 1);
    EXPECT_FALSE(online);
    SetSetupWindowOpener(QStringLiteral("TRelayDesignSetupForm"), nullptr);
}

} // namespace
