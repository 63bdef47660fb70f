// Command engine: session, login chain, sending, reply handling, timer tick and scheduler.
#include "engine/CommandEngine.h"

#include "radio/PacketSecurity.h"
#include "base/LanguageTexts.h"
#include "base/GuardEvent.h"
#include "base/Services.h"
#include "model/DeviceAnswer.h"
#include "model/SubChannel.h"
#include "model/LinkRecord.h"
#include "model/DiagnosticLog.h"
#include "base/LogCategories.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

bool IsHexText(const QString &s)
{
    for (QChar c : s)
        if (!c.isDigit() && !(c.toUpper() >= QChar('A') && c.toUpper() <= QChar('F')))
            return false;
    return !s.isEmpty();
}

// A valid master key text: 32 hex digits, "-", 12 hex digits.
bool ParseMasterKey(const QString &text, uint8_t key[16], QString &pass)
{
    if (text.size() != 45 || text.at(32) != QChar('-'))
        return false;
    const QString k = text.left(32), p = text.mid(33);
    if (!IsHexText(k) || !IsHexText(p))
        return false;
    for (int i = 0; i < 16; ++i)
        key[i] = uint8_t(k.mid(2 * i, 2).toUInt(nullptr, 16));
    pass = p.toUpper();
    return true;
}

// What the debug log says about a command: its type and the bytes after the counter, except for
// the session family, whose bytes carry passwords and keys: of those only the command's code.
QString CommandForLog(uint8_t type, const uint8_t *data, int32_t length)
{
    QString t = QStringLiteral("type %1h").arg(type, 2, 16, QChar('0'));
    if (length < 9)
        return t;
    if ((type & 0xFC) == KernelCmd::Session)
        return t + QStringLiteral(" code %1").arg(data[9]);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 9), length - 8);
    return t + QStringLiteral(" data ") + QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

TZRF8Kernel::TZRF8Kernel(const QString &)
{
    InitZRF8Message(LastCmdMsg);
    if (!DiagLogRegistry())
        CreateDiagLogRegistry();
}

TZRF8Kernel::~TZRF8Kernel()
{
    StopTimer();
    FreeDiagLogRegistry();
}

void TZRF8Kernel::StartTimer()
{
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { ProcessTimerTimer(); });
    }
    timerWanted_ = true;
    TimerFollowSession();
}

void TZRF8Kernel::StopTimer()
{
    timerWanted_ = false;
    if (timer_)
        timer_->stop();
}

bool TZRF8Kernel::TimerActive() const { return timer_ && timer_->isActive(); }

void TZRF8Kernel::TimerFollowSession()
{
    if (timerWanted_ && timer_ && LastPrvek && !timer_->isActive())
        timer_->start(TimerInterval);
}

bool TZRF8Kernel::IsErrorState(TCMDIState s)
{
    return s == stCMDILost || s == stCMDINoBaseID || s == stCMDIDeviceLock || s == stCMDIActiveMenu ||
           s == stCMDIBadPass;
}

// ---------------------------------------------------------------------------------------------
// Element state

int32_t TZRF8Kernel::ElementStateTransform(int32_t state, int32_t NewState)
{
    switch (NewState) {
    case 0:
        return MemState::None;
    case ElementRq::Read:
        return MemState::ReadRequested;
    case ElementRq::Init:
        return state != MemState::None ? MemState::Changed : MemState::None;
    case ElementRq::Write:
        return (state == MemState::Changed || state == MemState::Writing) ? MemState::ToWrite : state;
    case ElementRq::WriteAll:
        return (state == MemState::Read || state == MemState::Changed || state == MemState::Writing ||
                state == MemState::EraseRequested)
                   ? MemState::ToWrite
                   : state;
    case ElementRq::Reconnect:
        return state == MemState::Writing   ? MemState::ToWrite
               : state == MemState::Reading ? MemState::ReadRequested
                                            : state;
    default:
        return state;
    }
}

