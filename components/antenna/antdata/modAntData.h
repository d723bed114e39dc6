#pragma once
// The read side of the antenna pattern databases (layout in AntDataFiles.h):
// finding an antenna's index record by id, reading its points, listing the
// ids, and interpolating the relative field at an azimuth, or at an azimuth
// and depression angle.
//
// Every call opens the file read-only, reads what it needs and closes it;
// nothing is cached, so lookups on different threads do not interfere. A
// missing file is not an error (empty answers); a file whose head, index or
// point area does not fit its length, or that holds a NaN, throws
// PatternDbDamaged, and nothing is ever read past its end.
#include "components/antenna/antdata/AntDataFiles.h"

#include "platform/trap/ComponentErrTrap.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace qvxAntData01 {

inline constexpr int kMaxProbes = 31;

// Index search: the record of the id, or the all-zero record when the file
// is missing or lacks the id.
AntIndexRecord A_GetAntInfo(std::int32_t antId, const QString& dataSource);
AntIndexRecord E_GetAntInfo(std::int32_t antId, const QString& dataSource);
// The antenna's points in stored order. Empty when the file is missing; an
// antenna without points or not in the file gives the default pattern (36
// points of field 1.0 every 10 degrees; one elevation point (-1, 0, 1.0)).
std::vector<AzPoint> A_GetAntPtrn(std::int32_t antId, const QString& dataSource);
std::vector<ElevPoint> E_GetAntPtrn(std::int32_t antId, const QString& dataSource);
// An antenna's index record and points, read with one opening of the file
// (what the two calls above give together).
struct LoadedAzimuth {
    AntIndexRecord record;
    std::vector<AzPoint> points;
};
struct LoadedElevation {
    AntIndexRecord record;
    std::vector<ElevPoint> points;
};
LoadedAzimuth A_Load(std::int32_t antId, const QString& dataSource);
LoadedElevation E_Load(std::int32_t antId, const QString& dataSource);

// Every AntID in file order; empty for a missing or empty database.
std::vector<std::int32_t> A_GetAllIDs(const QString& dataSource);

// Relative field at azimuth_deg over the points (0 for none). An azimuth
// with a stored point gives it exactly; between points the field is linear
// in azimuth, and outside the stored azimuths the pattern is closed round
// the circle, from its highest point to its lowest point + 360 degrees.
float GetAField(float azimuth_deg, const std::vector<AzPoint>& pattern);
// Relative field at azimuth_deg and depression_deg (degrees below the
// horizontal) over the points (0 for none). Plain pattern: the azimuth plays
// no part. Per-azimuth pattern: linear between the two neighbouring stored
// azimuths, closed round the circle as above. In depression the value falls
// off linearly to 0 at -180 and +180 degrees beyond the stored angles.
float GetEField(float azimuth_deg, float depression_deg, const std::vector<ElevPoint>& pattern);

struct IdFlag {
    std::int32_t id = 0;
    bool perAzimuth = false;
};
// The flag of the first entry with the id; false when none has it.
bool IsAddl(std::int32_t antId, const std::vector<IdFlag>& list);

// How many index records the last search on this thread read (tests check
// the probe bound).
int LastProbeCount();

// ---- the component's error reporting ------------------------------------------

// The component's error trap (title "qvxAntData01").
ComponentErrTrap& ErrorTrap();
void SetClientApp(std::shared_ptr<const ComponentClientApp> app);
// Reports a damaged or missing database once per path and process: one line
// in the error log and the notice, when the host installed one.
void ReportDatabaseProblem(const QString& path, const QString& message);
// The host's way to show such a report (the component shows no window).
void SetProblemNotice(std::function<void(const QString& message)> notice);
void ResetProblemReportsForTests();

}  // namespace qvxAntData01
