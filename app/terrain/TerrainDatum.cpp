/*
 * Converts a site's NAD-83 position to NAD-27 when the database definition for its code gives
 * datum 27.
 */
#include "app/terrain/TerrainDatum.h"

#include "app/core/modBinDB.h"
#include "platform/tools/GeoPlace.h"

namespace modPropagation {

bool SourceIsNad27(std::int16_t code)
{
    QString path;
    return modBinDB::GetDBDefn(code, path).DBDatum == 27;
}

void ShiftToNad27(double& lat, double& lon)
{
    // Both results come from the old pair, so the conversion precedes either write to the
    // references.
    const GeoPlace p27 = GeoPlace::Nad83(lat, lon).ToNad27();
    lat = p27.Lat();
    lon = p27.Lon();
}

bool ToDatumOfSource(std::int16_t code, double& lat, double& lon)
{
    if (!SourceIsNad27(code))
        return false;
    ShiftToNad27(lat, lon);
    return true;
}

}  // namespace modPropagation
