// Command engine: the session (login chain, CMDI, refusals, lost device), the scheduler and
// element states, memory transfer, object commands. The engine's RMSendCmd event is bound to
// a recorder and replies are handed to ProcessMsg as the message layer would; the road through
// the real message layer and the simulated devices is tested in tests/e2e.
#include "engine/CommandEngine.h"
#include "base/Services.h"
#include "model/DeviceRefusals.h"
#include "model/LinkRecord.h"
#include "model/LinkTableAnswers.h"
#include "model/DiagnosticLog.h"
#include "unit/radio_keys_fixture.h"
#include "TestPrint.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Sent {
    uint8_t type = 0;
    int L = 0;
    uint16_t cmdi = 0;
    Bytes data; // from byte 9 to L
    uint8_t pass[6] = {};
    uint8_t routeState = 0;
};

struct Rig {
    TManualClock clock;
    TFixtureKeysScope keys;
    TZRF8Kernel k;
    TZRF8Element e;
    std::vector<Sent> sent;
    std::vector<int> onData;
    int changes1 = 0, changes2 = 0, changes3 = 0;

    Rig()
    {
        SetClock(&clock);
        e.ID = 0x1A2B3C;
        e.Platny = true;
        e.ArrayIdent = ElementList::Real;
        e.CMDIMode = CMDIModes::Normal;
        e.SetCMDIHoldTime(600000);
        k.RMSendCmd = [this](PZRF8Message m) {
            Sent s;
            s.type = m->MsgType;
            s.L = m->MsgData[0];
            s.cmdi = uint16_t((m->MsgData[7] << 8) | m->MsgData[8]);
            s.data.assign(m->MsgData + 9, m->MsgData + std::max(9, s.L + 1));
            std::memcpy(s.pass, m->PassData, 6);
            s.routeState = m->RouteState;
            sent.push_back(s);
            m->DecodeState = ZRF8_MSG_TRANSF;
            return ZRF8_MSG_TRANSF;
        };
        k.OnData = [this](TZRF8Kernel *, TZRF8Element *, int32_t r, uint8_t *, int32_t) {
            onData.push_back(r);
            return -1;
        };
        k.OnChange = [this](TZRF8Kernel *, int32_t t, TZRF8Element *) {
            (t == 1 ? changes1 : t == 2 ? changes2 : changes3)++;
        };
    }
    ~Rig() { SetClock(nullptr); }

    const Sent &last() const { return sent.back(); }

    // A reply to the last command: status, CMDI, data from byte 9.
    void reply(uint8_t status, uint16_t cmdi, const Bytes &data = {})
    {
        TZRF8Message r;
        InitZRF8Message(r);
        const Sent &c = last();
        r.MsgType = uint8_t(c.type | 1);
        r.DevID = uint32_t(e.ID);
        r.MsgData[0] = uint8_t(8 + data.size());
        r.MsgData[1] = r.MsgType;
        r.MsgData[3] = uint8_t(e.ID >> 16);
        r.MsgData[4] = uint8_t(e.ID >> 8);
        r.MsgData[5] = uint8_t(e.ID);
        r.MsgData[6] = status;
        r.MsgData[7] = uint8_t(cmdi >> 8);
        r.MsgData[8] = uint8_t(cmdi);
        std::copy(data.begin(), data.end(), r.MsgData + 9);
        std::memcpy(r.PassData, c.pass, 6);
        k.ProcessMsg(nullptr, &r);
    }
    // Accepts the last command as the device does: its CMDI + 1.
    void ok(const Bytes &data = {}, uint8_t status = 0) { reply(status, uint16_t(last().cmdi + 1), data); }
    void login()
    {
        ASSERT_EQ(k.Login(&e, true), 1);
        ok();
        ASSERT_EQ(k.LoginState, lsConnect);
    }
    // One tick later, with nothing outstanding: the scheduler's turn.
    void next()
    {
        clock.advance(200);
        k.ProcessTimerTimer();
    }
    // Times out the outstanding command.
    void expire()
    {
        clock.advance(5456);
        k.ProcessTimerTimer();
    }
};

TZRF8Object *AddObject(TZRF8Element &e, int index)
{
    TZRF8Object *o = e.ObjectChain.Append(std::make_unique<TZRF8Object>(&e, index));
    o->Index = index;
    e.ObjNum = uint8_t(index + 1);
    return o;
}

// The element's refusals noted (writes or reads) as (what, index, status), in the order noted.
std::vector<std::tuple<int32_t, int32_t, int32_t>> Refusals(const TZRF8Element &e, bool write)
{
    std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
    for (const TDeviceRefusal &f : DeviceRefusalsSince(e, 0, write))
        out.emplace_back(f.of, f.index, f.status);
    return out;
}
using RefusalList = std::vector<std::tuple<int32_t, int32_t, int32_t>>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Session

TEST(KernelLogin, WithoutPasswordThenKeepAliveAndCMDI)
{
    Rig r;
    ASSERT_EQ(r.k.Login(&r.e, true), 1);
    EXPECT_EQ(r.e.CMDIState, stCMDILogin);
    EXPECT_EQ(r.e.Lock, 1);
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.last().type, 0x90);
    EXPECT_EQ(r.last().L, 9);
    EXPECT_EQ(r.last().cmdi, 0);
    EXPECT_EQ(r.last().data[0], SessionCode::Login);

    r.reply(0x00, 0x0011);
    EXPECT_EQ(r.k.LoginState, lsConnect);
    EXPECT_EQ(r.e.CMDIState, stCMDIConnect);
    EXPECT_EQ(r.e.HesloState, hsNone);
    EXPECT_EQ(r.k.LastCMDI, 0x0010);
    // Nothing to do: a keep-alive with the session's counter.
    ASSERT_EQ(r.sent.size(), 2u);
    EXPECT_EQ(r.last().data[0], SessionCode::KeepAlive);
    EXPECT_EQ(r.last().cmdi, 0x0010);

    // A reply with a wrong counter is ignored; the right one is taken.
    r.reply(0x02, 0x0013);
    EXPECT_EQ(r.k.LastCMDReplyTime, 5455);
    r.ok({}, 0x02);
    EXPECT_EQ(r.k.LastCMDI, 0x0011);
    // Keep-alive after 20 s of silence.
    const size_t n = r.sent.size();
    r.clock.advance(20001);
    r.k.ProcessTimerTimer();
    ASSERT_EQ(r.sent.size(), n + 1);
    EXPECT_EQ(r.last().data[0], SessionCode::KeepAlive);

    ASSERT_EQ(r.k.Logout(&r.e), 1);
    EXPECT_EQ(r.last().data[0], SessionCode::Logout);
    EXPECT_EQ(r.e.CMDIState, stCMDILogout);
    r.ok({}, SessionCode::Logout);
    EXPECT_EQ(r.k.GetLastPrvek(), nullptr);
    EXPECT_EQ(r.e.CMDIState, stCMDIOff);
    EXPECT_EQ(r.e.Lock, 0);
}

TEST(KernelLogin, WrongThenRightPasswordSwapsThem)
{
    Rig r;
    r.e.Heslo = QStringLiteral("111111111111");
    r.e.HesloNew = QStringLiteral("A1B2C3D4E5F6");
    ASSERT_EQ(r.k.Login(&r.e, true), 1);
    EXPECT_EQ(r.last().type, 0x92);
    EXPECT_EQ(r.last().pass[0], 0x11);
    r.reply(0xD0, 0); // security error
    EXPECT_EQ(r.k.LoginState, lsLoginHesloNew);
    EXPECT_EQ(r.last().type, 0x92);
    EXPECT_EQ(r.last().pass[0], 0xA1);
    r.ok();
    EXPECT_EQ(r.k.LoginState, lsConnect);
    EXPECT_EQ(r.e.Heslo, QStringLiteral("A1B2C3D4E5F6"));
    EXPECT_EQ(r.e.HesloNew, QStringLiteral("111111111111"));
    EXPECT_EQ(r.e.HesloState, hsChange);
    // Commands of the session go encrypted under the password that worked.
    EXPECT_EQ(r.last().type, 0x92);
    EXPECT_EQ(r.last().pass[0], 0xA1);
}

TEST(KernelLogin, AllPasswordsWrongEndsWithBadPass)
{
    Rig r;
    r.e.Heslo = QStringLiteral("111111111111");
    r.e.HesloNew = QStringLiteral("222222222222");
    r.k.Login(&r.e, true);
    std::vector<TLoginState> states{r.k.LoginState};
    for (int i = 0; i < 3; ++i) {
        r.reply(0xD0, 0);
        states.push_back(r.k.LoginState);
    }
    r.reply(0xD0, 0);
    EXPECT_EQ(states, (std::vector<TLoginState>{lsLoginHeslo, lsLoginHesloNew, lsLogin3, lsLoginDefHeslo}));
    EXPECT_EQ(r.k.GetLastPrvek(), nullptr);
    EXPECT_EQ(r.e.CMDIState, stCMDIBadPass);
    EXPECT_EQ(r.onData, std::vector<int>{-1});
    // The empty-password attempt goes unencrypted.
    EXPECT_EQ(r.sent[2].type, 0x90);
}

