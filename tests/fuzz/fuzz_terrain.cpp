// Terrain files: tile headers, SRTM tiles (plain and zipped), the terrain cache files, antenna
// pattern files and the terrain database definitions.
//
// Terrain tile headers: USGS GridFloat ".hdr" beside a ".flt", and
// GTOPO30-style ".hdr" beside a raw 16-bit ".dem". The sample files are fixed
// small grids; the header text is the input. (".hgt" tiles have no header: a
// tile is accepted by its size alone.)
#include "FuzzTarget.h"

#include "app/terrain/patterns/AntPatterns.h"
#include "app/core/modBinDB.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/Archiver.h"

#include <QDir>

#include <array>
#include <cmath>

namespace {

constexpr double kTerrainLat = 40.0, kTerrainLon = -105.0;

// A node read from its post tile's samples directly reads as NodeValue reads it.
void CheckPostTile(const TerrainFolderReader& reader, double lat, double lon, int spacing_arcsec)
{
    const double k = 3600.0 / spacing_arcsec;
    const auto i = static_cast<std::int64_t>(std::nearbyint(lat * k));
    const auto j = static_cast<std::int64_t>(std::nearbyint(lon * k));
    const TerrainPostTile tile = reader.PostTileAt(i, j);
    std::int32_t v = 0;
    if (tile.Holds(i, j) && tile.Read(i, j, v) && v != reader.NodeValue(i, j))
        qFatal("fuzz: a node read from its tile's samples differs from the reader's own");
}

// Opens each reader on a folder holding the header and a 3 x 3 (GridFloat,
// 36 bytes) or 4 x 4 (raw 16-bit, 32 bytes) sample file, then reads a few
// nodes in and around the declared area.
void ReadHeader(const QByteArray& header)
{
    const QString floatFolder = fuzz::FreshScratchFolder(QStringLiteral("gridfloat"));
    fuzz::ScratchFile(QStringLiteral("gridfloat/g.hdr"), header);
    fuzz::ScratchFile(QStringLiteral("gridfloat/g.flt"), QByteArray(36, '\x01'));
    TerrainReader2 gridFloat;
    if (gridFloat.Open(floatFolder.toStdString(), {}))
        for (int k = -1; k <= 4; ++k)
            (void)gridFloat.ElevationAt(kTerrainLat + k * (3.0 / 3600), kTerrainLon + k * (3.0 / 3600));

    const QString rawFolder = fuzz::FreshScratchFolder(QStringLiteral("gtopo"));
    fuzz::ScratchFile(QStringLiteral("gtopo/t.hdr"), header);
    fuzz::ScratchFile(QStringLiteral("gtopo/t.dem"), QByteArray(32, '\x02'));
    TerrainReader1 raw(3);
    if (raw.Open(rawFolder.toStdString(), {}))
        for (int k = -1; k <= 5; ++k) {
            (void)raw.ElevationAt(11.0 - k * (30.0 / 3600), 20.0 + k * (30.0 / 3600));
            CheckPostTile(raw, 11.0 - k * (30.0 / 3600), 20.0 + k * (30.0 / 3600), 30);
        }
}

std::vector<QByteArray> HeaderSeeds()
{
    return {"ncols 3\nnrows 3\nxllcenter -105\nyllcenter 40\ncellsize 0.00083333333333333339\n"
            "NODATA_value -9999\nbyteorder LSBFIRST\n",
            "ncols 3\nnrows 3\nxllcorner -105\nyllcorner 40\ncellsize 0.00083333333333333339\n"
            "NODATA_value -9999\nbyteorder MSBFIRST\n",
            "BYTEORDER M\nLAYOUT BIL\nNROWS 4\nNCOLS 4\nNBANDS 1\nNBITS 16\nULXMAP 20.004166666666666\n"
            "ULYMAP 10.995833333333334\nXDIM 0.0083333333333333332\nYDIM 0.0083333333333333332\nNODATA -9999\n"};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"terrainhdr", [](const QByteArray& b) { ReadHeader(b); }, HeaderSeeds, 2000});

