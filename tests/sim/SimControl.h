// Commands a person types into a running corvane-sim (one per line on its standard input), so
// what needs a hand on a device can be tried without hardware:
//
//   press <ID>    the device's button is pressed: it sends its identification telegram (its own
//                 telegram, type 1, with the identify flag), which listening and the listening
//                 window take
//   reset <ID>    the device sends the identification a device sends after a reset (the search
//                 answer 0x85 with CFGI 0)
//   devices       lists the devices of the building
//   help          lists the commands
//
// IDs are the six hexadecimal digits of the device. Each command answers with one line.
#pragma once

#include <string>
#include <vector>

namespace sim {

class SimAir;

// Runs one command line; the line to print in answer (empty for an empty line).
std::string RunSimCommand(SimAir &air, const std::vector<unsigned> &deviceIds, const std::string &line);

} // namespace sim
