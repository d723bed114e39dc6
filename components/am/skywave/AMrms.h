// Stateless access to the directional-antenna engine: the theoretical field
// of an array for a given K, K with the horizontal-plane RMS, and the RMS
// study report. Everything is passed in; the AM field engine does the work.
#pragma once

#include "components/am/records/AmRecords.h"

#include <string>

namespace qvxAMSWave {

class AMrms {
public:
    // mV/m at 1 km at the azimuth and elevation (degrees); -1 when it cannot be computed.
    double getRad(const AmTowerArray& Towers, double Konst, double Az_deg, double El_deg = 0.0);
    // Loss-corrected K and relative horizontal RMS; 0 success, 1 failure.
    int GetRMS(double& Konst, double power, double& RMSzero, const AmTowerArray& Towers, double DeltaT = 10.0);
    // 0 written, 1 not.
    int MakeRMSStudyReport(const std::string& OutputFileName, double power, const AmTowerArray& Towers, double DeltaT);
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

} // namespace qvxAMSWave