// SRTM ".hgt" tiles: a tile is taken by its size alone, so the input is
// read both as a whole file (nearly always refused by its size) and repeated
// to fill a 3" tile, whose posts then hold whatever the input holds.
namespace {

void ReadHgt(const QByteArray& b)
{
    const QString raw = fuzz::FreshScratchFolder(QStringLiteral("hgtraw"));
    fuzz::ScratchFile(QStringLiteral("hgtraw/N40W105.hgt"), b);
    TerrainReader2 asIs;
    if (asIs.Open(raw.toStdString(), {}))
        (void)asIs.ElevationAt(40.5, -104.5);
    if (b.isEmpty())
        return;
    constexpr qsizetype kTile = 1201 * 1201 * 2;
    QByteArray tile;
    tile.reserve(kTile);
    while (tile.size() < kTile)
        tile.append(b.left(kTile - tile.size()));
    const QString full = fuzz::FreshScratchFolder(QStringLiteral("hgtfull"));
    fuzz::ScratchFile(QStringLiteral("hgtfull/N40W105.hgt"), tile);
    TerrainReader2 reader, alone;
    if (!reader.Open(full.toStdString(), {}) || !alone.Open(full.toStdString(), {}))
        return;
    for (int k = 0; k <= 8; ++k) {
        const std::int32_t v = reader.ElevationAt(40.0 + k / 8.0, -105.0 + k / 8.0);
        if (v != terrain_marks::kVoid && v != terrain_marks::kOutside && (v < -500 || v > 9000))
            qFatal("fuzz: a height no land has was read as terrain");
        CheckPostTile(reader, 40.0 + k / 8.0, -105.0 + k / 8.0, 3);
        // A value read alone (a site's ground) is the one the held tile gives.
        if (alone.SingleValueAt(40.0 + k / 8.0, -105.0 + k / 8.0) != reader.ValueAt(40.0 + k / 8.0, -105.0 + k / 8.0))
            qFatal("fuzz: a value read alone differs from the tile's");
    }
}

std::vector<QByteArray> HgtSeeds()
{
    // Big-endian posts: 0, 1,234 m, a void, 8,848 m.
    return {QByteArray("\x00\x00\x04\xd2\x80\x00\x22\x90", 8), QByteArray(2, '\x7f')};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"hgt", ReadHgt, HgtSeeds, 60});

// Zipped SRTM tiles ("N40W105.hgt.zip"), read in place by the 3" and 1"
// readers: the archive's directory when the folder is opened, the tile's
// bytes when it is first read.
namespace {

void ReadHgtZip(const QByteArray& b)
{
    const QString folder = fuzz::FreshScratchFolder(QStringLiteral("hgtzip"));
    fuzz::ScratchFile(QStringLiteral("hgtzip/N40W105.hgt.zip"), b);
    TerrainReader2 three;
    TerrainReader3 one;
    for (TerrainFolderReader* reader : {static_cast<TerrainFolderReader*>(&three), static_cast<TerrainFolderReader*>(&one)}) {
        if (!reader->Open(folder.toStdString(), {}))
            continue;
        for (int k = 0; k <= 4; ++k) {
            const std::int32_t v = reader->ElevationAt(40.0 + k / 4.0, -105.0 + k / 4.0);
            if (v != terrain_marks::kVoid && v != terrain_marks::kOutside && (v < -500 || v > 9000))
                qFatal("fuzz: a height no land has was read from a zipped tile");
        }
    }
}

std::vector<QByteArray> HgtZipSeeds()
{
    // Made by the program's own archive writer: a 3" tile of gentle slopes,
    // and a member too small to be a tile.
    const QString folder = fuzz::FreshScratchFolder(QStringLiteral("hgtzipseeds"));
    QByteArray tile(1201 * 1201 * 2, '\0');
    for (qsizetype i = 1; i < tile.size(); i += 2)
        tile[i] = static_cast<char>((i / 2402) & 0x7F);
    const QString plain = fuzz::ScratchFile(QStringLiteral("hgtzipseeds/t.hgt"), tile);
    const QString small = fuzz::ScratchFile(QStringLiteral("hgtzipseeds/s.hgt"), QByteArray(8, '\x01'));
    const QString a = QDir(folder).filePath(QStringLiteral("a.zip")), c = QDir(folder).filePath(QStringLiteral("c.zip"));
    Archiver().PackEntries(a, {{QStringLiteral("N40W105.hgt"), plain}});
    Archiver().PackEntries(c, {{QStringLiteral("N40W105.hgt"), small}});
    return {fuzz::FileBytes(a), fuzz::FileBytes(c)};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"hgtzip", ReadHgtZip, HgtZipSeeds, 60});

