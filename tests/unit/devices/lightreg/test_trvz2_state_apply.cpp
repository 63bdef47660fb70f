// The second-generation light sensor's setup window without its widgets: what OK writes for each
// change flag (and nothing without one), the device templates in the program's list, and the
// state page's reading, settling, commands and state texts.
#include "base/Services.h"
#include "devconfig/ReceiverState.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2Apply.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/TrVz2State.h"
#include "devices/lightreg/TrVz2Templates.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"
#include "unit/devices/lightreg/trvz2_fixture.h"

namespace {

using M = TTrVz2SetupModel;

// ---------------------------------------------------------------------------------------------
// OK

using TrVz2ApplyTest = TrVz2Fixture;

TEST_F(TrVz2ApplyTest, NothingChangedWritesNothing)
{
    GiveSensor();
    const auto before = Configs();
    const TBytes base = e->MemBase.Mem;
    M m(e.get(), false, 0);
    ASSERT_TRUE(m.NothingChanged());
    EXPECT_TRUE(TrVz2Apply(m).isEmpty());
    EXPECT_EQ(Configs(), before);
    EXPECT_EQ(e->MemBase.Mem, base);
    EXPECT_EQ(e->MemBase.State, MemState::Read);
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        EXPECT_EQ(o->MemConfigState, MemState::Read) << o->Index;
}

TEST_F(TrVz2ApplyTest, EachFlagWritesOnlyItsShadow)
{
    struct Case {
        const char *name;
        std::function<void(M &)> edit;
        int32_t objectWritten; // -1 none
    };
    const std::vector<Case> cases{
        {"regulator 2",
         [](M &m) {
             m.NastaveniRegLi[1][5] = 0xA4;
             m.ChangeObjRegLiX[1] = true;
         },
         3},
        {"regulator 1",
         [](M &m) {
             m.NastaveniRegLi[0][5] = 0xA4;
             m.ChangeObjRegLiX[0] = true;
         },
         2},
        {"motion",
         [](M &m) {
             m.NastaveniPIR[5] = 0xA4;
             m.ChangeObjPIR = true;
         },
         0},
        {"light",
         [](M &m) {
             m.NastaveniLight[5] = 0xA4;
             m.ChangeObjLight = true;
         },
         1},
        {"shadow edited, flag not set", [](M &m) { m.NastaveniPIR[5] = 0xA4; }, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Make(0x9E0020);
        GiveSensor();
        const auto before = Configs();
        M m(e.get(), false, 0);
        // The object type in a shadow never reaches the object.
        m.NastaveniPIR[1] = m.NastaveniLight[1] = m.NastaveniRegLi[0][1] = m.NastaveniRegLi[1][1] = 0x77;
        c.edit(m);
        EXPECT_TRUE(TrVz2Apply(m).isEmpty());
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->Index > 3)
                continue;
            TBytes expect = before[size_t(o->Index)];
            if (o->Index == c.objectWritten) {
                expect[4] = 0xA4;
                EXPECT_EQ(o->MemConfigState, MemState::Changed);
            } else {
                EXPECT_EQ(o->MemConfigState, MemState::Read) << o->Index;
            }
            EXPECT_EQ(o->MemConfig, expect) << o->Index;
        }
        EXPECT_EQ(e->MemBase.State, MemState::Read);
    }
}

TEST_F(TrVz2ApplyTest, ShadowBytesBeyondTheObjectAreNotWritten)
{
    Give(2, LightRegObj::RegliGen2, 22);
    M m(e.get(), false, 0);
    m.NastaveniRegLi[0][22] = 0x5A; // configuration byte 21, the object's last
    m.NastaveniRegLi[0][23] = 0x5B; // beyond it
    m.ChangeObjRegLiX[0] = true;
    TrVz2Apply(m);
    ASSERT_EQ(Obj(2)->MemConfig.size(), 22u);
    EXPECT_EQ(Obj(2)->MemConfig[21], 0x5A);
}

