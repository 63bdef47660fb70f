// The gateway window's Modbus link and sequences against a gateway on the network: the scriptable
// gateway of tests/sim for the request order and the faults, and Debian's pymodbus server as an
// independent peer.
#include "base/DateTime.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "gw_test_util.h"
#include "TestPrint.h"
#include "support/GwModbusPeer.h"
#include "support/WaitFor.h"
#include "tests/sim/SimModbusGateway.h"

#include <QFile>
#include <array>
#include <gtest/gtest.h>

namespace {

using Fault = TSimModbusGateway::Fault;

std::unique_ptr<pugi::xml_document> EnglishTexts()
{
    auto d = std::make_unique<pugi::xml_document>();
    d->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
    return d;
}

class GwLinkTest : public ::testing::Test {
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
        // The gateway of variant 99 (every object type) version 1.9 with this element's radio ID.
        sim.Regs[90] = 99;
        sim.Regs[92] = 19;
        sim.Regs[88] = 0x00E0;
        sim.Regs[89] = 0x0042;
        sim.Regs[91] = 0x14;
        sim.Regs[96] = 1;
        sim.Regs[94] = 1;
        model.PauseScale = 0;
        model.IPAddressText = QStringLiteral("127.0.0.1:") + QString::number(sim.Port());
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
    QStringList Messages() const
    {
        QStringList s;
        for (const auto &c : prompt.Calls())
            s << c.text;
        return s;
    }
    // "fc reg count" per request, e.g. "6 98 1".
    QStringList Requests() const
    {
        QStringList s;
        for (const auto &r : sim.Log())
            s << QStringLiteral("%1 %2 %3").arg(r.fc).arg(r.reg).arg(r.count);
        return s;
    }

    TGwAuthoredFolder folder;
    TScriptedPrompt prompt;
    TSimModbusGateway sim{ModbusCfgUnlockCode};
    std::unique_ptr<TZRF8Element> gw = std::make_unique<TZRF8Element>(nullptr, 1);
    TPCBSetupModel model{*gw, nullptr};
};

} // namespace

TEST(GwHost, PortSeparatorFromTheEighthCharacter)
{
    TZRF8Element gw(nullptr, 1);
    TPCBSetupModel m(gw, nullptr);
    struct Case {
        const char *text, *host;
        int port;
    } const cases[] = {{"10.0.0.5:1502", "10.0.0.5", 1502},
                       {"abc:1502", "abc:1502", 502},
                       {"192.168.1.1", "192.168.1.1", 502},
                       {"gateway.local:x", "gateway.local", 502},
                       {"gateway.local:15020999", "gateway.local", 150209}};
    for (const Case &c : cases) {
        m.SetModbusHost(QString::fromLatin1(c.text));
        EXPECT_EQ(m.Host(), QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(m.Port(), c.port) << c.text;
    }
}

TEST_F(GwLinkTest, StatusReadTakesTheApplicationAndState)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    EXPECT_TRUE(model.ModbusConnectOK);
    EXPECT_EQ(model.ModbusAppVariant, 99);
    EXPECT_EQ(model.ModbusAppVersion, 19);
    EXPECT_TRUE(model.MapFits());
    EXPECT_TRUE(model.WriteEnabled());
    EXPECT_EQ(model.ModbusDeviceID, 0xE00042);
    EXPECT_FALSE(model.RFIDMismatch);
    EXPECT_EQ(model.ModbusAppRunState, 1); // running, TCP pipe not active
    EXPECT_TRUE(model.Memo.contains(QStringLiteral("Read 92 - 0013 - App version")));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QStringLiteral(" | ")).toStdString();

    // A suspended application reads as state 3.
    sim.Regs[98] = ModbusCfgUnlockCode;
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.ModbusAppRunState, 3);
}

// A failed connection check says what failed: no connection (and the system's reason, closed by
// one period), the Modbus exception the gateway answered with, or a register the map names and
// the gateway lacks. It is told as a failure (the warning icon), and the bar shows its error
// state where the check stopped, never full as if it were done.
TEST_F(GwLinkTest, FailedCheckSaysWhatFailed)
{
    const QString failed = LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadError")) + QLatin1Char('\n');
    const QString where = QStringLiteral("127.0.0.1:") + QString::number(sim.Port());
    const auto check = [this] {
        prompt.Clear();
        EXPECT_TRUE(model.StartCheckConnection());
        EXPECT_TRUE(Finish());
        EXPECT_EQ(model.LastResult, -1);
        EXPECT_TRUE(model.ProgressError);
        EXPECT_LT(model.ProgressPos, model.ProgressMax) << "the bar is full";
        if (prompt.Calls().empty())
            return QString();
        EXPECT_EQ(prompt.Calls().back().kind, TPromptKind::Warning);
        return prompt.Calls().back().text;
    };

    // The gateway closes the connection at the first request: the read ends there.
    sim.FailNth(1, Fault::Drop);
    EXPECT_EQ(check(), failed + QStringLiteral("No connection to the gateway at %1: Reply aborted due to connection "
                                               "closure.")
                                    .arg(where));

    sim.FailWhen([](const auto &q) { return q.reg == 90; }, Fault::Exception, 3);
    EXPECT_EQ(check(), failed + QStringLiteral("The gateway at %1 refused register 90 with Modbus exception 4 "
                                               "(server device failure).")
                                    .arg(where));

    // The application read, then the radio ID register of its map missing.
    sim.FailWhen([](const auto &q) { return q.reg == 88; }, Fault::NoSuchRegister, 3);
    EXPECT_EQ(check(), failed + QStringLiteral("The gateway at %1 has no register 88 (Modbus exception 2): the "
                                               "register map of variant 99, version 1.9 does not fit it.")
                                    .arg(where));

    sim.Stop();
    const QString none = check();
    EXPECT_TRUE(none.startsWith(failed + QStringLiteral("No connection to the gateway at %1: ").arg(where)))
        << none.toStdString();
    EXPECT_GT(none.size(), (failed + QStringLiteral("No connection to the gateway at %1: .").arg(where)).size())
        << "the system's reason is given";
}

TEST_F(GwLinkTest, ReadRegTriesThreeTimesThenStopsTheSequence)
{
    // Two refusals cost two tries; the third try answers.
    sim.FailNth(1, Fault::Exception);
    sim.FailNth(2, Fault::NoAnswer);
    int32_t r = -9;
    auto seq = [&]() -> TGwCo<int> {
        model.SetModbusHost(QString());
        model.Transport().SetTarget(model.Host(), model.Port(), 1);
        r = co_await model.Link().ReadReg(92, false, QStringLiteral("App version"));
        co_return 0;
    };
    TGwRunner runner;
    bool done = false;
    // The request time-out of the client is 3 s: the unanswered try takes that long.
    ASSERT_TRUE(runner.Start(seq(), [&](int) { done = true; }));
    ASSERT_TRUE(WaitFor([&] { return done; }, kWaitHangGuardMs));
    EXPECT_EQ(r, 19);
    EXPECT_EQ(Requests(), QStringList({"3 92 1", "3 92 1", "3 92 1"}));

    // Three refusals: -1, the counter stays at 3 and the next read makes no request and no line.
    sim.ClearLog();
    sim.FailWhen([](const auto &q) { return q.reg == 90; }, Fault::Exception, 3);
    model.Memo.clear();
    int32_t second = 0;
    auto seq2 = [&]() -> TGwCo<int> {
        r = co_await model.Link().ReadReg(90, false, QStringLiteral("App variant"));
        second = co_await model.Link().ReadReg(92, true, QStringLiteral("App version"));
        co_return 0;
    };
    done = false;
    ASSERT_TRUE(runner.Start(seq2(), [&](int) { done = true; }));
    ASSERT_TRUE(WaitFor([&] { return done; }, kWaitHangGuardMs));
    EXPECT_EQ(r, -1);
    EXPECT_EQ(second, -2);
    EXPECT_EQ(model.ModbusRWCnt, 3);
    EXPECT_EQ(Requests(), QStringList({"3 90 1", "3 90 1", "3 90 1"}));
    EXPECT_EQ(model.Memo, QStringList({"Read 90 -  error! - App variant"}));
}

