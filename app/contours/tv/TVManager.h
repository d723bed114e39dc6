// The TV contour manager's logic, without widgets: the grid's cell texts, the
// group commands and name rules, the highlight mark, the proposal dialogs'
// answers handed to the engine, and the affected-station study of the open
// job (its station list read from the job database).
//
// Rows are 1-based as in the group: row n is record n of gTVContours.
#pragma once

#include "app/contours/TVAffected.h"
#include "app/contours/TVContourEngine.h"

#include <QString>

#include <array>
#include <optional>

namespace tvmgr {

// "F(50:50)", "F(50:10)", "F(50:90)"; "" for any other curve.
QString CurveLabel(int curve);
// "ERROR", "Unknown", "NGDC-30", "USGS-03", "FCC-30", "NED-03"; "" otherwise.
QString ResolutionLabel(int tres);
// The level as the grid shows it: dB(uV/m) "##0.0" (units 0), mV/m "##0.00" (units 1).
QString LevelText(float dBu, int units);

// The message of the first rule a group name breaks; nullopt for a good name
// (not starting with a digit, at most 32 characters, none of < > : " / \ | . ? * &,
// a safe file name, not taken by another group in any letter case).
std::optional<QString> TVGroupNameProblem(const QString& name);
// A new empty group before "Deleted"; throws std::invalid_argument for a bad name.
void AddTVGroupBeforeDeleted(const QString& name);

// The message of the first rule renaming the current group would break
// ("Deleted" keeps its name; a change of letter case alone is no clash).
std::optional<QString> RenameProblem(const QString& newName);
// Renames the current group keeping its tab's place; throws
// std::invalid_argument for a bad or taken name.
void RenameCurrentGroup(const QString& newName);
// Whether the current group may be removed: empty, not "Deleted", and at
// least three groups held.
bool CanRemoveCurrentGroup();
// Removes the current group; the first group becomes current.
void RemoveCurrentGroup();
// Copies of rows lo..hi of the current group (rows holding records only).
std::vector<TVContourInfo> CopyRows(int lo, int hi);
// Files the copies into the current group; marks the job changed when one was stored.
void PasteRows(const std::vector<TVContourInfo>& rows);

// The ID with the highlight mark ("*" ending the name) added or removed, key kept.
QString ToggledHighlight(const QString& id);
// Toggles the highlight of rows lo..hi of the current group; marks the job
// changed when a record changed.
void HighlightDim(int lo, int hi);
// Moves rows lo..hi of the current group into "Deleted" (from "Deleted"
// itself they go for good); marks the job changed when something moved.
void DeleteRows(int lo, int hi);

// What the proposal dialogs settled, handed to the engine's job-centre
// question once, and the mask and offset the Affected study reads.
struct ProposalAnswers {
    TVJobCentreInput facility;
    int mask = 1;          // 0 stringent, 1 simple
    bool offset = false;
};
std::optional<ProposalAnswers>& PendingProposal();

// The stations of the job's station list (tempdisplay) with their
// engineering rows (tv_eng_data) from the job database.
std::vector<TVAffectedStation> JobStations(const QString& jobDbPath);

// Why "Affected" on the open job has no station to study, naming the job and
// what to do: its station tables are empty, or its station table lists none of
// their stations with the job panel's choices. Empty when the station table
// lists a station (or is not built yet) and when no job database is open, so
// the proposal is asked for only when it can be used.
std::optional<QString> NoStationsToStudyText(const QString& jobDbPath);
// Why a study that filed nothing found no affected station of the open job:
// none on the band of the proposal's channel with a clearance below the
// panel's range, or none of those whose contours overlap the proposal's.
QString NoAffectedStationsText(const TVAffectedResult& result, int channel, double mapRange_km);

// The affected-station study on the open job: computes, files the new group
// before "Deleted" (when something overlapped) and returns the result.
TVAffectedResult RunAffected(const TVContourInfo& proposal, const QString& jobClass, int mask, bool offset,
                             double mapRange_km, const std::vector<TVAffectedStation>& stations);

// The field groups of "Edit Multiple Contours:", one flag each: 0 the name,
// 1 the description, 2 ERP, 3 colour, 4 signal level, 5 curve, 6 terrain
// resolution, 7 antenna (pattern, rotation).
using MultiFlags = std::array<bool, 8>;
// Writes the flagged fields of `values` into the records at rows lo..hi of
// the current group (clipped to its records): a new name keeps each record's
// key. When ERP, level, curve or antenna is flagged, each record is
// recomputed by the engine and replaced in place; otherwise it is replaced as
// edited. The description and terrain resolution change nothing. Returns the
// number of records written.
int MultiUpdateRange(int lo, int hi, const TVContourInfo& values, const MultiFlags& use);

}  // namespace tvmgr