TEST_F(TrVz2ApplyTest, BaseBytesByTheirFlags)
{
    GiveSensor();
    {
        // Byte 39: suppression index 4 and the LED box on an old byte 0x45 gives 0xC4.
        M m(e.get(), false, 0);
        m.DeviceFeatures |= 0x400; // the devices that keep byte 39
        m.SetBM39(TrVz2BM39Byte(uint8_t(m.BM39), 4, true));
        TrVz2Apply(m);
        EXPECT_EQ(e->MemBase.Mem[39], 0xC4);
        EXPECT_EQ(e->MemBase.State, MemState::Changed);
        EXPECT_EQ(e->MemBase.Mem[27], 0);
    }
    e->MemBase.State = MemState::Read;
    {
        M m(e.get(), false, 0);
        m.SetDeviceName(QStringLiteral("Hall"));
        m.Base.SetManProg(true);
        m.SetBM39(0x01); // a device without the feature does not keep byte 39
        ASSERT_FALSE(m.HasFeature(0x400));
        TrVz2Apply(m);
        EXPECT_EQ(e->Nazev(-1, false), "Hall");
        EXPECT_EQ(e->MemBase.Mem[27] & 0x0C, 0x04); // manual programming allowed
        EXPECT_EQ(e->MemBase.Mem[39], 0xC4);
        EXPECT_EQ(e->MemBase.State, MemState::Changed);
    }
    EXPECT_EQ(TrVz2BM39Byte(0xFF, -1, false), 0x40);
}

TEST_F(TrVz2ApplyTest, RecordsThatDoNotFitWriteNothingAtAll)
{
    GiveSensor();
    e->MemConfig.Mem = {0x06, 0x73, 0x0A, 0x00, 0x00, 0x00, 0x04, 0x71, 0, 0, 0, 0, 0, 0, 0, 0};
    e->MemConfig.Length = 16;
    e->MemConfig.DataAllocType = 256;
    const TBytes cfg = e->MemConfig.Mem;
    const auto objects = Configs();
    M m(e.get(), false, 0);
    ASSERT_TRUE(m.Regli2Used);
    TZRF8CfgRecList::AddRec(m.CfgRec, 1, 10)->SetDataLen(10); // larger than the memory
    m.ChangeCfgRec = true;
    m.NastaveniPIR[5] = 0xA4;
    m.ChangeObjPIR = true;
    m.SetDeviceName(QStringLiteral("Attic"));
    EXPECT_FALSE(TrVz2Apply(m).isEmpty());
    EXPECT_EQ(e->MemConfig.Mem, cfg);
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
    EXPECT_EQ(Configs(), objects);
    EXPECT_EQ(Obj(0)->MemConfigState, MemState::Read);
    EXPECT_NE(e->Nazev(-1, false), "Attic");
}

// The records are decoded, shown and edited on every device with the 16-bit light input (the
// light-correction table among them), not only with second-layout regulators: OK writes them
// there too, or an edited table would be dropped without a word.
TEST_F(TrVz2ApplyTest, RecordsAreWrittenWhereverTheyAreEdited)
{
    GiveSensor();
    e->MemConfig.Mem.assign(64, 0);
    e->MemConfig.Mem[0] = 0x06;
    e->MemConfig.Mem[1] = 0x73;
    e->MemConfig.Mem[2] = 0x0A;
    e->MemConfig.Length = 64;
    e->MemConfig.DataAllocType = 256;
    M m(e.get(), false, 0);
    m.Regli2Used = false; // a device with the light input's records but first-layout regulators
    ASSERT_TRUE(m.UsesRegli2Config(false));
    TZRF8CfgRecList::AddRec(m.CfgRec, 2, 1)->SetDataLen(4);
    m.ChangeCfgRec = true;
    EXPECT_TRUE(TrVz2Apply(m).isEmpty());
    EXPECT_EQ(e->MemConfig.State, MemState::Changed);
    TZRF8CfgRecList back;
    TZRF8CfgRecList::DeCodeCfgMem(back, e.get(), 0);
    EXPECT_NE(TZRF8CfgRecList::GetRecOfIndex(back, 2, 1), nullptr);
}

TEST_F(TrVz2ApplyTest, OkKeepsTheDaliControllerConfiguration)
{
    GiveSensor();
    M m(e.get(), false, 0);
    m.ChangeObjDaliAC = true;
    TrVz2Apply(m);
    EXPECT_FALSE(m.ChangeObjDaliAC); // closing does not put it back
}

