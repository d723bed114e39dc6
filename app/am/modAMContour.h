// AM groundwave contours: the distance to a field level along 72 radials over
// mixed-conductivity ground by the equivalent-distance method of 47 CFR
// 73.183(d), filled in to 360 directions; the conductivity source of new
// contours; and the AM job's contour group files.
#pragma once

#include "app/am/modAMSigma.h"
#include "app/contours/ContourFile.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace modAMContour {

// Ground permittivity of a section: sea water at exactly 5000 mS/m.
double Permittivity(float sigma_mS);

// Fills every entry not above 0 by linear interpolation between its nearest
// entries above 0, round through north. False (d unchanged) when no entry is
// above 0.
bool FillInDistToContour(std::array<float, 360>& d);

// The distance (km) along one radial to the level `target_mVm` on the 100 mV/m
// scale, walking the radial's sections. Throws when the component fails.
double DistanceOnRadial(qvxAMGWave::AM& am, const modAMSigma::Radial& radial, double freq_MHz, double target_mVm);

// The record's 360 distances from its pattern and level over the radial file.
// Throws std::runtime_error naming the station and the cause (a pattern value
// not above 0, a failed radial, no distance at all) and leaves the record
// unchanged then.
void CalcAMContour(qvxAMGWave::AM& am, AMContourInfo& r, const modAMSigma::RadialFile& file,
                   const std::function<void(int azimuth)>& progress = {});

struct Folders {
    QString sigma;  // cache of radial files
    QString maps;   // M3DATA.BIN, R2DATA.BIN
};
// The program's folders: the maps of setting Folders/M3Folder (default
// <user folder>/M3, LoadFolders) and the per-user cache "<user folder>/Sigma".
Folders ProgramFolders();

// The radial file the record's Cond_Rule asks for, built when needed: "R2"
// the Region 2 map, a path ending ".CSV" the user file over the M3 file, a
// number a constant (one kAmConductivity_mSm holds), anything else the M3 map.
QString RadialFileFor(qvxAMGWave::AM& am, const AMContourInfo& r, const Folders& folders);
// The conductivity map a Cond_Rule's radial file is built from; nullopt for a
// constant and for a user CSV that covers every radial to its end (or does
// not parse: its own refusal is the one to show). A user CSV that leaves a
// bearing to the map, or is missing, sits over the M3 map.
std::optional<qvxAMGWave::MapKind> MapKindFor(const QString& rule);

// Shifts the frequency to its graph frequency (when asked), chooses and
// builds the radial file and computes the distances. Throws naming the
// station and the cause (among them a frequency outside kAmBand_kHz, a
// level outside kAmContourLevel_mVm or a constant conductivity outside
// kAmConductivity_mSm); the record is unchanged then.
void GCIAM_CalcAMContour(qvxAMGWave::AM& am, AMContourInfo& r, bool shift, const Folders& folders,
                         const std::function<void(int azimuth)>& progress = {});

// The rule text for new contours from settings "AMContour": "Cond_Source" 1
// "R2", 2 the constant "Cond_User" ("###0.0") when kAmConductivity_mSm
// holds it, 3 (the options' "User File") the CSV named in "Cond_File" when it
// names a .csv file; anything else, a missing key included, "M3"
// (47 CFR 73.183(b)(1)).
QString Conductivity_Rule_AM();
// The "Cond_Source" of the user's conductivity CSV.
inline constexpr int kCondSourceUserFile = 3;
// "Cond_Source" when none is stored: "0" (the M3 map) where the map is
// installed in the maps folder, else "2" (the constant "Cond_User"): no
// public copy of the map ships, and a fresh install must still draw.
QString DefaultCondSource();
// The M3 map's file in the program's maps folder exists.
bool M3MapInstalled();
QString RuleFor(const QString& condSource, const QString& condUser, const QString& condFile = QString());

// A level as the lists show it: 0.025, 25.00, 150.0, 2500.
QString FormatMvm(float v);

// The group's file: written whole, or nothing (an empty group is not written).
void PutAMContoursInFile(const std::vector<AMContourInfo>& records, const QString& path, bool external);
// The records of a group file; throws naming the file when it is no AM contour
// file or its counts run beyond its length.
std::vector<AMContourInfo> GetAMContoursFromFile(const QString& path);

}  // namespace modAMContour
