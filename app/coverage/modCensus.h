// modCensus: the program's one door to census block data. It chooses the
// census set in use from the settings, checks its index database, hands the
// census component the folders of the data tiles, finds the blocks in a
// latitude/longitude box or inside a polygon and fetches their counts.
//
// Settings (program title):
//   Files    CurrentCensus    2 = 2010 layout (2010 or 2020 counts), other = 2000;
//                             blank: the set that is installed (2 on a fresh install)
//   Files    CensusIndex2010  <census>/c2010geo.mdb     written back when defaulted
//   Files    CensusIndex2000  <census>/c2kgeo.mdb
//   Folders  CensusP1_2010    <census>/P1_2010          written back when defaulted
//   Folders  CensusP2_2010    <census>/P2_2010          written back
//   Folders  CensusP4_2010    <census>/P4_2010          written back
//   Folders  CensusP1_2000    <census>/P1               written back
//   Folders  CensusP4_2000    <census>/P4               written back
//   CensusBlock 18andOlder    "1": the counts of the population 18 and older
// <census> is the shipped census folder (CensusShippedFolder).
//
// The index database is SQLite with table Geo (Lat, Lon, RecNo; decimal
// degrees, east positive; RecNo the block's record in its tile).
#pragma once

#include "app/core/CensusTypes.h"
#include "app/core/IPopulationSource.h"
#include "components/mapdata/census/Control.h"
#include "components/mapdata/census/PopulationGrid.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Polygon;

namespace modCensus {

// Where the shipped census data lies: census/ of the resource folder (of the
// build folder's data when run from the build tree).
QString CensusShippedFolder();

// Reloads the census settings and configures the census component.
void ReInit();
// The index of the set in use (set by ReInit).
const QString& CensusIndexPath();
// An index is acceptable when it opens as a database holding table Geo with
// fields Lat, Lon and RecNo.
bool ValidCensusIndex(const QString& path);
// The set of a census year (1 2000, 2 2010) is installed: its index, as the
// settings name it or as shipped, is one ReInit takes.
bool Installed(int year);

// Blocks with Lat between lat1 and lat2 and Lon between lon1 and lon2, bounds
// included in either order, ascending RecNo; empty when the census is not
// available. Throws on a database failure.
std::vector<CensusBlock_Type> GetCBlocksFromBox(double lat1, double lat2, double lon1, double lon2);
// Whether the census in use holds any block of the state (two-digit FIPS
// code, from the blocks' codes in the index); false when no census is
// available, nullopt when the index keeps no block codes.
std::optional<bool> StateHasCensus(int stateFips);
// The names of the open job's states within the box (north, south, east,
// west) that the census in use holds no block of, sorted.
QStringList StatesWithoutCensus(double north, double south, double east, double west);
// Blocks inside the polygon (even-odd rule, on an edge counts), ascending
// RecNo. Throws on a database failure.
std::vector<CensusBlock_Type> GetCBlocksFromPoly(const Polygon& poly);

// Counts of the blocks, one per block; not ready (empty) when the census is
// not available or no data is installed.
census::BlockRecords<census::P1_Type> GetP1Data(const std::vector<CensusBlock_Type>& blocks);
census::BlockRecords<P4_Type> GetP4Data(const std::vector<CensusBlock_Type>& blocks);
// The 73 counts of one record, widened.
std::vector<std::int32_t> P4toArray(const P4_Type& record);
const std::vector<QString>& P4FieldNames();

census::Control& CensusControl();

// Names to the user, in one box after the step that counted, each data file
// a population count needed and could not read (missing, or a tile holding a
// damaged record), once while the census set stays as read (ReInit tells
// afresh). The reader has logged the damaged ones. The race and ethnicity
// records are not told of: a set may ship without those tables.
void TellUnreadableFiles(const std::vector<QString>& files);

// The population source Polygon asks: census blocks through this module.
class CensusPopulation : public IPopulationSource {
public:
    std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon& poly) override;
    std::optional<std::int32_t> P1Total(const Polygon& poly) override;
    std::optional<std::vector<P4_Type>> P4Data(const Polygon& poly) override;
    std::optional<std::vector<P4_Type>> P2Data(const Polygon& poly) override;
    QString FieldCaption(const QString& code) override;
    QString DataTitle() override;
    // The spread grid of the census in use (30" for 1990/2000, 12" for
    // 2010), from the folder the folder table names; kept open while the
    // census and the folder stay the same. nullptr when none is installed.
    const RasterGrid* SpreadGrid() override;

private:
    std::unique_ptr<census::PopulationGridBase> grid_;
    int gridEdition_ = -1;
    QString gridPath_;
};

// ReInit, then the population source installed for every polygon (start-up).
void InstallCensus();

// Back to the start state (tests).
void ResetForTesting();

}  // namespace modCensus
