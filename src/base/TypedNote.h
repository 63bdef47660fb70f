// What a window says of a value typed into one of its fields that it did not take as typed: the
// field, what was typed and what was set (or kept), in the user's language. Device windows show
// it on their hint line, until the next reading of the field.
#pragma once

#include <QString>

// "%f: %t is more than the device allows; %m was set." (or "less than" when below).
QString TypedClampedNote(const QString &field, const QString &typed, const QString &set, bool below = false);
// "%f: "%t" is not a time; %m was kept."
QString TypedNotTimeNote(const QString &field, const QString &typed, const QString &kept);
// The note of a typed value whose stored form `value` the field keeps within min..max: empty
// when it was inside; else the field's note with `set`, the value it took, as the field shows it.
QString TypedRangeNote(const QString &field, const QString &typed, double value, double min, double max,
                       const QString &set);
