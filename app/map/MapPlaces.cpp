#include "app/map/MapPlaces.h"

#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/map/JobMapFiles.h"
#include "app/map/MapSettings.h"
#include "app/map/MapTarget.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>

namespace MapPlaces {

void clsPlaces::SetBounds(double north, double south, double east, double west)
{
    if (north != north_ || south != south_ || east != east_ || west != west_)
        done_ = false;
    north_ = north;
    south_ = south;
    east_ = east;
    west_ = west;
}

const std::vector<CityType>& clsPlaces::BigCities()
{
    Query();
    return big_;
}

const std::vector<CityType>& clsPlaces::SmallCities()
{
    Query();
    return small_;
}

void clsPlaces::Query()
{
    if (done_)
        return;
    done_ = true;
    big_.clear();
    small_.clear();
    const bool boundsOk = north_ > south_ && east_ > west_ && north_ < 90 && south_ > -90 && east_ < 180 &&
                          west_ > -180;
    const QString path = source_.isEmpty() ? QDir(JobMapFiles::NationalMapFolder()).filePath(QStringLiteral("Places.mdb")) : source_;
    if (!boundsOk || !QFileInfo::exists(path))
        return;
    db::Database d(path, db::OpenMode::ReadOnly);
    auto fill = [&](const QString& popTest, std::vector<CityType>& out) {
        db::Statement st = d.Prepare(QStringLiteral("SELECT Name, Lat, Lon FROM Places WHERE Lat BETWEEN ?1 AND ?2 "
                                                    "AND Lon BETWEEN ?3 AND ?4 AND ") +
                                     popTest + QStringLiteral(" ORDER BY Pop DESC"));
        st.BindAll(south_, north_, west_, east_);
        while (st.Step())
            out.push_back({st.GetText(0), static_cast<float>(st.GetDouble(1)), static_cast<float>(st.GetDouble(2))});
    };
    fill(QStringLiteral("Pop > 49999"), big_);
    fill(QStringLiteral("Pop < 50000"), small_);
}

CityLists LoadCities(double cntrLat, double cntrLon, double mapHeight, double mapWidth)
{
    CityLists lists;
    try {
        const bool census2010 =
            Val(MapSettings::Get(QStringLiteral("Files"), QStringLiteral("CurrentCensus"),
                                                        QStringLiteral("1"))) == 2;
        const QString shipped = QDir(JobMapFiles::NationalMapFolder()).filePath(QStringLiteral("Places.mdb"));
        const QString index = MapSettings::Get(QStringLiteral("Folders"),
                                               census2010 ? QStringLiteral("PlacesIndex2010")
                                                          : QStringLiteral("PlacesIndex2000"),
                                               shipped);
        const MapTarget::Bounds b = MapTarget::GetBounds(mapWidth, mapHeight, cntrLat, cntrLon);
        const bool census = MapSettings::ToBool(
            MapSettings::Get(QStringLiteral("Map"), QStringLiteral("gMapOptUseCensusCity"), QStringLiteral("True")));
        QString source = index;
        if (!census) {
            source = MapSettings::Get(QStringLiteral("Map"), QStringLiteral("gMapOptCitySource"), QString());
            if (!source.isEmpty() && !QFileInfo::exists(source))
                source = index;
        }
        clsPlaces places;
        places.SetDataSource(source);
        places.SetBounds(b.north, b.south, b.east, b.west);
        lists.big = places.BigCities();
        lists.small = places.SmallCities();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:Sub LoadCities:0", show, std::current_exception());
        return CityLists{};
    }
    return lists;
}

}  // namespace MapPlaces
