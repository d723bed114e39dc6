// The FM contour manager's logic, without widgets: the grid's cell texts and
// marks, the record commands on the current group (hide, highlight, copy,
// paste, delete, multiple edit), the group commands and group-name rules, the
// translator studies that fill new groups, and the services the manager's
// windows need of windows above them (the map, the main window's registry,
// the antenna pattern dialogs), installed in app/shell/Registrations.cpp.
//
// Rows are 1-based as in the group: row n is record n of gContours.
#pragma once

#include "app/contours/ContourEngine.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace contourmgr {

// What the antenna pattern editor hands back on OK.
struct AntEditResult {
    QString ant;                  // "FCC Pattern #<n>" or the pattern's own text
    std::array<float, 360> APat{};   // relative field, azimuths 0..359
    std::int16_t ant_rot = 0;
    std::int32_t selPatNumber = 0;   // 0 for a pattern read from a file
};

struct ManagerHooks {
    // frmDispJobMap.RecenterMap.
    std::function<void(double lat, double lon)> recenterMap;
    // Shows a window of the main window's registry modeless, owned by the
    // main window ("what" names it when it is not part of the program yet).
    std::function<void(const QString& formName, const QString& what)> openWindow;
    std::function<void(const QString& formName)> unloadWindow;
    // Runs a main-window command ("SearchDB").
    std::function<void(const QString& key, const QString& param)> runCommand;
    // The site elevation dialog: (Site_HAT, Ant_AMSL) in m AMSL, nullopt when
    // cancelled (the shell registers the HAAT dialog). Without it nothing is
    // asked and the insert ends.
    std::function<std::optional<std::pair<float, float>>()> siteElevation;
    // Brings the main window forward.
    std::function<void()> showMain;
    // Text input box: nullopt when cancelled. Without it a QInputDialog.
    std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& def)> inputBox;
    // The FM antenna pattern editor (modal; nullopt unless its result is "OK")
    // and the pattern picker (the chosen pattern number).
    std::function<std::optional<AntEditResult>()> editAntPattern;
    std::function<std::optional<std::int32_t>()> pickAntPattern;
};
ManagerHooks& Hooks();
void ResetHooks();

// Convenience calls that do without a missing hook.
std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& def);
void OpenWindow(const QString& formName, const QString& what);
void UnloadWindow(const QString& formName);
void ShowMain();
// The pattern dialogs; "... is not part of this program." when not installed.
std::optional<AntEditResult> EditAntPattern();
// The same, with Globals().gCallingForm naming `callingForm` while the editor
// is open (it offers its automatic designer by its caller) and put back after,
// also when the editor throws.
std::optional<AntEditResult> EditAntPatternAs(const QString& callingForm);
std::optional<std::int32_t> PickAntPattern();

// The contour the antenna pattern editor works on: an opener copies its
// record here before EditAntPattern() and takes it back on OK.
FMContourInfo& gPatternContour();

// The program's current antenna pattern (app/terrain/modAntPat.h, whose
// gAntPat(-1..359) this is): element 0 the pattern number (0 omni), 1..360
// the relative field at azimuths 0..359.
std::array<float, 361>& gAntPattern();

// Number in a display pattern: '#' optional digit, '0' required digit, ','
// grouping, '.' decimal point (shown even with no decimal after it); text
// before or after the digits is kept. Halves round away from zero.
QString VbFormat(double value, const QString& pattern);

// ---- grid cells ----------------------------------------------------------

// Label of a terrain source code; empty for a code without one.
QString TerrainLabel(int tres);
// The level column: dB(uV/m) "##0.0" (units 0) or mV/m "##0.00" (units 1).
QString LevelText(float dBu, int units);
struct RowMark {
    bool bold = false;
    bool italic = false;
    std::int32_t back = 0;   // colour of the state cell
    QString text;
};
RowMark MarkOf(std::int16_t visible, std::int32_t color);

// ---- record commands -------------------------------------------------------

// Hide/Show partner of a display code; codes outside the pairs unchanged.
std::int16_t ToggledVisible(std::int16_t visible);
// The ID with the highlight mark ("*" ending the name) added or removed, key kept.
QString ToggledHighlight(const QString& id);
// The bare name of a contour ID with its highlight mark ("*") toggled.
QString ToggledHighlightName(const QString& id);
// The key part as a whole number; 0 when it is not numeric.
std::int32_t KeyNumber(const QString& id);

// Each acts on rows lo..hi of the current group, from hi down.
void HideShow(int lo, int hi);
void HighlightDim(int lo, int hi);
std::vector<FMContourInfo> CopyRange(int lo, int hi);
void Paste(const std::vector<FMContourInfo>& buffer);
// Moves the rows into "Deleted" (records unchanged).
void MoveToDeleted(int lo, int hi);
// Removes the rows for good.
void DeleteForGood(int lo, int hi);
// True when the current record is one of gContours.
bool HasCurrentRecord();

// A contour whose distances were given, not computed: drawn by hand radial
// by radial ("Manual Contour"), a first crossing, an AM contour read in.
// There is no power, curve, terrain or antenna it is computed from, and the
// engine computes nothing for it.
bool DrawnByHand(const FMContourInfo& c);

// Flags 0..7 of a multiple edit: ID name, Adjacency, mERP, Color, dBu, Curve,
// Tres + Site_HAT, antenna (ant, APat, ant_rot).
using MultiFlags = std::array<bool, 8>;
// The flags of the fields only a computed contour has: ERP, curve, terrain, antenna.
MultiFlags ComputedOnly();
// The fields of flags 1..7 copied from `from` (the ID's name, flag 0, keeps
// each record's key and is the caller's).
void CopyMultiFields(FMContourInfo& to, const FMContourInfo& from, const MultiFlags& flags);
// Applies gCurContour's flagged fields to rows lo..hi, from hi down;
// recomputes each record (the EditedMultiContour request) when a flag of 2, 4..7
// is set. A record of given distances takes its name, description, colour
// and level alone and is written back as it is. gContourIndex is restored afterwards.
void MultiUpdateRange(int lo, int hi, const MultiFlags& flags);

// ---- groups ----------------------------------------------------------------

inline constexpr const char* kDeletedGroup = "Deleted";
// The message of the first rule the name breaks; nullopt for a good name.
std::optional<QString> GroupNameProblem(const QString& name);
// "Group_<n>", the smallest n not in use.
QString DefaultGroupName();
// True when a group holds the name, letter case aside.
bool GroupNameTaken(const QString& name);
// A new empty group before "Deleted".
void AddGroupNamed(const QString& name);
// Renames the group keeping its place.
void RenameGroup(const QString& oldName, const QString& newName);
// Takes the current group out; the first group becomes current.
void RemoveCurrentGroup();
// Makes the group current and re-reads gContours; false when there is none.
bool SelectGroup(const QString& name);

// ---- translator studies ----------------------------------------------------

// One study for the channel into a new group; nullptr when no FM master
// database is open (after asking for one). The stations it left out (a power
// no study can use) are added to `setAside`, each once, when it is given.
std::shared_ptr<ContourGroup> RunTranslatorStudy(int chan, QStringList* setAside = nullptr);

// Resets the manager's shared state (tests).
void ResetForTests();

}  // namespace contourmgr