// The DALI light sensor's window keeps one flag for all its regulators and edits the DALI
// controller's configuration in a shadow, which only OK writes.
TEST_F(TrVz2ApplyTest, DaliSensorWindowWritesEveryRegulatorAndTheControllerShadow)
{
    GiveSensor();
    Give(4, LightRegObj::DaliAC, 20);
    const auto before = Configs();
    M m(e.get(), false, 0, true);
    ASSERT_EQ(m.DaliAcObj, Obj(4));
    m.NastaveniRegLi[0][5] = 0xA4;
    m.ChangeObjRegLiX[0] = true;
    m.NastaveniDaliAc[3] = 0x5A; // configuration byte 2
    EXPECT_TRUE(TrVz2Apply(m).isEmpty());
    EXPECT_EQ(Obj(2)->MemConfig[4], 0xA4);
    EXPECT_EQ(Obj(2)->MemConfigState, MemState::Changed);
    EXPECT_EQ(Obj(3)->MemConfig, before[3]); // unchanged bytes, but written with the others
    EXPECT_EQ(Obj(3)->MemConfigState, MemState::Changed);
    EXPECT_EQ(Obj(4)->MemConfig, before[4]); // no controller flag: not written
    EXPECT_EQ(Obj(4)->MemConfigState, MemState::Read);

    M again(e.get(), false, 0, true);
    again.NastaveniDaliAc[3] = 0x5A;
    again.ChangeObjDaliAC = true;
    TrVz2Apply(again);
    EXPECT_EQ(Obj(4)->MemConfig[2], 0x5A);
    EXPECT_EQ(Obj(4)->MemConfig[0], LightRegObj::DaliAC); // the type byte is never written
    EXPECT_EQ(Obj(4)->MemConfigState, MemState::Changed);
    EXPECT_FALSE(again.ChangeObjDaliAC);
    EXPECT_EQ(Obj(2)->MemConfigState, MemState::Changed); // from the first OK
}

// ---------------------------------------------------------------------------------------------
// Templates

class TrVz2TemplateTest : public TrVz2Fixture {
protected:
    void SetUp() override
    {
        TrVz2Fixture::SetUp();
        Make(0x980010);
        Give(0, LightRegObj::Pir, 2);
        Obj(0)->MemConfig = {0x43, 0x81};
        Give(1, LightRegObj::Light, 1);
    }
};

TEST_F(TrVz2TemplateTest, CreateNumbersTheFamilyFirstAndKeepsForeignEntries)
{
    M m(e.get(), false, 0);
    ASSERT_EQ(TrVz2Template::FamilyByte(m), 0x98);
    QStringList list{"Template9E01;(other);OC0=43;", "Template9801;(old);OC0=4300;OC1=;OC2=;",
                     "Template9E02;(mentions Template9801 and Template98);OC0=FFFF;"};
    const QString a = TrVz2Template::EntryText(m, QStringLiteral("A"));
    EXPECT_EQ(a, "(A);OC0=4381;OC1=53;OC2=;");
    const QStringList texts = TrVz2Template::Create(list, 0x98, a);
    EXPECT_EQ(texts, (QStringList{a, "(old);OC0=4300;OC1=;OC2=;"}));
    EXPECT_EQ(list, (QStringList{"Template9801;(A);OC0=4381;OC1=53;OC2=;", "Template9802;(old);OC0=4300;OC1=;OC2=;",
                                 "Template9E01;(other);OC0=43;",
                                 "Template9E02;(mentions Template9801 and Template98);OC0=FFFF;"}));
    // The foreign entry whose description names this family is neither shown nor renumbered.
    EXPECT_EQ(TrVz2Template::FamilyTexts(list, 0x98).size(), 2);
}

TEST_F(TrVz2TemplateTest, CreateReadsNoFurtherThanTheShadowHolds)
{
    M m(e.get(), false, 0);
    m.NastaveniPIR[0] = 200; // a length byte beyond the shadow
    const QString t = TrVz2Template::EntryText(m, QStringLiteral("x"));
    EXPECT_TRUE(t.startsWith("(x);OC0=4381" + QString(26, QLatin1Char('0')) + ";OC1=")) << t.toStdString();
}

TEST_F(TrVz2TemplateTest, ApplyThenOkWritesFromByteOneOnly)
{
    M m(e.get(), false, 0);
    m.NastaveniPIR[2] = 0;
    const auto applied = TrVz2Template::Apply(m, QStringLiteral("(A);OC0=4381;OC1=53;OC2=;"));
    EXPECT_TRUE(applied.Pir && applied.Light && applied.Regli);
    EXPECT_EQ(m.NastaveniPIR[1], 0x43);
    EXPECT_EQ(m.NastaveniPIR[2], 0x81);
    EXPECT_EQ(m.NastaveniLight[1], 0x53);
    EXPECT_TRUE(m.ChangeObjPIR && m.ChangeObjLight && m.ChangeObjRegLiX[0]);
    Obj(0)->MemConfig[0] = 0x44;
    TrVz2Apply(m);
    EXPECT_EQ(Obj(0)->MemConfig, (TBytes{0x44, 0x81})); // byte 0, the type, stays
}

