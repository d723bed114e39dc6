/*
 * Hands an exception to one trap that is built on the first call and kept for later ones.
 */
#include "components/am/skywave/modErrorTrap.h"

namespace qvxAMSWave {

void ErrTrap(const std::string& location, const std::exception& err)
{
    static ComponentErrTrap trap(kComponentTitle, kComponentTitle, ComponentErrTrap::Options{false, false});
    bool show = false;
    trap.ErrTrap(location, show, &err);
}

} // namespace qvxAMSWave