TEST(KernelLogin, SilentDeviceThreeSendsPerStateThenLost)
{
    Rig r;
    r.e.Heslo = QStringLiteral("111111111111");
    r.k.Login(&r.e, true);
    // Nothing happens before the reply time has passed.
    r.clock.advance(5000);
    r.k.ProcessTimerTimer();
    EXPECT_EQ(r.sent.size(), 1u);
    for (int i = 0; i < 20 && r.k.GetLastPrvek(); ++i)
        r.expire();
    ASSERT_EQ(r.sent.size(), 6u); // lsLoginHeslo x3 (no HesloNew), lsLogin3 x3
    EXPECT_EQ(r.sent[2].type, 0x92);
    EXPECT_EQ(r.sent[3].type, 0x90);
    EXPECT_EQ(r.e.CMDIState, stCMDILost);
    EXPECT_EQ(r.onData, std::vector<int>{-1});
    EXPECT_EQ(r.e.Lock, 0);
}

TEST(KernelLogin, MasterKeyLoginAfterTheWrongPassword)
{
    Rig r;
    r.e.Heslo = QStringLiteral("111111111111");
    r.e.MasterKey = QStringLiteral("00112233445566778899AABBCCDDEEFF-a1b2c3d4e5f6");
    r.k.Login(&r.e, true);
    r.reply(0xD0, 0);
    ASSERT_EQ(r.k.LoginState, lsLoginHesloNew);
    EXPECT_EQ(r.last().type, 0x90); // the key travels unencrypted, as the device expects
    EXPECT_EQ(r.last().L, 25);
    EXPECT_EQ(r.last().cmdi, 0);
    EXPECT_EQ(r.last().data[0], SessionCode::MasterKeyLogin);
    EXPECT_EQ(r.last().data[1], 0x00);
    EXPECT_EQ(r.last().data[16], 0xFF);
    r.ok({}, 0x07);
    EXPECT_EQ(r.k.LoginState, lsConnect);
    EXPECT_EQ(r.e.Heslo, QStringLiteral("A1B2C3D4E5F6"));
    EXPECT_TRUE(r.e.MasterKey.isEmpty());
    // A malformed master key is dropped and plays no part.
    Rig q;
    q.e.MasterKey = QStringLiteral("0011-zz");
    q.k.Login(&q.e, true);
    EXPECT_TRUE(q.e.MasterKey.isEmpty());
}

