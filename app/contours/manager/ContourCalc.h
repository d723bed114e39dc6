// The contour calculator's arithmetic on the FCC curves (47 CFR 73.333): the
// HAAT (m) or ERP (kW) that puts a field strength (dBu) at a distance (km),
// found by step-halving searches over the curves' field computation, which
// has no inverse in those two quantities.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace qvxFCCCurves02 {
class Model;
}

namespace contourcalc {

inline constexpr int kMaxIterations = 30000;
inline constexpr float kFailed = -9999.0f;

struct Search {
    float value = 0;        // the HAAT or ERP the last iteration reached
    std::string flag;       // the curves' flag after the last field computation, trimmed
    bool converged = false; // false after kMaxIterations
    int iterations = 0;
};

// Curve 0 F(50,50), 1 F(50,10), 2 F(50,90).
Search SearchHAAT(qvxFCCCurves02::Model& m, float erpKw, double fieldDbu, std::int16_t chan, float distKm, int curve);
Search SearchERP(qvxFCCCurves02::Model& m, float haatM, double fieldDbu, std::int16_t chan, float distKm, int curve);

// The searches with their messages: the flag's message (or the failure to
// converge) is shown, and the value returned as the calculator takes it
// (-9999 for the flags that leave no answer).
float Get_HAAT(qvxFCCCurves02::Model& m, float erpKw, double fieldDbu, std::int16_t chan, float distKm, int curve);
float Get_ERP(qvxFCCCurves02::Model& m, float haatM, double fieldDbu, std::int16_t chan, float distKm, int curve);

// The message shown for a flag after a search; empty for none.
QString FlagText(const std::string& flag);

}  // namespace contourcalc
