#pragma once
// Texts of the map's mouse read-out and of the measure tool: range and
// bearing from the centre, the pointer's position in degrees, minutes and
// seconds, the terrain and HAT figures, and the "Range and Bearing" result
// with the choice of box it is shown in.

#include <QString>

namespace mapreadout {

inline constexpr double kKmPerMile = 1.609344;
inline constexpr double kMeasureMinKm = 0.1;       // shorter releases report nothing
inline constexpr double kProfileMinKm = 1.0;       // shorter measures offer no profile
inline constexpr double kFlatEarthLimitKm = 475;   // 47 CFR 73.208(c) flat-earth limit
inline constexpr float kNoData = -9999;
inline constexpr float kUnpacking = -9998;

QString RangeText(double km);       // panel 1, "##0.0#"
QString BearingText(double deg);    // panel 4, "##0"
// Panel 6: "dd:mm:ss N"; panel 7: "ddd:mm:ss W" (degrees "#00").
QString LatitudeText(double lat);
QString LongitudeText(double lon);
// "Unknown", "Unpacking Data" or "###0.0 meters AMSL ".
QString TerrainText(float metres);
// Middle-button HAT: "Unknown", "Unpacking Data" or "###0.0 meters HAT".
QString MiddleHATText(float metres);
// Read-out HAT while pressing: "HAT = #,###.#m" or "HAT ERROR".
QString PressHATText(float metres);

// How a measure release is shown.
enum class MeasureBox { None, Ok, OkCancel, YesNoProfile };
struct MeasureResult {
    MeasureBox box = MeasureBox::None;
    QString message;
};
// The result of a measure of range_km on bearing_deg. dragged: the pointer
// left the press point; busy: the program's busy flag; greatCircle: the
// distances are great-circle ones (no 73.208(c) note).
MeasureResult MeasureRelease(double range_km, double bearing_deg, bool dragged, bool busy, bool greatCircle);

}  // namespace mapreadout
