// The title of every window over one device.
#pragma once

#include <QString>

class TZRF8Element;

// What the window does (empty: nothing), the device kind, the device's name when it has one and
// its ID, as "Settings - Valve drive > Kitchen (ID:3D0B40)". Device windows build no title of
// their own, so none shows only the program's name, a bare ID or an empty name.
QString DeviceWindowTitle(TZRF8Element &e, const QString &purpose);
