/*
 * Answers questions about census blocks and their counts for a box, a polygon or a state. ReInit
 * has to run first: it settles gCurrentCensus, gCensusAvailable and the index path in S(), and
 * gives the shared census component its tile folders and a work folder. A polygon query then takes
 * candidate blocks from the index by bounding box, trims them with the polygon's own test and
 * passes the rest to the component for their records. CensusPopulation wraps these steps as the
 * source that InstallCensus registers for polygons, turning a failed or empty block search into
 * nullopt.
 */
#include "app/coverage/modCensus.h"

#include "app/core/StoredFlags.h"

#include "app/core/AppFolders.h"
#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modFIPS.h"
#include "components/mapdata/census/PopulationGrid.h"
#include "platform/db/Database.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <map>
#include <filesystem>

namespace modCensus {

namespace {

// Shared by the whole module and created at the first S() call. indexPath is the path ReInit last
// tried, even when that index was refused; control is made on demand by CensusControl; ownWork
// removes its folder from disk when it is destroyed.
struct State {
    QString indexPath;
    QSet<QString> toldFiles;  // data files named to the user since the set was read
    std::unique_ptr<census::Control> control;
    std::unique_ptr<QTemporaryDir> ownWork;  // work folder when the run has none (tests)
};
State& S()
{
    static State s;
    return s;
}

QString Get(const QString& section, const QString& key)
{
    return Settings().GetSetting(Globals().AppTitle, section, key, QString()).trimmed();
}

// The setting, or the default (stored back when `store`).
QString GetOrDefault(const QString& section, const QString& key, const QString& def, bool store)
{
    const QString v = Get(section, key);
    if (!v.isEmpty())
        return v;
    if (store)
        Settings().SaveSetting(Globals().AppTitle, section, key, def);
    return def;
}

QString Shipped(const char* name) { return QDir(CensusShippedFolder()).filePath(QString::fromLatin1(name)); }

// The tiles get a subfolder of their own because ReInit deletes this folder with all it holds, and
// the base temporary folder must survive that.
QString WorkFolder()
{
    QString base = Globals().gTempFolder;
    if (base.isEmpty()) {
        if (!S().ownWork)
            S().ownWork = std::make_unique<QTemporaryDir>();
        base = S().ownWork->path();
    }
    return QDir(base).filePath(QStringLiteral("CBlocks"));
}

}  // namespace

QString CensusShippedFolder()
{
    // Run from the build tree, the resource folder is the source tree's data/,
    // which holds only the public inputs; the build writes the data itself.
    return QString::fromStdString((GeneratedDataFolder() / "census").string());
}

census::Control& CensusControl()
{
    if (!S().control)
        S().control = std::make_unique<census::Control>();
    return *S().control;
}

const QString& CensusIndexPath() { return S().indexPath; }

bool ValidCensusIndex(const QString& path)
{
    // The schema decides, not the file's size or the spelling of its name.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    try {
        db::Database d(path, db::OpenMode::ReadOnly);
        const QStringList cols = d.Columns(QStringLiteral("Geo"));
        return d.TableExists(QStringLiteral("Geo")) && cols.contains(QStringLiteral("Lat")) &&
               cols.contains(QStringLiteral("Lon")) && cols.contains(QStringLiteral("RecNo"));
    } catch (const std::exception&) {
        return false;
    }
}

// The last argument false keeps this a pure question: a default path is tested without being
// written to the settings.
bool Installed(int year)
{
    const QString files = QStringLiteral("Files");
    if (year == 2)
        return ValidCensusIndex(GetOrDefault(files, QStringLiteral("CensusIndex2010"), Shipped("c2010geo.mdb"), false));
    if (year == 1)
        return ValidCensusIndex(GetOrDefault(files, QStringLiteral("CensusIndex2000"), Shipped("c2kgeo.mdb"), false));
    return false;
}

