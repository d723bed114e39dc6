// qvxFCCCurves02's class Model: field strength at a distance and distance to a field
// strength on the FCC F(50,50), F(50,10) and F(50,90) curves for FM and TV channels, and the
// FM-to-TV-channel-6 protected ratio.
//
// Units: ERP in kW, HAAT in metres, distance in km, field in dBu. Channels: TV 2-83, FM 200-300.
//
// No member reports a failure by throwing: each computation leaves a flag that LastFlag
// returns ("  " nothing to say, "A1" .. "A9", see FlagMessage), and a request the curves
// cannot answer returns -9999. A run-time error inside a member goes to the component's
// error trap, after which the member returns 0.
//
// The main program keeps one Model for its whole run; the flag belongs to the instance, the
// curve and ratio tables are constant and shared. One instance serves one thread at a time.
#pragma once

#include "components/curves/modErrorTrap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qvxFCCCurves02 {

enum class TvfmfsOutcome; // components/curves/TVFMFS.h

enum FCC_Curve : std::int32_t {
    F50_50 = 0,
    F50_10 = 1,
    F50_90 = 2, // taken as 2 F(50,50) - F(50,10)
};

// The value returned for a request the curves cannot answer.
inline constexpr double kNoAnswer = -9999.0;

// The text callers show for a flag (leading and trailing blanks ignored); empty for none.
std::string FlagMessage(const std::string& flag);

class Model {
public:
    Model();

    // The flag of the last computation of this instance; empty before the first.
    std::string LastFlag() const { return flag_; }

    // Hands over the host program (title and log folder) for every Model of the process;
    // an empty pointer changes nothing.
    void SetClientApp(std::shared_ptr<const ClientApp> clientApp);

    // U/D ratio in dB for FM channel 201-220 over a TV channel 6 field of 40-90 dBu,
    // interpolated between whole dB; -9999 with "A3" (channel) or "A2" (field) otherwise.
    float GetTV6ProtectedRatio(std::int16_t Chan, float dB);

    // Distance in km at which the F(50,90) field equals dBu.
    double GetDist5090(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu);
    // F(50,90) field in dBu at dist km.
    double GetdBu5090(float kW_erp, float mtr_haat, std::int16_t Channel, double dist);

    // Field in dBu at km_Distance km on a curve.
    double GetdBu(float kW_erp, float mtr_haat, std::int16_t Channel, float km_Distance, FCC_Curve Curve);
    // Distance in km to the field dBu on a curve.
    float GetDistTOdBu(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu, FCC_Curve Curve);

private:
    void Enter();
    void Trap(const char* procedure, const std::exception* err);
    // The curve routine's distance search found no crossing: says so, OK only.
    static void ReportNoCrossing();
    // One distance search of the curve routine into dist; stores the routine's flag and
    // reports a search that found no crossing.
    TvfmfsOutcome Search(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu, std::int16_t curve,
                         float& dist);
    // Refuses an F(50,90) request that the curves cannot answer whatever the iteration does
    // (power, channel, and for a field request the distance), leaving the curve routine's
    // flag for it.
    bool Refuse5090(float kW_erp, std::int16_t Channel, const double* distance);
    // The evaluations inside the F(50,90) iterations. Each stores its flag as the public
    // members do, but a value the routine computed beyond a curve's distance limit ("A2") is
    // kept as a number, since a trial may pass there on its way to an answer inside the
    // limit; nullopt when the routine gives no value at all.
    std::optional<double> TrialField(float kW_erp, float mtr_haat, std::int16_t Channel, float km, FCC_Curve curve);
    std::optional<double> TrialDistance(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu);
    // The F(50,90) distance and field iterations without the final limit check.
    std::optional<double> Dist5090(float kW_erp, float mtr_haat, std::int16_t Channel, double dBu);
    std::optional<double> dBu5090(float kW_erp, float mtr_haat, std::int16_t Channel, double dist);

    std::string flag_;         // flag of the last computation
    std::string lineText_ = "0";
    bool showMsg_ = true;      // the trap asks the user while true
};

} // namespace qvxFCCCurves02
