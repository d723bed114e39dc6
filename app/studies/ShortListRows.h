#pragma once
// The rows of the contour shorts list: the text of one FM or AM station as
// the list shows it, read afresh from the job database, and the small rules
// behind its columns (channel relation, rule words, number formats).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

// Where rows measure from and what they compare with.
struct ShortRowContext {
    QString jobDb;              // the open job's database
    int programMode = 0;        // ModeAM (1) builds AM rows, TV (2) none, else FM
    double centreLat = 0;       // the map centre, degrees
    double centreLonEast = 0;   // degrees, east positive
    int jobChan = 0;            // FM job channel
    float jobFreq = 0;          // AM job frequency, kHz
};

// "##0.0": one decimal, no grouping.
QString FormatOneDecimal(double v);
// The azimuth column: "##0.0", or empty for a station shown at 0.0 km.
QString ShortListAzimuthText(double dist_km, double az_deg);
// "##0.0##": one to three decimals.
QString FormatPower(double v);
// "CoChan", "1st Adj", "2st Adj", "3st Adj" or "" for an AM station at f kHz
// against a job on j kHz.
QString AMRelationText(float f, float j);
// 0 co-channel, 1..3 first to third adjacent, 4 IF (53 or 54 away), -1 none.
int FMRelation(int stationChan, int jobChan);
// The list's words for a station-rule code.
QString ShortListRuleText(int code);

// The eleven column texts of a station (column 0 empty: it carries the mark);
// empty when the database is missing or does not hold the key, or in TV mode.
QStringList GetFMEntry(std::int32_t applicationId, const ShortRowContext& c);
QStringList GetAMEntry(std::int32_t antSysId, const ShortRowContext& c);
QStringList GetShortEntry(std::int32_t key, const ShortRowContext& c);

// The station's position (degrees, east positive), nullopt without a row.
std::optional<std::pair<double, double>> ShortStationPosition(std::int32_t key, const ShortRowContext& c);

// The Azimuth column's note of how its bearing is reckoned.
QString BearingMethodText(bool spherical);
// The column captions by mode.
QStringList ShortListCaptions(int programMode);
