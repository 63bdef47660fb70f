#include "project/ElementXml.h"

#include "radio/RadioKeys.h"
#include "base/DateTime.h"
#include "base/Codings.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/LinkRecord.h"

#include <QRandomGenerator>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// Largest memory a device can announce: the size code keeps the length in bits 15-3.
constexpr int32_t kMaxMemLength = 0xFFF8;
constexpr int kMaxPasswordLength = 65;

// How the passwords of the last element read on this thread decoded (the project file reads
// its devices on several threads).
thread_local TXmlPassRead g_passRead = TXmlPassRead::Ok;

QByteArray utf8(const QString &s) { return s.toUtf8(); }

QString attrText(pugi::xml_node node, const char *name, bool &found)
{
    if (!node) {
        found = false;
        return QString();
    }
    if (!name || !*name) {
        found = true;
        return QString::fromUtf8(node.text().get());
    }
    const pugi::xml_attribute a = node.attribute(name);
    found = bool(a);
    return found ? QString::fromUtf8(a.value()) : QString();
}

bool parseDigits(const char *b, const char *e, int base, int64_t &v)
{
    uint64_t u = 0;
    if (!ParseDigits(b, e, base, u))
        return false;
    v = int64_t(u);
    return true;
}

// The values written by the program itself: a plain decimal of up to nine digits or "#" and up
// to eight hex digits, with an optional "-", nothing around them. Read in one pass, as the
// general reading below reads them; false for any other text, which that reading then takes.
bool parsePlainInt(const char *p, bool hexDefault, int32_t &out)
{
    const bool neg = *p == '-';
    p += neg ? 1 : 0;
    const bool hex = hexDefault || *p == '#';
    if (*p == '#')
        ++p;
    const int most = hex ? 8 : 9;
    uint32_t v = 0;
    int n = 0;
    for (; n < most; ++n, ++p) {
        const int d = kHexDigitValue[uint8_t(*p)];
        if (d < 0 || d >= (hex ? 16 : 10))
            break;
        v = v * (hex ? 16u : 10u) + uint32_t(d);
    }
    if (n == 0 || *p)
        return false;
    out = int32_t(neg ? uint32_t(0) - v : v);
    return true;
}

// Reads an integer text: "#"/"$" hex, else decimal (or hex when hexDefault or decimal fails).
bool parseIntText(const char *text, bool hexDefault, int32_t &out)
{
    if (parsePlainInt(text, hexDefault, out))
        return true;
    const char *b = text, *e = text + std::strlen(text);
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\r' || *b == '\n'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r' || e[-1] == '\n'))
        --e;
    bool neg = false;
    if (b < e && *b == '-') {
        neg = true;
        ++b;
    }
    // An Integer: decimal within its range, hex up to 32 bits (taken as the bit pattern, so
    // "#FFFFFFFF" is -1). Anything longer is not a number here; it never wraps.
    auto decimal = [&](int64_t &v) {
        return parseDigits(b, e, 10, v) && v <= (neg ? int64_t(1) << 31 : (int64_t(1) << 31) - 1);
    };
    auto hex = [&](const char *from, int64_t &v) { return parseDigits(from, e, 16, v) && v <= 0xFFFFFFFFll; };
    int64_t v = 0;
    if (b < e && (*b == '#' || *b == '$')) {
        if (!hex(b + 1, v))
            return false;
    } else if (hexDefault) {
        if (!hex(b, v))
            return false;
    } else if (!decimal(v) && !hex(b, v)) {
        return false;
    }
    out = int32_t(neg ? uint32_t(0) - uint32_t(v) : uint32_t(v));
    return true;
}

const char *rawText(pugi::xml_node node, const char *name, bool &found)
{
    found = false;
    if (!node)
        return "";
    if (!name || !*name) {
        found = true;
        return node.text().get();
    }
    const pugi::xml_attribute a = node.attribute(name);
    found = bool(a);
    return found ? a.value() : "";
}

// Whether a node or attribute name is the given one; the names are a few letters long, and a
// reader compares thousands of them per device list, so the comparison stays in line.
inline bool sameName(const char *name, const char *want)
{
    while (*want && *name == *want) {
        ++name;
        ++want;
    }
    return *name == *want;
}

// The values of the named attributes of a node (null for a missing one) in one pass over its
// attributes; of a repeated name the first counts, as with a lookup by name.
template <size_t N>
std::array<const char *, N> attrValues(pugi::xml_node node, const char *const (&names)[N])
{
    std::array<const char *, N> values{};
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char *n = a.name();
        for (size_t i = 0; i < N; ++i)
            if (!values[i] && sameName(n, names[i])) {
                values[i] = a.value();
                break;
            }
    }
    return values;
}

