/*
 * Turns password texts into six bytes, builds AES-128 keys from them and enciphers byte ranges in
 * place. A typed or stored text goes through PassDataFromText, which picks a reader by the shape
 * of the text, and SetSessionKey puts the resulting bytes in the middle of the session key.
 * EncryptBlocks and DecryptBlocks use the key last set on the same thread, so SetSystemKey or one
 * of the session key calls has to come first there. PassBytesToText and NormalizePassText go the
 * other way, to a text for storage. The secret constants are asked from RadioKeys() at the moment
 * of use.
 */
#include "radio/PacketSecurity.h"

#include "radio/Aes.h"
#include "radio/RadioKeys.h"
#include "base/Codings.h"

#include <openssl/crypto.h>

#include <QByteArray>
#include <QRandomGenerator>

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

// Code page of the texts of forms the conversions do not name.
constexpr int kDefaultCodePage = 1250;
constexpr int kUtf7CodePage = 65000;
constexpr int kUtf8CodePage = 65001;
// A form-9 password holds at most this many UTF-7 bytes.
constexpr int kMaxForm9Bytes = 100;

// The cipher object and the current key, one per thread: the radio road sets a key and uses it
// on the window thread, while a project's message log may be decoded on a worker meanwhile.
TAes128Cipher &Cipher()
{
    thread_local TAes128Cipher cipher;
    return cipher;
}

// The bytes count as a key only while valid is true; their values alone cannot show whether a key
// was set. The destructor wipes them when the thread ends.
struct TCurrentKey {
    TAesKey key{};
    bool valid = false;
    ~TCurrentKey() { OPENSSL_cleanse(key.data(), key.size()); }
};
thread_local TCurrentKey g_current;

