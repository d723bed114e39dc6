// The three coverage lists (coverage, best server, interference) filled from
// propagation files: a ".qvprop" is unpacked into a private folder, its level
// grid and key are read, and the station's own lines are traced; the
// composite of the coverage list is made again when the list has changed.
//
// Built on the propagation manager's file readers (components/propmanager).
#pragma once

#include "app/coverage/modPropagation.h"
#include "app/map/OverlayData.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace modCoverageStations {

enum class ListKind { Coverage, BestServer, Interference };

// State of the lists beside the map's CoverageState.
struct CoverageLists {
    bool gCovDirty = false, gBstDirty = false, gIntDirty = false;   // the composite must be made again
    std::vector<float> gIntFreqs;    // MHz of each interference station, same index
    std::vector<float> covFreqs;     // MHz of each coverage station, same index
    std::vector<float> bstFreqs;     // MHz of each best-server station, same index
};
CoverageLists& Lists();

// Reads a key file into the key arrays; returns the key's frequency (MHz).
// Throws (naming the file) when it is missing or short.
double ReadLevelKey(const QString& keyFile, modPropagation::CovKeyArrays& key);

// The best-server threshold (dB(uV/m), a dB(mW) key converted at its
// frequency) and colour of a key file; returns the frequency (MHz).
double ReadBstKey(const QString& keyFile, double& threshold_dBu, std::int32_t& colour);

// A level grid file opened for the tracers; nullptr when it cannot be opened.
std::unique_ptr<modPropagation::LevelGrid> OpenLevelGrid(const QString& indexFile);

// Unpacks the propagation file into a fresh sub-folder of workRoot and adds
// its station to the list (coverage stations get their lines traced). Throws,
// naming the file, when it is refused; the lists are then unchanged.
const PropStation_Type& AddStation(ListKind list, const QString& qvpropPath, const QString& workRoot);

// Removes station i (1-based) of a list.
void RemoveStation(ListKind list, int i);

// The coverage list's composite, as a hatch when gCovHatchMode is set and as
// lines otherwise, made again only when the list changed; each station
// classified at its own frequency with station 1's key.
void MakeCompositeCovFile();

// The interference settings of a key file (co-channel thresholds, class
// colours, the minimum carrier in dB(uV/m)) and what the interference key
// shows of it; returns the key's frequency (MHz). Throws naming the file.
double ReadIntKey(const QString& keyFile, modPropagation::IntSettings& settings, modPropagation::IntKeyValues& shown);

// A census point (decimal degrees, east positive) and its people.
struct CensusPoint {
    double lat = 0, lon = 0;
    double people = 0;
};
// The census points of a box (north, south, east, west); empty where no census data is installed.
using CensusPointsInBox = std::function<std::vector<CensusPoint>(double north, double south, double east, double west)>;
// The census blocks of the installed census data with their total people.
std::vector<CensusPoint> InstalledCensusPoints(double north, double south, double east, double west);
// The people of the census points in each study cell (bin in degrees),
// asked at the cell's node; nothing where no point lies.
modPropagation::PopulationAt CellPeople(const std::vector<CensusPoint>& points, double bin_deg);

// The interference list's study, made again only when the list changed:
// station 1 is the carrier and every other station an interferer (each at
// its own frequency), rated with station 1's key; the lines go to gIntLines
// and the people of each class (census points in the rated cells) to the
// interference key. Without a source of census points, the installed census.
void MakeCompositeIntFile(const CensusPointsInBox& censusPoints = {});

// Writes the three lists to a ".cov" file; throws naming the file.
void ExportCoverageFile(const QString& path);
// Reads a ".cov" file: each list the file holds replaces the current one and
// is marked for a new composite, and the stations' frequencies are read
// again from their keys (0 where a key cannot be read). Throws naming the
// file when it is refused; nothing changes then.
void ImportCoverageFile(const QString& path);

// The best-server list's composite, made again only when the list changed;
// threshold from station 1's key, each station at its own frequency.
void MakeCompositeBstFile();

// The Longley-Rice report of a station: the parameters its grid was computed
// with (from the key file's header) and, when the key has a population file,
// the people of each enabled band (a disabled band's people go to the next
// band shown) with the running total. Lines end in CR LF.
QByteArray LRReportText(const QString& stationId, const QString& keyFile);
// Writes the report of coverage station i (1-based) to the path, whole.
// Throws naming the file or the station when it cannot.
void ExportLRReport(int station, const QString& path);

// Adds the first-crossing contour of coverage station i (1-based) at the
// level (dB(uV/m), the station's own frequency) to the current FM contour
// group, coloured as user contours are. Throws with a plain message when
// there is no such station, its grid cannot be read or no contour group is open.
void ExportCoverageContour(int station, float level_dBu);

// Erases the three lists and the composites (job close).
void ReleaseCoverage();

}  // namespace modCoverageStations
