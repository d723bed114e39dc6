// The directional-antenna mathematics of the AM field component: array
// geometry, the theoretical field of an array, the multiplying constant K by
// hemispherical RMS integration with tower losses, the standard-pattern
// constants and the augmentations (47 CFR 73.150 and 73.160).
//
// Units at every interface: azimuths, elevations and orientations in degrees
// (one common reference direction and sense); spacings, heights and phases in
// electrical degrees; fields in mV/m at 1 km; power in kW; currents in A.
// Every procedure logs its own failure through the component's trap and
// answers its failure value; none throws.
#pragma once

#include "components/am/records/AmRecords.h"

#include <string>
#include <vector>

namespace qvxAMField {

// The field in mV/m at 1 km of 1 kW radiated uniformly over a hemisphere.
inline constexpr double kHemisphereField1kW = 244.86423;
// Free-space impedance over 2 pi, ohms: a current I in a tower of shape
// factor F gives Z * I * F mV/m at 1 km.
inline constexpr double kZ = 59.958491;

// Two-argument arc tangent with pi taken as 3.14159; radians.
double ATan2(double y, double x);

// Every tower placed from the array's reference point: a tower whose
// tower_ref_switch is set is placed from the tower before it (tower 1 goes to
// the reference point); every switch of the result is 0. Throws
// ComponentError on a field that is null or not a number.
AmTowerArray RefTwr1(const AmTowerArray& towers);

// An array read once for repeated field evaluations: referenced positions
// and phases in radians. PrepareArray throws ComponentError on a field that is
// null or not a number, a tower's type among them (SwitchNumber).
struct PreparedArray {
    AmTowerArray referenced;
    std::vector<double> ratio, phase_rad, spacing_rad, orientation_rad;
};
PreparedArray PrepareArray(const AmTowerArray& towers);
// Field of a prepared array for the vertical factors f at that elevation.
double ArrayField(const PreparedArray& a, const std::vector<double>& f, double azimuth_deg, double elevation_deg, double K);

// Theoretical field of the array at one azimuth and elevation (degrees) for
// the multiplying constant K. Returns 0 and writes E, or 1 (E unchanged).
int theoRad(double azimuth_deg, double elevation_deg, double K, const AmTowerArray& towers, double& E);

// Horizontal distances (radians) and phase differences (radians) of every
// tower pair of a referenced array, row-major n x n.
struct ArrayPairs {
    std::size_t n = 0;
    std::vector<double> spacing;  // rounded to single precision, as tabulated
    std::vector<double> psi;      // psi(i, j) = -psi(j, i)
    double Spacing(std::size_t i, std::size_t j) const { return spacing[i * n + j]; }
    double Psi(std::size_t i, std::size_t j) const { return psi[i * n + j]; }
};

// Fills the pairs of a referenced array. Returns 0, or 1 when two towers are
// closer than about 1.81 electrical degrees; tooClose then holds the text for
// the user ("Towers 2 and 1 are too close together." and a second line).
int spcpsi(const AmTowerArray& referenced, ArrayPairs& pairs, std::string* tooClose = nullptr);

// Bessel function of the first kind, order 0, to full precision at any
// argument (the array integration needs it beyond 24 radians).
double bessel(double x);

// Elevations of the integration in degrees: 0, delta, 2 delta, ... (by
// repeated addition) while not above 90 - delta; 90 itself is never taken.
std::vector<double> ElevationSteps(double delta_deg);
// Relative hemispherical RMS from the relative RMS r at those elevations:
// sqrt(delta (r0^2 / 2 + sum r^2 cos e)), delta in radians.
double HemisphereRms(const std::vector<double>& elevations_deg, const std::vector<double>& r, double delta_deg);

// Multiplying constant of the array for the nominal power: relative RMS by
// closed-form azimuth integration at elevations 0, delta, ... below 90
// (cosine weights, the horizontal plane with half weight), K0 = 244.86423
// sqrt(P) / Rh, then reduced for a loss of 1 ohm per tower. Returns 0 and
// writes K and RMS0 (relative RMS in the horizontal plane), or 1; reason then
// holds the refusal's text.
int CalcRMS(double& K, double PkW, double& RMS0, const AmTowerArray& towers, double delta_deg,
            std::string* reason = nullptr);

// One elevation step of the integration: the relative RMS r at theta (rad).
// Throws ComponentError when the vertical factors cannot be computed.
double RelativeRmsAt(double theta_rad, const AmTowerArray& referenced, const ArrayPairs& pairs,
                     std::vector<double>* factors = nullptr);

// Root-sum-square field: K sqrt(sum of field ratios squared). 0 on failure.
double CalcErss(double K, const AmTowerArray& towers);
// Vertical factor g of the shortest tower in the horizontal plane, with the
// half-wavelength rule of 47 CFR 73.150(b)(1)(i). 0 on failure.
double CalcGtheta(const AmTowerArray& towers);
// Q = max(0.025 g Erss, 10 g sqrt(P)) of 47 CFR 73.150(b)(1)(ii).
double CalcQo(double Erss, double PkW, double g);

// Augmentation values A (mV/m)^2, one per augmentation in the caller's order.
// Augmentations are applied in order of azimuth (larger span first, then
// smaller radiation); each value allows for the augmentations applied before
// it. Sectors may cross north. Empty on failure.
std::vector<double> CalcAugA(const AmAugArray& augs, const AmTowerArray& towers, double K, double Q, double g);
// Augmented field at an azimuth and elevation from the standard field Estd.
double CalcAug(double Estd, double g, double azimuth_deg, double elevation_deg, const std::vector<double>& A,
               const AmAugArray& augs, double K, double Q, const AmTowerArray& towers);

// Current (A, loop or base) and loss power (kW) of every tower for the
// constant K and loss resistances R (ohms). False when a tower type has no
// current formula (its entries stay 0) or a value failed.
bool CurLos(const AmTowerArray& towers, double K, const std::vector<double>& R, std::vector<double>& Ploss,
            std::vector<double>& Icur);

} // namespace qvxAMField
