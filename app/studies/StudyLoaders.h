#pragma once
// Fill one station of a study record from the open job's database by its
// application_id (set in the station beforehand). Positions come east
// positive (the job tables keep west-positive 1/14400 degrees). A failed
// load throws StudyError and leaves the station as it was.

#include "app/studies/StudyRecords.h"

#include <QString>

// staType 0 loads study.FM from fm_data, any other value study.TV from
// tv6_data (rotation, height and power from tv6x_data when it has them).
void GetInfoByKey(int staType, const QString& dbPath, TV6Int_Type& study);
// which != 0 loads study.Protected, 0 study.Interfering.
void GetDUInfoByKey(int which, const QString& dbPath, FMDUStudy_Type& study);

// The FM station of a key (the loaders' common step); patterns from the
// contour pattern file.
FMStudyStation_Type LoadFMStudyStation(std::int32_t key, const QString& dbPath);
