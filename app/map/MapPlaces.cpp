/*
 * Chooses a place database from the stored flags and settings, turns the view into a
 * latitude/longitude box and has the places component return the large and small cities inside it.
 * Settings are read again on each call.
 */
#include "app/map/MapPlaces.h"

#include "app/core/StoredFlags.h"

#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/map/files/JobMapFiles.h"
#include "app/map/MapSettings.h"
#include "app/map/MapTarget.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>

namespace MapPlaces {

CityLists LoadCities(double cntrLat, double cntrLon, double mapHeight, double mapWidth)
{
    CityLists lists;
    try {
        // A stored value of 2 selects the 2010 index; any other value selects the 2000 one.
        const bool census2010 = storedflags::Read(storedflags::kCurrentCensus) == 2;
        const QString shipped = QDir(JobMapFiles::NationalMapFolder()).filePath(QStringLiteral("Places.mdb"));
        const QString index = MapSettings::Get(QStringLiteral("Folders"),
                                               census2010 ? QStringLiteral("PlacesIndex2010")
                                                          : QStringLiteral("PlacesIndex2000"),
                                               shipped);
        // GetBounds takes width before height, the reverse of this function's own parameters.
        const MapTarget::Bounds b = MapTarget::GetBounds(mapWidth, mapHeight, cntrLat, cntrLon);
        const bool census = storedflags::Read(storedflags::kUseCensusCities);
        QString source = index;
        if (!census) {
            source = MapSettings::Get(QStringLiteral("Map"), QStringLiteral("gMapOptCitySource"), QString());
            // Only a non-empty path to a missing file falls back to the index.
            if (!source.isEmpty() && !QFileInfo::exists(source))
                source = index;
        }
        places::SetResourceFolderPath(JobMapFiles::NationalMapFolder());
        clsPlaces places;
        places.SetDataSource(source);
        places.SetBounds(b.north, b.south, b.east, b.west);
        lists.big = places.BigCities();
        lists.small = places.SmallCities();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:Sub LoadCities:0", show, std::current_exception());
        // Returns fresh lists because lists.big may already be filled when SmallCities throws, and
        // a caller should not get half a result.
        return CityLists{};
    }
    return lists;
}

}  // namespace MapPlaces
