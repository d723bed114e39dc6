// A packed coverage file (.qvprop) of one FM station, as the propagation manager leaves it for
// the coverage windows: the level grid (.index: path-loss head, then one 16-bit cell a bin,
// north row first), its key (.key), a stub picture (.bmp) and its people (.pop).
#pragma once

#include "components/propmanager/PropFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

namespace testutil {

struct CoverageFile {
    QString base;  // the station's ID and the members' file names
    double frequency_mhz = 98.1;
    double siteLat_deg = 0, siteLon_deg = 0;  // longitude negative west, as the head holds it
    double bin_deg = 0.1;
    std::int16_t radius_km = 10;
    double north_deg = 0, south_deg = 0, west_deg = 0, east_deg = 0;
    // The rows the level grid holds (the propagation manager writes one row beyond South,
    // so a caller that wants it gives one more than the head spans) and its columns.
    int indexRows = 0, columns = 0;
    // The field strength of a cell by row (north first) and column; nullopt: no value.
    std::function<std::optional<double>(int row, int col)> dBu;
    std::array<float, 7> levels{90, 85, 75, 70, 60, 50, 40};
    std::array<std::int32_t, 7> colours{100, 101, 102, 103, 104, 105, 106};
    std::function<void(propmgr::CoverageKey_Type&)> tweakKey;
    propmgr::PopRanges people{};
};

// Writes the members into `folder` and packs them; returns the .qvprop's path.
inline QString WriteCoverageFile(const QString& folder, const CoverageFile& c)
{
    propmgr::PathLossHead_Type h;
    h.Site.ID = c.base.toStdString();
    h.Site.Frequency = static_cast<float>(c.frequency_mhz);
    h.Site.Lat = c.siteLat_deg;
    h.Site.Lon = c.siteLon_deg;
    h.Site.BinSize = c.bin_deg;
    h.Site.Radius = c.radius_km;
    h.Site.FilePath = (QStringLiteral("/jobs/") + c.base + QStringLiteral(".pathloss")).toStdString();
    h.North = c.north_deg;
    h.South = c.south_deg;
    h.West = c.west_deg;
    h.East = c.east_deg;
    h.RowLat = h.North;
    h.LastColumn = static_cast<std::int16_t>(c.columns - 1);
    const auto head = propmgr::WritePathLossHead(h);
    QByteArray bytes(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(head.size()));
    for (int r = 0; r < c.indexRows; ++r)
        for (int col = 0; col < c.columns; ++col) {
            // A cell holds 100 x the path loss in dB: field strength (dBu) less 20 log f (MHz) less 75.1.
            const std::optional<double> field = c.dBu(r, col);
            const auto cell = field ? static_cast<std::int16_t>(
                                          std::lround(100 * (*field - 20 * std::log10(c.frequency_mhz) - 75.1)))
                                    : std::int16_t{32767};
            bytes.append(static_cast<char>(cell & 0xFF));
            bytes.append(static_cast<char>((cell >> 8) & 0xFF));
        }
    const QDir dir(folder);
    propmgr::PropFileMembers m;
    m.index = dir.filePath(c.base + QStringLiteral(".index"));
    m.key = dir.filePath(c.base + QStringLiteral(".key"));
    m.bmp = dir.filePath(c.base + QStringLiteral(".bmp"));
    m.pop = dir.filePath(c.base + QStringLiteral(".pop"));
    QFile index(m.index);
    EXPECT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(bytes);
    index.close();
    propmgr::CoverageKey_Type key;
    key.Level = c.levels;
    key.LevelColor = c.colours;
    if (c.tweakKey)
        c.tweakKey(key);
    propmgr::WriteCoverageKeyFile(m.key, h, key);
    QFile bmp(m.bmp);
    EXPECT_TRUE(bmp.open(QIODevice::WriteOnly));
    bmp.write("BM");
    bmp.close();
    propmgr::WritePopFile(m.pop, h, false, false, c.people);
    const QString qvprop = dir.filePath(c.base + QStringLiteral(".qvprop"));
    propmgr::PackPropFile(qvprop, m);
    return qvprop;
}

}  // namespace testutil
