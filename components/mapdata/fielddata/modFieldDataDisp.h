// The field measurement layer's shared state and the logic its windows run:
// the view test, the colouring of points, the listing and applying of data
// sets, the frequency choice of an import and the ordering of value bounds.
// No widgets here; the windows in app/fielddata call these.
#pragma once

#include "components/mapdata/fielddata/FieldFiles.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class SettingsStore;

namespace fielddata {

// State shared by the layer's windows for the life of the program.
struct FieldDisplayState {
    BoundaryViewType CurrentView;    // the map's view as last set; zero until then
    bool ViewChanged = false;        // set with any edge, cleared when the list is rebuilt
    ValueKeyType ValueKey = FactoryValueKey();
    QStringList SelectedSets;        // data set files on display, last applied
    int DotFillStyle = 0;            // 0 solid ... 7 diagonal cross
    QString FieldMeasFolder;
    FieldDataType DisplayList;       // NumRecs is the count here
    FieldDataType WorkingData;       // an import under way; NumRecs the last index
};
FieldDisplayState& State();
void ResetState();

// Start-up: the folder from "Common"/"Folders"/"FieldMeasFolder" (made under
// the per-user folder as "FieldMeasurements" when blank, and stored), created
// when missing; the default key file read, or the factory table written to
// it when it cannot be read. DotFillStyle returns to 0.
void Init(SettingsStore& settings);
QString DefaultKeyPath();

// Sets the four edges, as the map does before it asks for points.
void SetView(double nLat, double eLon, double sLat, double wLon);

// A usable view: edges within +-90 / +-180 (inclusive), north above south and
// east above west; a zero view or one across 180 degrees fails.
bool CViewOK(const BoundaryViewType& v);
// Strictly inside the view: a point on an edge is outside.
bool IsPointInWindow(const BoundaryViewType& view, double lat, double lon);
// The two boxes overlap (touching edges do not count).
bool BoxesOverlap(const BoundaryViewType& file, const BoundaryViewType& view);
// Colours of points 0..NumRecs: -1 outside the view or in a switched-off range.
void SetColors(FieldDataType& set, const BoundaryViewType& view, const ValueKeyType& key);

// The ".bin" files of the folder (exact lower-case extension) whose bounds
// overlap the view and that are not among the selected, sorted; damaged
// files are left out and named in problems.
QStringList ListDataSets(const QString& folder, const BoundaryViewType& view, const QStringList& selected,
                         QStringList* problems = nullptr);
// The display list (NumRecs = count) of the named sets in the folder: their
// points inside the view and in a shown range, sets in the given order and
// points in file order. A set that is gone or damaged adds nothing and is
// named in problems; the others still show.
FieldDataType BuildDisplayList(const QString& folder, const QStringList& sets, const BoundaryViewType& view,
                               const ValueKeyType& key, QStringList* problems = nullptr);
// Applies a selection to the shared state: SelectedSets and DisplayList.
void ApplySelection(const QStringList& sortedSets, QStringList* problems = nullptr);

// --- import ------------------------------------------------------------------------

// A 16-bit whole number from a column box: rounded, halves to even; nothing
// when the text is not a number or does not fit.
std::optional<std::int16_t> ColumnNumber(const QString& text);
// The column check of a user file: Lat, Lon and Data numbers, all different.
bool ColDataOK(const QString& lat, const QString& lon, const QString& data);
// The proposed output: the input's base name in the folder; a chosen path
// over 200 characters is cut to 200 and given ".bin".
QString ProposedOutput(const QString& folder, const QString& inputPath);
QString LimitOutputPath(const QString& chosen);

// The frequency list of an import: one entry per formatted frequency,
// sorted as text, e.g. "88.1  : Range 49 to 51".
QString FormatFrequency(float freq);   // "###,##0.0## " (trailing blank)
struct FrequencyEntry {
    QString key;      // the formatted frequency without blanks
    QString text;     // what the list shows
};
std::vector<FrequencyEntry> FrequencyEntries(const FieldDataType& working);
// The values' limits shown: lowest - 1 and highest + 1.
std::pair<double, double> ValueLimits(const FieldDataType& working);
// The points of the checked frequency keys; NumRecs -1 when none is kept.
FieldDataType KeepFrequencies(const FieldDataType& working, const QStringList& checkedKeys);

// --- value ranges ---------------------------------------------------------------------

// Stores a bound of range i (0 the highest) and pushes its neighbours so that
// the bounds stay non-increasing. Nothing when the text is not a number.
bool SetBound(std::array<std::int16_t, 7>& bounds, int i, const QString& text);
// The units word a table shows: "dB(uV/m)", "dB(mW)", anything else "Relative".
QString NormalisedUnits(const QString& units);

}  // namespace fielddata
