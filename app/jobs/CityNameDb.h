// City-name databases: a list of places saved as a new SQLite database with one
// table Places (Name varchar(72), Pop int, Lat double, Lon double, Boundary
// varchar(72)) and the index s_lat_lon on (Lat, Lon), one row per place in
// list order.
#pragma once

#include <QString>

#include <vector>

struct Place_Type {
    QString Name;
    qint32 Pop = 0;
    double Lat = 0;     // degrees
    double Lon = 0;     // degrees
    QString Boundary;
};

// Asks for the file ("Save City Name Database To:", *.mdb) and writes the
// places. Name and Boundary longer than 72 characters are cut in the list
// itself; a blank Boundary is stored as one blank. A cancel writes nothing. An
// existing file is never replaced: that, and any other failure, goes to the
// error trap with its question shown.
void CreateCityNameDB(std::vector<Place_Type>& places);
// The same into a path already chosen (the part after the dialog).
void WriteCityNameDB(const QString& path, std::vector<Place_Type>& places);
