#pragma once
// The TV channel 6 interference study (47 CFR 73.525: an FM station on
// channels 201-220 against a TV channel 6 station) and the FM-to-FM
// desired/undesired study share one plan:
//   1. Prepare (UI thread): both stations' contours from their terrain
//      radials, the study box where they overlap, or "no interference";
//   2. RunGrid (any thread): every cell of the box tested, with an atomic
//      cancel and progress counters the window reads;
//   3. Finish (UI thread): outlines, the analysis file, KML, GEO and report.
//
// Units: dBu, km, degrees clockwise from true north, kW, metres.

#include "app/contours/FMContourInfo.h"
#include "app/core/Contour.h"
#include "app/core/ValueRange.h"
#include "app/studies/AnalysisFile.h"
#include "app/studies/BoolToPolys.h"
#include "app/studies/StudyRecords.h"
#include "components/curves/Model.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

class GeoCalc;

// A study that cannot go on (refused input, terrain unavailable, a file not
// written); the text is for the user.
struct StudyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- fields at a point ----
// The field (dBu) of a station at a point, with the pattern and the radial
// terrain taken linearly between the two whole degrees round the bearing.
// The curves' "no answer" (-9999) on one of the two degrees is no value: the
// other degree's field is taken alone; -9999 when neither answers.
float StationFieldAt(const FMContourInfo& st, double lat, double lon, std::int16_t chan,
                     qvxFCCCurves02::FCC_Curve curve, qvxFCCCurves02::Model& model, const GeoCalc& geo);
float GetTVdBu(const FMContourInfo& tv, double lat, double lon, qvxFCCCurves02::Model& model, const GeoCalc& geo);
float GetFMdBu(const FMContourInfo& fm, double lat, double lon, bool f5050, qvxFCCCurves02::Model& model,
               const GeoCalc& geo);

// The receive-antenna zone of 47 CFR 73.525(e): d is the bearing to the point
// less the reference bearing (FM -> TV), whole degrees 0..359. Inside the
// Grade A contour (68 dBu and above) the zone is 70 < d < 110 and
// 250 < d < 290; outside it, d <= 110 or d >= 250.
bool IsInZone(float tvField_dBu, double refBearing_deg, double bearing_deg);

// ---- inputs the window supplies ----
struct StudyInputs {
    // Radial terrain averages (m AMSL, 360 values) of a site; false when the
    // terrain cannot be had.
    std::function<bool(double lat, double lon, std::int16_t tres, std::span<float> averages)> radials;
    // Population of the census cell at a point (people); nullopt or a
    // negative value where there is none.
    std::function<std::optional<double>(double lat, double lon)> population;
    double populationCell_deg = 30.0 / 3600.0;   // the census grid's cell
    double originLat = 0, originLon = 0;          // projection origin (map centre)
};

// ---- the plan ----
enum class StudyKind { TV6, FMDU };

struct StudyPlan {
    StudyKind kind = StudyKind::TV6;
    FMContourInfo wanted, unwanted;      // TV / protected, FM / interfering
    Contour wantedContour, unwantedContour;
    double North = 0, South = 0, East = 0, West = 0;
    double cell_deg = 3.0 / 3600.0;
    int nx = 0, ny = 0;
    float level_dBu = 0;                 // TV6: L; D/U: the threshold P - R
    float protected_dBu = 0;             // D/U: P
    float ratio_dB = 0;                  // D/U: R
    double refBearing = 0;               // TV6: FM -> TV
    int option = 0;                      // TV6: 1 = no 6 dB receive-antenna allowance
    float resolution_s = 3;              // seconds of arc
    TV6Int_Type tv6;                     // the stations as given
    FMDUStudy_Type du;
};

// A station's antenna radiation centre above mean sea level (m) in either
// study: from below the lowest ground of North America (Badwater Basin, 86 m
// below sea level) to above its highest ground (Denali, 6190 m) with a tall
// mast on it. The station windows' boxes are declared with it, and a study
// refuses a station outside it (std::out_of_range naming the station).
inline constexpr valuerange::Range kStationAmsl_m{-100, 7000};

