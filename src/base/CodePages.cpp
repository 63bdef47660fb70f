// Conversion between Unicode and the 8-bit Windows code pages 1250-1258 through iconv.
// Device names, commands and some export files are 8-bit texts in the code page of the
// setting AnsiCodePage; this is the one place that knows how to convert them.
#include "base/Codings.h"

#include <QHash>

#include <array>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace {
std::atomic<int> g_codePage{DEFAULT_ANSI_CODE_PAGE};

constexpr int kFirstCodePage = 1250;
constexpr int kCodePageCount = 9;

QByteArray IconvName(int codePage) { return "CP" + QByteArray::number(codePage); }

// Decoding table of one code page: the Unicode character of every byte. Bytes the code page
// leaves undefined keep their own number (U+0080..U+009F), so a text read and written back
// is unchanged.
struct TDecodeTable {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, uint8_t> undefined; // characters that stand for undefined bytes
};

const TDecodeTable &DecodeTable(int codePage)
{
    static std::array<TDecodeTable, kCodePageCount> tables;
    static std::array<std::once_flag, kCodePageCount> once;
    const int slot = codePage - kFirstCodePage;
    std::call_once(once[size_t(slot)], [codePage, slot] {
        TDecodeTable &t = tables[size_t(slot)];
        iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).constData());
        for (int b = 0; b < 256; ++b) {
            char16_t u = char16_t(b);
            bool defined = false;
            if (cd != iconv_t(-1)) {
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                char in = char(b);
                char out[8] = {};
                char *inp = &in;
                char *outp = out;
                size_t inLeft = 1;
                size_t outLeft = sizeof out;
                const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
                // Some code pages hold a byte back waiting for a combining mark; flush it.
                if (rc != size_t(-1))
                    iconv(cd, nullptr, nullptr, &outp, &outLeft);
                if (rc != size_t(-1) && sizeof out - outLeft >= 2) {
                    u = char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
                    defined = true;
                }
            }
            t.toUnicode[size_t(b)] = u;
            if (!defined)
                t.undefined.insert(u, uint8_t(b));
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
    });
    return tables[size_t(slot)];
}

// The encoder of a code page, opened once per thread (an iconv descriptor is not to be shared
// between threads) and reset to its initial state for every text. Opening one is far dearer
// than a name's conversion. (iconv_t)-1 when the system has no such converter.
iconv_t Encoder(int codePage)
{
    struct TEncoders {
        std::array<iconv_t, kCodePageCount> cd;
        std::array<bool, kCodePageCount> opened{};
        TEncoders() { cd.fill(iconv_t(-1)); }
        ~TEncoders()
        {
            for (iconv_t c : cd)
                if (c != iconv_t(-1))
                    iconv_close(c);
        }
    };
    thread_local TEncoders encoders;
    const size_t slot = size_t(codePage - kFirstCodePage);
    if (!encoders.opened[slot]) {
        encoders.cd[slot] = iconv_open(IconvName(codePage).constData(), "UTF-16LE");
        encoders.opened[slot] = true;
    }
    iconv_t cd = encoders.cd[slot];
    if (cd != iconv_t(-1))
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

int Resolve(int codePage)
{
    if (codePage == 0)
        return g_codePage.load(std::memory_order_relaxed);
    return IsAnsiCodePageSupported(codePage) ? codePage : 0;
}
} // namespace

bool IsAnsiCodePageSupported(int codePage)
{
    return codePage >= kFirstCodePage && codePage < kFirstCodePage + kCodePageCount;
}

int AnsiCodePage() { return g_codePage.load(std::memory_order_relaxed); }

bool SetAnsiCodePage(int codePage)
{
    if (!IsAnsiCodePageSupported(codePage))
        return false;
    g_codePage.store(codePage, std::memory_order_relaxed);
    return true;
}

QString AnsiToStr(const QByteArray &bytes, int codePage)
{
    const int cp = Resolve(codePage);
    if (cp == 0)
        return QString();
    const TDecodeTable &t = DecodeTable(cp);
    QString r(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(r.data());
    const char *in = bytes.constData();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = t.toUnicode[uint8_t(in[i])];
    return r;
}

QByteArray StrToAnsi(const QString &text, int codePage)
{
    const int cp = Resolve(codePage);
    if (cp == 0 || text.isEmpty())
        return QByteArray();
    const TDecodeTable &t = DecodeTable(cp);
    iconv_t cd = Encoder(cp);
    if (cd == iconv_t(-1))
        return QByteArray(text.size(), '?');
    QByteArray out;
    out.reserve(text.size());
    const char16_t *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
    char buf[64];
    while (i < n) {
        // Convert a run up to the next character iconv refuses.
        QByteArray chunk(reinterpret_cast<const char *>(data + i), (n - i) * 2);
        char *inp = chunk.data();
        size_t inLeft = size_t(chunk.size());
        bool refused = false;
        while (inLeft > 0) {
            char *outp = buf;
            size_t outLeft = sizeof buf;
            const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
            out.append(buf, qsizetype(sizeof buf - outLeft));
            if (rc == size_t(-1)) {
                if (errno == E2BIG)
                    continue;
                refused = true;
                break;
            }
        }
        {
            char *outp = buf;
            size_t outLeft = sizeof buf;
            iconv(cd, nullptr, nullptr, &outp, &outLeft);
            out.append(buf, qsizetype(sizeof buf - outLeft));
        }
        i += (qsizetype(chunk.size()) - qsizetype(inLeft)) / 2;
        if (!refused)
            break;
        const char16_t c = data[i];
        const auto undefined = t.undefined.constFind(c);
        out += undefined != t.undefined.constEnd() ? char(*undefined) : '?';
        // A surrogate pair is one character.
        i += (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1])) ? 2 : 1;
    }
    return out;
}
