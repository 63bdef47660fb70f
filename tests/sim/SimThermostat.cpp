/*
 * Models the regulation of a heating relay directly on the raw state and configuration bytes of
 * the simulated objects. ThermostatLink and ThermostatAsk only record the wish for heat;
 * ThermostatRegulate then combines it with the floor limit and sets the relay output, so it has to
 * run after them.
 */
#include "tests/sim/SimThermostat.h"

#include <cstring>

namespace sim {

namespace {

constexpr uint8_t kRelayType = 17;
constexpr uint8_t kTempType = 80;
constexpr uint8_t kRegOut = 0x01, kFloorOver = 0x02, kRelayOut = 0x08;

// The floor temperature in 0.01 °C from a state's IEEE single.
int FloorHundredths(const SimObject &floor)
{
    // Byte 1 is the highest: 41 AC 00 00 is 21.5 and yields 2150.
    const uint32_t bits = uint32_t(floor.state[1]) << 24 | uint32_t(floor.state[2]) << 16 |
                          uint32_t(floor.state[3]) << 8 | floor.state[4];
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return int(f * 100.0f + (f < 0 ? -0.5f : 0.5f));
}

} // namespace

bool IsThermostatRelay(const SimObject &o)
{
    // The sizes checked here cover the fixed indexes that ThermostatRegulate uses.
    return o.config.size() >= 15 && o.config[0] == kRelayType && o.state.size() >= 5;
}

void ThermostatRegulate(std::map<int, SimObject> &objs)
{
    auto relay = objs.find(0);
    if (relay == objs.end() || !IsThermostatRelay(relay->second))
        return;
    SimObject *floor = nullptr;
    for (auto &[index, o] : objs)
        if (!o.config.empty() && o.config[0] == kTempType && o.state.size() >= 5)
            floor = &o;
    Bytes &s = relay->second.state;
    const Bytes &cfg = relay->second.config;
    uint8_t reg = s[4];
    if (floor) {
        const int t = FloorHundredths(*floor);
        const int limit = int16_t(cfg[5] << 8 | cfg[6]);
        // With limit 3000 and hysteresis 50, 3000 sets the bit, 2949 clears it, and 2950 to 2999
        // keep the previous decision.
        if (t >= limit)
            reg |= kFloorOver;
        else if (t < limit - cfg[9])
            reg &= uint8_t(~kFloorOver);
        floor->state[0] = uint8_t((floor->state[0] & ~0x02) | ((reg & kFloorOver) ? 0x02 : 0));
    }
    const bool on = (reg & kRegOut) && !(reg & kFloorOver);
    s[4] = uint8_t((reg & ~kRelayOut) | (on ? kRelayOut : 0));
}

void ThermostatAsk(SimObject &relay, bool heat)
{
    relay.state[4] = uint8_t((relay.state[4] & ~kRegOut) | (heat ? kRegOut : 0));
}

void ThermostatLink(SimObject &relay, const uint8_t *rec, uint8_t stateBits)
{
    switch (rec[8]) {
    case 0x23:
        ThermostatAsk(relay, true);
        break;
    case 0x24:
        ThermostatAsk(relay, false);
        break;
    case 0x20:
        // On is tested first and wins if both bits are set; with neither, the wish stays as it
        // was.
        if (stateBits & 0x08)
            ThermostatAsk(relay, true);
        else if (stateBits & 0x04)
            ThermostatAsk(relay, false);
        break;
    default:
        break;
    }
}

} // namespace sim