TEST(KernelTexts, StatusLineAndTimes)
{
    Rig r;
    EXPECT_EQ(r.k.GetElementInfoString(nullptr, 0), QStringLiteral("??"));
    EXPECT_EQ(r.k.GetElementInfoString(&r.e, 0), QStringLiteral("ID: 1A2B3C,CS: Off"));
    r.login();
    const QString t = r.k.GetElementInfoString(&r.e, 3);
    EXPECT_TRUE(t.startsWith(QStringLiteral("ID: 1A2B3C,CS: Connect,HS: None"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral(",Prenos: 50% (2)"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral(",LS: Connect,CMDI: "))) << t.toStdString();
    struct Case {
        double s;
        const char *text;
    };
    const Case cases[] = {{0, "0"}, {5.25, "5.3"}, {65, "1:05.0"}, {3600, "1:00:00"}, {3725.5, "1:02:05.5"}};
    for (const Case &c : cases)
        EXPECT_EQ(TZRF8Kernel::FloatToTimeStr(c.s), QString::fromLatin1(c.text)) << c.s;
}

TEST(KernelTexts, ProjectListLookups)
{
    TZRF8Kernel k;
    EXPECT_EQ(k.PrvniPrvek(), nullptr);
    EXPECT_EQ(k.HledejElementID(0x1A2B3C), nullptr);
    TZRF8Elements list;
    auto owned = std::make_unique<TZRF8Element>();
    owned->ID = 0x1A2B3C;
    TZRF8Element *e = list.Add(std::move(owned), false);
    e->IDNum = 2;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    TZRF8Object *o = e->ObjectChain.Append(std::make_unique<TZRF8Object>(e, 1));
    o->Index = 1;
    e->ObjNum = 2;
    SetProjectElements(&list);
    EXPECT_EQ(k.PrvniPrvek(), e);
    EXPECT_EQ(k.HledejElementID(0x1A2B3C), e);
    EXPECT_EQ(k.HledejID(MakeObjectIndexID(0x1A2B3C, 1)), o);
    EXPECT_EQ(k.HledejElementID(0x1A2B3D), e); // its second ID
    EXPECT_EQ(k.HledejElementID(0x1A2B3E), nullptr);
    SetProjectElements(nullptr);
    EXPECT_EQ(k.GetMaxMessageLen(nullptr), 32);
}

TEST(KernelLogin, MessageLayerFailureResendsAtOnce)
{
    Rig r;
    r.k.Login(&r.e, true);
    r.k.LastCmdMsg.DecodeState = ZRF8_MSG_NOREPLY;
    r.clock.advance(200);
    r.k.ProcessTimerTimer();
    EXPECT_EQ(r.sent.size(), 2u);
}

TEST(KernelLogin, RefusalsEndTheSessionWithTheirState)
{
    struct Case {
        uint8_t status;
        Bytes data;
        TCMDIState end;
        QString detail;
    };
    const Case cases[] = {
        {0xE0, {0x00, 0x00}, stCMDIActiveMenu, QString()},
        {0xE0, {0x12, 0x34}, stCMDIDeviceLock, QStringLiteral("1234")},
    };
    for (const Case &c : cases) {
        Rig r;
        r.k.Login(&r.e, true);
        r.reply(c.status, 0, c.data);
        EXPECT_EQ(r.k.GetLastPrvek(), nullptr);
        EXPECT_EQ(r.e.CMDIState, c.end);
        EXPECT_EQ(r.onData, std::vector<int>{-1});
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(r.e.CfgPlus->GetText(CfgPlusCode::CMDIError), c.detail);
        }
    }
}

TEST(KernelLogin, BusyWaitsLongerAndNoBaseIDEndsOnTheFifth)
{
    Rig r;
    r.k.Login(&r.e, true);
    r.reply(0xC0, 0);
    EXPECT_EQ(r.k.LastCMDReplyTime, 5555);
    EXPECT_EQ(r.k.LoginState, lsLoginHeslo);
    for (int i = 0; i < 4; ++i) {
        r.reply(0xF0, 0, {0x1A, 0x2B, 0x00});
        EXPECT_TRUE(r.k.GetLastPrvek());
    }
    r.reply(0xF0, 0, {0x1A, 0x2B, 0x00});
    EXPECT_EQ(r.k.GetLastPrvek(), nullptr);
    EXPECT_EQ(r.e.CMDIState, stCMDINoBaseID);
    // An element in an error state does not log in by itself until asked again.
    r.e.MemBase.State = 1;
    EXPECT_EQ(r.k.SetElementState(&r.e, -1, true) & 1, 1);
    EXPECT_EQ(r.k.GetLastPrvek(), nullptr);
    r.k.SetElementState(&r.e, 1, true);
    EXPECT_EQ(r.k.GetLastPrvek(), &r.e);
}

// A late answer to a command sent before the logout (the keep-alive after the login, a repeated
// login) shares the logout's record and type family; it is not the logout's answer. The logout
// goes again with the device's next counter, so the device does not take it for a repetition.
TEST(KernelLogin, LateAnswersOfEarlierCommandsDoNotEndTheSession)
{
    const struct {
        const char *name;
        uint8_t status;
        uint16_t cmdi;
        uint16_t logoutCmdi;
    } cases[] = {
        {"keep-alive", SessionCode::KeepAlive, 0x0001, 0x0001},
        {"repeated login", SessionCode::Login, 0x0011, 0x0010},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.login();
        ASSERT_EQ(r.last().data[0], SessionCode::KeepAlive);
        ASSERT_EQ(r.last().cmdi, 0x0000);
        ASSERT_EQ(r.k.Logout(&r.e), 1);
        const size_t sent = r.sent.size();
        r.reply(c.status, c.cmdi);
        EXPECT_EQ(r.k.GetLastPrvek(), &r.e);
        EXPECT_EQ(r.e.CMDIState, stCMDILogout);
        ASSERT_EQ(r.sent.size(), sent + 1);
        EXPECT_EQ(r.last().data[0], SessionCode::Logout);
        EXPECT_EQ(r.last().cmdi, c.logoutCmdi);
        // An answer that fits neither is ignored.
        r.reply(SessionCode::KeepAlive, 0x0777);
        EXPECT_EQ(r.sent.size(), sent + 1);
        r.ok({}, SessionCode::Logout);
        EXPECT_EQ(r.k.GetLastPrvek(), nullptr);
        EXPECT_EQ(r.e.CMDIState, stCMDIOff);
    }
    // While logging in, a late keep-alive answer of the session before is not the login's.
    Rig r;
    ASSERT_EQ(r.k.Login(&r.e, true), 1);
    r.reply(SessionCode::KeepAlive, 0x0001);
    EXPECT_EQ(r.k.LoginState, lsLoginHeslo);
    r.ok();
    EXPECT_EQ(r.k.LoginState, lsConnect);
}

TEST(KernelLogin, HoldTimeEndsTheSession)
{
    Rig r;
    r.login();
    r.ok({}, 0x02);
    r.clock.advance(600001);
    r.k.ProcessTimerTimer();
    EXPECT_EQ(r.last().data[0], SessionCode::Logout);
    r.ok({}, SessionCode::Logout);
    EXPECT_EQ(r.k.GetLastPrvek(), nullptr);
}

TEST(KernelPassword, ChangeRequestCarriesZerosAfterTheNewPassword)
{
    Rig r;
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    r.e.MemBase.Length = 32;
    r.e.MemBase.DataSize = 3;
    r.e.MemBase.Mem.assign(32, 0x77);
    r.e.MemBase.State = 8;
    r.login();
    // A memory write fills the request buffer with image bytes first.
    r.e.MemBase.State = 32;
    r.ok({}, 0x02); // the login's keep-alive; then the write
    ASSERT_EQ(r.last().type, 0x98);
    EXPECT_EQ(r.last().data[0], 0xE0);
    r.ok({0xE0, 0x00, 0x03});
    ASSERT_EQ(r.last().data[0], 0x00); // state read confirms the write
    r.ok({0x00, 0x00, 0x23, 0x00, 0x01, 0x00, 0x00});
    EXPECT_EQ(r.e.MemBase.State, 8);

    r.k.ChangePass(&r.e, QString(), QStringLiteral("A1B2C3D4E5F6"));
    ASSERT_EQ(prompt.Calls().size(), 1u); // first password: the warning
    EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Warning);
    r.next();
    ASSERT_EQ(r.last().type, 0x92);
    ASSERT_EQ(r.last().L, 23);
    EXPECT_EQ(r.last().data, (Bytes{4, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Changed: a new login with the new password.
    r.ok({}, 0x04);
    EXPECT_EQ(r.k.LoginState, lsLoginHesloNew);
    EXPECT_EQ(r.last().pass[0], 0xA1);
    r.ok();
    EXPECT_EQ(r.e.Heslo, QStringLiteral("A1B2C3D4E5F6"));
    EXPECT_EQ(r.e.HesloState, hsSet);
    EXPECT_FALSE(r.e.HesloRqSet);
    // A change from one password to another is not warned about.
    r.k.ChangePass(&r.e, r.e.Heslo, QStringLiteral("0102030405FF"));
    EXPECT_EQ(prompt.Calls().size(), 1u);
    SetPrompt(nullptr);
}

// At debug level each session step is logged (what is sent, each answer, the end), and no line
// holds a password or key: not the login's, not the master key, not a password change's new one.
TEST(KernelLog, SessionStepsAreLoggedWithoutPasswordsOrKeys)
{
    TLogCapture log;
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TLogRulesScope rules(QStringLiteral("fendral.engine.debug=true"));
        Rig r;
        r.e.Heslo = QStringLiteral("5A6B7C8D9E0F");
        r.e.MasterKey = QStringLiteral("00112233445566778899AABBCCDDEEFF-a1b2c3d4e5f6");
        r.k.Login(&r.e, true);
        r.reply(0xD0, 0); // the first password is refused: the master key's login follows
        ASSERT_EQ(r.last().data[0], SessionCode::MasterKeyLogin);
        r.ok({}, 0x07);
        ASSERT_EQ(r.k.LoginState, lsConnect);
        r.ok({}, 0x02);
        r.k.ChangePass(&r.e, r.e.Heslo, QStringLiteral("3C4D5E6F7A8B"));
        r.next();
        ASSERT_EQ(r.last().data[0], SessionCode::ChangePass);
        r.ok({}, 0x04);
        r.ok();
        ASSERT_EQ(r.e.Heslo, QStringLiteral("3C4D5E6F7A8B"));
        ASSERT_EQ(r.k.Logout(&r.e), 1);
        r.ok({}, 0x01);
    }
    SetPrompt(nullptr);
    const QStringList lines = log.Texts("fendral.engine");
    const QString all = lines.join('\n');
    // The steps are there to read: the login, its refusal, the change, the session's end.
    EXPECT_TRUE(all.contains("1A2B3C LoginHeslo sends type 92h code 0")) << all.toStdString();
    EXPECT_TRUE(all.contains("LoginHeslo answer status d0h")) << all.toStdString();
    EXPECT_TRUE(all.contains("LoginHesloNew sends type 90h code 7")) << all.toStdString();
    EXPECT_TRUE(all.contains("Connect sends type 92h code 4")) << all.toStdString();
    EXPECT_TRUE(all.contains("ends")) << all.toStdString();
    // Hex digits of every line, spaces and case aside: no secret's bytes in any form.
    for (const QString &l : lines) {
        QString digits = l.toUpper();
        digits.remove(' ');
        for (const char *secret : {"5A6B7C8D9E0F", "A1B2C3D4E5F6", "3C4D5E6F7A8B", "00112233445566778899AABBCCDDEEFF"})
            EXPECT_FALSE(digits.contains(QLatin1String(secret))) << l.toStdString();
        for (const char *bytes : {"90 107 124", "161 178 195", "60 77 94"}) // the same in decimal
            EXPECT_FALSE(l.contains(QLatin1String(bytes))) << l.toStdString();
    }
}

TEST(KernelState, TransformTableAndWriteAllLeavesObjectMemories)
{
    const int32_t in[] = {0, 4, 8, 16, 128, 288};
    const int32_t want32[] = {0, 4, 8, 32, 32, 288};
    const int32_t want64[] = {0, 4, 32, 32, 32, 32};
    const int32_t wantRe[] = {0, 1, 8, 16, 32, 288};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(TZRF8Kernel::ElementStateTransform(in[i], 32), want32[i]);
        EXPECT_EQ(TZRF8Kernel::ElementStateTransform(in[i], 64), want64[i]);
        EXPECT_EQ(TZRF8Kernel::ElementStateTransform(in[i], 0xFFFF), wantRe[i]);
    }
    Rig r;
    for (int m = 0; m <= 8; ++m)
        r.e.GetMemP(m)->State = 8;
    TZRF8Object *o = AddObject(r.e, 0);
    o->MemStateState = 8;
    const int32_t s = r.k.SetElementState(&r.e, 64, false);
    EXPECT_EQ(r.e.MemOBJ.State, 8);
    EXPECT_EQ(r.e.MemScene.State, 8);
    EXPECT_EQ(r.e.MemServis.State, 8);
    EXPECT_EQ(r.e.MemConfig.State, 32);
    EXPECT_EQ(o->MemStateState, 8);
    EXPECT_EQ(s, 8 | 32);
    EXPECT_TRUE(r.e.ZmenaZobrazeni);
}

// ---------------------------------------------------------------------------------------------
// Memory transfer

namespace {

// Runs a read of memory m: answers state with len/seg and every segment with its bytes.
// Returns the (address, k) of every segment request.
std::vector<std::pair<int, int>> ReadAll(Rig &r, int m, int len, int seg, const Bytes &image)
{
    std::vector<std::pair<int, int>> segs;
    size_t seen = 0;
    for (int guard = 0; guard < 100 && r.sent.size() > seen && r.last().type == 0x98; ++guard) {
        seen = r.sent.size();
        const Bytes &d = r.last().data;
        if ((d[0] & 0x0F) != m)
            break;
        if ((d[0] & 0xE0) == 0x00) {
            if (!segs.empty())
                break;
            r.ok({uint8_t(m), uint8_t(len >> 8), uint8_t((len & 0xF8) | seg), 0, 5, 0, 0});
        } else {
            const int addr = d[1] * 256 + (d[2] & 0xF8), k = d[2] & 7;
            segs.push_back({addr, k});
            Bytes rep{d[0], d[1], d[2]};
            for (int i = 0; i < (k + 1) * 8 && addr + i < int(image.size()); ++i)
                rep.push_back(image[size_t(addr + i)]);
            r.ok(rep);
        }
    }
    return segs;
}

} // namespace

TEST(KernelMemory, ReadSegmentsBySizeAndRoute)
{
    struct Case {
        int hops;
        std::vector<std::pair<int, int>> segs;
    };
    const Case cases[] = {
        {0, {{0, 3}, {32, 3}, {64, 3}, {96, 0}}},
        {1, {{0, 2}, {24, 2}, {48, 2}, {72, 2}, {96, 0}}},
        {3, {{0, 1}, {16, 1}, {32, 1}, {48, 1}, {64, 1}, {80, 1}, {96, 0}}},
    };
    Bytes image(104);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 7 + 1);
    for (const Case &c : cases) {
        Rig r;
        for (int h = 0; h < c.hops; ++h)
            r.e.RID.RouteID[h] = 0x2A0000 + h + 1;
        r.e.MemConfig.State = 1;
        r.login();
        ASSERT_EQ(r.last().type, 0x98);
        EXPECT_EQ(r.last().routeState, c.hops ? 0xC1 + 16 * (c.hops - 1) : 0);
        const auto segs = ReadAll(r, 1, 104, 3, image);
        EXPECT_EQ(segs, c.segs) << c.hops;
        EXPECT_EQ(r.e.MemConfig.State, 8);
        EXPECT_EQ(r.e.MemConfig.Mem, image);
        EXPECT_EQ(r.k.LastMemActive, -1);
        EXPECT_GE(r.changes2, 1);
    }
}

TEST(KernelMemory, LinkTableMovesIn16ByteSegmentsWhateverTheDeviceNames)
{
    Rig r;
    r.e.MemTx.State = 1;
    r.login();
    ASSERT_EQ(r.last().data, (Bytes{0x07, 0, 0}));
    r.ok({0x07, 0x00, 0x40 | 3, 0, 1, 0, 0}); // 64 bytes, segment code 3
    EXPECT_EQ(r.last().data, (Bytes{0x67, 0x00, 0x01}));
}