TEST_F(TrVz2TemplateTest, ApplyClampsAndSkipsWhatIsNotValid)
{
    Give(0, LightRegObj::Pir, 4); // 43 80 12 13
    M m(e.get(), false, 0);
    const M::TObjShadow before = m.NastaveniPIR;
    // 40 pairs for a four-byte object, a bad pair and an odd character; a part without "=" and
    // an unknown key are skipped.
    const QString line = QStringLiteral("(d);junk;XX=01;OC0=AAzzBBCC") + QString(72, QLatin1Char('E')) + "F;";
    TrVz2Template::Apply(m, line);
    M::TObjShadow expect = before;
    expect[1] = 0xAA;
    expect[3] = 0xBB;
    expect[4] = 0xCC;
    EXPECT_EQ(m.NastaveniPIR, expect); // nothing past the object's four bytes
    EXPECT_FALSE(m.ChangeObjLight);
}

// ---------------------------------------------------------------------------------------------
// State page

class TrVz2StateTest : public TrVz2Fixture {
protected:
    TManualClock clock{100000};
    void SetUp() override
    {
        TrVz2Fixture::SetUp();
        SetClock(&clock);
        GiveSensor();
    }
    void TearDown() override
    {
        SetClock(nullptr);
        TrVz2Fixture::TearDown();
    }
    // The command engine: every request answered.
    void Serve()
    {
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (o->MemStateState == ObjRequest::ReadState || o->MemStateState == ObjRequest::SendAndRead)
                o->MemStateState = ObjRequest::StateRead;
    }
    void Step(uint32_t ms) { clock.advance(ms); }
};

TEST_F(TrVz2StateTest, ReadSettlesThreeSecondsAfterItWasAsked)
{
    M m(e.get(), true, 100);
    TTrVz2StateFollow f(m);
    EXPECT_EQ(TrVz2WarningBar(m, f.OldState()), TTrVz2Bar::Old);
    ASSERT_TRUE(f.ReadStates());
    EXPECT_EQ(Obj(0)->MemStateState, ObjRequest::ReadState);
    EXPECT_EQ(Obj(3)->MemStateState, ObjRequest::ReadState);
    EXPECT_FALSE(f.AllSettled());
    EXPECT_EQ(f.OldState(), 0);
    Step(500);
    Serve();
    Step(2400);
    f.Tick();
    EXPECT_FALSE(f.AllSettled()); // read, but not 3 s yet
    Step(200);
    f.Tick();
    EXPECT_TRUE(f.AllSettled());
    EXPECT_EQ(f.OldState(), 1);
    EXPECT_EQ(TrVz2WarningBar(m, f.OldState()), TTrVz2Bar::Normal);
    EXPECT_EQ(Obj(0)->MemStateState, ObjRequest::StateRead); // no further read

    M offline(e.get(), false, 100);
    TTrVz2StateFollow g(offline);
    EXPECT_FALSE(g.ReadStates());
    EXPECT_FALSE(g.Identify(10));
}

TEST_F(TrVz2StateTest, IdentificationReadsOnceMoreThenSettles)
{
    M m(e.get(), true, 100);
    TTrVz2StateFollow f(m);
    ASSERT_TRUE(f.Identify(30));
    EXPECT_EQ(Obj(0)->CMD, (TBytes{0x02, 0xFD, 0x1E}));
    EXPECT_EQ(Obj(0)->MemStateState, ObjRequest::SendAndRead);
    EXPECT_EQ(f.LastCommandText(), "CMD:02 FD 1E ");
    EXPECT_FALSE(f.AllSettled());
    Step(300);
    Serve();
    Step(800); // 1.1 s after the command
    f.Tick();
    EXPECT_EQ(Obj(0)->MemStateState, ObjRequest::StateRead);
    Step(200); // 1.3 s: the state is read once more
    f.Tick();
    EXPECT_EQ(Obj(0)->MemStateState, ObjRequest::ReadState);
    EXPECT_FALSE(f.AllSettled());
    Step(400);
    Serve();
    Step(2500);
    f.Tick();
    EXPECT_FALSE(f.AllSettled());
    Step(200); // 3.1 s after the read was asked for
    f.Tick();
    EXPECT_TRUE(f.AllSettled());
    EXPECT_EQ(Obj(0)->MemStateState, ObjRequest::StateRead);

    ASSERT_TRUE(f.Identify(0));
    EXPECT_EQ(Obj(0)->CMD, (TBytes{0x02, 0xFD, 0x00}));
    ASSERT_TRUE(f.SendPirTestTelegram());
    EXPECT_EQ(Obj(0)->CMD, (TBytes{0x04, 0xFD, 0x00, 0x02, 0xFF}));
}

