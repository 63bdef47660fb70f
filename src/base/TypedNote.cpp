/*
 * Builds the notes from translated templates. Filled fetches the template by its key and puts in
 * the field, the typed text without outer blanks and the resulting value.
 */
#include "base/TypedNote.h"

#include "base/LanguageTexts.h"

namespace {

QString Filled(const char *key, const QString &field, const QString &typed, const QString &value)
{
    return LngText(QLatin1String(key))
        .replace(QLatin1String("%f"), field)
        .replace(QLatin1String("%t"), typed.trimmed())
        .replace(QLatin1String("%m"), value);
}

} // namespace

QString TypedClampedNote(const QString &field, const QString &typed, const QString &set, bool below)
{
    return Filled(below ? "Config/TypedRaised" : "Config/TypedClamped", field, typed, set);
}

QString TypedNotTimeNote(const QString &field, const QString &typed, const QString &kept)
{
    return Filled("Config/TypedNotTime", field, typed, kept);
}

QString TypedRangeNote(const QString &field, const QString &typed, double value, double min, double max,
                       const QString &set)
{
    // Both limits count as inside: with 0..100, a value of 100 gives no note and 100.5 gives the
    // clamped one.
    if (value > max)
        return TypedClampedNote(field, typed, set);
    if (value < min)
        return TypedClampedNote(field, typed, set, true);
    return QString();
}