// Gives 0 to 15 for a hex digit of either case, otherwise -1. The test uses the full UTF-16 unit,
// so U+0141 is refused although its low byte is the code of 'A'.
int HexNibble(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// An empty text passes too, so PassTextForm has to test for empty before it asks here.
bool IsAllHex(const QString &text)
{
    for (QChar c : text)
        if (HexNibble(c) < 0)
            return false;
    return true;
}

QString HexText(const uint8_t *bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    s.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        s += QLatin1Char(digits[bytes[i] >> 4]);
        s += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return s;
}

// --- code pages through iconv -------------------------------------------------------------

// Converts with iconv (used for UTF-7, which the code-page helpers do not cover); a character
// the target cannot hold becomes '?' and a byte the source cannot read is skipped. ok is false
// when iconv does not know the conversion.
QByteArray Convert(const QByteArray &input, const QByteArray &from, const QByteArray &to, bool *ok)
{
    iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == iconv_t(-1)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    QByteArray out;
    QByteArray in = input;
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char buf[256];
    while (true) {
        char *outPtr = buf;
        size_t outLeft = sizeof(buf);
        // With no input left, the null input pointer asks iconv to write what ends the current
        // shift state. Each pass starts with an empty buffer, because the previous contents are
        // already in out.
        const size_t r =
            inLeft ? iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        const bool wrote = outPtr != buf;
        out.append(buf, qsizetype(sizeof(buf) - outLeft));
        if (r != size_t(-1)) {
            // all input taken; repeat the flush until it writes nothing (closes UTF-7 runs)
            if (inLeft == 0 && !wrote)
                break;
            continue;
        }
        // The buffer was too small for the rest. What it held has been appended and inPtr stands
        // at the first unread byte, so the next pass simply goes on.
        if (errno == E2BIG)
            continue;
        if (errno == EILSEQ && inLeft > 0) {
            if (from == "UTF-8") {
                // skip one whole UTF-8 character and put a question mark in its place
                size_t skip = 1;
                // Continuation bytes have the bit pattern 10xxxxxx. For E2 82 AC the loop steps
                // over 82 and AC, skip becomes 3, and a single question mark replaces the
                // character.
                while (skip < inLeft && (uint8_t(inPtr[skip]) & 0xC0) == 0x80)
                    ++skip;
                inPtr += skip;
                inLeft -= skip;
                QByteArray q = Convert("?", "UTF-8", to, nullptr);
                out += q;
            } else {
                ++inPtr;
                --inLeft;
            }
            continue;
        }
        break; // EINVAL: an incomplete sequence at the end is dropped
    }
    iconv_close(cd);
    return out;
}

// Text to bytes of a code page: the Windows 8-bit code pages, UTF-8 and UTF-7; ok is false for
// any other code page.
QByteArray EncodeCodePage(const QString &text, int codePage, bool *ok)
{
    if (ok)
        *ok = true;
    if (IsAnsiCodePageSupported(codePage))
        return StrToAnsi(text, codePage);
    if (codePage == kUtf8CodePage)
        return text.toUtf8();
    if (codePage == kUtf7CodePage)
        return Convert(text.toUtf8(), "UTF-8", "UTF-7", ok);
    if (ok)
        *ok = false;
    return {};
}

// The counterpart of EncodeCodePage. ok reports whether the code page can be converted at all;
// bytes that do not decode leave it true.
QString DecodeCodePage(const QByteArray &bytes, int codePage, bool *ok)
{
    if (ok)
        *ok = true;
    if (IsAnsiCodePageSupported(codePage))
        return AnsiToStr(bytes, codePage);
    if (codePage == kUtf8CodePage)
        return QString::fromUtf8(bytes);
    if (codePage == kUtf7CodePage)
        return QString::fromUtf8(Convert(bytes, "UTF-7", "UTF-8", ok));
    if (ok)
        *ok = false;
    return {};
}

// --- scrambled letter coding (forms 1 and 9) ---------------------------------------------

struct TLetterConsts {
    uint8_t c1, c2, offset;
};

bool LetterConsts(TLetterConsts &lc)
{
    const TRadioKeys &k = RadioKeys();
    const int c1 = k.Value(TRadioKey::LetterConst1);
    const int c2 = k.Value(TRadioKey::LetterConst2);
    const int off = k.Value(TRadioKey::LetterOffset);
    // Value gives a negative code for a constant that is not loaded. lc is filled only when all
    // three are present, so no coding is made with a partial set.
    if (c1 < 0 || c2 < 0 || off < 0)
        return false;
    lc = {uint8_t(c1), uint8_t(c2), uint8_t(off)};
    return true;
}

// n bytes to the 2n + 2 letters of the coding; the start byte is random, above 16.
QString LetterEncode(const TLetterConsts &lc, const uint8_t *bytes, int n)
{
    std::vector<uint8_t> coded(size_t(n) + 1);
    uint8_t s = uint8_t(QRandomGenerator::global()->bounded(17, 256));
    // The bytes are worked in from last to first, so that the decoder, which starts from the final
    // state in coded[0], meets them first to last. All sums wrap at 256.
    for (int i = n - 1; i >= 0; --i) {
        s = uint8_t((s ^ lc.c1) - bytes[i]);
        coded[size_t(i) + 1] = uint8_t((bytes[i] ^ lc.c2) - s);
    }
    coded[0] = s;
    QString letters;
    letters.reserve(2 * n + 2);
    // Low halves go out in byte order and high halves in reverse, so byte k is split over letters
    // k and 2n + 1 - k. Six bytes give 14 letters, and the first and last of these hold the state
    // byte.
    for (int k = 0; k <= n; ++k)
        letters += QChar(char16_t(uint8_t((coded[size_t(k)] & 0x0F) + lc.offset)));
    for (int k = n; k >= 0; --k)
        letters += QChar(char16_t(uint8_t((coded[size_t(k)] >> 4) + lc.offset)));
    OPENSSL_cleanse(coded.data(), coded.size());
    return letters;
}

// Letters (as their low bytes) back to the bytes; false when they are not a coding.
bool LetterDecode(const TLetterConsts &lc, const QString &letters, std::vector<uint8_t> &out)
{
    out.clear();
    const qsizetype count = letters.size();
    // Two letters carry the state byte alone, so the shortest coding succeeds with no bytes in
    // out.
    if (count < 2 || count % 2 != 0)
        return false;
    const qsizetype nCoded = count / 2;
    std::vector<uint8_t> coded(static_cast<size_t>(nCoded));
    for (qsizetype k = 0; k < nCoded; ++k) {
        const uint8_t lo = uint8_t(uint8_t(letters[k].unicode()) - lc.offset);
        const uint8_t hi = uint8_t(uint8_t(letters[count - 1 - k].unicode()) - lc.offset);
        // A letter below the offset wraps round in uint8_t, one less than the offset giving 255,
        // so this one comparison catches letters on both sides of the valid range.
        if (lo > 15 || hi > 15)
            return false;
        coded[size_t(k)] = uint8_t(hi << 4 | lo);
    }
    uint8_t s = coded[0];
    out.reserve(size_t(nCoded - 1));
    // Each pass reverses one step of LetterEncode. With example constants c1 = 0F and c2 = F0 in
    // hex, state 40 and byte 21 are coded as state 2E and coded byte A3. Here 2E + A3 = D1, and D1
    // ^ F0 gives back 21; then 2E + 21 = 4F, and 4F ^ 0F gives back state 40 for the next byte.
    for (qsizetype i = 1; i < nCoded; ++i) {
        const uint8_t b = uint8_t((s + coded[size_t(i)]) ^ lc.c2);
        out.push_back(b);
        s = uint8_t((s + b) ^ lc.c1);
    }
    OPENSSL_cleanse(coded.data(), coded.size());
    return true;
}

void ZeroFill(uint8_t *bytes, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = 0;
}

// Works in place on 16 bytes. The XOR belongs to the plain side of the cipher, so it comes first
// when enciphering and last when deciphering; in another order the two directions would not cancel
// out.
int Block(bool encipher, std::span<uint8_t> block16)
{
    const auto white = RadioKeys().Bytes(TRadioKey::Whitening);
    if (white.size() != 16)
        return RADIO_NO_KEY;
    if (encipher) {
        for (size_t i = 0; i < 16; ++i)
            block16[i] ^= white[i];
        return Cipher().encrypt(g_current.key, block16, block16);
    }
    const int r = Cipher().decrypt(g_current.key, block16, block16);
    for (size_t i = 0; i < 16; ++i)
        block16[i] ^= white[i];
    return r;
}

// Returns the length of a usable range, at least 16, or a negative code. last is inclusive: first
// 2 and last 17 make 16 bytes. Key and whitening table are tested before the first block is
// touched, so a missing one leaves the buffer as it was.
int CheckRange(std::span<uint8_t> buffer, int first, int last)
{
    if (first < 0 || last < first || size_t(last) >= buffer.size())
        return PACKSEC_BAD_RANGE;
    const int m = last - first + 1;
    if (m < 16)
        return PACKSEC_BAD_RANGE;
    if (!g_current.valid || RadioKeys().Bytes(TRadioKey::Whitening).size() != 16)
        return RADIO_NO_KEY;
    return m;
}

} // namespace

