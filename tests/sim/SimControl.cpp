/*
 * Turns one typed line into an action on a simulated device and returns the text to print.
 * RunSimCommand answers help and the device list itself; for press and reset it checks the ID with
 * ParseId, then looks the device up, so a refused line sends nothing. No state is kept here
 * between calls.
 */
#include "tests/sim/SimControl.h"

#include "tests/sim/SimDevice.h"

#include <cstdio>
#include <sstream>

namespace sim {

namespace {

const char *const kHelp = "commands: press <ID> (the device's button: its identification telegram), "
                          "reset <ID> (its identification after a reset), devices, help";

std::string Hex6(unsigned id)
{
    char b[8];
    // The mask keeps the result at six digits, which with the terminator fit the buffer; a wider
    // value would be cut short.
    std::snprintf(b, sizeof b, "%06X", id & 0xFFFFFFu);
    return b;
}

// Six hexadecimal digits at most, nothing else.
bool ParseId(const std::string &text, unsigned &id)
{
    if (text.empty() || text.size() > 6)
        return false;
    unsigned v = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        if (d < 0)
            return false;
        // "BF" gives 11, then 11 * 16 + 15 = 191; six digits at most cannot overflow.
        v = v * 16 + unsigned(d);
    }
    // Written only on success, so a refused text leaves the caller's value alone.
    id = v;
    return true;
}

} // namespace

std::string RunSimCommand(SimAir &air, const std::vector<unsigned> &deviceIds, const std::string &line)
{
    std::istringstream in(line);
    // A third word lands in extra, which makes press and reset refuse the line; help and devices
    // ignore it.
    std::string verb, idText, extra;
    in >> verb >> idText >> extra;
    if (verb.empty())
        return {};
    if (verb == "help")
        return kHelp;
    if (verb == "devices") {
        std::string out = "devices:";
        for (unsigned id : deviceIds)
            out += " " + Hex6(id);
        return out;
    }
    if (verb != "press" && verb != "reset")
        return "unknown command \"" + verb + "\"; " + kHelp;
    unsigned id = 0;
    if (idText.empty() || !extra.empty() || !ParseId(idText, id))
        return verb + " needs one device ID of six hexadecimal digits, e.g. \"" + verb + " BF2001\"";
    // The lookup asks the air, not deviceIds, which serves only the listing.
    SimDevice *d = air.Device(id);
    if (!d)
        return "no device " + Hex6(id) + " in the building (\"devices\" lists them)";
    if (verb == "press") {
        OwnTelegram t;
        t.msgType = 1;
        t.identify = true;
        t.data = {0x10, 0x01};
        d->SendOwn(t);
        return Hex6(id) + ": button pressed, identification sent";
    }
    d->SendReset();
    return Hex6(id) + ": reset identification sent";
}

} // namespace sim
