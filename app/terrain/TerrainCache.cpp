// Cache files of terrain grids and of 360-radial average terrain.
//
// Terrain-array file (no head, little-endian):
//   offset                  size              content
//   0                       2                 nLat, int16
//   2                       2                 nLon, int16
//   4                       8 * nLat          latitudes of rows 1..nLat (south first), float64
//   4 + 8 nLat              8 * nLon          longitudes of columns 1..nLon (west first), float64
//   4 + 8 (nLat + nLon)     4 * nLat * nLon   elevations, float32, row 1 first, columns 1..nLon
//
// Radial array file: the common 466-byte head, then 360 float32 average
// elevations for azimuths 0..359; 1906 bytes in all.
//
// Both are written whole to a temporary name and renamed, never over an
// existing file (a radial file of an earlier point layout excepted: it is
// replaced); a file whose length does not match its counts, or that
// holds a number that is not finite (or a position off the globe), reads as
// missing. A successful read stamps the file's time, so that a cache cleaner
// can tell files in use from stale ones.
#include "app/core/BinHead.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/FileTools.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace modPropagation {

namespace {

template <typename T>
void Append(QByteArray& b, T v)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.append(raw, sizeof(T));  // the program runs on little-endian machines only
}

template <typename T>
T Take(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

constexpr qint64 kRadialFileSize = 466 + 360 * 4;

// The memo's words after the title name the point layout the averages were made with: a
// file of radials whose last point stopped one spacing short of the segment's end (the
// words "Orbalyx version 1.3.3 and later.") holds other averages than the points of today
// give, and is read as missing and replaced.
constexpr const char* kRadialLayoutMark = "Orbalyx radials to the segment's end.";

bool CurrentRadialFile(const QByteArray& b)
{
    const std::string head = std::string(kRadialMemoTitle) + kRadialLayoutMark;
    return b.size() == kRadialFileSize && std::memcmp(b.constData() + 210, head.data(), head.size()) == 0;
}

bool CurrentRadialFileAt(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && CurrentRadialFile(f.readAll());
}

}  // namespace

void PutTerrainArrayInFile(const QString& path, const TerrainGrid& grid)
{
    try {
        if (QFileInfo::exists(path))
            return;
        const int nLat = grid.nLat();
        const int nLon = grid.nLon();
        QByteArray b;
        b.reserve(4 + 8 * (nLat + nLon) + 4 * nLat * nLon);
        Append<std::int16_t>(b, static_cast<std::int16_t>(nLat));
        Append<std::int16_t>(b, static_cast<std::int16_t>(nLon));
        for (int r = 1; r <= nLat; ++r)
            Append<double>(b, grid.lats[static_cast<std::size_t>(r)]);
        for (int c = 1; c <= nLon; ++c)
            Append<double>(b, grid.lons[static_cast<std::size_t>(c)]);
        for (int r = 1; r <= nLat; ++r)
            for (int c = 1; c <= nLon; ++c)
                Append<float>(b, grid.at(c, r));
        FileTools::WriteFileAtomic(path, b);
    } catch (...) {
        // A cache that cannot be written is only a slower next run.
    }
}

bool GetTerrainArrayFromFile(const QString& path, TerrainGrid& grid)
{
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray b = f.readAll();
        f.close();
        if (b.size() < 4)
            return false;
        const int nLat = Take<std::int16_t>(b.constData());
        const int nLon = Take<std::int16_t>(b.constData() + 2);
        if (nLat < 1 || nLon < 1)
            return false;
        const qint64 expect = 4 + 8LL * (nLat + nLon) + 4LL * nLat * nLon;
        if (b.size() != expect)
            return false;
        TerrainGrid g;
        g.Resize(nLon, nLat);
        const char* p = b.constData() + 4;
        // Positions must lie on the globe and heights be numbers: a damaged
        // file reads as missing and is computed again.
        for (int r = 1; r <= nLat; ++r, p += 8) {
            const double v = Take<double>(p);
            if (!(v >= -90.0 && v <= 90.0))
                return false;
            g.lats[static_cast<std::size_t>(r)] = v;
        }
        for (int c = 1; c <= nLon; ++c, p += 8) {
            const double v = Take<double>(p);
            if (!(v >= -360.0 && v <= 360.0))
                return false;
            g.lons[static_cast<std::size_t>(c)] = v;
        }
        for (int r = 1; r <= nLat; ++r)
            for (int c = 1; c <= nLon; ++c, p += 4) {
                const float v = Take<float>(p);
                if (!std::isfinite(v))
                    return false;
                g.at(c, r) = v;
            }
        grid = std::move(g);
        FileTools::SetFileDate(path, 0);
        return true;
    } catch (...) {
        return false;
    }
}

bool PutRadialArrayInFile(const QString& path, std::span<const float> radials, std::int16_t count)
{
    try {
        if (radials.size() < 360 || (QFileInfo::exists(path) && CurrentRadialFileAt(path)))
            return false;
        BinHead_Type head;
        head.Memo = std::string(kRadialMemoTitle) + kRadialLayoutMark + "  Created:" +
                    QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
        head.CoName = "Zorvane,Inc.";
        head.Key1 = "Copyright 2026";
        head.numRecs = count;
        head.Key2 = "All Rights Reserved";
        auto* rng = QRandomGenerator::global();
        for (auto& byte : head.Block)
            byte = static_cast<std::uint8_t>(std::nearbyint(255.0 * rng->generateDouble()));
        head.Filename = path.toStdString();
        const auto bytes = WriteBinHead(head);
        QByteArray b(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        for (int i = 0; i < 360; ++i)
            Append<float>(b, radials[static_cast<std::size_t>(i)]);
        FileTools::WriteFileAtomic(path, b);
        return true;
    } catch (...) {
        return false;
    }
}

bool GetRadialArrayFromFile(const QString& path, std::span<float> radials)
{
    try {
        if (radials.size() < 360)
            return false;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray b = f.readAll();
        f.close();
        if (!CurrentRadialFile(b))
            return false;
        std::array<float, 360> read{};
        const char* p = b.constData() + 466;
        for (int i = 0; i < 360; ++i, p += 4) {
            read[static_cast<std::size_t>(i)] = Take<float>(p);
            if (!std::isfinite(read[static_cast<std::size_t>(i)]))
                return false;  // damaged: computed again
        }
        std::copy(read.begin(), read.end(), radials.begin());
        FileTools::SetFileDate(path, 0);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace modPropagation
