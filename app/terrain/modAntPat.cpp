/*
 * Holds one process-wide antenna pattern, omnidirectional at first, handed out by mutable
 * reference.
 */
#include "app/terrain/modAntPat.h"

namespace antpat {

AntPatArray OmniAntPat()
{
    AntPatArray p;
    p.v.fill(1.0f);
    // Must follow the fill, which also set this slot to 1.
    p(-1) = 0.0f;
    return p;
}

CurrentAntenna& CurrentPattern()
{
    static CurrentAntenna c{OmniAntPat(), 0, {}, {}, {}, {}};
    return c;
}

void ResetCurrentPatternForTests()
{
    CurrentPattern() = CurrentAntenna{OmniAntPat(), 0, {}, {}, {}, {}};
}

}  // namespace antpat
