#pragma once
// The range and bearing calculator's shared state, its distance units and the
// text forms of its numbers. One set per process: every Comm object and the
// one calculator window read and write it.

#include "platform/tools/GeoPlace.h"

#include <QString>

namespace modRngBear {

struct SharedState {
    double LatitudeA = 0, LongitudeA = 0;  // degrees, north and east positive
    double LatitudeB = 0, LongitudeB = 0;
    double Range = 0;    // km, A to B
    double Bearing = 0;  // degrees from true north, A towards B
    ::Datum Datum = ::Datum::NAD27;  // the datum both ends are shown and typed in
    bool ProfileOptionsButtonVisible = false;
    // Display units: index 0 metric, 1 imperial; factor = display units per km.
    int UnitsIndex = 0;
    double UnitFactor = 1.0;
    QString UnitAbbrev = QStringLiteral("km");
};

SharedState& Shared();
// Back to the state of a fresh process (tests).
void ResetShared();

// The large unit of each display-unit system: factor per kilometre and
// abbreviation. Index 1 is the international statute mile (1 mi = 1609.344 m).
struct LinearUnit {
    double perKm;
    const char* abbrev;
};
LinearUnit LargeUnit(int index);

// The title the settings and the error log belong to: the host's, handed over
// through Comm::SetClientApp.
QString ClientTitle();

// Reads "Settings"/"DispUnits" and sets the unit factor and abbreviation.
// An index other than 0 or 1 throws and leaves them as they were.
void GetLinUnits();

// "AMMap"/"FlatEarth" (default true): the 47 CFR 73.208(c) flat-earth method.
bool FlatEarthChosen();

// "##0.#" and "##0.##": rounded, at least one digit before the point, the
// point always written, no trailing zero after it (45 -> "45.", 7.456 -> "7.46").
QString FormatBearing(double deg);
QString FormatRange(double value);

// The flat-earth method of 47 CFR 73.208(c) holds to 475 km only.
inline constexpr double kFlatEarthLimitKm = 475.0;

}  // namespace modRngBear
