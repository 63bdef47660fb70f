// The developer panel's texts: the command engine's default route as the panel shows it and as
// the route query edits it, and the memory figure of the debug line.
#pragma once

#include "model/Route.h"

#include <QString>
#include <cstdint>

// Default route modes of the command engine.
namespace DefaultRouteModes {
constexpr int32_t None = 0;
constexpr int32_t ReplaceEmpty = 1; // replaces an empty route
constexpr int32_t Prefix = 2;       // put in front of every route
constexpr int32_t RouteAll = 3;     // every device is reached through it
} // namespace DefaultRouteModes

// The panel's route line: the mode's caption and the IDs each followed by " >", or the notice
// that no default route is set.
QString DefaultRouteLabelText(int32_t mode, const TZRF8ROUTEIDS &route);
// The value the route query starts from: " 010000" for mode 0, a blank and the IDs for mode 1,
// "+" and the IDs for mode 2, "=" and the IDs otherwise.
QString DefaultRouteEditText(int32_t mode, const TZRF8ROUTEIDS &route);
// Reads a typed value: empty gives mode 0; else the first character chooses the mode ('+' 2,
// '=' 3, anything else 1) and the IDs are read into route; no ID found gives mode 0. Returns
// the mode.
int32_t DefaultRouteFromText(const QString &text, TZRF8ROUTEIDS &route);

// "A B (m MB, k KB, b B])" of a byte count.
QString MemoryFigureText(int64_t bytes);
// The debug line of the memory choice: the allocated bytes, nine blanks, the working set.
QString MemoryLineText(int64_t allocated, int64_t workingSet);
