// The FM zones of 47 CFR 73.205 and the classes each allows (47 CFR 73.210(a):
// "Class A, B1 and B stations may be authorized in Zones I and I-A. Class A,
// C3, C2, C1, C0 and C stations may be authorized in Zone II.").
//
// Zone I is bounded partly by state lines (the southern boundaries of West
// Virginia, Ohio, Indiana and Illinois, Illinois' western and northern
// boundaries), so the zone of a point is decided from the state holding it
// and the point itself. The state outlines live in a folder above this one:
// the program fills the state hook as it starts; without it, or for a point
// in no US state, the zone is unknown and no class is refused.
#pragma once

#include "platform/tools/Range.h"

#include <QString>

#include <functional>

// The ERP (kW) of an FM station the user gives (a proposal, an edited
// contour, a station of a study, a What If station): above 0 up to 100 kW,
// the largest maximum of any class (C1, C0 and C, 47 CFR 73.211(b)(1)). The
// windows' ERP boxes are declared with it; the job centre's proposal and the
// What If station's writer refuse another.
inline constexpr valuerange::Range kFMErp_kW{0, 100, true};

namespace FmZones {

enum class Zone { Unknown, I, IA, II };

// "Zone I", "Zone I-A", "Zone II"; empty for Unknown.
QString ZoneName(Zone zone);

// The zone of the point (NAD 83 degrees, east positive) in the state of the
// given FIPS code (1 to 78); Unknown for any other code.
Zone ZoneOf(int stateFips, double lat_deg, double lon_deg);

// Whether the FM class may be authorized in the zone. Classes the rule does not
// tie to a zone (A, D, the LPFM classes) are allowed everywhere, and every class
// in an unknown zone.
bool ClassAllowed(const QString& fmClass, Zone zone);

// The state holding a point: its FIPS code, 0 when none.
using StateAtFn = std::function<int(double lat_deg, double lon_deg)>;
void SetStateAtHook(StateAtFn hook);
bool StateAtHookSet();

// The zone of a point through the state hook.
Zone ZoneAt(double lat_deg, double lon_deg);

// What the user is told when the class is not allowed at the site
// ("Class B1 is not allowed in Zone II."); empty when it is.
QString ClassRefusal(const QString& fmClass, double lat_deg, double lon_deg);

}  // namespace FmZones
