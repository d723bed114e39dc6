// The program-wide terrain readers and the small helpers every terrain
// routine shares.
#include "app/core/StoredFlags.h"
#include "app/core/AppFolders.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

namespace modPropagation {

namespace {

// Slots: 1 and 3 the two 30" readers, 2 the 3" reader (codes 2 and 8),
// 7 the 1" reader (codes 7 and 9).
int SlotOf(int code)
{
    switch (code) {
    case 1: return 1;
    case 3: return 3;
    case 2:
    case 8: return 2;
    case 7:
    case 9: return 7;
    default: return 0;
    }
}

std::mutex g_mutex;
std::map<int, std::shared_ptr<RasterGrid>> g_readers;
// Readers replaced because their folder changed. Callers may still hold the
// plain pointer TerrainReaderFor gave them (a computation under way), so a
// replaced reader lives on until the readers are reset.
std::vector<std::shared_ptr<RasterGrid>> g_retired;

QString ResourceFolder()
{
    const QString r = Globals().gResourceFolder;
    return r.isEmpty() ? QString::fromStdString(AppFolders::ResourceFolder().string()) : r;
}

}  // namespace

std::vector<std::filesystem::path> TerrainFoldersFor(int code)
{
    const QString res = ResourceFolder();
    QString key, sub;
    switch (SlotOf(code)) {
    case 1: key = QStringLiteral("gGlobeDIR"); sub = QStringLiteral("globe"); break;
    case 3: key = QStringLiteral("FCCTerFolder"); sub = QStringLiteral("fccter"); break;
    case 2: key = QStringLiteral("USGSTerFolder"); sub = QStringLiteral("terrain"); break;
    case 7: key = QStringLiteral("SRTM01TerFolder"); sub = QStringLiteral("ter01sec"); break;
    default: return {};
    }
    // Tiles a user adds go in the user's folder (the shipped folder belongs to
    // the package manager): the per-user folder's, or the one the user chose in
    // its place. It is searched first, the shipped one after it.
    const QString chosen = Settings().GetSetting(kCommonApp, QStringLiteral("Folders"), key).trimmed();
    const std::filesystem::path user =
        chosen.isEmpty() ? AppFolders::UserFolder() / sub.toStdString() : std::filesystem::path(QDir::cleanPath(chosen).toStdString());
    const std::filesystem::path shipped = QDir::cleanPath(QDir(res).filePath(sub)).toStdString();
    if (user == shipped)
        return {shipped};
    return {user, shipped};
}

std::filesystem::path TerrainFolderFor(int code)
{
    const auto folders = TerrainFoldersFor(code);
    return folders.empty() ? std::filesystem::path() : folders.front();
}

namespace {

// Problems the readers meet in tiles become notices to the user.
void ListenToTileProblems()
{
    static std::once_flag once;
    std::call_once(once, [] {
        SetTerrainProblemHook([](const std::filesystem::path& file, const std::string& what) {
            NoteDamagedTile(QString::fromStdString(file.filename().string()));
            QueueTerrainNotice(QStringLiteral("Terrain tile %1 (in %2): %3.")
                                   .arg(QString::fromStdString(file.filename().string()),
                                        QString::fromStdString(file.parent_path().string()),
                                        QString::fromStdString(what)));
        });
    });
}

}  // namespace

namespace {

// Each request for a source's reader (TerrainReaderFor) opens a round, in
// which the folders of each source are looked at once at most: the heights a
// void or missing node borrows from the other sources (BestDataHeight, node
// by node) take their readers as they stood when their folders were last
// looked at in the round. Tiles put in a folder while the program runs are
// still read at the next request, and a void costs a look-up in the readers'
// tile lists, not a look at every folder.
std::uint64_t g_round = 1;
std::map<int, std::uint64_t> g_lookedAt;   // slot -> the round its folders were last looked at

// The slot's reader, opened anew when its folders changed since it was
// opened (looked at once a round); called with g_mutex held.
RasterGrid* ReaderOfSlot(int slot)
{
    auto& r = g_readers[slot];
    std::uint64_t& looked = g_lookedAt[slot];
    if (looked == g_round && r)
        return r.get();
    looked = g_round;
    // Tiles put in the folder while the program runs (as the missing-terrain
    // notice asks) are read at the next request: a reader whose folder has
    // changed since it was opened is replaced by a new one on that folder.
    if (const auto* folder = dynamic_cast<const TerrainFolderReader*>(r.get()); folder && folder->FolderChanged()) {
        g_retired.push_back(std::move(r));
        r.reset();
    }
    if (!r) {
        std::shared_ptr<TerrainFolderReader> reader;
        switch (slot) {
        case 1: reader = std::make_shared<TerrainReader1>(1); break;
        case 3: reader = std::make_shared<TerrainReader1>(3); break;
        case 2: reader = std::make_shared<TerrainReader2>(); break;
        default: reader = std::make_shared<TerrainReader3>(); break;
        }
        reader->Open(TerrainFoldersFor(slot), Globals().gCacheFolder.toStdString());
        r = reader;
    }
    return r.get();
}

}  // namespace

RasterGrid* TerrainReaderFor(int code)
{
    const int slot = SlotOf(code);
    if (slot == 0)
        return nullptr;
    ListenToTileProblems();
    std::lock_guard lock(g_mutex);
    ++g_round;
    return ReaderOfSlot(slot);
}

RasterGrid* StandInReaderFor(int code)
{
    const int slot = SlotOf(code);
    if (slot == 0)
        return nullptr;
    ListenToTileProblems();
    std::lock_guard lock(g_mutex);
    return ReaderOfSlot(slot);
}

RasterGrid* ComputationReaderFor(int code) { return TerrainReaderFor(code == 0 ? 1 : code); }

void SetTerrainReader(int code, std::shared_ptr<RasterGrid> reader)
{
    const int slot = SlotOf(code);
    if (slot == 0)
        return;
    std::lock_guard lock(g_mutex);
    g_readers[slot] = std::move(reader);
    g_lookedAt.erase(slot);
}

void ResetTerrainReaders()
{
    std::lock_guard lock(g_mutex);
    g_readers.clear();
    g_retired.clear();
    g_lookedAt.clear();
}

QString PositionProblem(double lat, double lon, const QString& what)
{
    if (!(lat >= -90.0 && lat <= 90.0))
        return QStringLiteral("%1: the latitude %2 lies outside -90 to 90 degrees.").arg(what, QString::number(lat, 'g', 10));
    if (!(lon >= -180.0 && lon <= 180.0))
        return QStringLiteral("%1: the longitude %2 lies outside -180 to 180 degrees.").arg(what, QString::number(lon, 'g', 10));
    return QString();
}

void RequirePosition(double lat, double lon, const QString& what)
{
    const QString problem = PositionProblem(lat, lon, what);
    if (!problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
}

QString SrtmTileName(double lat, double lon)
{
    if (!PositionOnGlobe(lat, lon))
        return QString();   // no tile holds it
    const int la = static_cast<int>(std::floor(lat));
    const int lo = static_cast<int>(std::floor(lon));
    return QStringLiteral("%1%2%3%4.hgt")
        .arg(la < 0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::abs(la), 2, 10, QLatin1Char('0'))
        .arg(lo < 0 ? QLatin1Char('W') : QLatin1Char('E'))
        .arg(std::abs(lo), 3, 10, QLatin1Char('0'));
}

QStringList MissingTileNames(const RasterGrid& reader, double lat, double lon, double reach_km, QStringList* voids)
{
    // A 9 x 9 lattice over the square the radials reach: each point that no
    // tile covers, or whose tile has no height there, names its one-degree
    // tile (the latter also in `voids`).
    constexpr double kKmPerDegLat = 111.2;
    const double dLat = reach_km / kKmPerDegLat;
    const double dLon = reach_km / (kKmPerDegLat * std::max(0.01, std::cos(lat * M_PI / 180.0)));
    QStringList names;
    if (!PositionOnGlobe(lat, lon) || !(reach_km >= 0 && reach_km <= 1000))
        return names;
    for (int i = -4; i <= 4; ++i) {
        for (int j = -4; j <= 4; ++j) {
            const double la = std::clamp(lat + dLat * i / 4.0, -90.0, 89.999999);
            double lo = lon + dLon * j / 4.0;
            if (lo >= 180.0)
                lo -= 360.0;
            if (lo < -180.0)
                lo += 360.0;
            const GridSample::Kind kind = reader.SampleAt(la, lo).kind;
            if (kind != GridSample::Outside && kind != GridSample::Void)
                continue;
            const QString name = SrtmTileName(la, lo);
            if (!names.contains(name))
                names.append(name);
            if (kind == GridSample::Void && voids && !voids->contains(name))
                voids->append(name);
        }
    }
    names.sort();
    return names;
}

void NoteMissingTerrain(const RasterGrid& reader, double lat, double lon)
{
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return;
    QStringList voids;
    const QStringList names = MissingTileNames(reader, lat, lon, 17.0, &voids);
    if (names.isEmpty()) {
        // The radials found no terrain though every tile the lattice looked
        // at has a height: the gap lies between its points. Never silent.
        QueueTerrainNotice(QStringLiteral("No terrain data lies under the radials of the site at %1, %2: the terrain "
                                          "tiles there have voids where the radials run. Until then the height above "
                                          "average terrain there is unknown.")
                               .arg(QString::number(lat, 'g', 10), QString::number(lon, 'g', 10)));
        return;
    }
    for (const QString& name : voids)
        NoteVoidTile(name);
    NoteMissingTiles(names, voids);
}

std::int32_t ReaderValue(const RasterGrid& reader, double lon, double lat)
{
    const GridSample s = reader.SampleAt(lat, lon);
    switch (s.kind) {
    case GridSample::Value: return static_cast<std::int32_t>(std::nearbyint(s.value));
    case GridSample::Void: return -9998;
    default: return -9999;
    }
}

void ReaderSpacing(const RasterGrid& reader, int& lonSec, int& latSec) { reader.GetSpacing(lonSec, latSec); }

int DefaultTerrainCode()
{
    // The 30" grids cover the whole country, so one that is installed comes
    // first; then the 3" folder (which ships tiles) and the 1" folder. With
    // no tiles anywhere the 3" source is taken, so that a missing-terrain
    // notice names the SRTM tiles and the folder they go in.
    for (const int code : {1, 3, 2, 9}) {
        const RasterGrid* r = TerrainReaderFor(code);
        if (r && r->IsOpen() && r->SourceCode() > 0)
            return r->SourceCode();
    }
    return 2;
}

namespace {

// The terrain source a stored choice names, or the default: the folders are
// looked at only when nothing the choice holds is stored.
int SourceChosen(const storedflags::Choice& c)
{
    constexpr int kNothing = std::numeric_limits<int>::min();
    const int stored = storedflags::Read(c, kNothing);
    return stored != kNothing ? stored : DefaultTerrainCode();
}

}  // namespace

int StoredTerrainCode() { return SourceChosen(storedflags::kConTerrain); }

int MapTerrainCode() { return SourceChosen(storedflags::kMapTerrain); }

QString ContourSetting(const QString& key, const QString& def)
{
    const QString app = Globals().AppTitle;
    const QString section = QStringLiteral("Contour");
    if (key.compare(QLatin1String("Con_TRes"), Qt::CaseInsensitive) == 0)
        return QString::number(StoredTerrainCode());
    return Settings().GetSetting(app, section, key, def);
}

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

std::optional<double> TextNumber(const QString& text) { return StoredNumber(text); }

double ContourNumber(const QString& key, double def)
{
    return NumberInRange(ContourSetting(key, QString::number(def, 'g', 17)), def, -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max(), QStringLiteral("Contour ") + key);
}

void YieldToEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

}  // namespace modPropagation
