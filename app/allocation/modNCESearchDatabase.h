#pragma once
// modNCESearchDatabase: the points of an NCE openings database (a database
// made by a noncommercial channel search elsewhere: table data_points with
// Latitude, Longitude, Chan, Pop, Status, Source_DB) inside a latitude and
// longitude rectangle, for the map's "NCE Analysis" layer; and Pause, a wait
// that keeps the user interface running.

#include <QString>

#include <cstdint>
#include <vector>

struct NCEOpening_Type {
    double Latitude = 0;   // decimal degrees
    double Longitude = 0;  // decimal degrees, same sign convention as the map centre
    QString Source_DB;
    std::int32_t Pop = 0;
    std::int32_t Chan = 0;
    std::int32_t Status = 0;
    // Declared by the record, never filled or read.
    std::int32_t Reserved = 0;
    QString Reserved2;
    QString Reserved3;
};

namespace modNCESearchDatabase {

// Points with the latitude between the two latitude bounds and the longitude
// between the two longitude bounds (inclusive; either order of a pair). A
// missing file, a file that is not such a database, or no matching point give
// one empty element; a value that cannot be read leaves its field 0 or empty.
// The database is opened read-only and the bounds are bound parameters.
std::vector<NCEOpening_Type> GetNCEOpenings(const QString& path, double lat1, double lat2, double lon1,
                                            double lon2);

// Waits the given seconds (elapsed time) while window events keep being
// processed; 0 or less returns at once.
void Pause(float seconds);

}  // namespace modNCESearchDatabase