// --- text forms -----------------------------------------------------------------------------

bool IsTaggedPassText(const QString &text)
{
    // The head takes three characters and the closing bar must be a fourth, so "|0||" is the
    // shortest tagged text, with an empty body, while "|0|" is plain text.
    return text.size() >= 4 && text[0] == u'|' && text[2] == u'|' && text.back() == u'|';
}

int PassTextForm(const QString &text)
{
    if (text.isEmpty())
        return -1;
    // '0' is hex 30 and '9' is hex 39, so the low four bits are the digit. Other characters share
    // these numbers: 'A', hex 41, also reads as tag 1.
    if (IsTaggedPassText(text))
        return text[1].unicode() & 0x0F;
    if (IsAllHex(text))
        return text.size() == 12 ? 10 : 11;
    for (QChar c : text)
        if (c.unicode() > 126)
            return 20;
    return 12;
}

int PassBytesScramble(TPassBytes &bytes, int count)
{
    if (count <= 0 || bytes[0] == 0) {
        bytes.fill(0);
        return 0;
    }
    const int start = RadioKeys().Value(TRadioKey::ScrambleStart);
    if (start < 0) {
        bytes.fill(0);
        return RADIO_NO_KEY;
    }
    for (int j = 0; j < 6; ++j) {
        // A place past the end starts as 0, and 0 ^ (0 + prev) is prev, so a short password is
        // filled up with copies of its last mixed byte.
        if (j >= count)
            bytes[size_t(j)] = 0;
        const uint8_t prev = j == 0 ? uint8_t(start) : bytes[size_t(j) - 1];
        // byte ^ (byte + prev) is 0 only if prev is 0, so a nonzero start byte keeps the mixed
        // bytes nonzero and the result apart from "no password". In hex, prev 10 and byte 31 give
        // x = 41 and the mixed byte 70; a following 32 gives x = A2 and 90.
        const uint8_t x = uint8_t(bytes[size_t(j)] + prev);
        bytes[size_t(j)] ^= x;
    }
    return 0;
}

