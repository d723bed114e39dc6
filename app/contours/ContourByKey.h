// The station part of an FM contour record, from a station's rows read from a
// job or station database: position, channel, class, pattern and
// rotation, heights, ERP, station rule, terrain source, radial count and
// contour ID. The station rule decides with which facilities the contour is
// drawn: the station's own, fixed low-power values, or its class maximums
// (47 CFR 73.211, 73.215), computing the site's average terrain where the
// rule needs it.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/Nad83Place.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct StationRecord;

// The contour record of a station whose rows the request has read (TV channel
// 6 stations from tv6_data/tv6x_data, FM stations from fm_data). A station
// whose rule cannot be told opens the 73.215 status question and is read again
// after an answer. useStationFacilities keeps the own facilities of the 73.207
// rules (3, 4, 11). False when an error was trapped on the way, or the rule
// was left undecided (the question cancelled): the record is then incomplete
// and makes no contour.
bool GCI_ContourInfoByKey(const StationRecord& station, FMContourInfo& rec, bool useStationFacilities);

// The same without any question, for studies that run unattended: an
// undecided rule becomes 4, and the Canadian border rules 50 and 51 keep the
// station's own facilities. `sites` is the datum the database at `dbPath`
// gives its sites in (NAD 27 for the FCC's station databases, NAD 83 for a
// job's); the record's centre is NAD 83.
bool GCI_ContourInfoByKeyForAutoScan(std::int32_t key, const QString& dbPath, Datum sites, FMContourInfo& rec,
                                     bool useStationFacilities);

// One station of a channel search: how far its contours reach toward the
// proposed site, along that one bearing.
struct ContourLineStation_Type {
    Nad83Place StaSite;                // the station's site
    std::int32_t StaKey = 0;
    std::int16_t StaChan = 0;
    std::int16_t StaClass = 0;         // FM class number
    float StaAMSL = 0;                 // m, written
    QString Status;
    std::vector<float> Levels;         // dBu
    std::vector<std::int32_t> Curves;  // FCC curve of each level
    std::vector<float> Distances;      // km, written
    double BearingToSite = 0;          // degrees
    double DistToSite = 0;
    double ERPToSite = 0;              // kW, written
    double HAATToSite = 0;             // m, written
};
void LINEGetContourInfoForAutoscan(ContourLineStation_Type& station, const QString& dbPath);
// Fills StaAMSL and ERPToSite by the station's rule; false (ERPToSite 0) when
// the station's row could not be read or holds a value no reach is made from.
bool Line_ContourInfoByKeyForAutoScan(ContourLineStation_Type& station, const QString& dbPath);

// The pattern file of the contour settings: Con_PatternDatabase, or
// "fcc.pat" in the resource folder when that is blank.
QString ContourPatternFile();
