#include "components/curves/Model.h"

#include "components/curves/TVFMFS.h"
#include "components/curves/modData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvxFCCCurves02 {

namespace {

constexpr int kMaxPasses = 250;      // both F(50,90) iterations stop after 251 passes
constexpr double kDist5090Tol = 0.001;  // dB, on the F(50,90) field
constexpr double kdBu5090Tol = 0.005;   // km, on the F(50,90) distance
constexpr double kLimit5050Km = 300.0;  // the F(50,50) curves end at 300 km

bool Refuses(const std::string& flag)
{
    return flag == "A2" || flag == "A3" || flag == "A4" || flag == "A5" || flag == "A6" || flag == "A9";
}

std::int16_t CurveAs16(FCC_Curve curve)
{
    const auto v = static_cast<std::int32_t>(curve);
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        throw ComponentError(6, "Overflow");
    return static_cast<std::int16_t>(v);
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

std::string FlagMessage(const std::string& flag)
{
    const std::string f = Trim(flag);
    if (f == "A1") return "FREE SPACE EQUATION USED TO FIND REQUESTED ARGUMENT.";
    if (f == "A2") return "DISTANCE EXCEEDS GREATEST VALUE ON CURVES.";
    if (f == "A3") return "INVALID CHANNEL NUMBER.";
    if (f == "A4") return "INVALID CURVE SELECTED.";
    if (f == "A5") return "INVALID SWITCH VALUE.";
    if (f == "A6") return "ERP LESS THAN OR EQUAL TO 0 KILOWATTS.";
    if (f == "A7") return "HAAT LESS THAN 30 METERS, SET TO 30 METERS.";
    if (f == "A8") return "HAAT EXCEEDS 1600 METERS, SET TO 1600 METERS.";
    if (f == "A9") return "INVALID DISTANCE VALUE FOR SWITCH = 1.";
    return {};
}

Model::Model()
{
    Enter();
    (void)modErrorTrap::CurrentClientApp(); // the component's own until a host hands its own
    try {
        PrepareCurveSurfaces();
        (void)modData::ProtectRatio();
    } catch (const std::exception& e) {
        Trap("Class_Initialize", &e);
    } catch (...) {
        Trap("Class_Initialize", nullptr);
    }
}

void Model::Enter()
{
    lineText_ = "0";
    showMsg_ = true;
}

void Model::Trap(const char* procedure, const std::exception* err)
{
    modErrorTrap::ErrTrap(std::string("Model:") + procedure + ":" + lineText_, showMsg_, err);
}

void Model::ReportNoCrossing()
{
    ComponentErrTrap::Notify("LOGIC ERROR #200 FROM TVFMFS", kComponentTitle);
}

void Model::SetClientApp(std::shared_ptr<const ClientApp> clientApp)
{
    Enter();
    modErrorTrap::SetCurrentClientApp(std::move(clientApp));
}

bool Model::Refuse5090(float kW_erp, std::int16_t Channel, const double* distance)
{
    if (!(kW_erp > 0.0f)) flag_ = "A6";
    else if (!modData::BandOfChannel(Channel)) flag_ = "A3";
    else if (distance && !(*distance > 0.0)) flag_ = "A9";
    else return false;
    return true;
}

double Model::GetdBu(float kW_erp, float mtr_haat, std::int16_t Channel, float km_Distance, FCC_Curve Curve)
{
    Enter();
    try {
        if (Curve == F50_90) {
            const double r = GetdBu5090(kW_erp, mtr_haat, Channel, km_Distance);
            if (r == kNoAnswer) return kNoAnswer; // the refusing flag stays
            flag_.clear();
            return r;
        }
        const std::int16_t curve = CurveAs16(Curve);
        double field = 0.0;
        float dist = km_Distance;
        std::string flag;
        TVFMFS_METRIC(kW_erp, mtr_haat, Channel, field, dist, kModeField, curve, flag);
        flag_ = flag;
        return Refuses(flag) ? kNoAnswer : field;
    } catch (const std::exception& e) {
        Trap("GetdBu", &e);
    } catch (...) {
        Trap("GetdBu", nullptr);
    }
    return 0.0;
}

float Model::GetDistTOdBu(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu, FCC_Curve Curve)
{
    Enter();
    try {
        if (Curve == F50_90) {
            const double r = GetDist5090(kW_erp, mtr_haat, Channel, dBu);
            if (r == kNoAnswer) return static_cast<float>(kNoAnswer);
            flag_.clear();
            return static_cast<float>(r);
        }
        float dist = 0.0f;
        if (Search(kW_erp, mtr_haat, Channel, dBu, CurveAs16(Curve), dist) == TvfmfsOutcome::NoCrossing)
            return static_cast<float>(kNoAnswer); // no distance found: not a 0 km success
        return Refuses(flag_) ? static_cast<float>(kNoAnswer) : dist;
    } catch (const std::exception& e) {
        Trap("GetDistTOdBu", &e);
    } catch (...) {
        Trap("GetDistTOdBu", nullptr);
    }
    return 0.0f;
}

std::optional<double> Model::TrialField(float kW_erp, float mtr_haat, std::int16_t Channel, float km,
                                        FCC_Curve curve)
{
    double field = 0.0;
    float dist = km;
    std::string flag;
    TVFMFS_METRIC(kW_erp, mtr_haat, Channel, field, dist, kModeField, static_cast<std::int16_t>(curve), flag);
    flag_ = flag;
    if (Refuses(flag) && flag != "A2") return std::nullopt;
    return field;
}

TvfmfsOutcome Model::Search(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu, std::int16_t curve,
                            float& dist)
{
    double field = dBu;
    dist = 0.0f; // the distance the routine starts from
    std::string flag;
    const TvfmfsOutcome outcome = TVFMFS_METRIC(kW_erp, mtr_haat, Channel, field, dist, kModeDistance, curve, flag);
    flag_ = flag;
    if (outcome == TvfmfsOutcome::NoCrossing) ReportNoCrossing();
    return outcome;
}

std::optional<double> Model::TrialDistance(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu)
{
    float dist = 0.0f;
    if (Search(kW_erp, mtr_haat, Channel, dBu, F50_50, dist) != TvfmfsOutcome::Done) return std::nullopt;
    if (Refuses(flag_) && !(flag_ == "A2" && dist > 0.0f)) return std::nullopt; // "A2" at 0 km: not reached
    return dist;
}

// F(50,90) = 2 F(50,50) - F(50,10): move a trial F(50,50) field x until the F(50,90) field
// at x's F(50,50) distance equals dBu. The step is the current F(50,10) excess times a
// factor that halves whenever the direction turns (and at a first move downward).
//
// Two guards keep the step from stalling or turning the wrong way: its size is the excess
// taken positive (two UHF entries at 10 miles hold F(50,10) below F(50,50)), and never less
// than the current error (nearer than 15 km the excess is nil, and a trial that strayed there
// would otherwise never move again).
std::optional<double> Model::Dist5090(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu)
{
    double x = dBu, s = 1.0, bestErr = 9999.0, bestDist = 0.0, delta = 0.0;
    bool up = true, haveDelta = false;
    for (int passes = 0;;) {
        const auto d = TrialDistance(kW_erp, mtr_haat, Channel, x);
        if (!d) {
            // The trial field is too weak to be reached within the curves: its F(50,90)
            // field lies below the target, so the trial moves up as for e <= 0 with the last
            // excess known; before the first, the excess at the end of the F(50,50) curve
            // (the F(50,90) target may well lie inside the curves though x's F(50,50) does not).
            if (!haveDelta) {
                const auto f10 = TrialField(kW_erp, mtr_haat, Channel, static_cast<float>(kLimit5050Km), F50_10);
                const auto f50 = TrialField(kW_erp, mtr_haat, Channel, static_cast<float>(kLimit5050Km), F50_50);
                if (!f10 || !f50) return std::nullopt;
                delta = *f10 - *f50;
                haveDelta = true;
            }
            if (++passes > kMaxPasses) return bestErr < 9999.0 ? std::optional<double>(bestDist) : std::nullopt;
            if (!up) {
                s /= 2.0;
                up = true;
            }
            x += std::fabs(delta) * s;
            continue;
        }
        const auto f10 = TrialField(kW_erp, mtr_haat, Channel, static_cast<float>(*d), F50_10);
        if (!f10) return std::nullopt;
        // Nearer than 15 km the curve routine reads F(50,10) on the F(50,50) table: the
        // excess is nil by that rule, and F10 - x would only measure the distance search's
        // 1 km sampling.
        delta = static_cast<float>(*d) < kF5010FromKm ? 0.0 : *f10 - x;
        haveDelta = true;
        const double e = (x - delta) - dBu;
        if (std::fabs(e) < kDist5090Tol) return *d;
        if (std::fabs(e) < bestErr) {
            bestErr = std::fabs(e);
            bestDist = *d;
        }
        if (++passes > kMaxPasses) return bestDist;
        const double step = std::max(std::fabs(delta), std::fabs(e));
        if (e > 0.0) { // F(50,90) at d above the target: go farther, lower x
            if (up) {
                s /= 2.0;
                up = false;
            }
            x -= step * s;
        } else {
            if (!up) {
                s /= 2.0;
                up = true;
            }
            x += step * s;
        }
    }
}

// The F(50,90) field x whose F(50,90) distance equals dist, found the same way, the step
// again the excess taken positive. Where the excess is nil (nearer than 15 km, F(50,90) is
// F(50,50) there) x cannot move: the field found is final.
std::optional<double> Model::dBu5090(float kW_erp, float mtr_haat, std::int16_t Channel, double dist)
{
    double s = 0.9, bestErr = 9999.0, bestField = 0.0, d = dist, x = 0.0;
    bool up = true;
    for (int passes = 0;;) {
        const auto f10 = TrialField(kW_erp, mtr_haat, Channel, static_cast<float>(d), F50_10);
        const auto f50 = TrialField(kW_erp, mtr_haat, Channel, static_cast<float>(d), F50_50);
        if (!f10 || !f50) return std::nullopt;
        const double delta = *f10 - *f50;
        if (x == 0.0) x = *f50 - delta;
        const auto found = Dist5090(kW_erp, mtr_haat, Channel, x);
        if (!found) {
            // The trial's F(50,90) distance lies beyond the curves: too far, as for e >= 0.
            if (++passes > kMaxPasses || delta == 0.0)
                return bestErr < 9999.0 ? std::optional<double>(bestField) : std::nullopt;
            if (!up) {
                s /= 2.0;
                up = true;
            }
            x += std::fabs(delta) * s;
            continue;
        }
        d = *found;
        const double e = d - dist;
        if (std::fabs(e) < kdBu5090Tol) return x;
        if (std::fabs(e) < bestErr) {
            bestErr = std::fabs(e);
            bestField = x;
        }
        if (++passes > kMaxPasses || delta == 0.0) return bestField;
        if (e < 0.0) { // distance short: field too strong
            if (up) {
                s /= 2.0;
                up = false;
            }
            x -= std::fabs(delta) * s;
        } else {
            if (!up) {
                s /= 2.0;
                up = true;
            }
            x += std::fabs(delta) * s;
        }
    }
}

double Model::GetDist5090(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu)
{
    try {
        if (Refuse5090(kW_erp, Channel, nullptr)) return kNoAnswer;
        const auto d = Dist5090(kW_erp, mtr_haat, Channel, dBu);
        if (!d) return kNoAnswer;
        if (*d > kLimit5050Km) { // beyond the F(50,50) curve, as GetDistTOdBu refuses it
            flag_ = "A2";
            return kNoAnswer;
        }
        return *d;
    } catch (const std::exception& e) {
        Trap("GetDist5090", &e);
    } catch (...) {
        Trap("GetDist5090", nullptr);
    }
    return 0.0;
}

double Model::GetdBu5090(float kW_erp, float mtr_haat, std::int16_t Channel, double dist)
{
    try {
        if (Refuse5090(kW_erp, Channel, &dist)) return kNoAnswer;
        if (dist > kLimit5050Km) { // no F(50,50) curve there, as GetdBu refuses it
            flag_ = "A2";
            return kNoAnswer;
        }
        const auto x = dBu5090(kW_erp, mtr_haat, Channel, dist);
        return x ? *x : kNoAnswer;
    } catch (const std::exception& e) {
        Trap("GetdBu5090", &e);
    } catch (...) {
        Trap("GetdBu5090", nullptr);
    }
    return 0.0;
}

float Model::GetTV6ProtectedRatio(std::int16_t Chan, float dB)
{
    Enter();
    try {
        if (Chan < 201 || Chan > 220) {
            flag_ = "A3";
            return static_cast<float>(kNoAnswer);
        }
        if (!(dB >= 40.0f && dB <= 90.0f)) { // also refuses a field that is not a number
            flag_ = "A2";
            return static_cast<float>(kNoAnswer);
        }
        const float x = dB - 40.0f;
        const int r = static_cast<int>(std::floor(x));
        const int c = modData::RatioColumn(Chan);
        const auto& table = modData::ProtectRatio();
        float result = table.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c));
        if (x != static_cast<float>(r)) {
            const float lo = result;
            const float hi = table.at(static_cast<std::size_t>(r) + 1).at(static_cast<std::size_t>(c));
            result = static_cast<float>(lo + (static_cast<double>(x) - r) * (hi - lo));
        }
        flag_.clear();
        return result;
    } catch (const std::exception& e) {
        Trap("GetTV6ProtectedRatio", &e);
    } catch (...) {
        Trap("GetTV6ProtectedRatio", nullptr);
    }
    return 0.0f;
}

} // namespace qvxFCCCurves02
