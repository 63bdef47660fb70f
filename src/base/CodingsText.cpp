// Text helpers: integers in texts, key="value" lists, bracket parts, substring replacement,
// and the hexadecimal and C-escaped forms of 8-bit texts.
#include "base/Codings.h"

#include <QStringList>

#include <array>
#include <vector>

// ---------------------------------------------------------------------------------------
// Integers and attribute lists

namespace {
// A decimal integer with an optional sign, or hexadecimal after "$" or "0x" (the forms the
// settings and device files use); false when the text is not one of these.
bool ReadInt(const QString &text, int32_t &out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool neg = false;
    if (t.startsWith('-') || t.startsWith('+')) {
        neg = t.startsWith('-');
        t.remove(0, 1);
    }
    bool ok = false;
    int64_t v = 0;
    // Hex digits are read as a 32-bit pattern and reinterpreted as signed, so "$FFFFFFFF" gives -1
    // while more than 32 bits make toUInt fail. The sign was taken off before, so "-$10" gives
    // -16.
    if (t.startsWith('$')) {
        const uint32_t u = t.mid(1).toUInt(&ok, 16);
        v = int32_t(u);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const uint32_t u = t.mid(2).toUInt(&ok, 16);
        v = int32_t(u);
    } else {
        // Lets only digits through, because toLongLong would accept a second sign, as in "+-5". A
        // text that was just a sign is empty by now, passes this loop and fails in the conversion.
        for (QChar c : t)
            if (!c.isDigit())
                return false;
        v = t.toLongLong(&ok, 10);
        // The magnitude may reach 2147483648 only with a minus sign, so that "-2147483648" reads
        // as INT32_MIN while the same digits without the sign are refused.
        if (ok && (v > int64_t(INT32_MAX) + (neg ? 1 : 0)))
            ok = false;
    }
    if (!ok)
        return false;
    out = int32_t(neg ? -v : v);
    return true;
}

// Control characters count as blanks too, so tabs and line breaks separate pairs just as spaces
// do.
bool IsBlank(QChar c) { return c.unicode() <= 32; }

struct AttrPair {
    QString key;
    QString value;
};

// Splits the text into pairs in their order, keeping duplicates and rejecting nothing: a="1 2" b
// c=3 gives (a, 1 2), (b, empty) and (c, 3). A quoted value runs to the next quote or the end of
// the text; there is no escape, so it cannot contain a quote itself.
std::vector<AttrPair> ParseAttrList(const QString &text)
{
    std::vector<AttrPair> pairs;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        AttrPair p;
        const int keyStart = i;
        // Stops at '=' even when no key character came before it. The branch below then consumes
        // the '=', so each round of the outer loop moves forward and "=x" becomes a pair with an
        // empty key.
        while (i < n && !IsBlank(text[i]) && text[i] != '=')
            ++i;
        p.key = text.mid(keyStart, i - keyStart);
        if (i < n && text[i] == '=') {
            ++i;
            if (i < n && text[i] == '"') {
                ++i;
                const int vs = i;
                while (i < n && text[i] != '"')
                    ++i;
                p.value = text.mid(vs, i - vs);
                if (i < n)
                    ++i; // closing quote
            } else {
                const int vs = i;
                while (i < n && !IsBlank(text[i]))
                    ++i;
                p.value = text.mid(vs, i - vs);
            }
        }
        pairs.push_back(std::move(p));
    }
    return pairs;
}
} // namespace

bool ParseDigits(const char *b, const char *e, int base, uint64_t &value)
{
    // Sixteen characters is the limit at which acc cannot overflow: 16 hex digits fill exactly 64
    // bits, and 16 decimal digits stay well below that.
    if (b >= e || e - b > 16)
        return false;
    // Letters are digits of base 16 only; the ten decimal digits count in any base. A lookup per
    // byte: a project's message log is read from hundreds of thousands of such fields.
    const unsigned digits = base == 16 ? 16u : 10u;
    uint64_t acc = 0;
    for (const char *p = b; p < e; ++p) {
        const int d = kHexDigitValue[uint8_t(*p)];
        if (d < 0 || unsigned(d) >= digits)
            return false;
        acc = acc * uint64_t(base) + unsigned(d);
    }
    // Written only on success; after a false return the caller's value is unchanged.
    value = acc;
    return true;
}

