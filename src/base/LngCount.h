// Counts in words: the forms a text takes by its number.
#pragma once

#include <QString>
#include <cstdint>

// Counts in words. A count text has three forms under its path: "One" for 1, "Few" for 2 to 4,
// "Many" for 0 and 5 and more (Czech needs the three, "1 přístroj", "3 přístroje", "5 přístrojů";
// English gives the last two the same text).
enum class TLngCountForm { One, Few, Many };
TLngCountForm LngCountForm(int64_t n);
// The Czech preposition before the number n in the genitive as the number is spoken: "ze" before
// the numbers whose word begins with a sibilant or a cluster (2, 3, 4, 6, 7, 12, 20, 100 ...:
// "ze 3", "ze 100"), "z" before the others ("z 1", "z 5", "z 1000").
QString LngCzechOfPreposition(int64_t n);
// The form of path for the count n as the language file has it, its placeholders left to the
// caller (a sentence that goes on about what a count elsewhere counted: "... carry it", "... them").
QString LngCountFormText(const QString &path, int64_t n);
// The form of path for the count n, with "%n" replaced by n, "%d" by part (a part of n, as in "3
// of 5") and "%z" by the Czech preposition before n.
QString LngCountText(const QString &path, int64_t n, int64_t part = 0);
