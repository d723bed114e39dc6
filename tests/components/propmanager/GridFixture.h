// Small path-loss grids built in code for the propagation manager's tests.
#pragma once

#include "components/propmanager/PropFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace propmgr::testing {

struct GridShape {
    QString base = QStringLiteral("_fixture");
    int rows = 4;        // rows stored
    int columns = 6;     // L + 1
    double north = 46.5, west = -121.5;
    double bin = 15.0 / 3600.0;
    double siteLat = 46.5 - 15.0 / 3600.0, siteLon = -121.5 + 2 * 15.0 / 3600.0;
    float freq = 100.0f;
    std::int16_t radius = 60;
    std::uint8_t model = 0;
    QString storedPath;  // empty: a queue path of the same base name
    std::function<std::int16_t(int row, int col)> cell = [](int r, int c) {
        return static_cast<std::int16_t>(10000 + 100 * r + 10 * c);
    };
};

inline PathLossHead_Type MakeHead(const GridShape& g)
{
    PathLossHead_Type h;
    h.Head.CoName = "Zorvane,Inc.";
    h.Head.Memo = "Zorvane Propagation Queue File";
    h.Head.Block[2] = g.model;
    h.ITM.RadioClimate = 5;
    h.ITM.Dielectric = 15;
    h.ITM.Conductivity = 0.005;
    h.ITM.SurfRef = 301;
    h.ITM.Confidence = 50;
    h.ITM.Reliability = 50;
    h.Site.ID = "WTST-FM";
    h.Site.Lat = g.siteLat;
    h.Site.Lon = g.siteLon;
    h.Site.RxHeightAGL = 9;
    h.Site.TxHeightAMSL = 300;
    h.Site.Frequency = g.freq;
    h.Site.TerrainCode = 9;
    h.Site.Radius = g.radius;
    h.Site.BinSize = g.bin;
    h.Site.FilePath = (g.storedPath.isEmpty() ? QStringLiteral("C:\\Queue\\") + g.base + QStringLiteral(".queued")
                                              : g.storedPath).toStdString();
    h.RowLat = g.north;
    h.North = g.north;
    h.South = g.north - (g.rows - 1) * g.bin;
    h.West = g.west;
    h.East = g.west + (g.columns - 1) * g.bin;
    h.LastColumn = static_cast<std::int16_t>(g.columns - 1);
    return h;
}

inline QByteArray GridBytes(const GridShape& g)
{
    const auto head = WritePathLossHead(MakeHead(g));
    QByteArray b(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(head.size()));
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            const auto v = static_cast<std::uint16_t>(g.cell(r, c));
            b.append(static_cast<char>(v & 0xFF));
            b.append(static_cast<char>(v >> 8));
        }
    return b;
}

inline QString WriteGrid(const QString& folder, const GridShape& g, const QString& fileName = {})
{
    const QString path = folder + QLatin1Char('/') + (fileName.isEmpty() ? g.base + QStringLiteral(".pathloss") : fileName);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(GridBytes(g));
    return path;
}

}  // namespace propmgr::testing
