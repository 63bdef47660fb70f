// The text decoder of the message log: a description in the program's language, a route text,
// a semicolon line and a display colour for one telegram. Every byte it reads lies within the
// telegram's own length, whatever the length byte claims. The words come from the language file
// ("MsgDecode/..."); the protocol's own tokens ("[ON1]", "Busy!", "CMD 3") stay as they are.
#include "messages/MessageLog.h"

#include "base/DateTime.h"
#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"

#include <QDateTime>
#include <cstring>

namespace {

// A word of the decoder's descriptions. Rows are decoded while they are shown and a project's log
// on the threads that open it; the language texts are read-only there and memoised per thread.
QString T(const QString &key) { return LngText(QStringLiteral("MsgDecode/") + key); }
QString T(const char *key) { return T(QString::fromLatin1(key)); }

QString hex2(unsigned v) { return QString::asprintf("%02X", v & 0xFFu); }
QString hex4(unsigned v) { return QString::asprintf("%04X", v & 0xFFFFu); }
QString hex6(unsigned v) { return QString::asprintf("%06X", v & 0xFFFFFFu); }

// Reads MsgData bounded by the telegram's length byte and the record's room.
struct TBytesView {
    const TZRF8Message *m;
    int len() const { return std::min<int>(m->MsgData[0], ZRF8_MSGDATA_SIZE - 1); }
    int operator[](int i) const { return (i >= 0 && i <= len()) ? m->MsgData[i] : 0; }
    bool has(int i) const { return i >= 0 && i <= len(); }
};

QString levelText(int v)
{
    if (v > 200)
        return QStringLiteral(">100");
    return QString::number(v / 2) + ',' + ((v & 1) ? '5' : '0');
}

QString counterText(const TBytesView &b, int at)
{
    const int c = (b[at] << 8) | b[at + 1];
    return hex4(c) + "h/" + QString::number(c) + ": ";
}

QString charsText(const TBytesView &b, int from, int count)
{
    QString s;
    for (int i = from; i < from + count && b.has(i); ++i)
        s += b[i] < 50 ? QChar('?') : QChar(b[i]);
    return s;
}

QString retrText(const TZRF8Message *m, int n)
{
    const uint8_t *r = m->RetrData;
    QString s;
    int last = 0;
    if (n == 1) {
        s = "RT1 " + hex2(r[0] & 0xE0);
        last = r[0];
    } else if (n == 2) {
        s = "RT2 " + hex4(((r[0] << 8) | r[1]) & 0xFFE0);
        last = r[1];
    } else if (n == 3) {
        return "RT3 " + hex2(r[0]) + hex2(r[1]) + hex2(r[2]);
    } else {
        return QString();
    }
    const int bracket = (last >> 3) & 3;
    s += bracket == 3 ? QStringLiteral(" [-]") : " [" + QString::number(bracket) + "]";
    for (int k = 0; k < 3; ++k)
        if ((last & (1 << k)) && k != bracket)
            s += " " + QString::number(k);
    return s;
}

QString routeText(const TZRF8Message *m)
{
    const int hops = m->GetRouteJMPS();
    if (hops <= 0)
        return QString();
    const int pos = m->RouteState & 7;
    const QString arrow = (m->RouteState & 8) ? QStringLiteral("<==") : QStringLiteral("==>");
    QString s;
    for (int p = 1; p <= hops + 1; ++p) {
        s += p == pos ? arrow : QStringLiteral(" ");
        if (p <= hops)
            s += hex6(uint32_t(m->RID.RouteID[p - 1]));
    }
    return s;
}

QString remoteRefusal(int status, const TBytesView &b)
{
    switch ((status >> 4) & 3) {
    case 0:
        return QStringLiteral("Busy!");
    case 1:
        return QStringLiteral("Security error!");
    case 2:
        return b[9] == 0 ? QStringLiteral("Device lock! (Active Menu!)") : "Device lock! (CFGI=" + hex2(b[9]) + ")";
    default:
        return "No base ID! Use " + hex2(b[9]) + hex2(b[10]) + hex2(b[11]) + "!";
    }
}

QString remoteContent(const TZRF8Message *m, const TBytesView &b, bool answer)
{
    const int status = b[6];
    if (answer && status >= 0xC0)
        return remoteRefusal(status, b);
    const int family = m->MsgType & 0xFC;
    if (family == 0x90) {
        const int code = answer ? status : b[9];
        static const char *const names[] = {"Login",          "Logout", "Extend", nullptr,
                                            "PasswordChange", nullptr,  nullptr,  nullptr};
        static const char *const raw[] = {nullptr, nullptr, nullptr, "CMD 3", nullptr, "CMD 5", "CMD 6", "MASTER KEY"};
        if (code < 8)
            return names[code] ? T(names[code]) : QString::fromLatin1(raw[code]);
        if (code < 192)
            return "CMD " + QString::number(code);
        return remoteRefusal(code, b);
    }
    if (family == 0x94)
        return T("ObjectComm");
    if (family == 0x98) {
        // The operation (bits 7-5) on the memory (bits 4-0), e.g. "Read memory: links".
        const int c = b[9];
        QString s = T(QStringLiteral("MemOp%1").arg(c >> 5));
        const int mem = c & 0x1F;
        s += mem < 9 ? QLatin1Char(' ') + T(QStringLiteral("Mem%1").arg(mem)) : QStringLiteral("XXX");
        if (answer) {
            switch (status) {
            case 0x8D:
                s += " !REC IS LOCKED!";
                break;
            case 0x8E:
                s += " !READ ONLY!";
                break;
            case 0x8F:
                s += " !NOT FOUND!";
                break;
            case 0x90:
                s += " !NOT IMPLEMENTED!";
                break;
            case 0xA0:
                s += " !INALID ADDRESS!";
                break;
            case 0xB0:
                s += " !CMD NOT SUPPORT!";
                break;
            default:
                break;
            }
        }
        return s;
    }
    return QStringLiteral(" - RESERVED");
}

// Flag symbols of state and value telegrams.
QString flagSymbols(int b6, bool valueKind)
{
    QString s;
    if (b6 & 0x10)
        s += "@";
    const int low = b6 & 0x0F;
    if (valueKind && low == 0x0F)
        return s + "^V ";
    if (valueKind && low == 5)
        return s + "~ ";
    if (low & 8)
        s += "^ ";
    if (low & 4)
        s += "  ";
    if (low & 2)
        s += "V ";
    if (low & 1)
        s += "  ";
    return s;
}

// What the decoder makes of one telegram.
struct TTelegramText {
    QString text;              // the description
    QString csv;               // the semicolon line (device telegrams only)
    uint32_t color = 0xFFFFFF; // the log view's line colour
    bool described = true;     // false: the telegram has no description of its own
};

// The semicolon line's head of a device telegram: time, device, type, level and counter.
QString csvHead(const TZRF8Message *m, const TBytesView &b)
{
    const int t = m->MsgType;
    const int cnt = m->CntH * 256 + m->CntL;
    return DateTimeToQDateTime(m->RealTime).toString("hh:mm:ss.zzz") + ";" + QString::number(m->Time) + ";$" +
           hex6(m->DevID) + ";" + QString::number(t) + ";" + QString::number(m->RSSI) + ";" + QString::number(cnt) +
           ";" + hex4(cnt) + "h;$" + hex2(b[6]);
}

// Types 0 and 1: a push button's press, hold and their ends.
void buttonText(int t, const TBytesView &b, TTelegramText &out)
{
    const int b6 = b[6];
    if (t == 1)
        out.text += counterText(b, 7);
    static const char *const press[] = {"Press", "PressEnd", "Hold", "HoldEnd"};
    out.text += T(press[(b6 >> 4) & 3]) + QLatin1Char(' ');
    if (b6 & 8)
        out.text += "[ON1] ";
    if (b6 & 4)
        out.text += "[OFF1] ";
    if (b6 & 2)
        out.text += "[ON2] ";
    if (b6 & 1)
        out.text += "[OFF2] ";
    out.csv += QString(";%1;%2").arg((b6 >> 3) & 1).arg((b6 >> 2) & 1);
    out.color = 0x9FFF9F;
}

// Types 2 and 3: a switch's state.
void switchText(int t, const TBytesView &b, TTelegramText &out)
{
    const int b6 = b[6];
    if (t == 3)
        out.text += counterText(b, 7);
    if (b6 & 0x10)
        out.text += "@ ";
    if (b6 & 8)
        out.text += "[ON/UP] ";
    if (b6 & 4)
        out.text += "[OFF/SUP] ";
    if (b6 & 2)
        out.text += "[ERR ON/DOWN] ";
    if (b6 & 1)
        out.text += "[ERR OFF/SDOWN] ";
    out.csv += QString(";%1;%2").arg((b6 >> 3) & 1).arg((b6 >> 2) & 1);
    out.color = 0x9FFFFF;
}

// Types 4 and 7: a level and its set value, with the state flags of the device's family.
void levelStateText(int t, int family, const TBytesView &b, TTelegramText &out)
{
    const int b6 = b[6];
    if (t == 7)
        out.text += counterText(b, 10);
    if (family >= 0x94 && family <= 0x97) {
        switch (b6 & 0x0F) {
        case 1:
        case 4:
        case 5:
            out.text += "[OFF] ";
            break;
        case 2:
            out.text += "[LOW] ";
            break;
        case 8:
            out.text += "[NORMAL] ";
            break;
        case 15:
            out.text += "[DIMM] ";
            break;
        default:
            out.text += "[" + hex2(b6) + "] ";
            break;
        }
    } else if (family == 0xE0) {
        out.text += "[" + hex2(b6) + "] ";
    } else {
        out.text += flagSymbols(b6, false);
    }
    out.text += levelText(b[7]) + "% [" + levelText(b[8]) + "%]";
    out.csv += ";" + levelText(b[7]) + ";" + levelText(b[8]);
    out.color = 0x9FCCFF;
}

// Types 5 and 6: an analogue value with its unit, and what some families add to it.
void analogText(const TZRF8Message *m, int t, int family, const TBytesView &b, TTelegramText &out)
{
    const int b6 = b[6];
    out.text += "AV ";
    if (b6 & 0x20)
        out.text += "!INVALID! ";
    if (family != 0xA1 && family != 0xB2)
        out.text += flagSymbols(b6, true);
    const uint32_t v = (uint32_t(b[7]) << 24) | (uint32_t(b[8]) << 16) | (uint32_t(b[9]) << 8) | b[10];
    const QString value = SensValueToStr(v, t) + " " + UnitCodeToStr(uint8_t(b[11]), 3);
    out.text += value;
    out.csv += ";" + value;
    if (family == 0xA1) {
        out.text += (b6 & 1) ? " {ON,}" : " {OFF,}";
    } else if (family == 0xB2 && (m->DevID & 1)) {
        out.text += QString(" {") + ((b6 & 1) ? "ON," : "OFF,") + ((b6 & 2) ? "OFFLINE," : "-,") +
                    ((b6 & 4) ? "F-OVER," : "-,") + ((b6 & 8) ? "REG-ON," : "REG-OFF,") + QString::number(b[10] * 100) +
                    "W}";
    } else if (family >= 0x94 && family <= 0x9F) {
        out.text += "{" + T("SetPoint") + ": " + QString::number(b[10]) + " lx}";
    }
    out.color = 0xFFF0C0;
}

// Type 13: a destination frame (its direction and what it carries).
void destinationText(const TZRF8Message *m, const TBytesView &b, TTelegramText &out)
{
    const int b10 = b[10];
    out.text +=
        (b10 < 0xC0 ? ">>DEST: IDR=" : "<<DEST: IDR=") + hex2(b[6]) + hex2(b[7]) + hex2(b[8]) + "/" + hex2(b[9]);
    const int low = b10 & 0x0F;
    if (b10 < 0x40)
        out.text += ", ObjCmdLen=" + QString::number(low);
    else if (b10 < 0x80)
        out.text += ", ObjNum=" + QString::number(low) + ", " + T("ObjTypeList");
    else if (b10 < 0xC0)
        out.text += ", ObjError=" + QString::number(low);
    else if (b10 < 0xE0)
        out.text += ", ObjStateLen=" + QString::number(low);
    else
        out.text += ", XMsgType=" + QString::number(low);
    out.color = b10 < 0xC0 ? 0x4F7FFF : (m->DevID == m->DevID2 ? 0xAFDFFF : 0x6F9FFF);
}

// Type 14: general data, or a gateway's debug bytes.
void generalDataText(const TZRF8Message *m, int family, const TBytesView &b, TTelegramText &out)
{
    const int count = std::max(0, b.len() - 6);
    if (family == 0xB2 && (m->DevID & 3) == 0) {
        QString s = "DBG:";
        for (int i = 6; i < 6 + count; ++i)
            s += " " + hex2(b[i]);
        out.text += s;
    } else {
        out.text += T("GeneralData") + charsText(b, 6, count);
    }
    out.color = 0x9FC09F;
}

// A device telegram (types below 0x80), by its message type.
TTelegramText deviceTelegramText(const TZRF8Message *m, const TBytesView &b)
{
    const int family = int(m->DevID >> 16) & 0xFF;
    const int t = m->MsgType;
    TTelegramText out;
    out.csv = csvHead(m, b);
    switch (t) {
    case 0:
    case 1:
        buttonText(t, b, out);
        break;
    case 2:
    case 3:
        switchText(t, b, out);
        break;
    case 4:
    case 7:
        levelStateText(t, family, b, out);
        break;
    case 5:
    case 6:
        analogText(m, t, family, b, out);
        break;
    case 9: {
        const int size = b[6] & 0x1F;
        out.text += "DATA - Size: " + QString::number(size) + " B  (" + charsText(b, 7, size) + ")";
        out.color = 0x9F9FFF;
        break;
    }
    case 13:
        destinationText(m, b, out);
        break;
    case 14:
        generalDataText(m, family, b, out);
        break;
    case 8:
    case 10:
    case 11:
    case 12:
    case 15:
        out.text += T("StateInfo");
        out.color = 0xE0E0E0;
        out.described = false;
        break;
    default:
        out.described = false;
        out.color = 0xFFFFFF;
        break;
    }
    return out;
}

// The remote-setup telegrams (types 0x90 to 0xBF): a request or an answer and how it went.
void remoteSetupText(const TZRF8Message *m, int type, const TBytesView &b, TTelegramText &out)
{
    const bool answer = type & 1;
    out.text = (answer ? "<DS: " : ">DS: ") + remoteContent(m, b, answer);
    if (type == 0x90 || type == 0x92)
        out.color = 0x2080FF;
    else if (!answer)
        out.color = 0x80A0FF;
    else if (b[6] >= 0xC0)
        out.color = 0x1010FF;
    else if (b[6] >= 0x80)
        out.color = 0x5E5EFF;
    else
        out.color = 0x3EFF3E;
}

// A system telegram (types from 0x80): search, object commands and data, link programming,
// remote setup, the RSSI scan and the special packets. It has no semicolon line.
TTelegramText systemTelegramText(const TZRF8Message *m, int type, const TBytesView &b)
{
    TTelegramText out;
    if (type <= 0x83) {
        out.described = false;
        out.color = 0xFFFFFF;
    } else if (type == 0x84 || type == 0x86) {
        out.text = T("SearchCmd");
        out.color = 0x0080FF;
    } else if (type == 0x85 || type == 0x87) {
        if (b[2] == 0) {
            out.text = T("ResetIdent");
            out.color = 0x80FFFF;
        } else {
            out.text = T("SearchAnswer");
            out.color = 0x40FFFF;
        }
    } else if (type == 0x88 || type == 0x8A) {
        out.text = T("ObjectCmd");
        out.color = 0xFFAA00;
    } else if (type == 0x89 || type == 0x8B) {
        out.text = T("ObjectData");
        out.color = 0xFFFF80;
    } else if (type == 0x8C || type == 0x8E) {
        out.text = T("LinkProgMaster");
        out.color = 0xC0A010;
    } else if (type == 0x8D || type == 0x8F) {
        out.text = T("LinkProgSlave");
        out.color = 0xE0E040;
    } else if (type <= 0xBF) {
        remoteSetupText(m, type, b, out);
    } else if (type == 0xC0) {
        out.text = "Scan RSSI: ";
        for (int i : {9, 15, 21, 27}) {
            if (!b.has(i))
                break;
            out.text += b[i] > 0x80 ? QString::number(int8_t(b[i])) + " dB " : QStringLiteral("? dB ");
        }
        out.color = 0xA0A0F0;
    } else {
        out.text = T("SpecialPacket");
        out.color = 0xA0A0F0;
    }
    return out;
}

} // namespace

bool TZRF8MessageLogger::MessageToText(TZRF8Message *m)
{
    if (!m)
        return false;
    m->Description.clear();
    m->Route.clear();
    m->CsvLine.clear();
    if (m->DecodeState < 0) {
        m->Description = "!" + T("BadPacket") + "!";
        return false;
    }
    const TBytesView b{m};
    const int type = b[1];
    m->Route = routeText(m);
    TTelegramText out;
    if (type < 0x80) {
        // A device telegram's retransmission follows its route.
        const QString rt = retrText(m, b[2] & 3);
        if (!rt.isEmpty())
            m->Route += (m->Route.isEmpty() ? QString() : QStringLiteral(" ")) + rt;
        out = deviceTelegramText(m, b);
    } else {
        out = systemTelegramText(m, type, b);
    }
    m->LineColor = out.color;
    m->Description = out.text;
    m->CsvLine = out.csv;
    return out.described;
}
