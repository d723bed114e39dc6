// AM stations of the main program: loading a station (antenna system, towers,
// augmentations, facility, application) from an AM database, the defaults of
// a new user station, the station's horizontal pattern, and the one
// groundwave object every AM computation of the program uses.
#pragma once

#include "components/am/groundwave/AM.h"
#include "components/am/records/AmRecords.h"

#include <QString>

namespace modAM {

// The program's groundwave object and the station last loaded.
struct AMState {
    qvxAMGWave::AM gAMGWave;
    AmFacility_Type gAMFac;
    AmAntSys_Type gAMAntSys;
    AmTowerArray gAMTowers;
    AmAugArray gAMAugs;
    AmPattern_Type gAMPattern = AmPattern_Type::WithAzimuths();
};
AMState& State();
void ResetForTests();
// The start-up of the AM side: the one groundwave object and an empty
// current station, made once before any window computes.
void AMInit();

// Column names of the records' fields in field order (lower case; empty for
// the antenna system's three fields that belong to no column).
const std::array<QString, 24>& AntSysColumns();
const std::array<QString, 13>& TowerColumns();
const std::array<QString, 3>& AugColumns();
const std::array<QString, 9>& FacilityColumns();

// Reads antenna system `antSysId` with its towers and augmentations (rows
// ordered by tower_num and aug_id) and computes its pattern (CalcAMField,
// whose word on a missing value comes back in `missing`). Returns false
// when the system has no towers (the pattern is computed all the same).
// Throws std::runtime_error naming the system when there is no such row,
// fewer tower or augmentation rows than its counts, or a value the pattern
// needs is missing; then nothing changes.
bool InitAMAnt(const QString& dbPath, int antSysId, AmAntSys_Type& sys, AmTowerArray& towers, AmAugArray& augs,
               AmPattern_Type& pattern, qvxAMGWave::AM& am, QString* missing = nullptr);
// The facility row; throws when there is none.
void InitAMFac(const QString& dbPath, int facilityId, AmFacility_Type& fac);
// Fills call sign, community and frequency from the application row unless it
// is a licence ("L"); throws when there is no such row.
void InitAMApp(const QString& dbPath, int applicationId, AmFacility_Type& fac);

// A new user station at the job's site and frequency: a non-directional
// quarter-wave tower (effective field 305.5 mV/m for 1 kW, 47 CFR 73.190
// Figure 8), 1 kW, unlimited hours.
void InitNewAMFac(AmFacility_Type& fac, float jobFreq_kHz);
void InitNewAMAnt(AmAntSys_Type& sys, AmTowerArray& towers, AmAugArray& augs, double jobLat, double jobLon,
                  qvxAMGWave::AM& am);

// The pattern kind of a system: 0 non-directional, 1 directional, 2
// directional with augmentations.
int PatternKind(const AmAntSys_Type& sys);
// The 72-azimuth pattern; throws naming the system, and the column when a
// value it needs is empty (power, rms_theoretical, a tower's field_ratio or
// phasing_deg), when it cannot be computed. A system without a Q factor
// (q_factor empty, as the FCC's tables leave it for some directional
// systems) gets the standard pattern's Q of 47 CFR 73.150(b)(1)(i), unless
// its Q is its own (q_factor_custom_ind "Y"): then EO and EA hold its
// theoretical field and `missing`, when given, the plain words saying which
// value is missing; otherwise `missing` comes back empty.
AmPattern_Type CalcAMField(const AmAntSys_Type& sys, const AmTowerArray& towers, const AmAugArray& augs,
                           qvxAMGWave::AM& am, QString* missing = nullptr);

}  // namespace modAM
