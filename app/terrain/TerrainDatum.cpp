#include "app/terrain/TerrainDatum.h"

#include "app/core/modBinDB.h"
#include "platform/tools/DatumShift.h"

namespace modPropagation {

bool SourceIsNad27(std::int16_t code)
{
    QString path;
    return modBinDB::GetDBDefn(code, path).DBDatum == 27;
}

void ShiftToNad27(double& lat, double& lon) { DatumShift::Instance().Nad83ToNad27(lon, lat, lon, lat); }

bool ToDatumOfSource(std::int16_t code, double& lat, double& lon)
{
    if (!SourceIsNad27(code))
        return false;
    ShiftToNad27(lat, lon);
    return true;
}

}  // namespace modPropagation
