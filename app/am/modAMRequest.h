// AM contour requests: a station of an AM database turned into contour
// records at the levels of the AM interference rules (47 CFR 73.182) or at the
// user's levels, computed and added to the current AM contour group.
//
// The request dialog and the user's dialogue live above this folder; they
// answer through the hooks below and the settings section "AMContour".
#pragma once

#include "app/am/modAMNewJob.h"
#include "app/contours/ContourFile.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace modAMContour {

// One of the fourteen contour kinds: 0-6 drawn around a proposed station
// (interfering contours), 7-13 around affected stations (protected contours).
struct ContourKind {
    const char* label;
    float level_mVm;
    const char* colorKey;  // settings key of the colour, shared by k and k + 7
    std::int32_t defaultColor;
};
const std::array<ContourKind, 14>& ContourKinds();
// The settings key that asks for the proposed station's contour of kind k
// (0 to 6 of ContourKinds): "PSel0" to "PSel6"; empty for any other k.
QString ProposedSelectKey(int k);

struct RequestHooks {
    // The request dialog: leaves its choices in "AMContour" ("Con_Cancel",
    // "Con_Proposed", "PSel0".."PSel6", "CSel0".."CSel11", "CVal", "CCol").
    std::function<void()> askRequest;
    // The current group changed (the manager reloads, the map repaints).
    std::function<void()> groupChanged;
    // Runs a named long computation in the program's progress window; the
    // work reports its caption and percentage through the callback. None:
    // the work runs at once.
    using Progress = std::function<void(const QString& caption, int percent)>;
    std::function<void(const QString& task, const std::function<void(const Progress&)>& work)> runTask;
    // Tells the user that a contour was not made (the station and the cause).
    std::function<void(const QString& text)> report;
    // The user's review of the affected stations (the short-list window):
    // the entries come back as the user left them, entry 1 with AntSys_ID -1
    // when the review was cancelled. None: the list is taken as found.
    std::function<void(std::vector<modAMNewJob::ShortListKey>& list)> reviewShortList;
    // The request dialog of an AM contour inside an FM job: leaves its
    // choices in "AMContour" ("Con_Cancel", "InFMIdent", "InFMCol",
    // "InFMCVal", "InFMDescript").
    std::function<void()> askInFMRequest;
};
RequestHooks& Requests();

// Fills the record's station fields (ID, Freq, App_ID, AntSys_ID, Lat, Lon,
// PwrKW, Pattern, RMS) from a station of the database at dbPath (empty: the
// AM station database) and leaves it loaded as the current station. Throws
// std::runtime_error naming the station when it cannot be loaded or has no
// towers (a directional system whose array was never entered) or has lost
// the custom Q its standard pattern needs; the record is unchanged then. A non-directional system without tower rows radiates its
// theoretical RMS, or the class's minimum effective field, in every
// direction.
// The minimum effective field at 1 km for 1 kW of 47 CFR 73.189(b)(2) for
// the class of application `applicationId` (mV/m): A 362, B and D 282, C 241;
// 282 when the class is not stored.
double MinimumEffectiveField(const QString& dbPath, std::int32_t applicationId);

void GCIAM_ContourInfoByKey(int antSysId, int facilityId, const QString& dbPath, AMContourInfo& r);

// The current group's upkeep; each leaves gAMContours a copy of the group.
void AddAMContourSite(const AMContourInfo& r);
void DeleteAMContourSite(int index);
// The record at the index overwritten in its row (nothing outside the group's rows).
void ReplaceAMContourSite(int index, const AMContourInfo& r);

// One station's contours (key an ant_sys_id): the station is loaded, the
// request dialog asked, and each chosen contour computed and added. Returns
// how many were added. A station that cannot be loaded or a contour that
// cannot be computed is reported (naming the station and the cause) and
// nothing is added for it.
// Key kAffectedStations instead of a station gives the affected stations'
// protected contours (GetAffectedContours).
int GetAMContourInfo(int key, int facility);

inline constexpr int kAffectedStations = -9;

// One AM contour of a station of the AM station database asked from inside an
// FM job: always over the M3 conductivity map, at the level, colour, name and
// description the request dialog leaves, added to the FM job's current
// contour group as a contour of given distances. Returns 1 when added; a
// station that cannot be loaded or a contour that cannot be computed (no M3
// map, for one) is reported and nothing is added.
int GetAMContourInfoFromFM(int key, int facility);
// The record turned into an FM contour record and added to the FM job's
// current group; the FM contour manager reloads and the map repaints while it
// shows the contours alone.
void AddAMContourToFMSite(const AMContourInfo& r);

// The affected-station search of the open job: the job site and frequency and
// the job panel's relations, hours and statuses, with the ranges of the
// settings "AMContour" ("Range_CoChan" 600, "Range_1Adj" 300, "Range_2Adj"
// 150, "Range_3Adj" 75 km, "Range_PctA" 20 %).
modAMNewJob::ShortListSearch AffectedSearch();

// The stations the job site may affect (47 CFR 73.182 relations within the
// search ranges), reviewed by the user, each kept one with its protected
// contours: co-channel class A 0.1 mV/m, other classes 0.5 mV/m, and 0.025
// mV/m; first adjacent 0.5 and 0.25 mV/m; second adjacent 5 mV/m; third
// adjacent 25 mV/m. Returns how many were added; a station that cannot be
// loaded or a contour that cannot be computed is reported and skipped.
int GetAffectedContours();

// Why the affected-station search of the open job found nothing, naming the
// job and what to do: its station tables are empty, or no station is within
// the ranges with the panel's choices.
QString NoAffectedStationsText();

}  // namespace modAMContour
