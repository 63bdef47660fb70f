// The first-generation light sensor's state page without a window: every read confirmed by a
// second one at least 3 s later before the buttons come back, a read that never answers given up
// after its time-out, the state bytes as the page shows them, and the commands its buttons leave
// in the regulator's command buffer.
#include "base/Codings.h"
#include "devices/lightreg/TrVzSetupModel.h"
#include "devices/lightreg/TrVzStateModel.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

namespace {

using S = TTrVzStateModel;

// Stands in for the device. Each test builds a setup model and a state model on this element,
// passes the time in milliseconds to the model's calls, and plays the answers by changing
// MemStateState by hand. In these tests 8 is a state that has been read, 1 a read still waiting
// and 64 a command waiting to go out. Object 0 carries the motion state and object 2 the
// regulator's.
class TrVzStateModelTest : public CatalogueTextsTest {
protected:
    // The models get only the raw pointer, so the element must outlive them; they are locals of
    // the test bodies, which end before the fixture does.
    std::unique_ptr<TZRF8Element> e;

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        e = TZRF8InitElement::NewElement(0x950010, 0);
        ASSERT_TRUE(e);
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.assign(40, 0);
        e->MemBase.Length = 40;
        e->MemConfig.Mem.assign(32, 0);
        e->MemConfig.Mem[30] = 70;
        e->MemConfig.Length = 32;
        // All three objects start as already read, so a 1 found later can only come from the model
        // or the test itself.
        for (int32_t i = 0; i < 3; ++i)
            e->ObjectOfIndex(i)->MemStateState = 8;
    }
    TZRF8Object *Obj(int32_t i) { return e->ObjectOfIndex(i); }
    // Answers only the reads that are waiting. An object with a command pending (64) keeps its
    // state.
    void AnswerAll()
    {
        for (int32_t i = 0; i < 3; ++i)
            if (Obj(i)->MemStateState == 1)
                Obj(i)->MemStateState = 8;
    }
};

TEST_F(TrVzStateModelTest, EveryReadIsConfirmedBeforeTheButtonsComeBack)
{
    TTrVzSetupModel setup(e.get(), true);
    S m(setup);
    // Known states at opening are read once more on their own.
    m.Tick(1000);
    EXPECT_FALSE(m.ButtonsEnabled());
    EXPECT_EQ(Obj(0)->MemStateState, 1);
    EXPECT_EQ(m.ReadStateStable[0], 1);
    AnswerAll();
    // Only 2000 ms after the read requested at 1000; the tick at 4100 is the first one past the 3
    // s.
    m.Tick(3000); // the answer is younger than 3 s
    EXPECT_FALSE(m.ButtonsEnabled());
    m.Tick(4100);
    EXPECT_TRUE(m.ButtonsEnabled());
    EXPECT_EQ(Obj(0)->MemStateState, 8);

    // A read button: two reads again.
    m.ReadStates(10000);
    EXPECT_FALSE(m.ButtonsEnabled());
    // The answer is given after the tick of its row, so the model first sees it at the next one.
    // Both reads need their 3 s: 10000 to 13100 for the first, 13100 to 16200 for the second.
    struct Step {
        int64_t at;
        bool answer;
        bool enabled;
    } const steps[] = {{10200, true, false}, {13100, false, false}, {13300, true, false}, {16200, false, true}};
    for (const Step &s : steps) {
        m.Tick(s.at);
        if (s.answer)
            AnswerAll();
        EXPECT_EQ(m.ButtonsEnabled(), s.enabled) << s.at;
    }
}

