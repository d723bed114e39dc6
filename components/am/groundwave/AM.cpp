#include "components/am/groundwave/AM.h"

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