int32_t TZRF8Kernel::SetElementState(TZRF8Element *APrvek, int32_t NewState, bool AutoLogin)
{
    if (!APrvek || APrvek->IsVirtualDevice())
        return 0;
    int32_t r = 0;
    if (APrvek->TxMemAble())
        r |= APrvek->SetTxRecMemState(NewState, tmsNone);

    for (int32_t m = 0; m <= MemID::DiagLog; ++m) {
        TZRF8Mem *mem = GetMemPtr(APrvek, m);
        if (!mem)
            continue;
        if (m != MemID::DiagLog) {
            if (NewState == ElementRq::Init)
                mem->State = (mem->State != MemState::None && mem->Length != 0 && !mem->Mem.empty()) ? MemState::Changed
                                                                                                     : MemState::None;
            else if (NewState == ElementRq::WriteAll && (m == MemID::OBJ || m == MemID::Scene || m == MemID::Servis))
                ;
            else if (NewState >= 0)
                mem->State = ElementStateTransform(mem->State, NewState);
        }
        r |= mem->State;
    }

    if (APrvek->Objects && ObjMultiAble(APrvek) && APrvek->ObjMultiState != MemState::None)
        r |= APrvek->ObjMultiState;

    for (TZRF8Object *o = APrvek->Objects; o; o = o->Dalsi) {
        int32_t os = 0;
        if (NewState >= 0)
            o->MemConfigState = ElementStateTransform(o->MemConfigState, NewState);
        os |= o->MemConfigState;
        if (NewState >= 0 && NewState != ElementRq::WriteAll)
            o->MemStateState = ElementStateTransform(o->MemStateState, NewState);
        os |= o->MemStateState;
        for (uint32_t &sc : o->Scene) {
            int32_t s = int32_t(sc >> 24);
            if (NewState >= 0)
                s = ElementStateTransform(s, NewState) & 0xFF;
            sc = (uint32_t(s) << 24) | (sc & 0xFFFFFF);
            os |= (s >= 0x20 && s <= 0x2F) ? MemState::ToWrite : s;
        }
        if (o->Priority != 0xFFFF && APrvek->PriorityAble(o->Index) > 0) {
            int32_t s = int32_t(o->Priority >> 24);
            if (NewState >= 0 && NewState != ElementRq::WriteAll)
                s = ElementStateTransform(s, NewState) & 0xFF;
            o->Priority = (uint32_t(s) << 24) | (o->Priority & 0xFFFFFF);
            os |= s;
        }
        o->LastObjectState = os;
        r |= os;
    }
    if (APrvek->HesloRqSet)
        r |= MemState::ToWrite;

    if (IsErrorState(APrvek->CMDIState) && (NewState == ElementRq::Read || NewState == ElementRq::Write ||
                                            NewState == ElementRq::WriteAll || NewState == ElementRq::Reconnect)) {
        APrvek->CMDIState = stCMDIOff;
        // The device may be tried again: its state shows so, and a resting element pass wakes.
        APrvek->ZmenaZobrazeni = true;
    }
    if (r != APrvek->LastElementState) {
        APrvek->LastElementState = r;
        APrvek->ZmenaZobrazeni = true;
    }
    if (AutoLogin && APrvek->CMDIMode != CMDIModes::TxOnly && !LastPrvek && RqMsgType == 0 && RqDataLength == 0 &&
        !IsErrorState(APrvek->CMDIState) && (r & 0x63) != 0)
        Login(APrvek, true);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Session

int32_t TZRF8Kernel::SetLastPrvek(TZRF8Element *APrvek)
{
    if (LastPrvek || !APrvek || APrvek->IsVirtualDevice())
        return -1;
    RqMsgType = 0;
    RqDataLength = 0;
    LastCMDReplyTime = 0;
    LastRec = nullptr;
    LastObj = nullptr;
    LastCMDAtt = 0;
    LastErrNoBaseIDCount = 0;
    LoginState = lsDisconnect;
    AutoLogout = true;
    APrvek->Lock++;
    LastCMDTime = Clock().now();
    LastCMDTimeMs = Clock().msec();
    LastPrvek = APrvek;
    TimerEnabled = true;
    TimerFollowSession();
    return 0;
}

int32_t TZRF8Kernel::ClearLastPrvek(TCMDIState ACMDIState)
{
    TZRF8Element *e = LastPrvek;
    LastPrvek = nullptr;
    RqMsgType = 0;
    RqDataLength = 0;
    LastCMDReplyTime = 0;
    LastRec = nullptr;
    LastObj = nullptr;
    LastCMDAtt = 0;
    LastErrNoBaseIDCount = 0;
    LoginState = lsDisconnect;
    AutoLogout = true;
    // A transfer cut off with the session is over: the memory keeps its state (reading or
    // writing, which a reconnect turns into a new request), but no longer holds the gate
    // that admits one memory at a time.
    LastMemActive = -1;
    linkDownSinceMs_ = 0;
    if (e) {
        qCDebug(lcEngine).noquote() << "session" << IDToStr(e->ID) << "ends, state" << int(ACMDIState);
        // The windows waiting for the device learn that their work was not answered.
        NoteSessionFailed(e, NoAnswerOfSession(ACMDIState));
        e->CMDIState = ACMDIState;
        e->Unlock();
        if (OnChange)
            OnChange(this, KernelChange::Session, e);
    }
    return 0;
}

int32_t TZRF8Kernel::Login(TZRF8Element *APrvek, bool AAutoLogout)
{
    if (!APrvek || (LastPrvek != APrvek && SetLastPrvek(APrvek) < 0))
        return -1;
    LoginState = lsLoginHeslo;
    AutoLogout = AAutoLogout;
    APrvek->CMDIState = stCMDILogin;
    LastCMDAtt = 0;
    const int32_t r = SendCmd();
    if (OnChange)
        OnChange(this, KernelChange::Session, APrvek);
    return r >= 0 ? 1 : -1;
}

int32_t TZRF8Kernel::Logout(TZRF8Element *APrvek)
{
    if (!APrvek || APrvek != LastPrvek)
        return -1;
    if (LoginState == lsDisconnect || LoginState == lsError)
        return 2;
    LoginState = lsLogout;
    AutoLogout = true;
    RqMsgType = 0;
    RqDataLength = 0;
    LastCMDAtt = 0;
    return SendCmd() >= 0 ? 1 : -1;
}

void TZRF8Kernel::LogoutNow()
{
    LastMemActive = -1;
    LastRec = nullptr;
    LastObj = nullptr;
    LoginState = lsLogout;
    LastCMDAtt = 0;
    SendCmd();
}

void TZRF8Kernel::WarnFirstPassword(TZRF8Element *APrvek)
{
    // With no password in force the change travels under a key that holds only public values.
    Prompt().Ask(TPromptKind::Warning, LngTextDef("Kernel/FirstPassCaption", QStringLiteral("Password")),
                 LngTextDef("Kernel/FirstPassWarning",
                            QStringLiteral("The device %1 has no password yet: the new password is sent under a "
                                           "key that anyone listening can build."))
                     .replace(QStringLiteral("%1"), IDToStr(APrvek->ID)),
                 TPromptAnswer::Ok);
}

int32_t TZRF8Kernel::ChangePass(TZRF8Element *APrvek, const QString &OldPass, const QString &NewPass)
{
    if (!APrvek)
        return -1;
    APrvek->Heslo = OldPass;
    APrvek->HesloNew = NewPass;
    APrvek->HesloRqSet = true;
    if (OldPass.isEmpty() && !NewPass.isEmpty())
        WarnFirstPassword(APrvek);
    return 0;
}

int32_t TZRF8Kernel::SendDbgCmd(TZRF8Element *APrvek, int32_t AMsgType, const uint8_t *AData, int32_t ADataLength)
{
    if (!APrvek || ADataLength <= 0 || !AData || (LastPrvek && LastPrvek != APrvek) || RqMsgType != 0)
        return -1;
    if (ADataLength + 8 > MsgMaxLen)
        return -1;
    const bool idle = !LastPrvek;
    if (idle && SetLastPrvek(APrvek) < 0)
        return -1;
    QueueRequest(AMsgType, AData, ADataLength);
    if (idle)
        return Login(APrvek, true) > 0 ? 1 : -1;
    if (LoginState == lsConnect && LastCMDReplyTime <= 0)
        SendCmd();
    return 1;
}

void TZRF8Kernel::QueueRequest(int32_t type, const uint8_t *data, int32_t len)
{
    // Cleared first: no byte of an earlier request may travel with this one.
    std::memset(RqData, 0, sizeof(RqData));
    len = std::clamp(len, 0, kRqSize);
    if (data && len > 0)
        std::memcpy(RqData, data, size_t(len));
    RqMsgType = type;
    RqDataLength = len;
}

void TZRF8Kernel::EndSession(TCMDIState state) { ClearLastPrvek(state); }

void TZRF8Kernel::SetCmdError(TZRF8Element *APrvek, TCMDIState state, const QString &detail)
{
    if (APrvek && APrvek->CfgPlus)
        APrvek->CfgPlus->SetValue(CfgPlusCode::CMDIError, int32_t(state), detail);
}

void TZRF8Kernel::SessionFailed()
{
    if (OnData && LastPrvek)
        OnData(this, LastPrvek, -1, RqData, RqDataLength);
}

// ---------------------------------------------------------------------------------------------
// Sending

int32_t TZRF8Kernel::SendCmd()
{
    TZRF8Element *e = LastPrvek;
    if (!e)
        return -1;
    TZRF8Message &m = LastCmdMsg;
    std::memset(m.MsgData, 0, sizeof(m.MsgData));
    m.RouteState = 0;
    m.RID.Clear();
    m.DevID = uint32_t(e->ID) & 0xFFFFFF;
    m.ReplyTimeout = 255;
    m.DecodeState = 0;
    uint8_t *d = m.MsgData;
    TPassBytes pass{};
    int32_t L = 0;
    uint8_t type = 0x90;
    uint16_t cmdi = LastCMDI;

    if (LoginState == lsConnect) {
        if (!SessionRequestTelegram(e, d, L, type, pass))
            return -1;
        cmdi = LastCMDI;
    } else {
        LoginTelegram(e, d, L, type, pass, cmdi);
    }
    d[0] = uint8_t(L);
    d[7] = uint8_t(cmdi >> 8);
    d[8] = uint8_t(cmdi);
    m.MsgType = type;
    std::memcpy(m.PassData, pass.data(), 6);

    if (!RouteCommand(e, m, L))
        return -1;
    if (L > MsgMaxLen || !RMSendCmd)
        return -1;
    LastCMDTime = Clock().now();
    LastCMDTimeMs = Clock().msec();
    e->TraficOut++;
    LastCMDAtt++;
    LastCMDReplyTime = int32_t(m.ReplyTimeout ? m.ReplyTimeout + 200 : 500) + 5000;
    m.DecodeState = ZRF8_MSG_RQ;
    if (LoginState == lsConnect)
        NoteTxChangeSent(e);
    qCDebug(lcEngine).noquote() << "session" << IDToStr(e->ID) << LoginStateName(LoginState) << "sends"
                                << CommandForLog(type, d, L) << "counter" << cmdi << "attempt" << LastCMDAtt;
    return RMSendCmd(&m);
}

// The queued request of the open session, or a keep-alive when none is queued, under the
// device's password. False when the request cannot be sent.
bool TZRF8Kernel::SessionRequestTelegram(TZRF8Element *e, uint8_t *d, int32_t &L, uint8_t &type, TPassBytes &pass)
{
    if (RqMsgType >= 0x90 && RqMsgType <= 0x9F && RqDataLength > 0) {
        type = uint8_t(RqMsgType);
        L = RqDataLength + 8;
        if (L > MsgMaxLen)
            return false;
        std::memcpy(d + 9, RqData, size_t(RqDataLength));
    } else if (RqMsgType != 0 && RqDataLength > 0) {
        return false;
    } else {
        type = 0x90;
        L = 9;
        d[9] = SessionCode::KeepAlive;
    }
    PassDataFromText(e->Heslo, pass);
    if (pass[0] != 0)
        type |= 2;
    return true;
}

// The login (with the password the login state tries next, or the master key) or the logout.
void TZRF8Kernel::LoginTelegram(TZRF8Element *e, uint8_t *d, int32_t &L, uint8_t &type, TPassBytes &pass,
                                uint16_t &cmdi)
{
    uint8_t key[16] = {};
    QString keyPass;
    bool master = false;
    if (!e->MasterKey.isEmpty()) {
        master = ParseMasterKey(e->MasterKey, key, keyPass);
        if (master)
            e->HesloNew = keyPass;
        else
            e->MasterKey.clear();
    }
    if (LoginState == lsDisconnect)
        LoginState = lsLoginHeslo;
    QString pw;
    uint8_t code = SessionCode::Login;
    switch (LoginState) {
    case lsLoginHeslo:
        pw = e->Heslo;
        LastCMDI = 0;
        break;
    case lsLoginHesloNew:
        pw = e->HesloNew;
        LastCMDI = 0;
        break;
    case lsLogin3:
        LastCMDI = 0;
        break;
    case lsLoginDefHeslo:
        pw = DefaultPass;
        LastCMDI = 0;
        break;
    case lsLogout:
        pw = e->Heslo;
        e->CMDIState = stCMDILogout;
        code = SessionCode::Logout;
        break;
    default:
        break;
    }
    if (LoginState == lsLoginHesloNew && master) {
        type = 0x90;
        L = 25;
        cmdi = 0;
        d[9] = SessionCode::MasterKeyLogin;
        std::memcpy(d + 10, key, 16);
        e->Heslo = pw;
    } else {
        if (!pw.isEmpty()) {
            PassDataFromText(pw, pass);
            type = 0x92;
        }
        L = 9;
        d[9] = code;
        cmdi = LastCMDI;
    }
    std::memset(key, 0, sizeof(key));
}

// The route to the device (its own, else the default one) onto the command; false when the
// routed telegram would be too long.
bool TZRF8Kernel::RouteCommand(TZRF8Element *e, TZRF8Message &m, int32_t L)
{
    TZRF8ROUTEIDS route;
    route.CompileFrom(e->RID, DefaultRoute, DefaultRouteMode, -999);
    int32_t n = 0;
    for (int32_t id : route.RouteID)
        if (id > 0)
            ++n;
    if (n > 0) {
        if (L + 3 * n + 1 > MsgMaxLen)
            return false;
        m.RID = route;
        m.RouteState = uint8_t(0xC1 + 16 * (n - 1));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Timer tick

void TZRF8Kernel::ProcessTimerTimer()
{
    if (inTick_)
        return;
    inTick_ = true;
    TimerEnabled = false;
    // The tick runs again whatever happens in it: an exception from an event handler (the
    // window's OnChange or OnData, the sending event) ends this tick, never the session's
    // future ones.
    GuardEvent(lcEngine(), "engine tick", [&] { TickStep(); });
    TimerEnabled = true;
    inTick_ = false;
    // Without a session the tick has nothing to do: the timer waits for the next login.
    if (!LastPrvek && timer_)
        timer_->stop();
}

void TZRF8Kernel::WorkLeft()
{
    TZRF8Element *e = LastPrvek;
    if (inTick_ || !e || LastCMDReplyTime > 0 || LoginState != lsConnect || RqMsgType != 0 ||
        Clock().now() >= e->CMDIHoldTime)
        return; // the tick has it: a command in flight, a login, the logout
    inTick_ = true;
    GuardEvent(lcEngine(), "work left", [&] {
        NextCmd(e);
        if (LastPrvek == e && LastCMDReplyTime <= 0 && RqMsgType != 0 && RqDataLength != 0)
            SendCmd();
    });
    inTick_ = false;
}

void TZRF8Kernel::TickStep()
{
    if (TimerTag < 100)
        TimerTag = 100;
    if (TimerInterval != TimerTag) {
        TimerInterval = TimerTag;
        if (timer_ && timer_->isActive())
            timer_->setInterval(TimerInterval);
    }

    TZRF8Element *e = LastPrvek;
    if (e) {
        const uint32_t elapsed = Clock().msec() - LastCMDTimeMs;
        if (LastCMDReplyTime <= 0) {
            bool done = false;
            if (LoginState == lsConnect && RqMsgType == 0) {
                if (Clock().now() < e->CMDIHoldTime) {
                    NextCmd(e);
                } else if (AutoLogout) {
                    LogoutNow();
                    done = true;
                }
            }
            if (!done && LastPrvek == e && LastCMDReplyTime <= 0) {
                if (RqMsgType != 0 && RqDataLength != 0)
                    SendCmd();
                else if (LoginState == lsConnect && elapsed > uint32_t(kKeepAliveMs))
                    SendCmd();
            }
        } else if (LastCmdMsg.DecodeState == ZRF8_MSG_DRVOFF) {
            // The link refused the command (it is not open): no try of the device's has failed.
            // The command goes again without counting; when the link stays away for a reply
            // time the session ends as "off", never as a device that stopped answering.
            if (linkDownSinceMs_ == 0)
                linkDownSinceMs_ = Clock().msec() | 1;
            if (Clock().msec() - linkDownSinceMs_ > uint32_t(LastCMDReplyTime)) {
                NoteSessionFailed(e, TNoAnswer::LinkClosed);
                SessionFailed();
                EndSession(stCMDIOff);
            } else {
                const int32_t tries = LastCMDAtt;
                SendCmd();
                LastCMDAtt = tries;
            }
        } else {
            linkDownSinceMs_ = 0;
            const int32_t st = LastCmdMsg.DecodeState;
            if (elapsed > uint32_t(LastCMDReplyTime) || st == ZRF8_MSG_NOREPLY || st < -1) {
                if (LastCMDAtt < kSendAttempts) {
                    SendCmd();
                } else {
                    bool relogin = true;
                    switch (LoginState) {
                    case lsLoginHeslo:
                        LoginState = e->HesloNew.isEmpty() && e->MasterKey.isEmpty() ? lsLogin3 : lsLoginHesloNew;
                        break;
                    case lsLoginHesloNew:
                        LoginState = lsLogin3;
                        break;
                    case lsConnect:
                        LoginState = lsLoginHeslo;
                        break;
                    case lsLogin3:
                        LoginState = lsError;
                        relogin = false;
                        break;
                    case lsLogout:
                        LoginState = lsDisconnect;
                        relogin = false;
                        break;
                    default:
                        relogin = false;
                        break;
                    }
                    if (relogin) {
                        e->CMDIState = stCMDILogin;
                        LastCMDAtt = 0;
                        SendCmd();
                    } else if (LoginState == lsDisconnect) {
                        EndSession(stCMDIOff);
                    } else {
                        SessionFailed();
                        EndSession(stCMDILost);
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Replies

void TZRF8Kernel::ProcessMsg(void *, PZRF8Message AMsg)
{
    TZRF8Element *e = LastPrvek;
    if (!IsSessionReply(e, AMsg))
        return;
    const uint8_t *d = AMsg->MsgData;
    const uint8_t type = AMsg->MsgType;
    if ((type & 0x02) && d[0] >= 22 && std::memcmp(AMsg->PassData, LastCmdMsg.PassData, 6) != 0)
        DecryptUnderCommandPass(AMsg);
    // Every telegram of the session's device goes into its signal-strength history.
    e->RssiAdd(AMsg);
    if ((type & 0xF1) != 0x91 || (AMsg->RouteState & 0x07) != 0)
        return;
    const int32_t s = d[6];
    qCDebug(lcEngine).noquote() << "session" << IDToStr(e->ID) << LoginStateName(LoginState) << "answer"
                                << QStringLiteral("status %1h").arg(s, 2, 16, QChar('0')) << "counter"
                                << uint16_t((d[7] << 8) | d[8]);
    if (s >= 0xF0 && !NoBaseIDRepeated(e, d))
        return;
    e->CMDITime = Clock().now();
    e->TraficIn++;
    if (s < 0xC0)
        AcceptedReply(e, AMsg);
    else
        RefusedReply(e, d);
}

// A reply of the session's device to the command in flight: the device, the type family and a
// length the telegram can hold.
bool TZRF8Kernel::IsSessionReply(const TZRF8Element *e, const TZRF8Message *AMsg) const
{
    if (!e || !AMsg || AMsg == &LastCmdMsg)
        return false;
    if ((AMsg->DevID & 0xFFFFFF) != (uint32_t(e->ID) & 0xFFFFFF))
        return false;
    if (((AMsg->MsgType ^ LastCmdMsg.MsgType) & 0xFC) != 0 || LastCMDReplyTime == 0)
        return false;
    const int32_t L = AMsg->MsgData[0];
    return L > 7 && L <= MsgMaxLen;
}

// Decrypted under another password: undo that and decrypt with the command's.
void TZRF8Kernel::DecryptUnderCommandPass(TZRF8Message *AMsg)
{
    uint8_t *d = AMsg->MsgData;
    const int32_t L = d[0];
    TPassBytes a{}, b{};
    std::memcpy(a.data(), AMsg->PassData, 6);
    std::memcpy(b.data(), LastCmdMsg.PassData, 6);
    std::span<uint8_t> buf(d, ZRF8_MSGDATA_SIZE);
    if (SetSessionKey(d[2], AMsg->DevID, a) >= 0 && EncryptBlocks(buf, 7, L) >= 0 &&
        SetSessionKey(d[2], AMsg->DevID, b) >= 0)
        DecryptBlocks(buf, 7, L);
    std::memcpy(AMsg->PassData, LastCmdMsg.PassData, 6);
}

// The device has no base ID: told at once, taken as the session's end only when repeated (more
// often when the device names no ID at all). False while it is not taken further.
bool TZRF8Kernel::NoBaseIDRepeated(TZRF8Element *e, const uint8_t *d)
{
    SetCmdError(e, stCMDINoBaseID, IDToStr((d[9] << 16) | (d[10] << 8) | d[11]));
    LastErrNoBaseIDCount++;
    const bool zero = d[9] == 0 && d[10] == 0 && d[11] == 0;
    return LastErrNoBaseIDCount >= (zero ? 20 : 5);
}

// An accepted reply (status below 0xC0): a login or logout answered, or the answer to a command
// of the session; then the next command goes out.
void TZRF8Kernel::AcceptedReply(TZRF8Element *e, const TZRF8Message *AMsg)
{
    const uint8_t *d = AMsg->MsgData;
    const int32_t s = d[6];
    const uint16_t c = uint16_t((d[7] << 8) | d[8]);
    LastErrNoBaseIDCount = 0;
    // Outside a session only the answer to the login or logout in flight counts (the low
    // nibble of an accepted status echoes the command's code): a late answer to a command
    // sent before (a keep-alive, a repeated login) shares the record and the type family,
    // and taken as the logout's answer it would end the session here while the device
    // still holds it.
    const int32_t code = s & 0x0F;
    const bool loginAnswer = code == SessionCode::Login || code == SessionCode::MasterKeyLogin;
    if (LoginState == lsLogout && code != SessionCode::Logout) {
        FollowCounterBeforeLogout(c, loginAnswer);
        return;
    }
    if (LoginState != lsConnect && LoginState != lsLogout && !loginAnswer)
        return;
    bool loginDone = false;
    if (LoginState != lsConnect) {
        if (!LoginAccepted(e, c))
            return;
        loginDone = true;
    } else if (!SessionAnswer(e, AMsg)) {
        return;
    }
    SendAfterReply(e, loginDone);
}

// Follows the device's command counter, so that the logout is not taken for a repetition of
// the command just answered, and sends it again.
void TZRF8Kernel::FollowCounterBeforeLogout(uint16_t c, bool loginAnswer)
{
    if (loginAnswer)
        LastCMDI = uint16_t(c - 1);
    else if (c == uint16_t(LastCMDI + 1))
        LastCMDI = c;
    else
        return;
    LastCMDAtt = 0;
    SendCmd();
}

// The login (with the password it was tried with) or the logout was accepted. False when that
// ends the reply's handling (the session ended, or no login was in flight).
bool TZRF8Kernel::LoginAccepted(TZRF8Element *e, uint16_t c)
{
    const bool hadPass = !e->Heslo.isEmpty();
    switch (LoginState) {
    case lsLoginHeslo:
        e->HesloState = hadPass ? hsPass : hsNone;
        break;
    case lsLoginHesloNew:
        std::swap(e->Heslo, e->HesloNew);
        e->HesloState = hadPass ? hsChange : hsSet;
        break;
    case lsLogin3:
        e->HesloNew = e->Heslo;
        e->Heslo.clear();
        e->HesloState = hadPass ? hsClear : hsNone;
        break;
    case lsLoginDefHeslo:
        if (e->HesloNew.isEmpty())
            e->HesloNew = e->Heslo;
        e->Heslo = DefaultPass;
        e->HesloState = hadPass ? hsChange : hsSet;
        break;
    case lsLogout:
        e->MasterKey.clear();
        LastCMDI = c;
        EndSession(stCMDIOff);
        return false;
    default:
        return false;
    }
    e->MasterKey.clear();
    LoginState = lsConnect;
    e->CMDIState = stCMDIConnect;
    LastCMDI = uint16_t(c - 1);
    LastCMDReplyTime = 0;
    LastCMDAtt = 0;
    if (OnChange)
        OnChange(this, KernelChange::Session, e);
    return true;
}

// A reply within the session: the device asks for the password change, or answers the next
// command (by its counter). False when the reply's handling ends here.
bool TZRF8Kernel::SessionAnswer(TZRF8Element *e, const TZRF8Message *AMsg)
{
    const uint8_t *d = AMsg->MsgData;
    const uint8_t type = AMsg->MsgType;
    const int32_t s = d[6];
    const uint16_t c = uint16_t((d[7] << 8) | d[8]);
    if ((type & 0xFC) == 0x90 && (s & 0x0F) == SessionCode::ChangePass) {
        PasswordChangeAsked(e);
        return false;
    }
    if (c != uint16_t(LastCMDI + 1))
        return false;
    LastCMDI = c;
    LastCMDReplyTime = 0;
    if (RqMsgType != 0 && ((type ^ RqMsgType) & 0xFC) == 0)
        return CommandAnswer(e, AMsg);
    return true;
}

// The device wants its password changed: the login with the new password goes out in place of
// a session command in flight.
void TZRF8Kernel::PasswordChangeAsked(TZRF8Element *e)
{
    LastCMDReplyTime = 0;
    LoginState = lsLoginHesloNew;
    e->HesloRqSet = false;
    if ((RqMsgType & 0xFC) == 0x90) {
        RqMsgType = 0;
        RqDataLength = 0;
    }
    LastCMDAtt = 0;
    SendCmd();
    if (OnChange)
        OnChange(this, KernelChange::Session, e);
}

// The answer's data go to the handler of the request, else to the memory or object transfer.
// False when the session's device changed meanwhile.
bool TZRF8Kernel::CommandAnswer(TZRF8Element *e, const TZRF8Message *AMsg)
{
    const uint8_t *d = AMsg->MsgData;
    const uint8_t type = AMsg->MsgType;
    const int32_t s = d[6];
    const int32_t L = d[0];
    AnsDataLength = std::min(L - 8, kRqSize);
    std::memset(AnsData, 0, sizeof(AnsData));
    std::memcpy(AnsData, d + 9, size_t(AnsDataLength));
    LastCMDAtt = 0;
    const int32_t r = OnData ? OnData(this, e, s, AnsData, AnsDataLength) : -1;
    if (LastPrvek != e)
        return false;
    if (r >= 0) {
        RqMsgType = 0;
        RqDataLength = 0;
    } else if ((type & 0xFD) == 0x99) {
        MemReplyProcess(e, type, AnsData, AnsDataLength, s);
    } else if ((type & 0xFD) == 0x95) {
        ObjReplyProcess(LastObj, type, AnsData, AnsDataLength, s);
    } else {
        RqMsgType = 0;
        RqDataLength = 0;
    }
    return LastPrvek == e;
}

// After an accepted reply: the next command of the device, the request again when it is still
// unanswered, or the automatic logout once the device's hold time is over.
void TZRF8Kernel::SendAfterReply(TZRF8Element *e, bool loginDone)
{
    if (RqMsgType == 0)
        NextCmd(e);
    if (LastPrvek != e)
        return;
    if (RqMsgType != 0 && LastCMDReplyTime <= 0)
        SendCmd();
    else if (loginDone)
        SendCmd();
    else if (LastCMDReplyTime <= 0 && Clock().now() >= e->CMDIHoldTime && AutoLogout)
        LogoutNow();
}

// A refused reply (status from 0xC0), by its reason.
void TZRF8Kernel::RefusedReply(TZRF8Element *e, const uint8_t *d)
{
    const int32_t s = d[6];
    switch ((s >> 4) & 3) {
    case 1: // security error
        SecurityRefused(e);
        break;
    case 2: // locked by another configuration identifier, or a menu is open on the device
        SessionFailed();
        if (LastPrvek != e)
            return;
        if (d[9] != 0) {
            SetCmdError(e, stCMDIDeviceLock,
                        QStringLiteral("%1").arg((d[9] << 8) | d[10], 4, 16, QChar('0')).toUpper());
            EndSession(stCMDIDeviceLock);
        } else {
            EndSession(stCMDIActiveMenu);
        }
        break;
    case 3: // no base ID
        SessionFailed();
        if (LastPrvek != e)
            return;
        SetCmdError(e, stCMDINoBaseID, IDToStr((d[9] << 16) | (d[10] << 8) | d[11]));
        EndSession(stCMDINoBaseID);
        break;
    default: // busy
        LastCMDReplyTime += 100;
        break;
    }
}

// The password was refused: the login tries the next password (new, current, default), and
// the session fails after the default one.
void TZRF8Kernel::SecurityRefused(TZRF8Element *e)
{
    switch (LoginState) {
    case lsLoginHeslo:
        LoginState = !e->HesloNew.isEmpty() ? lsLoginHesloNew : !e->Heslo.isEmpty() ? lsLogin3 : lsLoginDefHeslo;
        e->CMDIState = stCMDILogin;
        LastCMDAtt = 0;
        SendCmd();
        break;
    case lsLoginHesloNew:
        if (!e->Heslo.isEmpty())
            LoginState = !e->HesloNew.isEmpty() ? lsLogin3 : lsLoginDefHeslo;
        else
            LoginState = lsLoginDefHeslo;
        LastCMDAtt = 0;
        SendCmd();
        break;
    case lsLogin3:
        LoginState = lsLoginDefHeslo;
        LastCMDAtt = 0;
        SendCmd();
        break;
    case lsLoginDefHeslo:
        SessionFailed();
        EndSession(stCMDIBadPass);
        break;
    case lsConnect:
        LoginState = lsLoginHeslo;
        e->CMDIState = stCMDILogin;
        LastCMDAtt = 0;
        SendCmd();
        if (OnChange)
            OnChange(this, KernelChange::Session, e);
        break;
    case lsLogout:
        EndSession(stCMDIOff);
        break;
    default:
        LastCMDReplyTime = 0;
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Scheduler

int32_t TZRF8Kernel::NextCmd(TZRF8Element *APrvek)
{
    if (LastPrvek && LastPrvek != APrvek)
        return oncNone;
    if (!APrvek)
        return oncNone;
    if (OnNextCmd) {
        const TOnNextResult r = OnNextCmd(APrvek);
        if (r != oncAuto)
            return r;
    }
    for (int32_t m = 0; m <= MemID::DiagLog && RqMsgType == 0; ++m) {
        TZRF8Mem *mem = GetMemPtr(APrvek, m);
        if (!mem)
            continue;
        if (m == MemID::Tx) {
            mem->DataSize = 1;
            if (APrvek->TxMemStrategy != tmsS2AllRead && APrvek->TxMemStrategy != tmsS4AllWrite && APrvek->PrvniTx &&
                ProcessNextCmdTxRec(APrvek, APrvek->PrvniTx) == oncNewCmd)
                return oncNewCmd;
        }
        if (m == MemID::Servis && mem->State != 0 && APrvek->ServisMemAble() == 0) {
            // A device without a service memory: nothing to transfer.
            mem->Mem.clear();
            mem->Length = 0;
            mem->State = 0;
        }
        switch (mem->State) {
        case MemState::ReadRequested:
        case MemState::Known:
            APrvek->CheckAdvanceFnc(20, m);
            ReadMemState(APrvek, m);
            break;
        case MemState::ToWrite:
        case MemState::Write:
            APrvek->CheckAdvanceFnc(30, m);
            WriteMem(APrvek, m);
            break;
        case MemState::EraseRequested:
            EraseMem(APrvek, m);
            break;
        default:
            break;
        }
    }
    if (RqMsgType != 0)
        return oncNewCmd;
    if (NextObjCmd(APrvek) == oncNewCmd)
        return oncNewCmd;
    if (APrvek->HesloRqSet && (LastPrvek == APrvek || SetLastPrvek(APrvek) >= 0)) {
        uint8_t data[15] = {};
        data[0] = SessionCode::ChangePass;
        TPassBytes pass{};
        if (!APrvek->HesloNew.isEmpty())
            PassDataFromText(APrvek->HesloNew, pass);
        std::memcpy(data + 1, pass.data(), 6);
        // Bytes 7-14 stay zero.
        QueueRequest(0x92, data, 15);
        return oncNewCmd;
    }
    return oncNone;
}