// An attribute value found by attrValues as XmlReadInt reads it.
int32_t intOf(const char *value, int32_t def)
{
    int32_t v = def;
    return value && parseIntText(value, false, v) ? v : def;
}

// Upper-case hex digits of bytes, without going through formatted output (projects hold
// megabytes of memory images).
QByteArray hexDigits(const uint8_t *b, int n)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray s(2 * n, Qt::Uninitialized);
    char *out = s.data();
    for (int i = 0; i < n; ++i) {
        out[2 * i] = digits[b[i] >> 4];
        out[2 * i + 1] = digits[b[i] & 15];
    }
    return s;
}

int hexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bytes of a hex text, two digits at a time, up to the first pair that is not hex.
TBytes hexToBytes(const char *t)
{
    TBytes out;
    out.reserve(std::strlen(t) / 2);
    for (; t[0] && t[1]; t += 2) {
        const int hi = hexNibble(t[0]), lo = hexNibble(t[1]);
        if (hi < 0 || lo < 0)
            break;
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return out;
}

bool passConstants(uint16_t &mask, uint16_t &addend)
{
    const int m = RadioKeys().Value(TRadioKey::ProjectPassMask);
    const int a = RadioKeys().Value(TRadioKey::ProjectPassAddend);
    if (m < 0 || a < 0)
        return false;
    mask = uint16_t(m);
    addend = uint16_t(a);
    return true;
}

} // namespace

// ---- XML toolkit ------------------------------------------------------------------------------

uint XmlHexID(const char *text, bool &ok)
{
    // Up to eight hex digits, the form written, read directly; any other text (blanks around
    // it, signs, prefixes) the general way.
    const size_t n = std::strlen(text);
    if (n > 0 && n <= 8) {
        uint v = 0;
        size_t i = 0;
        for (; i < n; ++i) {
            const int d = hexNibble(text[i]);
            if (d < 0)
                break;
            v = v << 4 | uint(d);
        }
        if (i == n) {
            ok = true;
            return v;
        }
    }
    return QString::fromUtf8(text).trimmed().toUInt(&ok, 16);
}

namespace {
pugi::xml_node addHexChild(pugi::xml_node parent, const char *name, const QByteArray &hex)
{
    pugi::xml_node n = parent.append_child(name);
    if (!hex.isEmpty())
        n.append_child(pugi::node_pcdata).set_value(hex.constData());
    return n;
}
void setAttrNumber(pugi::xml_node node, const char *name, long long value)
{
    node.append_attribute(name).set_value(value);
}
} // namespace

pugi::xml_node XmlAddChild(pugi::xml_node parent, const char *name, const QString &text)
{
    if (!parent || !name || !*name)
        return pugi::xml_node();
    pugi::xml_node n = parent.append_child(name);
    if (n && !text.isEmpty())
        n.text().set(utf8(text).constData());
    return n;
}

namespace {
pugi::xml_attribute setAttrText(pugi::xml_node node, const char *name, const char *value)
{
    if (!node || !name || !*name)
        return pugi::xml_attribute();
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value);
    return a;
}
} // namespace

pugi::xml_attribute XmlSetAttr(pugi::xml_node node, const char *name, const QString &value)
{
    return setAttrText(node, name, utf8(value).constData());
}

pugi::xml_attribute XmlSetAttrInt(pugi::xml_node node, const char *name, int64_t value, bool asHex)
{
    // Formatted in place: a project writes a few of these for every device and record.
    char text[24];
    char *end = text + sizeof text - 1;
    if (asHex) {
        text[0] = '#';
        end = std::to_chars(text + 1, end, uint32_t(value), 16).ptr;
        for (char *c = text + 1; c < end; ++c)
            *c = char(std::toupper(static_cast<unsigned char>(*c)));
    } else {
        end = std::to_chars(text, end, value).ptr;
    }
    *end = 0;
    return setAttrText(node, name, text);
}

