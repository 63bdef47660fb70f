/*
 * Turns a default route into the texts shown and edited, reads an edited text back, and formats
 * byte counts. DefaultRouteEditText marks the mode with the first character and
 * DefaultRouteFromText reads that mark again, so the two have to change together. The functions
 * share no state; the route passed to DefaultRouteFromText is the one object written.
 */
#include "devtools/DeveloperPanel.h"

#include "base/LanguageTexts.h"

QString DefaultRouteLabelText(int32_t mode, const TZRF8ROUTEIDS &route)
{
    switch (mode) {
    case DefaultRouteModes::ReplaceEmpty:
        return LngText(QStringLiteral("DevTools/RouteReplaceEmpty")) + QLatin1Char(' ') + route.GetRouteString(2);
    case DefaultRouteModes::Prefix:
        return LngText(QStringLiteral("DevTools/RoutePrefix")) + QLatin1Char(' ') + route.GetRouteString(2);
    case DefaultRouteModes::RouteAll:
        return LngText(QStringLiteral("DevTools/RouteAll")) + QLatin1Char(' ') + route.GetRouteString(2);
    default:
        return LngText(QStringLiteral("DevTools/RouteNone"));
    }
}

QString DefaultRouteEditText(int32_t mode, const TZRF8ROUTEIDS &route)
{
    switch (mode) {
    case DefaultRouteModes::None:
        // The leading blank is neither '+' nor '=', so this text, accepted unchanged, is read as
        // ReplaceEmpty once an ID is found in it.
        return QStringLiteral(" 010000");
    case DefaultRouteModes::ReplaceEmpty:
        return QLatin1Char(' ') + route.GetRouteString(0);
    case DefaultRouteModes::Prefix:
        return QLatin1Char('+') + route.GetRouteString(0);
    default:
        return QLatin1Char('=') + route.GetRouteString(0);
    }
}

int32_t DefaultRouteFromText(const QString &text, TZRF8ROUTEIDS &route)
{
    if (text.isEmpty()) {
        route.Clear();
        return DefaultRouteModes::None;
    }
    int32_t mode = DefaultRouteModes::ReplaceEmpty;
    if (text[0] == QLatin1Char('+'))
        mode = DefaultRouteModes::Prefix;
    else if (text[0] == QLatin1Char('='))
        mode = DefaultRouteModes::RouteAll;
    // A result of 0 or less overrides the mode chosen from the first character.
    if (route.SetRouteByString(text) <= 0)
        return DefaultRouteModes::None;
    return mode;
}

QString MemoryFigureText(int64_t bytes)
{
    // The parts are remainders of the full count: 1572964 bytes give 1 MB, 512 KB and 100 B.
    return QString::number(bytes) + QStringLiteral(" B (") + QString::number(bytes / 1048576) +
           QStringLiteral(" MB, ") + QString::number((bytes % 1048576) / 1024) + QStringLiteral(" KB, ") +
           QString::number(bytes % 1024) + QStringLiteral(" B])");
}

QString MemoryLineText(int64_t allocated, int64_t workingSet)
{
    return MemoryFigureText(allocated) + QString(9, QLatin1Char(' ')) + MemoryFigureText(workingSet);
}