TEST_F(GwLinkTest, PairKeepsTheImageAndClearsBit31)
{
    sim.Regs[70] = 0xC005;
    sim.Regs[71] = 0x1234;
    int32_t r = 0, bad0 = 0, bad1 = 0;
    auto seq = [&]() -> TGwCo<int> {
        model.SetModbusHost(QString());
        model.Transport().SetTarget(model.Host(), model.Port(), 1);
        r = co_await model.Link().ReadReg(70, true, QString());
        bad0 = co_await model.Link().ReadReg(0, false, QStringLiteral("x"));
        bad1 = co_await model.Link().ReadReg(65534, false, QStringLiteral("x"));
        co_return 0;
    };
    TGwRunner runner;
    bool done = false;
    ASSERT_TRUE(runner.Start(seq(), [&](int) { done = true; }));
    ASSERT_TRUE(WaitFor([&] { return done; }, kWaitHangGuardMs));
    EXPECT_EQ(uint32_t(r), 0x40051234u);
    EXPECT_EQ(model.ModbusTemp[70], 0xC005);
    EXPECT_EQ(bad0, -3);
    EXPECT_EQ(bad1, -3);
    EXPECT_TRUE(model.Memo.isEmpty());
}

TEST_F(GwLinkTest, WriteSequenceOrderUnderTheLockProtocol)
{
    model.DayPlanReadWrite = true;
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    sim.ClearLog();
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    EXPECT_TRUE(Messages().contains(LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteDone"))));

    // Only the writes, in order: unlock, the day-plan unlocks, visibility, the blocks, the
    // day-plan saves, the run code.
    QStringList writes;
    for (const auto &r : sim.Log())
        if (r.fc != 3)
            writes << QStringLiteral("%1 %2 %3").arg(r.fc).arg(r.reg).arg(r.count);
    QStringList expected = {"6 98 1", "6 97 1", "6 97 1", "6 79 1", "6 94 1"};
    for (int32_t t = 1; t <= GwObjTypeMax; ++t) {
        const auto &b = model.Map.MBObj(t);
        if (b.Count == 0 || b.ConfigStep == 0)
            continue;
        for (int32_t reg = b.ConfigOffset, end = reg + b.Count * b.ConfigStep; reg < end;) {
            const int32_t left = end - reg, size = left >= 20 ? 20 : left >= 5 ? left : 1;
            expected << QStringLiteral("%1 %2 %3").arg(size == 1 ? 6 : 16).arg(reg).arg(size);
            reg += size;
        }
    }
    expected << "6 97 1"
             << "6 97 1"
             << "6 79 1"
             << "6 98 1";
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(sim.Regs[98], ModbusRunCode);
    EXPECT_EQ(sim.Regs[97], ModbusSaveLockCode);
    // One pause before each block, 5 s before the run code.
    EXPECT_EQ(model.PausesAsked.back(), 5000);
}

TEST_F(GwLinkTest, FailedBlockWriteEndsInErrorWithTheApplicationRunning)
{
    model.DayPlanReadWrite = true;
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    // Every try of the relay block is refused.
    const int32_t relayCfg = model.Map.MBObj(1).ConfigOffset;
    sim.FailWhen([relayCfg](const auto &q) { return q.fc == 16 && q.reg == relayCfg; }, Fault::Exception);
    sim.ClearLog();
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    // Told with the gateway's reason; the application runs again, so nothing more is to be said.
    EXPECT_EQ(Messages(), QStringList{LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteError")) +
                                      QStringLiteral("\nThe gateway at 127.0.0.1:%1 refused register %2 with Modbus "
                                                     "exception 4 (server device failure).")
                                          .arg(sim.Port())
                                          .arg(relayCfg)});
    // Three tries of the block, no later block, the day plans saved, and the gateway running.
    EXPECT_EQ(Requests().count(QStringLiteral("16 %1 %2").arg(relayCfg).arg(model.Map.MBObj(1).Count * 2)), 3);
    EXPECT_FALSE(Requests().contains(QStringLiteral("16 %1 20").arg(model.Map.MBObj(4).ConfigOffset)));
    EXPECT_EQ(sim.Regs[98], ModbusRunCode);
    EXPECT_EQ(sim.Regs[97], ModbusSaveLockCode);
    EXPECT_TRUE(model.ButtonsEnabled);
    EXPECT_TRUE(model.ChangeFrameVisible || model.ChangedBits == 0);
}

// A register write that fails its three tries is logged with its reason, in every sequence that
// writes: the configuration write (its unlock and its blocks), the clock, the unit ID and the
// live panels' single registers.
TEST_F(GwLinkTest, FailedWritesAreLoggedWithTheirReason)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    const QString refused = QStringLiteral(" - Error! (Modbus exception 4 (server device failure))");
    const auto logged = [this](const QString &line) { return model.Memo.contains(line); };

    // The unlock refused: the write stops there, the run code is still written.
    sim.FailWhen([](const auto &q) { return q.fc == 6 && q.reg == 98 && q.words.at(0) != ModbusRunCode; },
                 Fault::Exception, 3);
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    EXPECT_TRUE(logged(QStringLiteral("Write 98 - 00A5 - Unlock CFG") + refused))
        << model.Memo.join('\n').toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Write 98 - 000B - Lock ")));

    // A block refused: its line names its words.
    const int32_t relayCfg = model.Map.MBObj(1).ConfigOffset;
    const int32_t relayLen = model.Map.MBObj(1).Count * model.Map.MBObj(1).ConfigStep;
    sim.FailWhen([relayCfg](const auto &q) { return q.fc == 16 && q.reg == relayCfg; }, Fault::Exception, 3);
    model.Memo.clear();
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    QString words;
    for (int32_t i = 0; i < relayLen; ++i)
        words += QStringLiteral("%1, ").arg(model.ModbusTemp[relayCfg + i], 4, 16, QLatin1Char('0')).toUpper();
    EXPECT_TRUE(logged(QStringLiteral("Write %1 - ").arg(relayCfg) + words.trimmed() + refused))
        << model.Memo.join('\n').toStdString();

    // The clock's six words refused.
    const int32_t year = GwRegMapFindReg(model.Map, GwKey::Year);
    ASSERT_GT(year, 0);
    sim.FailWhen([year](const auto &q) { return q.fc == 16 && q.reg == year; }, Fault::Exception, 3);
    model.Memo.clear();
    ASSERT_TRUE(model.StartRTCSet());
    ASSERT_TRUE(Finish());
    bool clockLine = false;
    for (const QString &l : model.Memo)
        clockLine = clockLine || (l.startsWith(QStringLiteral("Write %1 - ").arg(year)) && l.endsWith(refused));
    EXPECT_TRUE(clockLine) << model.Memo.join('\n').toStdString();

    // The new unit ID refused.
    sim.FailWhen([](const auto &q) { return q.fc == 6 && q.reg == 96; }, Fault::Exception, 3);
    model.Memo.clear();
    ASSERT_TRUE(model.StartUIDChange(QStringLiteral("5")));
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(logged(QStringLiteral("Write 96 - 0005 - UnitID") + refused)) << model.Memo.join('\n').toStdString();

    // A live panel's register refused.
    const int32_t relayData = model.Map.MBObj(1).DataOffset;
    sim.FailWhen([relayData](const auto &q) { return q.fc == 6 && q.reg == relayData; }, Fault::Exception, 3);
    model.Memo.clear();
    ASSERT_TRUE(model.StartLiveTransfer({{relayData, 1}}, 0, 0, nullptr));
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(logged(QStringLiteral("Write %1 - 0001").arg(relayData) + refused))
        << model.Memo.join('\n').toStdString();
}

// The unit-ID change is told done, and the window takes the new ID, only when the unlock, the new
// ID and the run code were all taken. A new ID the gateway refuses is neither told as written nor
// kept, although the run code that follows is taken; the application runs again after it.
TEST_F(GwLinkTest, UnitIDChangeIsToldAndKeptOnlyWhenEveryWriteWasTaken)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    using Rule = std::function<bool(const TSimModbusGateway::Request &)>;
    const QString unlock = QStringLiteral("6 98 %1").arg(ModbusCfgUnlockCode, 4, 16, QLatin1Char('0'));
    const QString newID = QStringLiteral("6 96 0005"), run = QStringLiteral("6 98 000b");
    struct Case {
        const char *name;
        Rule refused; // every try of the writes it picks refused
        bool done;
        QStringList writes;
        uint16_t idInGateway, lockInGateway;
        int refusedReg;
    } const cases[] = {
        {"all taken", nullptr, true, {unlock, newID, run}, 5, ModbusRunCode, 0},
        {"new ID refused",
         [](const auto &q) { return q.fc == 6 && q.reg == 96; },
         false,
         {unlock, newID, newID, newID, run},
         1,
         ModbusRunCode,
         96},
        {"unlock refused",
         [](const auto &q) { return q.fc == 6 && q.reg == 98 && q.words.at(0) != ModbusRunCode; },
         false,
         {unlock, unlock, unlock},
         1,
         ModbusRunCode,
         98},
        {"run code refused",
         [](const auto &q) { return q.fc == 6 && q.reg == 98 && q.words.at(0) == ModbusRunCode; },
         false,
         {unlock, newID, run, run, run},
         5,
         ModbusCfgUnlockCode,
         98},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.Regs[96] = 1;
        sim.Regs[98] = ModbusRunCode;
        model.UnitIDText = QStringLiteral("1");
        prompt.Clear();
        sim.ClearLog();
        if (c.refused)
            sim.FailWhen(c.refused, Fault::Exception, 3);
        ASSERT_TRUE(model.StartUIDChange(QStringLiteral("5")));
        ASSERT_TRUE(Finish());
        EXPECT_EQ(model.LastResult, c.done ? 1 : -1);
        // A failure names the write the gateway refused first.
        const QString told = c.done ? LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteUIDDone"))
                                    : LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteError")) +
                                          QStringLiteral("\nThe gateway at 127.0.0.1:%1 refused register %2 with "
                                                         "Modbus exception 4 (server device failure).")
                                              .arg(sim.Port())
                                              .arg(c.refusedReg);
        EXPECT_EQ(Messages().join(QStringLiteral(" | ")).toStdString(), told.toStdString());
        EXPECT_EQ(model.UnitIDText.toStdString(), c.done ? "5" : "1");
        QStringList writes;
        for (const auto &r : sim.Log())
            if (r.fc == 6)
                writes << QStringLiteral("%1 %2 %3").arg(r.fc).arg(r.reg).arg(r.words.at(0), 4, 16, QLatin1Char('0'));
        EXPECT_EQ(writes.join(QStringLiteral(" | ")).toStdString(), c.writes.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(sim.Regs[96], c.idInGateway);
        EXPECT_EQ(sim.Regs[98], c.lockInGateway);
        EXPECT_TRUE(model.ButtonsEnabled);
    }
}

// The clock is set, and told so, only when the unlock, the six words and the save were all
// taken. A refusal anywhere is told as a failure with the first refusal's reason, and the bar is
// left in its error state; the save and lock is written in any case, so the clock block is not
// left unlocked.
TEST_F(GwLinkTest, ClockSetIsToldDoneOnlyWhenEveryStepWasTaken)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    const int32_t year = GwRegMapFindReg(model.Map, GwKey::Year);
    const int32_t lock = GwRegMapFindReg(model.Map, GwKey::LockRTC);
    ASSERT_EQ(year, 80);
    ASSERT_GT(lock, 0);
    TDateTime d = 0, t = 0;
    ASSERT_TRUE(TryEncodeDate(2026, 12, 15, d));
    ASSERT_TRUE(TryEncodeTime(7, 18, 30, 0, t));
    TManualClock clock(1000, d + t);
    SetClock(&clock);
    const struct TClockBack {
        ~TClockBack() { SetClock(nullptr); }
    } clockBack;
    using Rule = std::function<bool(const TSimModbusGateway::Request &)>;
    const auto word = [](int32_t reg, uint16_t v) {
        return QStringLiteral("6 %1 %2").arg(reg).arg(v, 4, 16, QLatin1Char('0'));
    };
    const QString unlock = word(lock, ModbusCfgUnlockCode), save = word(lock, ModbusSaveLockCode);
    const QString words = QStringLiteral("16 %1 6").arg(year);
    const QString refused = QStringLiteral("The gateway at 127.0.0.1:%1 refused register %2 with Modbus exception 4 "
                                           "(server device failure).")
                                .arg(sim.Port());
    struct Case {
        const char *name;
        Rule refuse; // every try of the writes it picks refused
        QStringList writes;
        int32_t refusedReg; // 0: the clock is set
        uint16_t lockInGateway;
    } const cases[] = {
        {"all taken", nullptr, {unlock, words, save}, 0, ModbusSaveLockCode},
        {"clock words refused",
         [year](const auto &q) { return q.fc == 16 && q.reg == year; },
         {unlock, words, words, words, save},
         year,
         ModbusSaveLockCode},
        {"unlock refused",
         [lock](const auto &q) { return q.fc == 6 && q.reg == lock && q.words.at(0) == ModbusCfgUnlockCode; },
         {unlock, unlock, unlock, save},
         lock,
         ModbusSaveLockCode},
        {"save refused",
         [lock](const auto &q) { return q.fc == 6 && q.reg == lock && q.words.at(0) == ModbusSaveLockCode; },
         {unlock, words, save, save, save},
         lock,
         ModbusCfgUnlockCode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t r = year; r < year + 6; ++r)
            sim.Regs[size_t(r)] = 0;
        sim.Regs[size_t(lock)] = 0;
        prompt.Clear();
        sim.ClearLog();
        if (c.refuse)
            sim.FailWhen(c.refuse, Fault::Exception, 3);
        ASSERT_TRUE(model.StartRTCSet());
        ASSERT_TRUE(Finish());
        const bool set = c.refusedReg == 0;
        QStringList writes;
        for (const auto &r : sim.Log())
            if (r.fc == 6)
                writes << word(r.reg, r.words.at(0));
            else if (r.fc == 16)
                writes << QStringLiteral("16 %1 %2").arg(r.reg).arg(r.count);
        EXPECT_EQ(writes.join(QStringLiteral(" | ")).toStdString(), c.writes.join(QStringLiteral(" | ")).toStdString());
        ASSERT_EQ(prompt.Calls().size(), 1u) << Messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(prompt.Calls()[0].kind, set ? TPromptKind::Information : TPromptKind::Warning);
        const QString told = set ? LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteDone"))
                                 : LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteError")) + QLatin1Char('\n') +
                                       refused.arg(c.refusedReg);
        EXPECT_EQ(prompt.Calls()[0].text.toStdString(), told.toStdString());
        EXPECT_EQ(model.LastResult, set ? 1 : -1);
        EXPECT_EQ(model.ProgressError, !set);
        EXPECT_EQ(model.ProgressPos == model.ProgressMax, set) << model.ProgressPos;
        EXPECT_EQ(sim.Regs[size_t(lock)], c.lockInGateway);
        EXPECT_TRUE(model.ButtonsEnabled);
    }
    // The words the gateway took are the PC's clock: year, month, day, hour, minute, second.
    sim.ClearLog();
    ASSERT_TRUE(model.StartRTCSet());
    ASSERT_TRUE(Finish());
    ASSERT_EQ(model.LastResult, 1);
    std::vector<uint16_t> taken;
    for (const auto &r : sim.Log())
        if (r.fc == 16 && r.reg == year)
            taken = r.words;
    EXPECT_EQ(taken, (std::vector<uint16_t>{2026, 12, 15, 7, 18, 30}));
}

