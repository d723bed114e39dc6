/*
 * Words the fault messages from a terrain code or an errno value; a code without a name of its own
 * is shown by its number.
 */
#include "server/pathloss/JobFaults.h"

#include <cstring>

namespace pathloss {

std::string TerrainKind(int terrain_code)
{
    switch (terrain_code) {
    case 1: return "GLOBE 30\"";
    case 2: return "3\" SRTM";
    case 3: return "FCC 30\"";
    case 9: return "1\" SRTM";
    default: return "terrain code " + std::to_string(terrain_code);
    }
}

std::string FileFault(const std::filesystem::path& file, int errno_value)
{
    return file.string() + ": " + std::strerror(errno_value);
}

}  // namespace pathloss