int PassTextToBytes(int form, const QString &text, uint8_t *bytes, int max)
{
    if (max < 0)
        max = 0;
    // Clearing comes before any return, so a text that is short or cannot be read leaves zeros
    // behind it and not old contents of the caller's buffer.
    ZeroFill(bytes, max);
    if (text.isEmpty())
        return 0;
    // Of the 16 characters of "|0|A1B2C3D4E5F6|" the 12 from index 3 on remain. The tag is dropped
    // without being compared with form; the form argument alone chooses the reader below.
    const QString body = IsTaggedPassText(text) ? text.mid(3, text.size() - 4) : text;

    auto lowBytes = [&]() {
        int n = 0;
        for (QChar c : body) {
            if (n >= max)
                break;
            bytes[n++] = uint8_t(c.unicode());
        }
        return n;
    };
    auto copyBytes = [&](const QByteArray &b) {
        const int n = int(qMin<qsizetype>(b.size(), max));
        for (int i = 0; i < n; ++i)
            bytes[i] = uint8_t(b[i]);
        return n;
    };

    switch (form) {
    case 0:
    case 10:
    case 11:
    case 102: {
        int n = 0;
        // A last digit without a partner is ignored: "A1B" gives the single byte A1.
        for (qsizetype i = 0; i + 1 < body.size() && n < max; i += 2) {
            const int hi = HexNibble(body[i]);
            const int lo = HexNibble(body[i + 1]);
            if (hi < 0 || lo < 0)
                break;
            bytes[n++] = uint8_t(hi << 4 | lo);
        }
        return n;
    }
    case 12:
    case 20:
    case 101:
        return lowBytes();
    case 103: {
        QByteArray b = StrToAnsi(body, AnsiCodePage());
        const int n = copyBytes(b);
        OPENSSL_cleanse(b.data(), size_t(b.size()));
        return n;
    }
    case 120: {
        int n = 0;
        // U+0141 is written as 01 41. The room is tested before each half, so with an odd max the
        // last character may leave only its high byte.
        for (QChar c : body) {
            if (n < max)
                bytes[n++] = uint8_t(c.unicode() >> 8);
            if (n < max)
                bytes[n++] = uint8_t(c.unicode());
        }
        return n;
    }
    case 1:
    case 9: {
        TLetterConsts lc;
        // The negative code keeps a missing constant apart from a text that does not decode, which
        // counts as 0 bytes read.
        if (!LetterConsts(lc))
            return RADIO_NO_KEY;
        std::vector<uint8_t> decoded;
        if (!LetterDecode(lc, body, decoded))
            return 0;
        const int n = int(qMin<size_t>(decoded.size(), size_t(max)));
        for (int i = 0; i < n; ++i)
            bytes[i] = decoded[size_t(i)];
        OPENSSL_cleanse(decoded.data(), decoded.size());
        return n;
    }
    default:
        if (form >= 1000) {
            bool ok = false;
            QByteArray b = EncodeCodePage(body, form, &ok);
            if (ok) {
                const int n = copyBytes(b);
                OPENSSL_cleanse(b.data(), size_t(b.size()));
                return n;
            }
        }
        return lowBytes();
    }
}

