#pragma once
// The places of a view for the cities layer: a place database (table Places:
// Name, Pop, Lat, Lon) queried by the view's box, split into large places
// (50,000 people or more) and small ones, each largest first.

#include <QString>

#include <vector>

namespace MapPlaces {

struct CityType {
    QString Name;
    float Lat = 0;
    float Lon = 0;
};

// The places component: set the source and the bounds, then read the lists.
class clsPlaces {
public:
    // Empty: Places.mdb of the national base-map folder.
    void SetDataSource(const QString& path) { source_ = path; }
    void SetBounds(double north, double south, double east, double west);
    // Bounds that are not north > south, east > west, inside (-90, 90) and
    // (-180, 180), or a missing database, give empty lists.
    const std::vector<CityType>& BigCities();
    const std::vector<CityType>& SmallCities();

private:
    void Query();
    QString source_;
    double north_ = 0, south_ = 0, east_ = 0, west_ = 0;
    bool done_ = false;
    std::vector<CityType> big_;
    std::vector<CityType> small_;
};

struct CityLists {
    std::vector<CityType> big;
    std::vector<CityType> small;
};

// The places of the view about (cntrLat, cntrLon), height and width in km,
// from the census place index (Map/gMapOptUseCensusCity, default true) or
// the user's place database Map/gMapOptCitySource (the index when that file
// does not exist). Failures are trapped and give empty lists.
CityLists LoadCities(double cntrLat, double cntrLon, double mapHeight_km, double mapWidth_km);

}  // namespace MapPlaces
