// clsPlaces: the cities of a latitude/longitude box, read from a places
// database (SQLite, table Places: Name, Pop, Lat, Lon, Boundary; index
// s_lat_lon on Lat, Lon), as two lists largest first: big cities (50,000
// people or more) and small ones. The lists are read once for a box and kept
// until a bound changes.
//
// CreatePlaces builds a places database from a tab-separated text list
// (Places.txt): name, population, latitude and longitude in 1/14400 degree,
// and an optional boundary text.
#pragma once

#include <QString>

#include <vector>

namespace places {

struct CityType {
    QString Name;
    float Lat = 0;  // decimal degrees
    float Lon = 0;  // decimal degrees, east positive
};

// A place of `population` people or more is a big city.
inline constexpr int kBigCityPopulation = 50000;

// Where an empty DataSource or an empty build path points: the folder that
// holds Places.mdb and Places.txt (shared by every clsPlaces).
void SetResourceFolderPath(const QString& folder);
QString ResourceFolderPath();
// Takes the resource folder from the settings ("Common", "Folders",
// "ResourceFolder") when none has been set; one set already stays.
void SCA();

// The text without any occurrence of `c` (names of the text list lose their
// double quotes this way).
QString StripTic(QString text, QChar c);

class clsPlaces {
public:
    // Empty: Places.mdb of the resource folder (DataSource() gives that path
    // after the first read). Setting it does not make the lists stale.
    void SetDataSource(const QString& path) { source_ = path; }
    const QString& DataSource() const { return source_; }

    void SetNorthBound(double v) { SetBound(north_, v); }
    void SetSouthBound(double v) { SetBound(south_, v); }
    void SetEastBound(double v) { SetBound(east_, v); }
    void SetWestBound(double v) { SetBound(west_, v); }
    void SetBounds(double north, double south, double east, double west)
    {
        SetNorthBound(north);
        SetSouthBound(south);
        SetEastBound(east);
        SetWestBound(west);
    }
    double NorthBound() const { return north_; }
    double SouthBound() const { return south_; }
    double EastBound() const { return east_; }
    double WestBound() const { return west_; }

    // The lists of the box, without the empty element 0 of the classic
    // layout. Bounds that are not strictly inside +-90/+-180 with north above
    // south and east above west give an empty answer and no read. A missing
    // database gives empty lists; one that cannot be read throws.
    std::vector<CityType> BigCities();
    std::vector<CityType> SmallCities();
    // How many times this object has read its database (tests).
    int Reads() const { return reads_; }

private:
    void SetBound(double& bound, double v)
    {
        if (v != bound)
            stale_ = true;
        bound = v;
    }
    bool BoundsOK() const;
    void GetCities();

    QString source_;
    double north_ = 0, south_ = 0, east_ = 0, west_ = 0;
    bool stale_ = true;
    int reads_ = 0;
    std::vector<CityType> big_;
    std::vector<CityType> small_;
};

struct PlacesBuild {
    int rows = 0;
    int skippedLines = 0;  // fewer than four fields
    QString source;        // the text list read (the default when none was named)
    QString destination;   // the database written (likewise)
};

// Builds the places database `destination` from the text list `source`
// (empty: Places.txt / Places.mdb of the resource folder). Nothing happens
// when the list does not exist. The database is written under a temporary
// name and replaces `destination` only when complete. Throws for a line whose
// population, latitude or longitude is not a number (naming file and line),
// leaving `destination` as it was.
PlacesBuild CreatePlaces(QString source, QString destination);

}  // namespace places
