// State and outside services of the FM contour engine.
//
// The engine has no widgets. What it needs of the terrain (radial averages,
// distance to a contour level, the eight-radial HAAT, patterns, ground
// height), of the user (the "Add Contour Type:" question, the 73.215 status
// dialog, the job-centre dialogs, the shorts list), of the station table and of
// the windows that show its results (the contour manager's refill, the panel's
// analysis choice) comes through the small service tables below. The program installs
// them at start-up (app/shell/Registrations.cpp); tests install their own.
// A service that is not installed is simply absent: the engine does without
// (no question shown, nothing refreshed), or reports the missing terrain as a
// failed computation.
#pragma once

#include "app/contours/ContourGroup.h"
#include "app/draw/KeyedCollection.h"
#include "app/terrain/modPropagation.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The five contour colours by slot (0 co-channel, 1 first adjacent, 2 second
// and third adjacent, 3 protected, 4 service), RGB numbers as the settings
// hold them (Con_Color0..4).
using ContourColours = std::array<std::int32_t, 5>;
inline constexpr ContourColours kDefaultContourColours{65535, 16776960, 16711935, 255, 65280};

struct StationRecord;

// One entry of a station key list (shorts list).
struct ShortsListEntry {
    std::int16_t Relation = 0;   // 0 co-channel, 1..3 first to third adjacent
    std::int32_t Aux = 0;
    std::int32_t AltKey = 0;
    std::int32_t Key = 0;        // application_id; -1 in entry 1: no station
    QString StnClassText;
    bool Use = false;
    // The station's rows as the list read them (none: read by Key when needed).
    std::shared_ptr<const StationRecord> Station;
};
using ShortsList = std::vector<ShortsListEntry>;   // entry 1 at index 0

// One row of the FM station table as it is shown (its sort order).
struct StationTableRow {
    std::int32_t applicationId = 0;
    QString callsign;
    QString service;
};

// A terrain service: a callable, optionally with a second form of the same
// service that lets its work run on worker threads. Assigning a plain
// callable (a test's stand-in, a wrapper) leaves no second form, so the
// engine then computes on the calling thread with the callable alone.
template <typename Signature, typename Split>
class TerrainService;
template <typename R, typename... Args, typename Split>
class TerrainService<R(Args...), Split> {
public:
    TerrainService() = default;
    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, TerrainService> && std::is_invocable_r_v<R, F&, Args...>)
    TerrainService(F f) : call_(std::move(f))
    {
    }
    TerrainService(std::function<R(Args...)> call, Split split) : call_(std::move(call)), split_(std::move(split)) {}
    R operator()(Args... args) const { return call_(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(call_); }
    // Empty unless the program's own service was installed.
    const Split& split() const { return split_; }

private:
    std::function<R(Args...)> call_;
    Split split_;
};

struct ContourTerrain {
    // Average terrain of the 360 one-degree radials (m AMSL); sets numRads to
    // 360. False when no terrain reader answers for tres or the computation fails.
    // Split form: the same answer prepared, computed and finished in three
    // steps (modPropagation::RadialWork), the middle one on any thread.
    TerrainService<bool(double lat, double lon, std::int16_t& numRads, std::array<float, 360>& radialHat,
                        std::int16_t& tres),
                   std::function<std::unique_ptr<modPropagation::RadialWork>(double lat, double lon, std::int16_t tres)>>
        calcRadials;
    // Distance (km) to the level on each bearing from the ERP per degree (kW),
    // the antenna's AMSL height and the radial averages; -9999 where the
    // curves cannot answer, 0.001 where the ERP is not above 0.
    // Split form: made on the UI thread, a function that computes the same
    // and may be called from several threads at once.
    TerrainService<void(const std::array<float, 360>& erp, int curve, double dBu, int chan, float antAmsl,
                        const std::array<float, 360>& radialHat, std::array<float, 360>& dist),
                   std::function<modPropagation::DistToContourFn()>>
        calcDistToContour;
    // Average terrain (m AMSL) of nRads radials around the site with the
    // reader of tres, filling the radial records; -9999 when it cannot.
    std::function<float(double lat, double lon, int tres, int nRads, std::array<HATRadInfo, 12>& radials)>
        hatNRadsSilent;
    // 360 relative fields of a pattern number; element 0 -1 when not found.
    std::function<std::array<float, 360>(const QString& file, std::int32_t number)> getAntPat;
    // Average terrain (m AMSL) of the one radial from the site on a bearing
    // with the reader of tres; below -999 when it cannot be had.
    std::function<float(double lat, double lon, float bearing, int tres)> calcOneRadial;
    // Ground height (m AMSL) from the best terrain at hand; -9999 when none.
    std::function<float(double lon, double lat)> bestDataHeight;
};

