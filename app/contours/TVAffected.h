// The affected-station study of a proposed TV facility: for each station of
// the job's station list on the proposal's band and within the display range,
// the station's protected contour against the proposal's interfering contour
// and the proposal's protected contour against the station's interfering
// contour (levels of TVContourDefn); the contours of each pair that overlap
// and are new in the run are filed into a group "Chan_<channel>_<n>".
//
// Every distinct contour is computed once per run and filed at most once: the
// first time it takes part in an overlapping pair. The channel relation
// follows from the two channels (a station on a channel no rule relates is
// passed over); a record whose computation failed takes no part and its
// station is named; no group is added when nothing overlaps.
#pragma once

#include "app/contours/TVContourInfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One row of the job's station list with its engineering data.
struct TVAffectedStation {
    std::int32_t applicationId = 0;
    QString callsign;
    int chan = 0;
    QString service;             // vsd_service
    double d2dClearance_km = 0;
    double d2aClearance_km = 0;
    double lat = 0, lon = 0;     // NAD 83, east positive
    float erpKw = 0;
    std::int32_t antennaId = 0;
    int rotation = 0;
    float rcamsl_m = 0;
    QString emissionMask;        // "T" stringent
    QString freqOffset;          // "+" or "-": offset carrier
};

struct TVAffectedRun {
    TVContourInfo proposal;      // the job-centre facility record (terrain filled)
    int jobService = -1;         // TVService code of the job
    int proposalMask = 1;        // 0 stringent, 1 simple
    bool proposalOffset = false;
    double mapRange_km = 0;
    std::vector<TVAffectedStation> stations;
    // The station's azimuth pattern (antenna frame); omni when not installed.
    std::function<std::array<float, 360>(std::int32_t antennaId)> pattern;
    // Computes one record in place; throws when it cannot.
    std::function<void(TVContourInfo&)> compute;
};

struct TVAffectedResult {
    QString groupName;                    // "" when nothing overlapped
    std::vector<TVContourInfo> filed;     // in filing order
    QStringList failed;                   // stations whose contours could not be computed
    int studied = 0;                      // stations on the band with a clearance below the range
};

// Service code of a job class ("Digital TV" ...) and of a station's vsd_service.
int TVServiceOfJobClass(const QString& jobClass);
int TVServiceOfStation(const QString& vsdService);
// True when the two records describe the same contour: ant, Ant_AMSL,
// ant_rot, APat, Chan, Curve, dBu, Lat, Lon, mERP and Tres equal.
bool ContoursDiff(const TVContourInfo& a, const TVContourInfo& b);
// The first "Chan_<channel>_<n>" that takes holds no group.
QString NextAffectedGroupName(int channel, const std::function<bool(const QString&)>& taken);

TVAffectedResult RunTVAffected(const TVAffectedRun& run, const std::function<bool(const QString&)>& groupTaken);