// Works in a fixed order: the census year, the index path and its check, the tile folders, the
// work folder, then the component's status. A refused index clears gCensusAvailable and returns
// before any folder is handed to the component, so the queries that test the flag answer empty.
void ReInit()
{
    try {
        const QString files = QStringLiteral("Files"), folders = QStringLiteral("Folders");
        const QString index2010Default = Shipped("c2010geo.mdb");
        // The year by its one reader, which the options show; the census
        // installed where none (or none it takes) is stored.
        const int current = storedflags::Read(storedflags::kCurrentCensus, -1);
        if (current < 0) {
            // No choice stored: the set that is installed, the 2010 layout first.
            const QString i2010 = GetOrDefault(files, QStringLiteral("CensusIndex2010"), index2010Default, false);
            const QString i2000 = GetOrDefault(files, QStringLiteral("CensusIndex2000"), Shipped("c2kgeo.mdb"), false);
            // The 2000 set wins only when its index is good and the 2010 one is not. With both
            // good, or neither, the value is 2, so an installation without data goes on to fail
            // the 2010 check below.
            gCurrentCensus = (!ValidCensusIndex(i2010) && ValidCensusIndex(i2000)) ? 1 : 2;
        } else {
            gCurrentCensus = current;
        }

        census::Control& c = CensusControl();
        if (gCurrentCensus == 2) {
            S().indexPath = GetOrDefault(files, QStringLiteral("CensusIndex2010"), index2010Default, true);
            if (!ValidCensusIndex(S().indexPath)) {
                gCensusAvailable = false;
                return;
            }
            c.P1DataFile2010(GetOrDefault(folders, QStringLiteral("CensusP1_2010"), Shipped("P1_2010"), true));
            c.P2DataFile2010(GetOrDefault(folders, QStringLiteral("CensusP2_2010"), Shipped("P2_2010"), true));
            c.P4DataFile2010(GetOrDefault(folders, QStringLiteral("CensusP4_2010"), Shipped("P4_2010"), true));
        } else {
            S().indexPath = GetOrDefault(files, QStringLiteral("CensusIndex2000"), Shipped("c2kgeo.mdb"), false);
            if (!ValidCensusIndex(S().indexPath)) {
                gCensusAvailable = false;
                return;
            }
            c.P1DataFile(GetOrDefault(folders, QStringLiteral("CensusP1_2000"), Shipped("P1"), true));
            c.P4DataFile(GetOrDefault(folders, QStringLiteral("CensusP4_2000"), Shipped("P4"), true));
        }
        // A fresh work folder: unpacked tiles of an earlier set never serve this one.
        const QString work = WorkFolder();
        S().toldFiles.clear();  // a set read afresh is told of afresh
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        c.TempDataLocation(work);
        c.GetStatus();
        gCensusAvailable = true;
    } catch (const std::exception& e) {
        bool show = false;
        modErrorTrap::ErrTrap("modCensus:ReInit:0", show, e);
    }
}

std::vector<CensusBlock_Type> GetCBlocksFromBox(double lat1, double lat2, double lon1, double lon2)
{
    if (!gCensusAvailable)
        return {};
    db::Database d(S().indexPath, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral(
        "SELECT Lat, Lon, RecNo FROM Geo WHERE Lat BETWEEN ?1 AND ?2 AND Lon BETWEEN ?3 AND ?4 ORDER BY RecNo, rowid"));
    // BETWEEN matches nothing when its first bound is the larger, so the corners are sorted here:
    // lat1 41 and lat2 40 search 40 to 41.
    st.BindAll(std::min(lat1, lat2), std::max(lat1, lat2), std::min(lon1, lon2), std::max(lon1, lon2));
    std::vector<CensusBlock_Type> out;
    while (st.Step())
        out.push_back({st.GetValue(0).toDouble(), st.GetValue(1).toDouble(), st.GetValue(2).toInt()});
    return out;
}

std::optional<bool> StateHasCensus(int stateFips)
{
    if (!gCensusAvailable)
        return false;
    // Asked at every paint of the map: one look in the index per state and index.
    static QString cachedIndex;
    static std::map<int, bool> known;
    // The answers belong to one index; after ReInit has switched to another path they would
    // describe the wrong census.
    if (cachedIndex != S().indexPath) {
        known.clear();
        cachedIndex = S().indexPath;
    }
    if (const auto it = known.find(stateFips); it != known.end())
        return it->second;
    db::Database d(S().indexPath, db::OpenMode::ReadOnly);
    if (!d.ColumnExists(QStringLiteral("Geo"), QStringLiteral("GeoId")))
        return std::nullopt;   // an index without block codes cannot tell
    // GeoId starts with the state code as two digits, so the number needs its leading zero back:
    // state 6 is searched as 06.
    const QString prefix = QStringLiteral("%1").arg(stateFips, 2, 10, QLatin1Char('0'));
    const bool has = d.QueryValue(QStringLiteral("SELECT 1 FROM Geo WHERE substr(GeoId, 1, 2) = ?1 LIMIT 1"), prefix)
                         .has_value();
    known[stateFips] = has;
    return has;
}

