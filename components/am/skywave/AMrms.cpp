/*
 * Passes each request to the qvxAMField engine and keeps the reason text for the caller. GetRMS
 * and MakeRMSStudyReport clear that text before they start; getRad leaves it alone, so Reason()
 * after getRad still speaks of an earlier call.
 */
#include "components/am/skywave/AMrms.h"

#include "components/am/field/modCalc.h"
#include "components/am/field/modRmss.h"

namespace qvxAMSWave {

double AMrms::getRad(const AmTowerArray& Towers, double Konst, double Az_deg, double El_deg)
{
    double e = 0;
    return qvxAMField::theoRad(Az_deg, El_deg, Konst, Towers, e) == 0 ? e : -1;
}

int AMrms::GetRMS(double& Konst, double power, double& RMSzero, const AmTowerArray& Towers, double DeltaT)
{
    reason_.clear();
    return qvxAMField::CalcRMS(Konst, power, RMSzero, Towers, DeltaT, &reason_);
}

int AMrms::MakeRMSStudyReport(const std::string& OutputFileName, double power, const AmTowerArray& Towers, double DeltaT)
{
    reason_.clear();
    return qvxAMField::Rmss(power, Towers, DeltaT, OutputFileName, &reason_);
}

} // namespace qvxAMSWave
