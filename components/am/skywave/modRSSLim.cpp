/*
 * Goes once down the interfering fields, keeping three sums of squares and testing each field
 * against the roots left by the stations before it.
 */
#include "components/am/skywave/modRSSLim.h"

#include "components/am/skywave/modErrorTrap.h"

#include <cmath>

namespace qvxAMSWave {

bool NitRSS(std::vector<StationRSS>& stations)
{
    double s0 = 0, s25 = 0, s50 = 0, r0 = 0, r25 = 0, r50 = 0;
    for (std::size_t i = 1; i < stations.size(); ++i) {
        const double F = stations[i].Field;
        if (!std::isfinite(F)) {
            ErrTrap("Module; modRSSLim: NitRSS Line:0", ComponentError(13, "Type mismatch (Field)"));
            return false;
        }
        const double q = F * F;
        s0 += q;
        if (F > r25 / 4)
            s25 += q;
        // Fields 4, 3 and 2: the root is 4, then 5 because 3 is above 2; the last field is left
        // out, as 2 is not above 2.5.
        if (F > r50 / 2)
            s50 += q;
        r0 = std::sqrt(s0);
        r25 = std::sqrt(s25);
        r50 = std::sqrt(s50);
        stations[i].RSS00 = r0;
        stations[i].RSS25 = r25;
        stations[i].rss50 = r50;
    }
    return true;
}

} // namespace qvxAMSWave
