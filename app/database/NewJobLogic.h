// The new-job wizard's rules that need no window: the recentred job name,
// the scan radius box, the AM op-hours set, the vector radius, the map datum
// and who opened the wizard.
#pragma once

#include "platform/tools/GeoPlace.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace newjob {

// The job name of a job at the map centre, from the open job file's path:
// "<base>_Recenter01", or the "_Recenter" number raised by one (at least two
// digits). *hundred is set when the number reached exactly 100.
QString RecenterName(const QString& jobFilePath, bool* hundred = nullptr);

// The scan radius box's value: the absolute whole number (halves to even),
// held to min..max; nothing when the text is not numeric.
std::optional<int> ClampScanRange(const QString& text, double minKm, double maxKm);

// The AM op-hours bits of the selected list entries ("Critical" 1 ...
// "Undefined" 64), compared exactly.
int OpHoursSet(const QStringList& selected);
const QStringList& OpHoursEntries();

// The vector radius worth remembering: strictly between 50 and 250 km.
bool RememberVectorRadius(float km);

// The datum the setting "Map"/"gMapDatum" names ("NAD-27"; any other text is NAD 83).
Datum MapDatum();

// Who opened the wizard: the station table's open pop-up names itself, else
// the program-wide caller key.
QString CallerKey();

// The FM scan range the build uses: the radius the wizard shows when it
// holds a valid number, else the "ScanRange" setting ("350" when blank).
int BuildScanRange(const QString& shownRadius, double minKm, double maxKm);

}  // namespace newjob
