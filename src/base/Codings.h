// General helpers: the codings that turn device bytes into values and texts and back (time
// codes, output levels, colour temperatures, the devices' compact floats, RSSI, durations),
// number formatting with the user's decimal separator, hexadecimal and C-escaped byte texts,
// key="value" attribute lists, and the conversion between Unicode and the 8-bit code page of
// the setting AnsiCodePage. All functions are stateless except the code page in force.
//
// "ANSI" texts are QByteArray (8-bit bytes); positions in them are 1-based like the device
// tools' texts they read. Widget helpers (combo fillers, edit readers) live in
// base/ui/WidgetFunctions.h.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Time codes

// Times of the one-byte time codes in tenths of a second, ascending.
extern const std::array<uint32_t, 128> TimeCodeTable;

// Decodes a one-byte time code in mode 0, 1 or 2; code 0 gives def. Tenths of a second.
uint32_t TimeCodeToValue(uint8_t code, int mode, uint32_t def);
// Encodes tenths of a second as the nearest time code of the mode (a tie takes the larger).
uint8_t ValueToTimeCode(uint32_t value, int mode);
// Steps a time value up or down by a step that grows with the value (unit = the base unit
// of the value, e.g. 10 for tenths). The new value is a multiple of the step. Returns 1.
int TimeValueStep(int32_t &value, int32_t unit, bool up);

// ---------------------------------------------------------------------------------------
// Number formatting (user's decimal separator: QLocale().decimalPoint())

// Fixed-point text of x rounded to `precision` significant digits and then to `decimals`
// decimals (halves away from zero on the decimal digits of the double); a value with more
// integer digits than the precision is written in the general exponent form ("1.235E8").
QString FloatToFixed(double x, int precision, int decimals);
// Shortest general text of x with up to 15 significant digits (user's separator).
QString FloatToGeneral(double x);
// The user's decimal separator as one character.
QChar DecimalSeparator();
// Reads a decimal number typed by a user: "." and "," both count as the separator, blanks
// around are ignored. False when the text is not a number.
bool TextToFloat(const QString &text, double &value);

// Seconds as h:mm:ss.d text (see the implementation for the exact rules).
QString SecondsToTimeStr(int decimals, bool suffix, double seconds);
// fixed(4, decimals) of a positive value, else "0".
QString FloatToFixedStr(int decimals, double value);
// Tenths of a second as "5d3h" (compact) or " 5 d 3 h", stopping after `limit` parts.
QString TenthsToDurationStr(uint32_t tenths, bool compact, int limit);
// Milliseconds of the time of day of a TDateTime (days since 1899-12-30).
int32_t TimeToMs(double dateTime);
// The time of day seconds:milliseconds as a TDateTime fraction. Milliseconds of 1000 or
// more carry into the seconds. Returns -1.0 (no valid time of day) when the seconds are
// negative or reach a whole day.
double SecMsToTime(int32_t seconds, int32_t ms);
// Decimals that depend on the magnitude of the value.
QString FloatToStrAuto(double x);
QString FloatToStrAuto6(double x);
QString FloatToStrAuto8(double x);

// ---------------------------------------------------------------------------------------
// Output levels and colour temperature

// Level markers in half-percent bytes.
constexpr int LEVEL_MAX = 200;
constexpr int LEVEL_REG = 252;
constexpr int LEVEL_ACT = 254;

// A level in half percents as "50,5 %", "REG", or "#" + hex for anything else.
QString LevelToStr(int32_t level);
// The colour-temperature text of a value byte of the given type byte.
QString ColorTempToStr(uint8_t value, uint8_t type);

// ---------------------------------------------------------------------------------------
// Device floats

double Float24ToDouble(uint32_t raw);
double Float16ToDouble(uint16_t raw);
double Float8ToDouble(uint8_t raw);
uint16_t DoubleToFloat16(double x);
QString Float24ToStr(uint32_t raw);
QString Float8ToStr(uint8_t raw);
// Reverses the four bytes of v when swap is set.
uint32_t SwapDWord(bool swap, uint32_t v);
// Reinterprets the (optionally byte-reversed) bits as an IEEE single.
float DWordToSingle(uint32_t v, bool swap);

// ---------------------------------------------------------------------------------------
// Small conversions and signs

int8_t ByteToShortInt(uint8_t b);
// RSSI in dBm as a percentage and/or dBm text; "?" for -128 and "-" for -127.
QString RssiToStr(int32_t rssi, bool withDbm, bool dbmOnly);
// The stored RSSI byte of a device as text.
QString RssiByteToStr(uint8_t b, bool hex);
QString OhmSign();
QString MicroSign();
QString MiredUnit();
uint32_t BitOf(int32_t n);
int64_t MakeInt64(uint32_t low, uint32_t high);
double Int64BitsToDouble(int64_t v);
// Eight bytes, least significant first.
void Int64ToBytes(int64_t v, uint8_t out[8]);
int64_t BytesToInt64(const uint8_t in[8]);