// The terrain cache files: the grid around a site and the 360 radial
// averages (their layouts in app/terrain/TerrainCache.cpp).
namespace {

void ReadTerrainCache(const QByteArray& b)
{
    const QString file = fuzz::ScratchFile(QStringLiteral("grid.cache"), b);
    modPropagation::TerrainGrid grid;
    if (modPropagation::GetTerrainArrayFromFile(file, grid)) {
        for (const float h : grid.heights)
            if (!std::isfinite(h))
                qFatal("fuzz: a grid height that is not a number was taken");
    }
    std::array<float, 360> radials{};
    if (modPropagation::GetRadialArrayFromFile(file, radials)) {
        for (const float h : radials)
            if (!std::isfinite(h))
                qFatal("fuzz: a radial average that is not a number was taken");
    }
}

std::vector<QByteArray> TerrainCacheSeeds()
{
    modPropagation::TerrainGrid grid;
    grid.Resize(3, 2);
    grid.lons = {0, -105.0, -104.999, -104.998};
    grid.lats = {0, 40.0, 40.001};
    grid.heights = {1500, 1510, 1520, 1530, 1540, 1550};
    const QString gridFile = QDir(fuzz::FreshScratchFolder(QStringLiteral("cacheseeds"))).filePath("g");
    modPropagation::PutTerrainArrayInFile(gridFile, grid);
    std::array<float, 360> radials{};
    for (std::size_t i = 0; i < radials.size(); ++i)
        radials[i] = 1000.0f + static_cast<float>(i);
    const QString radialFile = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("cacheseeds/r"));
    modPropagation::PutRadialArrayInFile(radialFile, radials, 360);
    return {fuzz::FileBytes(gridFile), fuzz::FileBytes(radialFile)};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"terraincache", ReadTerrainCache, TerrainCacheSeeds, 3000});