TEST(KernelMemory, ShortReplyCopiesOnlyTheBytesItCarries)
{
    Rig r;
    r.e.MemConfig.State = 1;
    r.login();
    r.ok({0x01, 0x00, 0x10 | 1, 0, 1, 0, 0}); // 16 bytes, segment code 1
    ASSERT_EQ(r.last().data, (Bytes{0x41, 0x00, 0x01}));
    r.e.MemConfig.Mem.assign(16, 0xEE);
    r.ok({0x41, 0x00, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); // 12 of 16 bytes
    EXPECT_EQ(Bytes(r.e.MemConfig.Mem.begin() + 10, r.e.MemConfig.Mem.end()), (Bytes{11, 12, 0xEE, 0xEE, 0xEE, 0xEE}));
    // The rest is asked for again from the last whole block.
    EXPECT_EQ(r.last().data, (Bytes{0x41, 0x00, 0x08}));
    // Less than a block: a failed read, not a loop.
    r.ok({0x41, 0x00, 0x08, 1, 2});
    EXPECT_EQ(r.e.MemConfig.State, 0);
    EXPECT_EQ(r.k.LastMemActive, -1);
}

TEST(KernelMemory, MissingMemoryDoesNotStallTheNext)
{
    Rig r;
    r.e.MemConfig.State = 1;
    r.e.MemOBJName.State = 1;
    r.login();
    ASSERT_EQ(r.last().data[0], 0x01);
    r.ok({0x01}, MemReply::NotFound);
    EXPECT_EQ(r.e.MemConfig.State, 0);
    EXPECT_EQ(r.k.LastMemActive, 3);
    ASSERT_EQ(r.last().data[0], 0x03); // the next memory goes on at once
}

// "Not found" to the state read of the link table: the device has none. The table stays unread
// as the memory of any failed state read, and is marked missing, so that its links waiting to be
// written are known never to land; a state read the device answers clears the mark. Other
// refusals, and "not found" to a read of used segments (nothing more in use), do not mark it.
TEST(KernelMemory, ALinkTableTheDeviceSaysItLacksIsMarkedMissingAndLeftUnread)
{
    Rig r;
    ZRF8MEM(&r.e.MemTx).Init(MemID::Tx, 32 | 1, -1, MemState::Read);
    r.e.UpdateTxRecMem(-2, -1);
    TZRF8TxRec *rec = r.e.NewTxRec(16, 0xBF1234);
    ASSERT_NE(rec, nullptr);
    r.e.MemTx.State = MemState::ReadRequested;
    r.login();
    ASSERT_EQ(r.last().data, (Bytes{0x07, 0, 0}));
    r.ok({0x07}, MemReply::NotFound);
    EXPECT_TRUE(r.e.MemTx.Missing);
    EXPECT_EQ(r.e.MemTx.State, MemState::None);
    EXPECT_EQ(r.e.MemTx.Length, 32);
    EXPECT_EQ(r.e.LinksWithoutTable(), 1);
    EXPECT_EQ(rec->State, TXREC_NEWx);

    // Another refusal keeps what is known.
    r.e.MemTx.State = MemState::ReadRequested;
    r.next();
    ASSERT_EQ(r.last().data, (Bytes{0x07, 0, 0}));
    r.ok({0x07}, MemReply::NotSupported);
    EXPECT_TRUE(r.e.MemTx.Missing);

    // The device answers the state after all: the table is there, and is read.
    r.e.MemTx.State = MemState::ReadRequested;
    r.next();
    r.ok({0x07, 0x00, 0x20 | 1, 0, 1, 0, 0});
    EXPECT_FALSE(r.e.MemTx.Missing);
    EXPECT_EQ(r.e.LinksWithoutTable(), 0);
    ASSERT_EQ(r.last().data, (Bytes{0x67, 0x00, 0x01}));
    r.ok({0x67}, MemReply::NotFound); // no segment in use
    EXPECT_FALSE(r.e.MemTx.Missing);
    EXPECT_EQ(r.e.MemTx.State, MemState::Read);
}

TEST(KernelMemory, WriteIsConfirmedByTheStateRead)
{
    Rig r;
    r.e.MemConfig.Length = 40;
    r.e.MemConfig.DataSize = 3;
    r.e.MemConfig.Mem.assign(40, 0x5A);
    r.e.MemConfig.State = 16;
    r.k.SetElementState(&r.e, 32, false);
    EXPECT_EQ(r.e.MemConfig.State, 32);
    r.login();
    ASSERT_EQ(r.last().data.size(), 35u);
    EXPECT_EQ(r.last().data[0], 0xE1);
    EXPECT_EQ(r.e.MemConfig.State, 128);
    r.ok({0xE1, 0x00, 0x03});
    EXPECT_EQ(r.last().data[0], 0xE1);
    EXPECT_EQ(r.last().data[2], 0x20); // 8 bytes at 32
    r.ok({0xE1, 0x00, 0x20});
    EXPECT_EQ(r.last().data, (Bytes{0x01, 0x00, 0x00}));
    r.ok({0x01, 0x00, 0x2B, 0x00, 0x09, 0, 0});
    EXPECT_EQ(r.e.MemConfig.State, 8);
    EXPECT_EQ(r.e.MemConfig.MemChange, 9);
    const size_t n = r.sent.size();
    r.next();
    EXPECT_EQ(r.sent.size(), n); // nothing read back
}

// A write the device refuses reads the memory back from its state, as ever, and the refusal is
// noted with the element; the read back does not clear it, the device's taking the next write
// does.
TEST(KernelMemory, ARefusedWriteIsNotedUntilTheDeviceTakesTheNext)
{
    Rig r;
    r.e.MemConfig.Length = 16;
    r.e.MemConfig.DataSize = 1;
    r.e.MemConfig.Mem.assign(16, 0x5A);
    r.e.MemConfig.State = MemState::Changed;
    r.k.SetElementState(&r.e, ElementRq::Write, false);
    r.login();
    ASSERT_EQ(r.last().data[0], 0xE1);
    r.ok({0xE1, 0x00, 0x01}, MemReply::ReadOnly);
    EXPECT_EQ(r.e.MemConfig.State, MemState::Known);
    ASSERT_EQ(r.last().data, (Bytes{0x01, 0x00, 0x00}));
    r.ok({0x01, 0x00, 0x10 | 1, 0, 1, 0, 0});
    ASSERT_EQ(r.last().data, (Bytes{0x41, 0x00, 0x01}));
    Bytes segment{0x41, 0x00, 0x01};
    segment.resize(3 + 16, 0x11);
    r.ok(segment);
    EXPECT_EQ(r.e.MemConfig.State, MemState::Read);
    EXPECT_EQ(r.e.MemConfig.Mem, Bytes(16, 0x11)) << "the device's bytes";
    EXPECT_EQ(Refusals(r.e, true), (RefusalList{{RefusalOf::Memory, MemID::Config, MemReply::ReadOnly}}));
    EXPECT_TRUE(Refusals(r.e, false).empty());

    r.e.MemConfig.State = MemState::Changed;
    r.k.SetElementState(&r.e, ElementRq::Write, false);
    r.next();
    ASSERT_EQ(r.last().data[0], 0xE1);
    r.ok({0xE1, 0x00, 0x01});
    ASSERT_EQ(r.last().data, (Bytes{0x01, 0x00, 0x00}));
    r.ok({0x01, 0x00, 0x10 | 1, 0, 2, 0, 0});
    EXPECT_EQ(r.e.MemConfig.State, MemState::Read);
    EXPECT_TRUE(Refusals(r.e, true).empty());
}

// A read the device refuses (an error status to the state or a segment, or a segment too short
// to go on with) leaves the memory unread and is noted; "not found" to the state read is the
// device saying it has no such memory, and is not. A read the device answers clears it.
TEST(KernelMemory, ARefusedReadIsNotedUntilTheDeviceAnswersIt)
{
    Rig r;
    r.e.MemConfig.State = MemState::ReadRequested;
    r.e.MemOBJName.State = MemState::ReadRequested;
    r.login();
    ASSERT_EQ(r.last().data, (Bytes{0x01, 0x00, 0x00}));
    r.ok({0x01}, MemReply::NotSupported);
    EXPECT_EQ(r.e.MemConfig.State, MemState::None);
    ASSERT_EQ(r.last().data, (Bytes{0x03, 0x00, 0x00}));
    r.ok({0x03}, MemReply::NotFound);
    EXPECT_EQ(Refusals(r.e, false), (RefusalList{{RefusalOf::Memory, MemID::Config, MemReply::NotSupported}}));

    const struct {
        const char *name;
        Bytes segment;
        int32_t status;
        int32_t noted;
    } cases[] = {
        {"refused segment", {0x41, 0x00, 0x01}, MemReply::InvalidAddress, MemReply::InvalidAddress},
        {"short segment", {0x41, 0x00, 0x01, 1, 2}, 0, kRefusalShortAnswer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        r.e.MemConfig.State = MemState::ReadRequested;
        r.next();
        ASSERT_EQ(r.last().data, (Bytes{0x01, 0x00, 0x00}));
        r.ok({0x01, 0x00, 0x10 | 1, 0, 1, 0, 0});
        ASSERT_EQ(r.last().data, (Bytes{0x41, 0x00, 0x01}));
        r.ok(c.segment, uint8_t(c.status));
        EXPECT_EQ(r.e.MemConfig.State, MemState::None);
        EXPECT_EQ(Refusals(r.e, false), (RefusalList{{RefusalOf::Memory, MemID::Config, c.noted}}));
    }

    r.e.MemConfig.State = MemState::ReadRequested;
    r.next();
    r.ok({0x01, 0x00, 0x10 | 1, 0, 1, 0, 0});
    Bytes segment{0x41, 0x00, 0x01};
    segment.resize(3 + 16, 0x22);
    r.ok(segment);
    EXPECT_EQ(r.e.MemConfig.State, MemState::Read);
    EXPECT_TRUE(Refusals(r.e, false).empty());
}

// A link record the device refuses goes to the table with its answer, as ever, and is noted with
// the sender it names.
TEST(KernelMemory, ARefusedLinkRecordIsNoted)
{
    Rig r;
    r.e.MemTx.MemType = MemID::Tx;
    r.e.MemTx.DataAllocType = 1;
    r.e.MemTx.Mem.assign(64, 0xFF);
    r.e.MemTx.Length = 64;
    r.e.MemTx.State = MemState::Read;
    r.e.UpdateTxRecMem(-2, 0x4700);
    TZRF8TxRec *rec = r.e.NewTxRec(16, 0xBF1234);
    ASSERT_NE(rec, nullptr);
    const int32_t addr = rec->Adresa;
    r.k.SetElementState(&r.e, ElementRq::Write, false);
    ASSERT_EQ(rec->State, TXREC_TOWR);
    r.login();
    ASSERT_EQ(r.last().data[0], 0xE7);
    r.ok({0xE7, uint8_t(addr >> 8), uint8_t(addr | 1)}, MemReply::ReadOnly);
    EXPECT_EQ(Refusals(r.e, true), (RefusalList{{RefusalOf::Link, addr, MemReply::ReadOnly}}));
    const std::vector<TDeviceRefusal> noted = DeviceRefusalsSince(r.e, 0, true);
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].sender, 0xBF1234);
}

