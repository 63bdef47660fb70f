// The floor-heating thermostat of the simulated building: its relay and regulator object (type
// 17 with its 15 configuration bytes) and its floor temperature (the last object of type 80).
//
// Rules the simulator fixes:
// - The regulator asks for heat (relay state byte 4 bit 0, RegOut) when the program's short state
//   command 1F says so or a link switches it on; 0F or a link switches it off.
// - The floor temperature (state bytes 1-4, an IEEE single, byte 1 first) over the floor limit
//   (configuration bytes 5-6, signed, 0.01 °C) forces the relay off (byte 4 bit 1, FloorOver; the
//   floor object's byte 0 bit 1); it is released once the floor is a hysteresis (byte 9) below
//   the limit. The relay is on (byte 4 bit 3, RelayOut) while heat is asked for and not forced
//   off. The limit is looked at again on every state read and command, so a new limit written
//   by the program takes effect at the next read.
// - Links: a transmitter's telegram that a record of the link table names drives the relay by the
//   record's relay action: 0x23 ON, 0x24 OFF, 0x20 ON/OFF by the telegram's state (On1 on, Off1
//   off). A temperature sender's telegrams (message type 6) drive it the same way.
#pragma once

#include "tests/sim/SimDeviceSession.h"

#include <map>

namespace sim {

bool IsThermostatRelay(const SimObject &o);
// Brings the relay's state and the floor object's over-limit bit in line with the limit.
void ThermostatRegulate(std::map<int, SimObject> &objs);
// Whether the regulator asks for heat.
void ThermostatAsk(SimObject &relay, bool heat);
// A link record's relay action; stateBits: the telegram's byte 6.
void ThermostatLink(SimObject &relay, const uint8_t *rec, uint8_t stateBits);

} // namespace sim