pugi::xml_attribute XmlSetAttrBool(pugi::xml_node node, const char *name, bool value)
{
    return XmlSetAttr(node, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

pugi::xml_attribute XmlSetAttrDateTime(pugi::xml_node node, const char *name, double value, bool asText)
{
    if (asText)
        return XmlSetAttr(node, name, DateTimeToQDateTime(value).toString("yyMMddhhmmss"));
    return XmlSetAttr(node, name, DateTimeToHexText(value));
}

pugi::xml_node XmlChildText(pugi::xml_node node, const char *name, QString &text)
{
    text.clear();
    if (!node)
        return pugi::xml_node();
    pugi::xml_node c = node.child(name);
    if (c)
        text = QString::fromUtf8(c.text().get());
    return c;
}

pugi::xml_node XmlNextSiblingText(pugi::xml_node node, QString &text)
{
    text.clear();
    if (!node)
        return pugi::xml_node();
    pugi::xml_node s = node.next_sibling(node.name());
    if (s)
        text = QString::fromUtf8(s.text().get());
    return s;
}

QString XmlReadStr(pugi::xml_node node, const char *name, const QString &def)
{
    bool found = false;
    const QString t = attrText(node, name, found);
    return found ? t : def;
}

int32_t XmlReadInt(pugi::xml_node node, const char *name, int32_t def)
{
    bool found = false;
    const char *t = rawText(node, name, found);
    int32_t v = def;
    if (!found || !parseIntText(t, false, v))
        return def;
    return v;
}

int32_t XmlReadHex(pugi::xml_node node, const char *name, int32_t def)
{
    bool found = false;
    const char *t = rawText(node, name, found);
    int32_t v = def;
    if (!found || !parseIntText(t, true, v))
        return def;
    return v;
}

bool XmlReadBool(pugi::xml_node node, const char *name, bool def)
{
    bool found = false;
    const QString t = attrText(node, name, found);
    if (!found)
        return def;
    if (t == "1")
        return true;
    if (t == "0")
        return false;
    const QString l = t.toLower();
    if (l.startsWith("true"))
        return true;
    if (l.startsWith("false"))
        return false;
    return def;
}

namespace {
// A date-time value as XmlReadDateTime reads it; def for null.
double dateTimeOf(const char *raw, double def)
{
    if (!raw)
        return def;
    // The form the program writes, "#" and 16 hex digits, straight from the file's bytes: a
    // text that begins with "#"/"$" and ends in a digit needs no trimming.
    if (raw[0] == '#' || raw[0] == '$') {
        const size_t n = std::strlen(raw);
        if (hexNibble(raw[n - 1]) >= 0) {
            double v = 0;
            return DateTimeFromHexText(raw, n, v) ? v : def;
        }
    }
    const QString t = QString::fromUtf8(raw).trimmed();
    if (t.isEmpty())
        return def;
    if (t.startsWith('#') || t.startsWith('$')) {
        double v = 0;
        return DateTimeFromHexText(t, v) ? v : def;
    }
    if (t.size() < 12)
        return def;
    int parts[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        parts[i] = t.mid(2 * i, 2).toInt(&ok, 10);
        if (!ok)
            return def;
    }
    double v = 0;
    double tm = 0;
    if (!TryEncodeDate(2000 + parts[0], parts[1], parts[2], v) || !TryEncodeTime(parts[3], parts[4], parts[5], 0, tm))
        return def;
    return v + tm;
}

} // namespace

double XmlReadDateTime(pugi::xml_node node, const char *name, double def)
{
    bool found = false;
    const char *raw = rawText(node, name, found);
    return found ? dateTimeOf(raw, def) : def;
}

// ---- Password coding --------------------------------------------------------------------------

namespace {
uint16_t nextPassKey(uint16_t key, uint16_t prev, uint16_t mask, uint16_t addend)
{
    // The running key moves before every character, the first included.
    return uint16_t(((key ^ mask) + prev + addend) & 0xFFFF);
}
} // namespace

QString XmlPassCoding(const QString &text, bool decode, bool *ok)
{
    if (decode) {
        TXmlPassRead state = TXmlPassRead::Ok;
        const QString plain = XmlPassDecode(text, state);
        if (ok)
            *ok = state != TXmlPassRead::NoKey;
        return plain;
    }
    uint16_t mask = 0, addend = 0;
    if (!passConstants(mask, addend)) {
        if (ok)
            *ok = false;
        return QString();
    }
    if (ok)
        *ok = true;
    const QString t = text.left(kMaxPasswordLength);
    const int n = int(t.size());
    const uint16_t header = uint16_t(QRandomGenerator::global()->bounded(500) + 1000 * n);
    const int words = 1 + std::max(n, 6);
    QString out(4 * words, Qt::Uninitialized);
    QChar *at = out.data();
    auto put = [&at](uint16_t w) {
        static const char digits[] = "0123456789ABCDEF";
        for (int shift = 12; shift >= 0; shift -= 4)
            *at++ = QLatin1Char(digits[(w >> shift) & 15]);
    };
    put(header);
    uint16_t key = header, prev = 0;
    for (int i = 0; i < std::max(n, 6); ++i) {
        const uint16_t c = i < n ? t.at(i).unicode() : uint16_t(' ');
        key = nextPassKey(key, prev, mask, addend);
        put(uint16_t(c ^ key));
        prev = c;
    }
    return out;
}

QString XmlPassDecode(const QString &text, TXmlPassRead &state)
{
    state = TXmlPassRead::Ok;
    if (text.size() < 4)
        return QString();
    // Four hex digits as a number, without temporaries; false for anything else (which the
    // general conversion then judges).
    auto hex4 = [&text](qsizetype at, uint &v) {
        if (at + 4 > text.size())
            return false;
        uint r = 0;
        for (qsizetype k = at; k < at + 4; ++k) {
            const char16_t c = text[k].unicode();
            const int d = c < 0x80 ? hexNibble(char(c)) : -1;
            if (d < 0)
                return false;
            r = r << 4 | uint(d);
        }
        v = r;
        return true;
    };
    bool hexOk = false;
    uint header = 0;
    if (hex4(0, header))
        hexOk = true;
    else
        header = text.left(4).toUInt(&hexOk, 16);
    if (!hexOk || header % 1000 >= 500)
        return QString();
    const int n = int(header / 1000);
    uint16_t mask = 0, addend = 0;
    if (!passConstants(mask, addend)) {
        // The header alone tells an empty password; any other needs the key file.
        if (n > 0)
            state = TXmlPassRead::NoKey;
        return QString();
    }
    auto group = [&](int i, uint16_t &g) {
        uint v = 0;
        if (hex4(4 + 4 * i, v)) {
            g = uint16_t(v);
            return true;
        }
        const QString digits = text.mid(4 + 4 * i, 4);
        bool gOk = false;
        g = uint16_t(digits.size() == 4 ? digits.toUInt(&gOk, 16) : 0);
        return gOk;
    };
    QString out;
    out.reserve(n);
    uint16_t key = uint16_t(header), prev = 0, g = 0;
    for (int i = 0; i < n; ++i) {
        if (!group(i, g))
            return out;
        key = nextPassKey(key, prev, mask, addend);
        const uint16_t c = uint16_t(g ^ key);
        out += QChar(c);
        prev = c;
    }
    // Short passwords are padded with blanks up to six characters. Padding that decodes to
    // anything else was coded with other constants than the key file's: the text is garbage.
    for (int i = n; i < 6 && group(i, g); ++i) {
        key = nextPassKey(key, prev, mask, addend);
        const uint16_t c = uint16_t(g ^ key);
        if (c != ' ') {
            state = TXmlPassRead::WrongKey;
            break;
        }
        prev = c;
    }
    return out;
}

// ---- Writing ----------------------------------------------------------------------------------

namespace {

bool writeMemories(pugi::xml_node el, TZRF8Element *e)
{
    for (int i = 0; i <= 8; ++i) {
        TZRF8Mem *m = e->GetMemP(i);
        if (!m || !(m->Length > 0 || m->DataSize > 0 || m->State != 0 || m->Missing))
            continue;
        const char name[] = {'M', 'e', 'm', '0', char('0' + i), 0};
        pugi::xml_node mn = XmlAddChild(el, name);
        setAttrNumber(mn, "Length", m->Length);
        setAttrNumber(mn, "DataSize", m->DataSize);
        setAttrNumber(mn, "State", m->State);
        if (m->DataAllocType != 0)
            setAttrNumber(mn, "Dynamic", m->DataAllocType);
        if (m->State >= MemState::Read && m->ReadDate > 0)
            XmlSetAttrDateTime(mn, "ReadDate", m->ReadDate, false);
        // The device answered that it has no such memory: kept so that the links waiting for a
        // device without a link table are still told after the project is opened again. Only
        // when set, so files of devices that have it are as before (readers that do not know
        // the attribute pass it by).
        if (m->Missing)
            setAttrNumber(mn, "Missing", 1);
        const int arrayLen = int(m->Mem.size());
        int dataLen = std::min<int>(m->Length, arrayLen);
        if (m->DataAllocType != 0)
            dataLen = std::min<int>(MemUsageSize(m), arrayLen);
        for (int b = 0; b < dataLen; b += 16) {
            uint8_t block[16];
            bool any = false;
            for (int k = 0; k < 16; ++k) {
                const int p = b + k;
                block[k] = (p < m->Length && p < arrayLen) ? m->Mem[size_t(p)] : 0;
                if (p < dataLen && block[k] != 0xFF)
                    any = true;
            }
            if (i == MemID::Tx && !any)
                continue;
            static const char digits[] = "0123456789ABCDEF";
            char hex[33];
            for (int k = 0; k < 16; ++k) {
                hex[2 * k] = digits[block[k] >> 4];
                hex[2 * k + 1] = digits[block[k] & 15];
            }
            hex[32] = 0;
            pugi::xml_node d = mn.append_child("MemData");
            d.append_child(pugi::node_pcdata).set_value(hex);
            setAttrNumber(d, "Block", b / 16);
        }
    }
    return true;
}

// "#" and at least two hex digits of the whole value: store values are device IDs and
// collection IDs as well as small types, and a negative value keeps its 32-bit pattern.
void writeSubChannel(pugi::xml_node parent, const TZRF8SubChannel *s)
{
    pugi::xml_node n = XmlAddChild(parent, "SubChannel", s->Popis);
    XmlSetAttrInt(n, "Code", s->Code, false);
    char type[16];
    std::snprintf(type, sizeof type, "#%02X", uint32_t(s->ObjType));
    setAttrText(n, "OBJType", type);
}

void writeObjects(pugi::xml_node el, TZRF8Element *e)
{
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        pugi::xml_node on = XmlAddChild(el, "Obj");
        XmlSetAttrInt(on, "Index", o->Index, false);
        XmlSetAttrInt(on, "ObjType", o->ObjType, false);
        setAttrText(on, "State", "-1");
        char text[16];
        if (o->Priority != 0 && o->Priority != 0xFFFF) {
            std::snprintf(text, sizeof text, "$%08X", o->Priority);
            setAttrText(on, "Priority", text);
        }
        if (o->ID != 0) {
            std::snprintf(text, sizeof text, "#%06X", unsigned(o->ID) & 0xFFFFFFu);
            setAttrText(on, "ID", text);
        }
        if (!o->MemConfig.empty() || o->MemConfigState != MemState::None) {
            pugi::xml_node c = addHexChild(on, "MemConfig", hexDigits(o->MemConfig.data(), int(o->MemConfig.size())));
            XmlSetAttrInt(c, "State", o->MemConfigState, false);
        }
        if (!o->MemState.empty() || o->MemStateState != MemState::None) {
            pugi::xml_node c = addHexChild(on, "MemState", hexDigits(o->MemState.data(), int(o->MemState.size())));
            XmlSetAttrInt(c, "State", o->MemStateState, false);
        }
        if (!o->MemSlaveData.empty()) {
            const int whole = int(o->MemSlaveData.size());
            int used = o->MemSlaveDataGetValue(0, -1);
            if (used < 0 || used > whole)
                used = whole;
            QByteArray t = hexDigits(o->MemSlaveData.data(), used);
            if (used != whole)
                t += "..";
            pugi::xml_node c = addHexChild(on, "MemSlaveData", t);
            XmlSetAttrInt(c, "Length", whole, false);
        }
        for (const TZRF8SubChannel *s = o->SubChannel; s; s = s->Dalsi)
            writeSubChannel(on, s);
    }
}

} // namespace

pugi::xml_node XmlWriteElement(pugi::xml_node parent, TZRF8Element *e, int32_t)
{
    if (!parent || !e)
        return pugi::xml_node();
    pugi::xml_node el = XmlAddChild(parent, "Element");
    if (!el)
        return el;
    e->CheckAdvanceFnc(12, 0);
    XmlSetAttrInt(el, "ArrayIdent", e->ArrayIdent, false);
    XmlSetAttrInt(el, "PassState", int(e->HesloState), false);
    XmlSetAttrInt(el, "CMDIMode", e->CMDIMode, false);
    XmlSetAttrInt(el, "CMDIState", int(e->CMDIState), false);
    XmlAddChild(el, "ID", QString::asprintf("%06X", unsigned(e->ID) & 0xFFFFFFu));
    if (!e->Heslo.isEmpty()) {
        bool ok = false;
        const QString coded = XmlPassCoding(e->Heslo, false, &ok);
        if (!ok)
            return pugi::xml_node(); // without the key file a password cannot be kept
        XmlAddChild(el, "Pass", coded);
    }
    if (!e->HesloNew.isEmpty() || e->HesloRqSet) {
        bool ok = false;
        const QString coded = XmlPassCoding(e->HesloNew, false, &ok);
        // An empty new password (a change request whose password was not readable) loses
        // nothing when written as an empty text; any other needs the key file.
        if (!ok && !e->HesloNew.isEmpty())
            return pugi::xml_node();
        pugi::xml_node p2 = XmlAddChild(el, "Pass2", coded);
        XmlSetAttrBool(p2, "Wr", e->HesloRqSet);
    }
    bool anyRoute = e->InterfaceIndex != 0;
    for (int i = 0; i < 4; ++i)
        anyRoute = anyRoute || e->RID.RouteID[i] != 0;
    if (anyRoute) {
        pugi::xml_node r = XmlAddChild(el, "Route");
        XmlSetAttrInt(r, "RFi", e->InterfaceIndex, false);
        for (int i = 0; i < 4; ++i)
            if (e->RID.RouteID[i] != 0)
                XmlSetAttr(r, QByteArray("RID" + QByteArray::number(i)).constData(),
                           QString::asprintf("#%06X", unsigned(e->RID.RouteID[i]) & 0xFFFFFFu));
    }
    writeMemories(el, e);
    for (TZRF8TxRec *t = e->PrvniTx; t; t = t->Dalsi) {
        pugi::xml_node tn = XmlAddChild(el, "TxRec");
        XmlSetAttrInt(tn, "Address", t->Adresa, false);
        XmlSetAttrInt(tn, "Length", t->Delka, false);
        XmlSetAttrInt(tn, "State", t->State, false);
        if (t->InDevice >= 0)
            XmlSetAttrInt(tn, "InDevice", t->InDevice, false);
    }
    writeObjects(el, e);
    int32_t rssiMask = 255;
    const QString rssi = e->RssiExport(rssiMask, 255);
    const bool hasStore = e->CfgPlus && e->CfgPlus->F;
    if (hasStore || !rssi.isEmpty()) {
        pugi::xml_node cp = XmlAddChild(el, "CfgPlus");
        if (hasStore) {
            for (const TZRF8SubChannel *s = e->CfgPlus->F; s; s = s->Dalsi) {
                if (s->Code == -6)
                    continue;
                if (s->Code == -8 && s->ObjType != int32_t(e->CMDIState))
                    continue;
                writeSubChannel(cp, s);
            }
        }
        if (!rssi.isEmpty()) {
            pugi::xml_node n = XmlAddChild(cp, "SubChannel", rssi);
            XmlSetAttrInt(n, "Code", -6, false);
            XmlSetAttr(n, "OBJType", "#" + QString::asprintf("%02X", unsigned(rssiMask) & 0xFFu));
        }
    }
    return el;
}

// ---- Reading ----------------------------------------------------------------------------------

namespace {

// The first child of each name the reader looks for, found in one pass over the children (a
// lookup per name would scan every child again, for every element of a project).
struct TElementChildren {
    pugi::xml_node id, pass, pass2, route, txRec, obj, cfgPlus;
    pugi::xml_node mem[9];

    explicit TElementChildren(pugi::xml_node node)
    {
        auto take = [](pugi::xml_node &slot, pugi::xml_node c) {
            if (!slot)
                slot = c;
        };
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            // Only elements have names in a document parsed with the default options (text and
            // CDATA nodes have none, declarations and processing instructions are not kept), so
            // the name alone tells an element, without asking each node its type.
            const char *n = c.name();
            if (!*n)
                continue;
            if (n[0] == 'M' && n[1] == 'e' && n[2] == 'm' && n[3] == '0' && n[4] >= '0' && n[4] <= '8' && !n[5])
                take(mem[n[4] - '0'], c);
            else if (sameName(n, "ID"))
                take(id, c);
            else if (sameName(n, "Pass"))
                take(pass, c);
            else if (sameName(n, "Pass2"))
                take(pass2, c);
            else if (sameName(n, "Route"))
                take(route, c);
            else if (sameName(n, "TxRec"))
                take(txRec, c);
            else if (sameName(n, "Obj"))
                take(obj, c);
            else if (sameName(n, "CfgPlus"))
                take(cfgPlus, c);
        }
    }
};

bool isMemData(const char *n) { return sameName(n, "MemData"); }

bool isBlock(const char *n) { return sameName(n, "Block"); }

// Reads the memory nodes; false (with the element partly filled) on a length out of range.
bool readMemories(const TElementChildren &children, TZRF8Element *e)
{
    const pugi::xml_node *memNodes = children.mem;
    for (int i = 0; i <= 8; ++i) {
        pugi::xml_node mn = memNodes[i];
        if (!mn)
            continue;
        TZRF8Mem *m = e->GetMemP(i);
        if (!m)
            continue;
        static const char *const names[] = {"Length", "DataSize", "State", "ReadDate", "Dynamic", "Missing"};
        const auto a = attrValues(mn, names);
        const int32_t length = intOf(a[0], 0);
        if (length < 0 || length > kMaxMemLength)
            return false;
        m->Length = length;
        m->DataSize = intOf(a[1], 0) & 7;
        m->State = intOf(a[2], 0);
        m->ReadDate = dateTimeOf(a[3], 0);
        m->Missing = intOf(a[5], 0) != 0;
        const int32_t dyn = intOf(a[4], 0);
        if (dyn != 0)
            m->DataAllocType = dyn;
        uint8_t fill = 0;
        if (i == MemID::Tx)
            fill = 0xFF;
        else if (m->DataAllocType >= MemAlloc::ChainFirst && m->DataAllocType <= MemAlloc::ChainLast)
            fill = uint8_t(m->DataAllocType & 0xFF);
        m->Mem.assign(size_t(length), fill);
        uint8_t *image = m->Mem.data();
        int p = 0;
        // The "MemData" children in document order, in one walk over the memory's children.
        for (pugi::xml_node d = mn.first_child(); d; d = d.next_sibling()) {
            if (!isMemData(d.name()))
                continue;
            // The written form has "Block" as its only attribute; any other the general way.
            const pugi::xml_attribute first = d.first_attribute();
            int32_t block = -1;
            if (first && isBlock(first.name()))
                block = intOf(first.value(), -1);
            else
                block = XmlReadInt(d, "Block", -1);
            if (block > p / 16 && int64_t(block) * 16 < length)
                p = block * 16;
            if (block != p / 16)
                break;
            // Pairs of hex digits up to the first byte that is none (the text's end among them:
            // its zero is no digit, so a lone last digit ends it too).
            const char *t = d.text().get();
            for (;; t += 2, ++p) {
                const int hi = kHexDigitValue[uint8_t(t[0])];
                if (hi < 0)
                    break;
                const int lo = kHexDigitValue[uint8_t(t[1])];
                if (lo < 0)
                    break;
                if (p < length)
                    image[p] = uint8_t(hi << 4 | lo);
            }
        }
        if (i == MemID::Base)
            e->BaseMemNumbersUpdate();
    }
    return true;
}

void readObjects(pugi::xml_node first, TZRF8Element *e)
{
    for (pugi::xml_node on = first; on; on = on.next_sibling("Obj")) {
        static const char *const names[] = {"Index", "ObjType", "Priority", "ID"};
        const auto a = attrValues(on, names);
        const int32_t index = intOf(a[0], -1);
        TZRF8Object *o = nullptr;
        for (TZRF8Object *x = e->Objects; x; x = x->Dalsi)
            if (x->Index == index) {
                o = x;
                break;
            }
        if (!o)
            continue;
        o->ObjType = intOf(a[1], o->ObjType);
        o->Priority = uint32_t(intOf(a[2], 0xFFFF));
        o->ID = intOf(a[3], o->ID);
        // One pass over the object's children for its three data nodes.
        pugi::xml_node memConfig, memState, memSlave, firstSub;
        for (pugi::xml_node c = on.first_child(); c; c = c.next_sibling()) {
            const char *n = c.name();
            if (!memConfig && sameName(n, "MemConfig"))
                memConfig = c;
            else if (!memState && sameName(n, "MemState"))
                memState = c;
            else if (!memSlave && sameName(n, "MemSlaveData"))
                memSlave = c;
            else if (!firstSub && sameName(n, "SubChannel"))
                firstSub = c;
        }
        if (pugi::xml_node c = memConfig) {
            o->MemConfigState = XmlReadInt(c, "State", 0);
            o->MemConfig = hexToBytes(c.text().get());
        }
        if (pugi::xml_node c = memState) {
            int32_t st = XmlReadInt(c, "State", 0);
            if (st == 32 || st == 64 || st == 128)
                st = 0;
            o->MemStateState = st;
            o->MemState = hexToBytes(c.text().get());
        }
        if (pugi::xml_node c = memSlave; c && IsDbgFcnEnabled()) {
            const int32_t len = XmlReadInt(c, "Length", 0);
            if (len > 0 && len <= kMaxMemLength) {
                o->MemSlaveData.assign(size_t(len), 0);
                const TBytes b = hexToBytes(c.text().get());
                std::copy_n(b.begin(), std::min(b.size(), o->MemSlaveData.size()), o->MemSlaveData.begin());
            }
        }
        o->ClearSubChannel();
        for (pugi::xml_node s = firstSub; s; s = s.next_sibling("SubChannel")) {
            static const char *const subNames[] = {"Code", "OBJType"};
            const auto sa = attrValues(s, subNames);
            o->SetSubChannel(intOf(sa[0], -1), intOf(sa[1], 104), QString::fromUtf8(s.text().get()));
        }
    }
}

// The element's own attributes; a CMDI state the program never keeps reads as none.
void readElementAttributes(pugi::xml_node node, TZRF8Element *e)
{
    static const char *const names[] = {"ArrayIdent", "PassState", "CMDIMode", "CMDIState"};
    const auto a = attrValues(node, names);
    e->ArrayIdent = intOf(a[0], ElementList::Real);
    e->HesloState = THesloState(std::clamp(intOf(a[1], 0), 0, int(hsUnknown)));
    e->CMDIMode = intOf(a[2], e->CMDIMode);
    int32_t cmdi = intOf(a[3], int32_t(e->CMDIState));
    if (cmdi == 1 || cmdi == 2 || cmdi == 3 || cmdi >= 9 || cmdi < 0)
        cmdi = 0;
    e->CMDIState = TCMDIState(cmdi);
}

QString decodePass(const QString &coded)
{
    if (coded.isEmpty())
        return QString();
    TXmlPassRead state = TXmlPassRead::Ok;
    const QString p = XmlPassDecode(coded, state);
    XmlMergePassRead(g_passRead, state);
    return p;
}

void readPasswordsAndRoute(const TElementChildren &children, TZRF8Element *e)
{
    e->Heslo = children.pass ? decodePass(QString::fromUtf8(children.pass.text().get())) : QString();
    if (pugi::xml_node p2 = children.pass2) {
        e->HesloNew = decodePass(QString::fromUtf8(p2.text().get()));
        e->HesloRqSet = XmlReadBool(p2, "Wr", false);
    } else {
        e->HesloNew.clear();
    }
    if (pugi::xml_node r = children.route) {
        e->InterfaceIndex = XmlReadInt(r, "RFi", 0);
        static const char *const ridNames[] = {"RID0", "RID1", "RID2", "RID3"};
        for (int i = 0; i < 4; ++i)
            e->RID.RouteID[i] = XmlReadInt(r, ridNames[i], 0);
    } else {
        e->InterfaceIndex = 0;
        for (int i = 0; i < 4; ++i)
            e->RID.RouteID[i] = 0;
    }
}

// The link records' states over the records the memory image just made; a record new in the
// file reads as edited, since the device may hold it already.
void readTxRecs(const TElementChildren &children, TZRF8Element *e)
{
    e->UpdateTxRecMem(-2, -1);
    for (pugi::xml_node tn = children.txRec; tn; tn = tn.next_sibling("TxRec")) {
        static const char *const txNames[] = {"Address", "State", "Length", "InDevice"};
        const auto ta = attrValues(tn, txNames);
        const int32_t addr = intOf(ta[0], -1);
        if (addr < 0)
            continue;
        TZRF8TxRec *t = nullptr;
        for (TZRF8TxRec *x = e->PrvniTx; x; x = x->Dalsi)
            if (x->Adresa == addr) {
                t = x;
                break;
            }
        if (!t)
            continue;
        int32_t st = intOf(ta[1], 0);
        if (st == TXREC_NEWx)
            st = TXREC_EDIT;
        t->State = st;
        t->Delka = intOf(ta[2], -1);
        t->InDevice = ta[3] ? intOf(ta[3], -1) : TZRF8TxRec::CreateInDeviceValue(&e->MemTx, addr);
    }
}

void readSubChannels(pugi::xml_node cp, TZRF8Element *e)
{
    if (!e->CfgPlus)
        e->CfgPlus = std::make_unique<TZRF8SubChannelCache>();
    e->CfgPlus->Clear();
    if (cp) {
        for (pugi::xml_node s = cp.child("SubChannel"); s; s = s.next_sibling("SubChannel")) {
            static const char *const subNames[] = {"Code", "OBJType"};
            const auto sa = attrValues(s, subNames);
            const int32_t code = intOf(sa[0], -1);
            const QString t = QString::fromUtf8(s.text().get());
            if (code == -6)
                e->RssiImport(t, intOf(sa[1], 0), true);
            else
                e->CfgPlus->SetValue(code, intOf(sa[1], 0), t);
        }
    }
}

} // namespace