// A service write (the register write of the communication log, and the radio restart, which
// writes 1 to register 93) refused three times is told as a failure with its reason, although the
// read that follows it succeeds and shows the register's value: the bar is left in its error
// state and the result is -1. The 5 s repeated read only reads and tells nothing.
TEST_F(GwLinkTest, ServiceWriteRefusedIsToldAsAFailure)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    struct Case {
        const char *name;
        TGwDebugOp op;
        const char *addr, *data;
        bool isLong, refused;
        int32_t reg, fc;
        const char *shown; // the value read after the write
    } const cases[] = {
        {"word taken", TGwDebugOp::Write, "8000", "#1234", false, false, 8000, 6, "#1234"},
        {"word refused", TGwDebugOp::Write, "8000", "#1234", false, true, 8000, 6, "#0777"},
        {"pair refused", TGwDebugOp::Write, "#1F40", "#12345678", true, true, 8000, 16, "#07770888"},
        {"radio restart refused", TGwDebugOp::ResetRF, "", "", false, true, 93, 6, "#0777"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.Regs[size_t(c.reg)] = 0x0777;
        sim.Regs[size_t(c.reg + 1)] = 0x0888;
        prompt.Clear();
        sim.ClearLog();
        model.Memo.clear();
        const int32_t reg = c.reg, fc = c.fc;
        if (c.refused)
            sim.FailWhen([reg, fc](const auto &q) { return q.fc == fc && q.reg == reg; }, Fault::Exception, 3);
        ASSERT_TRUE(model.StartDebug(c.op, QString::fromLatin1(c.addr), QString::fromLatin1(c.data), c.isLong));
        ASSERT_TRUE(Finish());
        int32_t tries = 0;
        for (const auto &r : sim.Log())
            tries += r.fc == fc && r.reg == reg;
        EXPECT_EQ(tries, c.refused ? 3 : 1);
        ASSERT_FALSE(sim.Log().empty());
        EXPECT_EQ(sim.Log().back().fc, 3) << "the register is read after the write";
        EXPECT_EQ(model.DebugReadHex.toStdString(), c.shown);
        EXPECT_EQ(model.Memo.count(QStringLiteral("Debug Write %1 - Error!").arg(reg)), c.refused ? 3 : 0);
        EXPECT_EQ(model.LastResult, c.refused ? -1 : 1);
        EXPECT_EQ(model.ProgressError, c.refused);
        EXPECT_EQ(model.ProgressPos == model.ProgressMax, !c.refused) << model.ProgressPos;
        if (c.refused) {
            ASSERT_EQ(prompt.Calls().size(), 1u);
            EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Warning);
            EXPECT_EQ(prompt.Calls()[0].text.toStdString(),
                      (LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteError")) +
                       QStringLiteral("\nThe gateway at 127.0.0.1:%1 refused register %2 with Modbus exception 4 "
                                      "(server device failure).")
                           .arg(sim.Port())
                           .arg(reg))
                          .toStdString());
        } else {
            EXPECT_TRUE(prompt.Calls().empty()) << Messages().join(QStringLiteral(" | ")).toStdString();
        }
        EXPECT_TRUE(model.ButtonsEnabled);
    }
    // A read alone tells nothing, whatever the register holds.
    prompt.Clear();
    ASSERT_TRUE(model.StartDebug(TGwDebugOp::Read, QStringLiteral("8000"), QString(), false));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    EXPECT_TRUE(prompt.Calls().empty());
}