// TV6: nullopt when the FM interfering contour does not reach the Grade B
// contour. Throws StudyError for an FM channel outside 201-220, a station
// without power, terrain that cannot be had, or a box too large, and
// std::out_of_range for an antenna AMSL outside kStationAmsl_m.
std::optional<StudyPlan> PrepareTV6Study(const TV6Int_Type& study, int option, const StudyInputs& in,
                                         const GeoCalc& geo);
// The D/U study grid's step, in seconds of arc: from a tenth of a second to
// 30 seconds.
inline constexpr valuerange::Range kFMDUResolution_s{0.1, 30};
// The D/U ratio in dB, either way (a second-adjacent ratio is -40 dB): the
// interfering contour is drawn at the protected limit less it.
inline constexpr valuerange::Range kFMDURatio_dB{-100, 100};
// D/U: the grid's step in seconds of arc (std::out_of_range outside
// kFMDUResolution_s); ratio R in dB (std::out_of_range outside
// kFMDURatio_dB); the protected limit a contour's field (std::out_of_range
// outside kContourField_dBu).
std::optional<StudyPlan> PrepareFMDUStudy(const FMDUStudy_Type& study, float resolution_s, float ratio_dB,
                                          const StudyInputs& in, const GeoCalc& geo);

// ---- the grid ----
struct StudyProgress {
    std::atomic<bool> cancel{false};
    std::atomic<double> population{0};
    std::atomic<double> area_km2{0};
    std::atomic<int> row{0};             // last row finished
    // Cells found so far (lat, lon of their south-west corner), taken by the
    // UI thread to draw them while the grid runs.
    std::mutex marksLock;
    std::vector<std::array<double, 2>> marks;
};
// The cells marked since the last call (the list is emptied).
std::vector<std::array<double, 2>> TakeMarks(StudyProgress& progress);

struct GridResult {
    StudyGrid grid;
    double population = 0, area_km2 = 0;
    int highByte = 0, lowByte = 0;       // field range of the marked cells, dBu
    bool cancelled = false;
};

GridResult RunStudyGrid(const StudyPlan& plan, const StudyInputs& in, StudyProgress& progress, const GeoCalc& geo);

// "Working...  12.5% Completed." for the row reached.
QString ProgressText(int nx, int ny, int row);

// ---- outputs ----
struct StudyOutputs {
    std::vector<TracedRegion> regions;
    std::int32_t popCount = 0;
    float area_km2 = 0;
    QString reportPath;
};

// Traces the outlines, writes <base>.bin, <base>_<n>.kml/.geo and the report
// <base>.txt (base: the path less ".bin"). Throws StudyError when a file
// cannot be written.
StudyOutputs FinishStudy(const StudyPlan& plan, const GridResult& result, const QString& path,
                         const StudyInputs& in, const GeoCalc& geo);

// The people of a traced region as the report gives them: the census points
// inside its outline less those inside its holes (0 without census blocks).
std::int32_t ZonePopulation(const TracedRegion& region);
// The zone's people over all regions, the one figure the windows and the
// report give; `spread` (the grid's own sum) when no census is in use.
std::int32_t ZonePopulation(const std::vector<TracedRegion>& regions, std::int32_t spread);

// The outlines and their holes' rings in one list, as the map draws them.
std::vector<std::shared_ptr<Polygon>> ZoneRings(const std::vector<TracedRegion>& regions);

// The report lines (without line ends); polygon populations from the census.
std::vector<QString> TV6ReportLines(const StudyPlan& plan, const AnalysisFile& file,
                                    const std::vector<TracedRegion>& regions, const QDate& today,
                                    qvxFCCCurves02::Model& model);
std::vector<QString> FMDUReportLines(const AnalysisFile& file, const std::vector<TracedRegion>& regions,
                                     const QDate& today);

// The analysis file of a finished grid (random block bytes from `seed`).
AnalysisFile MakeAnalysisFile(const StudyPlan& plan, const GridResult& result, const QString& path,
                              std::uint32_t seed);

// Texts in the windows' forms: "###,##0" and "###,##0.0# km^2".
QString PopText(double people);
QString AreaText(double km2);
