// Contours that studies compute for themselves: the TV channel 6 interference
// analyzer's lines, the channel searches' station contours, and the what-if
// contour at a clicked map point.
#pragma once

#include "app/contours/ContourSets.h"
#include "app/core/Contour.h"
#include "app/core/ValueRange.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// One station of the TV channel 6 study.
struct TV6StudyStation {
    QString ID;
    double Lat = 0, Lon = 0;
    float AMSL = 0;                  // m
    std::array<float, 360> Pattern{};
    float Rotation = 0;              // degrees
    std::int32_t AntennaId = 0;
    float ERP = 0;                   // kW
    std::int16_t Chan = 0;
};
// The TV protected level of the channel 6 analyzer (dBu): 0 to 120, the
// highest its protected contour is drawn at (the ratio table is read at 90 at
// most). The analyzer's box reads it; its lines refuse another by name.
inline constexpr valuerange::Range kTV6ProtectedLevel_dBu{0, 120};

struct TV6Study {
    TV6StudyStation TV, FM;
    std::int16_t Tres = 3;
    float ProtLevel = 47.0f;         // dBu
};
// "Show Contours:" boxes: TV Grade A, TV Grade B, FM Interfering, zone lines.
using TV6ShowContour = std::array<bool, 4>;

// What the analyzer shows in "Interfering Contour:" and "U/D Ratio:"; both
// empty when the ratio service refused the FM channel or level.
struct TV6Labels {
    QString intdBu;
    QString ratio;
};

// The nine study lines, index 0..8 (drawn when Visible is nonzero).
std::array<FMContourInfo, 9>& gTV6Contours();
// Rebuilds the checked groups; returns the labels when the interfering group
// was built (nullopt otherwise: the labels stay as they are). When the ratio
// is refused no FM interfering record is built and the labels are empty.
// A group whose stations are not set (at 0 N 0 E or without power) is not
// built; the labels are given without them. A protected level outside
// kTV6ProtectedLevel_dBu, asked for the interfering group, is refused by name
// (trapped): nothing of that group is built and nullopt comes back.
std::optional<TV6Labels> GetContourInfoForTV6(const TV6Study& study, const TV6ShowContour& show);

// The FM desired/undesired pair: the protected station's F(50,50) contour at
// the protected limit and the interfering station's F(50,10) contour at the
// limit less the D/U ratio.
struct FMDUPair {
    TV6StudyStation Protected, Interfering;
    std::int16_t Tres = 3;
    float ProtdBu = 60.0f;   // dBu
    float Ratio_dB = 20.0f;  // D/U
};
// The pair's two lines, 0 protected (blue), 1 interfering (red); drawn when
// Visible is nonzero.
std::array<FMContourInfo, 2>& gFMDUContours();
// Rebuilds both lines from the pair. A station without power or whose
// terrain or curves fail is not shown (Visible 0); true when both are shown.
bool GetContourInfoForFMDU(const FMDUPair& pair);
// Hides both lines (the calculator closed).
void ClearFMDUContours();

// The four zone bearings (degrees 0..359) between an FM and a TV site: the
// bearing FM -> TV plus 110, plus 70, minus 70, minus 110.
std::array<float, 4> GetZoneAngles(double fmLat, double fmLon, double tvLat, double tvLon);

// One contour per (curve, level) of a station of a database, on channel 250:
// a polygon (nullptr where the curves could not answer) and 360 distances
// (distances[i] for request i; untouched where the polygon is empty). Curves
// and levels of different sizes give empty contours.
void GetContourInfoForAutoscan(std::int32_t key, const QString& dbPath, double zeroLat, double zeroLon,
                               const std::vector<int>& curves, const std::vector<float>& levels,
                               std::vector<std::shared_ptr<Contour>>& contours,
                               std::vector<std::array<float, 360>>& distances);

// The clicked-point contour window's fields.
struct MouseContourInput {
    bool haat = true;          // "HAAT" (else "AGL")
    QString antHeight = QStringLiteral("100");
    bool curve5050 = true;     // "50:50" (else "50:10")
    QString contour = QStringLiteral("60");
    QString erp = QStringLiteral("6");
    double oldLat = 0, oldLon = 0;   // point of the last computed contour
};
// The window's ERP and height for a job class ("6" and "100" for a class it
// does not list).
std::pair<QString, QString> MouseContourDefaults(const QString& jobClass);
// A click at the point: an omnidirectional contour from the window's fields,
// named "MouseClick-<n>" and added to the current group. False when nothing
// was added (within 0.1 km of the last point, terrain or curves failing).
bool DrawMouseCenterContour(MouseContourInput& in, double mouseLat, double mouseLon);
