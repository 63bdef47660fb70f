/*
 * Reads the radio system's secret constants from a text file and keeps them in one process-wide
 * set. LoadRadioKeys has LoadFromFile check and read the file and ParseText turn its lines into
 * bytes, then replaces the set that RadioKeys() hands out. The load is all or nothing: after any
 * failure that set is empty, and lookups find no key. A constant that a well-formed file omits is
 * not an error at load time; it shows when Bytes returns an empty span or Value returns
 * RADIO_NO_KEY.
 */
#include "radio/RadioKeys.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/LogCategories.h"

#include <openssl/crypto.h>

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name as the key file spells it, and the exact number of bytes its value must have. A size
// may not exceed 16, the length of the buffer ParseText fills.
struct TKeyInfo {
    const char *name;
    int size;
};

// Order follows TRadioKey.
constexpr TKeyInfo kKeys[RADIO_KEY_COUNT] = {
    {"system_key", 16},   {"session_tail", 6},   {"whitening", 16},        {"hash_mask1", 1},
    {"hash_mask2", 1},    {"scramble_start", 1}, {"letter_const1", 1},     {"letter_const2", 1},
    {"letter_offset", 1}, {"erase_guard", 2},    {"project_pass_mask", 2}, {"project_pass_addend", 2},
};

// A key file is a handful of short lines; anything much bigger is not one.
constexpr qsizetype kMaxFileSize = 64 * 1024;

int HexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The carriage return counts as blank, so a file with CR LF line ends reads the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

QByteArrayView Trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && IsBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && IsBlank(v.back()))
        v.chop(1);
    return v;
}