int32_t HexOrIntStrToIntDef(const QString &text, int32_t def)
{
    // The '#' must be the very first character, as the text is not trimmed here. Everything else,
    // including a lone "#", goes to ReadInt, which also takes the "$" and "0x" forms.
    if (text.size() >= 2 && text.at(0) == '#') {
        const QString hex = text.mid(1, 200);
        // Checked digit by digit because toUInt with base 16 would also accept a "0x" prefix or
        // surrounding blanks. Characters outside ASCII are replaced by 'g', which is no hex digit,
        // so isxdigit gets only values it is defined for.
        for (QChar c : hex)
            if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'g'))
                return def;
        bool ok = false;
        const uint32_t u = hex.toUInt(&ok, 16);
        return ok ? int32_t(u) : def;
    }
    int32_t v = 0;
    return ReadInt(text, v) ? v : def;
}

// Works in two directions, chosen by key. A non-empty key is looked up case-sensitively, the first
// match wins, and index becomes its 1-based position or -1. An empty key makes index the input and
// fills in key and value; an index out of range leaves both empty. To walk a list, clear key
// before each call, or the key from the last call turns the next one into a search.
void AttrListScan(const QString &text, int32_t &index, QString &key, QString &value)
{
    value.clear();
    const std::vector<AttrPair> pairs = ParseAttrList(text);
    if (!key.isEmpty()) {
        index = -1;
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i].key == key) {
                index = int32_t(i + 1);
                value = pairs[i].value;
                return;
            }
        }
        return;
    }
    if (index >= 1 && size_t(index) <= pairs.size()) {
        key = pairs[size_t(index) - 1].key;
        value = pairs[size_t(index) - 1].value;
    }
}

// A missing key and a key with an empty value both give an empty text; use AttrListScan and its
// index to tell them apart.
QString AttrListValue(const QString &text, const QString &key)
{
    if (key.isEmpty())
        return QString();
    int32_t index = -1;
    QString k = key;
    QString value;
    AttrListScan(text, index, k, value);
    return value;
}

// Appends without looking for an existing key. As look-ups take the first match, adding a key that
// is already there does not change what AttrListValue returns. The result is the new length of
// text.
int32_t AttrListAdd(QString &text, const QString &key, const QString &value)
{
    if (!text.isEmpty())
        text += ' ';
    text += key + QStringLiteral("=\"") + value + '"';
    return int32_t(text.size());
}

// Each part runs from the end of the previous one through the next ']', and bit 0 stands for the
// first part: mask 5 on "[a][b][c]" gives "[a][c]". Text after the last ']' is dropped, and at
// most 32 parts are looked at, one per mask bit.
QString SelectBracketParts(uint32_t mask, const QString &text)
{
    QString r;
    int start = 0;
    for (int part = 0; part < 32; ++part) {
        const int end = int(text.indexOf(']', start));
        if (end < 0)
            break;
        if (mask & (1u << part))
            r += text.mid(start, end - start + 1);
        start = end + 1;
    }
    return r;
}

QString ReplaceSubStr(const QString &text, const QString &pattern, const QString &replacement, bool all)
{
    // An empty pattern would match at every position without moving from forward, so the loop
    // would not end when all is set.
    if (pattern.isEmpty())
        return text;
    QString r;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(pattern, from);
        if (at < 0)
            break;
        r += QStringView(text).mid(from, at - from);
        r += replacement;
        // Continues behind the match in the original text, so matches do not overlap: replacing
        // "aa" by "b" in "aaa" gives "ba".
        from = at + pattern.size();
        if (!all)
            break;
    }
    r += QStringView(text).mid(from);
    return r;
}

// ---------------------------------------------------------------------------------------
// Hexadecimal 8-bit texts

