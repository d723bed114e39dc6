// Nighttime RSS limit of a station (47 CFR 73.182(k)): the root-sum-square
// of the interfering fields, with every contribution, and excluding each that
// is not above 25 % or 50 % of the RSS of the contributions taken before it.
#pragma once

#include <string>
#include <vector>

namespace qvxAMSWave {

struct StationRSS {
    std::string CallSign;
    double Freq = 0;   // kHz
    double Field = 0;  // interfering field, mV/m
    double RSS00 = 0, RSS25 = 0, rss50 = 0;  // running values after this station, mV/m
};

// stations[0] is the studied station (not read); stations[1...] contribute in
// list order (strongest first, as the rule takes for granted). Writes the
// running RSS values into every contributing station. A field that is not a
// number ends the run (later stations keep what they held) and returns false.
bool NitRSS(std::vector<StationRSS>& stations);

} // namespace qvxAMSWave
