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
