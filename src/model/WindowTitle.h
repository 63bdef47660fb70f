// The title of every window over one device, and the name a device goes by beside its ID.
#pragma once

#include <QString>

class TZRF8Element;

// What the window does (empty: nothing), the device kind, the device's name when it has one and
// its ID, as "Settings - Valve drive > Kitchen (ID:3D0B40)". Device windows build no title of
// their own, so none shows only the program's name, a bare ID or an empty name.
QString DeviceWindowTitle(TZRF8Element &e, const QString &purpose);

// The device's own name, or for a device the installer has not named its kind ("Relay module"):
// never the ID, which stands in for a missing name elsewhere and which the callers show beside it.
QString DeviceNameOrKind(TZRF8Element &e);