// The service read answers the register asked for or nothing: a read that fails, refused or
// with the gateway gone, leaves no value of the register read before beside the new one.
TEST_F(GwLinkTest, ServiceReadThatFailsShowsNoOldValue)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    sim.Regs[8000] = 0x0777;
    sim.Regs[8001] = 0x0888;
    ASSERT_TRUE(model.StartDebug(TGwDebugOp::Read, QStringLiteral("8000"), QString(), false));
    ASSERT_TRUE(Finish());
    ASSERT_EQ(model.DebugReadHex, QStringLiteral("#0777"));
    ASSERT_EQ(model.DebugReadDec, QStringLiteral("1911"));

    // Register 8001 refused three times.
    sim.FailWhen([](const auto &q) { return q.fc == 3 && q.reg == 8001; }, Fault::Exception, 3);
    ASSERT_TRUE(model.StartDebug(TGwDebugOp::Read, QStringLiteral("8001"), QString(), false));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    EXPECT_EQ(model.DebugReadHex.toStdString(), "");
    EXPECT_EQ(model.DebugReadDec.toStdString(), "");
    EXPECT_EQ(model.DebugReadText().toStdString(),
              QStringLiteral("Register 8001 was not read. The gateway at 127.0.0.1:%1 refused register 8001 with "
                             "Modbus exception 4 (server device failure).")
                  .arg(sim.Port())
                  .toStdString());
    EXPECT_TRUE(model.ProgressError);
    EXPECT_TRUE(prompt.Calls().empty()) << "told beside the register, not in a box the 5 s repeat would pile up";

    // Read again, then asked for another register with the gateway gone.
    ASSERT_TRUE(model.StartDebug(TGwDebugOp::Read, QStringLiteral("8001"), QString(), false));
    ASSERT_TRUE(Finish());
    ASSERT_EQ(model.DebugReadHex, QStringLiteral("#0888"));
    EXPECT_EQ(model.DebugReadText(), QStringLiteral("#0888  2184"));
    // A register number no gateway has: nothing is asked, and that is said.
    EXPECT_FALSE(model.StartDebug(TGwDebugOp::Read, QStringLiteral("#FFFF"), QString(), true));
    EXPECT_EQ(model.DebugReadText().toStdString(),
              "Register 65535 was not read. There is no such register: registers are numbered 0 to 65535, and a "
              "pair takes two.");
    sim.Stop();
    ASSERT_TRUE(model.StartDebug(TGwDebugOp::Read, QStringLiteral("8000"), QString(), false));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    EXPECT_EQ(model.DebugReadHex.toStdString(), "");
    EXPECT_EQ(model.DebugReadDec.toStdString(), "");
    const QString gone = model.DebugReadText();
    EXPECT_TRUE(gone.startsWith(QStringLiteral("Register 8000 was not read. No connection to the gateway at ")))
        << gone.toStdString();
    EXPECT_TRUE(model.ButtonsEnabled);
}

