// State and outside services of the TV contour engine, and its requests.
//
// No widgets. The engine turns a station of the TV master database, the
// proposal at the job centre or an edited contour into TV contour records,
// computes their distances over terrain from the station's azimuth (and,
// where asked, elevation) pattern, and keeps them in the job's TV contour
// groups. Its questions to the user and the windows it refreshes come through
// the service tables below: the TV contour manager installs them
// (app/shell/RegistrationsTv.cpp), tests install their own. A service that is
// not installed is absent: the request takes the cautious answer it names.
#pragma once

#include "app/contours/ContourEngine.h"
#include "app/contours/TVContourInfo.h"
#include "app/core/ValueRange.h"
#include "app/draw/KeyedCollection.h"
#include "app/jobs/JobHooks.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using TVContourRecords = std::vector<TVContourInfo>;

// The main-lobe ERP (kW) of a TV station the user gives (the proposal, an
// edited contour): above 0 up to 1000 kW, the most a UHF DTV station may ask
// (47 CFR 73.622(f)(4)), above every VHF limit. The windows' ERP boxes are
// declared with it and the job centre's proposal refuses another.
inline constexpr valuerange::Range kTVErp_kW{0, 1000, true};

// What the two job-centre dialogs (site elevation and antenna, the ERP and
// pattern details) settled for the proposal.
struct TVJobCentreInput {
    float siteAmsl = 0;          // m
    float antAmsl = 0;           // m
    float erpKw = 0;
    QString patternLabel = QStringLiteral("Omni");   // "Omni" or the pattern id
    std::array<float, 360> pattern{};                // relative field, antenna frame
    int antRot = 0;
};

struct TVContourQuestions {
    // "Add Contour Type:" (modal): writes the choices to the settings on OK,
    // Con_TVCancel True on Cancel. Not installed: the stored choices are used.
    std::function<void()> askContourType;
    // The job-centre dialogs; nullopt when cancelled. Not installed: the request ends.
    std::function<std::optional<TVJobCentreInput>()> jobCentre;
    // A message with an OK button. Not installed: nothing is shown.
    std::function<void(const QString& text)> tell;
    // A question with OK and Cancel: true for OK. Not installed: Cancel.
    std::function<bool(const QString& text)> askOkCancel;
    // The main window's open-database dialog for a TV master database: the
    // work path it opened, "" when cancelled. Not installed: "".
    std::function<QString()> openTVDatabase;
};

struct TVContourHost {
    // The TV contour manager's LoadStations, while it is loaded.
    std::function<bool()> managerLoaded;
    std::function<void(int row)> loadStations;
    // gAnalysisFlags of the job control panel.
    std::function<std::int32_t()> analysisFlags;
    // Sets the map's scale again (after the antenna pattern editor, which
    // draws with its own scale, has been shown).
    std::function<void()> rescaleMap;
};

struct TVContourEngineState {
    KeyedCollection<TVContourGroup> gTVContourGroups;
    std::shared_ptr<TVContourGroup> gTVContourGroup;   // current group, or none
    std::vector<TVContourInfo> gTVContours;            // its working copy (record i at [i-1])
    bool gContourListChanged = false;                  // the manager's grid must be refilled
    QString gEditResult;                               // the TV editor's "Apply" / "Cancel"
    QString gTVMultiEditResult;                        // the multiple edit's "OK" / "Cancel"

    ContourTerrain terrain;
    TVContourQuestions questions;
    TVContourHost host;
};

TVContourEngineState& TVContourEngine();
// Everything back to the start; the installed services stay unless asked.
void ResetTVContourEngine(bool services = false);
// The current record of the manager and editor, shared with the FM and AM
// managers (1-based, 0 none).
int& TVContourIndex();

// Re-takes gTVContours from the current group (empty without one).
void RefreshTVContours();
// Puts a record into the current group; when it was stored (same site or
// not), re-takes the working copy, marks the job changed and makes it current.
void AddTVContourSite(const TVContourInfo& record);
// Removes the record at the 1-based index; when the group changed (its last
// record included), re-takes the working copy and marks the job changed.
void DeleteTVContourSite(int index);