TEST_F(TrVz2StateTest, ReadThatNeverCompletesGivesUpAndAllowsARetry)
{
    M m(e.get(), true, 100);
    TTrVz2StateFollow f(m);
    ASSERT_TRUE(f.ReadStates());
    Step(TTrVz2StateFollow::TimeoutMs - 100);
    f.Tick();
    EXPECT_FALSE(f.AllSettled());
    Step(200);
    f.Tick();
    EXPECT_TRUE(f.AllSettled()); // Read and the control buttons come back
    EXPECT_TRUE(f.AnyTimedOut());
    EXPECT_EQ(TrVz2WarningBar(m, f.OldState()), TTrVz2Bar::Old); // the states are still old
    ASSERT_TRUE(f.ReadStates());
    EXPECT_FALSE(f.AnyTimedOut());
    Serve();
    Step(3100);
    f.Tick();
    EXPECT_TRUE(f.AllSettled());
    EXPECT_EQ(f.OldState(), 1);
}

TEST_F(TrVz2StateTest, RegulatorCommandsGoToTheirRegulatorWithoutAnExtraRead)
{
    M m(e.get(), true, 100);
    TTrVz2StateFollow f(m);
    const std::vector<uint8_t> normal{8, 0x40, 0, 0, 0x02, 0x02, 0, 0, 0};
    ASSERT_TRUE(f.SendRegliCommand(1, normal));
    EXPECT_EQ(Obj(3)->CMD, (TBytes{8, 0x40, 0, 0, 0x02, 0x02, 0, 0, 0}));
    EXPECT_EQ(f.LastCommandText(), "CMD:08 40 00 00 02 02 00 00 00 ");
    EXPECT_EQ(Obj(3)->MemStateState, ObjRequest::SendAndRead);
    EXPECT_TRUE(f.AllSettled());
    EXPECT_TRUE(Obj(2)->CMD.empty());
    EXPECT_FALSE(f.SendRegliCommand(4, normal));          // there is no fifth regulator
    EXPECT_FALSE(f.SendRegliCommand(0, {8, 0x40, 0, 0})); // fewer bytes than counted
    EXPECT_FALSE(f.SendRegliCommand(0, {0}));             // the composer was left without a command
    EXPECT_TRUE(Obj(2)->CMD.empty());
}

TEST_F(TrVz2StateTest, WarningBarTurnsRedOnAnyChange)
{
    for (auto edit : std::vector<std::function<void(M &)>>{
             [](M &m) { m.ChangeObjPIR = true; }, [](M &m) { m.ChangeObjLight = true; },
             [](M &m) { m.ChangeObjRegLiX[3] = true; }, [](M &m) { m.ChangeCfgMem = true; },
             [](M &m) { m.DifferentCfgInDevice = true; }}) {
        M m(e.get(), true, 100);
        edit(m);
        EXPECT_EQ(TrVz2WarningBar(m, 1), TTrVz2Bar::Different);
    }
    EXPECT_EQ(TrVz2WarningBarPath(TTrVz2Bar::Different), "State/DifferentSettings");
    EXPECT_EQ(TrVz2WarningBarPath(TTrVz2Bar::Old), "Base/State/OldStates");
}