QStringList StatesWithoutCensus(double north, double south, double east, double west)
{
    // The open job's state outlines sampled on a grid over the box: a state
    // too small to hold a node of it is not named.
    constexpr int kNodes = 9;
    QStringList names;
    std::map<int, bool> asked;
    for (int i = 0; i < kNodes; ++i) {
        for (int j = 0; j < kNodes; ++j) {
            // Dividing by kNodes - 1 puts the first and last nodes on the box's edges: from south
            // 30 to north 38 the nine latitudes are 30, 31 and so on to 38.
            const double lat = south + (north - south) * i / (kNodes - 1);
            const double lon = west + (east - west) * j / (kNodes - 1);
            const Polygon* state = modFIPS::StatePolyAt(lat, lon);
            if (!state)
                continue;
            bool ok = false;
            // modFIPS stores the state code as the outline's name, so 06 reads back as 6. A name
            // that is not a number is passed over, and asked keeps a state that covers several
            // nodes from being listed twice.
            const int fips = QString::fromStdString(state->Name.toText()).trimmed().toInt(&ok);
            if (!ok || asked.count(fips))
                continue;
            asked[fips] = true;
            // A nullopt answer compares unequal to false, so a state the index cannot speak for is
            // not named. With no census available the answer is false, and each state met is
            // named.
            if (StateHasCensus(fips) == false)
                names << QString::fromStdString(state->Description.toText()).trimmed();
        }
    }
    names.sort();
    return names;
}

std::vector<CensusBlock_Type> GetCBlocksFromPoly(const Polygon& poly)
{
    double n = 0, s = 0, e = 0, w = 0;
    if (!poly.LatLonBox(n, s, e, w))
        return {};
    // A little beyond the vertices' box so blocks on an edge are candidates.
    constexpr double pad_deg = 0.001;
    const bool wasAvailable = gCensusAvailable;
    // GetCBlocksFromBox returns nothing while the flag is false, so it is raised for this one call
    // and put back on both ways out, the exception included.
    gCensusAvailable = true;  // the polygon query asks the index whatever the flag
    std::vector<CensusBlock_Type> box;
    try {
        // The corners go in as north, south, east, west. A polygon from 40 to 41 degrees north is
        // searched from 39.999 to 41.001, and BlocksInside then drops the surplus.
        box = GetCBlocksFromBox(n + pad_deg, s - pad_deg, e + pad_deg, w - pad_deg);
    } catch (...) {
        gCensusAvailable = wasAvailable;
        throw;
    }
    gCensusAvailable = wasAvailable;
    return poly.BlocksInside(box);
}

// The blocks must come from the index of the set in use, since RecNo is a position within that
// set's tiles.
census::BlockRecords<census::P1_Type> GetP1Data(const std::vector<CensusBlock_Type>& blocks)
{
    if (!gCensusAvailable)
        return {};
    return gCurrentCensus == 2 ? CensusControl().Get2010P1(blocks) : CensusControl().GetP1(blocks);
}

census::BlockRecords<P4_Type> GetP4Data(const std::vector<CensusBlock_Type>& blocks)
{
    if (!gCensusAvailable)
        return {};
    if (gCurrentCensus != 2)
        return CensusControl().Get2000P4(blocks);
    // For the 2010 layout the flag picks the table: P4 records when set, P2 records when not. Both
    // come back as P4_Type, so callers handle them alike.
    if (storedflags::Read(storedflags::kCensusAdults))
        return CensusControl().Get2010P4(blocks);
    return CensusControl().Get2010P2(blocks);
}

std::vector<std::int32_t> P4toArray(const P4_Type& record)
{
    return std::vector<std::int32_t>(record.Counts.begin(), record.Counts.end());
}

const std::vector<QString>& P4FieldNames() { return census::Control::P4FieldNames(); }

// ---------------------------------------------------------------------------

void TellUnreadableFiles(const std::vector<QString>& files)
{
    static QMutex lock;
    QStringList fresh;
    {
        // Counts may run on several threads; testing and inserting under one lock keeps two of
        // them from both naming the same file.
        QMutexLocker hold(&lock);
        for (const QString& f : files)
            if (!S().toldFiles.contains(f)) {
                S().toldFiles.insert(f);
                fresh << QDir::toNativeSeparators(f);
            }
    }
    if (fresh.isEmpty() || !QCoreApplication::instance())
        return;
    // After the step that counted: a count is also made while a map paints
    // or on a worker thread, where no box may open.
    QTimer::singleShot(0, QCoreApplication::instance(), [fresh] {
        MsgBox(QStringLiteral("The census data behind this population count is missing or cannot be read:\r\n%1\r\n"
                              "The count holds only the blocks whose data could be read. Put the file back from the "
                              "census data as installed, or choose the census data again in the census options.")
                   .arg(fresh.join(QStringLiteral("\r\n"))),
               vbOKOnly + vbExclamation, QStringLiteral("Census Counts"));
    });
}

