#include "app/terrain/TerrainDatum.h"

#include "app/core/modBinDB.h"
#include "platform/tools/DatumShift.h"

namespace modPropagation {

bool ToDatumOfSource(std::int16_t code, double& lat, double& lon)
{
    QString path;
    if (modBinDB::GetDBDefn(code, path).DBDatum != 27)
        return false;
    DatumShift::Instance().Nad83ToNad27(lon, lat, lon, lat);
    return true;
}

}  // namespace modPropagation
