// What the AutoScan windows read of the open job and ask of other windows:
// the map centre and the job's classes and database, the site elevation
// dialog, and the job control panel's channel entry. The shell connects the
// members (app/shell/Registrations.cpp); tests set their own. A missing
// member reads as nothing (no job, no heights) and changes nothing.
#pragma once

#include "platform/tools/GeoPlace.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace autoscan {

struct AutoScanHostHooks {
    std::function<GeoPlace()> mapCentre;                    // the map centre (in the map's NAD 83)
    std::function<QString()> jobClass;                       // JobClass
    std::function<QString()> jobIClass;                      // JobIClass
    std::function<QString()> jobName;                        // JobName: the job database path
    // The site elevation dialog at the map centre: the texts of its HAAT and
    // AMSL boxes as it closed (either may be empty).
    std::function<std::pair<QString, QString>()> heights;
    // Writes the channel into the panel's channel entry, which makes it the
    // job's working channel (the panel handles it as a typed channel).
    std::function<void(int channel)> setJobChannel;
};
AutoScanHostHooks& Host();

// Readers with the fallbacks of a missing member.
std::pair<double, double> HostMapCentre();
QString HostJobClass();
QString HostJobIClass();
QString HostJobName();
void HostSetJobChannel(int channel);

// The translator zone of the maximum-ERP tables (47 CFR 74.1235(b)): when the
// contour settings hold none (Con_DXZone "0"), the user is asked whether the
// site lies east of the Mississippi River or in Zone I-A, and the answer is
// stored ("1" the first table, "2" the other).
void EnsureTranslatorZone();

// Con_CalcMeth held at "0" (slope method) for the life of the object and
// written back afterwards, however the scan ends.
class CalcMethHold {
public:
    CalcMethHold();
    ~CalcMethHold();
    CalcMethHold(const CalcMethHold&) = delete;
    CalcMethHold& operator=(const CalcMethHold&) = delete;

private:
    QString kept_;
};

// The datum Map/gMapDatum names ("NAD-27"; anything else is NAD 83).
Datum MapDatum();

}  // namespace autoscan