// Nullopt covers both a polygon with no block in it and a failed query, which goes to the error
// trap first; a returned list therefore holds at least one block.
std::optional<std::vector<CensusBlock_Type>> CensusPopulation::CensusBlocks(const Polygon& poly)
{
    try {
        auto blocks = GetCBlocksFromPoly(poly);
        if (blocks.empty())
            return std::nullopt;
        return blocks;
    } catch (const std::exception& e) {
        bool show = false;
        modErrorTrap::ErrTrap("modCensus:GetCBlocksFromPoly:0", show, e);
        return std::nullopt;
    }
}

std::optional<std::int32_t> CensusPopulation::P1Total(const Polygon& poly)
{
    const auto blocks = CensusBlocks(poly);
    if (!blocks)
        return std::nullopt;
    const auto p1 = GetP1Data(*blocks);
    if (!p1.ready)
        return std::nullopt;
    TellUnreadableFiles(p1.missingFiles);
    std::int64_t sum = 0;
    // Counts below zero add nothing and the total stops at INT32_MAX: records of 120, -1 and 30
    // give 150. The 64-bit sum keeps the addition itself from overflowing.
    for (const auto& r : p1.records)
        sum += std::max<std::int16_t>(r.TotalPop, 0);
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

std::optional<std::vector<P4_Type>> CensusPopulation::P4Data(const Polygon& poly)
{
    const auto blocks = CensusBlocks(poly);
    if (!blocks)
        return std::nullopt;
    auto r = GetP4Data(*blocks);
    if (!r.ready)
        return std::nullopt;
    return std::move(r.records);
}

std::optional<std::vector<P4_Type>> CensusPopulation::P2Data(const Polygon& poly)
{
    // An empty list says that the set in use offers no such records here, while nullopt says that
    // the answer could not be had.
    if (gCurrentCensus != 2)
        return std::vector<P4_Type>{};
    const auto blocks = CensusBlocks(poly);
    // The block search ignores gCensusAvailable, so it is tested here; P1Total and P4Data get the
    // same test inside GetP1Data and GetP4Data.
    if (!blocks || !gCensusAvailable)
        return std::nullopt;
    auto r = CensusControl().Get2010P2(*blocks);
    if (!r.ready)
        return std::nullopt;
    return std::move(r.records);
}

QString CensusPopulation::FieldCaption(const QString& code) { return census::Control::GetCensusName(code); }

QString CensusPopulation::DataTitle()
{
    const std::string t = CensusControl().DataTitle();
    return t.empty() ? QStringLiteral("not available") : QString::fromStdString(t);
}

// This object owns the grid, so a pointer returned earlier is dead once a change of edition or
// path replaces it. A grid that did not open is kept as well: nullptr is answered without another
// attempt until one of the two changes.
const RasterGrid* CensusPopulation::SpreadGrid()
{
    const int edition = gCurrentCensus;
    if (edition < 0 || edition > 2)
        return nullptr;
    const FolderTable folders;
    const QString path = edition == 2 ? folders.PopGridPath2010() : folders.PopGridPath2000();
    if (!grid_ || gridEdition_ != edition || gridPath_ != path) {
        std::unique_ptr<census::PopulationGridBase> grid;
        if (edition == 2)
            grid = std::make_unique<census::PopulationGrid2>();
        else
            grid = std::make_unique<census::PopulationGrid>();
        grid->Open(path.toStdString(), folders.CacheFolder().toStdString());
        grid_ = std::move(grid);
        gridEdition_ = edition;
        gridPath_ = path;
    }
    return grid_->IsOpen() ? grid_.get() : nullptr;
}

// ReInit goes first so that the census is already chosen when the first polygon asks the new
// source.
void InstallCensus()
{
    ReInit();
    SetPopulationSource(std::make_shared<CensusPopulation>());
}

void ResetForTesting()
{
    S().indexPath.clear();
    S().toldFiles.clear();
    S().control.reset();
    S().ownWork.reset();
    census::Control::ResetForTesting();
    gCurrentCensus = 2;
    gCensusAvailable = true;
}

}  // namespace modCensus
