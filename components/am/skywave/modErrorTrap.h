// The AM skywave component's error trap: logs through the components' shared
// trap and never asks; the engines answer their failure values and say why.
#pragma once

#include "platform/trap/ComponentErrTrap.h"

#include <exception>
#include <string>

namespace qvxAMSWave {

inline constexpr const char* kComponentTitle = "qvxAMSWave";

void ErrTrap(const std::string& location, const std::exception& err);

} // namespace qvxAMSWave