namespace {
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The pair at the 1-based position p without any prefix handling.
bool RawPair(const QByteArray &s, int32_t p, uint8_t &b)
{
    // Both characters, s[p - 1] and s[p], must exist. On any failure b keeps its old value.
    if (p < 1 || p + 1 > s.size())
        return false;
    const int hi = HexValue(s[p - 1]);
    const int lo = HexValue(s[p]);
    if (hi < 0 || lo < 0)
        return false;
    b = uint8_t(hi * 16 + lo);
    return true;
}

const char kHexDigits[] = "0123456789ABCDEF";
} // namespace

bool AnsiHexPairAt(const QByteArray &s, uint8_t &b, int32_t pos)
{
    const int32_t len = int32_t(s.size());
    // A position below -1 counts from the end by adding the length: -2 in a text of 8 characters
    // becomes 6. The value -1 is not shifted and fails the range check below.
    if (pos < -1)
        pos += len;
    if (!(pos > 0 && pos < len))
        return false;
    // A prefix sign at the position is stepped over. This can move pos past the range just
    // checked, which is why RawPair tests the bounds again.
    if (s[pos - 1] == '$' || s[pos - 1] == '#')
        ++pos;
    return RawPair(s, pos, b);
}

bool AnsiHexDigitAt(const QByteArray &s, uint8_t &digit, int32_t pos)
{
    const int32_t len = int32_t(s.size());
    if (pos < -1)
        pos += len;
    // Unlike for a pair, the last character is a valid position here, since one digit is enough.
    if (!(pos > 0 && pos <= len))
        return false;
    const int v = HexValue(s[pos - 1]);
    if (v < 0)
        return false;
    digit = uint8_t(v);
    return true;
}

uint8_t AnsiHexByteAtDef(const QByteArray &s, int32_t pos, uint8_t def)
{
    uint8_t b = 0;
    return AnsiHexPairAt(s, b, pos) ? b : def;
}

int32_t AnsiHexToIntDef(const QByteArray &s, int32_t def, int32_t pos, bool *ok)
{
    if (ok)
        *ok = false;
    const int32_t len = int32_t(s.size());
    if (len <= 1)
        return def;
    if (pos != -1) {
        uint8_t b = 0;
        if (!AnsiHexPairAt(s, b, pos))
            return def;
        if (ok)
            *ok = true;
        return b;
    }
    int32_t p = (s[0] == '#' || s[0] == '$') ? 2 : 1;
    uint32_t v = 0;
    // Takes up to four pairs, most significant first: "#1A2B" gives 0x1A2B = 6699. An odd last
    // digit and anything after the fourth pair are ignored, so "123" gives 0x12 = 18. One
    // unreadable pair makes the whole result def.
    for (int n = 0; n < 4 && p < len; ++n, p += 2) {
        uint8_t b = 0;
        if (!RawPair(s, p, b))
            return def;
        v = (v << 8) | b;
    }
    if (ok)
        *ok = true;
    // Four pairs fill all 32 bits, so "FFFFFFFF" comes back as -1.
    return int32_t(v);
}

QByteArray AnsiByteToHex(uint8_t b)
{
    QByteArray r(2, '0');
    r[0] = kHexDigits[b >> 4];
    r[1] = kHexDigits[b & 15];
    return r;
}

void AnsiAddHexByte(uint8_t b, QByteArray &s, bool append)
{
    if (append && !s.isEmpty())
        s += AnsiByteToHex(b);
    else
        s = AnsiByteToHex(b);
}

QByteArray AnsiIntToHex(uint32_t v, int32_t width)
{
    // These widths are exact and cut off higher digits: 0x1234 with width 2 gives "34". Any other
    // width is only a minimum, so width 3 gives "1234" and width 5 gives "01234".
    if (width == 2 || width == 4 || width == 6 || width == 8) {
        QByteArray r(width, '0');
        for (int i = width - 1; i >= 0; --i, v >>= 4)
            r[i] = kHexDigits[v & 15];
        return r;
    }
    QByteArray r = QByteArray::number(v, 16).toUpper();
    if (width > r.size())
        r.prepend(QByteArray(width - r.size(), '0'));
    return r;
}

