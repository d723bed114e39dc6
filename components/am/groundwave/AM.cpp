#include "components/am/groundwave/AM.h"

#include "components/am/groundwave/modAMAnt.h"
#include "components/am/groundwave/modGWave.h"
#include "platform/trap/ComponentErrTrap.h"

#include <cmath>
#include <exception>

namespace qvxAMGWave {

namespace {

void Report(const char* member, const std::exception& e)
{
    bool ask = false;
    AMErrTrap().ErrTrap(std::string("clsAM:") + member + ":0", ask, &e);
}

template <typename F>
std::optional<double> Guarded(const char* member, F&& f)
{
    try {
        const double v = f();
        if (!std::isfinite(v))
            throw ComponentError(6, "Overflow");
        return v;
    } catch (const std::exception& e) {
        Report(member, e);
        return std::nullopt;
    }
}

}  // namespace

ComponentErrTrap& AMErrTrap()
{
    thread_local ComponentErrTrap trap(kComponentTitle, kComponentTitle);
    return trap;
}

std::optional<double> AM::FieldGW(double sigma_mS, double epsilon, double freq_MHz, double dist_km)
{
    return Guarded("FieldGW", [&] { return modGWave::gwfield(residues_, sigma_mS, epsilon, freq_MHz, dist_km).field_mVm; });
}

std::optional<double> AM::DistGW(double sigma_mS, double epsilon, double freq_MHz, double field_mVm)
{
    return Guarded("DistGW", [&] { return modGWave::distToField(residues_, sigma_mS, epsilon, freq_MHz, field_mVm); });
}

std::optional<double> AM::SigmaGW(double dist_km, double epsilon, double freq_MHz, double field_mVm)
{
    return Guarded("SigmaGW", [&] { return modGWave::SigmaAtDist(residues_, dist_km, epsilon, freq_MHz, field_mVm); });
}

bool AM::IDF1(const AmAntSys_Type& sys, const AmTowerArray& towers, const AmAugArray& augs, int mode,
              AmPattern_Type& pat)
{
    try {
        modAMAnt::GetIDF1(sys, towers, augs, mode, pat);
        return true;
    } catch (const std::exception& e) {
        Report("IDF1", e);
        return false;
    }
}

std::optional<modSphere::DistBearing> AM::GC_DistBear(double lat1, double lon1, double lat2, double lon2)
{
    try {
        return modSphere::DistBear(lat1, lon1, lat2, lon2);
    } catch (const std::exception& e) {
        Report("GC_DistBear", e);
        return std::nullopt;
    }
}

std::optional<modSphere::LatLon> AM::GC_EndPoint(double lat1, double lon1, double dist_km, double az_deg)
{
    try {
        return modSphere::dSprong_Again(lat1, lon1, dist_km, az_deg);
    } catch (const std::exception& e) {
        Report("GC_EndPoint", e);
        return std::nullopt;
    }
}

double AM::GetPreSunriseConst(float hours, DiurnalColumn column) const
{
    return Guarded("GetPreSunriseConst", [&] { return modAMMain::PreSunriseConst(hours, column); }).value_or(0);
}

double AM::GetPostSunsetConst(float hours, DiurnalColumn column) const
{
    return Guarded("GetPostSunsetConst", [&] { return modAMMain::PostSunsetConst(hours, column); }).value_or(0);
}

double AM::GraphFreq(double station_MHz) const
{
    return Guarded("GraphFreq", [&] { return modAMMain::ShiftToGraphFreq(station_MHz); }).value_or(0);
}

}  // namespace qvxAMGWave