// ---------------------------------------------------------------------------------------
// Texts

// "#1A" as hexadecimal, anything else as a decimal integer; def when unreadable.
int32_t HexOrIntStrToIntDef(const QString &text, int32_t def);
// The value of a digit of up to base 16 by its byte (either case), -1 for any other byte: one
// look-up per character where texts of hex bytes and numbers are read in bulk (a project's
// devices and message log).
inline constexpr std::array<int8_t, 256> kHexDigitValue = [] {
    std::array<int8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = int8_t(c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1);
    return t;
}();
// The characters b..e as an unsigned number of base 10 or 16 (either case); false when the range is
// empty, longer than 16 characters or holds another character. For bulk file data, without QString.
bool ParseDigits(const char *b, const char *e, int base, uint64_t &value);
// Scans a list of key=value pairs (see the implementation for the exact rules).
void AttrListScan(const QString &text, int32_t &index, QString &key, QString &value);
QString AttrListValue(const QString &text, const QString &key);
int32_t AttrListAdd(QString &text, const QString &key, const QString &value);
// Keeps the "...]" parts of text whose bit is set in mask.
QString SelectBracketParts(uint32_t mask, const QString &text);
// Replaces the first (or every) occurrence of pattern; inserted text is not scanned again.
QString ReplaceSubStr(const QString &text, const QString &pattern, const QString &replacement, bool all);

// ---------------------------------------------------------------------------------------
// Hexadecimal 8-bit texts (positions 1-based, output in upper case)

bool AnsiHexPairAt(const QByteArray &s, uint8_t &b, int32_t pos);
bool AnsiHexDigitAt(const QByteArray &s, uint8_t &digit, int32_t pos);
uint8_t AnsiHexByteAtDef(const QByteArray &s, int32_t pos, uint8_t def);
// pos -1: up to four pairs from the start (after an optional '#' or '$'); otherwise the pair
// at pos. def on failure; *ok (when given) tells whether the text was read.
int32_t AnsiHexToIntDef(const QByteArray &s, int32_t def, int32_t pos, bool *ok = nullptr);
QByteArray AnsiByteToHex(uint8_t b);
void AnsiAddHexByte(uint8_t b, QByteArray &s, bool append);
QByteArray AnsiIntToHex(uint32_t v, int32_t width);
QByteArray AnsiBytesToHex(const uint8_t *bytes, int32_t count, const QByteArray &separator = {});
QByteArray AnsiBytesToHex(const QByteArray &bytes, const QByteArray &separator = {});
QByteArray AnsiArrayToHex(const uint8_t *bytes, int32_t lastIndex, const QByteArray &separator = {});
QString BytesToHexStr(const uint8_t *bytes, int32_t count, const QString &separator = {});
QString BytesToHexStr(const QByteArray &bytes, const QString &separator = {});
bool IsFormatSpecChar(char c);
int32_t FindFormatSpecStart(const QByteArray &s, int32_t pos);
// Hex pairs of s into buf (at most max bytes); returns the count, -1 on bad arguments.
int32_t HexTextToBytes(const QByteArray &s, uint8_t *buf, bool macro, int32_t max);
QByteArray TextToHexStr(const QByteArray &input, bool hexMode, const QByteArray &separator);
QByteArray EscapeCStr(const QByteArray &s, uint8_t top);
QByteArray UnescapeCStr(const QByteArray &s);

// ---------------------------------------------------------------------------------------
// 8-bit code pages (Windows code pages 1250-1258, converted with iconv)

constexpr int DEFAULT_ANSI_CODE_PAGE = 1250;
// True for the code pages this program can convert (1250-1258).
bool IsAnsiCodePageSupported(int codePage);
// The code page of the setting AnsiCodePage in force.
int AnsiCodePage();
// Sets the code page in force; an unsupported number is refused (false) and changes nothing.
bool SetAnsiCodePage(int codePage);
// 8-bit text of the code page (0 = the one in force) to Unicode. Bytes the code page leaves
// undefined become the Unicode character of the same number, so nothing is lost.
QString AnsiToStr(const QByteArray &bytes, int codePage = 0);
// Unicode to 8-bit text of the code page (0 = the one in force); characters the code page
// cannot hold become '?'.
QByteArray StrToAnsi(const QString &text, int codePage = 0);
