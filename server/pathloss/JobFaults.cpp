#include "server/pathloss/JobFaults.h"

#include <cstring>

namespace pathloss {

std::string FileFault(const std::filesystem::path& file, int errno_value)
{
    return file.string() + ": " + std::strerror(errno_value);
}

}  // namespace pathloss