// Adds an empty group under a name that can be a file name and is not taken
// (in any case); throws std::invalid_argument with the reason otherwise.
std::shared_ptr<TVContourGroup> AddTVContourGroup(const QString& name);
// The TV job's group store for the job files. A damaged file is named in
// "<file> is not a TV contour file this program can read." and the job opens
// with its other groups; an empty group is written with count 0.
ContourGroupStore TVContourGroupStore();

// ---- antenna patterns -------------------------------------------------------

// The 360 relative fields of antenna antId of the azimuth database (antenna
// frame). No check of its own; an id the database lacks is omni.
std::array<float, 360> GetTVAntAzimuth(std::int32_t antId, const QString& dataSource);
// 360 zeros for an id of 0 or less; otherwise the pattern of the azimuth
// database (gTVAzimuthDBPath when dataSource is empty), after offering to open
// a TV database when none is known. nullopt when the user cancels "Do you wish
// to continue?"; 1.0 everywhere when no database can be had and the user goes on.
std::optional<std::array<float, 360>> GetTVAntPat(std::int32_t antId, const QString& dataSource = QString());
// The relative field of an elevation pattern at an antenna azimuth and a
// depression angle (degrees below the horizontal); 1 when none can be loaded.
float GetSingleTVAntElevation(float azimuth, float depression, std::int32_t antId, const QString& dataSource);

// ---- distance to contour ----------------------------------------------------

// Depression angle (degrees) of the radio horizon for an antenna h metres
// above average terrain: 0.0277 sqrt(h); 0 for h at or below 0.
float DepressionAngle(float haat_m);
// The ERP on each true azimuth (kW): from the elevation pattern at each
// radial's depression angle when the record asks for it and the job holds an
// elevation antenna for its key (elevPatUsed set), else from the azimuth pattern.
std::array<float, 360> TVErpPerRadial(const TVContourInfo& r, bool& elevPatUsed);
// Computes one record: terrain along the 360 radials (when radials is set),
// the ERP per radial and the distance to its level on each. Throws when the
// terrain cannot be had, and std::out_of_range naming the record for a
// channel outside qvxFCCCurves02::modData::kTVChannels; the record is then unchanged.
void Proc_DistToContour(bool radials, TVContourInfo& r);

// ---- requests ---------------------------------------------------------------

// The station record of an application id (key > 0) from the TV master
// database, or the proposal (kTVProposalKey); nullopt, with the reason in why,
// when the station has no tv_eng_data row or the proposal was cancelled.
std::optional<TVContourInfo> GCITV_ContourInfoByKey(std::int32_t key, QString* why = nullptr);
// The proposal at the job centre from the job-centre dialogs; nullopt when
// cancelled. An ERP outside kTVErp_kW, a site elevation outside
// modPropagation::kSiteElevation_m or an antenna AMSL outside kAntennaAmsl_m
// throws std::out_of_range naming it.
std::optional<TVContourInfo> GCITV_JobCenter();
// "Prop-" and the next number free among gTVContours' "Prop-n" and "*Prop-n".
QString NextTVPropID();
// The records of a request: a station's application id, kTVProposalKey,
// kTVJobSiteKey, kTVEditedKey or kTVMultiEditedKey. Computed records are
// stored (or put back in place for an edit); empty when nothing was built.
TVContourRecords GetTVContourInfo(std::int32_t key);
// An edited record's terrain is read again only when it holds none, or its terrain database
// was changed; otherwise it keeps the radials it was computed over.
bool TerrainToReadAgain(const TVContourInfo& r);
// Computes records in the processing display ("Processing Contours for ..."):
// false, with the error reported, when a record could not be computed; the
// records that could not be are dropped from the list.
bool ProcessTVContours(TVContourRecords& records, bool radials);
