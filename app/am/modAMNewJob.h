// A new AM job: the job database filled with the AM stations of a station
// database around a site and frequency, and the short list of stations a
// proposal at the job site may affect.
#pragma once

#include "platform/tools/GeoPlace.h"

#include <QString>

#include <vector>

namespace modAMNewJob {

// Bits of the hours of operation chosen for a new job.
enum OpHour { kCritical = 1, kDaytime = 2, kCanadianRestricted = 4, kUnlimited = 8, kPresunrise = 16,
              kNighttime = 32, kUndefined = 64 };

struct NewJob {
    QString stationDb;     // unpacked AM station database
    QString sourcePath;    // the packed database it came from (Information.Source)
    QString sourceVersion;
    float scanRange_km = 0;  // side of the square; 0 = no distance limit
    GeoPlace site;           // the job's site, written as its NAD 83 TLat, TLon
    int opHours = 0;
    int channelSpan = 0;     // 10 kHz channels each side
    float freq_kHz = 0;
    QString comments;
};

// North, east, south, west of a box width x height km centred on the site
// (degrees; kilometres per degree at the centre's latitude).
struct Bounds { double north, east, south, west; };
Bounds GetBounds(double width_km, double height_km, double lat, double lon);

// Creates the job database at `jobDb` (which must not exist) and copies the
// chosen antenna systems with every row that belongs to them, all in one
// transaction; a failure throws and leaves no job database.
void MakeNewAMJob(const NewJob& job, const QString& jobDb);

struct ShortListKey {
    int Relation = 0;        // 0 co-channel .. 3 third adjacent
    int Facility_ID = 0;
    int AntSys_ID = 0;
    int App_ID = 0;
    QString Class;
    bool Include = false;
};

struct ShortListSearch {
    double jobLat = 0, jobLon = 0;
    float jobFreq_kHz = 0;
    int rangeCoChan = 600, range1Adj = 300, range2Adj = 150, range3Adj = 75, rangePctA = 20;
    bool relation[4] = {true, true, true, true};
    // Hours "D", "N", "U", "C", "P", "R" and any other code.
    bool hours(const QString& code) const;
    bool hoursSel[7] = {true, true, true, true, true, true, true};
    // Status "L", "C", "A", "M"/"S", "P", "T", "D", "U", and "I" with every other code.
    bool status(const QString& code) const;
    bool statusSel[9] = {true, true, true, true, true, true, true, true, true};
};

// The stations of the job database within range of the job site for their
// channel relation (class A stations' range grows by rangePctA %); one entry
// with Facility_ID -1 when no station qualifies. A row whose facility cannot
// be found is skipped.
std::vector<ShortListKey> GetAMShortKeys(const QString& jobDb, const ShortListSearch& search);

}  // namespace modAMNewJob