// What the "Proposed" button's two dialogs (site elevation, job-centre
// details) settled for the proposed site.
struct JobCentreInput {
    float siteHat = 0;          // m AMSL
    float antAmsl = 0;          // m
    std::vector<HATRadInfo> radials;   // 8 or 12; empty: gHATRadInfo
    QString result;             // "Omni" or a pattern number
    float erpKw = 0;
    int antRot = 0;
    std::array<float, 360> pickedPattern{};   // the pattern picked in the dialog's editor
};

struct ContourQuestions {
    // "Add Contour Type:" (modal): on OK it writes the choices to the
    // settings, on Cancel it writes Con_Cancel True.
    std::function<void(std::int32_t key)> askContourType;
    // The 73.215 status dialog for a station of the open job: the station's
    // rows as the confirmed status left them, or nullopt when it stays uncertain.
    std::function<std::optional<StationRecord>(const StationRecord& station)> ask215Status;
    // The two job-centre dialogs; nullopt when cancelled.
    std::function<std::optional<JobCentreInput>()> jobCentre;
    // The shorts list window: edits the list in place (a cancel leaves one
    // entry with Key -1).
    std::function<void(ShortsList& list)> shortsList;
};

struct ContourHost {
    // The FM station table's rows in its order; nullopt when no station table
    // is shown.
    std::function<std::optional<std::vector<StationTableRow>>()> stationTable;
    // frmContour.LoadStations (called while a window "frmContour" is loaded).
    std::function<void(int row)> loadStations;
    // gAnalysisFlags of the job control panel (the map is redrawn after a
    // request only when it is exactly 4, the contour overlay alone).
    std::function<std::int32_t()> analysisFlags;
};

struct ContourEngineState {
    KeyedCollection<ContourGroup> gContourGroups;
    std::shared_ptr<ContourGroup> gContourGroup;   // current group, or none
    std::vector<FMContourInfo> gContours;          // its working copy (record i at [i-1])
    int gContourIndex = 0;                         // 1-based current contour, 0 none
    bool gRefreshContourGrid = false;              // the manager's grid must be refilled
    FMContourInfo gCurContour;                     // the editor's working record, a multiple edit's template

    // Choice state of the current request.
    int gContourKind = 0;
    ContourColours gContourColors = kDefaultContourColours;
    int gJobProtLevel = 60;
    std::array<bool, 14> gIntChoice{};
    FMContourInfo gRequestRecord;
    QString gEditResult;
    QString gMultiEditResult;

    ContourTerrain terrain;
    ContourQuestions questions;
    ContourHost host;
};

ContourEngineState& ContourEngine();
// The program's terrain: CalcRadials, CalcDistToContour, HAT_N_RadsSilent with
// the reader of the source code, GetAntPat, CalcOneRadial, BestDataHeight.
ContourTerrain ProgramTerrain();
// Everything back to the start; the installed services stay unless asked
// (tests), when the terrain goes back to the program's.
void ResetContourEngine(bool services = false);

// The open job's channel, class and map centre (the station list's job view).
int ContourJobChan();
QString JobClass();
double JobLat();
double JobLon();

// The settings of section "Contour" under the program's title (read with
// modPropagation::ContourSetting).
using modPropagation::ContourSetting;
void SaveContourSetting(const QString& key, const QString& value);
// The leading number of a setting's text (0 when none), as the engine reads them.
double ContourSettingNumber(const QString& key, const QString& def);
// VB-style conversion of a real to a 16-bit whole number, halves to even.
std::int16_t RoundInt(double v);

// Puts a record into the current group; when it was stored, re-takes the
// working copy, marks the job changed and makes it the current contour.
void AddContourSite(const FMContourInfo& record);
// Removes the record at the 1-based index of the current group; when the
// group changed, re-takes the working copy and marks the job changed.
void DeleteContourSite(int index);
// Re-takes gContours from the current group (empty without one).
void RefreshContours();
