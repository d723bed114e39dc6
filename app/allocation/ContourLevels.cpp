/*
 * Turns class texts into the class numbers that the header's constexpr functions take, so the
 * levels themselves stay in the header.
 */
#include "app/allocation/ContourLevels.h"

#include "app/core/modLookupTables.h"

namespace contourlevels {

static_assert(kFMClassText[kClassB1] == "B1" && kFMClassText[kClassB] == "B" && kFMClassText[kClassC] == "C");

float ProtectedOfClass(const QString& stationClass)
{
    if (stationClass == QLatin1String("B"))
        return ProtectedOfClassNumber(kClassB);
    if (stationClass == QLatin1String("B1"))
        return ProtectedOfClassNumber(kClassB1);
    // Any other text, empty included, passes -1 and so gets 60 dBu.
    return ProtectedOfClassNumber(-1);
}

float Protected(const QString& stationClass, int channel)
{
    // Class B gets 60 dBu on channel 220 and 54 on 221.
    return channel <= kReservedLast ? ProtectedOfClassNumber(-1) : ProtectedOfClass(stationClass);
}

float CanadianProtected(const QString& stationClass)
{
    return CanadianProtectedOfClassNumber(stationClass == QLatin1String("C") ? kClassC : -1);
}

}  // namespace contourlevels
