#pragma once
// The places of a view for the cities layer: a place database (table Places:
// Name, Pop, Lat, Lon) queried by the view's box, split into large places
// (50,000 people or more) and small ones, each largest first.

#include "components/mapdata/places/clsPlaces.h"

#include <QString>

#include <vector>

namespace MapPlaces {

// The places component answers the cities of a box.
using CityType = places::CityType;
using clsPlaces = places::clsPlaces;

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