// Names match in any letter case. The index found is also the number of the TRadioKey, which is
// why the table has to keep the order of the enum.
int FindKey(QByteArrayView name)
{
    for (int i = 0; i < RADIO_KEY_COUNT; ++i) {
        if (QByteArrayView(kKeys[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// All threads share this set, unlike the current cipher key, which PacketSecurity.cpp keeps per
// thread.
TRadioKeys g_keys;

} // namespace

// Temporary sets, such as those in ParseText and LoadRadioKeys, wipe their copies of the keys this
// way when they go out of scope.
TRadioKeys::~TRadioKeys() { Clear(); }

void TRadioKeys::Clear()
{
    OPENSSL_cleanse(values_.data(), sizeof(values_));
    present_.fill(false);
}

bool TRadioKeys::IsEmpty() const
{
    for (bool p : present_)
        if (p)
            return false;
    return true;
}

// The span points into this object and is no copy, so it should not be held across Clear or an
// assignment. Callers compare its size with the expected one, which also catches the empty span of
// an absent key.
std::span<const uint8_t> TRadioKeys::Bytes(TRadioKey key) const
{
    if (!Has(key))
        return {};
    return std::span<const uint8_t>(values_[idx(key)].data(), size_t(Size(key)));
}

int TRadioKeys::Value(TRadioKey key) const
{
    if (!Has(key))
        return RADIO_NO_KEY;
    const auto &v = values_[idx(key)];
    int r = 0;
    // At most two bytes are joined, high byte first: 12 34 gives 0x1234, or 4660. A present key
    // thus gives 0 to 65535, and callers can test for a negative result.
    const int n = Size(key) < 2 ? Size(key) : 2;
    for (int i = 0; i < n; ++i)
        r = r << 8 | v[size_t(i)];
    return r;
}

const char *TRadioKeys::Name(TRadioKey key) { return kKeys[int(key)].name; }
int TRadioKeys::Size(TRadioKey key) { return kKeys[int(key)].size; }

int TRadioKeys::ParseText(QByteArrayView text, int *errorLine)
{
    // Lines are collected in a separate set that replaces this one only after the last line was
    // accepted, so a malformed text leaves the object unchanged.
    TRadioKeys parsed;
    int lineNo = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        // The last line may lack its line feed.
        if (end < 0)
            end = text.size();
        const QByteArrayView line = Trimmed(text.sliced(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (line.isEmpty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']')
            continue;

        const qsizetype eq = line.indexOf('=');
        const int k = eq > 0 ? FindKey(Trimmed(line.first(eq))) : -1;
        // A line without a name and '=', an unknown name and a name given twice are all malformed;
        // a second value does not override the first.
        bool ok = k >= 0 && !parsed.present_[size_t(k)];
        if (ok) {
            const QByteArrayView hex = line.sliced(eq + 1);
            int count = 0;
            // high holds the first digit of a pair until the second arrives, and -1 between pairs.
            // So "A1 B2" is accepted, while "A 1" meets a blank with high set and fails.
            int high = -1;
            std::array<uint8_t, 16> value{};
            for (char c : hex) {
                if (IsBlank(c)) {
                    if (high >= 0) // a blank may separate pairs, not split one
                        ok = false;
                    continue;
                }
                const int n = HexNibble(c);
                // Testing count before a digit is stored keeps an overlong value from running past
                // the array. A remark after the value fails here too, as '#' is no hex digit.
                if (n < 0 || count >= kKeys[k].size) {
                    ok = false;
                    break;
                }
                if (high < 0) {
                    high = n;
                } else {
                    value[size_t(count++)] = uint8_t(high << 4 | n);
                    high = -1;
                }
            }
            // A digit left without a partner or too few bytes also reject the line; sizes have to
            // match exactly.
            ok = ok && high < 0 && count == kKeys[k].size;
            if (ok) {
                parsed.values_[size_t(k)] = value;
                parsed.present_[size_t(k)] = true;
            }
            OPENSSL_cleanse(value.data(), value.size());
        }
        if (!ok) {
            if (errorLine)
                *errorLine = lineNo;
            return RADIOKEYS_MALFORMED;
        }
    }
    *this = parsed;
    if (errorLine)
        *errorLine = 0;
    return RADIOKEYS_OK;
}

int TRadioKeys::LoadFromFile(const QString &path, int *errorLine)
{
    if (errorLine)
        *errorLine = 0;
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that a named pipe put in the file's place cannot hang the start.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? RADIOKEYS_NO_FILE : RADIOKEYS_UNREADABLE;

    // The check is made on the opened file, so it is the file that is read that was checked.
    struct stat st {};
    int result = RADIOKEYS_OK;
    // Opening a directory for reading succeeds as well, so the type is tested here. Mode 0600
    // passes, while 0640 and 0644 are refused because group or others may read the keys.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize)
        result = RADIOKEYS_UNREADABLE;
    else if (st.st_mode & (S_IRGRP | S_IROTH))
        result = RADIOKEYS_OPEN_TO_OTHERS;

    QByteArray text;
    if (result == RADIOKEYS_OK) {
        // One byte more than allowed is requested, so a file that grew after fstat shows up as got
        // above the limit and is not silently cut.
        text.resize(kMaxFileSize + 1);
        qsizetype got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result = RADIOKEYS_UNREADABLE;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (got > kMaxFileSize)
            result = RADIOKEYS_UNREADABLE;
        text.truncate(got);
    }
    ::close(fd);

    if (result == RADIOKEYS_OK)
        result = ParseText(text, errorLine);
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), size_t(text.size()));
    return result;
}

const TRadioKeys &RadioKeys() { return g_keys; }

int LoadRadioKeys(const QString &path, int *errorLine)
{
    // The file is read into a local set first. If that fails, the shared set is cleared, so keys
    // from an earlier load do not stay in force.
    TRadioKeys keys;
    int line = 0;
    const int r = keys.LoadFromFile(path, &line);
    if (errorLine)
        *errorLine = line;
    if (r == RADIOKEYS_OK)
        g_keys = keys;
    else
        g_keys.Clear();
    // Where the keys came from and why not: never the keys themselves.
    static const char *const reasons[] = {"loaded", "no such file", "not readable", "readable by others", "malformed"};
    // The negated result is the index, so the texts must keep the order of the codes from 0 down
    // to RADIOKEYS_MALFORMED. Any code outside that span gets the general wording.
    const char *reason = r <= 0 && r >= RADIOKEYS_MALFORMED ? reasons[-r] : "not loaded";
    if (r == RADIOKEYS_MALFORMED)
        qCDebug(lcRadio).noquote() << "radio key file" << path << reason << "at line" << line;
    else
        qCDebug(lcRadio).noquote() << "radio key file" << path << reason;
    return r;
}

void SetRadioKeys(const TRadioKeys &keys) { g_keys = keys; }
void ClearRadioKeys() { g_keys.Clear(); }

QString RadioKeyFilePath(const TIniFile &ini)
{
    const QString named = ini.ReadString(QStringLiteral("Security"), QStringLiteral("KeyFile"), QString()).trimmed();
    if (!named.isEmpty())
        return named;
    return AppPaths::DataFolder() + QLatin1Char('/') + QLatin1String(RADIO_KEY_FILE_NAME);
}

int LoadRadioKeysFromSettings(const TIniFile &ini, int *errorLine)
{
    return LoadRadioKeys(RadioKeyFilePath(ini), errorLine);
}

// Gives the lookup path of a message and not the message itself. Success and unknown codes give an
// empty string.
QString RadioKeysResultTextPath(int code)
{
    switch (code) {
    case RADIOKEYS_NO_FILE:
        return QStringLiteral("RadioKeys/NoFile");
    case RADIOKEYS_UNREADABLE:
        return QStringLiteral("RadioKeys/Unreadable");
    case RADIOKEYS_OPEN_TO_OTHERS:
        return QStringLiteral("RadioKeys/OpenToOthers");
    case RADIOKEYS_MALFORMED:
        return QStringLiteral("RadioKeys/Malformed");
    case RADIO_NO_KEY:
        return QStringLiteral("RadioKeys/NoKey");
    default:
        return QString();
    }
}
