// The AM contour manager's logic, without widgets: the grid's cell texts, the
// record commands on the current group (hide, highlight, copy, paste,
// delete), the group commands, and the state the manager and the AM contour
// editor share (the refill flag, the selected record, the record under edit).
//
// Rows are 1-based as in the group: row n is record n of gAMContours.
#pragma once

#include "app/am/AMContourGroup.h"

#include <QString>

#include <optional>
#include <vector>

namespace ammgr {

inline constexpr const char* kDeletedGroup = "Deleted";

// State the manager, the editor and the contour requests share.
struct SharedState {
    bool gContourListChanged = false;  // the manager's grid must be refilled
    int gSelContourIndex = 0;          // record of gAMContours the grid's row shows
    AMContourInfo gEditAMContour;      // the record under edit
    QString gEditAction;               // "Apply", "Apply|Recalc" or "Cancel"
};
SharedState& Shared();
void ResetForTests();

// ---- grid cells ----------------------------------------------------------

// The "Sigma" column: "Const:2.0" for a constant above 0, "R2", "M3", "User
// File" for a path longer than 5 characters ending ".CSV" (any case), else "M3".
QString SigmaText(const QString& conductivity);
// The level column: dB(uV/m) "##0.0" (units 0) or the mV/m form of the lists
// (units 1).
QString LevelText(float mVm, int units);

// ---- record commands -------------------------------------------------------

// True when gSelContourIndex names a record of gAMContours.
bool HasSelectedRecord();
// Each acts on rows lo..hi of the current group, from hi down; the manager's
// Hide/Show and Highlight/Dim leave the job marked changed (they are saved
// with it).
void HideShow(int lo, int hi);
void HighlightDim(int lo, int hi);
std::vector<AMContourInfo> CopyRange(int lo, int hi);
// Adds the records to the current group (nothing without one).
void Paste(const std::vector<AMContourInfo>& buffer);
// Outside "Deleted": the rows move there. In "Deleted": removed for good.
void MoveToDeleted(int lo, int hi);
void DeleteForGood(int lo, int hi);

// ---- groups ----------------------------------------------------------------

// The message of the first rule the name breaks; nullopt for a good name.
std::optional<QString> GroupNameProblem(const QString& name);
// "Group_<n>", the smallest n that no group bears exactly.
QString DefaultGroupName();
// The group bearing the name with letter case aside (group files are named
// after groups, and two names that differ only in case would share a file).
std::shared_ptr<AMContourGroup> FindIgnoringCase(const QString& name);
// A new empty group before "Deleted"; throws when the name is taken.
void AddGroupNamed(const QString& name);
// Renames the group keeping its place and records; throws (changing
// nothing) when another group bears the name in any letter case.
void RenameGroup(const QString& oldName, const QString& newName);
// Takes the current group out; the first group becomes current.
void RemoveCurrentGroup();
// Makes the group current and re-reads gAMContours; false when there is none.
bool SelectGroup(const QString& name);
// The first group becomes current (false when there is none).
bool SelectFirstGroup();

}  // namespace ammgr