// A configuration write whose final run code the gateway refuses: everything else was taken, but
// the gateway's application stays stopped for configuration. That is told as a failure with the
// gateway's reason and in words, never as written; the edits stay marked as not written.
TEST_F(GwLinkTest, WriteWhoseRunCodeIsRefusedIsToldWithTheGatewayLeftStopped)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    model.ShowChangedMark(1);
    sim.FailWhen([](const auto &q) { return q.fc == 6 && q.reg == 98 && q.words.at(0) == ModbusRunCode; },
                 Fault::Exception, 3);
    sim.ClearLog();
    prompt.Clear();
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Requests().count(QStringLiteral("6 98 1")), 4) << "the unlock and three tries of the run code";
    EXPECT_EQ(sim.Regs[98], ModbusCfgUnlockCode);
    EXPECT_EQ(model.LastResult, -1);
    ASSERT_EQ(prompt.Calls().size(), 1u) << Messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Warning);
    EXPECT_EQ(prompt.Calls()[0].text.toStdString(),
              (LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteError")) +
               QStringLiteral("\nThe gateway at 127.0.0.1:%1 refused register 98 with Modbus exception 4 (server "
                              "device failure).\nThe application of gateway E00042 did not start again: it stays "
                              "stopped for configuration and serves no Modbus master until a write of the "
                              "configuration is taken in full.")
                   .arg(sim.Port()))
                  .toStdString());
    // The window shows it stopped, the bar in its error state, the edits still marked.
    EXPECT_EQ(model.ModbusAppRunState, 3);
    EXPECT_TRUE(model.ProgressError);
    EXPECT_LT(model.ProgressPos, model.ProgressMax);
    EXPECT_EQ(model.ChangedBits, 1u);
    EXPECT_TRUE(model.ChangeFrameVisible);
    EXPECT_TRUE(model.ButtonsEnabled);

    // The next write taken in full runs the application again and is told written.
    prompt.Clear();
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    EXPECT_EQ(sim.Regs[98], ModbusRunCode);
    EXPECT_EQ(model.ModbusAppRunState, 1);
    EXPECT_EQ(Messages(), QStringList{LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteDone"))});
    EXPECT_EQ(model.ChangedBits, 0u);
}

// A configuration read that fails part-way, after a good status read (a later block refused), is
// told as a failure with its reason under the warning icon, never as done, and replaces nothing:
// the grids, the lighting pages, the visibility and the image stay as the window had them, and
// edits not yet written stay marked. Only a whole read replaces them.
TEST_F(GwLinkTest, ReadThatFailsPartWayLeavesTheGridsAndTheirMark)
{
    ASSERT_TRUE(model.StartCheckConnection()); // the map first
    ASSERT_TRUE(Finish());
    const TK5TRIPMBECfg relay = model.Map.MBObj(1);
    const int32_t zoneCfg = model.Map.MBObj(12).ConfigOffset;
    const int32_t rdataCfg = model.Map.MBObj(int32_t(GwObjType::RData)).ConfigOffset;
    ASSERT_GT(relay.Count, 3);
    ASSERT_GT(zoneCfg, relay.ConfigOffset);
    ASSERT_GT(rdataCfg, zoneCfg); // the refused block comes after the relays and the zones
    // The gateway holds an unknown relay in slot 0 and the zone 1's low level timer 4 x 15 s.
    sim.Regs[size_t(relay.ConfigOffset)] = 0x08E0;
    sim.Regs[size_t(relay.ConfigOffset + 1)] = 0x1234;
    sim.Regs[size_t(zoneCfg + 2)] = 4;
    ASSERT_TRUE(model.StartRead());
    ASSERT_TRUE(Finish());
    ASSERT_EQ(model.LastResult, 1);
    TGwObjectGrid &grid = model.Grids.Grid(1);
    TTRIPElement *&rows = model.Grids.OtherRows().First;
    ASSERT_EQ(grid.RowCount(), 1);
    ASSERT_EQ(grid.Row(1).Address(), relay.DataOffset);
    ASSERT_EQ(model.VisibilityIndex, 0);

    // The installer's edits, not yet written: the relay moved to slot 3, the zone's timer 9.
    const int32_t slot3 = relay.DataOffset + 3 * relay.DataStep;
    grid.SetAddress(1, slot3);
    model.ShowChangedMark(1);
    ASSERT_TRUE(SetZoneValue(*GwRowOfIndex(rows, 12, 0), GwZoneCol::Timer, 9));
    model.ShowChangedMark(4);
    const TGwRegImage image = model.ModbusTemp;

    // Meanwhile the gateway holds another relay in slot 0, timer 7 and "temporarily visible";
    // its received-data block is refused.
    sim.Regs[size_t(relay.ConfigOffset + 1)] = 0x5678;
    sim.Regs[size_t(zoneCfg + 2)] = 7;
    sim.Regs[94] = 3;
    sim.FailWhen([rdataCfg](const auto &q) { return q.fc == 3 && q.reg == rdataCfg; }, Fault::Exception, 3);
    prompt.Clear();
    prompt.Queue(TPromptAnswer::Yes); // replace the edits
    sim.ClearLog();
    ASSERT_TRUE(model.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    EXPECT_TRUE(model.ModbusConnectOK);
    int32_t zoneReads = 0, rdataTries = 0;
    for (const auto &r : sim.Log()) {
        zoneReads += r.fc == 3 && r.reg == zoneCfg;
        rdataTries += r.fc == 3 && r.reg == rdataCfg;
    }
    EXPECT_EQ(zoneReads, 1) << "the zones were read";
    EXPECT_EQ(rdataTries, 3);
    ASSERT_EQ(prompt.Calls().size(), 2u) << Messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(prompt.Calls()[1].kind, TPromptKind::Warning);
    EXPECT_EQ(prompt.Calls()[1].text.toStdString(),
              (LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadError")) +
               QStringLiteral("\nThe gateway at 127.0.0.1:%1 refused register %2 with Modbus exception 4 (server "
                              "device failure).")
                   .arg(sim.Port())
                   .arg(rdataCfg))
                  .toStdString());
    EXPECT_FALSE(Messages().contains(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadDone"))));
    EXPECT_TRUE(model.ProgressError);
    EXPECT_LT(model.ProgressPos, model.ProgressMax);
    // Nothing replaced: the grid row, the zone, the visibility, the image and the mark.
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Row(1).Address(), slot3);
    EXPECT_EQ(grid.Row(1).RowCode, 0x08E01234u);
    EXPECT_EQ(ZoneValue(*GwRowOfIndex(rows, 12, 0), GwZoneCol::Timer), 9u);
    EXPECT_EQ(model.VisibilityIndex, 0);
    for (int32_t reg = 94; reg <= GwCfgRegLast; ++reg) {
        if (reg == zoneCfg + 2)
            continue;
        EXPECT_EQ(model.ModbusTemp[reg], image[reg]) << "register " << reg;
    }
    EXPECT_EQ(model.ModbusTemp[zoneCfg + 2], 9) << "the zone's edit";
    EXPECT_EQ(model.ChangedBits, 5u);
    EXPECT_TRUE(model.ChangeFrameVisible);
    EXPECT_TRUE(model.ButtonsEnabled);

    // The whole read replaces them.
    prompt.Clear();
    prompt.Queue(TPromptAnswer::Yes);
    ASSERT_TRUE(model.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    EXPECT_TRUE(Messages().contains(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadDone"))));
    int32_t fromGateway = 0;
    for (int32_t r = 1; r <= grid.RowCount(); ++r)
        if (grid.Row(r).RowCode == 0x08E05678u)
            fromGateway = r;
    ASSERT_GT(fromGateway, 0);
    EXPECT_EQ(grid.Row(fromGateway).Address(), relay.DataOffset);
    EXPECT_EQ(ZoneValue(*GwRowOfIndex(rows, 12, 0), GwZoneCol::Timer), 7u);
    EXPECT_EQ(model.VisibilityIndex, 2);
    EXPECT_EQ(model.ChangedBits, 0u);
    EXPECT_FALSE(model.ChangeFrameVisible);
    EXPECT_FALSE(model.ProgressError);
}

TEST_F(GwLinkTest, DroppedConnectionMidWriteStillRunsTheApplicationAgain)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    const int32_t buttonCfg = model.Map.MBObj(4).ConfigOffset;
    sim.FailWhen([buttonCfg](const auto &q) { return q.fc == 16 && q.reg == buttonCfg; }, Fault::Drop, 1);
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    EXPECT_EQ(sim.Regs[98], ModbusRunCode);
    EXPECT_TRUE(model.ButtonsEnabled);
    EXPECT_TRUE(model.ModbusConnectOK);
}

TEST_F(GwLinkTest, WriteRefusedWithoutAFittingMapOrToAnotherGateway)
{
    sim.Regs[92] = 55; // a version no map knows
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    EXPECT_FALSE(model.MapFits());
    EXPECT_FALSE(model.WriteEnabled());
    sim.ClearLog();
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    for (const auto &r : sim.Log())
        EXPECT_EQ(r.fc, 3) << "a write reached the gateway";

    // A gateway with another radio ID: written only when the user says yes.
    sim.Regs[92] = 19;
    sim.Regs[89] = 0x0099;
    prompt.Clear();
    prompt.Queue(TPromptAnswer::Ok); // the ID warning of the status read
    prompt.Queue(TPromptAnswer::No); // the question before writing
    sim.ClearLog();
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(model.RFIDMismatch);
    for (const auto &r : sim.Log())
        EXPECT_EQ(r.fc, 3) << "a write reached the gateway";
}

TEST_F(GwLinkTest, ReadSequenceBlocksAndUnreachableGateway)
{
    ASSERT_TRUE(model.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    // The analog values' 16 configuration registers: a block of 10, then 6 single registers.
    const auto &av = model.Map.MBObj(7);
    QStringList avReads;
    for (const auto &r : sim.Log())
        if (r.fc == 3 && r.reg >= av.ConfigOffset && r.reg < av.ConfigOffset + av.Count * av.ConfigStep)
            avReads << QStringLiteral("%1 %2").arg(r.reg - av.ConfigOffset).arg(r.count);
    EXPECT_EQ(avReads, QStringList({"0 10", "10 1", "11 1", "12 1", "13 1", "14 1", "15 1"}));
    // Day plans are read only with their box ticked.
    for (const auto &r : sim.Log())
        EXPECT_FALSE(r.reg == model.Map.MBObj(13).ConfigOffset) << "day plans read without the box";

    sim.Stop();
    prompt.Clear();
    ASSERT_TRUE(model.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    EXPECT_FALSE(model.ModbusConnectOK);
    EXPECT_TRUE(model.ButtonsEnabled);
    EXPECT_FALSE(model.TransferEnabled());
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_TRUE(Messages().last().startsWith(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadError"))));
}

// A read replaces the pages' configuration with the gateway's: with edits not yet written the
// user is asked first, and a "no" keeps them and reads nothing. Day plans the read leaves out
// (their box unticked) keep their edits, which stay marked as not written.
TEST_F(GwLinkTest, ReadAsksBeforeReplacingEditsNotYetWritten)
{
    ASSERT_TRUE(model.StartCheckConnection()); // the map first
    ASSERT_TRUE(Finish());
    const int32_t zoneCfg = model.Map.MBObj(12).ConfigOffset;
    ASSERT_GT(zoneCfg, 0);
    sim.Regs[zoneCfg + 2] = 4; // zone 1: the low level's timer 4 x 15 s
    ASSERT_TRUE(model.StartRead());
    ASSERT_TRUE(Finish());
    TTRIPElement *&rows = model.Grids.OtherRows().First;
    TTRIPElement *zone = GwRowOfIndex(rows, 12, 0);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(ZoneValue(*zone, GwZoneCol::Timer), 4u);

    // The installer's edits: a zone's timer, a curve's input, a day plan's first word.
    ASSERT_TRUE(SetZoneValue(*zone, GwZoneCol::Timer, 9));
    ASSERT_TRUE(SetCurveInput(rows, 1, 4));
    const int32_t planType = DayPlanType(model.Map).Type;
    TTRIPElement *plan = GwRowOfIndex(rows, planType, 0);
    ASSERT_NE(plan, nullptr);
    plan->MBConfigArray.at(1) = 0x1234;
    model.ShowChangedMark(4);
    model.ShowChangedMark(8);

    // "No": nothing is read and the edits stay.
    prompt.Clear();
    prompt.Queue(TPromptAnswer::No);
    sim.ClearLog();
    EXPECT_FALSE(model.StartRead());
    ASSERT_TRUE(Finish());
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].text, LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadDiscardAsk")));
    EXPECT_TRUE(sim.Log().empty());
    zone = GwRowOfIndex(rows, 12, 0);
    EXPECT_EQ(ZoneValue(*zone, GwZoneCol::Timer), 9u);
    EXPECT_EQ(CurveInput(rows, 1), 4);

    // "Yes": the gateway's zone and curve come back; the day plan, not read, keeps its edit.
    prompt.Clear();
    prompt.Queue(TPromptAnswer::Yes);
    ASSERT_TRUE(model.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    EXPECT_EQ(ZoneValue(*GwRowOfIndex(rows, 12, 0), GwZoneCol::Timer), 4u);
    EXPECT_EQ(CurveInput(rows, 1), 0);
    EXPECT_EQ(GwRowOfIndex(rows, planType, 0)->MBConfigArray.at(1), 0x1234);
    EXPECT_EQ(model.ChangedBits, 8u);

    // Nothing pending: no question.
    model.ShowChangedMark(0);
    prompt.Clear();
    ASSERT_TRUE(model.StartRead());
    ASSERT_TRUE(Finish());
    for (const auto &c : prompt.Calls())
        EXPECT_NE(c.text, LngText(QStringLiteral("TRIP/Config/ModbusSheet/ReadDiscardAsk")));
}

TEST_F(GwLinkTest, VirtualUnitAnswersEverySequenceWithoutNetwork)
{
    sim.Stop();
    model.SetVirtualUnit(GwVirtualUnits().back().Value()); // variant 99, version 1.9
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    EXPECT_EQ(model.ModbusAppVariant, 99);
    EXPECT_EQ(model.ModbusAppVersion, 19);
    EXPECT_NE(model.BattIcon, 0);
    ASSERT_TRUE(model.StartRead());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    ASSERT_TRUE(model.StartWrite());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    EXPECT_TRUE(sim.Log().empty());
    // Back to the real gateway: the reads reach the network again.
    ASSERT_TRUE(sim.Listen());
    model.SetVirtualUnit(0);
    model.IPAddressText = QStringLiteral("127.0.0.1:") + QString::number(sim.Port());
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    EXPECT_FALSE(sim.Log().empty());
}

// A virtual test unit has a clock as a gateway has (the window shows it): it runs with the
// program's clock, and setting it moves it. The state hint names the gateway where its texts say
// "%n", never the placeholder itself.
TEST_F(GwLinkTest, VirtualUnitHasARunningClockAndTheStateHintNamesTheGateway)
{
    sim.Stop();
    TDateTime d = 0, t = 0;
    ASSERT_TRUE(TryEncodeDate(2026, 12, 15, d));
    ASSERT_TRUE(TryEncodeTime(7, 18, 30, 0, t));
    TManualClock clock(1000, d + t);
    SetClock(&clock);
    model.SetVirtualUnit(GwVirtualUnits().back().Value());
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    TGwRtcView v = model.Rtc();
    EXPECT_TRUE(v.Available);
    EXPECT_EQ(v.PickerText, QStringLiteral("07:18:30 15.12.2026"));
    EXPECT_TRUE(v.DiffText.trimmed().startsWith(QStringLiteral("(PC: "))) << v.DiffText.toStdString();
    // Ten minutes on: the unit's clock has run with it.
    clock.advance(600 * 1000);
    ASSERT_TRUE(model.StartRTCRead());
    ASSERT_TRUE(Finish());
    v = model.Rtc();
    EXPECT_EQ(v.PickerText, QStringLiteral("07:28:30 15.12.2026"));

    for (int32_t state : {2, 3}) {
        model.ModbusAppRunState = state;
        const QString hint = model.RunStateHint();
        EXPECT_FALSE(hint.contains(QStringLiteral("%n"))) << hint.toStdString();
        EXPECT_TRUE(hint.contains(QStringLiteral("E00042"))) << hint.toStdString();
    }
    SetClock(nullptr);
}

// The gateway's clock comes from its six registers in their order: year, month, day, hour,
// minute, second; every one distinct, so a register read in another's place shows.
TEST_F(GwLinkTest, ClockIsReadFromItsSixRegisters)
{
    TDateTime d = 0, t = 0;
    ASSERT_TRUE(TryEncodeDate(2026, 12, 15, d));
    ASSERT_TRUE(TryEncodeTime(7, 18, 30, 0, t));
    ASSERT_TRUE(model.StartCheckConnection()); // the map first
    ASSERT_TRUE(Finish());
    TManualClock clock(1000, d + t);
    SetClock(&clock);
    const uint16_t year = GwRegMapFindReg(model.Map, GwKey::Year);
    ASSERT_EQ(year, 80);
    const uint16_t regs[6] = {2026, 12, 15, 7, 19, 42}; // 72 s ahead of the PC
    for (int i = 0; i < 6; ++i)
        sim.Regs[year + i] = regs[i];
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    SetClock(nullptr);
    ASSERT_EQ(model.LastResult, 1);
    int y = 0, mo = 0, da = 0, h = 0, mi = 0, se = 0, ms = 0;
    DecodeDateTime(model.RTC_DeviceTime, y, mo, da, h, mi, se, ms);
    EXPECT_EQ((std::array<int, 6>{y, mo, da, h, mi, se}), (std::array<int, 6>{2026, 12, 15, 7, 19, 42}));
    const TGwRtcView v = GwRtcCompare(model.RTC_DeviceTime, model.RTC_LocalTime, d + t, true);
    EXPECT_EQ(v.PickerText, QStringLiteral("07:19:42 15.12.2026"));
    EXPECT_TRUE(v.DiffText.startsWith(QStringLiteral("1 min 12s"))) << v.DiffText.toStdString();
    EXPECT_EQ(v.DiffColour, 1);
}

TEST(GwRtc, DifferenceTexts)
{
    LngSetDocument(nullptr);
    const double local = 45000.5, sec = 1.0 / 86400.0;
    struct Case {
        double ahead;
        const char *text;
        int colour;
    } const cases[] = {
        {30, "0 min 30s", 0}, {90, "1 min 30s", 1}, {700, "11 min 40s", 2}, {-700, "- 11 min 40s", 2}, {5, "", 0}};
    for (const Case &c : cases) {
        const TGwRtcView v = GwRtcCompare(local + c.ahead * sec, local, local, true);
        EXPECT_TRUE(v.DiffText.startsWith(QString::fromLatin1(c.text) + QStringLiteral("    (PC: ")))
            << c.ahead << " " << v.DiffText.toStdString();
        EXPECT_EQ(v.DiffColour, c.colour) << c.ahead;
        EXPECT_EQ(v.SetButtonVisible, std::abs(c.ahead) > 10) << c.ahead;
    }
    const TGwRtcView off = GwRtcCompare(local + 3.0 / 24.0, local, local, true);
    EXPECT_EQ(off.DiffColour, 2);
    EXPECT_TRUE(off.DiffText.startsWith(QStringLiteral("???")));
}

// The Modbus client is a module loaded at the first request. One that cannot be loaded leaves
// every request failed as a lost connection, told later as answers are, with the loader's reason.
TEST(GwModbusModule, OneThatCannotBeLoadedFailsEveryRequestWithItsReason)
{
    const QString missing = QStringLiteral("/nonexistent/fendral_modbus.so");
    std::unique_ptr<TGwTransport> t = MakeGwModbusTcpTransport(missing);
    t->SetTarget(QStringLiteral("127.0.0.1"), 502, 1);
    std::vector<TGwReply> got;
    for (int i = 0; i < 2; ++i)
        t->Send(TGwRequest(TGwRequest::ReadHolding, 90, 1, {}), [&](const TGwReply &r) { got.push_back(r); });
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(WaitFor([&] { return got.size() == 2; }, kWaitHangGuardMs));
    for (const TGwReply &r : got) {
        EXPECT_EQ(r.outcome, TGwOutcome::ConnectionFailed);
        EXPECT_TRUE(r.error.contains(missing)) << r.error.toStdString();
        EXPECT_TRUE(GwFailureText(r).startsWith(QStringLiteral("no connection: "))) << GwFailureText(r).toStdString();
    }
}

TEST(GwPeer, ReadAndWriteAgainstPymodbus)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    TGwAuthoredFolder folder;
    TGwModbusPeer peer;
    ASSERT_TRUE(peer.Start(
        {{90, 11}, {92, 24}, {88, 0xE0}, {89, 0x42}, {98, 0x0B}, {94, 1}, {96, 1}, {100, 0x0821}, {101, 0x0100}}));
    TZRF8Element gw(nullptr, 1);
    gw.ID = 0xE00042;
    TPCBSetupModel m(gw, nullptr);
    m.PauseScale = 0;
    m.IPAddressText = QStringLiteral("127.0.0.1:") + QString::number(peer.Port());
    ASSERT_TRUE(m.StartRead());
    ASSERT_TRUE(WaitFor([&] { return !m.Busy(); }, kWaitHangGuardMs));
    ASSERT_EQ(m.LastResult, 1);
    EXPECT_EQ(m.ModbusAppVariant, 11);
    EXPECT_EQ(m.ModbusTemp[101], 0x0100);
    // The read found an unknown relay at slot 0: its row writes the code back.
    m.ModbusTemp.SetImageLong(100, 0);
    ASSERT_TRUE(m.StartWrite());
    ASSERT_TRUE(WaitFor([&] { return !m.Busy(); }, kWaitHangGuardMs));
    EXPECT_EQ(m.LastResult, 1);
    m.ModbusTemp.Clear();
    ASSERT_TRUE(m.StartRead());
    ASSERT_TRUE(WaitFor([&] { return !m.Busy(); }, kWaitHangGuardMs));
    EXPECT_EQ(m.ModbusTemp.GetImageLong(100), 0x08210100u);
    EXPECT_EQ(m.ModbusTemp[98], 0x0B);
}

// The value panel's words of a transmitted-data object go to the gateway at once, after a status
// read, as one block at the object's data registers, while the application runs; the transmit
// bit is set. A block refused three times is logged and reported.
TEST_F(GwLinkTest, TransmittedDataWordsWrittenAsOneBlock)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    const auto &b = model.Map.MBObj(19);
    ASSERT_EQ(b.Count, 2);
    model.BindTDataRow(FindTDataRow(model.TDataFirst(), 1));
    const int32_t reg = b.DataOffset + b.DataStep;
    ASSERT_EQ(model.TDataVar.getFirstMBAddr(), reg);
    model.TDataVar.ApplyPreset(768); // test words 1..9
    ASSERT_TRUE(model.TDataVar.SetValByString(0, true, QStringLiteral("#3")));
    model.TDataVar.SetInitFlag(true);
    sim.ClearLog();
    ASSERT_TRUE(model.StartTDataWrite());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    QStringList writes;
    for (const auto &r : sim.Log())
        if (r.fc != 3)
            writes << QStringLiteral("%1 %2 %3").arg(r.fc).arg(r.reg).arg(r.count);
    EXPECT_EQ(writes, QStringList({QStringLiteral("16 %1 11").arg(reg)}));
    EXPECT_EQ(sim.Log().front().fc, 3); // the status first
    const uint16_t expected[11] = {3, 0x7654, 0x1234, 0x7FFF, 0xFFFF, 0x8000, 0, 0xFFFE, 0xFDFC, 5, 3};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(sim.Regs[reg + i], expected[i]) << i;
    EXPECT_EQ(sim.Regs[98], ModbusRunCode); // never unlocked
    EXPECT_EQ(model.Memo.last(), QStringLiteral("TData Write %1 - 0003, 7654, 1234, 7FFF, FFFF, 8000, 0000, FFFE, "
                                                "FDFC, 0005, 0003, ")
                                     .arg(reg));

    sim.FailWhen([reg](const auto &q) { return q.fc == 16 && q.reg == reg; }, Fault::Exception);
    prompt.Clear();
    ASSERT_TRUE(model.StartTDataWrite());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    EXPECT_EQ(model.Memo.last(), QStringLiteral("TData Write %1 - Error!").arg(reg));
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_TRUE(Messages().last().startsWith(LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteError")) + '\n'));
    EXPECT_TRUE(model.ButtonsEnabled);

    // Without a row there is nothing to write.
    model.BindTDataRow(nullptr);
    EXPECT_FALSE(model.StartTDataWrite());
}

// The live writes of the pages (a transmitted-data block, a keyboard channel's word, a percent
// channel's two words) and the unit-ID change tell a write that failed with the gateway's reason,
// as the configuration write does: the refusal with its register and exception, or the
// connection the gateway closed. A bare "failed" leaves the installer guessing.
TEST_F(GwLinkTest, LiveAndUnitIDWritesThatFailAreToldWithTheGatewaysReason)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    const QString where = QStringLiteral("127.0.0.1:") + QString::number(sim.Port());
    const int32_t tdata = model.Map.MBObj(19).DataOffset + model.Map.MBObj(19).DataStep;
    const int32_t kbd = model.Map.MBObj(8).DataOffset;
    const int32_t eperc = model.Map.MBObj(9).DataOffset;
    ASSERT_GT(kbd, 0);
    ASSERT_GT(eperc, 0);
    struct Write {
        const char *name;
        int fc;
        int32_t reg;
        std::function<bool()> start;
    };
    const Write writes[] = {
        {"transmitted data", 16, tdata,
         [this] {
             model.BindTDataRow(FindTDataRow(model.TDataFirst(), 1));
             model.TDataVar.ApplyPreset(768);
             model.TDataVar.SetInitFlag(true);
             return model.StartTDataWrite();
         }},
        {"keyboard channel", 6, kbd, [this, kbd] { return model.StartKbdWrite(kbd, 0x19); }},
        {"percent channel", 16, eperc, [this, eperc] { return model.StartEPercWrite(eperc, 0xC864, 0x0F03); }},
        {"unit ID", 6, 96,
         [this] {
             model.UnitIDText = QStringLiteral("1");
             return model.StartUIDChange(QStringLiteral("5"));
         }},
    };
    struct How {
        const char *name;
        Fault fault;
        int times;
        QString reason; // %1 the gateway, %2 the register
    } const hows[] = {
        {"refused", Fault::Exception, 3,
         QStringLiteral("The gateway at %1 refused register %2 with Modbus exception 4 (server device failure).")},
        {"connection closed", Fault::Drop, 1,
         QStringLiteral("No connection to the gateway at %1: Reply aborted due to connection closure.")},
    };
    for (const Write &w : writes) {
        for (const How &h : hows) {
            SCOPED_TRACE(std::string(w.name) + ", " + h.name);
            sim.Regs[96] = 1;
            sim.Regs[98] = ModbusRunCode;
            const int fc = w.fc;
            const int32_t reg = w.reg;
            sim.FailWhen([fc, reg](const auto &q) { return q.fc == fc && q.reg == reg; }, h.fault, h.times);
            prompt.Clear();
            ASSERT_TRUE(w.start());
            ASSERT_TRUE(Finish());
            EXPECT_EQ(model.LastResult, -1);
            EXPECT_TRUE(model.ProgressError);
            ASSERT_FALSE(prompt.Calls().empty());
            EXPECT_EQ(prompt.Calls().back().kind, TPromptKind::Warning);
            EXPECT_EQ(prompt.Calls().back().text.toStdString(),
                      (LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteError")) + QLatin1Char('\n') +
                       QString(h.reason)
                           .replace(QLatin1String("%1"), where)
                           .replace(QLatin1String("%2"), QString::number(reg)))
                          .toStdString());
            EXPECT_TRUE(model.ButtonsEnabled);
        }
    }
}

// One keyboard channel's word goes to its register at once, after a status read. A write that
// fails three times is logged and reported, and the progress bar shows the failure instead of
// filling as done.
TEST_F(GwLinkTest, KeyboardChannelWordWrittenOrItsFailureTold)
{
    ASSERT_TRUE(model.StartCheckConnection());
    ASSERT_TRUE(Finish());
    ASSERT_GE(model.Kbd.RowCount(), 1);
    int32_t row = 0;
    for (int32_t r = 1; r <= model.Kbd.RowCount(); ++r)
        if (model.Kbd.Row(r).Code() == 2)
            row = r;
    ASSERT_GT(row, 0);
    const int32_t reg = model.Kbd.Register(row);
    ASSERT_EQ(reg, model.Map.MBObj(8).DataOffset + 2 * model.Map.MBObj(8).DataStep);
    sim.ClearLog();
    ASSERT_TRUE(model.StartKbdWrite(reg, GwKbdWord(true, false, false, true, true)));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, 1);
    EXPECT_EQ(sim.Log().front().fc, 3); // the status first
    EXPECT_EQ(sim.Log().back().fc, 6);
    EXPECT_EQ(sim.Regs[reg], 0x19);
    EXPECT_EQ(model.Memo.last(), QStringLiteral("Ekbd Write %1 - #0019 (25)").arg(reg));
    EXPECT_FALSE(model.ProgressError);

    sim.FailWhen([reg](const auto &q) { return q.fc == 6 && q.reg == reg; }, Fault::Exception);
    prompt.Clear();
    ASSERT_TRUE(model.StartKbdWrite(reg, 1));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(model.LastResult, -1);
    EXPECT_EQ(model.Memo.last(), QStringLiteral("Ekbd Write %1 - Error!").arg(reg));
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_TRUE(Messages().last().startsWith(LngText(QStringLiteral("TRIP/Config/ModbusSheet/WriteError")) + '\n'));
    EXPECT_TRUE(model.ProgressError);
    EXPECT_TRUE(model.ButtonsEnabled);
    EXPECT_EQ(sim.Regs[reg], 0x19);
    EXPECT_FALSE(model.StartKbdWrite(0, 1));
}