// A read of the object-configuration memory brings each channel's configuration in, except one
// the installer edited and that is not yet written (states 16 and above): the image is older
// than the edit.
TEST(KernelMemory, ObjectMemoryReadKeepsConfigurationsNotYetWritten)
{
    const struct {
        int32_t state;
        bool kept;
    } cases[] = {{MemState::None, false},         {MemState::ReadRequested, false}, {MemState::Known, false},
                 {MemState::Reading, false},      {MemState::Read, false},          {MemState::Changed, true},
                 {MemState::ToWrite, true},       {MemState::Write, true},          {MemState::Writing, true},
                 {MemState::EraseRequested, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        Rig r;
        TZRF8Object *o = AddObject(r.e, 0);
        o->MemConfig = {0x05, 0x77};
        o->ObjType = 5;
        o->MemConfigState = c.state;
        // One record: its length, then the configuration's length and bytes.
        r.e.MemOBJ.Mem = {3, 2, 0x04, 0x11, 0, 0, 0, 0};
        r.e.MemOBJ.Length = 8;
        r.k.MemReadDone(&r.e, &r.e.MemOBJ, 0);
        EXPECT_EQ(o->MemConfig, c.kept ? (TBytes{0x05, 0x77}) : (TBytes{0x04, 0x11}));
        EXPECT_EQ(o->ObjType, c.kept ? 5 : 4);
        EXPECT_EQ(o->MemConfigState, c.kept ? c.state : MemState::Read);
    }
}

// The same through the engine: the memory read while a channel's edit waits leaves the edit,
// which the next write sends.
TEST(KernelMemory, EditedConfigurationIsWrittenAfterTheObjectMemoryRead)
{
    Rig r;
    TZRF8Object *o = AddObject(r.e, 0);
    o->MemConfig = {0x05, 0x77};
    o->ObjType = 5;
    o->MemConfigState = MemState::EraseRequested;
    r.e.MemOBJ.State = 1;
    r.login();
    ReadAll(r, 2, 8, 0, {3, 2, 0x04, 0x11, 0, 0, 0, 0});
    EXPECT_EQ(r.e.MemOBJ.State, 8);
    EXPECT_EQ(o->MemConfig, (TBytes{0x05, 0x77}));
    r.k.SetElementState(&r.e, 64, false);
    EXPECT_EQ(o->MemConfigState, MemState::ToWrite);
    r.next();
    EXPECT_EQ(r.last().data, (Bytes{0x00, 0x82, 0x05, 0x77}));
    r.ok({0x00, 0x82, 0x05, 0x77});
    EXPECT_EQ(o->MemConfigState, MemState::Read);
    EXPECT_EQ(o->MemConfig, (TBytes{0x05, 0x77}));
}

TEST(KernelMemory, EraseSendsTheGuardBytesAndReadsAgain)
{
    Rig r;
    r.e.MemLowBat.State = MemState::EraseRequested;
    r.login();
    EXPECT_EQ(r.last().data, (Bytes{0xA5, 0, 0, 0x5A, 0xC3, 0, 0}));
    r.ok({0xA5});
    EXPECT_EQ(r.e.MemLowBat.State, 2); // to be read again
    EXPECT_EQ(r.last().data, (Bytes{0x05, 0, 0}));
}

TEST(KernelMemory, EraseWithoutKeyFileIsRefused)
{
    Rig r;
    ClearRadioKeys();
    r.login();
    EXPECT_EQ(r.k.EraseMem(&r.e, 5), RADIO_NO_KEY);
    EXPECT_EQ(r.k.RqMsgType, 0);
}

TEST(KernelMemory, LinkRecordEraseAndLockedRecordOverwrite)
{
    Rig r;
    TBytes img(64, 0xFF);
    const TBytes rec1{0x11, 0x22, 0x33, 0x90, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    TBytes rec2 = rec1;
    rec2[0] = 0x12;
    std::copy(rec1.begin(), rec1.end(), img.begin());
    std::copy(rec2.begin(), rec2.end(), img.begin() + 16);
    r.e.MemTx.MemType = 7;
    r.e.MemTx.DataAllocType = 1;
    r.e.MemTx.Mem = img;
    r.e.MemTx.Length = 64;
    r.e.MemTx.State = 8;
    r.e.UpdateTxRecMem(-2, 0x4700);
    ASSERT_TRUE(r.e.PrvniTx && r.e.PrvniTx->Dalsi);
    TZRF8TxRec *a = r.e.PrvniTx, *b = r.e.PrvniTx->Dalsi;
    b->SetInDevice(0x40); // locked in the device
    r.login();
    b->State = TXREC_TOER;
    EXPECT_EQ(r.k.EraseTxRec(&r.e, a), 1);
    EXPECT_EQ(r.k.EraseTxRec(&r.e, b), -1); // one request at a time
    r.ok({}, 0x02);                         // the keep-alive's answer lets the request go
    ASSERT_EQ(r.last().type, 0x98);
    EXPECT_EQ(r.last().data, (Bytes{0x87, 0x00, 0x00}));
    r.ok({0x87, 0x00, 0x00});
    // The locked record is overwritten with 0xFF instead.
    ASSERT_EQ(r.last().data.size(), 19u);
    EXPECT_EQ(r.last().data[0], 0xE7);
    EXPECT_EQ(r.last().data[2], 0x11);
    EXPECT_EQ(r.last().data[3], 0xFF);
}

// A write or erasure of the link table counts as reaching the device once it is sent, before
// any answer: the device may take it though its answer never comes back (the link cut). Queued
// and not yet sent it does not, nor does a read of the table sent; a sent change covers only the
// slots it names.
TEST(KernelMemory, ALinkTableChangeIsStampedAsSentAnsweredOrNot)
{
    for (const bool erase : {true, false}) {
        SCOPED_TRACE(erase ? "erasure" : "write");
        Rig r;
        TBytes img(64, 0xFF);
        for (int slot = 0; slot < 2; ++slot) {
            const TBytes rec{0x11, 0x22, uint8_t(0x33 + slot), 0x81, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
            std::copy(rec.begin(), rec.end(), img.begin() + 16 * slot);
        }
        r.e.MemTx.MemType = 7;
        r.e.MemTx.DataAllocType = 1;
        r.e.MemTx.Mem = img;
        r.e.MemTx.Length = 64;
        r.e.MemTx.State = 8;
        r.e.UpdateTxRecMem(-2, 0x4700);
        ASSERT_TRUE(r.e.PrvniTx && r.e.PrvniTx->Dalsi);
        TZRF8TxRec *second = r.e.PrvniTx->Dalsi;
        const uint64_t mark = LinkTableMark(&r.e);
        r.login();
        if (erase) {
            EXPECT_EQ(r.k.EraseTxRec(&r.e, second), 1);
        } else {
            second->State = TXREC_TOWR;
            EXPECT_EQ(r.k.WriteTxRec(&r.e, second, 0), 0);
        }
        EXPECT_FALSE(LinkTableAnsweredSince(&r.e, mark, 0, 64)) << "stamped while only queued";
        r.ok({}, 0x02); // the keep-alive's answer lets the request go
        ASSERT_EQ(r.last().type, 0x98);
        ASSERT_GE(r.last().data.size(), 3u);
        EXPECT_EQ(r.last().data[0], erase ? 0x87 : 0xE7);
        EXPECT_EQ(r.last().data[2] & 0xF8, 0x10);
        // Sent, no answer yet: its slot is the device's now, the others are not.
        EXPECT_TRUE(LinkTableAnsweredSince(&r.e, mark, 16, 32));
        EXPECT_FALSE(LinkTableAnsweredSince(&r.e, mark, 0, 16));
        EXPECT_FALSE(LinkTableAnsweredSince(&r.e, mark, 32, 64));
    }

    // A read of the table sent (its state, then its first segment) changes nothing in the device.
    Rig r;
    r.e.MemTx.MemType = 7;
    r.e.MemTx.Mem.assign(64, 0xFF);
    r.e.MemTx.Length = 64;
    r.e.MemTx.State = 8;
    const uint64_t mark = LinkTableMark(&r.e);
    r.login();
    ASSERT_EQ(r.k.ReadMem(&r.e, MemID::Tx), 0);
    r.ok({}, 0x02);
    ASSERT_EQ(r.last().data, (Bytes{0x07, 0x00, 0x00}));
    r.ok({0x07, 0x00, 0x41, 0x00, 0x02});
    ASSERT_EQ(r.last().data.size(), 3u);
    EXPECT_EQ(r.last().data[0], 0x67);
    EXPECT_FALSE(LinkTableAnsweredSince(&r.e, mark, 0, 64));
}

// ---------------------------------------------------------------------------------------------
// Object commands

TEST(KernelObject, ReadConfigurationAndStateCommand)
{
    Rig r;
    TZRF8Object *o = AddObject(r.e, 2);
    r.login();
    ASSERT_EQ(r.k.OBJRead(o), 1);
    EXPECT_EQ(o->MemStateState, 1);
    r.ok({}, 0x02); // the keep-alive's answer lets the request go
    ASSERT_EQ(r.last().type, 0x94);
    EXPECT_EQ(r.last().data, (Bytes{0x02, 0x80}));
    r.ok({0x02, 0x83, 0x2A, 0x01, 0x02});
    EXPECT_EQ(o->MemConfigState, 8);
    EXPECT_EQ(o->ObjType, 0x2A);
    EXPECT_EQ(r.last().data, (Bytes{0x02, 0x00})); // then the state
    r.ok({0x02, 0x01, 0x05});
    EXPECT_EQ(o->MemStateState, 8);
    o->MemCMD = {1, 2, 3};
    o->MemStateState = 32;
    r.next();
    EXPECT_EQ(r.last().data, (Bytes{0x02, 0x03, 1, 2, 3}));
    r.ok({0x02, 0x02, 0x07, 0x08});
    EXPECT_EQ(o->MemState, (TBytes{7, 8}));
    EXPECT_EQ(o->MemStateState, 8);
    // A reply for another object index is ignored.
    o->MemStateState = 1;
    r.next();
    r.ok({0x03, 0x01, 0x09});
    EXPECT_EQ(o->MemState, (TBytes{7, 8}));
}

TEST(KernelObject, ScenesAndPriority)
{
    Rig r;
    TZRF8Object *o = AddObject(r.e, 0);
    o->SceneNum = 2;
    o->SceneRecSize = 1;
    o->Scene = {0x24FFFF10, 0x20000033};
    r.login();
    EXPECT_EQ(r.last().data, (Bytes{0x00, 0x41, 0x80}));
    EXPECT_EQ(o->Scene[0] >> 24, 0x22u);
    r.ok({0x00, 0x42, 0x80, 0x10});
    EXPECT_EQ(o->Scene[0], 0x08FFFF10u);
    EXPECT_EQ(r.last().data, (Bytes{0x00, 0x42, 0xE1, 0x33})); // write scene 1
    r.ok({0x00, 0x42, 0xE1, 0x33});
    EXPECT_EQ(o->Scene[1], 0x08FFFF33u);
    o->Priority = 0x01000000;
    r.next();
    EXPECT_EQ(r.last().data, (Bytes{0x00, 0xF0}));
    r.ok({0x00, 0xF1, 0x05});
    EXPECT_EQ(o->Priority, 0x0805FF05u);
    o->Priority = 0x20050F05;
    r.next();
    EXPECT_EQ(r.last().data, (Bytes{0x00, 0xF1, 0x05}));
    r.ok({0x00, 0xF2, 0x05, 0x0F});
    EXPECT_EQ(o->Priority, 0x08050F05u);
}

TEST(KernelObject, MultiObjectExchangeInTwoChunks)
{
    Rig r;
    r.e.FWAbleFnc = FW_ABLE_OBJ_MULTI;
    TZRF8Object *o0 = AddObject(r.e, 0);
    TZRF8Object *o1 = AddObject(r.e, 1);
    o0->MemStateState = 8;
    o1->MemStateState = 8;
    r.e.ObjMultiCmdCache = {0x80, 0x00, 0x81, 0x80};
    r.e.ObjMultiState = 32;
    r.login();
    ASSERT_EQ(r.last().data, (Bytes{0x80, 0x00, 0x81, 0x80}));
    EXPECT_EQ(r.e.ObjMultiState, 128);
    // Answer: [80 02 11 22] [81 82 33 44], first chunk of 3 bytes, 5 to follow.
    r.ok({0x81, 0x00, 0x80, 0x02, 0x11}, 5);
    EXPECT_EQ(r.e.ObjMultiState, 4);
    ASSERT_EQ(r.last().data, (Bytes{0xC1, 0x03}));
    r.ok({0x81, 0x03, 0x22, 0x81, 0x82, 0x33, 0x44}, 0);
    EXPECT_EQ(r.e.ObjMultiState, 8);
    EXPECT_EQ(o0->MemState, (TBytes{0x11, 0x22}));
    EXPECT_EQ(o1->MemConfig, (TBytes{0x33, 0x44}));
    EXPECT_EQ(o1->MemConfigState, 8);
}

TEST(KernelObject, TypedCommandLongerThanARequestIsRefused)
{
    // A command typed by hand announces up to 63 data bytes; a request holds fewer. Each kind
    // of command byte is refused whole, and nothing is written beyond the request.
    for (uint8_t command : {uint8_t(0x3F), uint8_t(0x7F), uint8_t(0xBF)}) {
        Rig r;
        TZRF8Object *o = AddObject(r.e, 0);
        Bytes typed(64, 0x5A);
        typed[0] = command;
        EXPECT_EQ(r.k.OBJSendCMD(o, -1, typed.data(), 0, int32_t(typed.size())), -1) << int(command);
        EXPECT_EQ(r.k.RqMsgType, 0) << int(command);
        EXPECT_EQ(r.k.LastPrvek, nullptr) << int(command);
    }
}

TEST(KernelObject, RefusedConfigurationWriteIsReadAgain)
{
    Rig r;
    TZRF8Object *o = AddObject(r.e, 0);
    o->MemConfig = {5, 6};
    o->MemConfigState = 32;
    r.login();
    EXPECT_EQ(r.last().data, (Bytes{0x00, 0x82, 5, 6}));
    r.ok({0x00}, 0x8E);
    EXPECT_EQ(r.last().data, (Bytes{0x00, 0x80}));
    EXPECT_EQ(o->MemConfigState, 4);
    // Noted, and the read back that follows does not clear it.
    r.ok({0x00, 0x82, 5, 7});
    EXPECT_EQ(o->MemConfig, (TBytes{5, 7}));
    EXPECT_EQ(o->MemConfigState, MemState::Read);
    EXPECT_EQ(Refusals(r.e, true), (RefusalList{{RefusalOf::ChannelConfig, 0, MemReply::ReadOnly}}));

    // A read refused: noted, unless the device says it has no such channel.
    for (const int32_t status : {MemReply::NotFound, MemReply::NotSupported}) {
        o->MemConfigState = MemState::ReadRequested;
        r.next();
        ASSERT_EQ(r.last().data, (Bytes{0x00, 0x80}));
        r.ok({0x00}, uint8_t(status));
        EXPECT_EQ(o->MemConfigState, MemState::None);
    }
    EXPECT_EQ(Refusals(r.e, false), (RefusalList{{RefusalOf::ChannelConfig, 0, MemReply::NotSupported}}));
}

// A scene, a priority or a joint command to several channels that the device refuses: the scene
// and the priority are cleared as before and, like every refusal, noted (a write or a read by the
// command sent) until the device takes the next one; a read the device answers that it has no such
// scene or priority is no refusal. A joint command refused as a whole is noted as the exchange's,
// one of its commands refused in the answer as that channel's.
TEST(KernelObject, RefusedScenesPrioritiesAndJointCommandsAreNoted)
{
    Rig r;
    TZRF8Object *o = AddObject(r.e, 0);
    TZRF8Object *o1 = AddObject(r.e, 1);
    o->SceneNum = 3;
    o->SceneRecSize = 2;
    o->Scene = {0x08FF1234, 0x20FF5678, 0x01FFFFFF};
    r.login();
    ASSERT_EQ(r.last().data, (Bytes{0x00, 0x43, 0xE1, 0x56, 0x78})); // scene 1 written
    r.ok({0x00}, 0x8E);
    EXPECT_EQ(o->Scene[1], 0u);
    ASSERT_EQ(r.last().data, (Bytes{0x00, 0x41, 0x42})); // then scene 2 read
    r.ok({0x00}, 0xB0);
    EXPECT_EQ(o->Scene[2], 0u);
    EXPECT_EQ(Refusals(r.e, true), (RefusalList{{RefusalOf::Scene, 1, MemReply::ReadOnly}}));
    EXPECT_EQ(Refusals(r.e, false), (RefusalList{{RefusalOf::Scene, 2, MemReply::NotSupported}}));
    // Taken and answered the next time: the notes go.
    o->Scene[1] = 0x20FF5678;
    o->Scene[2] = 0x01FFFFFF;
    r.next();
    r.ok({0x00, 0x43, 0xE1, 0x56, 0x78});
    r.ok({0x00, 0x43, 0x42, 0x9A, 0xBC});
    EXPECT_EQ(o->Scene[2], 0x08FF9ABCu);
    EXPECT_TRUE(Refusals(r.e, true).empty());
    EXPECT_TRUE(Refusals(r.e, false).empty());
    // "Not found" to a scene read: the device has no such scene.
    o->Scene[2] = 0x01FFFFFF;
    r.next();
    r.ok({0x00}, 0x8F);
    EXPECT_TRUE(Refusals(r.e, false).empty());

    // The second channel's priority, set and read.
    o1->Priority = 0x20050000;
    r.next();
    ASSERT_EQ(r.last().data, (Bytes{0x01, 0xF1, 0x05}));
    r.ok({0x01}, 0x8E);
    EXPECT_EQ(o1->Priority, 0xFFFFu);
    o1->Priority = 0x01000000;
    r.next();
    ASSERT_EQ(r.last().data, (Bytes{0x01, 0xF0}));
    r.ok({0x01}, 0xB0);
    EXPECT_EQ(o1->Priority, 0xFFFFu);
    EXPECT_EQ(Refusals(r.e, true), (RefusalList{{RefusalOf::Priority, 1, MemReply::ReadOnly}}));
    EXPECT_EQ(Refusals(r.e, false), (RefusalList{{RefusalOf::Priority, 1, MemReply::NotSupported}}));
    o1->Priority = 0x01000000;
    r.next();
    r.ok({0x01, 0xF1, 0x03});
    EXPECT_EQ(o1->Priority, 0x0803FF03u);
    EXPECT_TRUE(Refusals(r.e, false).empty());

    // A joint command refused as a whole: abandoned, the first channel's state read again.
    r.e.FWAbleFnc = FW_ABLE_OBJ_MULTI;
    o->MemStateState = MemState::Read;
    o1->MemStateState = MemState::Read;
    r.e.ObjMultiCmdCache = {0x80, 0x00, 0x81, 0x80};
    r.e.ObjMultiState = MemState::ToWrite;
    r.next();
    ASSERT_EQ(r.last().data, (Bytes{0x80, 0x00, 0x81, 0x80}));
    r.ok({0x80}, 0xB0);
    EXPECT_EQ(r.e.ObjMultiState, MemState::None);
    EXPECT_EQ(r.last().data, (Bytes{0x00, 0x00}));
    r.ok({0x00, 0x01, 0x05});
    EXPECT_EQ(Refusals(r.e, true), (RefusalList{{RefusalOf::Priority, 1, MemReply::ReadOnly},
                                                {RefusalOf::JointCommand, -1, MemReply::NotSupported}}));
    // Taken, but the second channel's command refused in the answer.
    r.e.ObjMultiCmdCache = {0x80, 0x00, 0x81, 0x80};
    r.e.ObjMultiState = MemState::ToWrite;
    r.next();
    r.ok({0x81, 0x00, 0x80, 0x01, 0x07, 0xC1, 0x8E}, 0);
    EXPECT_EQ(r.e.ObjMultiState, MemState::Read);
    EXPECT_EQ(o->MemState, (TBytes{0x07}));
    EXPECT_EQ(Refusals(r.e, true), (RefusalList{{RefusalOf::Priority, 1, MemReply::ReadOnly},
                                                {RefusalOf::JointCommand, 1, MemReply::ReadOnly}}));
    // All of it taken the next time.
    r.e.ObjMultiCmdCache = {0x80, 0x00, 0x81, 0x80};
    r.e.ObjMultiState = MemState::ToWrite;
    r.next();
    r.ok({0x81, 0x00, 0x80, 0x01, 0x07, 0x81, 0x81, 0x01}, 0);
    EXPECT_EQ(Refusals(r.e, true), (RefusalList{{RefusalOf::Priority, 1, MemReply::ReadOnly}}));
}

// A typed command the device refuses (a driver command of a DALI channel, say) is over with the
// refusal: the channel's state is read again and the command is not left in the buffer, where it
// would keep the channel busy and go out again in place of the channel's next state command.
TEST(KernelObject, ARefusedTypedCommandIsNotLeftBehind)
{
    Rig r;
    TZRF8Object *o = AddObject(r.e, 0);
    o->CMD = {4, 0xFE, 0x21, 0x01, 0xA0};
    o->MemStateState = MemState::ToWrite;
    r.login();
    ASSERT_EQ(r.last().data, (Bytes{0x00, 0x04, 0xFE, 0x21, 0x01, 0xA0}));
    r.ok({0x00}, 0xB0);
    ASSERT_EQ(r.last().data, (Bytes{0x00, 0x00})); // the state read again
    EXPECT_TRUE(o->CMD.empty());
    r.ok({0x00, 0x01, 0x05});
    EXPECT_EQ(o->MemStateState, MemState::Read);
    EXPECT_EQ(Refusals(r.e, true), (RefusalList{{RefusalOf::ChannelState, 0, MemReply::NotSupported}}));

    // The channel's next state command goes out as itself.
    o->MemCMD = {0x07};
    o->MemStateState = MemState::ToWrite;
    r.next();
    EXPECT_EQ(r.last().data, (Bytes{0x00, 0x01, 0x07}));
}

// ---------------------------------------------------------------------------------------------
// Diagnostic log

TEST(DiagLog, SampleAddressingAndBrokenHeaders)
{
    TZRF8Kernel k; // makes the registry
    TZrf8DiagLog *reg = DiagLogRegistry();
    ASSERT_TRUE(reg);
    TZRF8Element e;
    TZrf8DiagLogData *d = reg->DiagLogDataAdd(&e);
    auto set = [&](int ringSize, int count, int countMax, int delay, int wr, int trig, int state) {
        TBytes m(size_t(40 + ringSize), 0);
        m[0] = 0x10;
        m[1] = 0x12;
        m[10] = uint8_t(countMax);
        m[11] = uint8_t(countMax >> 8);
        m[12] = uint8_t(delay);
        m[16] = uint8_t(count);
        m[19] = uint8_t(state);
        m[26] = uint8_t(ringSize);
        m[27] = uint8_t(ringSize >> 8);
        m[28] = uint8_t(wr);
        m[30] = uint8_t(trig);
        for (int i = 0; i < ringSize; ++i)
            m[size_t(40 + i)] = uint8_t(i);
        d->DiagLogMem.Mem = m;
        d->DiagLogMem.Length = int32_t(m.size());
        d->FinMemSize = int32_t(m.size());
    };
    set(8, 4, 4, 0, 6, 0, 4); // full ring: starts at the write offset
    EXPECT_EQ(d->SampleSize(), 2);
    EXPECT_EQ(d->GetSampleValue(0, 0, true), 6);
    EXPECT_EQ(d->GetSampleValue(1, 1, true), 1); // wrapped
    set(8, 2, 4, 2, 0, 2, 2);                    // stopped early with a delay of 2: 2 - 4 wraps to 6
    EXPECT_EQ(d->GetSampleValue(0, 0, true), 6);
    EXPECT_EQ(d->GetSampleValue(2, 0, true), 0); // beyond the results
    set(0, 3, 4, 0, 0, 0, 2);                    // ring size 0: no samples, no division
    EXPECT_EQ(d->GetSampleValue(1, 0, false), 0);
    EXPECT_EQ(TZrf8DiagLogShow(d).ValueRowCount, 0);
    set(8, 4, 4, 200, 0, 0, 2); // a delay larger than the ring
    EXPECT_GE(d->GetSampleValue(1, 0, true), 0);

    // While the sampler runs, a full read delivers only the header.
    set(8, 4, 4, 0, 0, 0, 0x80);
    d->FinMemSize = 0;
    d->DiagLogMem.AAddr = 48;
    reg->OnMemDataRead(&e, &d->DiagLogMem);
    EXPECT_EQ(d->FinMemSize, 40);
    EXPECT_EQ(reg->GetMemPtr(&e), &d->DiagLogMem);
    EXPECT_EQ(k.GetMemPtr(&e, 9), &d->DiagLogMem);
}

TEST(DiagLog, MemoryNineThroughTheEngine)
{
    Rig r;
    TZrf8DiagLog *reg = DiagLogRegistry();
    ASSERT_TRUE(reg);
    TZrf8DiagLogData *d = reg->DiagLogDataAdd(&r.e);
    ASSERT_EQ(reg->ReadData(false), 0);
    EXPECT_EQ(r.k.SetElementState(&r.e, -1, false) & 1, 1); // memory 9 enters the element state
    r.login();
    ASSERT_EQ(r.last().data, (Bytes{0x09, 0, 0}));
    // Header and a ring of 16 bytes: 56 bytes, read whole while the sampler is stopped.
    Bytes img(56, 0);
    img[0] = 0x10;
    img[1] = 0x12;
    img[10] = 8;  // count max
    img[16] = 8;  // results
    img[19] = 4;  // FIN
    img[26] = 16; // ring size
    for (int i = 0; i < 16; ++i)
        img[size_t(40 + i)] = uint8_t(0xA0 + i);
    r.ok({0x09, 0x00, 0x38 | 3, 0, 1, 0, 0});
    for (int guard = 0; guard < 5 && r.last().data[0] == 0x49; ++guard) {
        const Bytes &q = r.last().data;
        const int a = q[1] * 256 + (q[2] & 0xF8), k = q[2] & 7;
        Bytes rep{q[0], q[1], q[2]};
        for (int i = a; i < std::min(a + (k + 1) * 8, 56); ++i)
            rep.push_back(img[size_t(i)]);
        r.ok(rep);
    }
    EXPECT_EQ(d->DiagLogMem.State, 8);
    EXPECT_TRUE(d->WholeRingRead());
    EXPECT_EQ(d->GetSampleValue(0, 1, true), 0xA1);
    EXPECT_TRUE(reg->Processing());
    EXPECT_EQ(d->DiagLogCmd[0], 0x10);
    EXPECT_EQ(d->AState, DiagLog::ActDone);

    // A command: 32 bytes from address 0, the buffer's first 25 bytes and zeros.
    reg->SendCommand(DiagLog::CmdStart);
    r.next();
    ASSERT_EQ(r.last().data[0], 0xE9);
    ASSERT_EQ(r.last().data.size(), 35u);
    EXPECT_EQ(r.last().data[3], 0x10);
    EXPECT_EQ(r.last().data[3 + 18], 0x80); // command word 0x00800000, little-endian
    EXPECT_EQ(Bytes(r.last().data.begin() + 3 + 25, r.last().data.end()), Bytes(7, 0));
}

TEST(DiagLog, DeveloperTextShowsHeaderCommandAndFilter)
{
    TManualClock clock;
    SetClock(&clock);
    {
        TZRF8Kernel k; // makes the registry
        TZrf8DiagLog *reg = DiagLogRegistry();
        ASSERT_TRUE(reg);
        EXPECT_EQ(reg->GetDebugString(), QStringLiteral("[DISABLED] --none--"));

        TZRF8Element e;
        e.ID = 0x0A1B2C;
        TZrf8DiagLogData *d = reg->DiagLogDataAdd(&e);
        reg->SetEnabled(true);
        TBytes m(48, 0);
        m[0] = 0x10;
        m[1] = 0x12;
        m[8] = 0x08; // synchronised sampling, code 8
        m[9] = 0xFF;
        m[10] = 4;    // 4 samples ...
        m[11] = 0xC0; // ... and filter 0xC
        m[12] = 1;    // trigger delay
        m[13] = 0x05;
        m[14] = 0x7F;
        m[15] = 0x21; // (VAL1 > VMax)
        m[16] = 4;    // results
        m[19] = 4;    // FIN
        m[20] = 0xE8; // age 1000 ms
        m[21] = 0x03;
        m[24] = 50;   // next sample in 50 ms
        m[26] = 8;    // ring of 8 bytes
        m[28] = 2;    // write offset
        m[30] = 6;    // trigger offset
        m[32] = 0x17; // current values
        m[33] = 0xBB;
        for (int i = 0; i < 8; ++i)
            m[size_t(40 + i)] = uint8_t(0xA0 + i);
        d->DiagLogMem.Mem = m;
        d->DiagLogMem.Length = 48;
        d->DiagLogMem.DataSize = 3;
        d->DiagLogMem.State = MemState::Read;
        d->DiagLogMem.ReadDate = clock.now();
        d->FinMemSize = 48;
        d->AState = DiagLog::ActReadAll;
        EXPECT_TRUE(reg->Processing()); // the configuration goes into the command buffer
        reg->SendCommand(DiagLog::CmdStart);
        d->DiagLogMem.State = MemState::Read; // as if the write had been confirmed
        d->FinMemSize = 48;

        const QStringList lines = reg->GetDebugString().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 9) << reg->GetDebugString().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("[ENABLED][0]Dev: 0A1B2C  AState:32[ToWrite]"));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("DiagLogMem:0x0033(48),S=8[Read], RDT=")))
            << lines[1].toStdString();
        EXPECT_FALSE(lines[1].contains(QLatin1Char('-'))); // read just now: the time alone
        EXPECT_EQ(lines[2],
                  QStringLiteral("D= 10120000 00000000 08FF04C0 01057F21 04000004 E8030000 32000800 02000600.."));
        EXPECT_EQ(lines[3], QStringLiteral("LS=17 BB 00 00 00 00 00 00"));
        EXPECT_EQ(lines[4], QStringLiteral("Sample[0,1,2]=A2A3,A4A5,A6A7"));
        EXPECT_EQ(lines[5], QStringLiteral("ST:65288ms(SYNC=8), 4x2B, TRIG:21h,05h..7Fh,delay:1x, STATE:FIN"));
        EXPECT_EQ(lines[6],
                  QStringLiteral("RES:4x (Read:4),TriggerOffset:+6,SampleWriteOffset:2/8,Age:1000ms,NextSample:50ms"));
        EXPECT_EQ(lines[7], QStringLiteral("DiagLogCmd:0x00800000, D= 10120000 00000000 08FF04C0 01057F21 00008000 "
                                           "00000000 00000000 00000000"));
        EXPECT_EQ(lines[8], QStringLiteral("dbgUSART2filter(0xC):[DIAGLOG][DALIRX]"));

        // A read older than half a day shows its date too.
        clock.advance(13 * 3600 * 1000);
        EXPECT_TRUE(reg->GetDebugString().split(QLatin1Char('\n'))[1].contains(QLatin1Char('-')));
    }
    SetClock(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Retransmission IDs and information lines

TEST(KernelInfo, RetransmissionWordReadAsGroupRetransmitterAndActive)
{
    struct Case {
        const char *name;
        int32_t set;
        int32_t id;
        int32_t retr;
        const char *text;
    };
    const Case cases[] = {
        {"group 5, second retransmitter", 0x4200AA, 0x123456, 0x4200AA, "RT2 0x0005 [1]"},
        {"group 2047, third retransmitter", 0x42FFF4, 0x123456, 0x42FFF4, "RT2 0x07FF [2]"},
        {"group 1, retransmitter bits 11", 0x420038, 0x123456, 0x420038, "RT2 0x0001 [-]"},
        {"factory, ID bits 20-19 = 01", 0x420000, 0xA9B2C3, 0x42C32A, "RT2 0x0619 [1]"},
        {"factory, ID bits 20-19 = 00", 0x420000, 0x012345, 0x424521, "RT2 0x0229 [0]"},
        {"factory, ID bits 20-19 = 11", 0x420000, 0x1F0001, 0x4201F4, "RT2 0x000F [2]"},
        {"inactive (bits 23-22 = 10)", 0x8200AA, 0x123456, 0, "-"},
        {"both activity bits", 0xC200AA, 0x123456, 0, "-"},
        {"bits 17-16 not 10", 0x4100AA, 0x123456, 0, "-"},
        {"nothing stored", 0, 0x123456, 0, "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t r = TZRF8Kernel::GetRetrID(c.set, c.id);
        EXPECT_EQ(r, c.retr);
        EXPECT_EQ(TZRF8Kernel::GetRetrIDText(r), QString::fromLatin1(c.text));
    }
    // The factory choice is the one the element derives for itself.
    TZRF8Element e;
    e.ID = 0xA9B2C3;
    e.FWAbleFnc = 0x200;
    e.MemBase.Mem.assign(32, 0);
    e.MemBase.Length = 32;
    e.MemBase.Mem[29] = 0x42;
    EXPECT_EQ(TZRF8Kernel::GetRetrID(0x420000, e.ID), e.GetRetrID(false, -1));
}

TEST(KernelInfo, ElementAndObjectLines)
{
    Rig r;
    r.e.ObjNum = 1;
    r.e.IDNum = 2;
    r.e.MemBase.Mem.assign(40, 0);
    r.e.MemBase.Length = 40;
    r.e.MemBase.Mem[28] = 7;    // device group
    r.e.MemBase.Mem[20] = 0x8C; // run time 36000 tenths: one hour
    r.e.MemBase.Mem[21] = 0xA0;
    r.e.MemBase.Mem[23] = 150; // 15 s since the last activity
    r.e.MemBase.State = MemState::Read;
    r.e.MemConfig.Length = 104;
    r.e.MemConfig.State = MemState::Known;
    TBytes img(32, 0xFF);
    const TBytes rec{0x11, 0x22, 0x33, 0x90, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(rec.begin(), rec.end(), img.begin());
    r.e.MemTx.MemType = 7;
    r.e.MemTx.DataAllocType = 1;
    r.e.MemTx.Mem = img;
    r.e.MemTx.Length = 32;
    r.e.MemTx.State = 8;
    r.e.UpdateTxRecMem(-2, 0x4700);
    ASSERT_TRUE(r.e.PrvniTx);

    QStringList memo;
    r.k.GetElementInfo(&r.e, memo);
    const QString all = memo.join(QLatin1Char('\n'));
    EXPECT_EQ(memo.value(0), QStringLiteral("ID: 1A2B3C"));
    EXPECT_TRUE(memo.contains(QStringLiteral("DG: 7"))) << all.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("IDNUM: 2")));
    EXPECT_TRUE(memo.contains(QStringLiteral("OBJNUM: 1")));
    EXPECT_TRUE(memo.contains(QStringLiteral("RunTime: 1:00:00"))) << all.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("ActTime: 15.0"))) << all.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Mem0 S:8[Read] Size:40")));
    EXPECT_TRUE(memo.contains(QStringLiteral("Mem1 S:2[Known] Size:104")));
    EXPECT_TRUE(
        memo.contains(QStringLiteral("Tx 0(0000) - S:%1 D:11223390000000010000000000000000").arg(r.e.PrvniTx->State)))
        << all.toStdString();

    // Without a base memory the times are left out rather than read from nothing.
    TZRF8Element bare;
    bare.MemBase.Mem.clear();
    bare.MemBase.Length = 0;
    QStringList memo2;
    r.k.GetElementInfo(&bare, memo2);
    EXPECT_FALSE(memo2.join(QLatin1Char('\n')).contains(QStringLiteral("RunTime")));
    r.k.GetElementInfo(nullptr, memo2); // nothing, no crash

    TZRF8Object *o = AddObject(r.e, 0);
    o->ObjType = 0x2A;
    o->MemConfig = {0x2A, 0x80};
    o->MemConfigState = MemState::Read;
    o->MemState = {0x01};
    o->MemStateState = MemState::ReadRequested;
    QStringList obj;
    TZRF8Kernel::GetObjInfo(o, obj);
    EXPECT_EQ(obj,
              (QStringList{QStringLiteral("SOI: 0"), QStringLiteral("Type: 42"),
                           QStringLiteral("MemState: 1[Present] D:01"), QStringLiteral("MemConfig: 8[Read] D:2A80")}));
}
