// Whether a device ID belongs to the supported radio system. The search applies the rule to
// every newly found device and the main window to the connected transceiver.
#pragma once

#include <cstdint>

// The rule over a full (non-virtual) ID and the developer feature bits (bit 0x20 accepts IDs
// with bit 15 set).
bool IdIsRFSysCompatible(int32_t fullID, uint32_t dbgFcnEn);
// The rule for any ID (a virtual one is converted first) under the application settings.
bool IdIsRFSysCompatible(int32_t testID);