TEST_F(TrVz2StateTest, RegulatorColumnNeedsTheWholeState)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<L><Regli><State><ModeAuto>auto</ModeAuto><ModeManual>manual</ModeManual><ModeNormal>normal</ModeNormal>"
        "</State></Regli><TRVZ><Regli><State><LightInit>starting</LightInit></State></Regli></TRVZ>"
        "<Base><State><Enabled>yes</Enabled><Disabled>no</Disabled></State></Base></L>"));
    M m(e.get(), true, 100);
    ASSERT_TRUE(m.UsesRegli2Config(false));
    Obj(2)->MemState = {0x06, 100, 50, 0, 0, 0, 0x00, 0x01, 0x2C, 0x80, 0, 0x10};
    const TTrVz2RegliColumn full = TrVz2RegliColumn(m, 0, 1, 3, &doc);
    ASSERT_TRUE(full.Valid);
    EXPECT_EQ(full.RowCount, 12);
    EXPECT_EQ(full.Rows[0].Text, "[1]"); // three grid columns: the number, not the name
    EXPECT_EQ(full.Rows[1].Text, "auto");
    EXPECT_EQ(full.Rows[2].Text, "normal");
    EXPECT_EQ(full.Rows[3].Text, Float24ToStr(0x00012C) + " lx");
    EXPECT_EQ(full.Rows[5].Text, LevelToStr(100));
    EXPECT_EQ(full.Rows[5].CaptionPath, "Regli/State/Out1");
    EXPECT_EQ(full.Reg0Out, LevelToStr(100));
    EXPECT_EQ(full.Rows.back().CaptionPath, "Regli/Config/OffsetLevel");
    EXPECT_EQ(full.Rows.back().Text, "yes");
    EXPECT_EQ(full.PirToReg0, "no"); // byte 11 bit 4

    Obj(2)->MemState.resize(11);
    const TTrVz2RegliColumn shortState = TrVz2RegliColumn(m, 0, 1, 3, &doc);
    EXPECT_FALSE(shortState.Valid);
    EXPECT_EQ(shortState.Rows[0].Text, "[1]");
    for (size_t r = 1; r < shortState.Rows.size(); ++r)
        EXPECT_EQ(shortState.Rows[r].Text, "?") << r;

    Obj(3)->MemState = {0x0A, 0, 0, 0, 0, 0, 0x80, 0x00, 0x00, 0, 0, 0};
    const TTrVz2RegliColumn init = TrVz2RegliColumn(m, 1, 2, 3, &doc);
    EXPECT_EQ(init.Rows[3].Text, "??? starting"); // light invalid (bit 3) and starting
    EXPECT_TRUE(init.Rows[3].Mark);
    EXPECT_TRUE(init.Reg0Out.isEmpty()); // only the first column feeds the light grid
}

TEST_F(TrVz2StateTest, MotionSensorSwitchOffTime)
{
    M m(e.get(), true, 100);
    ASSERT_TRUE(m.UsesRegli2Config(false));
    const TTrVz2PirStateView v = TrVz2PirStateView(m, {0x08, 0x18, 3, 4, 5, 255});
    EXPECT_TRUE(v.Movement);
    EXPECT_TRUE(v.LightHigh);
    EXPECT_EQ(v.Err, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(v.Grid[9].Text, "255 ==> > 254 s");
    EXPECT_EQ(v.TimerHint, "~ > 254 s");
    EXPECT_TRUE(v.TimerVisible);
    EXPECT_EQ(v.DebugText, "Pir.State:\r08 18 03 04 05 FF ");
    EXPECT_EQ(TrVz2PirStateView(m, {0, 0, 0, 0, 0, 0}).Grid[9].Text, "0 ==> OFF ");
    EXPECT_FALSE(TrVz2PirStateView(m, {0, 0, 0, 0, 0, 0}).TimerVisible);
    EXPECT_FALSE(TrVz2PirStateView(m, {0x08}).Known);
}

TEST_F(TrVz2StateTest, LightSensorValueAndSensors)
{
    M m(e.get(), true, 100);
    // 0x00012C is the 24-bit float of the light; sensor 1 not valid (bit 5 clear).
    const TTrVz2LightStateView v =
        TrVz2LightStateView(m, {0x50, 0x00, 0x01, 0x2C, 0, 0x00, 0x01, 0x2C, 0x00, 0x01, 0x2C});
    ASSERT_TRUE(v.Known);
    EXPECT_EQ(v.LightText, Float24ToStr(0x00012C) + " lx");
    EXPECT_TRUE(v.BarVisible);
    EXPECT_GE(Float8ToDouble(uint8_t(v.BarPos)), v.Light);
    EXPECT_LT(Float8ToDouble(uint8_t(v.BarPos - 1)), v.Light);
    const QString s = Float24ToStr(0x00012C) + " lx";
    EXPECT_EQ(v.SensorsText, s + " / !" + s + " /  -"); // no sensor 2 in an 11-byte state
    EXPECT_FALSE(TrVz2LightStateView(m, {0x80, 0, 0, 0}).Known);
    EXPECT_FALSE(TrVz2LightStateView(m, {0x80, 0, 0, 0, 0}).BarVisible);
}

} // namespace
