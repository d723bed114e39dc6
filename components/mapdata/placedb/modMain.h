// The user city database: the places of a latitude/longitude box read from a
// places database, the user's choice among them by name, and the new
// database in the places layout (table Places: Name varchar(72), Pop int,
// Lat double, Lon double, Boundary varchar(72); index s_lat_lon on Lat, Lon).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace placedb {

struct Place_Type {
    QString Name;
    std::int32_t Pop = 0;
    double Lat = 0;  // decimal degrees
    double Lon = 0;  // decimal degrees, as the places database holds them
    QString Boundary;
};

// Places.mdb of the resource folder ("Common", "Folders", "ResourceFolder");
// empty when that folder does not exist.
QString DefaultPlacesDatabase();

// The distinct places of the box, least populous first; either bound of a
// pair may be the larger, both ends count. Throws when the database cannot
// be read or a row lacks its name, population or position.
std::vector<Place_Type> ReadMainPlace(const QString& placesDb, double nLat, double sLat, double eLon, double wLon);

// The places of `main`, in order, whose name is not among `chosen` (exact).
std::vector<Place_Type> AvailablePlaces(const std::vector<Place_Type>& main, const std::vector<Place_Type>& chosen);

// One place per chosen line, in line order: the first (least populous) place
// of `main` of that name. A line naming no place gives an empty entry.
std::vector<Place_Type> ChosenPlaces(const QStringList& lines, const std::vector<Place_Type>& main);

// Writes the user city database at `path`: one row per place, names and
// boundaries cut to 72 characters, an empty boundary stored as one blank.
// Written whole under a temporary name; an earlier file at `path` is replaced
// only then and stays as it was when the write fails (which throws).
void CreatePlacesDB(const std::vector<Place_Type>& places, const QString& path);

}  // namespace placedb
