// Date-time values as the program stores and exchanges them: a double count of days since
// 1899-12-30 00:00 local time, the time of day in the fraction. For a value below zero the
// whole part is the day and the fraction's magnitude the time (-1.25 is 1899-12-29 06:00).
#pragma once

#include <QDateTime>
#include <QString>

using TDateTime = double;

// The current local time from the injectable clock of base/Services.h.
TDateTime Now();
// Today at midnight, from the same clock.
TDateTime Today();

TDateTime DateTimeFromQDateTime(const QDateTime &dt); // taken as local time
QDateTime DateTimeToQDateTime(TDateTime t);           // local time, to the millisecond

// False (and t unchanged) for a date or time that does not exist.
bool TryEncodeDate(int year, int month, int day, TDateTime &t);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &t);
// The date or time of the parts, 0 for parts that do not form one.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// The parts, rounded to the nearest millisecond (a time that rounds to midnight moves to the
// next day).
void DecodeDate(TDateTime t, int &year, int &month, int &day);
void DecodeTime(TDateTime t, int &hour, int &minute, int &second, int &msec);
void DecodeDateTime(TDateTime t, int &year, int &month, int &day, int &hour, int &minute, int &second, int &msec);
TDateTime DateOf(TDateTime t); // the day at midnight
TDateTime TimeOf(TDateTime t); // the time of day, 0 <= result < 1

// The file form: "#" and the 16 upper-case hex digits of the double's 64 bits.
QString DateTimeToHexText(TDateTime t);
// Reads the file form ("#" or "$" and exactly 16 hex digits, either case). Refuses anything else,
// and bit patterns that are not a finite day count of zero or more (the readers of the file
// take those as unreadable). Returns false and leaves t unchanged on refusal.
bool DateTimeFromHexText(const QString &text, TDateTime &t);
// The same for size bytes of 8-bit text (file data read without QString).
bool DateTimeFromHexText(const char *text, size_t size, TDateTime &t);