bool XmlLastReadLostPassword() { return g_passRead == TXmlPassRead::NoKey; }
TXmlPassRead XmlLastReadPasswords() { return g_passRead; }

void XmlMergePassRead(TXmlPassRead &into, TXmlPassRead state)
{
    // Lost passwords weigh more than garbled ones: the user must learn of the key file first.
    if (state == TXmlPassRead::NoKey || (state == TXmlPassRead::WrongKey && into == TXmlPassRead::Ok))
        into = state;
}

int32_t XmlReadElement(pugi::xml_node node, TZRF8Element *e, int32_t)
{
    if (!node || !e)
        return -1;
    g_passRead = TXmlPassRead::Ok;
    int32_t step = -2;
    e->CheckAdvanceFnc(10, 0);
    auto finish = [&](int32_t result) {
        e->UpdateUmisteni();
        e->CheckAdvanceFnc(11, result);
        return result;
    };

    readElementAttributes(node, e);
    const TElementChildren children(node);
    if (e->ID == 0 && children.id) {
        bool ok = false;
        const uint id = XmlHexID(children.id.text().get(), ok);
        if (!ok || id > 0xFFFFFF)
            return finish(step);
        e->ID = int32_t(id);
    }
    readPasswordsAndRoute(children, e);

    step = -3;
    if (!readMemories(children, e))
        return finish(step);

    step = -4;
    readTxRecs(children, e);

    step = -5;
    readObjects(children.obj, e);
    readSubChannels(children.cfgPlus, e);
    return finish(1);
}