TEST_F(TrVzStateModelTest, ReadThatNeverAnswersIsGivenUpAfterItsTimeOut)
{
    TTrVzSetupModel setup(e.get(), true);
    S m(setup);
    m.ReadStates(0);
    Obj(0)->MemStateState = 8;
    // Object 2 is left at 1, so its time-out alone is under test.
    Obj(1)->MemStateState = 8; // the regulator never answers
    m.Tick(200);
    m.Tick(S::ReadTimeoutMs - 100);
    EXPECT_FALSE(m.ButtonsEnabled());
    EXPECT_FALSE(m.ReadGivenUp(2));
    AnswerAll();
    // AnswerAll has just answered object 2 as well; without putting it back to 1 there would be no
    // read left to give up.
    Obj(2)->MemStateState = 1;
    m.Tick(S::ReadTimeoutMs + 300);
    EXPECT_TRUE(m.ReadGivenUp(2));
    // A read given up counts as confirmed (2), so a silent regulator does not hold the buttons
    // back for good.
    EXPECT_EQ(m.ReadStateStable[2], 2);
    m.Tick(S::ReadTimeoutMs + 3500);
    EXPECT_TRUE(m.ButtonsEnabled());
    // Another try starts the count again.
    m.ReadStates(S::ReadTimeoutMs + 4000);
    EXPECT_FALSE(m.ReadGivenUp(2));
    EXPECT_FALSE(m.ButtonsEnabled());
}

TEST_F(TrVzStateModelTest, OfflineOnlyShows)
{
    TTrVzSetupModel setup(e.get(), false);
    S m(setup);
    m.ReadStates(0);
    m.Tick(5000);
    // Offline neither ReadStates nor Tick requests a read; a request would have left 1 here.
    EXPECT_EQ(Obj(0)->MemStateState, 8);
    EXPECT_FALSE(m.ButtonsEnabled());
    EXPECT_FALSE(m.Control().Enabled);
    EXPECT_EQ(m.Control().Mode, -1);
    EXPECT_FALSE(m.Send(S::TButton::Go, 10, 0));
    EXPECT_TRUE(Obj(2)->CMD.empty());
}

