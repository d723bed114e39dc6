// Irregular Terrain Model 1.2.2 (see itm.h for the published sources): the general parameters,
// the preparation of the path in either mode, and the two modes' calls, which take the model's
// steps (itm_model.h) in turn.
#include "platform/itm/itm.h"
#include "platform/itm/VectorUnits.h"
#include "platform/itm/itm_loops.h"
#include "platform/itm/itm_model.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

namespace itm {

namespace {
thread_local bool t_plain_loops = false;
thread_local bool t_avx2_only = false;
}  // namespace

bool Avx2LoopsOnThisThread() { return vectorunits::Avx2() && !t_plain_loops; }
bool Avx512LoopsOnThisThread() { return vectorunits::Avx512() && !t_plain_loops && !t_avx2_only; }

PlainLoopsOnThisThread::PlainLoopsOnThisThread() : was_plain_(t_plain_loops) { t_plain_loops = true; }
PlainLoopsOnThisThread::~PlainLoopsOnThisThread() { t_plain_loops = was_plain_; }
Avx2LoopsOnlyOnThisThread::Avx2LoopsOnlyOnThisThread() : was_avx2_only_(t_avx2_only) { t_avx2_only = true; }
Avx2LoopsOnlyOnThisThread::~Avx2LoopsOnlyOnThisThread() { t_avx2_only = was_avx2_only_; }

namespace model {

// Wave number, surface refractivity reduced to the system elevation (scale height 9.46 km),
// effective earth curvature (157e-9 * (1 - 0.04665 exp(Ns / 179.3)), giving 4/3 earth at
// Ns = 301) and the ground's transfer impedance for the polarization.
void PrepareGeneral(Path& p, const Environment& env, double system_elevation_m)
{
    p.wave_number_per_m = env.frequency_mhz / 47.7;
    p.refractivity_n = env.refractivity_n;
    if (system_elevation_m != 0.0) p.refractivity_n *= std::exp(-system_elevation_m / 9460.0);
    p.curvature_per_m = 157e-9 * (1.0 - 0.04665 * std::exp(p.refractivity_n / 179.3));
    // The ground's terms (and the logarithm of the wave number the scatter line starts from)
    // depend on the radio settings alone, which a coverage study keeps for
    // thousands of paths in a row: each thread keeps those of its last settings (compared bit
    // for bit, so that -0 and 0 or two NaNs are never taken for each other).
    struct GroundTerms {
        double key[4] = {NAN, NAN, NAN, NAN};
        std::complex<double> zgnd;
        double qk = 0;
        double log_wave = 0;
    };
    thread_local GroundTerms last;
    const double key[4] = {env.frequency_mhz, env.permittivity, env.conductivity_s_m,
                           env.polarization == Polarization::Vertical ? 1.0 : 0.0};
    if (std::memcmp(key, last.key, sizeof key) != 0) {
        const std::complex<double> zq(env.permittivity, 376.62 * env.conductivity_s_m / p.wave_number_per_m);
        last.zgnd = std::sqrt(zq - 1.0);
        if (env.polarization == Polarization::Vertical) last.zgnd /= zq;
        last.qk = 1.0 / std::abs(last.zgnd);
        last.log_wave = std::log(47.7 * p.wave_number_per_m);
        std::memcpy(last.key, key, sizeof key);
    }
    p.ground_impedance = last.zgnd;
    p.qk = last.qk;
    p.log_frequency_mhz = last.log_wave;
}

}  // namespace model

using namespace model;

namespace {

Loops LoopsOnThisThread()
{
    return Avx512LoopsOnThisThread() ? Loops::Avx512 : Avx2LoopsOnThisThread() ? Loops::Avx2 : Loops::Plain;
}

double FreeSpace(double frequency_mhz, double distance_m)
{
    // The frequency's term, kept per thread for the last frequency (compared bit for bit).
    struct FrequencyTerm {
        double f = NAN, db = 0;
    };
    thread_local FrequencyTerm last;
    if (std::memcmp(&frequency_mhz, &last.f, sizeof frequency_mhz) != 0) {
        last.db = 20.0 * std::log10(frequency_mhz);
        last.f = frequency_mhz;
    }
    return 32.45 + last.db + 20.0 * std::log10(distance_m / 1000.0);
}

// Arguments for which the formulas give a number at all; inside them the warning code grades
// how far the result can be trusted. Outside them there is no loss to give.
bool Computable(const Environment& env, double tx_height_m, double rx_height_m)
{
    return kFrequency_MHz.Holds(env.frequency_mhz) && std::isfinite(tx_height_m) &&
           tx_height_m >= 0.0 && std::isfinite(rx_height_m) && rx_height_m >= 0.0 &&
           kRefractivity_N.Holds(env.refractivity_n) && kPermittivity.Holds(env.permittivity) &&
           kConductivity_S_m.Holds(env.conductivity_s_m);
}

// The profile's part of the point-to-point set-up: horizons, Delta h, effective heights.
void PreparePointToPoint(Path& p, const Profile& pf, double system_elevation_m, double tx_height_m,
                         double rx_height_m, const Environment& env)
{
    const int np = pf.intervals;
    p.point_to_point = true;
    p.antenna_height_m[0] = tx_height_m;
    p.antenna_height_m[1] = rx_height_m;
    p.distance_m = np * pf.spacing_m;
    PrepareGeneral(p, env, system_elevation_m);
    FindHorizons(pf, p);
    const double* hg_m = p.antenna_height_m;
    double* he_m = p.effective_height_m;
    double* dl_m = p.horizon_distance_m;
    const double gme = p.curvature_per_m;

    // The range of the terrain's fits: from 15 antenna heights (at most a tenth of the horizon
    // distance) off each terminal.
    double xl_m[2];
    for (int j = 0; j < 2; ++j) xl_m[j] = std::min(15.0 * hg_m[j], 0.1 * dl_m[j]);
    xl_m[1] = p.distance_m - xl_m[1];
    p.delta_h_m = TerrainIrregularity(pf, xl_m[0], xl_m[1]);
    const double dh_m = p.delta_h_m;

    double za_m = 0, zb_m = 0;
    if (dl_m[0] + dl_m[1] > 1.5 * p.distance_m) {
        // Line of sight: effective heights over the fitted line; horizons estimated from Delta h.
        FitLine(pf, xl_m[0], xl_m[1], za_m, zb_m);
        he_m[0] = hg_m[0] + Dim(pf.z_m[0], za_m);
        he_m[1] = hg_m[1] + Dim(pf.z_m[np], zb_m);
        for (int j = 0; j < 2; ++j)
            dl_m[j] = std::sqrt(2.0 * he_m[j] / gme) * std::exp(-0.07 * std::sqrt(dh_m / std::max(he_m[j], 5.0)));
        double q = dl_m[0] + dl_m[1];
        // Two antennas at ground level have no height to scale (and 0 / 0 to avoid).
        if (q <= p.distance_m && q > 0.0) {
            q = std::pow(p.distance_m / q, 2.0);
            for (int j = 0; j < 2; ++j) {
                he_m[j] *= q;
                dl_m[j] = std::sqrt(2.0 * he_m[j] / gme) * std::exp(-0.07 * std::sqrt(dh_m / std::max(he_m[j], 5.0)));
            }
        }
        for (int j = 0; j < 2; ++j) {
            q = std::sqrt(2.0 * he_m[j] / gme);
            p.horizon_angle_rad[j] = (0.65 * dh_m * (q / dl_m[j] - 1.0) - 2.0 * he_m[j]) / q;
        }
    } else {
        // Trans-horizon: each terminal's foreground fitted up to 0.9 of its horizon distance.
        double unused_m = 0;
        FitLine(pf, xl_m[0], 0.9 * dl_m[0], za_m, unused_m);
        FitLine(pf, p.distance_m - 0.9 * dl_m[1], xl_m[1], unused_m, zb_m);
        he_m[0] = hg_m[0] + Dim(pf.z_m[0], za_m);
        he_m[1] = hg_m[1] + Dim(pf.z_m[np], zb_m);
    }
}

}  // namespace

Result PointToPoint(std::span<const float> heights_m, double spacing_m, double tx_height_m,
                    double rx_height_m, const Environment& env, double time_deviate,
                    double confidence_deviate)
{
    Result r;
    if (heights_m.size() < 2 || heights_m.size() > 32767 || !(spacing_m > 0.0) || !std::isfinite(spacing_m)) {
        r.warning = kImpossible;
        return r;
    }
    const Profile pf{heights_m.data(), static_cast<int>(heights_m.size()) - 1, spacing_m, LoopsOnThisThread()};
    double system_elevation_m = 0;
    if (!SystemElevation(pf, system_elevation_m) || !Computable(env, tx_height_m, rx_height_m)) {
        r.warning = kImpossible;
        return r;
    }
    Path p;
    PreparePointToPoint(p, pf, system_elevation_m, tx_height_m, rx_height_m, env);
    ReferenceAttenuation(p);
    const Spread v = PrepareSpread(p, static_cast<int>(env.climate), kMobile + 10);
    int warning = p.warning;
    const double a = Variability(p, v, time_deviate, 0.0, confidence_deviate, warning);
    r.free_space_db = FreeSpace(env.frequency_mhz, p.distance_m);
    r.reference_atten_db = p.aref_db;
    r.loss_db = a + r.free_space_db;
    r.warning = warning;
    r.mode = p.mode;
    return r;
}

Result Area(double distance_m, double tx_height_m, double rx_height_m, double terrain_irregularity_m,
            Siting tx_siting, Siting rx_siting, const Environment& env, int variability_mode,
            double time_deviate, double location_deviate, double confidence_deviate)
{
    Path p;
    p.point_to_point = false;
    p.delta_h_m = terrain_irregularity_m;
    p.antenna_height_m[0] = tx_height_m;
    p.antenna_height_m[1] = rx_height_m;
    PrepareGeneral(p, env, 0.0);
    if (!Computable(env, tx_height_m, rx_height_m) || !std::isfinite(distance_m) ||
        !(distance_m > 0.0) || !std::isfinite(terrain_irregularity_m) || terrain_irregularity_m < 0.0) {
        Result r;
        r.warning = kImpossible;
        return r;
    }
    const Siting siting[2] = {tx_siting, rx_siting};
    const double* hg_m = p.antenna_height_m;
    double* he_m = p.effective_height_m;
    const double dh_m = p.delta_h_m;
    // Effective heights and horizons of a median path with this Delta h; careful siting
    // raises the effective height (by up to 4 m, or 9 m when very careful).
    for (int j = 0; j < 2; ++j) {
        if (siting[j] == Siting::Random) {
            he_m[j] = hg_m[j];
        } else {
            double q = siting[j] == Siting::Careful ? 4.0 : 9.0;
            if (hg_m[j] < 5.0) q *= std::sin(0.3141593 * hg_m[j]);
            he_m[j] = hg_m[j] + (1.0 + q) * std::exp(-std::min(20.0, 2.0 * hg_m[j] / std::max(1e-3, dh_m)));
        }
        const double q = std::sqrt(2.0 * he_m[j] / p.curvature_per_m);
        p.horizon_distance_m[j] = q * std::exp(-0.07 * std::sqrt(dh_m / std::max(he_m[j], 5.0)));
        p.horizon_angle_rad[j] = (0.65 * dh_m * (q / p.horizon_distance_m[j] - 1.0) - 2.0 * he_m[j]) / q;
    }
    p.distance_m = distance_m;
    ReferenceAttenuation(p);
    const Spread v = PrepareSpread(p, static_cast<int>(env.climate), variability_mode);
    int warning = p.warning;
    const double a = Variability(p, v, time_deviate, location_deviate, confidence_deviate, warning);
    Result r;
    r.free_space_db = FreeSpace(env.frequency_mhz, p.distance_m);
    r.reference_atten_db = p.aref_db;
    r.loss_db = a + r.free_space_db;
    r.warning = warning;
    r.mode = p.mode;
    return r;
}

double UpperTailDeviate(double q)
{
    q = std::clamp(q, 1e-12, 1.0 - 1e-12);
    // Start from the rational approximation of Abramowitz and Stegun 26.2.23, then polish with
    // Newton steps on Q(z) = erfc(z / sqrt 2) / 2.
    const double pq = q < 0.5 ? q : 1.0 - q;
    const double t = std::sqrt(-2.0 * std::log(pq));
    double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                   (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    if (q > 0.5) z = -z;
    for (int i = 0; i < 4; ++i) {
        const double tail = 0.5 * std::erfc(z / std::sqrt(2.0));
        const double density = std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::numbers::pi);
        z += (tail - q) / density;
    }
    return z;
}

int CalcITM(std::int16_t n_points, float spacing_m, const float* heights_m, double tx_height_m,
            double rx_height_m, std::int16_t polarization, std::int16_t climate, double permittivity,
            double conductivity_s_m, double frequency_mhz, double refractivity_n,
            const double* confidence_deviates, std::int32_t n_conf, const double* reliability_deviates,
            std::int32_t n_rel, double* loss_db)
{
    if (n_points < 2 || heights_m == nullptr || loss_db == nullptr || confidence_deviates == nullptr ||
        reliability_deviates == nullptr || n_conf < 1 || n_rel < 1 || !std::isfinite(spacing_m) ||
        spacing_m <= 0.0f)
        return -1;
    Environment env;
    env.frequency_mhz = frequency_mhz;
    env.refractivity_n = refractivity_n;
    env.permittivity = permittivity;
    env.conductivity_s_m = conductivity_s_m;
    env.polarization = polarization == 1 ? Polarization::Vertical : Polarization::Horizontal;
    env.climate = static_cast<Climate>(climate);

    const Profile pf{heights_m, n_points - 1, spacing_m, LoopsOnThisThread()};
    double system_elevation_m = 0;
    if (!SystemElevation(pf, system_elevation_m) || !Computable(env, tx_height_m, rx_height_m)) return -1;
    Path p;
    PreparePointToPoint(p, pf, system_elevation_m, tx_height_m, rx_height_m, env);
    ReferenceAttenuation(p);
    const Spread v = PrepareSpread(p, climate, kMobile + 10);
    const double free_space_db = FreeSpace(frequency_mhz, p.distance_m);
    int warning = p.warning;
    for (int i = 0; i < n_conf; ++i)
        for (int j = 0; j < n_rel; ++j)
            loss_db[i * n_rel + j] =
                Variability(p, v, reliability_deviates[j], 0.0, confidence_deviates[i], warning) + free_space_db;
    return warning;
}

}  // namespace itm
