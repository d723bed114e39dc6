// The NCE contour AutoScan: channels 201 to 220 for a noncommercial
// educational station at a site, sorted by contours into clear, partly clear
// (with the percent clear along the line between the sites) and blocked (the
// site inside a station's protected or interfering contour). The separation
// search tables only choose which stations get contours.
//
// Deliberate differences from the classic scan:
//   - a station whose contour reach cannot be computed blocks its channels as
//     if the site were inside its protected contour, and the report names it;
//   - a radial on which the proposed contour distance is 0 is passed over
//     instead of dividing by zero;
//   - with no station affected every channel is shown as clear and the status
//     line says why;
//   - the scratch database is removed on every way out; Cancel stops the scan.
#pragma once

#include "app/allocation/ContourLevels.h"
#include "app/autoscan/ScanContours.h"
#include "app/autoscan/ShortStations.h"
#include "app/core/ValueRange.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace autoscan {

// The proposed station's ERP: above nothing, to FM's most of 100 kW for a
// class C station (47 CFR 73.211).
inline constexpr valuerange::Range kNCEErp_kW{0, 100, true};

struct NCEScanInput {
    double lat = 0, lon = 0;     // site, NAD-83 degrees
    double erp_kW = 0;
    float antAmsl_m = 0;
    QString jobDbPath;           // the job file the station contours come from
};

// The proposed contour rows 1..10 (curve code, dBu): its protected contour,
// then its interfering contours facing the other classes, class B and class
// B1 (co-channel, first, second/third adjacent).
inline constexpr std::array<int, 10> kNCEProposedCurves{0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
namespace detail {
constexpr std::array<float, 10> NCEProposedLevels()
{
    using namespace contourlevels;
    std::array<float, 10> l{ProtectedOfClassNumber(-1)};
    const float faced[3] = {ProtectedOfClassNumber(-1), ProtectedOfClassNumber(kClassB), ProtectedOfClassNumber(kClassB1)};
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < 3; ++r)
            l[static_cast<std::size_t>(1 + 3 * g + r)] = Interfering(faced[g], r);
    return l;
}
}  // namespace detail
inline constexpr std::array<float, 10> kNCEProposedLevels = detail::NCEProposedLevels();

// The station's four contour levels (dBu) by border tag, class and channel.
std::array<float, 4> NCEStationLevels(const std::string& borderTag, std::int16_t cls, int channel);
// Its class label: "X", "B" or "B1".
std::string NCEClassLabel(const std::string& borderTag, std::int16_t cls, int channel);
// The proposed station's radial (0..359) that points at a station seen on
// `bearing` from the station toward the site (halves to the even degree).
int ProposedRadial(double bearing);

enum class NCEScanEnd { NoneAffected, AllBlocked, Complete, Cancelled };

struct NCEScanResult {
    NCEScanEnd end = NCEScanEnd::Complete;
    ChannelStatus status = NewStatusTable();
    ChannelValues pctClear = NewValueTable();
    std::vector<std::int32_t> callerTable;            // 201..220 at [0..19]: 1, 3 or 6
    std::vector<LINEAffectedStation_Type> stations;   // the possibly affected stations
    std::vector<std::string> stationsWithoutContours; // call signs (or ids) blocked for want of a contour
    QString statusText;                               // the last status line
};

// One scan. s holds the job, the choices and the window's ProposedStation,
// whose site and classes (C) the scan sets, with the range 201..220.
NCEScanResult AutoScanContoursNCE(ContourSearch& s, const NCEScanInput& in, const ScanContours& contours,
                                  const ContourScanHooks& hooks);

}  // namespace autoscan
