/*
 * Advances a coordinate resolution by one step; the range test comes before the addition, so 32767
 * is logged through FMdbTrap and never incremented.
 */
#include "app/jobs/FMClassLookup.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modLookupTables.h"
#include "app/jobs/modDbState.h"

#include <limits>

std::int32_t latlonRes(std::int32_t resolution)
{
    if (resolution >= std::numeric_limits<std::int16_t>::max() || resolution < std::numeric_limits<std::int16_t>::min()) {
        FMdbTrap("Function latlonRes1", ErrObject(6, "Overflow", "modFMdb.latlonRes"));
        return 0;
    }
    const int next = resolution + 1;
    return next > 2 ? 0 : next;
}