QByteArray AnsiBytesToHex(const uint8_t *bytes, int32_t count, const QByteArray &separator)
{
    QByteArray r;
    if (!bytes || count <= 0)
        return r;
    r.reserve(count * (2 + separator.size()));
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            r += separator;
        r += kHexDigits[bytes[i] >> 4];
        r += kHexDigits[bytes[i] & 15];
    }
    return r;
}

QByteArray AnsiBytesToHex(const QByteArray &bytes, const QByteArray &separator)
{
    return AnsiBytesToHex(reinterpret_cast<const uint8_t *>(bytes.constData()), int32_t(bytes.size()), separator);
}

// Takes the index of the last byte, not a count; -1 stands for an empty array and gives an empty
// text.
QByteArray AnsiArrayToHex(const uint8_t *bytes, int32_t lastIndex, const QByteArray &separator)
{
    return AnsiBytesToHex(bytes, lastIndex + 1, separator);
}

QString BytesToHexStr(const uint8_t *bytes, int32_t count, const QString &separator)
{
    return QString::fromLatin1(AnsiBytesToHex(bytes, count, separator.toLatin1()));
}

QString BytesToHexStr(const QByteArray &bytes, const QString &separator)
{
    return QString::fromLatin1(AnsiBytesToHex(bytes, separator.toLatin1()));
}

bool IsFormatSpecChar(char c)
{
    return c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == ':' || c == ';';
}

// Walks back from pos over format characters to the '%' that opens the specifier and returns its
// 1-based position, or 0 if there is none. In "T=%5.2f" position 6 gives 3, but position 7 gives 0
// because 'f' is not a format character. A '%' preceded by another '%' also gives 0.
int32_t FindFormatSpecStart(const QByteArray &s, int32_t pos)
{
    if (pos > s.size())
        pos = int32_t(s.size());
    for (int32_t i = pos; i >= 1; --i) {
        const char c = s[i - 1];
        if (c == '%')
            return (i >= 2 && s[i - 2] == '%') ? 0 : i;
        if (!IsFormatSpecChar(c))
            return 0;
    }
    return 0;
}

namespace {
// Of the letters A to F only the upper case counts, so lower-case digits are skipped like
// separators unless the caller converts the text first, as TextToHexStr does. The placeholder X is
// taken in either case.
bool IsHexTextChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == 'X' || c == 'x'; }

// Stores the pair hi/lo into *b unless one of them is a placeholder 'X'.
void StorePair(char hi, char lo, uint8_t *b)
{
    const int h = HexValue(hi);
    const int l = HexValue(lo);
    if (h >= 0 && l >= 0)
        *b = uint8_t(h * 16 + l);
}
} // namespace

int32_t HexTextToBytes(const QByteArray &s, uint8_t *buf, bool macro, int32_t max)
{
    if (!buf || max < 0)
        return -1;
    if (!macro) {
        // Separators are filtered out before pairing, so digits pair up across them, and an odd
        // last digit is dropped. "1A XX 2B" returns 3 and leaves buf[1] as it was, so the caller
        // must fill buf beforehand.
        QByteArray digits;
        digits.reserve(s.size());
        for (char c : s)
            if (IsHexTextChar(c))
                digits += c;
        const int32_t count = std::min<int32_t>(max, int32_t(digits.size() / 2));
        for (int32_t i = 0; i < count; ++i)
            StorePair(digits[2 * i], digits[2 * i + 1], buf + i);
        return count;
    }
    int32_t n = 0;
    bool format = false;
    char pending = 0;
    bool havePending = false;
    for (char c : s) {
        if (n >= max)
            break;
        // Macro mode copies format specifiers as characters among the hex bytes: "01%d02" gives
        // the bytes 01 25 64 02. A second '%' switches the state back, so "%%" is copied whole and
        // hex reading resumes. A single digit still waiting for its partner is discarded.
        if (c == '%') {
            buf[n++] = uint8_t(c);
            format = !format;
            havePending = false;
        } else if (format) {
            buf[n++] = uint8_t(c);
            // The first character that is not a format character, normally the conversion letter,
            // is still copied and then ends the specifier.
            if (!IsFormatSpecChar(c))
                format = false;
        } else if (IsHexTextChar(c)) {
            if (!havePending) {
                pending = c;
                havePending = true;
            } else {
                StorePair(pending, c, buf + n);
                // Counts placeholder pairs as well, so the bytes after them keep their positions.
                ++n;
                havePending = false;
            }
        }
    }
    return n;
}