// Antenna pattern files (.apf and the pattern store) and their description
// files: fixed records without a head.
namespace {

std::vector<QByteArray> PatternSeeds()
{
    std::vector<std::array<std::uint8_t, antpat::kRecordSize>> records;
    std::vector<float> values(360);
    for (std::int32_t number : {1, 7}) {
        for (std::size_t a = 0; a < values.size(); ++a)
            values[a] = static_cast<float>(((a * number) % 1000) / 1000.0);
        records.push_back(antpat::PackAntPatRecord(number, values));
    }
    const QString path = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("seed.apf"));
    antpat::WritePatternFile(path, records);
    QByteArray descriptions;
    for (std::int32_t number : {1, 7}) {
        const auto d = antpat::PackAntDescript(number, "JAM", "Six-bay circular");
        descriptions.append(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
    }
    return {fuzz::FileBytes(path), descriptions};
}

void ReadPatterns(const QByteArray& b)
{
    const QString path = fuzz::ScratchFile(QStringLiteral("in.apf"), b);
    std::array<float, 361> values{};
    for (std::int32_t number : {0, 1, 7, -1, antpat::kLocalBase})
        modPropagation::GetAntPat(path, number, std::span<float>(values).subspan(1));
    std::int32_t number = 7;
    std::string make, model;
    modPropagation::GetAntDescript(fuzz::ScratchFile(QStringLiteral("in.fad"), b), number, make, model);
    modPropagation::FillInAntPattern(values);
}

std::vector<QByteArray> DbDefnSeeds()
{
    DBDefn rec;
    rec.DBName = "USGS-03";
    rec.DBDatum = 83;
    const auto bytes = WriteDBDefn(rec);
    return {QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"antpatterns", ReadPatterns, PatternSeeds, 4000});

ORBALYX_FUZZ_TARGET({"dbdefn",
                     [](const QByteArray& b) {
                         const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
                         (void)ReadDBDefn(std::span<const std::uint8_t>(p, static_cast<std::size_t>(b.size())));
                     },
                     DbDefnSeeds, 20000});

// The profiler's inputs as a settings file and a user would give them:
// line 1 the stored Prf_TRes, line 2 iRadioClimate, line 3 a colour, lines 4
// to 7 the latitudes and longitudes of A and B (any text, read as Val reads
// it). Whatever they hold, the options come back in range and a position off
// the earth is refused before it reaches a reader.
#include "app/core/BasicVal.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/TerrainProfile.h"
#include "platform/tools/SettingsStore.h"

namespace {

void ReadProfileInputs(const QByteArray& b)
{
    static SettingsStore store(fuzz::FreshScratchFolder(QStringLiteral("profilesettings")));
    SetSettingsStoreForTesting(&store);
    ResetSettingRangeLog();
    const QList<QByteArray> lines = b.split('\n');
    auto line = [&lines](int k) { return k < lines.size() ? QString::fromLatin1(lines[k]) : QString(); };
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Profile"), QStringLiteral("Prf_TRes"), line(0));
    store.SaveSetting(Globals().AppTitle, QStringLiteral("ITM"), QStringLiteral("iRadioClimate"), line(1));
    const terrainprofile::Options o = terrainprofile::ReadOptions();
    if (o.terrainCode < 0 || o.terrainCode > terrainprofile::kMaxTerrainCode)
        qFatal("fuzz: a terrain code out of range");
    if (static_cast<int>(o.env.climate) < 1 || static_cast<int>(o.env.climate) > 7)
        qFatal("fuzz: a radio climate out of range");
    const long long colour = IntInRange(line(2), 255, 0, 0xFFFFFF, QStringLiteral("fuzz colour"));
    if (colour < 0 || colour > 0xFFFFFF)
        qFatal("fuzz: a colour out of range");

    const double latA = Val(line(3)), lonA = Val(line(4)), latB = Val(line(5)), lonB = Val(line(6));
    bool offEarth = false;
    for (const auto& [lat, lon] : {std::pair{latA, lonA}, std::pair{latB, lonB}}) {
        offEarth = offEarth || !modPropagation::PositionProblem(lat, lon, QStringLiteral("P")).isEmpty();
        (void)modPropagation::GetAMSL(lat, lon, 2);
        (void)modPropagation::GetFCCAMSL(lat, lon, 2);
        (void)modPropagation::SrtmTileName(lat, lon);
    }
    terrainprofile::Options flat;
    flat.terrainCode = 2;
    const terrainprofile::Built built = terrainprofile::Build(
        latA, lonA, latB, lonB, flat, [](double, double) { return 120.0f; }, 0.09);
    if (offEarth && built.profile)
        qFatal("fuzz: a profile from a position off the earth");
    SetSettingsStoreForTesting(nullptr);
}

std::vector<QByteArray> ProfileInputSeeds()
{
    return {"0\n5\n255\n41.2\n-96.1\n41.05\n-95.72\n", "1e308\n2147483648\n-1\n1e19\n-96.1\n41.05\n-95.72\n",
            "2\n9\n1e400\n1e11\n-96.1\nnan\n-1e11\n", "-1e308\n-2147483649\n16777216\n90\n180\n-90\n-180\n"};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"profileinputs", ReadProfileInputs, ProfileInputSeeds, 400});
