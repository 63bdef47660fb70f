// Field helpers of the single-board gateway's configuration lines: one record per line, fields
// separated by one character (always TAB in the gateway's files), field 0 naming the kind.
//
// A field value never carries the separator, CR or LF: TsvSetField writes those as blanks, so a
// name typed with a TAB or pasted with a line break cannot split a field or a line of the file.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

namespace RPIGateTsv {

constexpr QChar kTab = QLatin1Char('\t');

// The value as it may stand in one field: the separator, CR and LF become blanks.
QString CleanField(const QString &value, QChar separator = kTab);

// Separators among all characters but the last, plus 1; 0 for an empty text (a trailing
// separator starts no field).
int32_t TsvFieldCount(const QString &text, QChar separator = kTab);
// Sets the text to the first field; the field count.
int32_t TsvInit(QString &text, const QString &firstField, QChar separator = kTab);
// Replaces field n (missing fields up to n are added empty); n < 0 appends a field. Returns the
// index of the field written.
int32_t TsvSetField(QString &text, int32_t n, const QString &value, QChar separator = kTab);
int32_t TsvSetIntField(QString &text, int32_t n, int64_t number, QChar separator = kTab);
// "0x" and the number in upper-case hexadecimal of at least the given digits.
int32_t TsvSetHexField(QString &text, int32_t n, uint32_t number, int32_t digits, QChar separator = kTab);
// Field n, or the default when the text has fewer fields.
QString TsvGetField(const QString &text, int32_t n, const QString &def, QChar separator = kTab);
// Field n as a number: "0x" (or "$") and at most 9 hexadecimal digits, else decimal; the default
// when the field is missing or not a number.
int64_t TsvGetIntField(const QString &text, int32_t n, int64_t def, QChar separator = kTab);

} // namespace RPIGateTsv