QByteArray TextToHexStr(const QByteArray &input, bool hexMode, const QByteArray &separator)
{
    constexpr int32_t kMax = 200;
    if (hexMode) {
        // Zeroed because placeholder pairs leave their byte untouched; "1A XX" therefore comes out
        // as 1A and 00.
        uint8_t buf[kMax] = {};
        const int32_t n = HexTextToBytes(input.toUpper(), buf, false, kMax);
        return AnsiBytesToHex(buf, n, separator);
    }
    // The limit applies to the bytes after unescaping, so a four-character "\x41" counts as one.
    return AnsiBytesToHex(UnescapeCStr(input).left(kMax), separator);
}

QByteArray EscapeCStr(const QByteArray &s, uint8_t top)
{
    QByteArray r;
    r.reserve(s.size());
    for (char ch : s) {
        const uint8_t c = uint8_t(ch);
        switch (c) {
        case 0x08:
            r += "\\b";
            continue;
        case 0x09:
            r += "\\t";
            continue;
        case 0x0A:
            r += "\\n";
            continue;
        case 0x0B:
            r += "\\v";
            continue;
        case 0x0C:
            r += "\\f";
            continue;
        case 0x0D:
            r += "\\r";
            continue;
        case '"':
        case '\'':
        case '\\':
            r += '\\';
            r += ch;
            continue;
        default:
            break;
        }
        // top is the highest byte written as itself: with 0x7E, the byte 0xE9 becomes "\xE9".
        // Exactly two digits are written and UnescapeCStr reads at most two, so a digit character
        // that follows is not drawn into the escape.
        if (c < 0x20 || c > top) {
            r += "\\x";
            r += AnsiByteToHex(c);
        } else {
            r += ch;
        }
    }
    return r;
}

QByteArray UnescapeCStr(const QByteArray &s)
{
    QByteArray r;
    r.reserve(s.size());
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const char c = s[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 >= n) {
            r += c;
            continue;
        }
        const char e = s[++i];
        switch (e) {
        case 'b':
            r += '\x08';
            break;
        case 'f':
            r += '\x0C';
            break;
        case 'n':
            r += '\x0A';
            break;
        case 'r':
            r += '\x0D';
            break;
        case 't':
            r += '\x09';
            break;
        case 'v':
            r += '\x0B';
            break;
        case 'x': {
            // Both digit positions are consumed even when they hold no hex digit, and each has its
            // own substitute. "\x4" at the end of the text gives 0x40 + 1 = 0x41, and "\xZ5" gives
            // 0x20 + 5 = 0x25.
            int v = 0x20; // an invalid or missing first digit
            if (i + 1 < n) {
                const int h = HexValue(s[++i]);
                v = h >= 0 ? h * 16 : 0x20;
            }
            int lo = 1; // an invalid or missing second digit
            if (i + 1 < n) {
                const int l = HexValue(s[++i]);
                lo = l >= 0 ? l : 1;
            }
            v += lo;
            // A result of 0 is stored as '?', so "\x00" does not put a zero byte into the text.
            r += v == 0 ? '?' : char(uint8_t(v));
            break;
        }
        default:
            // Any other escaped character stands for itself without the backslash, which undoes
            // the escaping of quotes and backslashes in EscapeCStr.
            r += e;
            break;
        }
    }
    return r;
}