// The tagged shape is tested first, then the 12 hex digits, and what remains is plain text. A
// result of 0 or more is bytes[0], so negative values are free for errors.
int PassDataFromText(const QString &text, TPassBytes &bytes)
{
    bytes.fill(0);
    if (text.isEmpty())
        return 0;
    if (IsTaggedPassText(text)) {
        const int tag = text[1].unicode() & 0x0F;
        if (tag == 0) {
            PassTextToBytes(0, text, bytes.data(), 6);
            return bytes[0];
        }
        if (tag == 1) {
            const int n = PassTextToBytes(1, text, bytes.data(), 6);
            if (n < 0) {
                bytes.fill(0);
                return n;
            }
            return bytes[0];
        }
        if (tag == 9) {
            // Form 9 has two layers: the letters give UTF-7 bytes, and these give a text that goes
            // through this function once more. That inner text may itself be plain, hex digits or
            // tagged.
            uint8_t raw[kMaxForm9Bytes];
            const int n = PassTextToBytes(9, text, raw, kMaxForm9Bytes);
            if (n < 0)
                return n;
            QByteArray utf7(reinterpret_cast<const char *>(raw), n);
            OPENSSL_cleanse(raw, sizeof(raw));
            QString inner = DecodeCodePage(utf7, kUtf7CodePage, nullptr);
            OPENSSL_cleanse(utf7.data(), size_t(utf7.size()));
            // The inner text is shorter than the coded one, so this ends.
            const int r = inner.size() < text.size() ? PassDataFromText(inner, bytes) : 0;
            inner.fill(QChar(u' '));
            return r;
        }
        return -1;
    }
    // Twelve hex digits are taken as the bytes themselves and skip the mixing, so what
    // PassBytesToText writes for form 10 reads back unchanged. Hex text of another length goes on
    // to the mixing below.
    if (PassTextForm(text) == 10) {
        PassTextToBytes(10, text, bytes.data(), 6);
        return bytes[0];
    }
    // Plain text: the low bytes of the first six characters, mixed.
    const int count = int(qMin<qsizetype>(text.size(), 6));
    for (int i = 0; i < count; ++i)
        bytes[size_t(i)] = uint8_t(text[i].unicode());
    const int r = PassBytesScramble(bytes, count);
    return r < 0 ? r : bytes[0];
}

