// Command engine: telegram length limits and status texts.
#include "engine/CommandEngine.h"

#include "model/Memory.h"
#include "model/LinkRecord.h"

// Null while there is no project list, as in the two lookups below, so callers must test the
// result.
TZRF8Element *TZRF8Kernel::PrvniPrvek() const
{
    return ProjectElements() ? ProjectElements()->FirstElement() : nullptr;
}

TZRF8Object *TZRF8Kernel::HledejID(int32_t AID) const
{
    return ProjectElements() ? ProjectElements()->SearchID(AID, ElementList::Project) : nullptr;
}

TZRF8Element *TZRF8Kernel::HledejElementID(int32_t AID) const
{
    return ProjectElements() ? ProjectElements()->SearchElementID(AID, ElementList::Project, false) : nullptr;
}

// The room left for a telegram shrinks with the route: three bytes for each routing id and one
// more once there is a route. Two ids take 3 * 2 + 1 = 7 bytes off MsgMaxLen. SegmentCode relies
// on this to pick a memory segment that still fits.
int32_t TZRF8Kernel::GetMaxMessageLen(const TZRF8Element *APrvek) const
{
    // With no element the route is unknown, so room for four ids is set aside: 3 * 4 + 1 = 13.
    if (!APrvek)
        return MsgMaxLen - 13;
    TZRF8ROUTEIDS route;
    // Counts the compiled route rather than RID alone, because the engine's default route is an
    // input too.
    route.CompileFrom(APrvek->RID, DefaultRoute, DefaultRouteMode, -999);
    int32_t n = 0;
    for (int32_t id : route.RouteID)
        if (id > 0)
            ++n;
    return n > 0 ? MsgMaxLen - (3 * n + 1) : MsgMaxLen;
}

// The mask keeps the low 24 bits, so a negative ID still gives six digits: 0x1A2B becomes "001A2B"
// and -1 becomes "FFFFFF".
QString TZRF8Kernel::IDToStr(int32_t AID)
{
    return QStringLiteral("%1").arg(uint32_t(AID) & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}

QString TZRF8Kernel::LoginStateName(TLoginState s)
{
    // Indexed by the enum value, so the order must follow TLoginState and lsLogout must stay the
    // last entry.
    static const char *const names[] = {"Disconnect", "Error",         "LoginHeslo", "LoginHesloNew",
                                        "Login3",     "LoginDefHeslo", "Connect",    "Logout"};
    return s <= lsLogout ? QString::fromLatin1(names[s]) : QStringLiteral("?");
}

QString TZRF8Kernel::MemStateToStr(int32_t AState) const { return MemStateString(AState); }

// Splits seconds into hours, minutes and a rest shown to one decimal, leaving out leading parts
// that are zero: 3725.5 gives 1, 2 and 5.5, thus "1:02:05.5".
QString TZRF8Kernel::FloatToTimeStr(double TimeF)
{
    QString r;
    int64_t whole = int64_t(TimeF);
    const int64_t hours = whole / 3600;
    const int64_t minutes = (whole % 3600) / 60;
    const double seconds = TimeF - double(hours * 3600 + minutes * 60);
    bool afterMinutes = false;
    if (hours > 0) {
        r += QString::number(hours) + QStringLiteral(":");
        r += QStringLiteral("%1:").arg(minutes, 2, 10, QChar('0'));
        afterMinutes = true;
    } else if (minutes > 0) {
        r += QString::number(minutes) + QStringLiteral(":");
        afterMinutes = true;
    }
    // An exact zero rest is written without a decimal: 120 gives "2:00", while 125 gives "2:05.0".
    if (seconds == 0)
        return r + (afterMinutes ? QStringLiteral("00") : QStringLiteral("0"));
    QString sec = QString::number(seconds, 'f', 1);
    if (afterMinutes && seconds < 10)
        sec.prepend(QChar('0'));
    return r + sec;
}

// Bit 0 of AMode adds the element's own details, bit 1 the engine's session state; with 0 the text
// holds just the ID and the connection state.
QString TZRF8Kernel::GetElementInfoString(TZRF8Element *APrvek, int32_t AMode)
{
    if (!APrvek)
        return QStringLiteral("??");
    static const char *const cs[] = {",CS: Off",      ",CS: Login",      ",CS: Logout",     ",CS: Connect", ",CS: Lost",
                                     ",CS: NoBaseID", ",CS: DeviceLock", ",CS: ActiveMenu", ",CS: BadPass"};
    static const char *const hs[] = {",HS: None", ",HS: Pass", ",HS: Clear", ",HS: Set", ",HS: Change", ",HS: Unknown"};
    QString t = QStringLiteral("ID: ") + IDToStr(APrvek->ID);
    if (APrvek->CMDIState <= stCMDIBadPass)
        t += QString::fromLatin1(cs[APrvek->CMDIState]);
    if (AMode & 1) {
        if (APrvek->HesloState <= hsUnknown)
            t += QString::fromLatin1(hs[APrvek->HesloState]);
        if (APrvek->RID.HasRoute(-999))
            t += QStringLiteral(",Route: ") + APrvek->GetRouteString(2);
        t += QStringLiteral(",ES: ") + MemStateString(APrvek->LastElementState);
        // The test also guards the division, and the widening to 64 bits keeps the multiplication
        // by 100 from overflowing: 45 in for 50 out shows "90% (50)".
        if (APrvek->TraficOut > 0)
            t += QStringLiteral(",Prenos: %1% (%2)")
                     .arg(int64_t(APrvek->TraficIn) * 100 / APrvek->TraficOut)
                     .arg(APrvek->TraficOut);
    }
    // These values belong to the engine, not to the element, so they are shown just for the
    // element the engine is working with.
    if ((AMode & 2) && APrvek == LastPrvek) {
        auto hex = [](int64_t v, int w) { return QStringLiteral("%1").arg(v, w, 16, QChar('0')).toUpper(); };
        t += QStringLiteral(",LS: ") + LoginStateName(LoginState);
        t += QStringLiteral(",CMDI: ") + hex(LastCMDI, 4) + QStringLiteral("h");
        t += QStringLiteral(",RqMsgType: ") + hex(RqMsgType, 2) + QStringLiteral("h");
        t += QStringLiteral(",LastCMDAtt: ") + hex(LastCMDAtt, 2) + QStringLiteral("h");
        QString st = ZRF8MessageStateText(LastCmdMsg.DecodeState);
        if (st.isEmpty())
            st = QString::number(LastCmdMsg.DecodeState);
        t += QStringLiteral(",TxMsg: ") + st;
        t += QStringLiteral("(%1/%2)").arg(LastCmdMsg.Time).arg(LastCmdMsg.ReplyTimeout);
        if (LastMemActive >= 0)
            t += QStringLiteral(",LMA: %1h").arg(LastMemActive);
        if (LastRec)
            t += QStringLiteral(",LREC: ") + hex(LastRec->Adresa, 4) + QStringLiteral("h");
        if (LastObj)
            t += QStringLiteral(",LOBJ: %1h").arg(LastObj->Index);
    }
    return t;
}
