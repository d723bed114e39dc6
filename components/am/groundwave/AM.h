// The AM groundwave component's public class: groundwave field, distance and
// conductivity over uniform ground, tower effective field and ground-radial
// corrections, diurnal constants, graph frequencies and site names.
//
// An AM object owns its module data (the residue series' root cache among
// them); use one object per thread. A member that fails logs one line through
// the component's error trap (no question is asked: the callers run inside
// radial loops) and answers std::nullopt, or 0 where the member answers a
// plain number.
#pragma once

#include "components/am/groundwave/modAMMain.h"
#include "components/am/groundwave/modM3Data.h"
#include "components/am/groundwave/modResidues.h"
#include "components/am/groundwave/modSphere.h"
#include "components/am/records/AmRecords.h"

#include <QString>

#include <optional>
#include <string>

class ComponentErrTrap;

namespace qvxAMGWave {

inline constexpr const char* kComponentTitle = "qvxAMGWave";

// Relative permittivity of the FCC groundwave curves: 15 for land, 80 for sea
// water (47 CFR 73.184(a)).
inline constexpr double kLandPermittivity = 15.0;
inline constexpr double kSeaPermittivity = 80.0;

class AM {
public:
    AM() = default;

    // Groundwave field (mV/m) at dist_km for a station whose unattenuated
    // field is 100 mV/m at 1 km; 100 at distance 0.
    std::optional<double> FieldGW(double sigma_mS, double epsilon, double freq_MHz, double dist_km);
    // The distance (km) at which the field (same scale) is reached; 5000 for 0 or less.
    std::optional<double> DistGW(double sigma_mS, double epsilon, double freq_MHz, double field_mVm);
    // The conductivity (mS/m) that gives the field at the distance; above
    // 5000 or below 0.001 when none does.
    std::optional<double> SigmaGW(double dist_km, double epsilon, double freq_MHz, double field_mVm);

    // The pattern of an antenna system at pat.Az (modAMAnt::GetIDF1; mode 0
    // theoretical, 1 standard, 2 augmented). False after a failure, which
    // leaves pat as it was.
    bool IDF1(const AmAntSys_Type& sys, const AmTowerArray& towers, const AmAugArray& augs, int mode,
              AmPattern_Type& pat);

    // Distance and bearing, and the point at a distance and bearing, on the
    // sphere of 111.18 km per degree; nullopt after a failure (a pole).
    std::optional<modSphere::DistBearing> GC_DistBear(double lat1, double lon1, double lat2, double lon2);
    std::optional<modSphere::LatLon> GC_EndPoint(double lat1, double lon1, double dist_km, double az_deg);

    // See modAMMain for the rules; kNoValue outside their tables.
    double EffField(double height_wavelengths) const { return modAMMain::EEF(height_wavelengths); }
    float NumRadCorr(int radial_count) const { return modAMMain::LT120RadialCorr(radial_count); }
    float LenRadCorr(float length_wavelengths) const { return modAMMain::ShortRadialCorr(length_wavelengths); }
    double GetPreSunriseConst(float hours, DiurnalColumn column) const;
    double GetPostSunsetConst(float hours, DiurnalColumn column) const;
    double GraphFreq(double station_MHz) const;
    std::string GetGeoCodedName(double lon_deg, double lat_deg) const { return modAMMain::GeoCodedName(lon_deg, lat_deg); }

    // Writes the M3-map radial file of a site: the 72 bearings 0, 5, ..., 355
    // degrees in order, each measured from the point 1 km out on it, as a
    // little-endian int32 crossing count n and the elements 0..n (double
    // Dist, float Val1, float Val2), element 0's Val1 the conductivity at the
    // start: the main program's radial file layout. The map is the M3 map in
    // mapFolder. An empty fileSpec becomes the site's geo-coded name with
    // ".sigma" (a bare name: the current folder) and is handed back. The file
    // is replaced whole or left as it was. Answers 0, or the number of the
    // error that stopped it after logging it.
    long MakeSigmaFile(double dlon, double dlat, QString& fileSpec, const QString& mapFolder);

    // The root cache of the residue series (tests see its reuse).
    const modResidues::ResidueSeries& Residues() const { return residues_; }

private:
    modResidues::ResidueSeries residues_;
};

// The trap every member reports through (shared by the component's objects).
ComponentErrTrap& AMErrTrap();

}  // namespace qvxAMGWave