int PassBytesToText(int form, const uint8_t *bytes, int count, QString &text)
{
    text.clear();
    // QByteArray takes a negative size as a request to look for a terminating zero, which these
    // bytes need not have.
    if (count < 0)
        count = 0;
    switch (form) {
    case 0:
        text = QStringLiteral("|0|") + HexText(bytes, count) + QLatin1Char('|');
        break;
    case 1:
    case 9: {
        TLetterConsts lc;
        if (!LetterConsts(lc))
            return RADIO_NO_KEY;
        text = QStringLiteral("|") + QChar(char16_t('0' + form)) + QLatin1Char('|') + LetterEncode(lc, bytes, count) +
               QLatin1Char('|');
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        break;
    case 10:
    case 11:
    case 102:
        text = HexText(bytes, count);
        break;
    case 12:
    case 20:
    case 101:
        for (int i = 0; i < count; ++i)
            text += QChar(char16_t(bytes[i]));
        break;
    case 120:
        // The high byte comes first, 01 41 giving U+0141; an odd byte at the end has no partner
        // and is left out.
        for (int i = 0; i + 1 < count; i += 2)
            text += QChar(char16_t(bytes[i] << 8 | bytes[i + 1]));
        break;
    default: {
        const int cp = form == 103 ? AnsiCodePage() : form >= 1000 ? form : kDefaultCodePage;
        const QByteArray b(reinterpret_cast<const char *>(bytes), count);
        bool ok = false;
        text = DecodeCodePage(b, cp, &ok);
        if (!ok)
            text = DecodeCodePage(b, kDefaultCodePage, nullptr);
        break;
    }
    }
    return int(text.size());
}

int NormalizePassText(const QString &text, int form, QString &result)
{
    result = text;
    if (text.isEmpty() || IsTaggedPassText(text))
        return 0;
    if (form == 9) {
        // The cut matches the buffer into which PassDataFromText reads form 9. A full 100 bytes
        // become 202 letters, or 206 characters with tag and bars.
        QByteArray utf7 = EncodeCodePage(text, kUtf7CodePage, nullptr).left(kMaxForm9Bytes);
        QString coded;
        const int r = PassBytesToText(9, reinterpret_cast<const uint8_t *>(utf7.constData()), int(utf7.size()), coded);
        OPENSSL_cleanse(utf7.data(), size_t(utf7.size()));
        if (r < 0)
            return r;
        result = coded;
        return 0;
    }
    // These three forms store the six derived bytes, so a plain text loses what follows its sixth
    // character. Form 9 above keeps the text itself.
    if (form != 0 && form != 1 && form != 10)
        return 0;
    TPassBytes bytes;
    // An untagged text cannot give -1, so RADIO_NO_KEY is the one error to look for here.
    const int first = PassDataFromText(text, bytes);
    if (first == RADIO_NO_KEY)
        return RADIO_NO_KEY;
    QString coded;
    const int r = PassBytesToText(form, bytes.data(), 6, coded);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    if (r < 0)
        return r;
    result = coded;
    return 0;
}

// --- keys and blocks ------------------------------------------------------------------------

void ClearCurrentKey()
{
    // OPENSSL_cleanse is used because a compiler may drop an ordinary fill of memory that is not
    // read afterwards.
    OPENSSL_cleanse(g_current.key.data(), g_current.key.size());
    g_current.valid = false;
}

int SetSystemKey()
{
    ClearCurrentKey();
    const auto key = RadioKeys().Bytes(TRadioKey::SystemKey);
    if (key.size() != 16)
        return RADIO_NO_KEY;
    // The key is copied, so it stays current on this thread even if the loaded constants are
    // replaced later. The whitening table is not copied; Block looks it up for each block.
    std::copy(key.begin(), key.end(), g_current.key.begin());
    g_current.valid = true;
    return 0;
}

int SetSessionKey(uint8_t cfgi, uint32_t deviceID, const TPassBytes &bytes)
{
    ClearCurrentKey();
    const auto tail = RadioKeys().Bytes(TRadioKey::SessionTail);
    if (tail.size() != 6)
        return RADIO_NO_KEY;
    TAesKey &k = g_current.key;
    // The layout is 1 + 3 + 6 + 6 = 16 bytes. Only the low 24 bits of the device ID enter:
    // 0x12345678 gives 34 56 78.
    k[0] = cfgi;
    k[1] = uint8_t(deviceID >> 16);
    k[2] = uint8_t(deviceID >> 8);
    k[3] = uint8_t(deviceID);
    std::copy(bytes.begin(), bytes.end(), k.begin() + 4);
    std::copy(tail.begin(), tail.end(), k.begin() + 10);
    g_current.valid = true;
    return 0;
}

int SetSessionKeyByPass(uint8_t cfgi, uint32_t deviceID, const QString &passText)
{
    TPassBytes bytes;
    const int r = PassDataFromText(passText, bytes);
    // Only a missing constant ends the call here. An unused tag gives -1 with six zero bytes, and
    // the key is then built from those zeros, as for an empty text.
    if (r == RADIO_NO_KEY) {
        ClearCurrentKey();
        return r;
    }
    const int s = SetSessionKey(cfgi, deviceID, bytes);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return s;
}

int EncryptBlocks(std::span<uint8_t> buffer, int first, int last)
{
    const int m = CheckRange(buffer, first, last);
    if (m < 0)
        return m;
    std::span<uint8_t> range = buffer.subspan(size_t(first), size_t(m));
    int off = 0;
    while (true) {
        const int r = Block(true, range.subspan(size_t(off), 16));
        // The blocks are changed in place, so after an error the ones already done stay
        // enciphered.
        if (r < 0)
            return r;
        int next = off + 16;
        if (next >= m)
            break;
        // With m = 40 the blocks start at 0, 16 and 24. Eight bytes remain after the second, so
        // the third moves back and enciphers bytes 24 to 31 a second time; the length stays 40
        // without padding.
        if (m - next < 16) // the last block overlaps its predecessor
            next = m - 16;
        off = next;
    }
    return m;
}

int DecryptBlocks(std::span<uint8_t> buffer, int first, int last)
{
    const int m = CheckRange(buffer, first, last);
    if (m < 0)
        return m;
    std::span<uint8_t> range = buffer.subspan(size_t(first), size_t(m));
    // The order is the reverse of EncryptBlocks. The overlapping block was enciphered last and
    // must be undone first, or its predecessor would be deciphered from bytes that still carry the
    // second encryption.
    int off = m - 16;
    while (off >= 0) {
        const int r = Block(false, range.subspan(size_t(off), 16));
        if (r < 0)
            return r;
        // An offset that is not a multiple of 16 rounds down to the regular block before it. For m
        // = 40 the offsets run 24, 16, 0, and -16 ends the loop; for m = 32 they are 16 and 0.
        off = off % 16 == 0 ? off - 16 : off / 16 * 16;
    }
    return m;
}