TEST_F(TrVzStateModelTest, CommandsOfTheButtons)
{
    TTrVzSetupModel setup(e.get(), true);
    S m(setup);
    m.ControlBoxClick(4, 0, 0, false, 185);
    // Byte 0 counts the bytes after it (0x0C = 12), byte 5 is the function code and byte 6 the
    // light value from the click, 185 = 0xB9.
    EXPECT_EQ(m.CommandBytes(S::TButton::Go, 10),
              (TBytes{0x0C, 0x01, 0x18, 0xC5, 0x00, 0x30, 0xB9, 0xA0, 0x04, 0x00, 0x0F, 0x0C, 0x00}));
    // These commands differ in the function code alone; the bytes after it are zero even though
    // the control box still holds its values.
    const std::pair<S::TButton, uint8_t> switches[] = {{S::TButton::PirRegDisabledOn, 0x38},
                                                       {S::TButton::PirRegDisabledOff, 0x34},
                                                       {S::TButton::OffsetAllowed, 0x31},
                                                       {S::TButton::OffsetForbidden, 0x32}};
    for (const auto &[button, fc] : switches)
        EXPECT_EQ(m.CommandBytes(button, 10), (TBytes{0x0C, 0x01, 0x18, 0xC5, 0x00, fc, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m.CommandBytes(S::TButton::IdentGo, 25), (TBytes{0x02, 0xFD, 25}));
    // Stopping sends time 0, whatever time is passed in.
    EXPECT_EQ(m.CommandBytes(S::TButton::IdentStop, 25), (TBytes{0x02, 0xFD, 0}));

    ASSERT_TRUE(m.Send(S::TButton::IdentGo, 10, 50000));
    EXPECT_EQ(Obj(2)->CMD, (TBytes{0x02, 0xFD, 10}));
    EXPECT_EQ(Obj(2)->MemStateState, 64);
    // The read time is dated back so that the next read comes sooner: of the 3 s wait, 1200 ms are
    // left after identification and 2000 ms after the other command below.
    EXPECT_EQ(m.ReadStateTime[2], 50000 - 1800);
    EXPECT_EQ(m.LastCommandText, QStringLiteral("CMD:02 FD 0A "));
    ASSERT_TRUE(m.Send(S::TButton::OffsetForbidden, 10, 60000));
    EXPECT_EQ(m.ReadStateTime[2], 60000 - 1000);
    // Back to 0: the state from before the command no longer counts as confirmed.
    EXPECT_EQ(m.ReadStateStable[2], 0);

    // The number in front of the "=" is taken as the code, into byte 5 for the function and byte 2
    // for the button.
    m.SetFunctionCode(QStringLiteral("0x20 = REG1"));
    m.SetButtonCode(QStringLiteral("0x12 = Short ON2"));
    EXPECT_EQ(m.ControlRegliCmd[5], 0x20);
    EXPECT_EQ(m.ControlRegliCmd[2], 0x12);
    // An empty text brings back 0x30, the code of the plain Go command.
    m.SetFunctionCode(QString());
    EXPECT_EQ(m.ControlRegliCmd[5], 0x30);
}

TEST_F(TrVzStateModelTest, OwnLevelsAndNewTimes)
{
    TTrVzSetupModel setup(e.get(), true);
    S m(setup);
    m.ControlBoxClick(4, 3, 1, true, 185);
    m.ApplyControlEdits(QStringLiteral("55.5"), QStringLiteral("1e9"), QStringLiteral("15:00"),
                        QStringLiteral("1:00:00"));
    // Levels are stored in half percents: 55.5 % gives 111.
    EXPECT_EQ(m.ControlRegliCmd[7], 111);
    // A light value far too large ends at the upper limit, 248.
    EXPECT_EQ(m.ControlRegliCmd[6], 248);
    EXPECT_EQ(m.ControlRegliCmd[10], 75); // low time: action 3 (new time)
    EXPECT_EQ(m.ControlRegliCmd[11], 12); // normal time: action 1, its edit is not taken
    S::TControl c = m.Control();
    EXPECT_TRUE(c.UserVal);
    EXPECT_EQ(c.TimeEditVisible, (std::array<bool, 2>{true, false}));
    // Stepping stops at the ends of the range: 248 stays on a step up, and 16 below stays on a
    // step down.
    m.StepControl(S::TControlValue::Light, +1);
    EXPECT_EQ(m.ControlRegliCmd[6], 248);
    m.ControlBoxClick(4, 3, 1, true, 16);
    m.StepControl(S::TControlValue::Light, -1);
    EXPECT_EQ(m.ControlRegliCmd[6], 16);
}

TEST_F(TrVzStateModelTest, StateBytesAsThePageShowsThem)
{
    TTrVzSetupModel setup(e.get(), true);
    S m(setup);
    // Ten bytes are the least the page decodes. Byte 1 is the output in half percents (100 is 50.0
    // %) and the last byte the wanted light.
    Obj(2)->MemState = {0x62, 100, 80, 0, 0x80, 75, 0, 0, 0, 185};
    S::TRegliState r = m.RegliState();
    ASSERT_TRUE(r.Valid);
    EXPECT_TRUE(r.Motion);
    EXPECT_TRUE(r.LightHigh);
    EXPECT_FALSE(r.Dimm);
    EXPECT_FALSE(r.Auto);
    EXPECT_EQ(r.Level, 2);
    EXPECT_EQ(r.OutText[0], QStringLiteral("50.0 %"));
    EXPECT_TRUE(r.PirControlForbidden);
    EXPECT_EQ(r.NormalTimeText, QStringLiteral("- s"));
    EXPECT_TRUE(r.WantedVisible);
    EXPECT_EQ(r.WantedText, Float8ToStr(185) + QStringLiteral(" lx"));
    // While motion control is forbidden, only the button that lifts the ban is shown.
    EXPECT_TRUE(r.PirRegDisabledOffVisible);
    EXPECT_FALSE(r.PirRegDisabledOnVisible);

    Obj(2)->MemState.resize(9);
    EXPECT_FALSE(m.RegliState().Valid);
    EXPECT_EQ(m.RegliState().DebugText, QStringLiteral("Regli.State[]= ??"));

    // 0x50 has bits 4 and 6 set, which mark sensors 0 and 2 as failed. Byte 2 is the 74 in grid
    // row 10, and the closing 0 is the time shown as OFF.
    Obj(0)->MemState = {0x80, 0x50, 74, 120, 200, 0};
    S::TPirState p = m.PirState();
    EXPECT_EQ(p.SensorFailed, (std::array<bool, 3>{true, false, true}));
    EXPECT_FALSE(p.TimeLeftVisible);
    EXPECT_EQ(p.Grid.back().second, QStringLiteral("0 ==> OFF "));
    EXPECT_EQ(p.Grid[10].second, QStringLiteral("74  (0-127)"));
}

} // namespace
