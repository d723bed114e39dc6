// Census points the builder reads: the Census Bureau's Centers of Population
// files (block groups or tracts): a header line naming at least STATEFP,
// COUNTYFP, TRACTCE, POPULATION, LATITUDE and LONGITUDE (BLKGRPCE for block
// groups), comma-separated, positions in decimal degrees with an optional
// sign ("+32.46", "-086.48").
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace censusdb {

struct CensusPoint {
    QString geoId;        // state + county + tract (+ block group)
    double lat_deg = 0;   // north positive
    double lon_deg = 0;   // east positive
    std::int32_t population = 0;
};

// A refused input, naming the file, the line (1-based) and the field.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The points of one Centers of Population file held in `bytes`; `name` is used
// in messages. Throws InputError for a missing column, a value that is not a
// number, a position outside +-90/+-180 or a count above 32,767 (the data
// tiles hold 16-bit counts).
std::vector<CensusPoint> ParseCentersOfPopulation(const QByteArray& bytes, const QString& name);
std::vector<CensusPoint> ReadCentersOfPopulation(const QString& path);

}  // namespace censusdb
