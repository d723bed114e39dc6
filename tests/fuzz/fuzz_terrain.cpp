// Terrain files: tile headers, antenna pattern files and the terrain
// database definitions.
//
// Terrain tile headers: USGS GridFloat ".hdr" beside a ".flt", and
// GTOPO30-style ".hdr" beside a raw 16-bit ".dem". The sample files are fixed
// small grids; the header text is the input. (".hgt" tiles have no header: a
// tile is accepted by its size alone.)
#include "FuzzTarget.h"

#include "app/terrain/AntPatterns.h"
#include "app/terrain/modBinDB.h"
#include "platform/geodata/TerrainReader.h"

#include <QDir>

namespace {

constexpr double kLat = 40.0, kLon = -105.0;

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
            (void)gridFloat.ElevationAt(kLat + k * (3.0 / 3600), kLon + k * (3.0 / 3600));

    const QString rawFolder = fuzz::FreshScratchFolder(QStringLiteral("gtopo"));
    fuzz::ScratchFile(QStringLiteral("gtopo/t.hdr"), header);
    fuzz::ScratchFile(QStringLiteral("gtopo/t.dem"), QByteArray(32, '\x02'));
    TerrainReader1 raw(3);
    if (raw.Open(rawFolder.toStdString(), {}))
        for (int k = -1; k <= 5; ++k)
            (void)raw.ElevationAt(11.0 - k * (30.0 / 3600), 20.0 + k * (30.0 / 3600));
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

ORBALYX_FUZZ_TARGET({"terrainhdr", [](const QByteArray& b) { ReadHeader(b); }, HeaderSeeds, 800});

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

ORBALYX_FUZZ_TARGET({"antpatterns", ReadPatterns, PatternSeeds, 2000});

ORBALYX_FUZZ_TARGET({"dbdefn",
                     [](const QByteArray& b) {
                         const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
                         (void)ReadDBDefn(std::span<const std::uint8_t>(p, static_cast<std::size_t>(b.size())));
                     },
                     DbDefnSeeds, 5000});
