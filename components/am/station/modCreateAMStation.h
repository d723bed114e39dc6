// The AM station editor component's module: the one station it edits (four
// records and the two pattern engines), the default station, the twelve tower
// types, the number and text rules of the editor's boxes and the geometry of
// the tower map. Everything here is free of widgets so that tests reach it
// directly; the windows only read and write this state.
#pragma once

#include "components/am/field/DA.h"
#include "components/am/field/ND.h"
#include "components/am/records/AmRecords.h"
#include "components/am/records/AmTowerGeometry.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SettingsStore;

namespace amstation {

// The settings application title of the component and the help page's name.
inline constexpr const char* kAppTitle = "qvxCreateAMStation";
inline constexpr const char* kHelpPageName = "AM Tower Type Help.html";
// The site the default station sits on when the host has saved none.
inline constexpr const char* kDefaultCity = "Washington";
inline constexpr const char* kDefaultState = "DC";
inline constexpr const char* kDefaultLat = "38.8951";
inline constexpr const char* kDefaultLon = "-77.0364";

// The component's state: one station at a time, kept from one AMStation to
// the next. Arrays are 0-based: tower i is gTowers[i - 1]; a station without
// augmentations has an empty gAugs.
struct ModuleState {
    AmFacility_Type gFacility;
    AmAntSys_Type gAntSys;
    AmTowerArray gTowers;
    AmAugArray gAugs;
    std::unique_ptr<qvxAMField::DA> gDA;
    std::unique_ptr<qvxAMField::ND> gND;
    bool gEditable = false;
    bool gStationLoaded = false;
    QString gResourceFolder;
    int gEditRow = 1;
    std::array<float, 72> gPatField{};  // field at azimuths 0, 5, ..., 355 degrees (mV/m)
    double gErss = 0;                   // RSS of the theoretical pattern (mV/m)
    double gQo = 0;
    double gRMS = 0;                    // RMS of the shown pattern (mV/m)
    bool gDirectional = false;
};
ModuleState& M();
void ResetForTests();

// Reports the exception being handled through the component's trap with the
// location "<object>:<procedure>:<mark>".
void TrapCurrent(const std::string& location, bool ask = true);

// --- Numbers and texts of the editor's boxes ---------------------------------------
// A text typed into a box or a cell read whole (textnumber::Read: blanks round it and a
// leading "+" taken, a decimal point, no comma, nothing after it): "1,5" and "12abc" are
// no numbers, not 15 and 12; nothing also for a number no double holds.
std::optional<double> TypedNumber(const QString& text);
// TypedNumber, or 0 for a text that is none: the live figures of a box while it is typed,
// which OK reads again by the box's name.
double TypedOr0(const QString& text);
// A number of the settings, or `def` where the stored text is none.
double SettingNumber(const QString& stored, double def);
// The whole text (blanks around it allowed) is one number, one a double holds or not.
bool IsNumeric(const QString& text);
// IsNumeric, and its number one a double holds: "1e309" is written as a
// number but reads as nothing, so no cell takes it.
bool IsFiniteNumeric(const QString& text);
// What a table cell's editor says of a text IsNumeric takes that no double
// holds, naming the column and the row: "Spacing, row 2: ...".
QString TooLargeForCell(const QString& column, int row, const QString& text);
// Rounds to a 16-bit whole number, halves to even; throws std::overflow_error.
std::int16_t CInt(double v);
// A picture format: "0" a digit always shown, "#" a digit shown when
// significant, "," thousands grouping, "." the decimal point; other
// characters are copied. Rounds to the last place shown.
QString FormatPicture(double v, const QString& picture);
// A record value as a number: a text read whole as TypedNumber reads it, 0
// when it is not one number ("12abc", "1,5"), as an empty field reads; the
// station check refuses such a text by its tower at OK, and the pattern
// computation names it.
double FieldNumber(const AmVariant& v);
// The tower type (0 to 11) a record's top_loaded_switch gives the tower table,
// rounded half to even; -1, no type, for a text that is not one number or a
// number no type has: "1abc" shows no type, not the top-loaded tower its head
// is; OK refuses the row rather than save a type it never had.
int TowerTypeOf(const AmVariant& v);
// A grid cell's text back as a record value: a number when it reads as one
// (so the engines and the file get numbers, not texts), else the text.
AmVariant CellValue(const QString& text);

// --- The station ----------------------------------------------------------------------
// The default station on the job's frequency and site ("Common" settings
// OBXFreq, OBXLat, OBXLon); the reserved fields keep their values.
void LoadDummyRec(const SettingsStore& settings);
// Why a station handed in cannot be loaded: a count that is no number or
// exceeds its array; empty when the counts fit.
QString CheckCounts(const AmAntSys_Type& sta, const AmTowerArray& twrs, const AmAugArray& augs);
// Why a station cannot be sent to the host: the counts, no tower, a
// directional station with one tower, a tower number out of place, a text
// where a number belongs or a number that is none (NaN), an unknown tower
// type, an augmentation without a span; empty when sound.
QString CheckStation(const AmAntSys_Type& sta, const AmTowerArray& twrs, const AmAugArray& augs);
// The larger of a and b (b when equal).
double Max(double a, double b);
// Why tower `tower` (1-based) has a height the vertical radiation formula of
// its type is not written for, naming the tower and the tower table's cell;
// empty when its heights are in range or its type is none of 47 CFR
// 73.160(b)'s. The typical tower of 73.160(b)(1) (Regular Tower) reads its
// electrical height G, whose factor divides by 1 - cos G: G above 0 and below
// 360 degrees (one wavelength). The top-loaded tower of 73.160(b)(2) reads its
// physical height A and its top loading B, dividing by cos B - cos(A + B): A
// above 0, B from 0, and A + B below 360 degrees.
QString TowerHeightFault(const AmTower_Type& t, int tower);
// The antenna mode the station tables give a system of this direction:
// "DA" or "ND" and the hours of operation ("D" day, "N" night, "C" critical
// hours, "1" unlimited). A mode of the direction already (the first letter
// "D" for a directional one, any other for one that is not) is kept.
QString AntennaModeFor(const QString& mode, bool directional, const QString& hours);

// --- Tower types -----------------------------------------------------------------------
// The inputs a tower type's formula reads: 0 the electrical height, 1 to 4
// the parameters A to D.
struct TowerInput {
    int input;
    const char* label;
    const char* unit;
    const char* help;
};
struct TowerType {
    const char* name;
    std::vector<TowerInput> inputs;
};
const std::array<TowerType, 12>& TowerTypes();
QString GetFormulaName(int type);          // "" outside 0 to 11
int GetFormulaNo(const QString& name);     // 13 for a text that names no type
const TowerInput* TowerTypeInput(int type, int input);  // nullptr when not used
// The help page opened by "Tower Type Information...", built from the table.
QString TowerTypeHelpHtml();

// --- Editor computations -------------------------------------------------------------
// Theoretical RMS at 1 kW (mV/m at 1 km) of a tower h_deg electrical degrees
// high over `radials` ground radials of `length_wl` wavelengths: the effective
// field of 47 CFR 73.190 Figure 8 with the corrections for fewer and shorter
// radials, each term in single precision; 0 when any term is off its table.
float TheoRms1kW(double h_deg, std::int16_t radials, float length_wl);
// The frequency stored for a typed one (kHz): the typed one itself when it is
// an AM carrier, else nothing (a typed frequency is never moved to another).
std::optional<float> FrequencyOnRaster(double f_kHz);
// Why a typed frequency (kHz) is no AM carrier, in the words the job check
// uses: the band of 47 CFR 73.14, 530 to 1700 kHz on the 10 kHz raster; ""
// when it is one.
QString AMFrequencyProblem(double f_kHz);

// --- Tower map geometry -------------------------------------------------------------
double ATan2(double a, double b);  // angle of the vector (b, a), -pi..pi
void XYToPolar(double x, double y, double& bearing_deg, double& range);
struct TowerXY_Type {
    std::vector<double> Spacing, Orientation, X, Y;  // element i - 1 is tower i
    int Count = 0;
};
// Every tower's place in metres east and north of the array's reference
// (LayOutAmTowers, whose refusals it passes on: an empty array among them).
TowerXY_Type TowerPositions(const AmTowerArray& towers, const AmFacility_Type& fac);
// The number of the first earlier tower that the last tower of `towers`
// stands on (closer than the directional pattern engine accepts: the square
// of their distance apart below 0.001, in radians of electrical degrees); 0
// when it stands apart, or when the towers cannot be placed (the engine then
// names the fault).
int TowerSharingSiteWithLast(const AmTowerArray& towers);
// Coordinates of the grid lines 0, +-d, +-2d, ... within +-extent.
std::vector<double> GridLines(double d, double extent);
// The scale bar length (m) for a map width (m).
double ScaleBarLength(double mapWidth_m);

}  // namespace amstation
